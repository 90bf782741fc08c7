// vorta5.zorvoverb~ for headphones with HRTF sets from SOFA files and with the near-field panner
// ("/panning/type nearfieldbinaural") as a user meets them: maxhost renders an impulse from a
// source at +90 degrees; the direct part through the MIT KEMAR file is compared with the file's
// impulse responses read by netCDF, the near-field messages reach the panner and its state, and
// bad input (also the files that crash netCDF) gets its message while the box keeps rendering.
#include "ZorvoVerbHost.h"

#include "hrtf/VortaHrtfSdifSets_test.h"
#include "hrtf/VortaSofaFixtures_test.h"
#include "hrtf/VortaSofaValueEdit_test.h"

#include <netcdf.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

constexpr int kNearImpulse = 4800;
constexpr int kNearFrames = 9600;

class NearfieldHostTest : public HostTest
{
protected:
    std::vector<std::vector<float>> render(std::string const& type, std::vector<std::string> const& messages,
                                           Result& result, std::string const& where = "90 0 1")
    {
        std::vector<float> input(kNearFrames, 0.0f);
        input[kNearImpulse] = 1.0f;
        std::string const in = writeWav("impulse.wav", 1, input);
        std::vector<std::string> lines{"/panning/type " + type, "/early/filter/mute 1", "/cluster/filter/mute 1",
                                       "/reverb/gain -200", "/source/1/aed " + where};
        lines.insert(lines.end(), messages.begin(), messages.end());
        lines.push_back(":seconds 0.2");
        lines.push_back("/dump");
        result = script(lines, {"@speakers", "2"}, {"--in", in, "--out", path("out.wav")});
        EXPECT_EQ(result.status, 0) << result.err << result.out;
        int channels = 0;
        std::vector<float> const out = readWav("out.wav", channels);
        EXPECT_EQ(channels, 2);
        std::vector<std::vector<float>> ears(2);
        for (size_t i = 0; i + 1 < out.size(); i += 2)
        {
            EXPECT_TRUE(std::isfinite(out[i]) && std::isfinite(out[i + 1])) << i / 2;
            ears[0].push_back(out[i]);
            ears[1].push_back(out[i + 1]);
        }
        return ears;
    }

    static double energyOf(std::vector<float> const& ear)
    {
        double e = 0.0;
        for (float s : ear)
            e += double(s) * s;
        return e;
    }

    // A small SOFA set compiled from CDL into the test folder.
    std::string sofa(std::string const& name, Vorta::sofatest::SofaFixture const& fixture)
    {
        std::filesystem::copy_file(Vorta::sofatest::CompileSofa(fixture), path(name),
                                   std::filesystem::copy_options::overwrite_existing);
        return path(name);
    }
};

double const kNearDirectGain = std::sqrt(1.0 / 8.0);

TEST_F(NearfieldHostTest, MitKemarFileRendersItsNearestImpulseResponses)
{
    std::string const file = VORTA_MIT_KEMAR_FILE;
    if (!std::filesystem::exists(file))
        GTEST_SKIP() << file << " is not installed (Debian's libmysofa1)";
    int id = 0, ir = 0, pos = 0;
    ASSERT_EQ(nc_open(file.c_str(), NC_NOWRITE, &id), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "Data.IR", &ir), NC_NOERR);
    ASSERT_EQ(nc_inq_varid(id, "SourcePosition", &pos), NC_NOERR);
    std::vector<double> data(710 * 2 * 512), positions(710 * 3);
    ASSERT_EQ(nc_get_var_double(id, ir, data.data()), NC_NOERR);
    ASSERT_EQ(nc_get_var_double(id, pos, positions.data()), NC_NOERR);
    nc_close(id);
    // The point nearest to the source at (1, 0, 0) in the listener frame (x right, y front):
    // SOFA azimuths turn counter-clockwise from the front.
    size_t nearest = 0;
    double best = 1e300;
    for (size_t p = 0; p < 710; ++p)
    {
        double const a = positions[3 * p] * std::numbers::pi / 180.0;
        double const e = positions[3 * p + 1] * std::numbers::pi / 180.0;
        double const d = positions[3 * p + 2];
        double const x = -d * std::sin(a) * std::cos(e), y = d * std::cos(a) * std::cos(e), z = d * std::sin(e);
        double const distance = (x - 1.0) * (x - 1.0) + y * y + z * z;
        if (distance < best)
        {
            best = distance;
            nearest = p;
        }
    }

    Result r;
    auto const ears = render("binaural", {"/hrtf " + file}, r);
    EXPECT_TRUE(contains(r.out, "hrtf loaded from: \"" + file + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "sampling rate in \"" + file +
                                    "\" (44.1 kHz) differs from Max current samplerate (48 kHz)"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /hrtf \"" + file + "\"")) << r.out;
    // The set carries no ITD: its filters alone, no delay line in the path.
    for (int i = 0; i < 300; ++i)
    {
        size_t const at = size_t(kNearImpulse + i);
        EXPECT_NEAR(ears[0][at], kNearDirectGain * data[(nearest * 2 + 0) * 512 + size_t(i)], 2e-6) << i;
        EXPECT_NEAR(ears[1][at], kNearDirectGain * data[(nearest * 2 + 1) * 512 + size_t(i)], 2e-6) << i;
    }
}

