/*
 * Checks and interprets the metadata of one variable without reading its values. The private
 * lookup turns a missing attribute into a null one, which the Coordinates and Units tests reject,
 * so absence and bad content take the same path. IsValid then answers false, whereas the two
 * getters throw.
 */
#include "SOFAPosition.h"

#include "SOFAExceptions.h"
#include "SOFANcUtils.h"

#include <string>

namespace sofa
{

netCDF::NcVarAtt PositionVariable::attribute(char const* name) const
{
    // getAtt throws for a name the variable lacks, so presence is tested first; IsValid relies on
    // this to answer false instead of throwing.
    if (NcUtils::HasAttribute(m_variable, name))
        return m_variable.getAtt(name);
    return netCDF::NcVarAtt();
}

bool PositionVariable::IsValid(bool checkTypeAndUnits) const
{
    if (m_variable.isNull() || !NcUtils::IsDouble(m_variable))
        return false;
    int const dimensions = m_variable.getDimCount();
    if (dimensions != 2 && dimensions != 3)
        return false;
    if (!checkTypeAndUnits)
        return true;

    netCDF::NcVarAtt const type = attribute("Type");
    if (!Coordinates::IsValid(type))
        return false;
    netCDF::NcVarAtt const units = attribute("Units");
    if (!Units::IsValid(units))
        return false;

    // Both attributes have passed their own tests by now, so they can be read as text. Being valid
    // one by one is not enough: "spherical" with "metre" gets this far and is refused by the
    // pairing below.
    std::string typeText;
    std::string unitsText;
    type.getValues(typeText);
    units.getValues(unitsText);
    Coordinates::Type const coordinates = Coordinates::GetType(typeText);
    Units::Type const unitsType = Units::GetType(unitsText);
    return (coordinates == Coordinates::Cartesian && unitsType == Units::Meter) ||
           (coordinates == Coordinates::Spherical && unitsType == Units::SphericalUnits);
}

Coordinates::Type PositionVariable::GetCoordinates() const
{
    netCDF::NcVarAtt const type = attribute("Type");
    if (!Coordinates::IsValid(type))
        SOFA_THROW("invalid Coordinates attribute : " + type.getName());
    std::string text;
    type.getValues(text);
    return Coordinates::GetType(text);
}

// Looks at "Units" alone, not at its match with "Type": a cartesian variable in "samples" yields
// Units::Samples here, while IsValid(true) is false for it.
Units::Type PositionVariable::GetUnits() const
{
    netCDF::NcVarAtt const units = attribute("Units");
    if (!Units::IsValid(units))
        SOFA_THROW("invalid Units attribute : " + units.getName());
    std::string text;
    units.getValues(text);
    return Units::GetType(text);
}

bool PositionVariable::HasDimensions(std::size_t dim1, std::size_t dim2) const
{
    return NcUtils::HasDimensions(dim1, dim2, m_variable);
}

bool PositionVariable::HasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3) const
{
    return NcUtils::HasDimensions(dim1, dim2, dim3, m_variable);
}

} // namespace sofa
