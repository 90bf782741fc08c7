// The units a SOFA variable may declare in its "Units" attribute. Names are accepted in any mix
// of upper and lower case.
#pragma once

#include <ncAtt.h>

#include <string>

namespace sofa
{

class Units
{
public:
    enum Type
    {
        Meter = 0,
        CubicMeter,
        Hertz,
        Samples,
        SphericalUnits, // two angles in degrees and a distance in metres
        Kelvin,
        NumUnitsTypes
    };

    // The canonical name ("degree, degree, metre" for SphericalUnits); empty for another value.
    static std::string GetName(Type type);
    // Throws "invalid Units name : <name>" for a name that is not accepted.
    static Type GetType(std::string const& name);
    static bool IsValid(std::string const& name);
    // Not null, of netCDF type char, and an accepted name.
    static bool IsValid(netCDF::NcAtt const& attribute);
    // Throws as GetType does for a name that is not accepted.
    static bool IsFrequencyUnit(std::string const& name);
};

} // namespace sofa
