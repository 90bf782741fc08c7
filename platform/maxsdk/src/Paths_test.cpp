// File search through the search folders, path ids and scripted file dialogs.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Checks file lookup, path ids and scripted dialogs against a small real folder tree that is
// rebuilt before each test and removed after it. The tree holds the same file name in two places,
// so the search order shows in the result. Lookups go through a helper that locates a file and
// then joins the returned id and name back into a full path, testing both directions at once.
class Paths : public ::testing::Test {
protected:
  void SetUp() override {
    // The process id keeps test processes running at the same time from deleting each other's
    // tree.
    root_ = fs::temp_directory_path() / ("maxsdk_paths_" + std::to_string(getpid()));
    fs::create_directories(root_ / "a" / "b");
    fs::create_directories(root_ / "z");
    // The temporary stream closes at the end of the statement, so the file is complete before any
    // search runs.
    std::ofstream(root_ / "a" / "b" / "preset.txt") << "1";
    std::ofstream(root_ / "z" / "preset.txt") << "2";
    std::ofstream(root_ / "z" / "hrtf.sofa") << "3";
    maxsdk::host::Settings s;
    // The first folder does not exist, so each relative lookup that succeeds also shows that a
    // missing search folder is passed over.
    s.searchPaths = {(root_ / "missing").string(), root_.string()};
    maxsdk::host::configure(s);
  }
  void TearDown() override { fs::remove_all(root_); }

  std::string locate(const char* name, const t_fourcc* types = nullptr, short ntypes = 0) {
    // The lookup overwrites its name argument with the bare file name, so it needs a writable
    // copy.
    char buffer[MAX_PATH_CHARS];
    std::snprintf(buffer, sizeof buffer, "%s", name);
    short vol = 0;
    t_fourcc type = 0;
    if (locatefile_extended(buffer, &vol, &type, types, ntypes) != 0) return "";
    char full[MAX_PATH_CHARS];
    if (path_topathname(vol, buffer, full) != 0) return "<no path>";
    return full;
  }

  fs::path root_;
  maxsdk::test::Lines lines;
};

TEST_F(Paths, SearchFoldersAreSearchedDepthFirstInNameOrder) {
  // The copy under "a/b" lies deeper than the one under "z", but "a" sorts first and is searched
  // to the bottom before "z" is entered.
  EXPECT_EQ(locate("preset.txt"), (root_ / "a" / "b" / "preset.txt").string());
  EXPECT_EQ(locate("z/hrtf.sofa"), (root_ / "z" / "hrtf.sofa").string());
  EXPECT_EQ(locate((root_ / "z" / "preset.txt").c_str()), (root_ / "z" / "preset.txt").string());
  EXPECT_EQ(locate("nothing.txt"), "");
  t_fourcc wave = MAXSDK_FOURCC('W', 'A', 'V', 'E');
  // The name matches twice, but ".txt" maps to TEXT, so the filter for WAVE rejects both.
  EXPECT_EQ(locate("preset.txt", &wave, 1), "");
  char name[MAX_PATH_CHARS];
  // Ids stop at 30000, so 31000 can never have been handed out.
  EXPECT_EQ(path_topathname(31000, "x", name), 1);
  EXPECT_EQ(lines.take(), "error : path_topathname: unknown path id 31000\n");
}

TEST_F(Paths, DialogsTakeTheScriptedAnswersInOrder) {
  maxsdk::host::pushDialogAnswer((root_ / "new file.txt").string());
  maxsdk::host::pushDialogAnswer(std::nullopt);
  char name[MAX_FILENAME_CHARS] = "file.txt";
  short vol = 0;
  t_fourcc type = 0;
  t_fourcc text = MAXSDK_FOURCC('T', 'E', 'X', 'T');
  ASSERT_EQ(saveasdialog_extended(name, &vol, &type, &text, 1), 0);
  EXPECT_STREQ(name, "new file.txt");
  EXPECT_EQ(type, text);
  char full[MAX_PATH_CHARS];
  // The file was never created; building its path needs only a known folder id.
  ASSERT_EQ(path_topotentialname(vol, name, full, 0), 0);
  EXPECT_EQ(full, (root_ / "new file.txt").string());
  // Takes the second queued answer, the empty one, and so reports a cancel.
  EXPECT_EQ(open_dialog(name, &vol, &type, &text, 1), 1);
  short folder = 0;
  char file[MAX_FILENAME_CHARS];
  ASSERT_EQ(path_frompathname((root_ / "z" / "hrtf.sofa").c_str(), &folder, file), 0);
  EXPECT_STREQ(file, "hrtf.sofa");
}

} // namespace
