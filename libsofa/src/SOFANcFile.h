// One open netCDF file and the questions the SOFA reader asks of it by name: global attributes,
// dimensions, variables, their types and shapes, and whole variables read as doubles after a
// shape check. It knows no SOFA rule (sofa::File adds them). Nothing is cached: every question
// is put to the open file again. Lookups answer absence with a null object, false, 0 or the
// empty text; errors that netCDF raises while reading an existing object pass to the caller.
// Used by one thread at a time.
#pragma once

#include <ncDim.h>
#include <ncFile.h>
#include <ncGroupAtt.h>
#include <ncType.h>
#include <ncVar.h>

#include <cstddef>
#include <string>
#include <vector>

namespace sofa
{

class NetCDFFile
{
public:
    // Opens the file; netCDF's exception passes to the caller when it cannot (missing,
    // unreadable, not a netCDF file).
    NetCDFFile(std::string const& path, netCDF::NcFile::FileMode mode = netCDF::NcFile::read);
    virtual ~NetCDFFile();

    NetCDFFile(NetCDFFile const&) = delete;
    NetCDFFile& operator=(NetCDFFile const&) = delete;

    // The netCDF file object is not null.
    virtual bool IsValid() const;

    std::string const& GetPath() const noexcept { return m_path; }

    // Length of the root group's dimension of that name; 0 when there is none.
    std::size_t GetDimension(std::string const& name) const;
    bool HasVariable(std::string const& name) const;
    // A global attribute of that name, of any netCDF type.
    bool HasAttribute(std::string const& name) const;
    bool HasVariableType(netCDF::NcType const& type, std::string const& name) const;
    // Exactly one dimension, of length 1; the type is not tested.
    bool VariableIsScalar(std::string const& name) const;
    bool VariableHasDimensions(std::size_t dim1, std::size_t dim2, std::string const& name) const;
    // Replaces sizes with the variable's dimension lengths in declaration order (empty when
    // the variable is absent).
    void GetVariableDimensions(std::vector<std::size_t>& sizes, std::string const& name) const;

    // The value of a char global attribute, exactly as stored; empty when absent or of another type.
    std::string GetAttributeValueAsString(std::string const& name) const;
    // Every char global attribute, in ascending byte order of names; equal positions belong together.
    void GetAllCharAttributes(std::vector<std::string>& names, std::vector<std::string>& values) const;

    // Reads the whole variable into values (dim1·dim2 or dim1·dim2·dim3 doubles, last dimension
    // fastest) when it exists, is double and has exactly that shape; otherwise returns false and
    // leaves values untouched.
    bool GetValues(double* values, std::size_t dim1, std::size_t dim2, std::string const& name) const;
    bool GetValues(double* values, std::size_t dim1, std::size_t dim2, std::size_t dim3,
                   std::string const& name) const;

    // The value netCDF hands back for what a file declared but never wrote into a double
    // variable: its "_FillValue" attribute, or netCDF's default for doubles (9.97e36). False
    // (value untouched) when the variable is absent, not double, or written without fill values
    // (then what was never written cannot be told from the rest).
    bool GetFillValue(std::string const& name, double& value) const;

protected:
    // The root group's object of exactly that name (case-sensitive), or a null object when the
    // name is empty or nothing has it. Only the root group is searched.
    netCDF::NcDim getDimension(std::string const& name) const;
    netCDF::NcVar getVariable(std::string const& name) const;
    netCDF::NcGroupAtt getAttribute(std::string const& name) const;

    netCDF::NcFile const& getFile() const noexcept { return m_file; }

private:
    netCDF::NcFile m_file;
    std::string m_path;
};

} // namespace sofa
