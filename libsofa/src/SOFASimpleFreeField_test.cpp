/*
 * Exercises the file tests and the data getters of both conventions on fixtures compiled from CDL
 * text, and on an installed KEMAR measurement where there is one. The getter tests fill their
 * buffers with -1 beforehand, so an element that was not written can be told from one that was.
 * The exception report is a switch shared by the whole program, so the test that changes it turns
 * it on again before it ends.
 */
#include "SOFASimpleFreeFieldHRIR.h"
#include "SOFASimpleFreeFieldSOS.h"
#include "SOFATestSupport_test.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <netcdf.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

using sofa::Exception;
using sofa::IsValidSimpleFreeFieldHRIRFile;
using sofa::IsValidSimpleFreeFieldSOSFile;
using sofa::SimpleFreeFieldHRIR;
using sofa::SimpleFreeFieldSOS;
using sofa::testing::CompileCdl;
using sofa::testing::ReadCdl;
using sofa::testing::Replace;
using ::testing::Each;
using ::testing::ElementsAre;

// Goes through the same files with the report on and off: the file tests must print nothing either
// way and leave the switch as they found it.
TEST(SofaFileTests, AreSilentAndRestoreTheSwitch)
{
    std::string const sos = CompileCdl(ReadCdl("sos"));
    std::string const hrir = CompileCdl(ReadCdl("hrir"));
    // The CDL source itself: a file that exists but is text, not netCDF.
    std::string const text = std::string(ZORVO_TEST_DATA_DIR) + "/hrir.cdl";
    // A second emitter keeps the file readable but breaks a rule of the convention, so this one is
    // refused by validation and not on opening.
    std::string const brokenHrir = CompileCdl(Replace(ReadCdl("hrir"), "E = 1 ;", "E = 2 ;"));

    for (bool const logged : {true, false})
    {
        SCOPED_TRACE(logged);
        Exception::LogToCerr(logged);
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(IsValidSimpleFreeFieldHRIRFile("/nonexistent/file.sofa"));
        EXPECT_FALSE(IsValidSimpleFreeFieldHRIRFile(text));
        EXPECT_FALSE(IsValidSimpleFreeFieldHRIRFile(sos));
        EXPECT_FALSE(IsValidSimpleFreeFieldHRIRFile(brokenHrir));
        EXPECT_TRUE(IsValidSimpleFreeFieldHRIRFile(hrir));
        EXPECT_FALSE(IsValidSimpleFreeFieldSOSFile(hrir));
        EXPECT_TRUE(IsValidSimpleFreeFieldSOSFile(sos));
        EXPECT_FALSE(IsValidSimpleFreeFieldSOSFile(""));
        // The pass with the report on is the one that proves silence, since there an ordinary
        // exception would have been printed.
        EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
        EXPECT_EQ(Exception::IsLoggedToCerr(), logged);
    }
    // The loop ends with the switch off; without this line the report expected below would stay
    // empty.
    Exception::LogToCerr(true);

    // Logged again once the test is over.
    ::testing::internal::CaptureStderr();
    EXPECT_THROW(SimpleFreeFieldHRIR(brokenHrir).IsValid(), Exception);
    std::string const report = ::testing::internal::GetCapturedStderr();
    // The line number is cut out of the report itself, so the test survives edits that move the
    // throw. " at line " has 9 characters, so the cut starts right after it and runs up to the
    // first ')'.
    EXPECT_EQ(report, "Exception occured (in file SOFASimpleFreeFieldHRIR.cpp at line " +
                          report.substr(report.find(" at line ") + 9, report.find(')') - report.find(" at line ") - 9) +
                          ") : \n        invalid number of emitters\n");
}

TEST(SofaFileTests, AcceptClassicFilesOfTheSameContent)
{
    EXPECT_TRUE(IsValidSimpleFreeFieldHRIRFile(CompileCdl(ReadCdl("hrir"), "classic")));
    EXPECT_TRUE(IsValidSimpleFreeFieldSOSFile(CompileCdl(ReadCdl("sos"), "classic")));
}

