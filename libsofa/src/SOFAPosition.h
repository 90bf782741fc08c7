// One position-like SOFA variable (a position, up or view vector): is it a well-formed array of
// doubles, and do its "Type" and "Units" attributes name a coordinate system and units that
// belong together? Holds a handle into the open file, never values; usable while the file is open.
#pragma once

#include "SOFACoordinates.h"
#include "SOFAUnits.h"

#include <ncVar.h>
#include <ncVarAtt.h>

#include <cstddef>

namespace sofa
{

class PositionVariable
{
public:
    explicit PositionVariable(netCDF::NcVar const& variable) : m_variable(variable) {}

    // Not null, double, two or three dimensions; with checkTypeAndUnits also a valid "Type" and
    // "Units" pair (cartesian with metres, spherical with "degree, degree, metre"). Never throws.
    bool IsValid(bool checkTypeAndUnits = true) const;

    // Throw "invalid Coordinates attribute : " or "invalid Units attribute : " followed by the
    // name of the attribute found (nothing when it is absent) when the attribute is not valid.
    Coordinates::Type GetCoordinates() const;
    Units::Type GetUnits() const;

    bool HasDimensions(std::size_t dim1, std::size_t dim2) const;
    bool HasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const;

private:
    // The variable's attribute of that name, or a null attribute.
    netCDF::NcVarAtt attribute(char const* name) const;

    netCDF::NcVar m_variable;
};

} // namespace sofa
