// vorta.viewer and vorta.viewer.embedded in maxhost --threaded: a seeded random script sends the
// whole documented vocabulary (every attribute and message of the object's page, with valid and
// spoiled values) and the scene, snapshot and listener messages its page names, with pictures
// taken in between. The viewers have no signal chain, so their blocks (clocks) run on the main
// thread, as every message of the script does. Under ThreadSanitizer a data race ends maxhost
// with a report.
#include "LegacyStressForms.h"
#include "StressScript.h"
#include "VortaViewerHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using viewertest::Result;

// The scene messages the page names in its text, every kind of them.
std::string viewerSceneLine(maxhosttest::StressGenerator& g) {
    static const std::vector<std::string> forms{
        "source {1..3}" + legacystress::kAed,
        "source {1..3} {aperture|yaw|radius} {-20..200.}",
        "listener {yaw|pitch|roll} {-90..90.}",
        "listener rpy {-90..90.} {-30..30.} 0.",
        "sources [1-2] color {0..1.} 0.5 0.2 1.",
        "set source {1..3} xyz {-2..2.} {-2..2.} 0.",
        "{store|recall|clearsnapshot} {a|b}",
        "xsnapshot a b {0..1.}",
        "rotate {1..3} {-20..20.} 0. 0.",
        "{bang|adjustzoom}",
        "source {1..3} name {s1|s2|front}",
    };
    return g.fill(g.pick(forms));
}

class ViewerThreaded : public viewertest::ViewerHostTest {
protected:
    // The stress script after `prelude` in maxhost --threaded; `picture` paints the object.
    void stress(const std::string& className, const std::vector<std::string>& prelude, const std::string& picture,
                unsigned fallbackSeed) {
        maxhosttest::StressForms forms = maxhosttest::tableForms(className, "## Attributes");
        for (auto& [name, lines] : legacystress::commonForms(dir_.string(), 4, "{zoom|format|sourcespositions}"))
            forms[name] = lines;
        legacystress::addSceneForms(forms);
        // Up to 250 sources and 128 loudspeakers are taken; a few keep the scene messages aimed.
        forms["numsources"] = {"numsources {0..6}"};
        forms["numspeakers"] = {"numspeakers {0..8}"};
        // The window needs a display; without one it is refused.
        for (const char* window : {"open", "dblclick", "wclose"}) forms[window] = {window};
        const unsigned seed = maxhosttest::stressSeed(fallbackSeed);
        maxhosttest::StressGenerator g(maxhosttest::documentedVocabulary(className, {"## Attributes", "## Messages"}),
                                       forms, seed);
        ASSERT_FALSE(g.empty());
        std::vector<std::string> lines = prelude;
        for (const std::string& line : maxhosttest::stressRounds(10, 16, [&] {
                 const size_t kind = g.uniform(8);
                 return kind < 3 ? viewerSceneLine(g) : kind == 3 ? picture : g.next();
             }))
            lines.push_back(line);
        lines.push_back("dump zoom");  // the object still answers
        const Result r = maxhosttest::runStress(dir_, className, {"@numsources", "3", "@numspeakers", "4"}, lines,
                                                seed, 0);
        EXPECT_TRUE(contains(r.out, ": zoom ")) << r.out;
    }
};

TEST_F(ViewerThreaded, WindowViewerDocumentedVocabulary) {
    stress("vorta.viewer", {}, ":snapshot " + path("view.png"), 77);
}

TEST_F(ViewerThreaded, EmbeddedViewerDocumentedVocabulary) {
    stress("vorta.viewer.embedded", {":view unlocked 400 300"}, ":paint " + path("box.png"), 78);
}

}  // namespace
