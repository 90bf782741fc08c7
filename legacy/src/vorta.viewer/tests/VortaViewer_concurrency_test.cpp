// vorta.viewer and vorta.viewer.embedded in maxhost --threaded: the script sets every attribute
// the object lists and sends its scene, snapshot and listener messages, with pictures taken in
// between. The viewers have no signal chain, so their blocks (clocks) run on the main thread, as
// every message of the script does. Under ThreadSanitizer a data race ends maxhost with a report.
#include "LegacyStressScript.h"
#include "VortaViewerHost.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

using viewertest::Result;

// OpenGL needs a display; the picture file and the window's place are the test's.
const std::set<std::string> kViewerLeftOut{"useopengl", "backgroundimage"};

// Scene messages of the viewers, every kind of them, with attribute sets in between.
std::vector<std::string> viewerStress(legacystress::Generator& g, const std::string& picture, int count) {
    const auto source = [&g] { return std::to_string(1 + g.Uniform(3)); };
    std::vector<std::string> lines;
    for (int i = 0; i < count; ++i) {
        switch (i % 16) {
        case 0: lines.push_back("source " + source() + " aed " + g.Aed()); break;
        case 1: lines.push_back(g.AttributeLine()); break;
        case 2: lines.push_back("source " + source() + " " + g.Pick(std::vector<std::string>{"aperture", "yaw", "radius"}) + " " + g.Float(g.Between(-20, 200))); break;
        case 3: lines.push_back("speakers aed " + g.Aed() + " " + g.Aed() + " " + g.Aed() + " " + g.Aed()); break;
        case 4: lines.push_back("speaker " + std::to_string(1 + g.Uniform(4)) + " aed " + g.Aed()); break;
        case 5: lines.push_back("listener " + g.Pick(std::vector<std::string>{"yaw", "pitch", "roll"}) + " " + g.Float(g.Between(-90, 90))); break;
        case 6: lines.push_back("sources [1-2] color " + g.Float(g.Between(0, 1)) + " 0.5 0.2 1."); break;
        case 7: lines.push_back("set source " + source() + " xyz " + g.Float(g.Between(-2, 2)) + " " + g.Float(g.Between(-2, 2)) + " 0."); break;
        case 8: lines.push_back(g.Pick(std::vector<std::string>{"store a", "store b", "recall a", "xsnapshot a b 0.5", "clearsnapshot b"})); break;
        case 9: lines.push_back(g.AttributeLine()); break;
        case 10: lines.push_back("rotate " + source() + " 10. 0. 0."); break;
        case 11: lines.push_back(g.Pick(std::vector<std::string>{"bang", "adjustzoom", "dump", "listener rpy 10. 5. 0."})); break;
        case 12: lines.push_back("source " + source() + " name s" + std::to_string(i)); break;
        case 13: lines.push_back(":pump"); break;
        case 14: lines.push_back(g.AttributeLine()); break;
        default: lines.push_back(picture); break;
        }
        if (i % 3 == 2) lines.push_back(":tick " + std::to_string(1 + g.Uniform(4)));
    }
    lines.push_back(":sync");
    lines.push_back(":pump");
    return lines;
}

class ViewerThreaded : public viewertest::ViewerHostTest {
protected:
    // The object's attributes from its dump, then the stress script after `prelude` in
    // maxhost --threaded.
    void stress(const std::string& className, long dumpOutlet, const std::vector<std::string>& prelude,
                const std::string& picture) {
        const std::vector<std::string> box{"@numsources", "3", "@numspeakers", "4"};
        const Result listed = script(className, {":pump", "dump"}, box, {});
        ASSERT_EQ(listed.status, 0) << listed.err;
        legacystress::Generator generator(legacystress::ParseDump(listed.out, dumpOutlet, kViewerLeftOut), 77);
        ASSERT_FALSE(generator.Empty()) << listed.out;
        std::vector<std::string> lines = prelude;
        const std::vector<std::string> more = viewerStress(generator, picture, 160);
        lines.insert(lines.end(), more.begin(), more.end());
        const Result r = script(className, lines, box, {"--threaded"});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.err, "ThreadSanitizer")) << r.err;
    }
};

TEST_F(ViewerThreaded, WindowViewerRandomVocabularyWhileBlocksRun) {
    stress("vorta.viewer", 6, {}, ":snapshot " + path("view.png"));
}

TEST_F(ViewerThreaded, EmbeddedViewerRandomVocabularyWhileBlocksRun) {
    stress("vorta.viewer.embedded", 6, {":view unlocked 400 300"}, ":paint " + path("box.png"));
}

}  // namespace
