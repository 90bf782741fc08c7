// zorvoverb~ in maxhost --threaded: blocks run on the audio thread while the script sets every
// attribute the object lists, sends its messages (positions, layouts, the reverberation words,
// "clear", the dsp reports), mutes, bypasses and disables it. Under ThreadSanitizer a data race
// ends maxhost with a report (non-zero status).
#include "AudioFiles.h"
#include "LegacyStressScript.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using maxhosttest::Result;

class ZorvoVerbThreaded : public maxhosttest::HostFolderTest {
protected:
    ZorvoVerbThreaded() : HostFolderTest("zorvoverb_threads_", true) {}
};

TEST_F(ZorvoVerbThreaded, RandomVocabularyWhileBlocksRun) {
    const std::vector<std::string> box{"@numsources", "2", "@numspeakers", "4", "@numinternals", "8"};
    // Outlets: 4 loudspeakers, then the dump outlet.
    const Result listed = script("zorvoverb~", {"dump"}, box, {});
    ASSERT_EQ(listed.status, 0) << listed.err;
    legacystress::Generator generator(legacystress::ParseDump(listed.out, 4, {}), 3232);
    ASSERT_FALSE(generator.Empty()) << listed.out;

    const std::vector<std::string> words{"tr0", "trl", "trm", "trh", "fl", "fh", "gain", "modaldensity", "airfreq", "start"};
    std::vector<std::string> lines{":dsp 1"};
    for (int i = 0; i < 200; ++i) {
        switch (i % 10) {
        case 0:
        case 5:
            lines.push_back(generator.AttributeLine());
            break;
        case 1:
            lines.push_back("source " + std::to_string(1 + generator.Uniform(2)) + " aed " + generator.Aed());
            break;
        case 2:
            lines.push_back("speakers aed " + generator.Aed() + " " + generator.Aed() + " " + generator.Aed() + " " +
                            generator.Aed());
            break;
        case 3:
            lines.push_back("speaker " + std::to_string(1 + generator.Uniform(4)) + " aed " + generator.Aed());
            break;
        case 4:
            lines.push_back("reverb " + generator.Pick(words) + " " + generator.Float(generator.Between(0.5, 3)));
            break;
        case 6:
            lines.push_back(generator.Pick(std::vector<std::string>{"postdspstate", "postdspstatus", "clear", "dump"}));
            break;
        case 7:
            lines.push_back(std::string(generator.Uniform(2) == 0 ? "mute " : "bypass ") + std::to_string(generator.Uniform(2)));
            break;
        case 8:
            lines.push_back(":enable " + std::to_string(generator.Uniform(4) == 0 ? 0 : 1));
            break;
        default:
            lines.push_back("automute " + generator.Float(generator.Between(-1, 30)));
        }
        if (i % 3 == 2) lines.push_back(":tick " + std::to_string(1 + generator.Uniform(3)));
    }
    lines.insert(lines.end(), {"mute 0", "bypass 0", ":enable 1", ":sync", "postdspstate"});

    std::string error;
    const std::string in = path("in.wav");
    auto writer = maxhost::AudioWriter::create(in, 2, 48000.0, error);
    ASSERT_TRUE(writer) << error;
    std::vector<float> noise(2 * 24000);
    for (std::size_t k = 0; k < noise.size(); ++k) noise[k] = (k % 13 == 0) ? 0.5f : 0.0f;
    writer->write(noise.data(), 24000, error);
    writer.reset();

    const Result r = script("zorvoverb~", lines, box, {"--threaded", "--in", in, "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << r.err;
    EXPECT_TRUE(contains(r.out, "numinputs connected")) << r.out;
}

}  // namespace
