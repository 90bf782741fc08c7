// Auto-mute as a user meets it through maxhost: after the attack time of exact zeros a source's
// inlet is inactive ("/dsp/post" counts the active inlets), and once its path has settled (its
// delay lines empty, its ramps and cross-fades done) that path is skipped; the first non-zero
// sample wakes it in the same block. The box renders what the same box without auto-mute
// renders, sample for sample: nothing a delay line still held is cut, and a source moved and
// filtered anew while it was skipped sounds again from where it would stand.
#include "ZorvoVerbHost.h"

#include "hrtf/VortaHeadLikeSets_test.h"
#include "hrtf/VortaHrtfSdifSets_test.h"
#include "wfs/WfsTestSets_test.h"

#include <algorithm>
#include <filesystem>

#include <cmath>
#include <fstream>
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
    // "wfs": a filter set whose delays reach 1000 ms, as long as the attack.
    bool longDelays = false;
};


class ZorvoVerbAutoMuteTest : public HostTest, public ::testing::WithParamInterface<AutoMuteCase>
{
};

// Source 1 is silent for 1.6 s, then sounds to the end (its first sample in the middle of a
// block); source 2 sounds for 0.3 s, is silent for 2 s (inactive from 1.3 s on) and sounds again
// from 2.3 s; sources 3 and 4 are silent throughout. At 1.2 s, while source 1 is skipped, it
// moves and the direct filter changes (their ramps and cross-fades run on its silence); at 1.5 s
// every inlet is inactive, at 1.7 s source 1 is back. Both renders, with and without auto-mute,
// are equal sample for sample over the whole file: source 1's onset, source 2's delayed copies
// (in "wfs" up to 1 s after its sound, the last of them while it is inactive) and its return.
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
    std::vector<std::string> setup{"/panning/type " + std::string(c.type)};
    if (c.longDelays)
    {
        std::ofstream(path("long.sdif"), std::ios::binary) << wfs::testing::longDelayFilterSet(4, unsigned(c.speakers)).Bytes();
        setup.push_back("/load " + path("long.sdif"));
    }
    auto render = [&](bool autoMute, std::string const& out) {
        std::vector<std::string> lines = setup;
        if (autoMute)
            lines.push_back("/dsp/automute/attack 1");
        for (char const* line : {":seconds 1.2", "/source/1/aed 70 20 2.5", "/direct/filter/params 0 -6 0 6 300 3000",
                                 ":seconds 0.3", "/dsp/post", ":seconds 0.2", "/dsp/post", ":seconds 1.8"})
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
    // Both sound from source 1's first sample on (in "wfs", from its shortest delay, 100 ms, on):
    // nothing of its onset is lost.
    int const heard = onset + (c.longDelays ? int(0.1 * kMutedBoxRate) : 0);
    double energy = 0.0;
    for (size_t k = size_t(heard) * size_t(c.speakers); k < size_t(heard + 64) * size_t(c.speakers); ++k)
        energy += double(muting[k]) * muting[k];
    EXPECT_GT(energy, 1e-6);
}

INSTANTIATE_TEST_SUITE_P(PanningTypes, ZorvoVerbAutoMuteTest,
                         ::testing::Values(AutoMuteCase{"vbap", 8}, AutoMuteCase{"nfchoa3d", 9},
                                           AutoMuteCase{"binaural", 2}, AutoMuteCase{"hoa2d", 7},
                                           AutoMuteCase{"wfs", 16, true}),
                         [](::testing::TestParamInfo<AutoMuteCase> const& info) {
                             return std::string(info.param.type);
                         });

} // namespace

