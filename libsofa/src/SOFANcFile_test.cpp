/*
 * Checks NetCDFFile against real files compiled from CDL text while the tests run. Most tests
 * share one small HRIR file; the others compile an inline text, an edited copy or a classic-format
 * build. Probe opens the protected lookups to the tests. Output buffers and vectors often start
 * with marker values, so that a refused read or a missing clear shows up.
 */
#include "SOFANcFile.h"
#include "SOFANcUtils.h"
#include "SOFATestSupport_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

using sofa::NetCDFFile;
using sofa::testing::CompileCdl;
using sofa::testing::Probe;
using sofa::testing::ReadCdl;
using sofa::testing::Replace;
using ::testing::ElementsAre;
using ::testing::Each;

namespace
{
// The small HRIR fixture: M = 3, R = 2, N = 4, Data.IR holding 0, 0.5, 1, ... in file order.
std::string const& ncHrirPath()
{
    // Compiled on the first call and reused afterwards, so tests must treat the file as read-only.
    static std::string const path = CompileCdl(ReadCdl("hrir"));
    return path;
}
} // namespace

TEST(SofaNetCDFFile, OpeningAMissingOrForeignFileThrowsNetCDFsException)
{
    EXPECT_THROW(NetCDFFile("/nonexistent/file.sofa"), netCDF::exceptions::NcException);
    // This path names CDL text, not a binary netCDF file, so it stands for the wrong format rather
    // than a missing file.
    EXPECT_THROW(NetCDFFile(std::string(ZORVO_TEST_DATA_DIR) + "/hrir.cdl"), netCDF::exceptions::NcException);
    NetCDFFile const file(ncHrirPath());
    EXPECT_TRUE(file.IsValid());
    EXPECT_EQ(file.GetPath(), ncHrirPath());
}

TEST(SofaNetCDFFile, DimensionsAndVariablesByExactName)
{
    Probe const file(ncHrirPath());
    EXPECT_EQ(file.GetDimension("M"), 3u);
    EXPECT_EQ(file.GetDimension("N"), 4u);
    EXPECT_EQ(file.GetDimension("m"), 0u);
    EXPECT_EQ(file.GetDimension("Q"), 0u);
    EXPECT_EQ(file.GetDimension(""), 0u);
    EXPECT_TRUE(file.getDimension("").isNull());
    EXPECT_TRUE(file.getVariable("").isNull());
    EXPECT_TRUE(file.getAttribute("").isNull());

    EXPECT_TRUE(file.HasVariable("Data.IR"));
    EXPECT_FALSE(file.HasVariable("data.IR"));
    EXPECT_TRUE(file.HasVariableType(sofa::NcUtils::DoubleType(), "Data.IR"));
    EXPECT_FALSE(file.HasVariableType(sofa::NcUtils::CharType(), "Data.IR"));
    // An absent variable answers false instead of throwing.
    EXPECT_FALSE(file.HasVariableType(sofa::NcUtils::DoubleType(), "Data.Nothing"));

    EXPECT_TRUE(file.VariableIsScalar("Data.SamplingRate"));   // (1)
    EXPECT_FALSE(file.VariableIsScalar("ListenerPosition"));   // (1, 3)
    EXPECT_FALSE(file.VariableIsScalar("EmitterPosition"));    // (1, 3, 1)
    EXPECT_FALSE(file.VariableIsScalar("absent"));
    EXPECT_TRUE(file.VariableHasDimensions(3, 3, "SourcePosition"));
    EXPECT_FALSE(file.VariableHasDimensions(3, 2, "SourcePosition"));
    // Data.IR is (3, 2, 4): the two leading lengths agree, so the extra dimension alone must cause
    // the refusal.
    EXPECT_FALSE(file.VariableHasDimensions(3, 2, "Data.IR"));

    // Starts with stale entries to show that they are replaced, not appended to; the second call
    // then has three lengths to clear.
    std::vector<std::size_t> sizes = {7, 7};
    file.GetVariableDimensions(sizes, "Data.IR");
    EXPECT_THAT(sizes, ElementsAre(3u, 2u, 4u));
    file.GetVariableDimensions(sizes, "absent");
    EXPECT_TRUE(sizes.empty());
}

TEST(SofaNetCDFFile, ScalarTestIgnoresTheType)
{
    // Each variable isolates one condition: count is scalar although it is an int, oneByOne holds
    // a single value but has two dimensions, and triple has one dimension of the wrong length.
    Probe const file(CompileCdl(R"(netcdf s {
dimensions:
	one = 1 ;
	three = 3 ;
variables:
	int count(one) ;
	double oneByOne(one, one) ;
	double triple(three) ;
}
)"));
    EXPECT_TRUE(file.VariableIsScalar("count"));
    EXPECT_FALSE(file.VariableIsScalar("oneByOne"));
    EXPECT_FALSE(file.VariableIsScalar("triple"));
}

