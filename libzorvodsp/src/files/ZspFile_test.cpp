/*
 * Checks File against a real file system: how text becomes a path, where the special folders lie,
 * and what creating, moving, deleting and trashing do. Each test gets a fresh home H and working
 * folder W, and expected paths are built from these two. Rules on names are mostly written as
 * tables run in a loop, with the input added to the failure message so that the failing row can be
 * told. Failures that throw are checked for their text and often for the source file that made
 * them; others are expected as a plain false.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "files/ZspFile.h"
#include "files/ZspFileTestSupport.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>

#include <sys/stat.h>

#include <pwd.h>
#include <unistd.h>

#include <filesystem>

namespace fs = std::filesystem;
using zsp::File;
using zsp::Overwrite;
using zsp::SpecialLocation;
using zsp::String;

namespace
{

class FileTest : public zsp::testing::TemporaryHomeTest
{
protected:
    // The name and home folder of the user running the tests.
    static passwd const& CurrentUser()
    {
        // The record belongs to the C library, is looked up once and must not be freed.
        static passwd const* const user = getpwuid(getuid());
        return *user;
    }
    std::string Parent(std::string const& path) const { return fs::path(path).parent_path().string(); }
};

// A row of the path tables. It holds std::string because many inputs and results are joined from
// H, W or the user's name at run time; the tables of fixed text further down make do with char
// pointers.
struct PathCase
{
    std::string input;
    std::string expected;
};

} // namespace

TEST_F(FileTest, ParsingMakesPathsAbsoluteAndTidy)
{
    // Copied into strings before any parsing, since a later user lookup in the process may
    // overwrite the C library's record.
    std::string const me = CurrentUser().pw_name;
    std::string const myHome = CurrentUser().pw_dir;
    // Outer spaces and closing slashes go, a backslash before a space is dropped, and the root
    // keeps its one slash. A leading "~/" stands for HOME and a relative name is taken in W: "
    // ~/Music/  " gives H + "/Music", "../c" gives the parent of W + "/c". A "~name" is replaced
    // only when a slash follows and the user exists; otherwise the text stays as given.
    for (PathCase const& c : std::initializer_list<PathCase>{
             {"", ""},
             {"   ", ""},
             {"  ~/Music/  ", H + "/Music"},
             {"~", H},
             {"~/", H},
             {"/", "/"},
             {"///", "/"},
             {"/x//", "/x"},
             {"a/b/", W + "/a/b"},
             {"a", W + "/a"},
             {".", W},
             {"./a", W + "/a"},
             {"../c", Parent(W) + "/c"},
             {"/my\\ folder/take\\ 1.wav", "/my folder/take 1.wav"},
             {"/a/../b", "/a/../b"}, // nothing is resolved inside an absolute path
             {"~nosuchuser-zsp/x", "~nosuchuser-zsp/x"},
             {"~nosuchuser-zsp", "~nosuchuser-zsp"},
             {"~" + me, "~" + me}, // no '/': names no user
             {"~" + me + "/", myHome == "/" ? "/" : myHome},
             {"~" + me + "/sub/", (myHome.back() == '/' ? myHome : myHome + "/") + "sub"},
         })
        EXPECT_EQ(File(c.input).GetFullPathName(), c.expected) << "«" << c.input << "»";

    EXPECT_EQ(File(static_cast<char const*>(nullptr)).GetFullPathName(), "");
    EXPECT_EQ(File::NonExistent().GetFullPathName(), "");
    // The same address twice: NonExistent hands out one shared object and not a new one per call.
    EXPECT_EQ(&File::NonExistent(), &File::NonExistent());
    EXPECT_EQ(File::SeparatorString(), "/");
    EXPECT_EQ(File("/a/b"), File("/a/b/"));
    // Comparison is by text. The closing slash was tidied away when the path was parsed, but a
    // double slash inside stays, so these two differ although the system would find the same file.
    EXPECT_NE(File("/a/b"), File("/a//b"));

    // A leading '~' is enough to count as absolute, whether or not such a user exists.
    EXPECT_TRUE(File::IsAbsolutePath("~x"));
    EXPECT_TRUE(File::IsAbsolutePath("/"));
    EXPECT_FALSE(File::IsAbsolutePath(""));
    EXPECT_FALSE(File::IsAbsolutePath("a/b"));
}

TEST_F(FileTest, HomeFolderFallbacks)
{
    EXPECT_EQ(File::GetUserHomeDirectoryAsString(), H);
    // Laid over the fixture's own HOME for this test; on leaving, the value H is put back before
    // the fixture ends.
    zsp::testing::ScopedEnvironmentVariable home("HOME", std::nullopt);
    zsp::testing::ScopedEnvironmentVariable lowerHome("home", H + "/lower");
    // HOME is asked first, then the lower-case "home", and the working folder comes last.
    EXPECT_EQ(File::GetUserHomeDirectoryAsString(), H + "/lower");
    lowerHome.Set(std::nullopt);
    EXPECT_EQ(File::GetUserHomeDirectoryAsString(), W); // the working folder
    // With HOME set to "~" the expansion would lead back to itself, so the working folder is used:
    // "~/x" gives W + "/x".
    home.Set("~");                                       // cannot name itself
    EXPECT_EQ(File("~/x").GetFullPathName(), W + "/x");
    EXPECT_EQ(File::GetCurrentWorkingDirectoryAsString(), W);
}

TEST_F(FileTest, ChildFilesAndCombine)
{
    File const ab("/a/b");
    // Only dots at the front of the child are resolved: "../c" climbs from /a/b to /a/c, while
    // "x/../y" is kept as written. Climbing ends at the root, so the third ".." of "../../../c"
    // changes nothing. "..." and ".hidden" are ordinary names, and a child that is absolute or
    // starts with "~/" takes the place of the base.
    for (PathCase const& c : std::initializer_list<PathCase>{
             {"../c", "/a/c"},
             {"../../../c", "/c"},
             {"./x", "/a/b/x"},
             {".//.//q", "/a/b/q"},
             {"", "/a/b"},
             {".hidden", "/a/b/.hidden"},
             {"...", "/a/b/..."},
             {"x/../y", "/a/b/x/../y"},
             {"/abs/", "/abs"},
             {"~/z", H + "/z"},
         })
        EXPECT_EQ(ab.GetChildFile(c.input).GetFullPathName(), c.expected) << "«" << c.input << "»";
    EXPECT_EQ(File("/x").GetChildFile("..").GetFullPathName(), "/");
    EXPECT_EQ(File("/x").GetChildFile("./a").GetFullPathName(), "/x/a");

    EXPECT_EQ(File::Combine(String("/a"), "b").GetFullPathName(), "/a/b");
    // A slash at the end of the first part is not doubled, and one at the end of the second is
    // dropped.
    EXPECT_EQ(File::Combine(String("/a/"), "b/").GetFullPathName(), "/a/b");
    EXPECT_EQ(File::Combine(File("~"), "x").GetFullPathName(), H + "/x");
    EXPECT_EQ(File::Combine(String("rel"), "x").GetFullPathName(), W + "/rel/x");
}

TEST_F(FileTest, AnotherExtensionAndSiblings)
{
    struct Case
    {
        char const* path;
        char const* extension;
        char const* expected;
    };
    // The dot before the new extension is optional, and an empty extension removes the old one
    // together with its dot. Only the last ending is changed: archive.tar.gz becomes
    // archive.tar.zip.
    for (Case const& c : {Case{"/f/take.aif", "wav", "/f/take.wav"}, Case{"/f/take.aif", ".wav", "/f/take.wav"},
                          Case{"/f/take", "wav", "/f/take.wav"}, Case{"/f/take.aif", "", "/f/take"},
                          Case{"/f/archive.tar.gz", "zip", "/f/archive.tar.zip"},
                          Case{"/take.aif", "wav", "/take.wav"}})
    {
        EXPECT_EQ(zsp::File(String(c.path)).WithAnotherExtension(String(c.extension)).GetFullPathName(),
                  String(c.expected))
            << c.path << " " << c.extension;
    }
    // An empty path stays empty; it must not turn into a file named ".wav".
    EXPECT_TRUE(zsp::File().WithAnotherExtension(String("wav")).IsEmpty());
    // Relative names are taken in the working folder.
    EXPECT_EQ(zsp::File(String("take.aif")).WithAnotherExtension(String("wav")).GetFullPathName(),
              String(W + "/take.wav"));
    EXPECT_EQ(zsp::File(String("/a/b/c.txt")).GetSiblingFile(String("d.txt")).GetFullPathName(), String("/a/b/d.txt"));
    // Only a name is worked out here; no file is made for it.
    EXPECT_FALSE(zsp::File(String(W + "/nothing-here.aif")).WithAnotherExtension(String("wav")).Exists());
}

TEST_F(FileTest, NamesAndExtensions)
{
    struct NameCase
    {
        char const* path;
        char const* name;
        char const* withoutExtension;
        bool hasAnExtension;
        char const* upToLastSlash;
    };
    // A dot counts as the start of an extension only in the last part of the path and not as its
    // first character, so "/a.dir/file" and "/a/.hidden" have none. "/song." does have one, though
    // nothing follows the dot. Up to the last slash, a file in the root gives "/" and not an empty
    // text, and a path without a slash gives itself.
    for (NameCase const& c : {NameCase{"/a/b.wav", "b.wav", "b", true, "/a"},
                              NameCase{"/a/a.b.wav", "a.b.wav", "a.b", true, "/a"},
                              NameCase{"/a/.hidden", ".hidden", ".hidden", false, "/a"},
                              NameCase{"/a.dir/file", "file", "file", false, "/a.dir"},
                              NameCase{"/song.", "song.", "song", true, "/"},
                              NameCase{"/", "", "", false, "/"},
                              NameCase{"~nosuchuser-zsp", "~nosuchuser-zsp", "~nosuchuser-zsp", false, "~nosuchuser-zsp"}})
    {
        File const file(c.path);
        EXPECT_EQ(file.GetFileName(), c.name) << c.path;
        EXPECT_EQ(file.GetFileNameWithoutExtension(), c.withoutExtension) << c.path;
        EXPECT_EQ(file.HasAnExtension(), c.hasAnExtension) << c.path;
        EXPECT_EQ(file.getPathUpToLastSlash(), c.upToLastSlash) << c.path;
    }

    struct ExtensionCase
    {
        char const* path;
        char const* extensions;
        bool has;
    };
    // The list is split at spaces, its dots are optional and case is ignored. An empty list asks
    // for a name without an extension. Only the last ending counts, so "/x.tar.gz" is no "tar".
    // Unlike HasAnExtension, this test takes "/.sofa" as having the extension "sofa".
    for (ExtensionCase const& c : {ExtensionCase{"/a/b", "", true},
                                   ExtensionCase{"/a/b.txt", "", false},
                                   ExtensionCase{"/a.dir/b", "", true},
                                   ExtensionCase{"/x.aif", "wav .AIF", true},
                                   ExtensionCase{"/x.WAV", "wav .AIF", true},
                                   ExtensionCase{"/x.mp3", "wav .AIF", false},
                                   ExtensionCase{"/x.wav", ".wav", true},
                                   ExtensionCase{"/x.tar.gz", "tar", false},
                                   ExtensionCase{"/.sofa", "sofa", true}})
        EXPECT_EQ(File(c.path).HasFileExtension(c.extensions), c.has) << c.path << " «" << c.extensions << "»";

    struct AppendCase
    {
        char const* path;
        char const* extension;
        char const* result;
    };
    // An extension already there is not added twice, whatever its case, and a dot at the end is
    // used and not doubled. A different extension is kept, and the new one follows it: "/song.aif"
    // becomes "/song.aif.wav".
    for (AppendCase const& c : {AppendCase{"/song", "wav", "/song.wav"},
                                AppendCase{"/song.", ".wav", "/song.wav"},
                                AppendCase{"/song.aif", "wav", "/song.aif.wav"},
                                AppendCase{"/song.WAV", "wav", "/song.WAV"}})
    {
        // AppendExtension changes the object itself, where WithAnotherExtension returns a new one,
        // so each row needs its own File.
        File file(c.path);
        file.AppendExtension(c.extension);
        EXPECT_EQ(file.GetFullPathName(), c.result) << c.path;
    }
}

TEST_F(FileTest, SpecialLocations)
{
    struct LocationCase
    {
        SpecialLocation location;
        std::string path;
    };
    // The last two rows cast numbers that name no location; they must give an empty path and no
    // exception.
    for (LocationCase const& c : {LocationCase{SpecialLocation::CurrentWorkingDirectory, W},
                                  LocationCase{SpecialLocation::UserHomeDirectory, H},
                                  LocationCase{SpecialLocation::UserDocumentsDirectory, H + "/Documents"},
                                  LocationCase{SpecialLocation::UserDesktopDirectory, H + "/Desktop"},
                                  LocationCase{SpecialLocation::UserMusicDirectory, H + "/Music"},
                                  LocationCase{SpecialLocation::UserMoviesDirectory, H + "/Videos"},
                                  LocationCase{SpecialLocation::UserPicturesDirectory, H + "/Pictures"},
                                  LocationCase{SpecialLocation::UserDownloadsDirectory, H + "/Downloads"},
                                  LocationCase{SpecialLocation::GlobalApplicationsDirectory, "/opt"},
                                  LocationCase{SpecialLocation::ZorvoApplicationSupportDirectory, H + "/.local/share/Zorvo"},
                                  LocationCase{SpecialLocation::ZorvoDocumentsDirectory, H + "/Documents/Zorvo"},
                                  LocationCase{SpecialLocation::VortaDirectory, H + "/Documents/Zorvo/vorta"},
                                  LocationCase{SpecialLocation::KaleidorDirectory, H + "/Documents/Zorvo/kaleidor"},
                                  LocationCase{SpecialLocation::VortaPresetsDirectory, H + "/Documents/Zorvo/vorta/presets"},
                                  LocationCase{SpecialLocation::SofaDirectory, H + "/Documents/Zorvo/sofa"},
                                  LocationCase{SpecialLocation::TeylaDirectory, H + "/Documents/Zorvo/teyla"},
                                  LocationCase{SpecialLocation::TavrelDocumentsDirectory, H + "/Documents/Tavrel"},
                                  LocationCase{static_cast<SpecialLocation>(20), ""},
                                  LocationCase{static_cast<SpecialLocation>(-1), ""}})
        EXPECT_EQ(File::GetSpecialLocation(c.location).GetFullPathName(), c.path) << static_cast<int>(c.location);
    // Nothing but the cache folder is created.
    EXPECT_FALSE(fs::exists(m_home / "Documents"));

    File const executable = File::GetSpecialLocation(SpecialLocation::CurrentExecutableFile);
    // This is the file name of the test program, which the cache paths below also end in; renaming
    // the program means changing all three.
    EXPECT_EQ(executable.GetFileName(), "zorvodsp_tests");
    EXPECT_TRUE(executable.ExistsAsFile());
    EXPECT_EQ(File::GetSpecialLocation(SpecialLocation::CurrentApplicationFile), executable);
    EXPECT_EQ(File::zsp_getExecutableFile(), executable);

    File const caches = File::GetSpecialLocation(SpecialLocation::UserCachesDirectory);
    EXPECT_EQ(caches.GetFullPathName(), H + "/.cache/zorvodsp_tests");
    EXPECT_TRUE(caches.IsDirectory()); // created

    // The fixture cleared both variables, so the checks above saw the defaults. From here the
    // given folders stand in for ~/.local/share and ~/.cache, until the end of the test puts the
    // old state back.
    zsp::testing::ScopedEnvironmentVariable data("XDG_DATA_HOME", m_root.string() + "/data");
    zsp::testing::ScopedEnvironmentVariable cache("XDG_CACHE_HOME", m_root.string() + "/cache");
    EXPECT_EQ(File::GetSpecialLocation(SpecialLocation::ZorvoApplicationSupportDirectory).GetFullPathName(),
              m_root.string() + "/data/Zorvo");
    EXPECT_EQ(File::GetSpecialLocation(SpecialLocation::UserCachesDirectory).GetFullPathName(),
              m_root.string() + "/cache/zorvodsp_tests");
    data.Set("relative/data"); // ignored: not absolute
    EXPECT_EQ(File::GetSpecialLocation(SpecialLocation::ZorvoApplicationSupportDirectory).GetFullPathName(),
              H + "/.local/share/Zorvo");
}

TEST_F(FileTest, ExistenceAndWriteAccess)
{
    WriteText(m_work / "f.txt", "x");
    // The target is never made, so the link leads nowhere.
    fs::create_symlink(m_work / "gone", m_work / "dangling");
    EXPECT_TRUE(File("f.txt").ExistsAsFile());
    EXPECT_FALSE(File(W).ExistsAsFile()); // a folder
    EXPECT_TRUE(File(W).IsDirectory());
    EXPECT_FALSE(File("missing").ExistsAsFile());
    EXPECT_FALSE(File().ExistsAsFile());
    EXPECT_FALSE(File("dangling").ExistsAsFile()); // the POSIX existence test follows the link
    // Exists sees the link itself, so a name can be taken although ExistsAsFile says there is no
    // file.
    EXPECT_TRUE(File("dangling").Exists());

    EXPECT_TRUE(File("f.txt").HasWriteAccess());
    // Neither "not" nor "not/yet" exists, so the answer is that of the working folder, which can
    // be written.
    EXPECT_TRUE(File("not/yet/there.txt").HasWriteAccess()); // asks the nearest existing folder
    EXPECT_FALSE(File("~nosuchuser-zsp").HasWriteAccess());  // no '/' and nothing there
    EXPECT_FALSE(File().HasWriteAccess());
    if (geteuid() != 0) // permissions do not bind the superuser
    {
        fs::create_directories(m_work / "locked");
        // Reading and searching stay allowed, so what is missing is just the write permission that
        // a new entry needs.
        fs::permissions(m_work / "locked", fs::perms::owner_read | fs::perms::owner_exec);
        EXPECT_FALSE(File("locked/new.txt").HasWriteAccess());
        fs::permissions(m_work / "locked", fs::perms::owner_all);
    }
}

TEST_F(FileTest, DeleteAndMove)
{
    WriteText(m_work / "a.txt", "alpha");
    WriteText(m_work / "b.txt", "beta");
    fs::create_directories(m_work / "full/inner");
    fs::create_directories(m_work / "empty");

    // Nothing to delete counts as success: afterwards the file is not there, which is what was
    // asked.
    EXPECT_TRUE(File("missing").DeleteFile());
    EXPECT_TRUE(File().DeleteFile());
    EXPECT_FALSE(File("full").DeleteFile()); // folders only when empty
    EXPECT_TRUE(fs::exists(m_work / "full/inner"));
    EXPECT_TRUE(File("empty").DeleteFile());
    EXPECT_FALSE(fs::exists(m_work / "empty"));

    // Must succeed and leave the file in place; the move to b.txt below still needs it.
    EXPECT_TRUE(File("a.txt").MoveFileTo(File("a.txt"))); // onto itself
    // Unlike deleting, moving something that does not exist is a failure.
    EXPECT_FALSE(File("missing").MoveFileTo(File("c.txt")));
    EXPECT_FALSE(File().MoveFileTo(File("c.txt")));
    EXPECT_TRUE(File("a.txt").MoveFileTo(File("b.txt"))); // the target is replaced
    EXPECT_EQ(ReadText(m_work / "b.txt"), "alpha");
    EXPECT_FALSE(fs::exists(m_work / "a.txt"));
    // The target is taken as the new name itself and not as a folder to move into. The source must
    // survive the failure, as the next move starts from it.
    EXPECT_FALSE(File("b.txt").MoveFileTo(File("full"))); // a non-empty folder cannot be replaced
    EXPECT_TRUE(File("b.txt").MoveFileTo(File("full/inner/b2.txt")));
    EXPECT_EQ(ReadText(m_work / "full/inner/b2.txt"), "alpha");
}

TEST_F(FileTest, MoveAcrossFileSystemsCopiesThenDeletes)
{
    // On Linux this is a file system in memory, usually apart from the one of the temporary
    // folder. A rename cannot cross from one to another, so the move has to copy the content and
    // then delete the source.
    fs::path const otherFileSystem = "/dev/shm";
    std::error_code error;
    // The process number keeps test runs at the same time from using one name.
    fs::path const target = otherFileSystem / ("zsp-move-" + std::to_string(getpid()));
    if (!fs::is_directory(otherFileSystem) || access(otherFileSystem.c_str(), W_OK) != 0)
        GTEST_SKIP() << "no second file system to move to";
    WriteText(m_work / "cross.txt", "payload");
    EXPECT_TRUE(File("cross.txt").MoveFileTo(File(target.string())));
    EXPECT_EQ(ReadText(target), "payload");
    EXPECT_FALSE(fs::exists(m_work / "cross.txt"));
    // The target lies outside the fixture's folder, which would not clean it up. The error code
    // keeps a failed removal from throwing.
    fs::remove(target, error);
}

TEST_F(FileTest, CreateDirectory)
{
    // Watches the whole test: the refusals that return false must log nothing, and the one
    // exception near the end must log once.
    zsp::testing::ConsoleLogCapture log;
    // Missing folders above are made as well, not just the last one.
    EXPECT_TRUE(File("existing/new/deeper").CreateDirectory());
    EXPECT_TRUE(fs::is_directory(m_work / "existing/new/deeper"));
    EXPECT_TRUE(File("existing").CreateDirectory()); // already there
    EXPECT_TRUE(File("/").CreateDirectory());

    WriteText(m_work / "plain", "x");
    EXPECT_FALSE(File("plain/sub/deeper").CreateDirectory()); // the parent cannot be made: no throw
    EXPECT_FALSE(File("plain").CreateDirectory());             // a file is in the way

    // The last part is taken as a file name, so only "for/this" is made.
    EXPECT_TRUE(File("for/this/file.txt").CreateDirectoryFor());
    EXPECT_TRUE(fs::is_directory(m_work / "for/this"));
    EXPECT_FALSE(fs::exists(m_work / "for/this/file.txt"));
    // "for" now exists as a folder, so there is nothing left to make.
    EXPECT_TRUE(File("for").CreateDirectoryFor()); // a folder itself

    // A home folder that does not exist is never made.
    fs::remove_all(m_home);
    // "sub" would need the home folder made first, and that is refused.
    EXPECT_FALSE(File("~/sub/file.txt").CreateDirectoryFor());
    EXPECT_FALSE(fs::exists(m_home));
    fs::create_directories(m_home);

    // Nor one inside a folder without any write permission, even by root, which the system
    // would let: its mode is its owner's protection.
    fs::create_directory(m_work / "protected");
    ::chmod((m_work / "protected").c_str(), 0555);
    // Cleared so that the EACCES below is known to come from this call.
    errno = 0;
    EXPECT_FALSE(File("protected/new/file.txt").CreateDirectoryFor());
    // Writers build their message from errno after a false result, so a refusal has to leave the
    // reason there. For root the system itself would not report one.
    EXPECT_EQ(errno, EACCES);
    EXPECT_FALSE(fs::exists(m_work / "protected/new"));
    ::chmod((m_work / "protected").c_str(), 0755);
    // The same call succeeds once the mode allows it, so nothing but the mode stood in its way.
    EXPECT_TRUE(File("protected/new/file.txt").CreateDirectoryFor());

    EXPECT_TRUE(log.GetCalls().empty());
    try
    {
        // The text was left as it is because there is no such user, so it names no place at all;
        // this throws where the cases above return false.
        File("~nosuchuser-zsp").CreateDirectory();
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "Cannot create directory \"~nosuchuser-zsp\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFile");
    }
    EXPECT_EQ(log.GetCalls().size(), 1u);
}

TEST_F(FileTest, OverwriteMovesTheOldFileToTheTrash)
{
    zsp::testing::ConsoleLogCapture log;
    WriteText(m_work / "export.txt", "old");
    File const file("export.txt");
    try
    {
        // An existing file together with Forbidden is an exception and not a false result, so a
        // caller cannot miss it.
        file.OverwriteIfNeeded(Overwrite::Forbidden);
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(String(e.what()), "File already exists \"" + W + "/export.txt\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFile");
    }
    EXPECT_THROW(file.OverwriteIfNeeded(static_cast<Overwrite>(2)), zsp::Exception); // only 1 allows
    EXPECT_EQ(ReadText(m_work / "export.txt"), "old");

    // Allowed: the file stays until the writer's new file is complete (it then goes to the trash).
    EXPECT_TRUE(file.OverwriteIfNeeded(Overwrite::Allowed));
    EXPECT_EQ(ReadText(m_work / "export.txt"), "old");
    EXPECT_FALSE(fs::exists(m_home / ".local/share/Trash/files/export.txt"));

    EXPECT_TRUE(File("new.txt").OverwriteIfNeeded(Overwrite::Forbidden)); // nothing there
    try
    {
        // Allowed covers ordinary files only; a device is refused even then, as a new file renamed
        // over it would take its place.
        File("/dev/null").OverwriteIfNeeded(Overwrite::Allowed);
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(String(e.what()), "\"/dev/null\" is a character device, not a file");
    }
    // A folder is refused under both rules and with its own message, so Forbidden does not report
    // it as a file that already exists.
    for (Overwrite const overwrite : {Overwrite::Forbidden, Overwrite::Allowed})
    {
        try
        {
            File(W).OverwriteIfNeeded(overwrite);
            FAIL() << "no exception";
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(String(e.what()), "\"" + W + "\" is a folder");
        }
    }
}

TEST_F(FileTest, TrashFallsBackToAPlainMoveIntoDotTrash)
{
    // An empty path or a missing file leaves nothing to move, which counts as success.
    EXPECT_TRUE(File().macMoveToTrash());
    EXPECT_TRUE(File("missing").macMoveToTrash());

    // No freedesktop trash can be made: a file stands where its folder should be.
    fs::create_directories(m_home / ".local/share");
    // With a plain file of that name, the folders of the trash cannot be made below it, which
    // forces the fallback.
    WriteText(m_home / ".local/share/Trash", "in the way");
    WriteText(m_work / "take.wav", "first");
    EXPECT_TRUE(File("take.wav").macMoveToTrash());
    EXPECT_EQ(ReadText(m_home / ".Trash/take.wav"), "first");
    WriteText(m_work / "take.wav", "second");
    // The name is already taken in ~/.Trash, so the second file gets a number, starting at 2:
    // take.wav, then take.wav.2.
    EXPECT_TRUE(File("take.wav").macMoveToTrash());
    EXPECT_EQ(ReadText(m_home / ".Trash/take.wav"), "first"); // the earlier one is kept
    EXPECT_EQ(ReadText(m_home / ".Trash/take.wav.2"), "second");

    // Neither trash usable: the file stays.
    fs::remove_all(m_home / ".Trash");
    WriteText(m_home / ".Trash", "in the way too");
    WriteText(m_work / "keep.wav", "kept");
    // With both places blocked the result is false. The file must not be deleted instead, which
    // the next line checks.
    EXPECT_FALSE(File("keep.wav").macMoveToTrash());
    EXPECT_EQ(ReadText(m_work / "keep.wav"), "kept");
}

TEST_F(FileTest, MaxPathForms)
{
    struct TranslateCase
    {
        char const* input;
        char const* output;
    };
    // A volume name before ":/" moves below /Volumes: "Data:/sounds/a.wav" becomes
    // "/Volumes/Data/sounds/a.wav". A path that starts with a slash keeps its colon, and a name
    // without one is returned unchanged.
    for (TranslateCase const& c : {TranslateCase{"Data:/sounds/a.wav", "/Volumes/Data/sounds/a.wav"},
                                   TranslateCase{"/a:b", "/a:b"},
                                   TranslateCase{"plain/name", "plain/name"},
                                   TranslateCase{"", ""}})
        EXPECT_EQ(File::TranslateAbsolutePathFromMaxMSP(c.input), c.output) << c.input;

    // A relative name is taken in the home folder here, while the File constructor takes it in the
    // working folder. An empty name stays empty and does not become the home folder.
    for (PathCase const& c : std::initializer_list<PathCase>{{"", ""},
                                                             {"/abs/x.txt", "/abs/x.txt"},
                                                             {"~/x.txt", H + "/x.txt"},
                                                             {"Data:/x.txt", "/Volumes/Data/x.txt"},
                                                             {"sub/x.txt", H + "/sub/x.txt"}})
        EXPECT_EQ(File::CleanMaxMspFilename(c.input).GetFullPathName(), c.expected) << c.input;

    std::string const presets = H + "/Documents/Zorvo/vorta/presets";
    EXPECT_EQ(File::CleanPresetFilenameFromMaxMSP("/abs/p.txt").GetFullPathName(), "/abs/p.txt");
    EXPECT_EQ(File::CleanPresetFilenameFromMaxMSP("Data:/p.txt").GetFullPathName(), "/Volumes/Data/p.txt");
    // The absolute and the volume form above do not need the preset folder and so must not make
    // it.
    EXPECT_FALSE(fs::exists(presets));
    EXPECT_EQ(File::CleanPresetFilenameFromMaxMSP("p.txt").GetFullPathName(), presets + "/p.txt");
    EXPECT_TRUE(fs::is_directory(presets)); // made on the way
    // A '~' has no special meaning here: the text is put below the preset folder as it stands,
    // which gives a folder named "~".
    EXPECT_EQ(File::CleanPresetFilenameFromMaxMSP("~/p.txt").GetFullPathName(), presets + "/~/p.txt");
}

TEST_F(FileTest, LoadFilenameFromMaxMsp)
{
    zsp::testing::ConsoleLogCapture log;
    // One name exists only in the home folder and the other in both, so that the order of the
    // search can be seen.
    WriteText(m_home / "only-in-home.txt", "h");
    WriteText(m_work / "both.txt", "w");
    WriteText(m_home / "both.txt", "h");
    fs::create_directories(m_home / "folder");

    // An empty name gives an empty File, not the exception for a file that is not found.
    EXPECT_EQ(File::LoadFilenameFromMaxMsp(""), File());
    // The working folder is searched first, so its copy wins over the one in the home folder.
    EXPECT_EQ(File::LoadFilenameFromMaxMsp("both.txt").GetFullPathName(), W + "/both.txt");
    EXPECT_EQ(File::LoadFilenameFromMaxMsp("only-in-home.txt").GetFullPathName(), H + "/only-in-home.txt");
    EXPECT_EQ(File::LoadFilenameFromMaxMsp("folder").GetFullPathName(), H + "/folder"); // folders count
    // A full path is used directly, so here the home copy is found although the working folder has
    // one of the same name.
    EXPECT_EQ(File::LoadFilenameFromMaxMsp(H + "/both.txt").GetFullPathName(), H + "/both.txt");
    try
    {
        File::LoadFilenameFromMaxMsp("nowhere.txt");
        FAIL() << "no exception";
    }
    catch (zsp::exceptions::NoSuchFile const& e)
    {
        // The message gives the name as it was asked for and not a full path, since the search
        // went through more than one folder.
        EXPECT_STREQ(e.what(), "Could not find file \"nowhere.txt\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFile");
    }
}

TEST_F(FileTest, TryToRelocate)
{
    // These files decide the answers below: a place counts only if the file is there, and
    // otherwise the result is empty.
    fs::create_directories(m_home / "Documents/Zorvo/sofa");
    WriteText(m_home / "Documents/Zorvo/sofa/x.sofa", "hrtf");
    WriteText(m_home / "Documents/Zorvo/sofa/y.sofa", "hrtf");
    WriteText(m_home / "notes.txt", "n");
    WriteText(m_work / "here.txt", "w");
    std::string const sofa = H + "/Documents/Zorvo/sofa/";

    // Paths saved on another machine are looked up on this one. "/Users/alice" or "/home/bob" is
    // replaced by the home folder; if nothing is there, the bare file name is tried in the SOFA
    // folder. So "/Users/alice/elsewhere/y.sofa" is not found below H and ends at sofa/y.sofa.
    // "/users/alice/notes.txt" keeps its prefix, and notes.txt is not in the SOFA folder, so the
    // result is empty.
    for (PathCase const& c : std::initializer_list<PathCase>{
             {"/Users/alice/Documents/Zorvo/sofa/x.sofa", sofa + "x.sofa"}, // same place under this home
             {"/Users/alice/elsewhere/y.sofa", sofa + "y.sofa"},            // the SOFA folder by name
             {"/home/bob/notes.txt", H + "/notes.txt"},
             {"/Users/alice", ""},
             {"/Users/alice/missing.txt", ""},
             {"/data/y.sofa", sofa + "y.sofa"},
             {"http://example.org/y.sofa", ""},   // a web address is left alone
             {"example.org/hrtf/y.sofa", ""},     // so is a host with a short ending
             {"a.b.info/y.sofa", sofa + "y.sofa"}, // a four-letter ending is a folder name
             {"/users/alice/notes.txt", ""},      // the prefixes are case-sensitive
             {"notes.txt", H + "/notes.txt"},     // relative: the home folder first
             {"here.txt", W + "/here.txt"},       // then the working folder
             {"~/nothing.txt", ""},
             {"nothing.txt", ""}})
        EXPECT_EQ(File::TryToRelocate(c.input).GetFullPathName(), c.expected) << c.input;
}

TEST_F(FileTest, FileExceptionsNameThePath)
{
    zsp::testing::ConsoleLogCapture log;
    // The file need not exist: the exceptions use just its path for their text.
    File const file("/data/a.txt");
    EXPECT_STREQ(zsp::exceptions::NoSuchFile(file, ZSP_HERE).what(), "Could not find file \"/data/a.txt\"");
    EXPECT_STREQ(zsp::exceptions::UnsupportedFile(file, ZSP_HERE).what(),
                 "Could not open file \"/data/a.txt\". Unsupported format?");
    zsp::exceptions::ErrorReadingFile const reading(file, ZSP_HERE);
    EXPECT_STREQ(reading.what(), "Error reading file \"/data/a.txt\"");
    // The location is that of the line that made the exception, given without the file's
    // extension.
    EXPECT_EQ(reading.GetLocation().GetFile(), "ZspFile_test");
    // Three exceptions were made and none was thrown, yet there are three entries: the log is
    // written when an exception is made. notWritten relies on this when it returns false.
    EXPECT_EQ(log.GetCalls().size(), 3u);
}
