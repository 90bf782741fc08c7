#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaSofaAdaptation.h"
#include "hrtf/VortaSofaFixtures_test.h"
#include "hrtf/VortaSofaValueEdit_test.h"
#include "hrtf/VortaNearfieldCompensationFilters.h"

#include "common/ZspExceptions.h"

#include <gtest/gtest.h>
#include <netcdf.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace Vorta
{
namespace
{

using sofatest::CompileSofa;
using sofatest::Quoted;
using sofatest::RefusalOf;
using sofatest::SofaFixture;

void expectPoint(zsp::Point3 const& p, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST(HrtfSofa, LargeHrirSetWithOneDelayRow)
{
    SofaFixture f;
    f.m = 1550;
    f.n = 256;
    f.delays = {10.0, 3.0};
    std::string const path = CompileSofa(f);
    Hrtf const set{zsp::String(path)};
    EXPECT_EQ(set.GetNumPoints(), 1550u);
    EXPECT_EQ(set.GetNumChannels(), 2u);
    EXPECT_EQ(set.GetNumCoefficients(), 256u);
    EXPECT_EQ(set.GetFilterType(), Hrtfs::FilterType::FIR);
    EXPECT_EQ(set.GetDataType(), Hrtfs::Architecture::Binaural);
    EXPECT_EQ(set.metadata.samplerate, 48000.0);
    EXPECT_EQ(set.metadata.name, zsp::String(path));
    EXPECT_EQ(set.metadata.attributes.GetValue("URL"), zsp::String(path));
    EXPECT_EQ(set.metadata.attributes.GetValue("Title"), zsp::String("test set"));
    EXPECT_FALSE(set.metadata.attributes.ContainsKey("NumericNote")); // not a text attribute
    EXPECT_TRUE(set.ContainsItdInformations());
    for (unsigned long i : {0ul, 1ul, 777ul, 1549ul})
    {
        HrtfPoint const& point = set.GetPoint(i);
        EXPECT_EQ(point.index, i);
        EXPECT_NEAR(point.itd, 7.0 * 1000.0 / 48000.0, 1e-12); // 0.1458 ms
        for (unsigned long channel = 0; channel < 2; ++channel)
            for (unsigned long k : {0ul, 1ul, 255ul})
                EXPECT_EQ(point.filters(channel, k), SofaFixture::Value((i * 2 + channel) * 256 + k))
                    << i << " " << channel << " " << k;
    }
}

TEST(HrtfSofa, DelayPerMeasurementAndEqualDelays)
{
    SofaFixture f;
    f.delayPerMeasurement = true;
    f.delays = {4.0, 1.0, 0.0, 2.0, 5.0, 5.0};
    Hrtf const set{zsp::String(CompileSofa(f))};
    EXPECT_NEAR(set.GetPoint(0).itd, 3000.0 / 48000.0, 1e-12);
    EXPECT_NEAR(set.GetPoint(1).itd, -2000.0 / 48000.0, 1e-12);
    EXPECT_EQ(set.GetPoint(2).itd, 0.0);

    f.delays = {3.0, 3.0, 7.0, 7.0, 0.0, 0.0};
    EXPECT_FALSE(Hrtf{zsp::String(CompileSofa(f))}.ContainsItdInformations());
}

TEST(HrtfSofa, SosSetWithOneDelayRow)
{
    SofaFixture f;
    f.sos = true;
    f.m = 5;
    f.n = 36;
    f.delays = {2.0, 6.0};
    f.samplerate = 44100.0;
    Hrtf const set{zsp::String(CompileSofa(f))};
    EXPECT_EQ(set.GetFilterType(), Hrtfs::FilterType::BiquadCells);
    EXPECT_EQ(set.GetNumCoefficients(), 36u);
    EXPECT_EQ(set.GetNumPoints(), 5u);
    for (unsigned long i = 0; i < 5; ++i)
    {
        EXPECT_NEAR(set.GetPoint(i).itd, -4000.0 / 44100.0, 1e-12);
        for (unsigned long k = 0; k < 36; ++k)
            EXPECT_EQ(set.GetPoint(i).filters(1, k), (k % 6 == 0 || k % 6 == 3) ? 1.0 : 0.0);
    }
}

TEST(HrtfSofa, PositionsTurnIntoTheListenerFrame)
{
    // Spherical: azimuth counter-clockwise from the front; cartesian: x front, y left.
    SofaFixture spherical;
    spherical.sources = {90.0, 0.0, 1.2, 0.0, 0.0, 2.0, 0.0, 90.0, 1.0};
    Hrtf const a{zsp::String(CompileSofa(spherical))};
    expectPoint(a.GetPoint(0).position, -1.2, 0.0, 0.0);
    expectPoint(a.GetPoint(1).position, 0.0, 2.0, 0.0);
    expectPoint(a.GetPoint(2).position, 0.0, 0.0, 1.0);

    SofaFixture cartesian;
    cartesian.sourceType = "cartesian";
    cartesian.sourceUnits = "metre";
    cartesian.sources = {0.0, 1.2, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, -3.0};
    Hrtf const b{zsp::String(CompileSofa(cartesian))};
    expectPoint(b.GetPoint(0).position, -1.2, 0.0, 0.0);
    expectPoint(b.GetPoint(1).position, 0.0, 1.0, 0.0);
    expectPoint(b.GetPoint(2).position, 0.0, 0.0, -3.0);

    double const values[3] = {90.0, 0.0, 1.2};
    expectPoint(SOFAAdaptation::ConvertSofaToVortaOrientation(values, "spherical", "degree, degree, metre"), -1.2,
                0.0, 0.0);
    EXPECT_EQ(RefusalOf([&] { SOFAAdaptation::ConvertSofaToVortaOrientation(values, "spherical", "metre"); }),
              "unexpected sofa units :metre");
    EXPECT_EQ(RefusalOf([&] {
                  SOFAAdaptation::ConvertSofaToVortaOrientation(values, "cartesian", "degree, degree, metre");
              }),
              "unexpected sofa units :degree, degree, metre");
}

TEST(HrtfSofa, RefusedFilesGiveTheWrappedMessages)
{
    struct Case
    {
        char const* what;
        std::function<void(SofaFixture&)> edit;
        std::string message; // before " occurred when loading "
        bool withPathFirst;
    };
    Case const cases[] = {
        {"listener off the origin", [](SofaFixture& f) { f.listener = {0.0, 0.0, 0.001}; },
         "ListenerPosition is not [0 0 0], which is not (yet) supported", false},
        {"three receivers",
         [](SofaFixture& f) {
             f.r = 3;
             f.delays = {0.0, 0.0, 0.0};
         },
         " has R != 2, which is not (yet) supported", true},
        {"a listener per measurement", [](SofaFixture& f) { f.listenerPerMeasurement = true; },
         "ListenerPosition is [M C] which is not yet supported. Only [I C] is supported.", false},
        {"declared sizes the file cannot hold",
         [](SofaFixture& f) {
             f.m = 20000000;
             f.n = 512;
             f.withData = false;
         },
         "declared data exceeds what the file can hold", false},
    };
    for (Case const& c : cases)
    {
        SofaFixture f;
        c.edit(f);
        std::string const path = CompileSofa(f);
        std::string const expected =
            (c.withPathFirst ? Quoted(path) : "") + c.message + " occurred when loading " + Quoted(path);
        EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(path)}; }), expected) << c.what;
    }

    SofaFixture nearOrigin;
    nearOrigin.listener = {0.0, 0.0, 0.0003};
    EXPECT_EQ(Hrtf{zsp::String(CompileSofa(nearOrigin))}.GetNumPoints(), 3u);

    SofaFixture other;
    other.conventions = "GeneralFIR";
    std::string const otherPath = CompileSofa(other);
    EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(otherPath)}; }),
              Quoted(otherPath) + " is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS");

    EXPECT_EQ(RefusalOf([] { Hrtf const set{zsp::String("/no/such/folder/set.sofa")}; }),
              "Couldn't find file \"/no/such/folder/set.sofa\"");
}

