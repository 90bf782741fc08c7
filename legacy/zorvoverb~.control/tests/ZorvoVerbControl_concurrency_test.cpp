// zorvoverb~.control in maxhost --threaded: the script sets every attribute the object lists and
// sends its reverberation, filter, scene and state messages, with pictures of the editor taken in
// between. The object has no signal chain, so its blocks (clocks) run on the main thread: the
// threads met are JUCE's (the editor's timer). Under ThreadSanitizer a data race ends maxhost with
// a report.
#include "LegacyStressScript.h"
#include "ZorvoVerbControlHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using controltest::Result;
using ControlThreaded = controltest::ControlHostTest;

TEST_F(ControlThreaded, RandomVocabularyWhileBlocksRun) {
    const std::vector<std::string> box{"@numsources", "3", "@numspeakers", "4", "@numinternals", "8"};
    const Result listed = control({":pump", "dump"}, box);
    ASSERT_EQ(listed.status, 0) << listed.err;
    // OpenGL needs a display; the picture file is the test's.
    legacystress::Generator g(legacystress::ParseDump(listed.out, 1, {"useopengl", "backgroundimage"}), 909);
    ASSERT_FALSE(g.Empty()) << listed.out;

    const std::vector<std::string> reverbWords{"gain", "tr0", "trl", "trm", "trh", "fl", "fh", "start", "modaldensity", "airfreq"};
    const std::vector<std::string> filters{"direct", "room", "early", "cluster"};
    std::vector<std::string> lines;
    for (int i = 0; i < 110; ++i) {
        switch (i % 12) {
        case 0: lines.push_back(g.AttributeLine()); break;
        case 1: lines.push_back("reverb " + g.Pick(reverbWords) + " " + g.Float(g.Between(0.5, 3))); break;
        case 2: lines.push_back("source " + std::to_string(1 + g.Uniform(3)) + " aed " + g.Aed()); break;
        case 3: lines.push_back(g.Pick(filters) + " hlshelf 0. " + g.Float(g.Between(-6, 0)) + " 0. -3. 250. 4000."); break;
        case 4: lines.push_back("speakers aed " + g.Aed() + " " + g.Aed() + " " + g.Aed() + " " + g.Aed()); break;
        case 5: lines.push_back(g.Pick(std::vector<std::string>{"early", "cluster"}) + " " + g.Pick(std::vector<std::string>{"start", "end", "distr"}) + " " + g.Float(g.Between(0.2, 60))); break;
        case 6: lines.push_back(g.AttributeLine()); break;
        case 7: lines.push_back(g.Pick(std::vector<std::string>{"bang", "reset", "dump", "roomsize 40.", "reverb air 1", "reverb infinite 0"})); break;
        case 8: lines.push_back("speaker " + std::to_string(1 + g.Uniform(4)) + " aed " + g.Aed()); break;
        case 9: lines.push_back(":pump"); break;
        case 10: lines.push_back(g.AttributeLine()); break;
        default: lines.push_back(":snapshot " + path("editor.png")); break;
        }
        if (i % 3 == 2) lines.push_back(":tick " + std::to_string(1 + g.Uniform(4)));
    }
    lines.push_back(":sync");
    lines.push_back(":pump");
    const Result r = control(lines, box, {"--threaded"});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << r.err;
}

}  // namespace