TEST(SofaSimpleFreeField, DataGettersReadExactShapesOnly)
{
    SimpleFreeFieldHRIR const hrir(CompileCdl(ReadCdl("hrir")));
    ASSERT_TRUE(hrir.IsValid());
    // Sized for the wrong shape tried first, 30 values, while the variable holds 3 * 2 * 4 = 24.
    std::vector<double> ir(3 * 2 * 5, -1.0);
    EXPECT_FALSE(hrir.GetDataIR(ir.data(), 3, 2, 5));
    EXPECT_THAT(ir, Each(-1.0));
    ASSERT_TRUE(hrir.GetDataIR(ir.data(), 3, 2, 4));
    // The index is (2 * 2 + 1) * 4 + 3 = 23, the last value of the variable; element 24 below must
    // still hold the marker.
    EXPECT_EQ(ir[(2 * 2 + 1) * 4 + 3], 11.5); // m = 2, r = 1, n = 3
    EXPECT_EQ(ir[24], -1.0);

    std::vector<double> delay(6, -1.0);
    // This fixture stores one delay row for all measurements, so a row per measurement is refused
    // even though the buffer has room for it.
    EXPECT_FALSE(hrir.GetDataDelay(delay.data(), 3, 2));
    EXPECT_THAT(delay, Each(-1.0));
    ASSERT_TRUE(hrir.GetDataDelay(delay.data(), 1, 2));
    EXPECT_THAT(delay, ElementsAre(0, 2, -1, -1, -1, -1));

    SimpleFreeFieldSOS const sos(CompileCdl(ReadCdl("sos")));
    ASSERT_TRUE(sos.IsValid());
    std::vector<double> sections(2 * 2 * 12, -1.0);
    // N is 12 here, two sections of six; asking for the first section alone is refused and not
    // read in part.
    EXPECT_FALSE(sos.GetDataSOS(sections.data(), 2, 2, 6));
    EXPECT_THAT(sections, Each(-1.0));
    ASSERT_TRUE(sos.GetDataSOS(sections.data(), 2, 2, 12));
    EXPECT_EQ(sections[0], 1.0);
    EXPECT_EQ(sections[3], 1.0);
    EXPECT_EQ(sections[1], 0.0);
    // This fixture has a delay row for each of its two measurements. The four values replace the
    // earlier result, and the last two elements keep their marker.
    ASSERT_TRUE(sos.GetDataDelay(delay.data(), 2, 2));
    EXPECT_THAT(delay, ElementsAre(0, 1, 2, 3, -1, -1));
}

namespace
{
bool mitFileInstalled()
{
    return std::ifstream(SOFA_MIT_KEMAR_FILE).good();
}
} // namespace

TEST(SofaMitKemar, PassesAndReadsBitIdenticalToNetCDF)
{
    // The measurement is optional on a build machine, so its absence skips the test and does not
    // fail it.
    if (!mitFileInstalled())
        GTEST_SKIP() << SOFA_MIT_KEMAR_FILE << " is not installed (Debian: libmysofa1)";
    ASSERT_TRUE(IsValidSimpleFreeFieldHRIRFile(SOFA_MIT_KEMAR_FILE));
    EXPECT_FALSE(IsValidSimpleFreeFieldSOSFile(SOFA_MIT_KEMAR_FILE));

    SimpleFreeFieldHRIR const file(SOFA_MIT_KEMAR_FILE);
    ASSERT_TRUE(file.IsValid());
    std::size_t const m = file.GetNumMeasurements();
    std::size_t const r = file.GetNumReceivers();
    std::size_t const n = file.GetNumDataSamples();
    EXPECT_EQ(m, 710u);
    EXPECT_EQ(r, 2u);
    EXPECT_EQ(n, 512u);
    EXPECT_EQ(file.GetNumEmitters(), 1u);
    EXPECT_EQ(file.GetDimension("I"), 1u);
    EXPECT_EQ(file.GetDimension("C"), 3u);
    double rate = 0.0;
    ASSERT_TRUE(file.GetSamplingRate(rate));
    EXPECT_EQ(rate, 44100.0);
    EXPECT_TRUE(file.DeclaredDataFits());

    std::vector<double> ir(m * r * n);
    ASSERT_TRUE(file.GetDataIR(ir.data(), m, r, n));

    // The same variable read by plain netCDF-C.
    int ncid = 0;
    int varid = 0;
    ASSERT_EQ(nc_open(SOFA_MIT_KEMAR_FILE, NC_NOWRITE, &ncid), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(ncid, "Data.IR", &varid), NC_NOERR);
    std::vector<double> reference(m * r * n);
    ASSERT_EQ(nc_get_var_double(ncid, varid, reference.data()), NC_NOERR);
    nc_close(ncid);
    // Compares bytes, which is stricter than ==: 0.0 and -0.0 would count as different.
    EXPECT_EQ(std::memcmp(ir.data(), reference.data(), ir.size() * sizeof(double)), 0);

    std::vector<double> positions(m * 3);
    ASSERT_TRUE(file.GetSourcePosition(positions.data(), m, 3));
    sofa::Coordinates::Type coordinates;
    sofa::Units::Type units;
    ASSERT_TRUE(file.GetSourcePosition(coordinates, units));
    EXPECT_EQ(coordinates, sofa::Coordinates::Spherical);
    EXPECT_EQ(units, sofa::Units::SphericalUnits);
    std::vector<double> delay(r);
    // One delay row serves all 710 measurements.
    EXPECT_TRUE(file.GetDataDelay(delay.data(), 1, r));
}
