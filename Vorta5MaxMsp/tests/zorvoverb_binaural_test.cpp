// vorta5.zorvoverb~ rendering for headphones ("/panning/type binaural") as a user meets it:
// maxhost renders an impulse from a source at +90 degrees; the direct part is checked against
// the built-in set's filters run by scipy, HRTF sets load from SDIF files, the analytic head models
// need no set, and bad input gets its message while the box keeps rendering.
#include "ZorvoVerbHost.h"

#include "hrtf/VortaHeadLikeSets_test.h"
#include "hrtf/VortaHrtfSdifSets_test.h"
#include "hrtf/VortaSofaFixtures_test.h"
#include "hrtf/VortaSofaValueEdit_test.h"
#include "pan/VortaBinauralFixtures_test.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <numbers>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

constexpr int kBinauralImpulse = 4800; // after the 30 ms distance and gain ramps
constexpr int kBinauralFrames = 9600;

class BinauralHostTest : public HostTest
{
protected:
    // The two ears of an impulse from a source at 1 m, room model silenced.
    std::vector<std::vector<float>> render(std::vector<std::string> const& messages, Result* result = nullptr,
                                           std::string const& type = "binaural")
    {
        std::vector<float> input(kBinauralFrames, 0.0f);
        input[kBinauralImpulse] = 1.0f;
        std::string const in = writeWav("impulse.wav", 1, input);
        std::vector<std::string> lines{"/panning/type " + type, "/early/filter/mute 1", "/cluster/filter/mute 1",
                                       "/reverb/gain -200", "/source/1/aed 90 0 1"};
        lines.insert(lines.end(), messages.begin(), messages.end());
        lines.push_back(":seconds 0.2");
        lines.push_back("/dump");
        Result const r = script(lines, {"@speakers", "2"}, {"--in", in, "--out", path("out.wav")});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        if (result != nullptr)
            *result = r;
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
};

// One source, 8 internal channels: the engine's direct path scales by √(1/8) at 1 m.
double const kDirectGain = std::sqrt(1.0 / 8.0);

// Each of n sets after every other once: an Euler circuit of the complete digraph of the sets.
std::vector<std::size_t> SetCircuit(std::size_t n)
{
    std::vector<std::vector<std::size_t>> next(n);
    for (std::size_t a = 0; a < n; ++a)
        for (std::size_t b = n; b-- > 0;)
            if (b != a)
                next[a].push_back(b);
    std::vector<std::size_t> order, stack{0};
    while (!stack.empty())
    {
        std::size_t const a = stack.back();
        if (next[a].empty())
        {
            order.push_back(a);
            stack.pop_back();
            continue;
        }
        stack.push_back(next[a].back());
        next[a].pop_back();
    }
    return order;
}

TEST_F(BinauralHostTest, DirectPartIsPoint314OfTheBuiltInSet)
{
    // ITD "none": both ears 1 ms (48 samples) late, then the two ears' table filters.
    Result r;
    auto const ears = render({"/itd/type none"}, &r);
    EXPECT_TRUE(contains(r.out, "outlet 2: /panning/type \"binaural\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /hrtf \"kemar\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /itd/type \"none\"")) << r.out;
    ASSERT_GE(ears[0].size(), size_t(kBinauralImpulse + 48 + 160));
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(ears[0][size_t(kBinauralImpulse + i)], 0.0, 1e-6) << i;
    for (int i = 0; i < 160; ++i)
    {
        size_t const at = size_t(kBinauralImpulse + 48 + i);
        EXPECT_NEAR(ears[0][at], kDirectGain * BinauralFixtures::kKemar314Left48k[i], 2e-6) << i;
        EXPECT_NEAR(ears[1][at], kDirectGain * BinauralFixtures::kKemar314Right48k[i], 2e-6) << i;
    }
}

// The lag (in samples) at which the right ear's response best matches the left's.
double leadOfRightEar(std::vector<std::vector<float>> const& ears)
{
    double best = -1.0;
    int lag = 0;
    for (int l = 0; l < 40; ++l)
    {
        double c = 0.0;
        for (int i = kBinauralImpulse; i < kBinauralImpulse + 400; ++i)
            c += double(ears[0][size_t(i + l)]) * ears[1][size_t(i)];
        if (c > best)
        {
            best = c;
            lag = l;
        }
    }
    return lag;
}

TEST_F(BinauralHostTest, RightEarLeadsByTheTableItd)
{
    // The measured ITD of point 314, 0.341544 ms, is 16.4 samples at 48 kHz; the ears' own
    // filters differ, so the onsets are compared: the first sample above 1 % of the peak.
    auto const ears = render({});
    auto onset = [](std::vector<float> const& ear) {
        float peak = 0.0f;
        for (float s : ear)
            peak = std::max(peak, std::fabs(s));
        for (size_t i = 0; i < ear.size(); ++i)
            if (std::fabs(ear[i]) > 0.01f * peak)
                return double(i);
        return -1.0;
    };
    double const lead = onset(ears[0]) - onset(ears[1]);
    EXPECT_NEAR(lead, 0.341544 * 48.0, 1.5);
    EXPECT_GE(leadOfRightEar(ears), 0.0);
    // The delays on both sides of 1 ms: the right ear starts 1 − 0.1708 ms after the impulse.
    EXPECT_NEAR(onset(ears[1]) - kBinauralImpulse, (1.0 - 0.341544 / 2) * 48.0, 1.5);
}

TEST_F(BinauralHostTest, HeadModelsNeedNoSetAndLeadWithTheNearEar)
{
    // The analytic head models: a source at +90 degrees reaches the right ear first and louder.
    // The spherical head's delays follow the Larcher-Jot model, r (pi/2 + 1) / c for the head's
    // 8 to 8.75 cm: 0.60 to 0.66 ms, 29 to 32 samples at 48 kHz. (On the ear axis itself the
    // head-and-torso model gives the far ear no extra delay, so its source sits 10 degrees off.)
    for (std::string const type : {"sphericalheadmodel", "snowmanmodel"})
    {
        SCOPED_TRACE(type);
        Result result;
        std::vector<std::string> const moves;
        auto const ears = render(type == "snowmanmodel" ? std::vector<std::string>{"/source/1/aed 80 0 1"} : moves,
                                 &result, type);
        EXPECT_EQ(result.err.find("error"), std::string::npos) << result.err;
        double energy[2] = {0.0, 0.0};
        for (int e = 0; e < 2; ++e)
            for (float s : ears[size_t(e)])
                energy[e] += double(s) * s;
        EXPECT_GT(energy[1], 1e-6);
        EXPECT_GT(energy[1], energy[0]);
        double const lag = leadOfRightEar(ears);
        EXPECT_GT(lag, 0.0);
        if (type == "sphericalheadmodel")
        {
            EXPECT_GE(lag, 27.0);
            EXPECT_LE(lag, 34.0);
        }
    }
}

// The delay of the direct sound at each ear, as the reverberator's page tables it: the first
// sample above 1 % of the ear's peak, in samples at 48 kHz. The types with an ITD model take the
// ears' delays around a fixed 1 ms (48 samples; the built-in set's ITD at 89.5 degrees is its
// point 314's, 0.341544 ms, the spherical head's the Larcher-Jot model's, 0.65543 ms for 8.75 cm);
// the head-and-torso model has no fixed delay: each ear is delayed by the Woodworth-like path
// a / c (1 - cos θ) below 90 degrees from the ear's axis and a / c (θ - π/2 + 1) beyond it, with
// a = 8.75 cm and c = 343.2 m/s.
TEST_F(BinauralHostTest, EachTypeDelaysTheDirectSoundAsItsPageStates)
{
    double const wood = 0.0875 / 343.2 * 48000.0; // a / c in samples: 12.24
    double const off = 0.5 * 3.14159265358979323846 / 180.0; // 89.5 degrees: 0.5 degree off the axis
    struct Case
    {
        char const* type;
        char const* position;
        double left, right;
    } const cases[] = {
        {"binaural", "0 0 1", 48.0, 48.0},
        {"binaural", "89.5 0 1", 48.0 + 0.341544 / 2 * 48.0, 48.0 - 0.341544 / 2 * 48.0},
        {"nearfieldbinaural", "0 0 1", 48.0, 48.0},
        {"sphericalheadmodel", "0 0 1", 48.0, 48.0},
        {"sphericalheadmodel", "89.5 0 1", 48.0 + 0.65543 / 2 * 48.0, 48.0 - 0.65543 / 2 * 48.0},
        {"snowmanmodel", "0 0 1", wood, wood},
        {"snowmanmodel", "89.5 0 1", wood * (3.14159265358979323846 - off - 3.14159265358979323846 / 2 + 1.0),
         wood * (1.0 - std::cos(off))},
    };
    auto onset = [](std::vector<float> const& ear) {
        float peak = 0.0f;
        for (size_t i = kBinauralImpulse; i < ear.size(); ++i)
            peak = std::max(peak, std::fabs(ear[i]));
        for (size_t i = 0; i < ear.size(); ++i)
            if (std::fabs(ear[i]) > 0.01f * peak)
                return double(i) - kBinauralImpulse;
        return -1.0;
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(std::string(c.type) + " at " + c.position);
        auto const ears = render({std::string("/source/1/aed ") + c.position}, nullptr, c.type);
        // The all-pass interpolation of a fractional delay starts within a sample of it.
        EXPECT_NEAR(onset(ears[0]), c.left, 1.0);
        EXPECT_NEAR(onset(ears[1]), c.right, 1.0);
    }
}

// The impulse response of channel k of point p of the biquad fixture (gain-first form: the gain
// in the first section, a0 = 1), run here in double.
std::vector<double> biquadFixtureResponse(unsigned p, unsigned k, std::size_t length)
{
    std::vector<double> const run = Vorta::testing::biquadFixtureRun(p, k, 25);
    std::vector<double> signal(length, 0.0);
    signal[0] = 1.0;
    for (std::size_t s = 0; 1 + 4 * s + 4 <= run.size(); ++s)
    {
        double const g = s == 0 ? run[0] : 1.0;
        double const b0 = g, b1 = g * run[1 + 4 * s], b2 = g * run[2 + 4 * s];
        double const a1 = run[3 + 4 * s], a2 = run[4 + 4 * s];
        double x1 = 0, x2 = 0, y1 = 0, y2 = 0;
        for (double& v : signal)
        {
            double const y = b0 * v + b1 * x1 + b2 * x2 - a1 * y1 - a2 * y2;
            x2 = x1;
            x1 = v;
            y2 = y1;
            y1 = y;
            v = y;
        }
    }
    return signal;
}

TEST_F(BinauralHostTest, SdifSetRendersThroughItsOwnFilters)
{
    Vorta::testing::biquadHrtfSet(4).WriteTo(path("set.hrtf"));
    Result r;
    // As for the built-in set: ITD "none", both ears 1 ms late, then the filters of the set's
    // point at +90 degrees (point 1), the set made for 44.1 kHz run as it is at 48 kHz.
    auto const sdif = render({"/itd/type none", "/hrtf " + path("set.hrtf")}, &r);
    EXPECT_TRUE(contains(r.out, "hrtf loaded from: \"" + path("set.hrtf") + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "sampling rate in \"" + path("set.hrtf") +
                                    "\" (44.1 kHz) differs from Max current samplerate (48 kHz)"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /hrtf \"" + path("set.hrtf") + "\"")) << r.out;
    ASSERT_GE(sdif[0].size(), size_t(kBinauralImpulse + 48 + 160));
    for (int i = 0; i < 48; ++i)
        EXPECT_NEAR(sdif[0][size_t(kBinauralImpulse + i)], 0.0, 1e-6) << i;
    for (unsigned k = 0; k < 2; ++k)
    {
        std::vector<double> const expected = biquadFixtureResponse(1, k, 160);
        for (int i = 0; i < 160; ++i)
            EXPECT_NEAR(sdif[k][size_t(kBinauralImpulse + 48 + i)], kDirectGain * expected[size_t(i)], 2e-6)
                << "ear " << k << ", sample " << i;
    }
}

// Every ordered pair of HRTF set kinds, loaded one after the other while noise plays from a
// source on the right (where the left ear's filters attenuate most): the built-in cells, a SOFA
// FIR set (MIT KEMAR) and a SOFA SOS set, SDIF cells and SDIF FIR filters, in both HRTF types,
// with the default cross-fade, none ("/crossfade/duration 0") and a long equal-power one. No 5 ms
// of either ear in the 60 ms after a change is louder than the loudest 5 ms of the set before or
// after it (once, new cells started as pass-through and played the unfiltered signal through the
// fade, +6 to +9 dB at the far ear); stages of another kind or size keep the set before them
// sounding while their own path warms up, then cross-fade from it over the duration set, so the
// first 10 ms of a 40 ms change still carry it (once, they started from silence: a gap, then a
// fade-in from an empty memory); whichever kind the set before had (once, the stages of the other
// kind kept 5 ms and the linear curve, and so did the dump).
TEST_F(BinauralHostTest, SetChangesOfEveryKindStayWithinTheSetsLevels)
{
    std::string const sofaFir = VORTA_MIT_KEMAR_FILE;
    if (!fs::exists(sofaFir))
        GTEST_SKIP() << sofaFir << " is not installed";
    Vorta::sofatest::SofaFixture sos;
    sos.sos = true;
    sos.n = 12; // two sections of 0.5: -12 dB, flat
    sos.m = 36;
    sos.sosGain = 0.5;
    std::string const sofaSos = Vorta::sofatest::CompileSofa(sos);
    Vorta::testing::biquadHrtfSet(8, 25, 2, {}, "Binaural", "48000").WriteTo(path("cells.hrtf"));
    // A FIR set of measured level: a decaying alternation a little louder on the right ear.
    zsp::testing::SdifTestWriter firs = Vorta::testing::startHrtfSet(Vorta::testing::hrtfHeader("FIR", 8, 64, 2, "48000"));
    for (unsigned p = 0; p < 8; ++p)
    {
        std::vector<double> taps;
        for (unsigned k = 0; k < 2; ++k)
            for (unsigned t = 0; t < 64; ++t)
                taps.push_back((k == 0 ? 0.2 : 0.4) * std::pow(-0.7, double(t)));
        firs.Frame("HRTF", p + 1, 0.0,
                   {Vorta::testing::HrtfMatrix{"XAED", sdif::eFloat8, 1, 3, {45.0 * p, 0.0, 1.0}, {}},
                    Vorta::testing::HrtfMatrix{"XFIR", sdif::eFloat4, 2, 64, taps, {}}});
    }
    firs.WriteTo(path("firs.hrtf"));
    // Compensation sets of the three kinds, from pass-through: SOFA SOS, one SDIF cell and SDIF FIR.
    Vorta::testing::biquadHrtfSet(8, 5, 2, {}, "NearfieldCompensationFilter", "48000").WriteTo(path("cells.near"));
    zsp::testing::SdifTestWriter nearFirs = Vorta::testing::startHrtfSet(
        Vorta::testing::hrtfHeader("FIR", 8, 32, 2, "48000", "NearfieldCompensationFilter"));
    for (unsigned p = 0; p < 8; ++p)
    {
        std::vector<double> taps;
        for (unsigned k = 0; k < 2; ++k)
            for (unsigned t = 0; t < 32; ++t)
                taps.push_back((k == 0 ? 0.8 : 0.6) * std::pow(0.5, double(t)));
        nearFirs.Frame("HRTF", p + 1, 0.0,
                       {Vorta::testing::HrtfMatrix{"XAED", sdif::eFloat8, 1, 3, {45.0 * p, 0.0, 1.0}, {}},
                        Vorta::testing::HrtfMatrix{"XFIR", sdif::eFloat4, 2, 32, taps, {}}});
    }
    nearFirs.WriteTo(path("firs.near"));

    auto const circuit = SetCircuit;
    struct Kind
    {
        std::string address;
        std::string where; // the source
        std::vector<std::string> sets;
        std::vector<std::size_t> sharedStages; // sets of one kind and size of stage
    };
    // The built-in set and the SDIF cells share their stages (6 cells).
    Kind const hrtfs{"/hrtf", "90 0 1", {"kemar", sofaFir, sofaSos, path("cells.hrtf"), path("firs.hrtf")}, {0, 3}};
    Kind const compensations{"/nearfield/file", "90 0 0.5", {sofaSos, path("cells.near"), path("firs.near")}, {}};
    struct Row
    {
        std::string type;
        Kind const& kind;
        std::vector<std::string> settings;
        std::string dumped; // the cross-fade duration the dump reports after the last change
    };
    std::vector<Row> const rows{
        {"binaural", hrtfs, {}, "5"},
        {"binaural", hrtfs, {"/crossfade/duration 0"}, "0"},
        {"binaural", hrtfs, {"/crossfade/duration 40", "/crossfade/type cosine"}, "40"},
        {"nearfieldbinaural", hrtfs, {}, "5"},
        {"nearfieldbinaural", hrtfs, {"/crossfade/duration 0"}, "0"},
        {"nearfieldbinaural", hrtfs, {"/crossfade/duration 40", "/crossfade/type cosine"}, "40"},
        {"nearfieldbinaural", compensations, {}, "5"},
        {"nearfieldbinaural", compensations, {"/crossfade/duration 0"}, "0"},
        {"nearfieldbinaural", compensations, {"/crossfade/duration 40", "/crossfade/type cosine"}, "40"},
    };

    int const hold = 14400; // 0.3 s a set
    std::size_t const longest = hrtfs.sets.size() * (hrtfs.sets.size() - 1) + 1; // loads in a circuit
    std::vector<float> noise(longest * hold + 4800);
    unsigned int seed = 7;
    for (float& v : noise)
    {
        seed = seed * 1103515245u + 12345u;
        v = 0.3f * (static_cast<float>((seed >> 8) & 0xffff) / 32768.0f - 1.0f);
    }
    std::string const in = writeWav("noise.wav", 1, noise);
    for (Row const& row : rows)
    {
        SCOPED_TRACE(row.type + ", " + row.kind.address + (row.settings.empty() ? "" : ", " + row.settings.front()));
        std::vector<std::string> const& sets = row.kind.sets;
        std::vector<std::size_t> const order = circuit(sets.size());
        ASSERT_EQ(order.size(), sets.size() * (sets.size() - 1) + 1);
        std::vector<std::string> lines{"/panning/type " + row.type, "/early/filter/mute 1", "/cluster/filter/mute 1",
                                       "/reverb/gain -200", "/source/1/aed " + row.kind.where};
        lines.insert(lines.end(), row.settings.begin(), row.settings.end());
        for (std::size_t k = 0; k < order.size(); ++k)
        {
            lines.push_back(row.kind.address + " \"" + sets[order[k]] + "\"");
            lines.push_back(":seconds 0.3");
        }
        lines.push_back("/dump");
        Result const r = script(lines, {"@speakers", "2"}, {"--in", in, "--out", path("sets.wav")});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_FALSE(contains(r.out, "error")) << r.out;
        EXPECT_TRUE(contains(r.out, "outlet 2: /crossfade/duration " + row.dumped + "\n")) << r.out;
        int channels = 0;
        std::vector<float> const out = readWav("sets.wav", channels);
        ASSERT_EQ(channels, 2);
        ASSERT_GE(out.size(), 2 * order.size() * hold);
        // The loudest `length` samples of ear e in [from, to), taken every 60 samples.
        auto loudest = [&](int e, std::size_t from, std::size_t to, std::size_t length = 240) {
            double level = 0.0;
            for (std::size_t i = from; i + length <= to; i += 60)
            {
                double sum = 0.0;
                for (std::size_t j = i; j < i + length; ++j)
                    sum += double(out[2 * j + std::size_t(e)]) * double(out[2 * j + std::size_t(e)]);
                level = std::max(level, std::sqrt(sum / double(length)));
            }
            return level;
        };
        auto shared = [&](std::size_t a) {
            std::vector<std::size_t> const& s = row.kind.sharedStages;
            return std::find(s.begin(), s.end(), a) != s.end();
        };
        for (std::size_t k = 1; k < order.size(); ++k)
        {
            std::size_t const at = k * hold;
            std::string const change = sets[order[k - 1]] + " to " + sets[order[k]];
            for (int e = 0; e < 2; ++e)
            {
                double const before = loudest(e, at - hold / 2, at);
                double const after = loudest(e, at + hold / 2, at + hold);
                double const during = loudest(e, at, at + 2880);
                EXPECT_LE(20.0 * std::log10(during / std::max(before, after)), 1.5)
                    << change << ", ear " << e << ": " << before << " then " << after << ", " << during
                    << " in the change";
                // New stages cross-fade from the set before them over the duration set, whatever
                // the kind: 40 ms keep the first 10 ms near the level of the two sets, with no gap.
                if (row.dumped == "40" && !(shared(order[k - 1]) && shared(order[k])))
                {
                    double const quieter = std::min(loudest(e, at - hold / 2, at, 480), loudest(e, at + hold / 2, at + hold, 480));
                    EXPECT_GE(loudest(e, at, at + 480, 480), 0.6 * quieter)
                        << change << ", ear " << e << ": " << quieter << " for the quieter set";
                }
            }
        }
    }
}



// A 300 Hz tone from a source at 45 degrees while the set changes between every pair of the built-in
// cells, a FIR set and an SOS set shaped like a measured head (the FIR's responses start after the
// sound's travel, 0.3 to 0.9 ms, as measured ones do) and an SOS set of another size, at cross-fades
// of 0, 5 (the default) and 40 ms, in both HRTF types: neither the peak nor the loudest 5 ms of
// either ear in the 150 ms after a change is above the louder of the sets before and after it,
// within 0.1 dB for the peak and 0.5 dB for the 5 ms (a switch at 0 ms joins two phases of the
// tone). Once, a set of the other kind glided the ears' delay from the FIR's 6 ms to the cells'
// 1 ms through the cross-fade, which raised the tone into brighter filters (+3.4 dB at 5 ms), and
// its new filters started from an empty memory, which at 0 ms gave a click of +13 dB for 4 ms;
// cells of the same size switched at 0 ms from an empty memory too (+9 dB).
TEST_F(BinauralHostTest, SetChangesOfEveryKindPairStayWithinTheSetsLevelsOfATone)
{
    std::filesystem::copy_file(Vorta::sofatest::HeadLikeFirSet(), path("fir.sofa"));
    std::filesystem::copy_file(Vorta::sofatest::HeadLikeSosSet(6), path("sos6.sofa"));
    std::filesystem::copy_file(Vorta::sofatest::HeadLikeSosSet(2), path("sos2.sofa"));
    std::vector<std::string> const sets{"kemar", path("fir.sofa"), path("sos6.sofa"), path("sos2.sofa")};
    std::vector<std::size_t> const order = SetCircuit(sets.size());
    int const hold = 14400; // 0.3 s a set
    std::vector<float> tone(order.size() * hold + 4800);
    for (std::size_t t = 0; t < tone.size(); ++t)
        tone[t] = 0.1f * static_cast<float>(std::sin(2.0 * std::numbers::pi * 300.0 * double(t) / 48000.0));
    std::string const in = writeWav("tone.wav", 1, tone);
    for (char const* type : {"binaural", "nearfieldbinaural"})
        for (char const* duration : {"0", "5", "40"})
        {
            SCOPED_TRACE(std::string(type) + ", /crossfade/duration " + duration);
            std::vector<std::string> lines{"/panning/type " + std::string(type), "/early/filter/mute 1",
                                           "/cluster/filter/mute 1", "/reverb/gain -200", "/source/1/aed 45 0 1",
                                           "/crossfade/duration " + std::string(duration)};
            for (std::size_t k : order)
            {
                lines.push_back("/hrtf \"" + sets[k] + "\"");
                lines.push_back(":seconds 0.3");
            }
            Result const r = script(lines, {"@speakers", "2"}, {"--in", in, "--out", path("tone-sets.wav")});
            ASSERT_EQ(r.status, 0) << r.err << r.out;
            EXPECT_FALSE(contains(r.out, "error")) << r.out;
            int channels = 0;
            std::vector<float> const out = readWav("tone-sets.wav", channels);
            ASSERT_EQ(channels, 2);
            ASSERT_GE(out.size(), 2 * order.size() * hold);
            // The peak and the loudest 5 ms (taken every 30 samples) of ear e in [from, to).
            auto levels = [&](int e, std::size_t from, std::size_t to) {
                double peak = 0.0, loudest = 0.0;
                for (std::size_t i = from; i < to; ++i)
                    peak = std::max(peak, double(std::fabs(out[2 * i + std::size_t(e)])));
                for (std::size_t i = from; i + 240 <= to; i += 30)
                {
                    double sum = 0.0;
                    for (std::size_t j = i; j < i + 240; ++j)
                        sum += double(out[2 * j + std::size_t(e)]) * double(out[2 * j + std::size_t(e)]);
                    loudest = std::max(loudest, std::sqrt(sum / 240.0));
                }
                return std::pair<double, double>{peak, loudest};
            };
            for (std::size_t k = 1; k < order.size(); ++k)
            {
                std::size_t const at = k * hold;
                std::string const change = sets[order[k - 1]] + " to " + sets[order[k]];
                for (int e = 0; e < 2; ++e)
                {
                    auto const before = levels(e, at - hold / 2, at);
                    auto const after = levels(e, at + hold / 2, at + hold);
                    auto const during = levels(e, at, at + hold / 2);
                    double const peakRise = 20.0 * std::log10(during.first / std::max(before.first, after.first));
                    double const loudestRise = 20.0 * std::log10(during.second / std::max(before.second, after.second));
                    EXPECT_LE(peakRise, 0.1) << change << ", ear " << e;
                    EXPECT_LE(loudestRise, 0.5) << change << ", ear " << e;
                }
            }
        }
}

// A set change that gives every ear the filters it plays changes nothing in the ears' signals
// while audio runs, under the equal-power curve ("/crossfade/type cosine", where a fade between
// two copies of one filter swells them by up to 3 dB): the HRTF set in use (built-in, SDIF cells,
// SDIF FIR) loaded again, the compensation set in use and the near-field settings in use sent
// again. In "nearfieldbinaural" at 48 kHz, the built-in set played the 44.1 kHz tables until
// "kemar" was loaded again.
TEST_F(BinauralHostTest, ChangesThatKeepEveryFilterChangeNothing)
{
    std::vector<float> input(26400);
    unsigned state = 7;
    for (float& v : input)
    {
        state = state * 1664525u + 1013904223u;
        v = 0.5f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
    }
    std::string const in = writeWav("noise.wav", 1, input);
    Vorta::sofatest::SofaFixture flat; // two sections of 0.5 at every point: -12 dB, flat
    flat.sos = true;
    flat.n = 12;
    flat.sosGain = 0.5;
    std::string const compensation = Vorta::sofatest::CompileSofa(flat);
    Vorta::testing::biquadHrtfSet(8, 25, 2, {}, "Binaural", "48000").WriteTo(path("cells.hrtf"));
    zsp::testing::SdifTestWriter firs = Vorta::testing::startHrtfSet(Vorta::testing::hrtfHeader("FIR", 8, 16, 2, "48000"));
    for (unsigned p = 0; p < 8; ++p)
    {
        std::vector<double> taps;
        for (unsigned t = 0; t < 32; ++t)
            taps.push_back(0.3 * std::pow(-0.6, double(t % 16)) * (t < 16 ? 1.0 : 0.5));
        firs.Frame("HRTF", p + 1, 0.0,
                   {Vorta::testing::HrtfMatrix{"XAED", sdif::eFloat8, 1, 3, {45.0 * p, 0.0, 1.0}, {}},
                    Vorta::testing::HrtfMatrix{"XFIR", sdif::eFloat4, 2, 16, taps, {}}});
    }
    firs.WriteTo(path("firs.hrtf"));
    struct Case
    {
        std::string type;
        std::vector<std::string> setup;  // before the first block
        std::vector<std::string> change; // at 0.3 s
    };
    std::vector<std::string> const near{"/nearfield/file " + compensation, "/source/1/aed 30 0 0.5"};
    std::vector<Case> const cases{
        {"binaural", {}, {"/hrtf kemar"}},
        {"binaural", {"/hrtf " + path("cells.hrtf")}, {"/hrtf " + path("cells.hrtf")}},
        {"nearfieldbinaural", {}, {"/hrtf kemar"}},
        {"nearfieldbinaural", {"/hrtf " + path("cells.hrtf")}, {"/hrtf " + path("cells.hrtf")}},
        {"binaural", {"/hrtf " + path("firs.hrtf")}, {"/hrtf " + path("firs.hrtf")}},
        {"nearfieldbinaural", {"/hrtf " + path("firs.hrtf")}, {"/hrtf " + path("firs.hrtf")}},
        {"nearfieldbinaural", near, {"/hrtf kemar"}},
        {"nearfieldbinaural", near, {"/nearfield/file " + compensation}},
        {"nearfieldbinaural", near,
         {"/nearfield/radius 0.2", "/nearfield/crossears 1", "/nearfield/attenuation 1", "/listener/head/radius 8.75"}},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.type + ", " + (c.setup.empty() ? std::string("built-in set") : c.setup.front()) + ", then " +
                     c.change.front());
        auto run = [&](bool change) {
            std::vector<std::string> lines{"/panning/type " + c.type, "/crossfade/type cosine",
                                           "/room/filter/mute true", "/source/1/aed 30 0 2"};
            lines.insert(lines.end(), c.setup.begin(), c.setup.end());
            lines.push_back(":seconds 0.3");
            if (change)
                lines.insert(lines.end(), c.change.begin(), c.change.end());
            lines.push_back(":seconds 0.25");
            Result const r = script(lines, {"@speakers", "2"}, {"--in", in, "--out", path("out.wav")});
            EXPECT_EQ(r.status, 0) << r.err << r.out;
            EXPECT_FALSE(contains(r.out, "error")) << r.out;
            int channels = 0;
            return readWav("out.wav", channels);
        };
        std::vector<float> const alone = run(false);
        ASSERT_GE(alone.size(), std::size_t(2 * 26000));
        EXPECT_EQ(run(true), alone);
    }
}

