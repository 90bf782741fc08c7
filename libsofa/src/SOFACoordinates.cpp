/*
 * Maps coordinate system names to types through one table, which serves both the throwing lookup
 * and the attribute check, so the two accept the same names. GetName has its own switch, which
 * must be extended together with the table.
 */
#include "SOFACoordinates.h"

#include "SOFAExceptions.h"
#include "SOFANcUtils.h"

#include <map>

namespace sofa
{

namespace
{
// Built once, on first use (thread-safe static), then only read.
std::map<std::string, Coordinates::Type> const& coordinatesTable()
{
    static std::map<std::string, Coordinates::Type> const table = {
        {"cartesian", Coordinates::Cartesian},
        {"spherical", Coordinates::Spherical},
    };
    return table;
}
} // namespace

std::string Coordinates::GetName(Type type)
{
    switch (type)
    {
    case Cartesian:
        return "cartesian";
    case Spherical:
        return "spherical";
    default:
        return std::string();
    }
}

Coordinates::Type Coordinates::GetType(std::string const& name)
{
    auto const& table = coordinatesTable();
    auto const found = table.find(name);
    if (found == table.end())
        SOFA_THROW("invalid Coordinates type : " + name);
    return found->second;
}

bool Coordinates::IsValid(netCDF::NcAtt const& attribute)
{
    // The type test comes before the read, because a null attribute or one of another type holds
    // no text to compare.
    if (!NcUtils::IsChar(attribute))
        return false;
    std::string value;
    attribute.getValues(value);
    return coordinatesTable().count(value) != 0;
}

} // namespace sofa
