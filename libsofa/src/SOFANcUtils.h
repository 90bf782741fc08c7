// Small predicates on netCDF objects shared by the SOFA reader. Each is false for a null object
// (what the reader's lookups return for something the file lacks). Shapes compare dimension
// lengths only, never dimension names.
#pragma once

#include <ncAtt.h>
#include <ncDim.h>
#include <ncType.h>
#include <ncVar.h>

#include <cstddef>
#include <string>

namespace sofa
{
namespace NcUtils
{

// The netCDF types the reader tests, built from their type codes.
netCDF::NcType CharType();
netCDF::NcType DoubleType();

bool CheckType(netCDF::NcVar const& variable, netCDF::NcType const& type);
bool CheckType(netCDF::NcAtt const& attribute, netCDF::NcType const& type); // variable or global attribute

bool IsChar(netCDF::NcAtt const& attribute);
bool IsDouble(netCDF::NcVar const& variable);

// One of the variable's attributes has exactly that name.
bool HasAttribute(netCDF::NcVar const& variable, std::string const& name);

bool HasDimension(std::size_t dim1, netCDF::NcVar const& variable);
bool HasDimensions(std::size_t dim1, std::size_t dim2, netCDF::NcVar const& variable);
bool HasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3, netCDF::NcVar const& variable);
bool HasDimensions(std::size_t dim1, std::size_t dim2, std::size_t dim3, std::size_t dim4,
                   netCDF::NcVar const& variable);

} // namespace NcUtils
} // namespace sofa