TEST_F(NearfieldHostTest, NearfieldMessagesReachThePanner)
{
    Vorta::sofatest::SofaFixture compensation; // FIR rows of 4 taps at 1.2 m
    std::string const set = sofa("compensation.sofa", compensation);
    Result r;
    auto const ears = render("nearfieldbinaural",
                             {"/nearfield/file " + set, "/nearfield/radius 0.05", "/nearfield/crossears 0",
                              "/nearfield/delay/correction 1", "/nearfield/gain/correction 2"},
                             r, "90 0 0.5");
    for (std::string const& text :
         {"hrtf-nf loaded from: \"" + set + "\"", std::string("outlet 2: /panning/type \"nearfieldbinaural\""),
          std::string("outlet 2: /hrtf \"kemar\""), "outlet 2: /nearfield/file \"" + set + "\"",
          std::string("outlet 2: /nearfield/radius 0.0875"), std::string("outlet 2: /nearfield/crossears false"),
          std::string("outlet 2: /nearfield/delay/correction true"), std::string("outlet 2: /nearfield/gain/correction false"),
          std::string("outlet 2: /listener/head/radius 8.75")})
        EXPECT_TRUE(contains(r.out, text)) << text << "\n" << r.out;
    EXPECT_GT(energyOf(ears[1]), energyOf(ears[0]));
    EXPECT_GT(energyOf(ears[1]), 1e-6);

    // The messages are not taken by another binaural panner.
    Result other;
    render("binaural", {"/nearfield/radius 0.3"}, other);
    EXPECT_FALSE(contains(other.out, "/nearfield/radius 0.3\n")) << other.out;
}

TEST_F(NearfieldHostTest, HeadModelsRender)
{
    for (std::string const type : {"sphericalheadmodel", "snowmanmodel"})
    {
        Result r;
        auto const ears = render(type, {"/listener/torso/radius 5000", "/listener/head/radius 1e30"}, r, "80 0 1");
        EXPECT_GT(energyOf(ears[1]), 1e-6) << type;
    }
}

