/*
 * Exercises path handling, folder and file operations, the appending writer and the replacement of
 * a target through a temporary file, on a real file system. The fixture makes a fresh folder per
 * test, turns it into the working directory and points XDG_DATA_HOME into it, so relative paths
 * and replaced files land where the test can look. Tests that need files create them there with
 * touch, a stream or the writer under test; tests on paths alone use made-up absolute names.
 */
#include "files/ZorvoDspFile.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include <gtest/gtest.h>

#include "files/ZorvoDspFileWriter.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;

class LegacyFiles : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test processes running side by side from deleting one another's
        // folder.
        root_ = fs::temp_directory_path() / ("legacy_file_" + std::to_string(getpid()));
        // A run that was killed may have left a folder behind under the same process id.
        fs::remove_all(root_);
        fs::create_directories(root_);
        // Saved before the change below, because TearDown has to return there.
        previous_ = fs::current_path();
        fs::current_path(root_);
        // The trash that replaced files go to is the test's own.
        if (const char* data = std::getenv("XDG_DATA_HOME")) previousData_ = data;
        setenv("XDG_DATA_HOME", (root_ / ".data").c_str(), 1);
    }
    void TearDown() override {
        // An empty value is treated like an unset variable: both leave the variable unset
        // afterwards.
        if (previousData_.empty()) unsetenv("XDG_DATA_HOME");
        else setenv("XDG_DATA_HOME", previousData_.c_str(), 1);
        // The working directory moves out first, so that the process does not stand in a folder
        // being removed.
        fs::current_path(previous_);
        fs::remove_all(root_);
    }
    // at("") gives the test folder with a trailing slash, which File then strips.
    String at(const char* name) const { return String((root_ / name).string()); }
    void touch(const char* name) const { std::ofstream(root_ / name) << "x"; }
    // The text of a file this test wrote.
    static String textOf(const File& file) {
        // The error is dropped: a failed load gives an empty text, which the comparison in the
        // caller then reports.
        String text, error;
        LoadFileAsString(file, outside::formats::XmlDocument, text, error);
        return text;
    }
    fs::path root_, previous_;
    std::string previousData_;
};

// Blanks at both ends and trailing slashes go, backslashes turn into slashes, and relative texts
// are put after the working directory. A leading ".." is resolved, but one further inside stays:
// "./a/../b" keeps its "a/..". The root keeps its slash, and an empty text stays empty instead of
// becoming the working directory.
TEST_F(LegacyFiles, Normalisation) {
    const std::string cwd = root_.string();
    struct Case {
        const char* text;
        std::string path;
    } cases[] = {
        {"/sounds/x.wav", "/sounds/x.wav"},
        {"\\sounds\\x.wav", "/sounds/x.wav"},   // typed with backslashes
        {"  /sounds/  ", "/sounds"},
        {"/sounds///", "/sounds"},
        {"/", "/"},
        {"//server/share/", "//server/share"},
        {"sub\\f.txt", cwd + "/sub/f.txt"},
        {"..\\f.txt", root_.parent_path().string() + "/f.txt"},
        {"./a/../b", cwd + "/a/../b"},
        {"", ""},
    };
    for (const Case& c : cases) EXPECT_EQ(File(c.text).GetFullPathName(), c.path.c_str()) << c.text;
}

TEST_F(LegacyFiles, NamesAndParents) {
    // The dot belongs to the folder "a.b", so the file itself has no extension.
    EXPECT_EQ(File("/a.b/file").GetFileExtension(), "");
    EXPECT_EQ(File("/dir/f.tar.gz").GetFileExtension(), ".gz");
    EXPECT_EQ(File("/dir/f.tar.gz").GetFileNameWithoutExtension(), "f.tar");
    EXPECT_EQ(File("/dir/f").GetFileNameWithoutExtension(), "f");
    EXPECT_EQ(File("/dir/f.tar.gz").GetFileName(), "f.tar.gz");
    EXPECT_EQ(File("/dir/f").GetParentDirectory().GetFullPathName(), "/dir");
    EXPECT_EQ(File("/dir").GetParentDirectory().GetFullPathName(), "/");
    // The root is its own parent, so a loop that climbs must stop at the root and not wait for an
    // empty path.
    EXPECT_EQ(File("/").GetParentDirectory().GetFullPathName(), "/");
    EXPECT_EQ(File("/dir").AddTrailingSeparator(), "/dir/");
    EXPECT_EQ(File("/").AddTrailingSeparator(), "/");
    EXPECT_EQ(File("/a/b").GetChildFile("../c").GetFullPathName(), "/a/c");
    EXPECT_EQ(File("/a/b").GetChildFile("./c/d").GetFullPathName(), "/a/b/c/d");
    EXPECT_EQ(File("/a/b").GetChildFile("..").GetFullPathName(), "/a");
    // An absolute child replaces the folder instead of being added to it.
    EXPECT_EQ(File("/a/b").GetChildFile("\\abs").GetFullPathName(), "/abs");
    // A leading dot that is part of a name must not be taken for "./" or "..".
    EXPECT_EQ(File("/a").GetChildFile(".hidden").GetFullPathName(), "/a/.hidden");
    EXPECT_EQ(File::Join("/a/", "b"), "/a/b");
    EXPECT_EQ(File::Join("/a", "b/"), "/a/b");
    EXPECT_TRUE(File::HasExtension("/x/y.WAV", "aiff .wav"));
    EXPECT_FALSE(File::HasExtension("/x/y.wav", "aiff"));
    // An empty list asks for files without an extension.
    EXPECT_TRUE(File::HasExtension("/x/y", ""));
    EXPECT_FALSE(File::HasExtension("/x/y.txt", ""));
    EXPECT_FALSE(File::HasExtension("/x/y", "txt"));
}

