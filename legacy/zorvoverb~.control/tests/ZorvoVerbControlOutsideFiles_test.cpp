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
        dir_,
        {.external = "zorvoverb~.control",
         .box = {"@numsources", "2"},
         .before = {":pump"},
         .selector = "readsnapshot",
         .after = [&](size_t) { return std::vector<std::string>{"readsnapshot " + good, ":pump"}; },
         .effect = [&](size_t) { return "post zorvoverb~.control: file " + good + " properly loaded"; },
         .last = {"recall kept", ":pump"}},
        viewerOutsideFileCases(dir_, "scene.xml", outside::formats::ViewerSnapshot.maxBytes));
    EXPECT_TRUE(contains(r.out, "outlet 0: source 1 aed 90. 0. 1.\n")) << r.out;  // the snapshot read
}

TEST_F(ControlOutsideFiles, BackgroundimageRefusesWhatIsNoFile) {
    const std::string shown = "backgroundimage " + viewertest::writeRedPicture(path("room.png"));
    const Result r = expectRefusals(
        dir_,
        {.external = "zorvoverb~.control",
         .box = {"@numsources", "2"},
         .before = {":pump"},
         .selector = "backgroundimage",
         .after = viewertest::moveSourceAfter,
         .effect = viewertest::sourceMovedAfter,
         .last = {shown, "backgroundimagescale 50", ":pump", ":snapshot " + path("editor.png") + " Vorta"}},
        viewerOutsideFileCases(dir_, "room.png", outside::formats::Picture.maxBytes));
    EXPECT_GT(viewertest::redPixelsOf(path("editor.png")), 1000) << r.out;
}

}  // namespace
}  // namespace controltest