TEST(SofaNetCDFFile, CharAttributesInByteOrder)
{
    NetCDFFile const file(ncHrirPath());
    EXPECT_EQ(file.GetAttributeValueAsString("Title"), "small HRIR set");
    EXPECT_EQ(file.GetAttributeValueAsString("Organization"), std::string(1, '\0')); // ncgen's empty text
    // The attribute exists but is not char, so its text is empty just like an absent one's;
    // HasAttribute tells the two apart.
    EXPECT_TRUE(file.HasAttribute("NumericNote"));
    EXPECT_EQ(file.GetAttributeValueAsString("NumericNote"), "");
    EXPECT_FALSE(file.HasAttribute("title"));
    EXPECT_EQ(file.GetAttributeValueAsString("absent"), "");

    // The unequal starting lengths make the size comparison below fail unless both vectors are
    // cleared.
    std::vector<std::string> names = {"stale"};
    std::vector<std::string> values = {"stale", "stale"};
    file.GetAllCharAttributes(names, values);
    ASSERT_EQ(names.size(), values.size());
    // Byte order puts "DataType" before "DatabaseName", since 'T' (0x54) sorts below 'b' (0x62),
    // and "abc" after every capital. NumericNote is missing because it is not char.
    EXPECT_THAT(names, ElementsAre("APIName", "APIVersion", "AuthorContact", "Conventions", "DataType",
                                   "DatabaseName", "DateCreated", "DateModified", "License", "ListenerShortName",
                                   "Organization", "RoomType", "SOFAConventions", "SOFAConventionsVersion", "Title",
                                   "Version", "abc"));
    EXPECT_EQ(values.front(), "test fixture");
    EXPECT_EQ(values.back(), "lower case sorts last");
}

TEST(SofaNetCDFFile, CharValuesAreKeptExactly)
{
    NetCDFFile const file(CompileCdl(R"(netcdf t {
// global attributes:
		:Padded = "  Two Words \n" ;
}
)"));
    // Leading and trailing blanks and the newline all survive: nothing is trimmed.
    EXPECT_EQ(file.GetAttributeValueAsString("Padded"), "  Two Words \n");
}

TEST(SofaNetCDFFile, GetValuesReadsOnlyTheExactShape)
{
    NetCDFFile const file(ncHrirPath());
    std::array<double, 24> values;
    // -1 occurs nowhere in Data.IR, whose values run from 0 to 11.5, so even a partial write would
    // be noticed.
    values.fill(-1.0);
    EXPECT_FALSE(file.GetValues(values.data(), 3, 2, "Data.IR"));
    EXPECT_FALSE(file.GetValues(values.data(), 3, 2, 5, "Data.IR"));
    // 2·3·4 is also 24, so comparing the total count would not be enough; each length must match
    // in its place.
    EXPECT_FALSE(file.GetValues(values.data(), 2, 3, 4, "Data.IR"));
    EXPECT_FALSE(file.GetValues(values.data(), 3, 2, 4, "absent"));
    EXPECT_THAT(values, Each(-1.0));

    ASSERT_TRUE(file.GetValues(values.data(), 3, 2, 4, "Data.IR"));
    // For m = 1, r = 0, n = 2 the index is (1·2 + 0)·4 + 2 = 10, and the value 5.
    for (std::size_t i = 0; i < values.size(); ++i)
        EXPECT_EQ(values[i], 0.5 * static_cast<double>(i)); // (m·R + r)·N + n, last dimension fastest

    std::array<double, 9> positions;
    ASSERT_TRUE(file.GetValues(positions.data(), 3, 3, "SourcePosition"));
    EXPECT_THAT(positions, ElementsAre(0, 0, 1.2, 90, 0, 1.2, 180, 45, 1.2));
}

TEST(SofaNetCDFFile, GetValuesRefusesOtherTypes)
{
    // Only the declared type changes; the shape still fits, so the refusal comes from the type
    // test.
    std::string const cdl = Replace(ReadCdl("hrir"), "double Data.IR(M, R, N)", "float Data.IR(M, R, N)");
    NetCDFFile const file(CompileCdl(cdl));
    std::array<double, 24> values;
    values.fill(-1.0);
    EXPECT_FALSE(file.GetValues(values.data(), 3, 2, 4, "Data.IR"));
    EXPECT_THAT(values, Each(-1.0));
}

TEST(SofaNetCDFFile, ClassicFilesOpenToo)
{
    NetCDFFile const file(CompileCdl(ReadCdl("hrir"), "classic"));
    EXPECT_EQ(file.GetDimension("M"), 3u);
    // Data.Delay is (1, 2), one row with a value for each of the R = 2 receivers.
    std::array<double, 2> delay = {-1, -1};
    ASSERT_TRUE(file.GetValues(delay.data(), 1, 2, "Data.Delay"));
    EXPECT_THAT(delay, ElementsAre(0, 2));
}
