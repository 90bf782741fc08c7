// Both viewers' readers of outside files, "readsnapshot" and "backgroundimage", handed what is no
// file (ViewerOutsideFiles.h): one error line naming the file and its fault each, and the viewer
// goes on (a real snapshot file read after each; a source moved after each picture, then a real
// picture shown).
#include "VortaViewerHost.h"
#include "ViewerOutsideFiles.h"
#include "outsidefiles.h"

namespace viewertest {
namespace {

class ViewerOutsideFiles : public ViewerHostTest {};

TEST_F(ViewerOutsideFiles, ReadsnapshotRefusesWhatIsNoFile) {
    const std::string good = writeSnapshotFile(path("scene.xml"));
    const auto cases = viewerOutsideFileCases(dir_, "scene.xml", outside::formats::ViewerSnapshot.maxBytes);
    for (const std::string external : {"vorta.viewer", "vorta.viewer.embedded"}) {
        const Result r = expectRefusals(
            dir_, external, {"@numsources", "2"}, {":pump"}, "readsnapshot", cases,
            [&](size_t) { return std::vector<std::string>{"readsnapshot " + good, ":pump"}; },
            [&](size_t) { return "post " + external + ": file " + good + " properly loaded"; }, {});
        EXPECT_TRUE(contains(r.out, "outlet 3: clear\noutlet 3: append kept\n")) << r.out;
    }
}

TEST_F(ViewerOutsideFiles, BackgroundimageRefusesWhatIsNoFile) {
    const std::string shown = "backgroundimage " + writeRedPicture(path("room.png"));
    const auto cases = viewerOutsideFileCases(dir_, "room.png", outside::formats::Picture.maxBytes);
    const Result window =
        expectRefusals(dir_, "vorta.viewer", {"@numsources", "2"}, {":pump"}, "backgroundimage", cases,
                       moveSourceAfter, sourceMovedAfter,
                       {shown, "backgroundimagescale 50", ":pump", ":snapshot " + path("window.png")});
    EXPECT_GT(redPixelsOf(path("window.png")), 1000) << window.out;
    const Result box =
        expectRefusals(dir_, "vorta.viewer.embedded", {"@numsources", "2"}, {":view locked 600 400", ":pump"},
                       "backgroundimage", cases, moveSourceAfter, sourceMovedAfter,
                       {shown, "backgroundimagescale 50", ":pump", ":paint " + path("box.png")});
    EXPECT_GT(redPixelsOf(path("box.png")), 1000) << box.out;
}

}  // namespace
}  // namespace viewertest
