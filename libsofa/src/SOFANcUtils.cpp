/*
 * Answers yes-or-no questions about the type, attributes and shape of netCDF objects. The type
 * tests go through CheckType and the shape tests through hasShape; these and HasAttribute look for
 * a null object before asking it anything, so the result of a failed lookup can be passed straight
 * in. Nothing is cached: each call asks the netCDF object again.
 */
#include "SOFANcUtils.h"

#include <initializer_list>

namespace sofa
{
namespace NcUtils
{

namespace
{
constexpr int kCharTypeCode = 2;   // NC_CHAR
constexpr int kDoubleTypeCode = 6; // NC_DOUBLE

// The dimension count first, then each length in declaration order.
bool hasShape(netCDF::NcVar const& variable, std::initializer_list<std::size_t> lengths)
{
    if (variable.isNull())
        return false;
    // The count is compared before the lengths, so getDim below is not asked for an index past the
    // last dimension, and {5, 7} does not match a 5 by 7 by 1 variable.
    if (variable.getDimCount() != static_cast<int>(lengths.size()))
        return false;
    int index = 0;
    for (std::size_t const length : lengths)
    {
        if (variable.getDim(index++).getSize() != length)
            return false;
    }
    return true;
}
} // namespace

netCDF::NcType CharType()
{
    return netCDF::NcType(static_cast<nc_type>(kCharTypeCode));
}

netCDF::NcType DoubleType()
{
    return netCDF::NcType(static_cast<nc_type>(kDoubleTypeCode));
}

bool CheckType(netCDF::NcVar const& variable, netCDF::NcType const& type)
{
    // The type must match exactly: a float variable does not pass as double, although netCDF could
    // convert its values.
    return !variable.isNull() && variable.getType() == type;
}

bool CheckType(netCDF::NcAtt const& attribute, netCDF::NcType const& type)
{
    return !attribute.isNull() && attribute.getType() == type;
}

bool IsChar(netCDF::NcAtt const& attribute)
{
    return CheckType(attribute, CharType());
}

bool IsDouble(netCDF::NcVar const& variable)
{
    return CheckType(variable, DoubleType());
}

bool HasAttribute(netCDF::NcVar const& variable, std::string const& name)
{
    if (variable.isNull())
        return false;
    // getAtts yields a map from name to attribute; only the key is compared, and case counts.
    for (auto const& [attributeName, attribute] : variable.getAtts())
    {
        (void)attribute;
        if (attributeName == name)
            return true;
    }
    return false;
}

bool HasDimension(std::size_t dim1, netCDF::NcVar const& variable)
{
    return hasShape(variable, {dim1});
}

bool HasDimensions(std::size_t dim1, std::size_t dim2, netCDF::NcVar const& variable)
{
    return hasShape(variable, {dim1, dim2});
}

bool HasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3, netCDF::NcVar const& variable)
{
    return hasShape(variable, {dim1, dim2, dim3});
}

bool HasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3, std::size_t dim4,
                   netCDF::NcVar const& variable)
{
    return hasShape(variable, {dim1, dim2, dim3, dim4});
}

} // namespace NcUtils
} // namespace sofa
