// The extremes of the input as a user meets them through maxhost, in every panning type: samples at
// the float range's end, ±1e38 on every source, ±FLT_MAX alternating, a full-scale square, NaN and
// infinities mixed in. The host entry holds every finite sample within ±1e6 and reads the others
// as silence, so every output sample stays finite and below the level stated for the settings.
#include "ZorvoVerbHost.h"

#include "wfs/WfsTestSets_test.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using InputBoundsTest = HostTest;

constexpr int kSources = 4;
constexpr int kSegmentBlocks = 16; // 64-frame blocks of each extreme
constexpr int kSegmentFrames = kSegmentBlocks * 64;
constexpr int kExtremes = 5;
constexpr int kTypeBlocks = kExtremes * kSegmentBlocks; // one panning type's turn, about 0.1 s

// One turn of the extremes, interleaved over kSources sources: FLT_MAX on every source; +1e38 then
// -1e38 on every source; ±FLT_MAX alternating (the sources in opposite phases); a full-scale
// square near 436 Hz; FLT_MAX, NaN, -inf, -FLT_MAX, inf and 1e30 mixed sample by sample.
std::vector<float> Extremes()
{
    float const big = std::numeric_limits<float>::max(), inf = std::numeric_limits<float>::infinity();
    float const nan = std::numeric_limits<float>::quiet_NaN();
    float const mixed[] = {big, nan, -inf, -big, inf, 1e30f};
    std::vector<float> x;
    for (int e = 0; e < kExtremes; ++e)
        for (int t = 0; t < kSegmentFrames; ++t)
            for (int s = 0; s < kSources; ++s)
            {
                float v = 0.0f;
                switch (e)
                {
                case 0: v = big; break;
                case 1: v = t < kSegmentFrames / 2 ? 1e38f : -1e38f; break;
                case 2: v = (t + s) % 2 == 0 ? big : -big; break;
                case 3: v = (t / 55) % 2 == 0 ? 1.0f : -1.0f; break;
                default: v = mixed[(t + s) % 6]; break;
                }
                x.push_back(v);
            }
    return x;
}

TEST_F(InputBoundsTest, EveryPanningTypeStaysFiniteAndBelowTheStatedLevel)
{
    std::string const wfsSet = path("line.sdif");
    std::ofstream(wfsSet, std::ios::binary) << wfs::testing::filterSet(4, 9).Bytes();
    // The most extreme settings: sources at the listener (taken as 0.3 m: a direct gain of 11.1),
    // every section and band gain at +30 dB, the room filter at +30 + 30 dB, an infinite tail.
    std::vector<std::string> const loudest{"/source/*/aed 0 0 0",
                                           "/direct/filter/params 30 30 30 30 250 4000",
                                           "/room/filter/params 30 30 30 30 250 4000",
                                           "/early/filter/params 30 30 30 30 250 4000",
                                           "/cluster/filter/params 30 30 30 30 250 4000",
                                           "/reverb/gain 30",
                                           "/reverb/infinite true"};
    // The levels: with the settings of a new box the output stays within 20 times the input bound
    // (1e6; it reaches about 1e7, the largest in the binaural, ambisonic and B-format types); with
    // the loudest ones within 1e17 (about 1.3e13 through the cluster's +60 dB of gains, 3e14 and 1e16
    // in "nfchoa3d" and "nfchoa2d", whose near-field filters raise low frequencies by up to about
    // +60 dB for a source at 0.3 m), twenty orders of magnitude from the float range.
    double const newBoxLevel = 20 * 1e6, loudestLevel = 1e17;
    // The 3-D types take a dome; the planar ones the ring of a new box again.
    std::string const ring = "+/speakers/aed 0 0 1 40 0 1 80 0 1 120 0 1 160 0 1 -160 0 1 -120 0 1 -80 0 1 -40 0 1";
    std::string const dome = "+/speakers/aed 0 0 1 40 0 1 80 0 1 120 0 1 160 0 1 -160 0 1 -120 30 1 -80 -30 1 -40 60 1";
    struct Case
    {
        int speakers;
        // Each a turn of the extremes after "/panning/type TYPE", or after "/MESSAGE"; "+/MESSAGE"
        // is a message between two turns.
        std::vector<std::string> types;
    };
    Case const cases[] = {
        {2, {"binaural", "nearfieldbinaural", "sphericalheadmodel", "snowmanmodel", "xy", "ms", "ab", "stereopan", "laap",
             "/dsp/bypass 1", "+/dsp/bypass 0"}},
        {4, {"surround", "bformat", "panr"}},
        {9, {"vbap", "vbip", "vbap2d", "vbip2d", "dualbandvbp", "angular", "spcap", "knn", "lbap", "subwoofers",
             "dbap2d", "dbap3d", "aep2d", "aep3d", "hoa2d", "nfchoa2d", "hoa3d", "nfchoa3d", "wfs", "+/load " + wfsSet,
             dome, "vbap3d", "vbip3d", "+/panning/type vbap", ring}},
    };
    for (Case const& c : cases)
    {
        // Every type with the settings of a new box, then every type with the loudest settings.
        std::vector<std::string> lines;
        std::vector<std::string> turns;
        std::vector<double> levels;
        std::string lastType;
        for (bool const loud : {false, true})
        {
            if (loud)
                lines.insert(lines.end(), loudest.begin(), loudest.end());
            for (std::string const& type : c.types)
            {
                if (type[0] == '+')
                {
                    lines.push_back(type.substr(1));
                    // The dump follows the messages before it: a type set between turns counts.
                    if (type.rfind("+/panning/type ", 0) == 0)
                        lastType = type.substr(std::string("+/panning/type ").size());
                    continue;
                }
                lines.push_back(type[0] == '/' ? type : "/panning/type " + type);
                if (type[0] != '/')
                    lastType = type;
                lines.push_back(":tick " + std::to_string(kTypeBlocks));
                turns.push_back(type + (loud ? " (loudest settings)" : ""));
                levels.push_back(loud ? loudestLevel : newBoxLevel);
            }
        }
        lines.push_back("/dump");
        std::vector<float> input;
        std::vector<float> const turn = Extremes();
        for (size_t k = 0; k < turns.size(); ++k)
            input.insert(input.end(), turn.begin(), turn.end());
        SCOPED_TRACE(std::to_string(c.speakers) + " loudspeakers");
        Result const r = script(lines, {"@sources", std::to_string(kSources), "@speakers", std::to_string(c.speakers)},
                                {"--in", writeWav("in.wav", kSources, input), "--out", path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "error")) << r.out; // every type was taken
        EXPECT_TRUE(contains(r.out, "/panning/type \"" + lastType + "\"")) << r.out;
        int channels = 0;
        std::vector<float> const out = readWav("out.wav", channels);
        ASSERT_EQ(channels, c.speakers);
        size_t const samples = size_t(kTypeBlocks) * 64 * size_t(channels);
        ASSERT_EQ(out.size(), turns.size() * samples);
        for (size_t k = 0; k < turns.size(); ++k)
        {
            double peak = 0.0;
            for (size_t i = k * samples; i < (k + 1) * samples; ++i)
            {
                ASSERT_TRUE(std::isfinite(out[i])) << turns[k] << ", frame " << (i - k * samples) / size_t(channels);
                peak = std::max(peak, double(std::fabs(out[i])));
            }
            EXPECT_LE(peak, levels[k]) << turns[k];
        }
    }
}

} // namespace
} // namespace zorvoverbtest