TEST(HrtfSofa, NonFiniteValuesAreRefusedWithTheirPlace)
{
    // Any of them would turn the binaural output into NaN; the index counts from 0, as ncdump
    // shows it. A sampling rate of 0 makes the ITDs NaN (delay × 1000 / rate).
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        bool sos;
        char const* variable;
        std::vector<size_t> index;
        double value;
        std::string message; // before " occurred when loading "
        std::vector<double> delays{0.0, 0.0};
    };
    Case const cases[] = {
        {false, "Data.IR", {1, 0, 2}, nan, "Data.IR[1][0][2] is not finite (nan)"},
        {false, "Data.IR", {2, 1, 3}, 1e39, "Data.IR[2][1][3] is not finite as a float (1e+39)"},
        {true, "Data.SOS", {0, 1, 4}, -inf, "Data.SOS[0][1][4] is not finite (-inf)"},
        {false, "Data.Delay", {0, 1}, inf, "Data.Delay[0][1] is not finite (inf)"},
        {false, "SourcePosition", {1, 0}, nan, "SourcePosition[1] is not finite"},
        {false, "Data.SamplingRate", {0}, 0.0, "Data.SamplingRate is not a positive finite number (0)"},
        {false, "Data.SamplingRate", {0}, inf, "Data.SamplingRate is not a positive finite number (inf)"},
        // Finite delays so far apart that the ITD they make is not.
        {false, "Data.Delay", {0, 0}, -1.7e308, "the ITD of point 0 is not finite (-inf)", {0.0, 1.7e308}},
    };
    for (Case const& c : cases)
    {
        SofaFixture f;
        f.sos = c.sos;
        f.n = c.sos ? 6 : 4;
        f.delays = c.delays;
        std::string const path = CompileSofa(f);
        sofatest::ReplaceSofaValue(path, c.variable, c.index, c.value);
        EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(path)}; }),
                  c.message + " occurred when loading " + Quoted(path))
            << c.variable;
        // The near-field compensation sets go through the same reader.
        if (&c == &cases[0])
        {
            EXPECT_EQ(RefusalOf([&] { NearfieldCompensationFilters const set{zsp::String(path)}; }),
                      c.message + " occurred when loading " + Quoted(path));
        }
    }
}

