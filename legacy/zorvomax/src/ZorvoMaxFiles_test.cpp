/*
 * Checks the file lookup and the dialogs against a simulated host. Each test gets a temporary
 * folder holding one scene file, set as the host's search path and removed afterwards. Dialog
 * answers are queued before the call that consumes them, with an empty optional standing for a
 * cancelled dialog.
 */
#include "ZorvoMaxFiles.h"

#include <maxsdk_host.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

namespace legacy {
namespace {

namespace fs = std::filesystem;

class LegacyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test runs going on at the same time out of each other's folder.
        root_ = fs::temp_directory_path() / ("legacy_files_" + std::to_string(getpid()));
        fs::create_directories(root_ / "sub");
        std::ofstream(root_ / "sub" / "scene.xml") << "<x/>";
        maxsdk::host::Settings s;
        s.searchPaths = {root_.string()};
        maxsdk::host::configure(s);
    }
    void TearDown() override { fs::remove_all(root_); }
    fs::path root_;
};

TEST_F(LegacyFiles, LocateFile) {
    const std::string existing = (root_ / "sub" / "scene.xml").string();
    EXPECT_EQ(zorvomax_locate_file(existing.c_str()), existing.c_str());
    // The search path is the root while the file lies in sub, so a hit by bare name also shows
    // that subfolders are searched.
    EXPECT_EQ(zorvomax_locate_file("scene.xml"), existing.c_str());
    EXPECT_TRUE(zorvomax_locate_file("missing.xml").IsEmpty());
    EXPECT_TRUE(zorvomax_locate_file((root_ / "missing.xml").c_str()).IsEmpty());
    // Whatever is at an absolute name is handed on, for the reader to refuse with its reason.
    EXPECT_EQ(zorvomax_locate_file((root_ / "sub").c_str()), (root_ / "sub").c_str());
    // The link's target does not exist, so a check that followed links would find nothing here.
    fs::create_symlink(root_ / "nowhere", root_ / "dangling.png");
    EXPECT_EQ(zorvomax_locate_file((root_ / "dangling.png").c_str()), (root_ / "dangling.png").c_str());
    EXPECT_TRUE(zorvomax_locate_file("C:\\scenes\\missing.xml").IsEmpty());
    // Longer than the 512 characters kept for a search, so the name is cut and must simply not be
    // found.
    EXPECT_TRUE(zorvomax_locate_file(std::string(2000, 'a').c_str()).IsEmpty());
    EXPECT_TRUE(zorvomax_locate_file("").IsEmpty());
    EXPECT_TRUE(zorvomax_locate_file(nullptr).IsEmpty());
}

TEST_F(LegacyFiles, DialogsGiveTheChosenPathOrNothing) {
    const std::string chosen = (root_ / "state.json").string();
    maxsdk::host::pushDialogAnswer(chosen);
    EXPECT_EQ(zorvomax_saveas_dialog_json(), chosen.c_str());
    maxsdk::host::pushDialogAnswer(std::nullopt);
    EXPECT_TRUE(zorvomax_saveas_dialog_xml().IsEmpty());
    maxsdk::host::pushDialogAnswer((root_ / "sub" / "scene.xml").string());
    EXPECT_EQ(zorvomax_open_dialog(), (root_ / "sub" / "scene.xml").c_str());
    maxsdk::host::pushDialogAnswer(std::nullopt);
    EXPECT_TRUE(zorvomax_open_dialog().IsEmpty());
}

}  // namespace
}  // namespace legacy
