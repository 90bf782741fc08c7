/*
 * Runs the trash, copy, clipboard and executable-path services against the real system. Tests that
 * touch the disk share a fixture that makes a fresh folder, points HOME at it and clears
 * XDG_DATA_HOME, so the home trash lies inside that folder and vanishes with it. Results are
 * checked on disk, including the info records beside trashed items. The environment belongs to the
 * whole process, so these tests cannot run side by side in threads.
 */
#include "OsServices.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

std::string ReadText(fs::path const& path)
{
    std::ifstream stream(path);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

// The temporary stream closes at the end of the statement, so the next line can read the file.
void WriteText(fs::path const& path, std::string const& text) { std::ofstream(path) << text; }

// Sets an environment variable for the scope of a test, or clears it; restores it afterwards.
class ScopedEnvironment
{
public:
    ScopedEnvironment(char const* name, std::optional<std::string> const& value) : m_name(name)
    {
        // The pointer from getenv may go stale once setenv runs, so the old value is copied.
        if (char const* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnvironment()
    {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    char const* m_name;
    std::optional<std::string> m_old;
};

// Member order matters: m_root is made first because m_home reads it. At the end the folder is
// removed, then the variables are restored in reverse order.
class OsServicesTest : public ::testing::Test
{
protected:
    OsServicesTest() = default;
    ~OsServicesTest() override { fs::remove_all(m_root); }

    static fs::path MakeRoot()
    {
        // mkdtemp replaces the X's in this very string, which is why pattern holds the real path
        // afterwards.
        std::string pattern = (fs::temp_directory_path() / "osservices-XXXXXX").string();
        char* const made = mkdtemp(pattern.data());
        EXPECT_NE(made, nullptr);
        return fs::path(pattern);
    }

    fs::path Trash() const { return m_root / ".local/share/Trash"; }

    fs::path m_root = MakeRoot();
    ScopedEnvironment m_home{"HOME", m_root.string()};
    // Were this variable set to an absolute path, HomeTrashFolder would prefer it to HOME and the
    // tests would write to a trash outside m_root.
    ScopedEnvironment m_noDataHome{"XDG_DATA_HOME", std::nullopt};
};

} // namespace

TEST_F(OsServicesTest, TrashFolderFollowsTheDataHome)
{
    EXPECT_EQ(osservices::HomeTrashFolder(), Trash().string());
    {
        ScopedEnvironment const data("XDG_DATA_HOME", "/some/data");
        EXPECT_EQ(osservices::HomeTrashFolder(), "/some/data/Trash");
    }
    {
        ScopedEnvironment const relative("XDG_DATA_HOME", "relative/data"); // ignored, as the standard asks
        EXPECT_EQ(osservices::HomeTrashFolder(), Trash().string());
    }
}

TEST_F(OsServicesTest, MovesToTheTrashWithARecordAndUniqueNames)
{
    fs::create_directories(m_root / "work dir");
    fs::path const file = m_root / "work dir" / "take 1.wav";
    WriteText(file, "first");
    ASSERT_TRUE(osservices::MoveToTrash(file.string()));
    EXPECT_FALSE(fs::exists(file));
    EXPECT_EQ(ReadText(Trash() / "files/take 1.wav"), "first");

    std::string const record = ReadText(Trash() / "info/take 1.wav.trashinfo");
    // The blank in the folder name and the one in the file name are what the record escapes;
    // m_root is expected to need no escaping.
    std::string const escapedPath = m_root.string() + "/work%20dir/take%201.wav";
    std::string const head = "[Trash Info]\nPath=" + escapedPath + "\nDeletionDate=";
    ASSERT_EQ(record.substr(0, head.size()), head) << record;
    std::string const date = record.substr(head.size());
    ASSERT_EQ(date.size(), 20u) << record; // YYYY-MM-DDThh:mm:ss and a line feed
    for (std::size_t i = 0; i < 19; ++i)
    {
        char const expected = "dddd-dd-ddTdd:dd:dd"[i];
        if (expected == 'd')
            EXPECT_TRUE(date[i] >= '0' && date[i] <= '9') << date;
        else
            EXPECT_EQ(date[i], expected) << date;
    }
    EXPECT_EQ(date.back(), '\n');

    // A second item of the same name never replaces the first.
    WriteText(file, "second");
    ASSERT_TRUE(osservices::MoveToTrash(file.string()));
    EXPECT_EQ(ReadText(Trash() / "files/take 1.wav"), "first");
    // The number follows the extension. The process remembers giving this name number 1, so it
    // looks at 2 next.
    EXPECT_EQ(ReadText(Trash() / "files/take 1.wav.2"), "second");
    EXPECT_TRUE(fs::exists(Trash() / "info/take 1.wav.2.trashinfo"));

    // An item already in files/ without a record keeps its place too.
    WriteText(Trash() / "files/orphan", "kept");
    WriteText(m_root / "orphan", "new");
    // files/orphan alone makes the name count as taken, so the search goes on to 2 without
    // reserving a record for the first name.
    ASSERT_TRUE(osservices::MoveToTrash((m_root / "orphan").string()));
    EXPECT_EQ(ReadText(Trash() / "files/orphan"), "kept");
    EXPECT_EQ(ReadText(Trash() / "files/orphan.2"), "new");
    EXPECT_FALSE(fs::exists(Trash() / "info/orphan.trashinfo"));

    // Folders move whole; a trailing slash names the folder itself.
    fs::create_directories(m_root / "folder/inner");
    // Trailing slashes are stripped first, since the name is whatever follows the last slash.
    ASSERT_TRUE(osservices::MoveToTrash((m_root / "folder").string() + "/"));
    EXPECT_TRUE(fs::is_directory(Trash() / "files/folder/inner"));
}

TEST_F(OsServicesTest, RefusesWhatItCannotTrash)
{
    EXPECT_FALSE(osservices::MoveToTrash((m_root / "missing").string()));
    EXPECT_FALSE(osservices::MoveToTrash("relative/name"));
    EXPECT_FALSE(osservices::MoveToTrash(""));
    fs::create_directories(m_root / "a");
    // The last part of the path decides, though both paths lead to existing folders: accepting
    // this one would move m_root itself.
    EXPECT_FALSE(osservices::MoveToTrash((m_root / "a/..").string()));
    EXPECT_FALSE(osservices::MoveToTrash((m_root / "a/.").string()));
    EXPECT_TRUE(fs::is_directory(m_root / "a"));

    // A trash that cannot be made: the item stays where it is.
    fs::create_directories(m_root / ".local/share");
    // With a plain file at the trash path, files/ cannot be made below it, and the call fails
    // before it touches the item.
    WriteText(Trash(), "not a folder");
    WriteText(m_root / "keep.txt", "data");
    EXPECT_FALSE(osservices::MoveToTrash((m_root / "keep.txt").string()));
    EXPECT_EQ(ReadText(m_root / "keep.txt"), "data");
}

TEST_F(OsServicesTest, CopiesFilesAndFoldersWithoutReplacing)
{
    fs::create_directories(m_root / "src/sub");
    WriteText(m_root / "src/sub/a.txt", "alpha");
    // The target is relative, so the copied link, its text unchanged, leads to the copied file and
    // not to the source.
    fs::create_symlink("sub/a.txt", m_root / "src/link");
    // Not the usual 0644, so equal bits below show that the mode was copied.
    chmod((m_root / "src/sub/a.txt").c_str(), 0640);

    ASSERT_TRUE(osservices::CopyItem((m_root / "src").string(), (m_root / "dst").string()));
    EXPECT_EQ(ReadText(m_root / "dst/sub/a.txt"), "alpha");
    EXPECT_TRUE(fs::is_symlink(m_root / "dst/link"));
    EXPECT_EQ(fs::read_symlink(m_root / "dst/link"), "sub/a.txt");
    EXPECT_EQ(fs::status(m_root / "dst/sub/a.txt").permissions() & fs::perms::all,
              fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);

    ASSERT_TRUE(osservices::CopyItem((m_root / "src/sub/a.txt").string(), (m_root / "b.txt").string()));
    EXPECT_EQ(ReadText(m_root / "b.txt"), "alpha");

    EXPECT_FALSE(osservices::CopyItem((m_root / "src/sub/a.txt").string(), (m_root / "b.txt").string()));
    EXPECT_FALSE(osservices::CopyItem((m_root / "nothing").string(), (m_root / "c.txt").string()));
    EXPECT_FALSE(osservices::CopyItem((m_root / "b.txt").string(), (m_root / "no/such/folder/c.txt").string()));
    EXPECT_FALSE(fs::exists(m_root / "no"));
    EXPECT_TRUE(osservices::ItemExists((m_root / "dst/link").string()));
    EXPECT_FALSE(osservices::ItemExists(""));
}

TEST(OsServices, ExecutablePathAndClipboard)
{
    std::string const path = osservices::ExecutablePath();
    ASSERT_FALSE(path.empty());
    EXPECT_EQ(path.front(), '/');
    // This is the name of the test binary: renaming its build target breaks the line.
    EXPECT_EQ(fs::path(path).filename(), "osservices_tests");

    osservices::SetClipboardText("a \xc3\xa9 b");
    EXPECT_EQ(osservices::GetClipboardText(), "a \xc3\xa9 b");
    osservices::AutoreleasePool const pool; // a scope without effect
}

TEST_F(OsServicesTest, KeepsACopyOfAFileAboutToBeReplaced)
{
    fs::path const file = m_root / "room.txt";
    WriteText(file, "earlier");
    ::chmod(file.c_str(), 0600);
    std::string trashed, reason;
    ASSERT_TRUE(osservices::KeepCopyInTrash(file.string(), trashed, reason)) << reason;
    EXPECT_EQ(trashed, (Trash() / "files/room.txt").string());
    EXPECT_EQ(ReadText(file), "earlier"); // still there
    EXPECT_EQ(ReadText(trashed), "earlier");
    EXPECT_TRUE(fs::exists(Trash() / "info/room.txt.trashinfo"));
    osservices::WithdrawFromTrash(trashed);
    EXPECT_FALSE(fs::exists(trashed));
    EXPECT_FALSE(fs::exists(Trash() / "info/room.txt.trashinfo"));

    // Only regular files; a home folder that does not exist is never made.
    fs::create_directories(m_root / "folder");
    EXPECT_FALSE(osservices::KeepCopyInTrash((m_root / "folder").string(), trashed, reason));
    EXPECT_NE(reason.find("not a regular file"), std::string::npos) << reason;
    // Takes over from the fixture's HOME until the test ends; with XDG_DATA_HOME clear, the trash
    // depends on HOME alone.
    ScopedEnvironment const gone("HOME", (m_root / "gone").string());
    EXPECT_FALSE(osservices::KeepCopyInTrash(file.string(), trashed, reason));
    // Compared whole, because a further place tried would have added its own reason after a
    // semicolon.
    EXPECT_EQ(reason, "the home folder " + (m_root / "gone").string() + " does not exist");
    EXPECT_FALSE(fs::exists(m_root / "gone"));
}

// A name as long as the system takes keeps going to the trash, cut to fit its record ("NAME" and
// ".trashinfo" within 255 bytes) at a character, its extension kept; and the plain last-resort
// folder gives the next free name whatever is there.
TEST_F(OsServicesTest, LongNamesAndManyVersionsStillFindAName)
{
    // 81 characters of three bytes and ".txt" make 247 bytes, while ".trashinfo" leaves 245 of the
    // 255. Keeping the extension leaves 241 for the stem, which falls inside a character, so the
    // cut moves back to 240.
    std::string cjk;
    for (int i = 0; i < 81; ++i)
        cjk += "\xe9\x9f\xb3";
    for (std::string const& name : {std::string(255, 'n'), cjk + ".txt"})
    {
        std::vector<std::string> items;
        for (int version = 1; version <= 3; ++version)
        {
            WriteText(m_root / name, "version " + std::to_string(version));
            ASSERT_TRUE(osservices::MoveToTrash((m_root / name).string())) << name.size() << " bytes, " << version;
        }
        // Both names share one trash; the first three bytes, a whole character in the second name,
        // tell their items apart.
        for (auto const& entry : fs::directory_iterator(Trash() / "files"))
            if (entry.path().filename().string().substr(0, 3) == name.substr(0, 3))
                items.push_back(entry.path().filename().string());
        ASSERT_EQ(items.size(), 3u) << name.size();
        for (std::string const& item : items)
        {
            EXPECT_LE(item.size() + std::string(".trashinfo").size(), 255u) << item;
            EXPECT_TRUE(fs::exists(Trash() / "info" / (item + ".trashinfo"))) << item;
            if (name.back() == 't')
            {
                EXPECT_NE(item.find(".txt"), std::string::npos) << item;
            }
        }
    }

    fs::path const plain = m_root / ".Trash";
    fs::create_directories(plain);
    // The call makes nothing on disk but remembers number 1 for this name, which is where the next
    // search starts.
    EXPECT_EQ(osservices::FreeTrashName(plain.string(), "take.wav"), (plain / "take.wav").string());
    WriteText(plain / "take.wav", "1");
    for (int version = 2; version <= 40; ++version)
        WriteText(plain / ("take.wav." + std::to_string(version)), "n");
    // From 1 the steps double over 2, 4, 8, 16 and 32 to 64, the first free one. Halving then
    // tries 48, 40, 44, 42 and 41, which leaves 41, right after the taken 40.
    EXPECT_EQ(osservices::FreeTrashName(plain.string(), "take.wav"), (plain / "take.wav.41").string());
}
