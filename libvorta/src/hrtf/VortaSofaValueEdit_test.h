// Test aid: one value of a compiled SOFA fixture replaced in place through netCDF's C API (a NaN
// or an infinity, which CDL text cannot always spell), for the tests of sets with such values.
#pragma once

#include <gtest/gtest.h>
#include <netcdf.h>

#include <string>
#include <vector>

namespace Vorta::sofatest
{

// Writes `value` at `index` (one number per dimension) of `variable` in the netCDF-4 file.
inline void ReplaceSofaValue(std::string const& path, char const* variable, std::vector<size_t> const& index,
                             double value)
{
    int id = 0;
    int var = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_WRITE, &id), NC_NOERR) << path;
    EXPECT_EQ(nc_inq_varid(id, variable, &var), NC_NOERR) << variable;
    EXPECT_EQ(nc_put_var1_double(id, var, index.data(), &value), NC_NOERR) << variable;
    EXPECT_EQ(nc_close(id), NC_NOERR);
}

} // namespace Vorta::sofatest