// A free name comes back unchanged, otherwise a number is added. A prefix ending in a digit gets
// brackets even when the last argument is false, so "take1" leads to "take1(2)" and not to
// "take12". A number already in brackets is counted on, with "()" counting as zero.
TEST_F(LegacyFiles, NonexistentChildren) {
    const File folder(at(""));
    struct Case {
        const char* existing;
        const char* prefix;
        const char* expected;
    } cases[] = {
        {"take.txt", "take", "take2.txt"},
        {"take1.txt", "take1", "take1(2).txt"},
        {"take(4).txt", "take(4)", "take(5).txt"},
        {"take().txt", "take()", "take(1).txt"},
        {"free.txt", "other", "other.txt"},
    };
    for (const Case& c : cases) {
        // Files of earlier rows stay in the folder, and the checks after the loop rely on take.txt
        // still being there.
        touch(c.existing);
        EXPECT_EQ(folder.GetNonexistentChildFile(c.prefix, ".txt", false).GetFileName(), c.expected) << c.prefix;
    }
    touch("take2.txt");
    EXPECT_EQ(folder.GetNonexistentChildFile("take", ".txt", false).GetFileName(), "take3.txt");
    // Brackets are numbered apart from the plain form: take2.txt exists, but "take(2).txt" is
    // still free.
    EXPECT_EQ(folder.GetNonexistentChildFile("take", ".txt", true).GetFileName(), "take(2).txt");
}

TEST_F(LegacyFiles, FolderOperations) {
    const File deep(at("x/y/z"));
    EXPECT_TRUE(deep.CreateDirectory());
    EXPECT_TRUE(deep.IsDirectory());
    EXPECT_FALSE(deep.IsExistingFile());
    // The folder x still holds y, and deleting does not reach into folders.
    EXPECT_FALSE(File(at("x")).DeleteFile());  // not empty
    EXPECT_TRUE(deep.DeleteFile());
    // Deleting what is not there counts as success.
    EXPECT_TRUE(File(at("nothing")).DeleteFile());
    touch("plain");
    EXPECT_FALSE(File(at("plain/sub")).CreateDirectory());  // a file stands in the way
    // The capture has to be ended before another begins, since GoogleTest allows one at a time.
    testing::internal::CaptureStderr();
    try {
        File().CreateDirectory();
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot create directory ");
        EXPECT_EQ(e.GetFileName(), "ZorvoDspFile.cpp");
    }
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(File::GetCurrentWorkingDirectory().GetFullPathName(), root_.string().c_str());
    const char* home = std::getenv("HOME");
    if (home != nullptr) {
        EXPECT_EQ(File::GetHomeDirectory(), File(String(home)).GetFullPathName());
    }
}

TEST_F(LegacyFiles, WriterAppendsAndCreatesFolders) {
    {
        FileWriter writer(at("new/dir/out.txt"));
        ASSERT_TRUE(writer.IsOpen());
        writer << "ab" << 'c' << String("d") << String();
        EXPECT_TRUE(writer.WriteRepeatedByte('-', 2));
        // Two characters, one, one, none from the empty string, and two dashes.
        EXPECT_EQ(writer.GetPosition(), 6u);
    }
    {
        FileWriter writer(at("new/dir/out.txt"));
        EXPECT_EQ(writer.GetPosition(), 6u);  // opening keeps the content: writing appends
        EXPECT_TRUE(writer.Write("\r\nz", 3));
    }
    // The file holds "\r\n", but the text loader hands back a plain "\n".
    EXPECT_EQ(textOf(File(at("new/dir/out.txt"))), "abcd--\nz");
    String text("stale"), error;
    EXPECT_FALSE(LoadFileAsString(File(at("missing")), outside::formats::XmlDocument, text, error));
    // A failed load clears the old text, so stale content cannot pass for the file's.
    EXPECT_EQ(text, "");
    EXPECT_EQ(error.ToStdString(),
              "\"" + at("missing").ToStdString() + "\" cannot be opened: No such file or directory");
    touch("blocker");
    testing::internal::CaptureStderr();
    EXPECT_THROW(FileWriter(at("blocker/out.txt")), Exception);
    testing::internal::GetCapturedStderr();
    FileWriter onFolder(at("new"));  // a folder cannot be opened for writing
    EXPECT_FALSE(onFolder.IsOpen());
    EXPECT_FALSE(onFolder.WriteByte('x'));
    // Writing no bytes succeeds even on a writer that is not open.
    EXPECT_TRUE(onFolder.Write("x", 0));
    EXPECT_EQ(onFolder.GetPosition(), 0u);
}

