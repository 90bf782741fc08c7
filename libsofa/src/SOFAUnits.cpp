/*
 * Translates unit names to types and back. One table of lower-case names serves both the lookup
 * and the validity test, so a name that passes IsValid is one that GetType accepts. Names are
 * lowered before each search, while GetName goes the other way through a switch.
 */
#include "SOFAUnits.h"

#include "SOFAExceptions.h"
#include "SOFANcUtils.h"

#include <map>

namespace sofa
{

namespace
{
// Accepted names in lower case; built once, on first use (thread-safe static), then only read.
std::map<std::string, Units::Type> const& unitsTable()
{
    // Holds 37 names, 24 of them for SphericalUnits: 2 angle words, 3 separators and 4 spellings
    // of the metre.
    static std::map<std::string, Units::Type> const table = [] {
        std::map<std::string, Units::Type> names;
        for (char const* name : {"metre", "metres", "meter", "meters"})
            names[name] = Units::Meter;
        for (char const* name : {"cubic metre", "cubic metres", "cubic meter", "cubic meters"})
            names[name] = Units::CubicMeter;
        names["hertz"] = Units::Hertz;
        names["samples"] = Units::Samples;
        // The two angle words agree; one separator, used twice.
        for (char const* degree : {"degree", "degrees"})
            for (char const* separator : {", ", ",", " "})
                for (char const* metre : {"metre", "metres", "meter", "meters"})
                    names[std::string(degree) + separator + degree + separator + metre] = Units::SphericalUnits;
        for (char const* name : {"kelvin", "degree kelvin", "degrees kelvin"})
            names[name] = Units::Kelvin;
        return names;
    }();
    return table;
}

std::string toLower(std::string text)
{
    for (char& c : text)
    {
        // Converts ASCII letters only, whatever the locale; other bytes, such as those of UTF-8
        // characters, stay as they are.
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    }
    return text;
}
} // namespace

std::string Units::GetName(Type type)
{
    switch (type)
    {
    case Meter:
        // Each name returned by this switch for a unit is also in the table, so GetType leads back
        // to the same type.
        return "metre";
    case CubicMeter:
        return "cubic metre";
    case Hertz:
        return "hertz";
    case Samples:
        return "samples";
    case SphericalUnits:
        return "degree, degree, metre";
    case Kelvin:
        return "kelvin";
    default:
        return std::string();
    }
}

Units::Type Units::GetType(std::string const& name)
{
    auto const& table = unitsTable();
    // Apart from case the match is exact: " metre" with a leading space is not found.
    auto const found = table.find(toLower(name));
    if (found == table.end())
        SOFA_THROW("invalid Units name : " + name);
    return found->second;
}

bool Units::IsValid(std::string const& name)
{
    return unitsTable().count(toLower(name)) != 0;
}

bool Units::IsValid(netCDF::NcAtt const& attribute)
{
    // Tested first, so an attribute that is not text gives false before its value is read as a
    // string.
    if (!NcUtils::IsChar(attribute))
        return false;
    std::string value;
    attribute.getValues(value);
    return IsValid(value);
}

bool Units::IsFrequencyUnit(std::string const& name)
{
    // "Hertz" gives true and "metre" false.
    return GetType(name) == Hertz;
}

} // namespace sofa
