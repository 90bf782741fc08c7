// zorvoverb~ as a user meets it: loaded by maxhost, driven by messages and WAV files.
#include "AudioFiles.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using maxhosttest::Result;

class ZorvoVerbHost : public maxhosttest::HostFolderTest {
protected:
    ZorvoVerbHost() : HostFolderTest("zorvoverb_test_", true) {}

    Result run(const std::vector<std::string>& lines, const std::vector<std::string>& box,
               const std::vector<std::string>& options = {}) const {
        return HostFolderTest::script("zorvoverb~", lines, box, options);
    }

    // A WAV file of `channels` channels with an impulse at frame 12000 (0.25 s) of each: the
    // engine's gains and distances glide from 0 when it starts.
    std::string impulses(int channels, int frames) const {
        std::string error;
        const std::string file = path("in.wav");
        auto writer = maxhost::AudioWriter::create(file, channels, 48000.0, error);
        std::vector<float> data(static_cast<size_t>(channels) * static_cast<size_t>(frames), 0.0f);
        for (int c = 0; c < channels && frames > 12000; ++c) data[static_cast<size_t>(12000 * channels + c)] = 1.0f;
        writer->write(data.data(), frames, error);
        return file;
    }

    // Channels of a rendered file, one vector each.
    static std::vector<std::vector<float>> channels(const std::string& file) {
        std::string error;
        auto reader = maxhost::AudioReader::open(file, error);
        if (!reader) return {};
        std::vector<float> data(static_cast<size_t>(reader->frames() * reader->channels()));
        reader->read(data.data(), reader->frames());
        std::vector<std::vector<float>> result(static_cast<size_t>(reader->channels()));
        for (size_t k = 0; k < data.size(); ++k) result[k % result.size()].push_back(data[k]);
        return result;
    }

    static double energy(const std::vector<float>& x, size_t from = 0) {
        double e = 0.0;
        for (size_t k = from; k < x.size(); ++k) e += static_cast<double>(x[k]) * x[k];
        return e;
    }

    static bool finite(const std::vector<std::vector<float>>& all) {
        for (const auto& c : all)
            for (float v : c)
                if (!std::isfinite(v)) return false;
        return true;
    }

    const std::vector<std::string> box_ = {"@numsources", "2", "@numspeakers", "4", "@numinternals", "8"};
};

TEST_F(ZorvoVerbHost, DefaultsClipsAndMessages) {
    const Result r = run({"dump tr0", "dump early_start", "dump direct", "dump air", "dump automute",
                          "reverb tr0 200", "dump tr0", "reverb start 80", "dump reverb_start", "reverb start",
                          "early start 150", "dump early_start", "early_start 150", "dump early_start",
                          "direct 20 0 0 0 10 30000", "dump direct", "direct 1 2 3 4 5", "dump direct",
                          "cluster width 3", "cluster distr 0.3", "dump cluster_distr", "reverb foo 3",
                          "numsources 8", "numsources 2", "dump numsources", "source 0 aed 0 0 1", "source 3 xyz 0 1 0",
                          "source", "speaker foo", "delays 1 2", "delays 10 -3 20 30 40 50 60 70", "dump delays",
                          "reverb air 1", "dump air", ":assist in 0", ":assist out 3", ":assist out 4"},
                         box_);
    ASSERT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> expected = {
        "outlet 4: tr0 1.9950000047683716",  // float32 attributes print their exact value
        "outlet 4: early_start 22.219999313354492",
        "outlet 4: direct 0. 0. 0. 0. 177. 5657.",
        "outlet 4: air 0",
        "outlet 4: automute 20.",
        "outlet 4: tr0 100.",
        "outlet 4: reverb_start 80.",
        "error zorvoverb~: unknwon message : reverb start ",
        "outlet 4: early_start 150.",
        "outlet 4: early_start 120.",
        "outlet 4: direct 10. 0. 0. 0. 20. 20000.",
        "error zorvoverb~: invalid direct parameters 1 2 3 4 5 ",
        "outlet 4: direct 10. 0. 0. 0. 20. 20000.",
        "error zorvoverb~: invalid cluster parameters width 3 ",
        "outlet 4: cluster_distr 0.30000001192092896",
        "error zorvoverb~: unknwon message : reverb foo 3 ",
        "error zorvoverb~: could not dynamically change number of sources",
        "outlet 4: numsources 2",
        "error zorvoverb~: invalid source index 0",
        "error zorvoverb~: invalid source index 3",
        "error zorvoverb~: invalid message : source ",
        "error zorvoverb~: invalid message : speaker foo ",
        "error zorvoverb~: Wrong number of delays",
        "outlet 4: delays 10. 0. 20. 30. 40. 50. 60. 70.",
        "outlet 4: air 1",
        "assist in 0: source #1",
        "assist out 3: speaker #4",
        "assist out 4: dumpout",
    };
    const std::vector<std::string> got = lines(r.out);
    EXPECT_EQ(got, expected) << r.out;
}

