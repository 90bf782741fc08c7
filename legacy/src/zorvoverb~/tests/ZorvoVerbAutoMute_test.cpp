// zorvoverb~'s "automute" as a user meets it through maxhost: after the threshold of exact zeros
// a source's input is inactive and its own path (filter, send, gain, panning) is skipped, which
// "postdspstate" shows in its count of active inputs; the first non-zero sample wakes it in the
// same block, and from there on the box renders what the same box without auto-mute renders.
#include "AudioFiles.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using maxhosttest::Result;

constexpr int kMutedBoxSources = 4;
constexpr int kMutedBoxSpeakers = 8;
constexpr int kMutedBoxRate = 48000;
constexpr int kMutedBoxFrames = static_cast<int>(3.5 * kMutedBoxRate);

class ZorvoVerbAutoMute : public maxhosttest::HostFolderTest, public ::testing::WithParamInterface<bool> {
protected:
    ZorvoVerbAutoMute() : HostFolderTest("zorvoverb_automute_test_", true) {}
};

float mutedBoxNoise(unsigned int& seed) {
    seed = seed * 1664525u + 1013904223u;
    return static_cast<float>(static_cast<int>(seed >> 8) - (1 << 23)) / static_cast<float>(1 << 23) * 0.5f;
}

// Source 1 silent for 1.6 s, then sounding (its first sample inside a block); source 2 sounding
// for 0.3 s, silent for 2 s, sounding again from 2.3 s; sources 3 and 4 silent. At 1.5 s no input
// is active, at 1.7 s source 1 is; at 1.2 s, while source 1 is skipped, it moves and the direct
// filter changes (their ramps and fades run on its silence). With the half-rate path too (the
// parameter). Every sample from source 1's first one on equals the render without auto-mute: the
// source's first block is rendered whole, from where its panning and filter would stand, and a
// source that comes back resumes filters that had settled on its silence.
// (Before it, the silent sources of the box without auto-mute carry their filters' anti-denormal
// offset, some 1e-19, which the skipped paths of the other leave out.)
TEST_P(ZorvoVerbAutoMute, SilentSourcesStopAndComeBackWithoutLosingTheirOnset) {
    const bool halfRate = GetParam();
    std::vector<float> input(static_cast<size_t>(kMutedBoxFrames) * kMutedBoxSources, 0.0f);
    unsigned int seed = 9;
    const int onset = static_cast<int>(1.6 * kMutedBoxRate) + 17;
    for (int t = 0; t < kMutedBoxFrames; ++t) {
        if (t >= onset) input[static_cast<size_t>(t) * kMutedBoxSources] = mutedBoxNoise(seed);
        if (t < static_cast<int>(0.3 * kMutedBoxRate) || t >= static_cast<int>(2.3 * kMutedBoxRate))
            input[static_cast<size_t>(t) * kMutedBoxSources + 1] = mutedBoxNoise(seed);
    }
    const std::string in = writeWav("sources.wav", kMutedBoxSources, input, kMutedBoxRate);
    auto render = [&](bool autoMute, const std::string& out) {
        const Result r = script("zorvoverb~",
                                {":seconds 1.2", "source 1 aed 70 20 2.5", "direct 0 -6 0 6 300 3000", ":seconds 0.3", "postdspstate",
                                 ":seconds 0.2", "postdspstate", ":seconds 1.8"},
                                {"@numsources", std::to_string(kMutedBoxSources), "@numspeakers", std::to_string(kMutedBoxSpeakers),
                                 "@automute", autoMute ? "1" : "0", "@downsampling2x", halfRate ? "1" : "0"},
                                {"--in", in, "--out", path(out)});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
        if (autoMute) {
            const std::string::size_type silent = r.out.find("numinputs active     : 0 / 4");
            EXPECT_NE(silent, std::string::npos) << r.out;
            EXPECT_NE(r.out.find("numinputs active     : 1 / 4", silent), std::string::npos) << r.out;
        } else {
            EXPECT_NE(r.out.find("auto-mute is disabled"), std::string::npos) << r.out;
        }
        int channels = 0;
        std::vector<float> samples = readWav(out, channels);
        EXPECT_EQ(channels, kMutedBoxSpeakers);
        return samples;
    };
    const std::vector<float> muting = render(true, "automute.wav");
    const std::vector<float> plain = render(false, "plain.wav");
    ASSERT_EQ(muting.size(), static_cast<size_t>(kMutedBoxFrames) * kMutedBoxSpeakers);
    ASSERT_EQ(plain.size(), muting.size());
    size_t firstDifference = muting.size();
    for (size_t k = static_cast<size_t>(onset) * kMutedBoxSpeakers; k < muting.size() && firstDifference == muting.size(); ++k)
        if (muting[k] != plain[k]) firstDifference = k;
    EXPECT_EQ(firstDifference, muting.size()) << "frame " << firstDifference / kMutedBoxSpeakers << ": "
                                              << muting[firstDifference] << " against " << plain[firstDifference];
    double energy = 0.0;
    for (size_t k = static_cast<size_t>(onset) * kMutedBoxSpeakers; k < static_cast<size_t>(onset + 64) * kMutedBoxSpeakers; ++k)
        energy += static_cast<double>(muting[k]) * muting[k];
    EXPECT_GT(energy, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(Rates, ZorvoVerbAutoMute, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return std::string(info.param ? "HalfRate" : "FullRate");
                         });

}  // namespace
