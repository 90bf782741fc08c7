// zorvoverb~.control's readers of outside files, the scene's "readsnapshot" and
// "backgroundimage", handed what is no file (ViewerOutsideFiles.h): one error line naming the
// file and its fault each, and the object goes on (a real snapshot file read after each; a source
// moved after each picture, then a real picture shown on the "Vorta" tab).
#include "ViewerOutsideFiles.h"
#include "ZorvoVerbControlHost.h"
#include "outsidefiles.h"

namespace controltest {
namespace {

using viewertest::expectRefusals;
using viewertest::viewerOutsideFileCases;

class ControlOutsideFiles : public ControlHostTest {};

TEST_F(ControlOutsideFiles, ReadsnapshotRefusesWhatIsNoFile) {
    const std::string good = viewertest::writeSnapshotFile(path("scene.xml"));
    const Result r = expectRefusals(
        dir_, "zorvoverb~.control", {"@numsources", "2"}, {":pump"}, "readsnapshot",
        viewerOutsideFileCases(dir_, "scene.xml", outside::formats::ViewerSnapshot.maxBytes),
        [&](size_t) { return std::vector<std::string>{"readsnapshot " + good, ":pump"}; },
        [&](size_t) { return "post zorvoverb~.control: file " + good + " properly loaded"; }, {"recall kept", ":pump"});
    EXPECT_TRUE(contains(r.out, "outlet 0: source 1 aed 90. 0. 1.\n")) << r.out;  // the snapshot read
}

TEST_F(ControlOutsideFiles, BackgroundimageRefusesWhatIsNoFile) {
    const std::string shown = "backgroundimage " + viewertest::writeRedPicture(path("room.png"));
    const Result r = expectRefusals(
        dir_, "zorvoverb~.control", {"@numsources", "2"}, {":pump"}, "backgroundimage",
        viewerOutsideFileCases(dir_, "room.png", outside::formats::Picture.maxBytes), viewertest::moveSourceAfter,
        viewertest::sourceMovedAfter,
        {shown, "backgroundimagescale 50", ":pump", ":snapshot " + path("editor.png") + " Vorta"});
    EXPECT_GT(viewertest::redPixelsOf(path("editor.png")), 1000) << r.out;
}

}  // namespace
}  // namespace controltest
