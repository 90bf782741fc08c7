/*
 * Exercises compensation sets from their three sources: SDIF ".near" files, SOFA files and
 * matrices in memory. The first two are written to temporary files by fixtures and read back
 * through the path constructor. The checks centre on which architecture and filter type a set ends
 * up with, and on the largest source distance.
 */
#include "hrtf/VortaNearfieldCompensationFilters.h"

#include "hrtf/VortaHrtfSdifSets_test.h"
#include "hrtf/VortaSofaFixtures_test.h"

#include "common/ZspExceptions.h"
#include "sdif/testing/SdifTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

namespace
{

using Vorta::NearfieldCompensationFilters;
using Vorta::Hrtfs::Architecture;
using Vorta::Hrtfs::FilterType;

// A biquad compensation set of three points at 0.3 m, 1 m and 2 m, as an SDIF ".near" file.
std::string nearSetBytes(std::string const& dataType)
{
    // The header announces three points and 25 columns, which the frames written below have to
    // match.
    auto header = Vorta::testing::hrtfHeader("BiquadCells", 3, 25);
    // The binding is by reference, so the data type is changed in the header itself before the
    // writer gets it.
    for (auto& [key, value] : header)
        if (key == "DataType")
            value = dataType;
    auto w = Vorta::testing::startHrtfSet(header);
    double const distances[3] = {0.3, 1.0, 2.0};
    for (unsigned p = 0; p < 3; ++p)
    {
        std::vector<double> values;
        // The runs of both channels are appended one after the other, giving the 50 values of a
        // matrix with 2 rows and 25 columns.
        for (unsigned k = 0; k < 2; ++k)
            for (double v : Vorta::testing::biquadFixtureRun(p, k, 25))
                values.push_back(v);
        // The distance is the third position value, after two zero angles, so the farthest point
        // of the set lies at 2 m.
        w.Frame("HRTF", p + 1, 0.0,
                {Vorta::testing::HrtfMatrix{"XAED", sdif::eFloat8, 1, 3, {0.0, 0.0, distances[p]}, {}},
                 Vorta::testing::HrtfMatrix{"XIIR", sdif::eFloat8, 2, 25, values, {}}});
    }
    return w.Bytes();
}

class NearfieldCompensationTest : public zsp::testing::SdifTest
{
};

TEST_F(NearfieldCompensationTest, NearFilesInAnyCaseTakeTheSdifReader)
{
    // Both spellings must reach the same reader, as the extension is matched without regard to
    // case.
    for (char const* extension : {".near", ".NEAR"})
    {
        zsp::testing::TemporarySdifFile const file(nearSetBytes("NearfieldCompensationFilter"), extension);
        NearfieldCompensationFilters const set{zsp::String(file.Path())};
        EXPECT_EQ(set.GetNumPoints(), 3u) << extension;
        EXPECT_EQ(set.GetDataType(), Architecture::NearfieldCompensationFilter);
        EXPECT_EQ(set.GetFilterType(), FilterType::BiquadCells);
        EXPECT_EQ(set.metadata.name, zsp::String(file.Path()));
        EXPECT_DOUBLE_EQ(set.GetMaxDistance(), 2.0);
    }
    // The SDIF description's data type is kept; the panner refuses such a set.
    zsp::testing::TemporarySdifFile const binaural(nearSetBytes("Binaural"), ".near");
    EXPECT_EQ(NearfieldCompensationFilters{zsp::String(binaural.Path())}.GetDataType(), Architecture::Binaural);
}

TEST_F(NearfieldCompensationTest, SofaFilesBecomeCompensationSets)
{
    Vorta::sofatest::SofaFixture fir;
    // The mixed-case extension checks that SOFA names are matched without regard to case as well.
    std::string const firPath = Vorta::sofatest::CompileSofa(fir, ".Sofa");
    NearfieldCompensationFilters const a{zsp::String(firPath)};
    EXPECT_EQ(a.GetDataType(), Architecture::NearfieldCompensationFilter);
    // The file decides the filter type: FIR replaces the BiquadCells default set by the
    // constructor.
    EXPECT_EQ(a.GetFilterType(), FilterType::FIR);
    EXPECT_NEAR(a.GetMaxDistance(), 1.2, 1e-12);

    Vorta::sofatest::SofaFixture sos;
    // Switches the fixture to second-order sections, which must load as biquad cells.
    sos.sos = true;
    sos.n = 12;
    NearfieldCompensationFilters const b{zsp::String(Vorta::sofatest::CompileSofa(sos))};
    EXPECT_EQ(b.GetDataType(), Architecture::NearfieldCompensationFilter);
    EXPECT_EQ(b.GetFilterType(), FilterType::BiquadCells);
}

TEST_F(NearfieldCompensationTest, OtherNamesAndBuiltSets)
{
    NearfieldCompensationFilters empty;
    EXPECT_EQ(empty.GetDataType(), Architecture::NearfieldCompensationFilter);
    EXPECT_EQ(empty.GetFilterType(), FilterType::BiquadCells);
    // With no points the maximum stays at its starting value of 0.
    EXPECT_EQ(empty.GetMaxDistance(), 0.0);
    empty.LoadFromFile(""); // nothing to read, nothing thrown
    EXPECT_TRUE(empty.metadata.name.IsEmpty());

    try
    {
        NearfieldCompensationFilters const set{zsp::String("/tmp/filters.wav")};
        // Reached only if the constructor returns, so a missing exception can't pass unnoticed.
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid file extension \"/tmp/filters.wav\"");
    }

    // One row per position and one six-value section per row, with b0 (column 0) and a0 (column 3)
    // set to 1.
    zsp::Matrix<double> rows(3, 6);
    for (unsigned r = 0; r < 3; ++r)
    {
        rows(r, 0) = 1.0;
        rows(r, 3) = 1.0;
    }
    zsp::Point3Array positions(3);
    // The points lie on different axes, one of them on the negative side, so the maximum must come
    // from vector lengths and not from a single coordinate.
    positions[0] = zsp::Point3(0.3, 0.0, 0.0);
    positions[1] = zsp::Point3(0.0, -1.0, 0.0);
    positions[2] = zsp::Point3(0.0, 0.0, 2.0);
    NearfieldCompensationFilters built;
    EXPECT_TRUE(built.CreateFromSOS(rows, rows, zsp::Vector<double>(3), positions, 44100.0, {}));
    EXPECT_EQ(built.GetDataType(), Architecture::NearfieldCompensationFilter);
    EXPECT_EQ(built.GetFilterType(), FilterType::BiquadCells);
    EXPECT_DOUBLE_EQ(built.GetMaxDistance(), 2.0);
}

} // namespace
