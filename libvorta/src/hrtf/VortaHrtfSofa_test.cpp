/*
 * Compiles small SOFA files from an editable fixture, loads them through Hrtf and compares points,
 * metadata and refusal texts with hand-computed expectations. Because the load goes through Hrtf,
 * name resolution, the reader process and the transfer of the set back are exercised along with
 * the conversion. For bad values, a file is compiled first and then one or more of its values are
 * replaced in place before loading. Refusals are compared as whole strings, so rewording a message
 * or reordering the loader's checks shows up here. The last test needs an installed measured set
 * and compares it with a direct netCDF read.
 */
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

// The default tolerance absorbs rounding in the trigonometry: cos 90° comes out near 6e-17 instead
// of 0. Expected values typed with few decimals need a wider one from the caller.
void expectPoint(zsp::Point3 const& p, double x, double y, double z, double tolerance = 1e-12)
{
    EXPECT_NEAR(p.x, x, tolerance);
    EXPECT_NEAR(p.y, y, tolerance);
    EXPECT_NEAR(p.z, z, tolerance);
}

TEST(HrtfSofa, LargeHrirSetWithOneDelayRow)
{
    // 1550 × 2 × 256 gives 793600 taps, so the set also has to pass through the reader's pipe at a
    // realistic size. The single delay row has to be repeated for all 1550 measurements.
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
    // First, second, a middle and the last measurement: an error in the row stride shows from
    // index 1 on. The last tap compared has flat index (1549 × 2 + 1) × 256 + 255 = 793599, the
    // final value of the data, so a truncated transfer would show too.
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
    // One left/right pair per measurement, in samples: (4, 1), (0, 2), (5, 5). The ITD is left
    // minus right, so at 48000 Hz they give 3 samples = 0.0625 ms, then -2 samples = -0.0417 ms,
    // then exactly 0.
    f.delays = {4.0, 1.0, 0.0, 2.0, 5.0, 5.0};
    Hrtf const set{zsp::String(CompileSofa(f))};
    EXPECT_NEAR(set.GetPoint(0).itd, 3000.0 / 48000.0, 1e-12);
    EXPECT_NEAR(set.GetPoint(1).itd, -2000.0 / 48000.0, 1e-12);
    EXPECT_EQ(set.GetPoint(2).itd, 0.0);

    // The delays differ between measurements but are equal within each pair, so the ITDs are 0 and
    // the set must report none. Nonzero delays alone do not count.
    f.delays = {3.0, 3.0, 7.0, 7.0, 0.0, 0.0};
    EXPECT_FALSE(Hrtf{zsp::String(CompileSofa(f))}.ContainsItdInformations());
}

TEST(HrtfSofa, SosSetWithOneDelayRow)
{
    SofaFixture f;
    f.sos = true;
    f.m = 5;
    // 36 values make six whole sections of six, so RowLength drops nothing and 36 coefficients are
    // expected. The ITD is (2 - 6) × 1000 / 44100, about -0.0907 ms, which also shows that the
    // file's own rate is used as the divisor.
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
        // The fixture's cells are identity sections in the order b0 b1 b2 a0 a1 a2: positions 0
        // and 3 of each six hold 1, the others 0. Channel 1 is read, so a wrong receiver offset
        // would show where it shifts this pattern.
        for (unsigned long k = 0; k < 36; ++k)
            EXPECT_EQ(set.GetPoint(i).filters(1, k), (k % 6 == 0 || k % 6 == 3) ? 1.0 : 0.0);
    }
}