namespace
{

using namespace zorvoverbtest;

// A type (or an HRTF set of a binaural type) at an outlet count it takes, with its setup lines.
struct QuietCase
{
    std::string name;
    int speakers;
    std::vector<std::string> setup;
};

class ZorvoVerbAutoMuteEveryTypeTest : public HostTest, public ::testing::WithParamInterface<std::string>
{
};

std::vector<QuietCase> QuietCases(std::string const& folder)
{
    std::string const ring = "/speakers/aed 0 0 1 40 0 1 80 0 1 120 0 1 160 0 1 -160 0 1 -120 0 1 -80 0 1 -40 0 1";
    std::string const dome = "/speakers/aed 0 0 1 40 0 1 80 0 1 120 0 1 160 0 1 -160 0 1 -120 30 1 -80 -30 1 -40 60 1";
    std::vector<QuietCase> cases;
    for (char const* type : {"vbap", "vbip", "vbap2d", "vbip2d", "dualbandvbp", "angular", "spcap", "knn", "lbap",
                             "subwoofers", "dbap2d", "dbap3d", "aep2d", "aep3d", "hoa2d", "nfchoa2d", "hoa3d", "nfchoa3d"})
        cases.push_back({type, 9, {"/panning/type " + std::string(type), ring}});
    for (char const* type : {"vbap3d", "vbip3d"})
        cases.push_back({type, 9, {dome, "/panning/type " + std::string(type)}});
    for (char const* type : {"surround", "bformat", "panr"})
        cases.push_back({type, 4, {"/panning/type " + std::string(type)}});
    for (char const* type : {"sphericalheadmodel", "snowmanmodel", "xy", "ms", "ab", "stereopan", "laap"})
        cases.push_back({type, 2, {"/panning/type " + std::string(type)}});
    for (char const* type : {"binaural", "nearfieldbinaural"})
        for (char const* set : {"kemar", "fir.sofa", "sos.sofa", "cells.hrtf"})
        {
            std::vector<std::string> setup{"/panning/type " + std::string(type)};
            if (std::string(set) != "kemar")
                setup.push_back("/hrtf \"" + folder + "/" + set + "\"");
            cases.push_back({std::string(type) + "_" + std::string(set).substr(0, std::string(set).find('.')), 2, setup});
        }
    cases.push_back({"wfs", 16, {"/panning/type wfs", "/load " + folder + "/wfs.sdif"}});
    return cases;
}

std::vector<std::string> QuietCaseNames()
{
    std::vector<std::string> names;
    for (QuietCase const& c : QuietCases(""))
        names.push_back(c.name);
    return names;
}

// Four sources of a box with auto-mute on and off, rendered with the messages of a show: source
// 3 carries one sample of 1e-30 at 0.1 s and source 4 one of 1e-36 (each active for its block,
// then silent for the attack while its filters' tails die away, then skipped), the only sound of
// the box until 2 s; sources 1 and 2 are silent (inactive from 1 s, skipped once settled); at 1.5
// s, while they are skipped, source 2 moves and the tail's time changes; source 1 sounds from 2 s
// (in the middle of a block) and moves at 2.2 s and 2.6 s, when source 2 also moves before it
// sounds at 2.8 s. The two WAV files are equal sample for sample: auto-mute skips only what
// renders exact silence, and a source sounds again exactly as one never skipped.
TEST_P(ZorvoVerbAutoMuteEveryTypeTest, RendersWhatTheBoxRendersWithoutIt)
{
    std::string const folder = path("");
    std::ofstream(path("wfs.sdif"), std::ios::binary) << wfs::testing::filterSet(8, 16).Bytes();
    std::filesystem::copy_file(Vorta::sofatest::HeadLikeFirSet(), path("fir.sofa"));
    std::filesystem::copy_file(Vorta::sofatest::HeadLikeSosSet(6), path("sos.sofa"));
    Vorta::testing::biquadHrtfSet(8, 25, 2, {}, "Binaural", "48000").WriteTo(path("cells.hrtf"));
    QuietCase c;
    for (QuietCase const& k : QuietCases(folder.substr(0, folder.size() - 1)))
        if (k.name == GetParam())
            c = k;
    ASSERT_FALSE(c.setup.empty());

    int const frames = int(3.2 * kMutedBoxRate);
    std::vector<float> input(size_t(frames) * kMutedBoxSources, 0.0f);
    unsigned int seed = 21;
    for (int t = 0; t < frames; ++t)
    {
        float* const frame = &input[size_t(t) * kMutedBoxSources];
        if (t >= int(2.0 * kMutedBoxRate) + 17)
            frame[0] = MutedBoxNoise(seed);
        if (t >= int(2.8 * kMutedBoxRate) + 33)
            frame[1] = MutedBoxNoise(seed);
    }
    input[size_t(0.1 * kMutedBoxRate + 5) * kMutedBoxSources + 2] = 1e-30f;
    input[size_t(0.1 * kMutedBoxRate + 9) * kMutedBoxSources + 3] = 1e-36f;
    std::string const in = writeWav("sources.wav", kMutedBoxSources, input);
    auto render = [&](bool autoMute, std::string const& out) {
        std::vector<std::string> lines = c.setup;
        lines.insert(lines.end(), {"/direct/filter/params 3 -6 2 6 300 3000", "/source/1/xyz 1 3 0", "/source/2/xyz -1 2 0", "/source/3/xyz 0.5 2.5 0",
                                   "/source/4/xyz 3 4.5 0"});
        if (autoMute)
            lines.push_back("/dsp/automute/attack 1");
        for (char const* line : {":seconds 1.5", "/source/2/xyz 2 3 0", "/reverb/tr0 3", ":seconds 0.7",
                                 "/source/1/xyz 4 4 0", ":seconds 0.4", "/source/1/xyz 0 2.5 0", "/source/2/xyz 5 5 0",
                                 ":seconds 0.6"})
            lines.push_back(line);
        Result const r = script(lines, {"@sources", std::to_string(kMutedBoxSources), "@speakers", std::to_string(c.speakers)},
                                {"--in", in, "--out", path(out)});
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_EQ(r.out.find("error "), std::string::npos) << r.out;
        int channels = 0;
        std::vector<float> samples = readWav(out, channels);
        EXPECT_EQ(channels, c.speakers);
        return samples;
    };
    std::vector<float> const muting = render(true, "automute.wav");
    std::vector<float> const plain = render(false, "plain.wav");
    ASSERT_EQ(muting.size(), size_t(frames) * size_t(c.speakers));
    ASSERT_EQ(plain.size(), muting.size());
    size_t differing = 0, first = muting.size();
    double largest = 0.0;
    for (size_t k = 0; k < muting.size(); ++k)
        if (muting[k] != plain[k])
        {
            ++differing;
            first = std::min(first, k);
            largest = std::max(largest, double(std::fabs(muting[k] - plain[k])));
        }
    EXPECT_EQ(differing, 0u) << "from frame " << first / size_t(c.speakers) << " ("
                             << double(first / size_t(c.speakers)) / kMutedBoxRate << " s), up to " << largest;
}

INSTANTIATE_TEST_SUITE_P(EveryType, ZorvoVerbAutoMuteEveryTypeTest, ::testing::ValuesIn(QuietCaseNames()),
                         [](::testing::TestParamInfo<std::string> const& info) { return info.param; });

} // namespace
