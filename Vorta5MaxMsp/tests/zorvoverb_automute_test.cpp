// Auto-mute as a user meets it through maxhost: after the attack time of exact zeros a source's
// inlet is inactive and its own path (send, filter, gain, panning) is skipped, which "/dsp/post"
// shows in its count of active inlets; the first non-zero sample wakes it in the same block, and
// from there on the box renders what the same box without auto-mute renders, sample for sample.
#include "ZorvoVerbHost.h"

#include <cmath>
#include <string>
#include <vector>

namespace
{

using namespace zorvoverbtest;

constexpr int kMutedBoxSources = 4;
constexpr int kMutedBoxRate = 48000;
constexpr int kMutedBoxFrames = int(3.5 * kMutedBoxRate);

// Noise in [-0.5, 0.5) from a fixed seed.
float MutedBoxNoise(unsigned int& seed)
{
    seed = seed * 1664525u + 1013904223u;
    return float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
}

struct AutoMuteCase
{
    char const* type;
    int speakers;
};

class ZorvoVerbAutoMuteTest : public HostTest, public ::testing::WithParamInterface<AutoMuteCase>
{
};

// Source 1 is silent for 1.6 s, then sounds to the end (its first sample in the middle of a
// block); source 2 sounds for 0.3 s, is silent for 2 s (inactive from 1.3 s on) and sounds again
// from 2.3 s; sources 3 and 4 are silent throughout. At 1.5 s every inlet is inactive, at 1.7 s
// source 1 is back. Both renders, with and without auto-mute, are equal sample for sample over
// the whole file, from source 1's first sample on and across source 2's return alike.
TEST_P(ZorvoVerbAutoMuteTest, SilentSourcesStopAndComeBackWithoutLosingTheirOnset)
{
    AutoMuteCase const c = GetParam();
    std::vector<float> input(size_t(kMutedBoxFrames) * kMutedBoxSources, 0.0f);
    unsigned int seed = 5;
    int const onset = int(1.6 * kMutedBoxRate) + 17;
    for (int t = 0; t < kMutedBoxFrames; ++t)
    {
        if (t >= onset)
            input[size_t(t) * kMutedBoxSources] = MutedBoxNoise(seed);
        if (t < int(0.3 * kMutedBoxRate) || t >= int(2.3 * kMutedBoxRate))
            input[size_t(t) * kMutedBoxSources + 1] = MutedBoxNoise(seed);
    }
    std::string const in = writeWav("sources.wav", kMutedBoxSources, input);
    auto render = [&](bool autoMute, std::string const& out) {
        std::vector<std::string> lines{"/panning/type " + std::string(c.type)};
        if (autoMute)
            lines.push_back("/dsp/automute/attack 1");
        for (char const* line : {":seconds 1.5", "/dsp/post", ":seconds 0.2", "/dsp/post", ":seconds 1.8"})
            lines.push_back(line);
        Result const r = script(lines, {"@sources", std::to_string(kMutedBoxSources), "@speakers", std::to_string(c.speakers)},
                                {"--in", in, "--out", path(out)});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
        std::string::size_type const silent = r.out.find("number of active inlets : " +
                                                         std::string(autoMute ? "0" : std::to_string(kMutedBoxSources)));
        EXPECT_NE(silent, std::string::npos) << r.out;
        EXPECT_NE(r.out.find("number of active inlets : " + std::string(autoMute ? "1" : std::to_string(kMutedBoxSources)),
                             silent + 1),
                  std::string::npos)
            << r.out;
        int channels = 0;
        std::vector<float> samples = readWav(out, channels);
        EXPECT_EQ(channels, c.speakers);
        return samples;
    };
    std::vector<float> const muting = render(true, "automute.wav");
    std::vector<float> const plain = render(false, "plain.wav");
    ASSERT_EQ(muting.size(), size_t(kMutedBoxFrames) * size_t(c.speakers));
    ASSERT_EQ(plain.size(), muting.size());
    size_t firstDifference = muting.size();
    for (size_t k = 0; k < muting.size() && firstDifference == muting.size(); ++k)
        if (muting[k] != plain[k])
            firstDifference = k;
    EXPECT_EQ(firstDifference, muting.size())
        << "frame " << firstDifference / size_t(c.speakers) << ": " << muting[firstDifference] << " against "
        << plain[firstDifference];
    // Both sound from source 1's first sample on: nothing of its onset is lost.
    double energy = 0.0;
    for (size_t k = size_t(onset) * size_t(c.speakers); k < size_t(onset + 64) * size_t(c.speakers); ++k)
        energy += double(muting[k]) * muting[k];
    EXPECT_GT(energy, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(PanningTypes, ZorvoVerbAutoMuteTest,
                         ::testing::Values(AutoMuteCase{"vbap", 8}, AutoMuteCase{"nfchoa3d", 9},
                                           AutoMuteCase{"binaural", 2}, AutoMuteCase{"hoa2d", 7}),
                         [](::testing::TestParamInfo<AutoMuteCase> const& info) {
                             return std::string(info.param.type);
                         });

} // namespace
