// zorvoverb~ in maxhost --threaded: blocks run on the audio thread while a seeded random script
// sends its whole documented vocabulary (every attribute and message of its page, with valid and
// spoiled values), layouts and source moves, and switches DSP off and on (with DSP off
// "downsampling2x" may change) and the host's enable. Under ThreadSanitizer a data race ends
// maxhost with a report (non-zero status).
#include "LegacyStressForms.h"
#include "StressScript.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using maxhosttest::Result;

class ZorvoVerbThreaded : public maxhosttest::HostFolderTest {
protected:
    ZorvoVerbThreaded() : HostFolderTest("zorvoverb_threads_", true) {}
};

// "downsampling2x 0" sent while DSP ran (its current value) once re-prepared the engine on the
// main thread while perform ran it.
TEST_F(ZorvoVerbThreaded, DocumentedVocabularyWhileBlocksRun) {
    using legacystress::kAed;
    const std::string filter = " {-12..3} {-12..6} {-12..6} {-12..6} {50..500} {2000..12000}";
    maxhosttest::StressForms forms = maxhosttest::tableForms("zorvoverb~", "## Attributes");
    for (auto& [name, lines] : legacystress::commonForms(dir_.string(), 4, "{tr0|early|downsampling2x|automute}"))
        forms[name] = lines;
    const maxhosttest::StressForms given{
        {"direct", {"direct" + filter}},
        {"room", {"room" + filter}},
        {"early", {"early" + filter, "early {start|end|distr|width|shape} {0.1..120.}"}},
        {"cluster", {"cluster" + filter, "cluster {start|end|distr} {0.1..300.}"}},
        {"delays", {"delays" + legacystress::repeated(" {0..40}", 8)}},
        {"timestructure", {"timestructure" + legacystress::repeated(" {0.1..150.}", 9)}},
        {"early_source", {"early_source {1..2}"}},
        {"sourcespositions", {"sourcespositions" + legacystress::repeated(" {-3..3.} {-3..3.} 0.", 2)}},
        {"speakerspositions", {"speakerspositions 1. 1. 0. -1. 1. 0. -1. -1. 0. 1. {-2..-0.5} 0."}},
        {"reverb", {"reverb {start|tr0|trl|trm|trh|fl|fh|gain|modaldensity|airfreq} {0.5..3.}", "reverb {air|infinite} {0|1}"}},
        {"source", {"source {1..2}" + kAed, "source {1..2} xyz {-3..3.} {-3..3.} {-1..1.}", "source {1..2} {azim|elev|dist} {0.5..40.}"}},
        {"postdspstatus", {"postdspstatus"}},
        {"postdspstate", {"postdspstate"}},
        {"clear", {"clear"}},
    };
    for (const auto& [name, lines] : given) forms[name] = lines;
    const std::vector<std::string> names =
        maxhosttest::documentedVocabulary("zorvoverb~", {"## Attributes", "## Messages"}, {"reverb", "source"});

    const unsigned seed = maxhosttest::stressSeed(3232);
    maxhosttest::StressGenerator g(names, forms, seed);
    ASSERT_FALSE(g.empty());
    std::vector<std::string> lines = maxhosttest::stressRounds(14, 18, [&g] {
        switch (g.uniform(24)) {
        case 0: return g.fill(":enable {0|1|1}");
        case 1: return g.fill(":dsp 0\ndownsampling2x {0|1}\n:dsp 1");  // DSP off: it may change
        default: return g.next();
        }
    });
    lines.push_back("dump numsources");  // the object still answers
    const Result r = maxhosttest::runStress(dir_, "zorvoverb~",
                                            {"@numsources", "2", "@numspeakers", "4", "@numinternals", "8"}, lines,
                                            seed, 2);
    EXPECT_TRUE(contains(r.out, "outlet 4: numsources 2\n")) << r.out;
}

}  // namespace