TEST_F(BinauralHostTest, SetsWithNonFiniteValuesAreRefusedAndLeaveNothingBehind)
{
    // Once, such a SOFA set was "loaded" and turned the whole output into NaN, and NaN stayed in
    // the filters after a valid set.
    double const nan = std::numeric_limits<double>::quiet_NaN();
    std::string const sdif = path("nan.hrtf");
    Vorta::testing::biquadHrtfSet(4, 25, 2, {"XIIR", 2, 0, nan}).WriteTo(sdif);
    Vorta::sofatest::SofaFixture fixture;
    fixture.m = 4;
    std::string const sofa = Vorta::sofatest::CompileSofa(fixture);
    Vorta::sofatest::ReplaceSofaValue(sofa, "Data.IR", {3, 1, 2}, nan);
    Vorta::testing::biquadHrtfSet(4).WriteTo(path("good.hrtf"));

    // The refused sets leave the built-in set (the dump between), then a valid set sounds
    // exactly as it does alone; render() checks every sample finite.
    Result r;
    auto const good = render({"/hrtf " + sdif, "/hrtf " + sofa, ":seconds 0.05", "/dump", "/hrtf " + path("good.hrtf")}, &r);
    EXPECT_TRUE(contains(r.out, "filter coefficient 0 of point 2 (channel 0) is not finite (nan) in \"" + sdif + "\""))
        << r.out;
    EXPECT_TRUE(contains(r.out, "Data.IR[3][1][2] is not finite (nan) occurred when loading \"" + sofa + "\""))
        << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /hrtf \"kemar\"")) << r.out;
    EXPECT_EQ(r.out.find("hrtf loaded from: \"" + sdif), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("hrtf loaded from: \"" + sofa), std::string::npos) << r.out;
    EXPECT_TRUE(contains(r.out, "hrtf loaded from: \"" + path("good.hrtf") + "\"")) << r.out;
    EXPECT_EQ(good, render({":seconds 0.05", "/hrtf " + path("good.hrtf")}));
    double energy = 0.0;
    for (float s : good[0])
        energy += double(s) * s;
    EXPECT_GT(energy, 1e-4);
}

