// The editor vorta5.zorvoverb in maxhost --threaded (it needs an X display: under Xvfb): a seeded
// random script sends its whole documented vocabulary (every attribute and address of its page,
// with valid and spoiled values), its scene and pages, with pictures of the pages taken in
// between. It has no signal chain, so its clocks run on the main thread among the messages; the
// other threads met are JUCE's (its timers). Under ThreadSanitizer a data race ends maxhost with a
// report.
#include "StressScript.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace
{

using maxhosttest::Result;

class EditorThreaded : public maxhosttest::HostFolderTest
{
protected:
    EditorThreaded() : HostFolderTest("zorvoverb_editor_threads_", true) {}
};

TEST_F(EditorThreaded, DocumentedVocabulary)
{
    if (std::getenv("DISPLAY") == nullptr)
        GTEST_SKIP() << "the editor needs an X display (run under xvfb-run -a)";
    maxhosttest::StressForms forms = maxhosttest::tableForms("vorta5.zorvoverb", "## Attributes");
    for (auto const& [name, lines] : maxhosttest::tableForms("vorta5.zorvoverb", "## Messages"))
        forms[name] = lines;
    std::string const preset = path("editor.txt");
    forms["initwith"] = {"initwith \"/reverb/tr0 {1..4.}\""};
    forms["/preset/export"] = {"/preset/export " + preset};
    forms["/preset/load"] = {"/preset/load " + preset};
    forms["/window/title"] = {"/window/title {Zorvoverb|room}"};
    forms["/window/rendering/engine"] = {"/window/rendering/engine {software|nosuchengine}"};
    forms["/window/background/color"] = {"/window/background/color {0..1.} {0..1.} {0..1.} 1."};
    forms["/window/fullscreen"] = {"/window/fullscreen 0"}; // a full screen of Xvfb paints slowly
    forms["/window/size"] = {"/window/size {300..900} {200..600}"};
    forms["/window/bounds"] = {"/window/bounds {0..200} {0..200} {300..900} {200..600}"};
    forms["/status/font/size"] = {"/status/font/size {8..20}"};
    forms["/help/font/size"] = {"/help/font/size {8..20}"};
    // The scene and the pages the page names in its text.
    std::vector<std::string> const scene{
        "/viewer/source/number {0..4}", "/viewer/speaker/number {0..8}", "/viewer/source/{1..4}/aed {-180..180} 0. {0.5..4.}",
        "/viewer/speakers/aed 0. 0. 2. 90. 0. 2. 180. 0. 2. -90. 0. 2.", "/viewer/layout {single|leftright|topbottom|automatic}",
        "/direct/filter/mode {magnitude|phase|groupdelay}", "/reverb/reset", "bang",
    };
    unsigned int const seed = maxhosttest::stressSeed(606);
    maxhosttest::StressGenerator g(maxhosttest::documentedVocabulary("vorta5.zorvoverb", {"## Attributes", "## Messages"}),
                                   forms, seed);
    ASSERT_FALSE(g.empty());
    std::vector<std::string> lines = maxhosttest::stressRounds(8, 16, [&] {
        switch (g.uniform(10))
        {
        case 0:
        case 1: return g.fill(g.pick(scene));
        case 2: return g.fill(":snapshot " + path("page.png") + " {Filters|Viewer|Delays}");
        default: return g.next();
        }
    });
    lines.push_back("/dump"); // the object still answers
    Result const r = maxhosttest::runStress(dir_, "vorta5.zorvoverb", {}, lines, seed, 0);
    EXPECT_TRUE(contains(r.out, "outlet 1: /")) << r.out;
}

} // namespace
