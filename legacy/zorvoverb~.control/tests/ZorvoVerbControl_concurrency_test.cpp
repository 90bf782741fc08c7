// zorvoverb~.control in maxhost --threaded: a seeded random script sends the whole documented
// vocabulary (every attribute and message of its page, with valid and spoiled values) and the
// reverberation, filter and scene messages its page names, with pictures of the editor taken in
// between. The object has no signal chain, so its blocks (clocks) run on the main thread: the
// threads met are JUCE's (the editor's timer). Under ThreadSanitizer a data race ends maxhost with
// a report.
#include "LegacyStressForms.h"
#include "StressScript.h"
#include "ZorvoVerbControlHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using controltest::Result;
using ControlThreaded = controltest::ControlHostTest;

TEST_F(ControlThreaded, DocumentedVocabulary) {
    const std::string filter = " {-12..3} {-12..6} {-12..6} {-12..6} {50..500} {2000..12000}";
    maxhosttest::StressForms forms = maxhosttest::tableForms("zorvoverb~.control", "## Attributes");
    for (auto& [name, lines] : legacystress::commonForms(dir_.string(), 4, "{tr0|direct|zoom|format}"))
        forms[name] = lines;
    legacystress::addSceneForms(forms);
    for (const char* filterName : {"direct", "room", "early", "cluster"}) forms[filterName] = {std::string(filterName) + filter};
    for (const char* window : {"open", "dblclick", "wclose"}) forms[window] = {window};
    forms["timestructure"] = {"timestructure {1..60.} {1..80.} {0.1..0.9} {0..1.} {10..180.} {1..90.} {1..200.} {0.1..0.9} {1..300.}"};
    // The messages the page names in its text.
    const std::vector<std::string> named{
        "reverb {gain|tr0|trl|trm|trh|fl|fh|start|modaldensity|airfreq} {0.5..3.}",
        "reverb {air|infinite} {0|1}",
        "{direct|room|early|cluster} hlshelf {-6..0.} {-6..0.} 0. -3. 250. 4000.",
        "{direct|room|early|cluster} gains {-6..0.} {-6..0.} 0. -3.",
        "{direct|room|early|cluster} freqs {100..400.} {2000..8000.}",
        "{early|cluster} {start|end|distr} {0.2..60.}",
        "roomsize {20..2000.}",
        "source {1..3}" + legacystress::kAed,
        "{bang|reset|dump}",
    };
    const unsigned seed = maxhosttest::stressSeed(909);
    maxhosttest::StressGenerator g(
        maxhosttest::documentedVocabulary("zorvoverb~.control", {"## Attributes", "## Messages"}), forms, seed);
    ASSERT_FALSE(g.empty());
    std::vector<std::string> lines = maxhosttest::stressRounds(10, 16, [&] {
        const size_t kind = g.uniform(8);
        return kind < 3 ? g.fill(g.pick(named)) : kind == 3 ? ":snapshot " + path("editor.png") : g.next();
    });
    lines.push_back("dump zoom");  // the object still answers
    const Result r = maxhosttest::runStress(dir_, "zorvoverb~.control",
                                            {"@numsources", "3", "@numspeakers", "4", "@numinternals", "8"}, lines,
                                            seed, 0);
    EXPECT_TRUE(contains(r.out, ": zoom ")) << r.out;
}

}  // namespace