TEST_F(ZorvoVerbHost, CreationDictionaryAndCounts) {
    Result r = run({"dump numsources", "dump numinternals"}, {"@numsources", "100", "@numspeakers", "2",
                                                             "@numinternals", "1"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "outlet 2: numsources 64")) << r.out;  // 64 inlets, 2 outlets + dump
    EXPECT_TRUE(contains(r.out, "numinternals 2")) << r.out;
    // A count left out of the box takes its default (the host's creation dictionary holds it).
    r = run({"dump numinternals"}, {"@numsources", "2", "@numspeakers", "2"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "outlet 2: numinternals 8")) << r.out;
}

TEST_F(ZorvoVerbHost, DspStatusAndDownsamplingRefusal) {
    const std::string in = impulses(2, 24000);
    const Result r = run({"postdspstatus", "mute 1", "bypass 1", "postdspstatus", "mute 0", "bypass 0",
                          "automute 0", "postdspstate", "downsampling2x 1", "dump downsampling2x",
                          "downsampling2x 0", ":dsp 0", "postdspstatus"},
                         box_, {"--in", in});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "post zorvoverb~: dsp processing is enabled\npost zorvoverb~: dsp is on")) << r.out;
    EXPECT_TRUE(contains(r.out, "post zorvoverb~: dsp processing is muted")) << r.out;
    EXPECT_TRUE(contains(r.out, "post zorvoverb~: auto-mute is disabled")) << r.out;
    EXPECT_TRUE(contains(r.out, "error zorvoverb~: please swith dsp off to change the downsampling2x attribute\n"
                                "outlet 4: downsampling2x 0"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "dsp is off")) << r.out;
}

TEST_F(ZorvoVerbHost, ImpulsesReachEveryLoudspeakerAndClearEmptiesTheTail) {
    const std::string in = impulses(2, 48000);
    Result r = run({"source 1 aed -30 0 2", "source 2 aed 120 0 3"}, box_, {"--in", in, "--out", path("a.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto full = channels(path("a.wav"));
    ASSERT_EQ(full.size(), 4u);
    for (const auto& c : full) EXPECT_GT(energy(c), 1e-4);
    EXPECT_TRUE(finite(full));
    // 0.25 s after the impulse the tail still rings; "clear" empties it.
    r = run({"source 1 aed -30 0 2", "source 2 aed 120 0 3", ":tick 375", "clear", ":tick 375"}, box_,
            {"--in", in, "--out", path("b.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    const auto cleared = channels(path("b.wav"));
    ASSERT_EQ(cleared.size(), 4u);
    const size_t after = 376 * 64;
    for (size_t j = 0; j < 4; ++j) {
        EXPECT_GT(energy(full[j], after), 1e-8) << j;
        EXPECT_LT(energy(cleared[j], after), 1e-6 * energy(full[j], after)) << j;
    }
}

TEST_F(ZorvoVerbHost, BadValuesKeepTheObjectWorking) {
    const std::string in = impulses(2, 24000);
    const std::vector<std::string> script = {
        "tr0 nan", ":tick 1", "tr0 -5", ":tick 1", "tr0 1e30", ":tick 1", "gain inf", ":tick 1",
        "direct nan 0 0 0 10 30000", ":tick 1", "sourcespositions 1e30 -1e30 nan 0 0", ":tick 1",
        "speakerspositions 0 0 0 0 0 0 0 0 0 0 0 0", ":tick 1", "source 1 xyz 0 0 0", ":tick 1",
        "speakers aed 0 0 1 90 0 1", ":tick 1", "early foo bar", "reverb tr0 foo", "source 1 aed foo 0 1",
        "speaker 9 aed 0 0 1", "modaldensity 0", "reverb_start -10", "early_end 0", "cluster_end 0",
        "numinternals 3", "delays foo 1 2 3 4 5 6 7", "airfreq 1e9", "air 1", "infinite 1", ":tick 1",
        "infinite 0", "tr0 20", ":tick 1", "tr0 0.1", ":tick 1"};
    std::vector<std::string> sweep = script;
    for (int i = 0; i < 40; ++i) {
        sweep.push_back("source 1 aed " + std::to_string(i * 9) + " 0 " + std::to_string(0.1 + i * 0.5));
        sweep.push_back(":tick 1");
    }
    for (const std::vector<std::string>& options :
         {std::vector<std::string>{"--in", in, "--out", path("c.wav")},
          std::vector<std::string>{"--threaded", "--in", in, "--out", path("c.wav")}}) {
        const Result r = run(sweep, box_, options);
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "bug zorvoverb~")) << r.out;
        const auto out = channels(path("c.wav"));
        ASSERT_EQ(out.size(), 4u);
        EXPECT_TRUE(finite(out));
    }
}

}  // namespace