TEST(HrtfSofa, PositionsTurnIntoTheListenerFrame)
{
    // Spherical: azimuth counter-clockwise from the front; cartesian: x front, y left.
    SofaFixture spherical;
    // Triples of azimuth, elevation and distance. Azimuth 90° is to the left, hence x = -1.2 in a
    // frame with x to the right and y to the front; elevation 90° leaves only z.
    spherical.sources = {90.0, 0.0, 1.2, 0.0, 0.0, 2.0, 0.0, 90.0, 1.0};
    Hrtf const a{zsp::String(CompileSofa(spherical))};
    expectPoint(a.GetPoint(0).position, -1.2, 0.0, 0.0);
    expectPoint(a.GetPoint(1).position, 0.0, 2.0, 0.0);
    expectPoint(a.GetPoint(2).position, 0.0, 0.0, 1.0);

    SofaFixture cartesian;
    cartesian.sourceType = "cartesian";
    cartesian.sourceUnits = "metre";
    // The axes turn as x = -y and y = x of the file, with z kept: (0, 1.2, 0) becomes (-1.2, 0, 0)
    // and (1, 0, 0) becomes (0, 1, 0).
    cartesian.sources = {0.0, 1.2, 0.0, 1.0, 0.0, 0.0, 0.0, 0.0, -3.0};
    Hrtf const b{zsp::String(CompileSofa(cartesian))};
    expectPoint(b.GetPoint(0).position, -1.2, 0.0, 0.0);
    expectPoint(b.GetPoint(1).position, 0.0, 1.0, 0.0);
    expectPoint(b.GetPoint(2).position, 0.0, 0.0, -3.0);

    double const values[3] = {90.0, 0.0, 1.2};
    expectPoint(SOFAAdaptation::ConvertSofaToVortaOrientation(values, "spherical", "degree, degree, metre"), -1.2,
                0.0, 0.0);
    // The units must match the coordinate type. A lone metre is refused for spherical values and
    // the three-part units are refused for cartesian ones, so neither combination is converted
    // with the wrong meaning.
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
        // Runs on a default fixture before it is compiled, so each case differs from a loadable
        // file in just the property it names.
        std::function<void(SofaFixture&)> edit;
        std::string message; // before " occurred when loading "
        // Some of the loader's messages begin with the quoted path. The path differs per compiled
        // file, so it is put in front when the expectation is built rather than stored in the
        // message.
        bool withPathFirst;
    };
    Case const cases[] = {
        {"listener off the origin", [](SofaFixture& f) { f.listener = {0.0, 0.0, 0.001}; },
         "ListenerPosition is not [0 0 0], which is not (yet) supported", false},
        {"three receivers",
         [](SofaFixture& f) {
             f.r = 3;
             // The delay row holds one value per receiver, so it has to grow with r. The refusal
             // then comes from the receiver check, which runs after the data and delays have been
             // read.
             f.delays = {0.0, 0.0, 0.0};
         },
         " has R != 2, which is not (yet) supported", true},
        {"a listener per measurement", [](SofaFixture& f) { f.listenerPerMeasurement = true; },
         "ListenerPosition is [M C] which is not yet supported. Only [I C] is supported.", false},
        {"declared sizes the file cannot hold",
         [](SofaFixture& f) {
             // 20000000 × 2 × 512 doubles would take about 164 GB. Without written data the file
             // itself stays small, so the declared sizes alone must cause the refusal, before the
             // loader allocates its buffer.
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
    // Squared, this offset is 9e-8, below the 1e-7 handed to IsOrigin, while the refused 0.001
    // gives 1e-6. The pair shows that the tolerance does not act as a plain distance, since 0.0003
    // itself is far above 1e-7.
    nearOrigin.listener = {0.0, 0.0, 0.0003};
    EXPECT_EQ(Hrtf{zsp::String(CompileSofa(nearOrigin))}.GetNumPoints(), 3u);

    SofaFixture other;
    other.conventions = "GeneralFIR";
    std::string const otherPath = CompileSofa(other);
    // This refusal is thrown outside withLoadingContext, so the text has no " occurred when
    // loading " suffix. The same holds for the broken-rule messages and the missing file below.
    EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(otherPath)}; }),
              Quoted(otherPath) + " is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS");

    // A file of one of the two conventions that lacks what it requires: the rule it breaks is named.
    struct Missing
    {
        bool sos;
        char const* attribute;
        std::string rule;
    };
    for (Missing const& missing :
         {Missing{false, "DatabaseName", "SimpleFreeFieldHRIR file: Missing 'DatabaseName' global attribute"},
          Missing{false, "ListenerShortName", "SimpleFreeFieldHRIR file: Missing SOFA attribute 'ListenerShortName'"},
          Missing{true, "DatabaseName", "SimpleFreeFieldSOS file: Missing 'DatabaseName' global attribute"}})
    {
        SofaFixture f;
        f.sos = missing.sos;
        // One biquad section takes six values, so an SOS row needs at least six to hold a section.
        // HRIR cases keep the fixture's own length.
        f.n = missing.sos ? 6 : f.n;
        f.withoutAttributes = {missing.attribute};
        std::string const file = CompileSofa(f);
        EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(file)}; }), Quoted(file) + " is not a valid " + missing.rule)
            << missing.attribute;
    }
    // The SOS convention does not require a listener's short name.
    SofaFixture unnamed;
    unnamed.sos = true;
    unnamed.n = 6;
    unnamed.withoutAttributes = {"ListenerShortName"};
    EXPECT_EQ(Hrtf{zsp::String(CompileSofa(unnamed))}.GetNumPoints(), 3u);

    // The name fails before a set is opened for reading, so the message arrives without the
    // loading suffix.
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
        // Indices of the replaced value in the variable's own dimensions. The message repeats
        // them, except for SourcePosition, where the point is named without its coordinate.
        std::vector<size_t> index;
        double value;
        std::string message; // before " occurred when loading "
        std::vector<double> delays{0.0, 0.0};
    };
    // 1e39 is finite as a double but exceeds the float maximum of about 3.4e38, hence its own
    // wording. The -inf sits in a1 and is reported as a value, because the finiteness pass runs
    // before the section check. In the last case each delay is finite, but their difference,
    // -3.4e308, would overflow to -inf; the range check stops at the first delay, which is
    // negative.
    Case const cases[] = {
        {false, "Data.IR", {1, 0, 2}, nan, "Data.IR[1][0][2] is not finite (nan)"},
        {false, "Data.IR", {2, 1, 3}, 1e39, "Data.IR[2][1][3] is not finite as a float (1e+39)"},
        {true, "Data.SOS", {0, 1, 4}, -inf, "Data.SOS[0][1][4] is not finite (-inf)"},
        {false, "Data.Delay", {0, 1}, inf, "Data.Delay[0][1] is not finite (inf)"},
        {false, "SourcePosition", {1, 0}, nan, "SourcePosition[1] is not finite"},
        {false, "Data.SamplingRate", {0}, 0.0, "Data.SamplingRate is not a positive finite number (0)"},
        {false, "Data.SamplingRate", {0}, inf, "Data.SamplingRate is not a positive finite number (inf)"},
        // Finite delays so far apart that the ITD they make would not be: beyond the delays' limit.
        {false, "Data.Delay", {0, 0}, -1.7e308,
         "Data.Delay[0][0] is out of range (-1.7e+308 samples; delays lie within 0 to 48000 samples, 1 s)",
         {0.0, 1.7e308}},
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
            // One case is enough to show the shared path. The loop variable is a reference into
            // the array, so comparing addresses picks out the first case.
            EXPECT_EQ(RefusalOf([&] { NearfieldCompensationFilters const set{zsp::String(path)}; }),
                      c.message + " occurred when loading " + Quoted(path));
        }
    }
}

