// vorta5.zorvoverb~ in maxhost --threaded: blocks run on the audio thread while the script sends a
// seeded random mix of the whole vocabulary (the engine's and its panners' documented addresses),
// loudspeaker layouts, panning-type switches, dumps and presets saved and loaded. Under
// ThreadSanitizer a data race ends maxhost with a report (non-zero status).
#include "ZorvoVerbHost.h"

#include "zorvoverb/VortaZorvoVerbStressScript_test.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using zorvoverbtest::HostTest;
using zorvoverbtest::Result;
using ZorvoVerbThreaded = HostTest;

// The stress script: messages with blocks queued between them, a dump every few lines.
std::vector<std::string> StressScript(ZorvoVerbStress::Generator& generator, std::string const& preset, int lines)
{
    std::vector<std::string> script{":dsp 1"};
    for (int i = 0; i < lines; ++i)
    {
        switch (i % 20)
        {
        case 0:
            script.push_back(generator.PanningType());
            break;
        case 4:
        case 12:
            script.push_back(generator.Layout(generator.uniform(2) == 0 ? "aed" : "xyz"));
            break;
        case 8:
            script.push_back("/preset/export " + preset);
            script.push_back("/preset/load " + preset);
            break;
        case 16:
            script.push_back(":pump");
            break;
        default:
            script.push_back(i % 3 == 0 ? generator.SourceMove() : generator.Message());
        }
        if (i % 4 == 1)
            script.push_back("/dump");
        if (i % 3 == 2)
            script.push_back(":tick " + std::to_string(1 + generator.uniform(3)));
    }
    script.push_back(":sync");
    script.push_back(":pump");
    script.push_back("/dump");
    return script;
}

TEST_F(ZorvoVerbThreaded, RandomVocabularyWithDumpsWhileBlocksRun)
{
    ZorvoVerbStress::Generator generator(ZorvoVerbStress::Vocabulary(3, 9), 3, 9, 55);
    std::vector<float> input(3 * 48000, 0.0f);
    for (std::size_t i = 0; i < input.size(); i += 97)
        input[i] = 0.5f;
    std::string const in = writeWav("in.wav", 3, input);
    Result const r = script(StressScript(generator, path("preset.txt"), 240), {"@sources", "3", "@speakers", "9"},
                            {"--threaded", "--in", in, "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << r.err;
    // The last dump follows every block: it holds the state the script left.
    EXPECT_TRUE(contains(r.out, "outlet 9: /panning/type")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 9: /speakers")) << r.out;
}

} // namespace
