// vorta5.zorvoverb~ rendering by wave-field synthesis, as a user meets it: "/panning/type wfs",
// a WFS filter set loaded with "/load" while DSP runs, an impulse through maxhost to WAV. The
// direct part on every loudspeaker is the grid point's delay and gain (the fixture's closed
// forms) times the engine's direct-path gain.
#include "ZorvoVerbHost.h"

#include "wfs/WfsTestSets_test.h"

#include <cmath>
#include <fstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace wfshost
{

using namespace wfs::testing;

constexpr int kSpeakers = 16;
constexpr int kWfsImpulseFrame = 4800; // after the loads, the ramps and the cross-fades
constexpr int kWfsFrames = 9600;

// One source, 8 internal channels: the direct path scales by √(N/K) and the distance law 1/d².
double directGain(double distance) { return std::sqrt(1.0 / 8.0) / (distance * distance); }

class WfsHostTest : public HostTest
{
protected:
    std::string writeFile(std::string const& name, std::string const& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }

    // Renders an impulse with the room model silenced; the output, interleaved.
    std::vector<float> render(std::vector<std::string> const& messages, Result& r)
    {
        std::vector<float> input(kWfsFrames, 0.0f);
        input[kWfsImpulseFrame] = 1.0f;
        std::string const in = writeWav("impulse.wav", 1, input);
        std::vector<std::string> lines{"/panning/type wfs", "/early/filter/mute 1", "/cluster/filter/mute 1",
                                       "/reverb/gain -200"};
        lines.insert(lines.end(), messages.begin(), messages.end());
        r = script(lines, {"@speakers", std::to_string(kSpeakers)}, {"--in", in, "--out", path("out.wav")});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        int channels = 0;
        std::vector<float> out = readWav("out.wav", channels);
        EXPECT_EQ(channels, kSpeakers);
        for (float s : out)
            EXPECT_TRUE(std::isfinite(s));
        return out;
    }

    // Every speaker carries the impulse once, at the point's delay, with its gain times the
    // direct gain of the source's distance.
    void expectGridPoint(std::vector<float> const& out, unsigned p, double distance) const
    {
        ASSERT_EQ(out.size(), size_t(kWfsFrames) * kSpeakers);
        for (unsigned s = 0; s < unsigned(kSpeakers); ++s)
        {
            int const delay = int(std::lround(fixtureDelay(p, s) * 48.0));
            for (int t = kWfsImpulseFrame - 100; t < kWfsImpulseFrame + 400; ++t)
            {
                double const expected = t == kWfsImpulseFrame + delay ? fixtureGain(p, s) * directGain(distance) : 0.0;
                EXPECT_NEAR(out[size_t(t) * kSpeakers + s], expected, 2e-5) << "speaker " << s << " frame " << t;
            }
        }
    }
};

TEST_F(WfsHostTest, LoadedSetRendersTheGridPoint)
{
    std::string const set = writeFile("set.sdif", filterSet(4, kSpeakers).Bytes());
    Result r;
    std::vector<float> const out = render({"/load " + set, "/source/1/xyz 1 3 0"}, r);
    EXPECT_TRUE(contains(r.out, "file \"" + set + "\" properly loaded")) << r.out;
    EXPECT_FALSE(contains(r.out, "error")) << r.out;
    expectGridPoint(out, 2, std::sqrt(10.0));
}

// Bad loads are reported and leave the box rendering with its set; a set for another speaker
// count leaves it silent.
TEST_F(WfsHostTest, BadLoadsKeepTheBoxRendering)
{
    std::string const set = writeFile("set.sdif", filterSet(4, kSpeakers).Bytes());
    std::string const text = writeFile("text.sdif", "not an SDIF file at all");
    Entries post = filterHeader(4, kSpeakers);
    post[2].second = "PostFilters";
    std::string const postFilters = writeFile("post.sdif", startSet(post).Bytes());
    std::string const bytes = filterSet(4, kSpeakers).Bytes();
    std::string const truncated = writeFile("truncated.sdif", bytes.substr(0, bytes.size() - 40));
    std::string const missing = path("missing.sdif");
    // Values no renderer can take: once "properly loaded" (delays a million times too large took
    // gigabytes of delay lines), now refused before anything is sized from them.
    std::string const huge =
        writeFile("huge.sdif", filterSet(4, kSpeakers, {"XDEL", 1, 3, fixtureDelay(1, 3) * 1e6}).Bytes());
    std::string const nanGain =
        writeFile("nangain.sdif", filterSet(4, kSpeakers, {"XGAI", 0, 0, std::nan("")}).Bytes());
    Entries zeroRate = filterHeader(1, kSpeakers);
    zeroRate[1].second = "0";
    SdifTestWriter rate0 = startSet(zeroRate);
    rate0.Frame("XWFS", 1, 0.0, filterMatrices(0, kSpeakers));
    std::string const zero = writeFile("rate0.sdif", rate0.Bytes());
    // Finite values far beyond what any set holds: gains of 1e30 once rendered at 2.5e28.
    std::string const loud = writeFile("loud.sdif", filterSet(4, kSpeakers, {"XGAI", 2, 5, 1e30}).Bytes());
    Entries fastRate = filterHeader(1, kSpeakers);
    fastRate[1].second = "1e12";
    SdifTestWriter rate12 = startSet(fastRate);
    rate12.Frame("XWFS", 1, 0.0, filterMatrices(0, kSpeakers));
    std::string const fast = writeFile("rate12.sdif", rate12.Bytes());
    std::string const loudTaps =
        writeFile("loudtaps.sdif", directivitySet(2, kSpeakers, 1, 4, {"XFIR", 1, 2, 1e30}).Bytes());
    Result r;
    std::vector<float> const out =
        render({"/load " + set, "/load " + missing, "/load " + text, "/load " + postFilters, "/load " + truncated,
                "/load " + huge, "/load " + nanGain, "/load " + zero, "/load " + loud, "/load " + fast,
                "/load " + loudTaps, "/source/1/xyz -1 2 0"},
               r);
    EXPECT_TRUE(contains(r.out, "Could not find file \"" + missing + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "File \"" + text + "\" is not a valid SDIF file")) << r.out;
    EXPECT_TRUE(contains(r.out, "Unexpected data type while loading file \"" + postFilters + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "\"" + truncated + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "Invalid delay 2.75e+06 ms (point 1, speaker 3; delays lie within 0 to 1000 ms) \"" +
                                    huge + "\""))
        << r.out;
    std::string const gains = "; gains lie within -1000 to 1000) \"";
    std::string const rates = " Hz (rates lie within 1 to 768000 Hz) \"";
    EXPECT_TRUE(contains(r.out, "Invalid gain nan (point 0, speaker 0" + gains + nanGain + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "Invalid samplingRate 0" + rates + zero + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "Invalid gain 1e+30 (point 2, speaker 5" + gains + loud + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "Invalid samplingRate 1e+12" + rates + fast + "\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "invalid FIR coefficient 1e+30 (point 1, speaker 15, harmonic 0; taps lie within "
                                "-1000 to 1000) \"" +
                                    loudTaps + "\""))
        << r.out;
    expectGridPoint(out, 0, std::sqrt(5.0));

    std::string const wrong = writeFile("wrong.sdif", filterSet(4, 8).Bytes());
    std::vector<float> const silent = render({"/load " + set, "/load " + wrong, "/source/1/xyz -1 2 0"}, r);
    EXPECT_TRUE(contains(r.out, "invalid number of speakers in file \"" + wrong + "\"")) << r.out;
    double energy = 0.0;
    for (float s : silent)
        energy += double(s) * s;
    // Only the late tail at −200 dB through the diffuse panner remains (the direct part alone
    // would be about 1e-3).
    EXPECT_LT(energy, 1e-12);
}

// A set reloaded while audio runs that gives every source the delays and gains it has (the same
// file, a copy of it under another name, a second "/load" before a block ran the first) changes
// nothing in the output: no fade between two copies of the delayed signal, which swelled it by
// 3 dB for 8.6 ms. A set of other delays still fades to them, between the levels of the two, or
// with "/interpolation/time 0" takes them at once.
TEST_F(WfsHostTest, ReloadingTheSetInUseChangesNothing)
{
    std::string const set = writeFile("set.sdif", filterSet(4, kSpeakers).Bytes());
    std::string const copy = writeFile("copy.sdif", filterSet(4, kSpeakers).Bytes());
    // The same grid, every delay 2 ms longer and every gain the same.
    SdifTestWriter later = startSet(filterHeader(4, kSpeakers));
    for (unsigned p = 0; p < 4; ++p)
    {
        std::vector<Matrix> matrices = filterMatrices(p, kSpeakers);
        for (double& d : matrices[1].values)
            d += 2.0;
        later.Frame("XWFS", p + 1, 0.0, matrices);
    }
    std::string const longer = writeFile("longer.sdif", later.Bytes());
    // Noise on two sources; the reloads at 0.3 s, 0.25 s rendered after them.
    std::vector<float> input(2 * 28800);
    unsigned state = 1;
    for (float& v : input)
    {
        state = state * 1664525u + 1013904223u;
        v = 0.5f * (static_cast<float>(state >> 8) / 16777216.0f - 0.5f);
    }
    std::string const in = writeWav("noise.wav", 2, input);
    // The delayed copies cross-fade over "/interpolation/time" (10 ms by default; 0: at once).
    for (std::string const fade : {"10", "0"})
    {
        SCOPED_TRACE("/interpolation/time " + fade);
        auto run = [&](std::vector<std::string> const& at) {
            std::vector<std::string> lines{"/panning/type wfs", "/room/filter/mute true",
                                           "/interpolation/time " + fade, "/load " + set, "/source/1/xyz 1 3 0",
                                           "/source/2/xyz -1 2 0", ":seconds 0.3"};
            lines.insert(lines.end(), at.begin(), at.end());
            lines.push_back(":seconds 0.25"); // the rest of the input
            Result const r = script(lines, {"@sources", "2", "@speakers", std::to_string(kSpeakers)},
                                    {"--in", in, "--out", path("out.wav")});
            EXPECT_EQ(r.status, 0) << r.err << r.out;
            EXPECT_FALSE(contains(r.out, "error")) << r.out;
            int channels = 0;
            std::vector<float> out = readWav("out.wav", channels);
            EXPECT_EQ(channels, kSpeakers);
            return out;
        };
        std::vector<float> const alone = run({});
        ASSERT_FALSE(alone.empty());
        for (std::vector<std::string> const& reloads :
             {std::vector<std::string>{"/load " + set}, {"/load " + copy}, {"/load " + set, "/load " + set},
              {":seconds 0.05", "/load " + copy, ":tick 1", "/load " + set}})
        {
            std::vector<float> out = run(reloads);
            ASSERT_GE(out.size(), alone.size()) << reloads.front();
            out.resize(alone.size()); // the last script renders 0.05 s and a block more
            EXPECT_EQ(out, alone) << reloads.front();
        }

        // Another set: the delayed copies fade from the old delays to the new ones, never above the
        // louder of the steady levels before and after (RMS over 1 ms).
        std::vector<float> const moved = run({"/load " + longer});
        ASSERT_EQ(moved.size(), alone.size());
        EXPECT_NE(moved, alone);
        auto rms = [&](std::vector<float> const& out, std::size_t frame) {
            double sum = 0.0;
            for (std::size_t i = frame * kSpeakers; i < (frame + 48) * kSpeakers; ++i)
                sum += double(out[i]) * out[i];
            return std::sqrt(sum / (48.0 * kSpeakers));
        };
        double steady = 0.0;
        for (std::size_t f = 4800; f + 48 < 14400; f += 48)
            steady = std::max(steady, rms(alone, f));
        for (std::size_t f = 16800; f + 48 < 26000; f += 48)
            steady = std::max(steady, rms(moved, f));
        for (std::size_t f = 14400; f + 48 < 16800; f += 48)
            EXPECT_LE(rms(moved, f), 1.05 * steady) << "frame " << f;
    }
}

// A set loaded with DSP off is loaded and said so as with DSP on, once for the box (its two
// panners that render it share the one read); so is a set of another speaker count refused.
TEST_F(WfsHostTest, LoadsSayWhatTheyDidWithAndWithoutDsp)
{
    std::string const set = writeFile("set.sdif", filterSet(4, kSpeakers).Bytes());
    std::string const wrong = writeFile("wrong.sdif", filterSet(4, 8).Bytes());
    std::vector<float> silence(4800, 0.0f);
    std::string const in = writeWav("silence.wav", 1, silence);
    for (bool dsp : {false, true})
    {
        std::vector<std::string> options;
        if (dsp)
            options = {"--in", in, "--out", path("out.wav")};
        Result const r = script({"/panning/type wfs", "/load " + set, "/load " + wrong, "/load " + set},
                                {"@speakers", std::to_string(kSpeakers)}, options);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        std::string const loaded = "post vorta5.zorvoverb~: file \"" + set + "\" properly loaded";
        std::size_t count = 0;
        for (std::string const& line : lines(r.out))
            count += line.rfind(loaded, 0) == 0 ? 1 : 0;
        EXPECT_EQ(count, 2u) << (dsp ? "DSP on" : "DSP off") << r.out;
        EXPECT_TRUE(contains(r.out, "invalid number of speakers in file \"" + wrong + "\"")) << r.out;
    }
}

// "wfs" renders the scene as the listener faces it, against the loudspeaker line of its set: a
// turned listener moves a source to another grid point of the set.
TEST_F(WfsHostTest, TurnedListenerTurnsTheScene)
{
    std::string const set = writeFile("set.sdif", filterSet(4, kSpeakers).Bytes());
    Result r;
    std::vector<float> const facing = render({"/load " + set, "/source/1/xyz 1 3 0"}, r);
    std::vector<float> const turned = render({"/load " + set, "/reference/yaw -20", "/source/1/xyz 1 3 0"}, r);
    expectGridPoint(facing, 2, std::sqrt(10.0));
    // (1, 3) seen by a listener turned 20° to the left lies further right: nearest to point 3.
    expectGridPoint(turned, 3, std::sqrt(10.0));
}

} // namespace wfshost
} // namespace zorvoverbtest
