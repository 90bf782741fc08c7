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
            dir_,
            {.external = external,
             .box = {"@numsources", "2"},
             .before = {":pump"},
             .selector = "readsnapshot",
             .after = [&](size_t) { return std::vector<std::string>{"readsnapshot " + good, ":pump"}; },
             .effect = [&](size_t) { return "post " + external + ": file " + good + " properly loaded"; },
             .last = {}},
            cases);
        EXPECT_TRUE(contains(r.out, "outlet 3: clear\noutlet 3: append kept\n")) << r.out;
    }
}

TEST_F(ViewerOutsideFiles, BackgroundimageRefusesWhatIsNoFile) {
    const std::string shown = "backgroundimage " + writeRedPicture(path("room.png"));
    const auto cases = viewerOutsideFileCases(dir_, "room.png", outside::formats::Picture.maxBytes);
    struct Viewer {
        const char* external;
        std::vector<std::string> before;
        std::string paint;  // the host command that paints the view
    } const viewers[] = {{"vorta.viewer", {":pump"}, ":snapshot "},
                         {"vorta.viewer.embedded", {":view locked 600 400", ":pump"}, ":paint "}};
    for (const Viewer& v : viewers) {
        const std::string picture = path(std::string(v.external) + ".png");
        const Result r = expectRefusals(dir_,
                                        {.external = v.external,
                                         .box = {"@numsources", "2"},
                                         .before = v.before,
                                         .selector = "backgroundimage",
                                         .after = moveSourceAfter,
                                         .effect = sourceMovedAfter,
                                         .last = {shown, "backgroundimagescale 50", ":pump", v.paint + picture}},
                                        cases);
        EXPECT_GT(redPixelsOf(picture), 1000) << r.out;
    }
}

}  // namespace
}  // namespace viewertest