TEST_F(NearfieldHostTest, BadInputGetsItsMessageAndTheBoxKeepsRendering)
{
    Vorta::sofatest::SofaFixture three;
    three.r = 3;
    three.delays = {0.0, 0.0, 0.0};
    std::string const threeReceivers = sofa("three.sofa", three);
    Vorta::sofatest::SofaFixture general;
    general.conventions = "GeneralFIR";
    std::string const otherConvention = sofa("general.sofa", general);
    Vorta::sofatest::SofaFixture unnamed;
    unnamed.withoutAttributes = {"ListenerShortName"};
    std::string const noListenerName = sofa("unnamed.sofa", unnamed);
    Vorta::sofatest::SofaFixture undatabased;
    undatabased.withoutAttributes = {"DatabaseName"};
    std::string const noDatabaseName = sofa("undatabased.sofa", undatabased);
    std::string const truncated = path("truncated.sofa");
    {
        std::ifstream in(sofa("whole.sofa", Vorta::sofatest::SofaFixture{}), std::ios::binary);
        std::string const bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        std::ofstream out(truncated, std::ios::binary);
        out << bytes.substr(0, bytes.size() / 2);
    }
    std::vector<std::string> const files{path("missing.sofa"), truncated,      otherConvention,
                                         noListenerName,       noDatabaseName, threeReceivers};
    std::vector<std::string> messages;
    for (std::string const& f : files)
    {
        messages.push_back("/hrtf " + f);
        messages.push_back("/nearfield/file " + f);
    }
    for (std::string const& m :
         {"/nearfield/file " + path("filters.wav"), std::string("/nearfield/filters foo"),
          std::string("/nearfield/crossears 7"), std::string("/nearfield/attenuation -1"),
          std::string("/nearfield/radius 1e999"), std::string("/nearfield/radius -1e999"),
          std::string("/nearfield/radius -3"), std::string("/nearfield/radius 1e30"),
          std::string("/nearfield/gain/correction 1"), std::string("/listener/head/radius 1e30"),
          std::string("/listener/head/radius -4"), std::string("/crossfade/duration 1e999"),
          std::string("/nearfield/radius 0.3"), std::string("/listener/head/radius 8")})
        messages.push_back(m);
    Result r;
    auto const ears = render("nearfieldbinaural", messages, r);
    for (std::string const& text :
         {"Couldn't find file \"" + path("missing.sofa") + "\"",
          "processing \"/nearfield/file \"" + path("missing.sofa") + "\"\". Reason: Couldn't find file",
          std::string("error occurred when processing \"/nearfield/radius inf"),
          "\"" + truncated + "\" is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS",
          "\"" + otherConvention + "\" is neither SimpleFreeFieldHRIR nor SimpleFreeFieldSOS",
          "\"" + noListenerName +
              "\" is not a valid SimpleFreeFieldHRIR file: Missing SOFA attribute 'ListenerShortName'",
          "\"" + noDatabaseName + "\" is not a valid SimpleFreeFieldHRIR file: Missing 'DatabaseName' global attribute",
          "\"" + threeReceivers + "\" has R != 2, which is not (yet) supported occurred when loading \"" +
              threeReceivers + "\"",
          "invalid file extension \"" + path("filters.wav") + "\"", std::string("outlet 2: /nearfield/crossears false"),
          std::string("outlet 2: /nearfield/attenuation false"), std::string("outlet 2: /nearfield/radius 0.3"),
          std::string("outlet 2: /listener/head/radius 8"), std::string("outlet 2: /hrtf \"kemar\""),
          std::string("outlet 2: /nearfield/file \"\"")})
        EXPECT_TRUE(contains(r.out, text)) << text << "\n" << r.out;
    EXPECT_GT(energyOf(ears[0]) + energyOf(ears[1]), 1e-6);
}

// The inputs that crashed or hung netCDF and HDF5 in the SOFA fuzz runs, as HRTF sets and as
// near-field compensation sets: each is one error line naming it, the host stays up, and the set
// loaded before keeps rendering, sample for sample.
TEST_F(NearfieldHostTest, SofaFilesThatCrashNetcdfLeaveThePreviousSetSounding)
{
    Vorta::sofatest::SofaFixture valid;
    valid.m = 36; // every 10 degrees at 1.2 m, FIR rows of 4 taps
    std::string const set = sofa("valid.sofa", valid);
    std::vector<std::string> findings;
    for (auto const& entry :
         std::filesystem::directory_iterator(std::filesystem::path(ZORVO_SOURCE_DIR) / "libsofa" / "fuzz-findings"))
    {
        if (entry.path().has_extension())
            continue; // the reports and the README
        findings.push_back(path(entry.path().filename().string() + ".sofa"));
        std::filesystem::copy_file(entry.path(), findings.back());
    }
    ASSERT_EQ(findings.size(), 7u);

    struct Load
    {
        std::string type, address, where;
    };
    for (Load const& load : {Load{"binaural", "/hrtf", "90 0 1"}, Load{"nearfieldbinaural", "/nearfield/file", "90 0 0.5"}})
    {
        std::vector<std::string> messages{load.address + " " + set};
        for (std::string const& f : findings)
            messages.push_back(load.address + " " + f);
        Result before;
        auto const reference = render(load.type, {load.address + " " + set}, before, load.where);
        Result r;
        auto const ears = render(load.type, messages, r, load.where);
        for (std::string const& f : findings)
        {
            int lines = 0;
            std::istringstream out(r.out);
            for (std::string line; std::getline(out, line);)
                lines += line.rfind("error vorta5.zorvoverb~: ", 0) == 0 && contains(line, "\"" + f + "\"");
            EXPECT_EQ(lines, 1) << load.address << " " << f << "\n" << r.out;
        }
        EXPECT_TRUE(contains(r.out, "outlet 2: " + load.address + " \"" + set + "\"")) << r.out;
        EXPECT_GT(energyOf(reference[0]) + energyOf(reference[1]), 1e-6) << load.type;
        EXPECT_EQ(ears, reference) << load.type;
    }
}


