// The coordinate systems a SOFA position variable may declare in its "Type" attribute,
// compared case-sensitively.
#pragma once

#include <ncAtt.h>

#include <string>

namespace sofa
{

class Coordinates
{
public:
    enum Type
    {
        Cartesian = 0,
        Spherical,
        NumCoordinatesTypes
    };

    // "cartesian" or "spherical"; empty for another value.
    static std::string GetName(Type type);
    // Throws "invalid Coordinates type : <name>" for any other text.
    static Type GetType(std::string const& name);
    // Not null, of netCDF type char, and exactly "cartesian" or "spherical".
    static bool IsValid(netCDF::NcAtt const& attribute);
};

} // namespace sofa