TEST(HrtfSofa, NamesResolveToPathsOrWebAddresses)
{
    // A web address reaches the reader unchanged, also after it went through a file path.
    zsp::String const address("http://sofacoustics.example/data/set.sofa");
    EXPECT_EQ(SOFAAdaptation::GetPathOrUrlForSofa(address), address);
    EXPECT_EQ(SOFAAdaptation::GetPathOrUrlForSofa(zsp::File(address)), address);
    EXPECT_EQ(SOFAAdaptation::GetWebAddressInPath(zsp::File("https://a.example/b.sofa").GetFullPathName()),
              zsp::String("https://a.example/b.sofa"));
    EXPECT_TRUE(SOFAAdaptation::GetWebAddressInPath("/tmp/http:/a.example/b.sofa").IsEmpty());

    // A relative name that exists in the working folder gives its absolute path.
    std::string const path = CompileSofa(SofaFixture{});
    auto const previous = std::filesystem::current_path();
    std::filesystem::current_path(std::filesystem::path(path).parent_path());
    zsp::String const resolved =
        SOFAAdaptation::GetPathOrUrlForSofa(zsp::String(std::filesystem::path(path).filename().string()));
    std::filesystem::current_path(previous);
    EXPECT_EQ(std::filesystem::canonical(resolved.GetStdString()), std::filesystem::canonical(path));
}

#ifdef VORTA_MIT_KEMAR_FILE
TEST(HrtfSofa, MitKemarFileEqualsAPlainNetcdfRead)
{
    std::string const path = VORTA_MIT_KEMAR_FILE;
    if (!std::filesystem::exists(path))
        GTEST_SKIP() << path << " is not installed (Debian's libmysofa1)";
    Hrtf const set{zsp::String(path)};
    ASSERT_EQ(set.GetNumPoints(), 710u);
    EXPECT_EQ(set.GetNumCoefficients(), 512u);
    EXPECT_EQ(set.GetFilterType(), Hrtfs::FilterType::FIR);
    EXPECT_EQ(set.metadata.samplerate, 44100.0);
    EXPECT_FALSE(set.ContainsItdInformations());

    int id = 0, ir = 0, pos = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "Data.IR", &ir), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "SourcePosition", &pos), NC_NOERR);
    std::vector<double> data(710 * 2 * 512);
    std::vector<double> positions(710 * 3);
    ASSERT_EQ(nc_get_var_double(id, ir, data.data()), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(id, pos, positions.data()), NC_NOERR);
    nc_close(id);

    unsigned long mismatches = 0;
    for (unsigned long i = 0; i < 710; ++i)
    {
        for (unsigned long channel = 0; channel < 2; ++channel)
            for (unsigned long k = 0; k < 512; ++k)
                mismatches += set.GetPoint(i).filters(channel, k) != data[(i * 2 + channel) * 512 + k];
        // Azimuth counter-clockwise, elevation, distance (degrees, metres) into x right, y front.
        double const a = positions[3 * i] * std::numbers::pi / 180.0;
        double const e = positions[3 * i + 1] * std::numbers::pi / 180.0;
        double const d = positions[3 * i + 2];
        expectPoint(set.GetPoint(i).position, -d * std::sin(a) * std::cos(e), d * std::cos(a) * std::cos(e),
                    d * std::sin(e));
    }
    EXPECT_EQ(mismatches, 0u);
    expectPoint(set.GetPoint(0).position, 0.0, 1.07246, -0.89990, 5e-6);
}
#endif

} // namespace
} // namespace Vorta