// FIR sets cost 0.5 ns per tap, source and frame (the benchmark's figure, rounded down): 64
// sources at 192 kHz take 3.1 s per second of sound with 512 taps, below the bound of 4 (no
// word), and 25 s with 4096 taps, which the console says at load, in both HRTF types.
TEST_F(BinauralHostTest, SetsTooLongToRenderInRealTimeAreSaidSoAtLoad)
{
    Vorta::sofatest::SofaFixture fixture;
    fixture.samplerate = 192000.0;
    fixture.n = 512;
    std::string const measured = Vorta::sofatest::CompileSofa(fixture);
    fixture.n = 4096;
    std::string const tooLong = Vorta::sofatest::CompileSofa(fixture);
    Result const r = script({"/panning/type binaural", "/hrtf " + measured, "/hrtf " + tooLong,
                             "/panning/type nearfieldbinaural", "/hrtf " + tooLong},
                            {"@speakers", "2", "@sources", "64"}, {"--sr", "192000"});
    ASSERT_EQ(r.status, 0) << r.err;
    std::string const warning = "warn vorta5.zorvoverb~: the set \"" + tooLong +
                                "\" is too long to render in real time: 4096 taps for 64 sources at 192 kHz take "
                                "about 25 s of processor time per second of sound (up to about 162 taps keep up) \n";
    size_t const first = r.out.find(warning);
    ASSERT_NE(first, std::string::npos) << r.out;
    EXPECT_NE(r.out.find(warning, first + warning.size()), std::string::npos) << r.out;
    EXPECT_TRUE(contains(r.out, "hrtf loaded from: \"" + measured + "\"")) << r.out;
    EXPECT_EQ(r.out.find("the set \"" + measured), std::string::npos) << r.out;
    EXPECT_EQ(r.out.find("error"), std::string::npos) << r.out;
}