TEST_F(LegacyFiles, TemporaryFileReplacesTheTarget) {
    const File target(at("scene.xml"));
    std::ofstream(root_ / "scene.xml") << "old";
    {
        TemporaryFile temporary(target, 0);
        EXPECT_EQ(temporary.GetFile().GetParentDirectory(), target.GetParentDirectory());
        EXPECT_TRUE(temporary.GetFile().GetFileName().StartsWith("scene_temp"));
        EXPECT_EQ(temporary.GetFile().GetFileExtension(), ".xml");
        // Without a temporary file to move, the call fails and the target keeps its content.
        EXPECT_FALSE(temporary.OverwriteTargetFileWithTemporary());  // nothing written yet
        { FileWriter(temporary.GetFile().GetFullPathName()) << "new"; }
        EXPECT_TRUE(temporary.OverwriteTargetFileWithTemporary());
    }
    EXPECT_EQ(textOf(target), "new");
    EXPECT_EQ(textOf(File(at(".data/Trash/files/scene.xml"))), "old");  // never destroyed
    {
        TemporaryFile abandoned(target, TemporaryFile::hiddenName);
        EXPECT_TRUE(abandoned.GetFile().GetFileName().StartsWith(".scene_temp"));
        { FileWriter(abandoned.GetFile().GetFullPathName()) << "partial"; }
    }
    // The two entries are scene.xml and .data.
    EXPECT_EQ(std::distance(fs::directory_iterator(root_), fs::directory_iterator()), 2);  // left over: deleted
    EXPECT_TRUE(fs::exists(root_ / ".data"));  // beside the trash
}

}  // namespace
}  // namespace legacy::zorvodsp

namespace legacy::zorvodsp {
namespace {

TEST(LegacyFileExtensions, ListsOfExtensions) {
    const String list = "wav aif .AIFF";
    EXPECT_TRUE(File("/x/b.aiff").HasExtension(list));
    EXPECT_TRUE(File("/x/b.WAV").HasExtension(list));
    EXPECT_FALSE(File("/x/a.d/b").HasExtension(list));
    EXPECT_TRUE(File("/x/a.d/b").HasExtension(""));
    // So "b." does not count as a name without an extension.
    EXPECT_FALSE(File("/x/b.").HasExtension(""));  // a dot after the last separator
    EXPECT_FALSE(File("/x/b.mp3").HasExtension("  "));

    // With no lists nothing matches, whereas an empty list among others matches a name without an
    // extension.
    EXPECT_FALSE(File("/x/b").HasExtensionIn({}));
    EXPECT_TRUE(File("/x/b").HasExtensionIn({"wav", ""}));
    EXPECT_TRUE(File("/x/b.mp3").HasExtensionIn({"wav aif", "mp3 .mp2"}));
    EXPECT_FALSE(File("/x/b.mp3").HasExtensionIn({"wav aif", ""}));
}

TEST_F(LegacyFiles, PreparingForWriting) {
    const File file(at("take.wav"));
    EXPECT_TRUE(File().PrepareForWriting(false));
    EXPECT_TRUE(file.PrepareForWriting(false));  // nothing there
    touch("take.wav");
    try {
        file.PrepareForWriting(false);
        ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), std::string("File already exists : ") + file.GetFullPathName().c_str());
    }
    EXPECT_TRUE(file.Exists());
    EXPECT_TRUE(file.PrepareForWriting(true));
    EXPECT_TRUE(file.Exists());  // until the writer's new file is complete
    // Permission to overwrite covers regular files, not devices or, below, folders.
    EXPECT_THROW(File("/dev/null").PrepareForWriting(true), Exception);

    const File folder(at("folder"));
    ASSERT_TRUE(folder.CreateDirectory());
    EXPECT_THROW(folder.PrepareForWriting(true), Exception);
    EXPECT_TRUE(folder.CreateParentFolder());  // a folder already
    const File deep(at("one/two/three.txt"));
    EXPECT_TRUE(deep.CreateParentFolder());
    EXPECT_TRUE(File(at("one/two")).IsDirectory());
    // The parent folders were made, not the file itself.
    EXPECT_FALSE(deep.Exists());
}

}  // namespace
}  // namespace legacy::zorvodsp