// Sets whose values are finite but absurd: unstable or marginal biquad sections (once 287 408 of
// 288 000 samples NaN), a0 = 0, levels and taps hundreds of dB above full scale, a SOFA variable
// never written (netCDF's fill value, once +740 dBFS), rates and delays out of range. Each is
// refused with its place and the limit, as an HRTF set and as a near-field compensation set, and
// the set loaded before keeps rendering, sample for sample.
TEST_F(NearfieldHostTest, SetsBeyondTheLimitsLeaveThePreviousSetSounding)
{
    Vorta::sofatest::SofaFixture valid;
    valid.m = 36; // every 10 degrees at 1.2 m, FIR rows of 4 taps
    std::string const set = sofa("valid.sofa", valid);

    struct Edit
    {
        char const* variable;
        std::vector<size_t> index;
        double value;
    };
    struct Bad
    {
        std::string name;
        std::function<void(Vorta::sofatest::SofaFixture&)> fixture;
        std::vector<Edit> edits;
        std::string reason; // before " occurred when loading " and the quoted file
    };
    auto sos = [](Vorta::sofatest::SofaFixture& f) {
        f.sos = true;
        f.n = 6; // identity sections b = a = 1 0 0
    };
    auto hrir = [](Vorta::sofatest::SofaFixture&) {};
    std::string const poles = " (poles lie within radius 0.99999)";
    std::string const rates = " Hz; rates lie within 1 to 768000 Hz)";
    std::string const delays = " samples; delays lie within 0 to 48000 samples, 1 s)";
    std::vector<Bad> const bads{
        {"unstable", sos, {{"Data.SOS", {1, 0, 4}, -2.5}, {"Data.SOS", {1, 0, 5}, 1.5}},
         "section 0 of Data.SOS[1][0] has a pole at radius 1.5" + poles},
        {"marginal", sos, {{"Data.SOS", {2, 1, 5}, 1.0}}, "section 0 of Data.SOS[2][1] has a pole at radius 1" + poles},
        // A double pole at 0.999989957, within the margin, split beyond the circle by the
        // filters' single precision (once NaN after 6 s of noise): named as the filters run it.
        {"split", sos,
         {{"Data.SOS", {1, 1, 1}, -2.0},
          {"Data.SOS", {1, 1, 2}, 1.0},
          {"Data.SOS", {1, 1, 4}, -2.0 * 0.999989957},
          {"Data.SOS", {1, 1, 5}, 0.999989957 * 0.999989957}},
         "section 0 of Data.SOS[1][1] has a pole at radius 1.00023433" + poles},
        {"a0", sos, {{"Data.SOS", {0, 0, 3}, 0.0}}, "section 0 of Data.SOS[0][0] has a0 = 0"},
        {"loud", sos, {{"Data.SOS", {0, 1, 0}, 1e30}},
         "Data.SOS[0][1] reaches +600.0 dB (filter levels lie within +60 dB)"},
        // Just beyond the limit: the level is named with the decimals that show its excess.
        {"barely", sos, {{"Data.SOS", {2, 0, 0}, 1000.5}},
         "Data.SOS[2][0] reaches +60.004 dB (filter levels lie within +60 dB)"},
        {"unwritten", [](Vorta::sofatest::SofaFixture& f) { f.dataWritten = false; }, {},
         "Data.IR[0][0][0] holds the netCDF fill value (9.96921e+36): the file never wrote it"},
        {"taps", hrir, {{"Data.IR", {2, 1, 3}, 1e30}},
         "Data.IR[2][1][3] is out of range (1e+30; taps lie within -1000 to 1000)"},
        {"fastrate", hrir, {{"Data.SamplingRate", {0}, 1e12}}, "Data.SamplingRate is out of range (1e+12" + rates},
        {"slowrate", hrir, {{"Data.SamplingRate", {0}, 1e-12}}, "Data.SamplingRate is out of range (1e-12" + rates},
        {"late", hrir, {{"Data.Delay", {0, 1}, 1e9}}, "Data.Delay[0][1] is out of range (1e+09" + delays},
        {"early", hrir, {{"Data.Delay", {0, 0}, -1000.0}}, "Data.Delay[0][0] is out of range (-1000" + delays},
    };
    std::vector<std::pair<std::string, std::string>> sofaRefusals; // file, reason
    for (Bad const& bad : bads)
    {
        Vorta::sofatest::SofaFixture f;
        bad.fixture(f);
        std::string const file = sofa(bad.name + ".sofa", f);
        for (Edit const& e : bad.edits)
            Vorta::sofatest::ReplaceSofaValue(file, e.variable, e.index, e.value);
        sofaRefusals.emplace_back(file, bad.reason + " occurred when loading \"" + file + "\"");
    }

    struct Load
    {
        std::string type, address, where, extension, dataType;
    };
    for (Load const& load : {Load{"binaural", "/hrtf", "90 0 1", ".hrtf", "Binaural"},
                             Load{"nearfieldbinaural", "/nearfield/file", "90 0 0.5", ".near",
                                  "NearfieldCompensationFilter"}})
    {
        // The SDIF sets of the same reader, in their own forms.
        using Vorta::testing::biquadHrtfSet;
        std::vector<std::pair<std::string, std::string>> refusals = sofaRefusals;
        auto sdif = [&](std::string const& name, zsp::testing::SdifTestWriter const& w, std::string const& reason) {
            std::string const file = path(name + load.extension);
            w.WriteTo(file);
            refusals.emplace_back(file, reason + " in \"" + file + "\"");
        };
        sdif("unstable", biquadHrtfSet(3, 25, 2, {"XIIR", 1, 12, 2.25}, load.dataType, "48000"),
             "section 2 of the filter of point 1 (channel 0) has a pole at radius 1.5" + poles);
        sdif("loud", biquadHrtfSet(3, 5, 2, {"XIIR", 0, 0, 8000.0}, load.dataType, "48000"),
             "the filter of point 0 (channel 0) reaches +80.0 dB (filter levels lie within +60 dB)");
        sdif("itd", biquadHrtfSet(3, 25, 2, {"XITD", 1, 0, 2000.0}, load.dataType, "48000"),
             "the ITD of point 1 is out of range (2000 ms; ITDs lie within -1000 to 1000 ms)");
        sdif("rate", biquadHrtfSet(3, 25, 2, {}, load.dataType, "0"), "the sampling rate is out of range (0" + rates);

        std::vector<std::string> messages{load.address + " " + set};
        for (auto const& refusal : refusals)
            messages.push_back(load.address + " " + refusal.first);
        Result before;
        auto const reference = render(load.type, {load.address + " " + set}, before, load.where);
        Result r;
        auto const ears = render(load.type, messages, r, load.where);
        for (auto const& refusal : refusals)
        {
            int lines = 0;
            std::istringstream out(r.out);
            for (std::string line; std::getline(out, line);)
                lines += line.rfind("error vorta5.zorvoverb~: ", 0) == 0 && contains(line, refusal.second);
            EXPECT_EQ(lines, 1) << load.address << " " << refusal.second << "\n" << r.out;
        }
        EXPECT_TRUE(contains(r.out, "outlet 2: " + load.address + " \"" + set + "\"")) << r.out;
        EXPECT_GT(energyOf(reference[0]) + energyOf(reference[1]), 1e-6) << load.type;
        EXPECT_EQ(ears, reference) << load.type;
    }
}

} // namespace
} // namespace zorvoverbtest