TEST_F(BinauralHostTest, BadInputGetsItsMessageAndTheBoxKeepsRendering)
{
    std::string const truncated = path("truncated.hrtf");
    std::string const bytes = Vorta::testing::biquadHrtfSet(3).Bytes();
    {
        std::ofstream out(truncated, std::ios::binary);
        out << bytes.substr(0, bytes.size() - 100);
    }
    {
        std::ofstream out(path("text.hrtf"));
        out << "not an sdif file";
    }
    {
        std::ofstream out(path("notes.txt"));
        out << "hello";
    }
    Result r;
    auto const ears = render({"/hrtf " + path("missing.hrtf"), "/hrtf " + path("text.hrtf"), "/hrtf " + truncated,
                              "/hrtf " + path("notes.txt"), "/itd/type foo", "/itd/scaling 1e999",
                              "/itd/scaling -1e999", "/itd/scaling 1e30", "/interpolation/mode foo",
                              "/crossfade/type foo", "/crossfade/duration -3", "/listener/head/radius 0.5"},
                             &r);
    for (std::string const& text :
         {"Could not find file \"" + path("missing.hrtf") + "\"", "invalid file \"" + path("text.hrtf") + "\"",
          truncated, "error loading hrtf from: \"" + path("notes.txt") + "\"",
          std::string("invalid ITD type : \"foo\""),
          std::string("error occurred when processing \"/itd/scaling inf"),
          std::string("error occurred when processing \"/itd/scaling -inf"),
          std::string("invalid interpolation mode : \"foo\"")})
        EXPECT_TRUE(contains(r.out, text)) << text << "\n" << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /itd/scaling 200\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /crossfade/duration 0\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /listener/head/radius 1\n")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 2: /hrtf \"kemar\"")) << r.out;
    // Every refusal is on the console: no library trace on standard error.
    EXPECT_FALSE(contains(r.err, "Exception occurred")) << r.err;
    double energy = 0.0;
    for (auto const& ear : ears)
        for (float s : ear)
            energy += double(s) * s;
    EXPECT_GT(energy, 1e-3);
}

} // namespace
} // namespace zorvoverbtest