TEST(HrtfSofa, ValuesBeyondTheLimitsAreRefusedWithTheirPlace)
{
    // Finite values no renderer can take: once such sets loaded and gave NaN (unstable
    // sections) or levels hundreds of dB above full scale. The fixture's SOS rows are identity
    // sections (b = a = 1 0 0); a value replaced turns one of them bad.
    struct Edit
    {
        char const* variable;
        std::vector<size_t> index;
        double value;
    };
    struct Case
    {
        char const* what;
        std::function<void(SofaFixture&)> fixture;
        std::vector<Edit> edits;
        std::string message; // before " occurred when loading "; empty: the set loads
    };
    // The returned lambda outlives this call, so n is captured by value; a reference would dangle
    // by the time the case runs.
    auto sos = [](unsigned long n) {
        return [n](SofaFixture& f) {
            f.sos = true;
            f.n = n;
        };
    };
    auto hrir = [](SofaFixture&) {};
    // a = 1, -2 r cos θ, r² (poles at radius r), as numerator and denominator of section 1.
    double const r = 0.999995;
    // Section 1 starts at index 6, so k = 0 sets b1 and b2 at 7 and 8, and k = 1 sets a1 and a2 at
    // 10 and 11. Numerator and denominator are then equal and the section's response is flat, so a
    // level check could not object: the pole radius, sqrt(a2) = 0.999995, is what must be refused.
    std::vector<Edit> nearCircle;
    for (size_t k = 0; k < 2; ++k)
    {
        nearCircle.push_back({"Data.SOS", {0, 1, 7 + 3 * k}, -2.0 * r * std::cos(0.3)});
        nearCircle.push_back({"Data.SOS", {0, 1, 8 + 3 * k}, r * r});
    }
    // With no declared fill value, netCDF's default of about 1e37 already breaks the tap limit of
    // 1000. A declared -999 lies within that limit and would pass as a normal tap, so it is caught
    // by the separate comparison with the variable's fill value.
    auto unwritten = [](std::string const& fill) {
        return [fill](SofaFixture& f) {
            f.dataWritten = false;
            f.dataFillValue = fill;
        };
    };
    // For a = 1, -2.5, 1.5 the poles are 1 and 1.5, and the larger is reported; a2 = 1 with a1 = 0
    // puts them at ±i, radius 1. A b0 of 1e4 is 20 × log10(1e4) = 80 dB. The tap of -1000 is the
    // bound itself and must load, so the limit is inclusive. The delay bound of 48000 samples is
    // one second at the fixture's rate. Unwritten positions are named first because they are read
    // before the value checks start.
    Case const cases[] = {
        {"a pole at 1.5", sos(6), {{"Data.SOS", {1, 0, 4}, -2.5}, {"Data.SOS", {1, 0, 5}, 1.5}},
         "section 0 of Data.SOS[1][0] has a pole at radius 1.5 (poles lie within radius 0.99999)"},
        {"poles on the unit circle", sos(6), {{"Data.SOS", {2, 1, 5}, 1.0}},
         "section 0 of Data.SOS[2][1] has a pole at radius 1 (poles lie within radius 0.99999)"},
        {"poles within the margin", sos(12), nearCircle,
         "section 1 of Data.SOS[0][1] has a pole at radius 0.999995 (poles lie within radius 0.99999)"},
        {"a0 = 0", sos(6), {{"Data.SOS", {0, 0, 3}, 0.0}}, "section 0 of Data.SOS[0][0] has a0 = 0"},
        {"a gain of +80 dB", sos(6), {{"Data.SOS", {1, 1, 0}, 1e4}},
         "Data.SOS[1][1] reaches +80.0 dB (filter levels lie within +60 dB)"},
        {"a tap of 1e30", hrir, {{"Data.IR", {2, 1, 3}, 1e30}},
         "Data.IR[2][1][3] is out of range (1e+30; taps lie within -1000 to 1000)"},
        {"a tap just below the limit", hrir, {{"Data.IR", {2, 1, 3}, -1000.0}}, ""},
        {"a rate of 1e12 Hz", hrir, {{"Data.SamplingRate", {0}, 1e12}},
         "Data.SamplingRate is out of range (1e+12 Hz; rates lie within 1 to 768000 Hz)"},
        {"a rate of 1e-12 Hz", hrir, {{"Data.SamplingRate", {0}, 1e-12}},
         "Data.SamplingRate is out of range (1e-12 Hz; rates lie within 1 to 768000 Hz)"},
        {"a delay of 1e9 samples", hrir, {{"Data.Delay", {0, 1}, 1e9}},
         "Data.Delay[0][1] is out of range (1e+09 samples; delays lie within 0 to 48000 samples, 1 s)"},
        {"a delay of -1000 samples", hrir, {{"Data.Delay", {0, 0}, -1000.0}},
         "Data.Delay[0][0] is out of range (-1000 samples; delays lie within 0 to 48000 samples, 1 s)"},
        // netCDF hands back the fill value for what the file never wrote: its default for
        // doubles, or the variable's own "_FillValue".
        {"data never written", unwritten(""), {},
         "Data.IR[0][0][0] holds the netCDF fill value (9.96921e+36): the file never wrote it"},
        {"data never written, a fill value declared", unwritten("-999."), {},
         "Data.IR[0][0][0] holds the netCDF fill value (-999): the file never wrote it"},
        {"a value equal to the declared fill value", [](SofaFixture& f) { f.dataFillValue = "-999."; },
         {{"Data.IR", {1, 1, 1}, -999.0}},
         "Data.IR[1][1][1] holds the netCDF fill value (-999): the file never wrote it"},
        {"a declared fill value the data do not hold", [](SofaFixture& f) { f.dataFillValue = "-999."; }, {}, ""},
        {"positions never written", [](SofaFixture& f) { f.withData = false; }, {},
         "SourcePosition[0][0] holds the netCDF fill value (9.96921e+36): the file never wrote it"},
    };
    for (Case const& c : cases)
    {
        SofaFixture f;
        c.fixture(f);
        std::string const path = CompileSofa(f);
        for (Edit const& e : c.edits)
            sofatest::ReplaceSofaValue(path, e.variable, e.index, e.value);
        // Taken once for both outcomes: RefusalOf returns "(no exception)" when the load succeeds,
        // which is what cases with an empty message expect.
        std::string const refusal = RefusalOf([&] { Hrtf const set{zsp::String(path)}; });
        if (c.message.empty())
            EXPECT_EQ(refusal, "(no exception)") << c.what;
        else
            EXPECT_EQ(refusal, c.message + " occurred when loading " + Quoted(path)) << c.what;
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
    // An address-like piece inside an ordinary absolute path must not be taken for a web address;
    // the empty string says there is none.
    EXPECT_TRUE(SOFAAdaptation::GetWebAddressInPath("/tmp/http:/a.example/b.sofa").IsEmpty());

    // A relative name that exists in the working folder gives its absolute path.
    std::string const path = CompileSofa(SofaFixture{});
    // The working folder belongs to the whole process, so it is changed just for the lookup and
    // put back before the comparison. Both sides are made canonical because a temporary folder may
    // be reached through a symbolic link.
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
    // Fatal on failure, because the loops below index 710 points.
    ASSERT_EQ(set.GetNumPoints(), 710u);
    EXPECT_EQ(set.GetNumCoefficients(), 512u);
    EXPECT_EQ(set.GetFilterType(), Hrtfs::FilterType::FIR);
    EXPECT_EQ(set.metadata.samplerate, 44100.0);
    EXPECT_FALSE(set.ContainsItdInformations());

    int id = 0, ir = 0, pos = 0;
    ASSERT_EQ(nc_open(path.c_str(), NC_NOWRITE, &id), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "Data.IR", &ir), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "SourcePosition", &pos), NC_NOERR);
    // nc_get_var_double writes the whole variable and takes no length, so the buffers must match
    // the file's shape: 727040 taps and 2130 coordinates.
    std::vector<double> data(710 * 2 * 512);
    std::vector<double> positions(710 * 3);
    ASSERT_EQ(nc_get_var_double(id, ir, data.data()), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(id, pos, positions.data()), NC_NOERR);
    nc_close(id);

    // Counted instead of expected one by one, so a wrong layout gives one failure and not up to
    // 727040. The comparison is exact: taps are copied, not computed, so no tolerance is due.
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
        // Azimuth 90° at elevation 0° and distance 1.2 gives x = -1.2 and y = 0, the same turn as
        // in the fixture test above.
        expectPoint(set.GetPoint(i).position, -d * std::sin(a) * std::cos(e), d * std::cos(a) * std::cos(e),
                    d * std::sin(e));
    }
    EXPECT_EQ(mismatches, 0u);
    // Fixed numbers, independent of the formula in the loop: distance 1.4 at elevation -40° gives
    // 1.4 × cos 40° = 1.07246 to the front and 0.89990 below. The tolerance allows for their five
    // decimals.
    expectPoint(set.GetPoint(0).position, 0.0, 1.07246, -0.89990, 5e-6);
}
#endif

} // namespace
} // namespace Vorta
