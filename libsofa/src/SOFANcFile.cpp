/*
 * Puts each question by name to the open netCDF file by fetching a fresh collection of the root
 * group's dimensions, variables or attributes and scanning it for the exact name. The three
 * protected lookups give a null object for an empty or unknown name, and the public methods test
 * that object or pass it to the NcUtils checks. Values are read after those checks have passed, so
 * a refused read leaves the caller's output alone.
 */
#include "SOFANcFile.h"

#include "SOFANcUtils.h"

namespace sofa
{

namespace
{
// Walks a root-group collection in ascending name order and copies the first object whose
// name equals the asked one byte for byte; a null object when none does.
template <typename Object, typename Collection>
Object findByName(Collection const& collection, std::string const& name)
{
    if (name.empty())
        return Object();
    // The object is returned by value because the callers pass a temporary collection that dies
    // with their return statement.
    for (auto const& [objectName, object] : collection)
    {
        if (objectName == name)
            return object;
    }
    return Object();
}
} // namespace

// The file is opened first, in member order; if that throws, no NetCDFFile exists and its
// destructor does not run.
NetCDFFile::NetCDFFile(std::string const& path, netCDF::NcFile::FileMode mode) : m_file(path, mode), m_path(path)
{
}

NetCDFFile::~NetCDFFile() = default;

bool NetCDFFile::IsValid() const
{
    return !m_file.isNull();
}

netCDF::NcDim NetCDFFile::getDimension(std::string const& name) const
{
    if (name.empty())
        return netCDF::NcDim();
    return findByName<netCDF::NcDim>(m_file.getDims(netCDF::NcGroup::Current), name);
}

netCDF::NcVar NetCDFFile::getVariable(std::string const& name) const
{
    if (name.empty())
        return netCDF::NcVar();
    return findByName<netCDF::NcVar>(m_file.getVars(netCDF::NcGroup::Current), name);
}

netCDF::NcGroupAtt NetCDFFile::getAttribute(std::string const& name) const
{
    if (name.empty())
        return netCDF::NcGroupAtt();
    return findByName<netCDF::NcGroupAtt>(m_file.getAtts(netCDF::NcGroup::Current), name);
}

std::size_t NetCDFFile::GetDimension(std::string const& name) const
{
    // A null dimension has no length to ask for, so absence is settled first. A result of 0 can
    // also mean an existing unlimited dimension without records.
    if (getDimension(name).isNull())
        return 0;
    return m_file.getDim(name, netCDF::NcGroup::Current).getSize();
}

bool NetCDFFile::HasVariable(std::string const& name) const
{
    return !getVariable(name).isNull();
}

bool NetCDFFile::HasAttribute(std::string const& name) const
{
    return !getAttribute(name).isNull();
}

bool NetCDFFile::HasVariableType(netCDF::NcType const& type, std::string const& name) const
{
    return NcUtils::CheckType(getVariable(name), type);
}

bool NetCDFFile::VariableIsScalar(std::string const& name) const
{
    return NcUtils::HasDimension(1, getVariable(name));
}

bool NetCDFFile::VariableHasDimensions(std::size_t dim1, std::size_t dim2, std::string const& name) const
{
    return NcUtils::HasDimensions(dim1, dim2, getVariable(name));
}

void NetCDFFile::GetVariableDimensions(std::vector<std::size_t>& sizes, std::string const& name) const
{
    // Cleared before the lookup, so an absent variable leaves no stale lengths; one declared
    // without dimensions also ends up empty.
    sizes.clear();
    netCDF::NcVar const variable = getVariable(name);
    if (variable.isNull())
        return;
    int const count = variable.getDimCount();
    for (int i = 0; i < count; ++i)
        sizes.push_back(variable.getDim(i).getSize());
}

std::string NetCDFFile::GetAttributeValueAsString(std::string const& name) const
{
    netCDF::NcGroupAtt const attribute = getAttribute(name);
    std::string value;
    if (NcUtils::IsChar(attribute))
        attribute.getValues(value);
    return value;
}

void NetCDFFile::GetAllCharAttributes(std::vector<std::string>& names, std::vector<std::string>& values) const
{
    names.clear();
    values.clear();
    for (auto const& [name, attribute] : m_file.getAtts(netCDF::NcGroup::Current))
    {
        // Skipped before either push, which keeps names[i] and values[i] paired.
        if (!NcUtils::IsChar(attribute))
            continue;
        std::string value;
        attribute.getValues(value);
        names.push_back(name);
        values.push_back(std::move(value));
    }
}

bool NetCDFFile::GetValues(double* values, std::size_t dim1, std::size_t dim2, std::string const& name) const
{
    netCDF::NcVar const variable = getVariable(name);
    // getVar takes a bare pointer and writes the whole variable, so the shape must match before
    // the call. The type test matters too: netCDF would otherwise convert other numeric types to
    // double.
    if (!NcUtils::IsDouble(variable) || !NcUtils::HasDimensions(dim1, dim2, variable))
        return false;
    variable.getVar(values);
    return true;
}

bool NetCDFFile::GetValues(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3,
                           std::string const& name) const
{
    netCDF::NcVar const variable = getVariable(name);
    if (!NcUtils::IsDouble(variable) || !NcUtils::HasDimensions(dim1, dim2, dim3, variable))
        return false;
    variable.getVar(values);
    return true;
}

bool NetCDFFile::GetFillValue(std::string const& name, double& value) const
{
    netCDF::NcVar const variable = getVariable(name);
    // netCDF writes the fill value in the variable's own type, without conversion, so a double
    // must be certain here.
    if (!NcUtils::IsDouble(variable))
        return false;
    bool fills = false;
    double fill = 0.0;
    variable.getFillModeParameters(fills, fill);
    if (!fills)
        return false;
    value = fill;
    return true;
}

} // namespace sofa
