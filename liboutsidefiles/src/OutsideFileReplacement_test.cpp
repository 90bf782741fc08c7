#include "outsidefiles.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <grp.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <sys/xattr.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

std::string readFile(fs::path const& path)
{
    std::ifstream stream(path, std::ios::binary);
    std::ostringstream text;
    text << stream.rdbuf();
    return text.str();
}

void writeFile(fs::path const& path, std::string const& bytes, mode_t mode)
{
    std::ofstream(path, std::ios::binary) << bytes;
    ::chmod(path.c_str(), mode);
}

mode_t modeOf(fs::path const& path)
{
    struct stat info{};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_mode & 07777 : 0;
}

// The names in a folder, hidden ones included.
std::vector<std::string> namesIn(fs::path const& folder)
{
    std::vector<std::string> names;
    std::error_code ignored;
    for (auto const& entry : fs::directory_iterator(folder, ignored))
        names.push_back(entry.path().filename().string());
    return names;
}

class ScopedVariable
{
public:
    ScopedVariable(char const* name, std::optional<std::string> const& value) : name_(name)
    {
        if (char const* old = std::getenv(name))
            old_ = old;
        if (value)
            ::setenv(name, value->c_str(), 1);
        else
            ::unsetenv(name);
    }
    ~ScopedVariable()
    {
        if (old_)
            ::setenv(name_, old_->c_str(), 1);
        else
            ::unsetenv(name_);
    }
    ScopedVariable(ScopedVariable const&) = delete;
    ScopedVariable& operator=(ScopedVariable const&) = delete;

private:
    char const* name_;
    std::optional<std::string> old_;
};

// A folder per test (the files written, in "work") with its own home, so that the trash the
// writer fills is the test's.
class ReplacementTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::string pattern = (fs::temp_directory_path() / "replacement-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        root_ = pattern;
        fs::create_directories(work());
        fs::create_directories(root_ / "home");
        home_.emplace("HOME", (root_ / "home").string());
        dataHome_.emplace("XDG_DATA_HOME", std::nullopt);
    }
    void TearDown() override
    {
        for (auto it = mounted_.rbegin(); it != mounted_.rend(); ++it)
            ::umount2(it->c_str(), MNT_DETACH);
        for (fs::path const& path : attributed_)
            changeAttributes(path, 0, FS_IMMUTABLE_FL | FS_APPEND_FL);
        std::error_code ignored;
        for (auto const& entry : fs::recursive_directory_iterator(root_, ignored))
            if (!entry.is_symlink())
                ::chmod(entry.path().c_str(), 0700);
        fs::remove_all(root_, ignored);
    }
    fs::path work() const { return root_ / "work"; }
    fs::path trashed(std::string const& name) const { return root_ / "home/.local/share/Trash/files" / name; }
    // No temporary left beside the target (a hidden name ending in "~" and four hexadecimal
    // digits).
    static bool looksTemporary(std::string const& name)
    {
        std::size_t const n = name.size();
        return n >= 6 && name[0] == '.' && name[n - 5] == '~' &&
               std::all_of(name.end() - 4, name.end(), [](char c) { return std::isxdigit(static_cast<unsigned char>(c)); });
    }
    void expectNoTemporaryIn(fs::path const& folder) const
    {
        for (std::string const& name : namesIn(folder))
            EXPECT_FALSE(looksTemporary(name) || name.find(".part") != std::string::npos)
                << name << " left in " << folder;
    }

    // Sets or clears file attributes (chattr); false where the file system has none.
    static bool changeAttributes(fs::path const& path, int set, int clear)
    {
        int const descriptor = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
        int flags = 0;
        bool const changed = descriptor >= 0 && ::ioctl(descriptor, FS_IOC_GETFLAGS, &flags) == 0 &&
                             (flags = (flags | set) & ~clear, ::ioctl(descriptor, FS_IOC_SETFLAGS, &flags) == 0);
        if (descriptor >= 0)
            ::close(descriptor);
        return changed;
    }
    bool addAttributes(fs::path const& path, int flags)
    {
        attributed_.push_back(path);
        return changeAttributes(path, flags, 0);
    }
    // A small file system of its own at `where` (root only, as in CI); false where none can be
    // mounted.
    bool mountSmall(fs::path const& where, std::string const& size)
    {
        fs::create_directories(where);
        if (::mount("tmpfs", where.c_str(), "tmpfs", 0, ("size=" + size).c_str()) != 0)
            return false;
        mounted_.push_back(where);
        return true;
    }
    // Takes every free block of the file system that holds `file`.
    static void fillUp(fs::path const& file)
    {
        std::FILE* f = std::fopen(file.c_str(), "wb");
        if (f == nullptr)
            return;
        std::setvbuf(f, nullptr, _IONBF, 0);
        std::string const block(4096, 'x');
        while (std::fwrite(block.data(), 1, block.size(), f) == block.size())
        {
        }
        std::fclose(f);
    }
    // The temporaries of the target named `name` in `folder`.
    static std::vector<std::string> temporariesOf(fs::path const& folder, std::string const& name)
    {
        std::vector<std::string> found;
        for (std::string const& entry : namesIn(folder))
            if (outside::IsTemporaryOf(entry, name))
                found.push_back(entry);
        std::sort(found.begin(), found.end());
        return found;
    }

    fs::path root_;
    std::vector<fs::path> attributed_;
    std::vector<fs::path> mounted_;
    std::optional<ScopedVariable> home_;
    std::optional<ScopedVariable> dataHome_;
};

// One case of the table: what stands at the name before the write, and what the write must do.
struct Case
{
    char const* what;
    std::function<fs::path(fs::path const& work)> arrange; // returns the path written
    char const* refusal;                                   // empty: the write succeeds
};

TEST_F(ReplacementTest, ReplacesOrRefusesEachKindOfTarget)
{
    // A descriptor's pipe, as /dev/stdout is when the output is piped: its link in /proc holds no
    // path ("pipe:[1234]").
    int pipe[2] = {-1, -1};
    ASSERT_EQ(::pipe(pipe), 0);
    Case const cases[] = {
        {"an earlier file", [](fs::path const& w) { writeFile(w / "a.txt", "earlier", 0644); return w / "a.txt"; }, ""},
        {"a private file", [](fs::path const& w) { writeFile(w / "p.txt", "earlier", 0600); return w / "p.txt"; }, ""},
        {"a protected file",
         [](fs::path const& w) { writeFile(w / "r.txt", "earlier", 0444); return w / "r.txt"; },
         "cannot be written: Permission denied (it is write-protected: mode 444)"},
        {"a read-only folder",
         [](fs::path const& w) {
             fs::create_directory(w / "ro");
             writeFile(w / "ro/a.txt", "earlier", 0644);
             ::chmod((w / "ro").c_str(), 0555);
             return w / "ro/a.txt";
         },
         "cannot be written: Permission denied (its folder "},
        {"a fifo",
         [](fs::path const& w) { ::mkfifo((w / "pipe").c_str(), 0644); return w / "pipe"; },
         "is a named pipe (fifo), not a file"},
        {"a device", [](fs::path const&) { return fs::path("/dev/null"); }, "is a character device, not a file"},
        {"a link to a device",
         [](fs::path const& w) { fs::create_symlink("/dev/full", w / "full"); return w / "full"; },
         "is a character device, not a file (it leads to \"/dev/full\")"},
        {"a link to a descriptor's pipe",
         [&pipe](fs::path const& w) {
             fs::create_symlink("/proc/self/fd/" + std::to_string(pipe[1]), w / "stdout");
             return w / "stdout";
         },
         "is a named pipe (fifo), not a file (it leads to \"/proc/self/fd/"},
        {"a folder", [](fs::path const& w) { fs::create_directory(w / "d"); return w / "d"; }, "is a folder, not a file"},
        {"a path under a file",
         [](fs::path const& w) { writeFile(w / "plain", "x", 0644); return w / "plain/a.txt"; },
         "cannot be written: Not a directory ("},
        {"a missing folder",
         [](fs::path const& w) { return w / "nowhere/a.txt"; },
         "cannot be written: No such file or directory (the folder "},
        {"a loop of links",
         [](fs::path const& w) {
             fs::create_symlink(w / "loop2", w / "loop1");
             fs::create_symlink(w / "loop1", w / "loop2");
             return w / "loop1";
         },
         "cannot be written: Too many levels of symbolic links"},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::path const path = c.arrange(work());
        std::error_code ignored;
        bool const hadFile = fs::is_regular_file(path, ignored);
        mode_t const mode = modeOf(path);
        std::string error;
        bool const written = outside::WriteWhole(path.string(), "new content\n", error);
        if (*c.refusal == 0)
        {
            ASSERT_TRUE(written) << error;
            EXPECT_EQ(readFile(path), "new content\n");
            EXPECT_EQ(modeOf(path), mode);
            EXPECT_EQ(readFile(trashed(path.filename().string())), "earlier");
        }
        else
        {
            EXPECT_FALSE(written);
            EXPECT_NE(error.find(c.refusal), std::string::npos) << error;
            EXPECT_EQ(error.rfind("\"" + path.string() + "\"", 0), 0u) << error;
            if (hadFile)
            {
                EXPECT_EQ(readFile(path), "earlier");
                EXPECT_EQ(modeOf(path), mode);
            }
        }
        expectNoTemporaryIn(path.parent_path());
    }
    EXPECT_FALSE(fs::exists(work() / "plain.txt"));
    ::close(pipe[0]);
    ::close(pipe[1]);
}

TEST_F(ReplacementTest, ANewFileTakesTheUmask)
{
    for (mode_t const mask : {mode_t(022), mode_t(077)})
    {
        mode_t const old = ::umask(mask);
        fs::path const path = work() / ("new" + std::to_string(mask));
        std::string error;
        EXPECT_TRUE(outside::WriteWhole(path.string(), "x", error)) << error;
        ::umask(old);
        EXPECT_EQ(modeOf(path), 0666 & ~mask);
        EXPECT_FALSE(fs::exists(trashed(path.filename().string())));
    }
}

TEST_F(ReplacementTest, LinksAreWrittenThrough)
{
    fs::create_directory(work() / "elsewhere");
    writeFile(work() / "elsewhere/real.txt", "earlier", 0640);
    fs::create_symlink("elsewhere/real.txt", work() / "link.txt"); // relative to the link's folder
    fs::create_symlink(work() / "elsewhere/new.txt", work() / "dangling.txt");
    writeFile(work() / "shared.txt", "earlier", 0644);
    fs::create_hard_link(work() / "shared.txt", work() / "other-name.txt");

    std::string error;
    ASSERT_TRUE(outside::WriteWhole((work() / "link.txt").string(), "through", error)) << error;
    EXPECT_TRUE(fs::is_symlink(work() / "link.txt"));
    EXPECT_EQ(readFile(work() / "elsewhere/real.txt"), "through");
    EXPECT_EQ(modeOf(work() / "elsewhere/real.txt"), 0640);
    EXPECT_EQ(readFile(trashed("real.txt")), "earlier");

    // A link to nothing yet: the file it names is made.
    ASSERT_TRUE(outside::WriteWhole((work() / "dangling.txt").string(), "made", error)) << error;
    EXPECT_TRUE(fs::is_symlink(work() / "dangling.txt"));
    EXPECT_EQ(readFile(work() / "elsewhere/new.txt"), "made");

    // A hard link is replaced at the name written; the other name keeps the earlier content.
    ASSERT_TRUE(outside::WriteWhole((work() / "shared.txt").string(), "split", error)) << error;
    EXPECT_EQ(readFile(work() / "shared.txt"), "split");
    EXPECT_EQ(readFile(work() / "other-name.txt"), "earlier");
    expectNoTemporaryIn(work());
    expectNoTemporaryIn(work() / "elsewhere");
}

TEST_F(ReplacementTest, TheTrashKeepsEveryEarlierVersion)
{
    fs::path const path = work() / "take.txt";
    std::string error;
    for (char const* version : {"one", "two", "three"})
        ASSERT_TRUE(outside::WriteWhole(path.string(), version, error)) << error;
    EXPECT_EQ(readFile(path), "three");
    EXPECT_EQ(readFile(trashed("take.txt")), "one");
    EXPECT_EQ(readFile(trashed("take.txt.2")), "two");
    std::string const record = readFile(root_ / "home/.local/share/Trash/info/take.txt.2.trashinfo");
    EXPECT_NE(record.find("Path=" + path.string()), std::string::npos) << record;

    // Replaced outright, on request.
    ASSERT_TRUE(outside::WriteWhole(path.string(), "four", error, outside::Earlier::Replaced)) << error;
    EXPECT_EQ(readFile(path), "four");
    EXPECT_FALSE(fs::exists(trashed("take.txt.3")));
}

// Where the home trash cannot take an earlier version, the plain folder "~/.Trash" does; where
// nothing can, the file is not replaced.
TEST_F(ReplacementTest, AnEarlierVersionTheTrashCannotTakeGoesToTheLastResort)
{
    fs::path const path = work() / "kept.txt";
    writeFile(path, "earlier", 0644);
    writeFile(root_ / "not-a-folder", "x", 0644);
    ScopedVariable const data("XDG_DATA_HOME", (root_ / "not-a-folder").string());
    std::string error;
    ASSERT_TRUE(outside::WriteWhole(path.string(), "new", error)) << error;
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(root_ / "home/.Trash/kept.txt"), "earlier");

    fs::rename(root_ / "home/.Trash", root_ / "home/moved");
    writeFile(root_ / "home/.Trash", "not a folder either", 0644);
    EXPECT_FALSE(outside::WriteWhole(path.string(), "newer", error));
    EXPECT_NE(error.find("was not replaced: its earlier version cannot be put in the trash ("), std::string::npos)
        << error;
    EXPECT_NE(error.find((root_ / "not-a-folder/Trash/files").string() + ": Not a directory; " +
                         (root_ / "home/.Trash").string() + ": "),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("the earlier file is kept unchanged"), std::string::npos) << error;
    EXPECT_EQ(readFile(path), "new");
    expectNoTemporaryIn(work());
}

// A relative name is the working folder's file: its earlier version reaches the trash (which
// records absolute paths only) like any other, and a commit after the working folder changed
// still replaces that file.
TEST_F(ReplacementTest, ARelativeNameIsTheWorkingFoldersFile)
{
    fs::path const before = fs::current_path();
    fs::current_path(work());
    std::string error;
    bool const first = outside::WriteWhole("relative.txt", "one", error);
    bool const second = first && outside::WriteWhole("relative.txt", "two", error);
    outside::Replacement replacement;
    bool const begun = second && replacement.Begin("relative.txt", error);
    fs::current_path(root_);
    bool const committed = begun && replacement.Write("three", 5, error) && replacement.Commit(error);
    fs::current_path(before);
    ASSERT_TRUE(committed) << error;
    EXPECT_EQ(replacement.Target(), (work() / "relative.txt").string());
    EXPECT_EQ(readFile(work() / "relative.txt"), "three");
    EXPECT_EQ(readFile(trashed("relative.txt")), "one");
    EXPECT_EQ(readFile(trashed("relative.txt.2")), "two");
    EXPECT_FALSE(fs::exists(root_ / "relative.txt"));
    expectNoTemporaryIn(work());
}

TEST_F(ReplacementTest, AStreamingWriterCommitsOrAbandons)
{
    fs::path const path = work() / "render.wav";
    writeFile(path, "earlier", 0644);
    {
        outside::Replacement replacement;
        std::string error;
        ASSERT_TRUE(replacement.Begin(path.string(), error)) << error;
        EXPECT_TRUE(replacement.ReplacesAFile());
        ASSERT_EQ(::write(replacement.Descriptor(), "half", 4), 4);
        EXPECT_EQ(readFile(path), "earlier"); // nothing shows before the commit
        // Dropped without a commit: abandoned.
    }
    EXPECT_EQ(readFile(path), "earlier");
    expectNoTemporaryIn(work());

    outside::Replacement replacement;
    std::string error;
    ASSERT_TRUE(replacement.Begin(path.string(), error)) << error;
    ASSERT_EQ(::write(replacement.Descriptor(), "RIFF....", 8), 8);
    ASSERT_EQ(::pwrite(replacement.Descriptor(), "0123", 4, 4), 4); // a header completed at the end
    std::string const failure = replacement.Failure(ENOSPC);
    EXPECT_EQ(failure, "\"" + path.string() +
                           "\" cannot be written: No space left on device (the earlier file is kept unchanged)");
    EXPECT_EQ(readFile(path), "earlier");

    ASSERT_TRUE(replacement.Begin(path.string(), error)) << error;
    ASSERT_EQ(::write(replacement.Descriptor(), "complete", 8), 8);
    ASSERT_TRUE(replacement.Commit(error)) << error;
    EXPECT_EQ(readFile(path), "complete");
    EXPECT_EQ(replacement.TrashedAs(), trashed("render.wav").string());
    expectNoTemporaryIn(work());
}

TEST_F(ReplacementTest, AnOversizedWriteKeepsTheEarlierFile)
{
    // The process's file-size limit stands in for a full disk (the mounted case is below).
    fs::path const path = work() / "big.txt";
    writeFile(path, "earlier", 0600);
    struct sigaction ignore{}, previous{};
    ignore.sa_handler = SIG_IGN;
    ::sigaction(SIGXFSZ, &ignore, &previous);
    rlimit old{};
    ::getrlimit(RLIMIT_FSIZE, &old);
    rlimit small = old;
    small.rlim_cur = 4096;
    ::setrlimit(RLIMIT_FSIZE, &small);
    std::string error;
    bool const written = outside::WriteWhole(path.string(), std::string(10000, 'x'), error);
    ::setrlimit(RLIMIT_FSIZE, &old);
    ::sigaction(SIGXFSZ, &previous, nullptr);
    EXPECT_FALSE(written);
    EXPECT_NE(error.find("cannot be written: File too large (the earlier file is kept unchanged)"), std::string::npos)
        << error;
    EXPECT_EQ(readFile(path), "earlier");
    EXPECT_EQ(modeOf(path), 0600);
    expectNoTemporaryIn(work());
}

TEST_F(ReplacementTest, AFullFileSystemKeepsTheEarlierFile)
{
    fs::path const disk = work() / "disk";
    fs::create_directory(disk);
    if (::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=64k") != 0)
        GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno)
                     << "): the tests run as root in CI";
    struct Unmount
    {
        fs::path where;
        ~Unmount() { ::umount2(where.c_str(), MNT_DETACH); }
    } const unmount{disk};
    fs::path const path = disk / "room.txt";
    writeFile(path, "earlier", 0644);
    std::string error;
    EXPECT_FALSE(outside::WriteWhole(path.string(), std::string(256 * 1024, 'x'), error));
    EXPECT_NE(error.find("cannot be written: No space left on device (the earlier file is kept unchanged)"),
              std::string::npos)
        << error;
    EXPECT_EQ(readFile(path), "earlier");
    expectNoTemporaryIn(disk);
    // What fits is written, and the earlier version reaches the trash on another file system as
    // a copy.
    ASSERT_TRUE(outside::WriteWhole(path.string(), "fits", error)) << error;
    EXPECT_EQ(readFile(path), "fits");
    EXPECT_EQ(readFile(trashed("room.txt")), "earlier");
}

TEST_F(ReplacementTest, CheckingANameBeforeItsExtensionIsAdded)
{
    std::string error;
    EXPECT_TRUE(outside::CheckWriteTarget((work() / "new").string(), error)) << error;
    writeFile(work() / "plain", "x", 0644);
    EXPECT_TRUE(outside::CheckWriteTarget((work() / "plain").string(), error)) << error;
    EXPECT_TRUE(outside::CheckWriteTarget((work() / "nowhere/new").string(), error)) << error;
    EXPECT_FALSE(outside::CheckWriteTarget("/dev/full", error));
    EXPECT_EQ(error, "\"/dev/full\" is a character device, not a file");
    EXPECT_FALSE(outside::CheckWriteTarget(work().string(), error));
    EXPECT_NE(error.find("is a folder, not a file"), std::string::npos) << error;
}

// ---- the temporary ----

// 81 characters of three bytes each and ".txt": 247 bytes, as a name in CJK script.
std::string const kLongCjkName = [] {
    std::string name;
    for (int i = 0; i < 81; ++i)
        name += "\xe9\x9f\xb3";
    return name + ".txt";
}();

TEST_F(ReplacementTest, TheTemporaryIsHiddenAndNoLongerThanItsTarget)
{
    for (std::string const& name : {std::string("a"), std::string("a.txt"), std::string("12345678"),
                                    std::string("take-001.wav"), std::string("fourteen-bytes"),
                                    std::string("a-name-of-twenty-byt"), std::string(255, 'n'), kLongCjkName})
    {
        SCOPED_TRACE(name.size());
        for (unsigned const slot : {0u, 1u, 255u})
        {
            std::string const temporary = outside::detail::TemporaryName(name, slot);
            EXPECT_EQ(temporary.front(), '.');
            EXPECT_TRUE(looksTemporary(temporary)) << temporary;
            EXPECT_LE(temporary.size(), std::max<std::size_t>(name.size(), std::min<std::size_t>(name.size() + 6, 14)));
            if (name.size() >= 14)
            {
                EXPECT_LE(temporary.size(), name.size());
            }
            EXPECT_TRUE(outside::IsTemporaryOf(temporary, name));
            EXPECT_FALSE(outside::IsTemporaryOf(temporary, name + "2"));
            EXPECT_FALSE(outside::IsTemporaryOf(name, name));
        }
    }
    // The examples of the page.
    EXPECT_EQ(outside::detail::TemporaryName("take-001.wav", 0), ".take-001~3700");
    EXPECT_EQ(outside::detail::TemporaryName("autumn-session.txt", 0), ".autumn-sessi~6200");
    EXPECT_EQ(outside::detail::TemporaryName("out.wav", 0), ".out.wav~3d00");
    // The start of a name in CJK script keeps whole characters.
    std::string const temporary = outside::detail::TemporaryName(kLongCjkName, 0);
    EXPECT_EQ((temporary.size() - 6) % 3, 0u) << temporary;
    EXPECT_EQ(temporary.compare(1, temporary.size() - 6, kLongCjkName, 0, temporary.size() - 6), 0);

    // Beside its target, while it is written.
    writeFile(work() / "take-001.wav", "earlier", 0644);
    outside::Replacement replacement;
    std::string error;
    ASSERT_TRUE(replacement.Begin((work() / "take-001.wav").string(), error)) << error;
    fs::path const written = replacement.TemporaryPath();
    EXPECT_EQ(written.parent_path(), work());
    EXPECT_TRUE(outside::IsTemporaryOf(written.filename().string(), "take-001.wav")) << written;
    EXPECT_TRUE(fs::is_regular_file(written));
    ASSERT_TRUE(replacement.Write("new", 3, error)) << error;
    ASSERT_TRUE(replacement.Commit(error)) << error;
    EXPECT_TRUE(replacement.TemporaryPath().empty());
    EXPECT_FALSE(fs::exists(written));
    EXPECT_EQ(readFile(work() / "take-001.wav"), "new");
}

// Every path the system takes (up to 4095 bytes) is saved, again and again, whatever the length
// of its name, and so is every name up to 255 bytes; the earlier versions reach the trash.
TEST_F(ReplacementTest, TheLongestPathsAndNamesAreSavedAgain)
{
    struct Target
    {
        std::size_t pathLength;
        std::size_t nameLength;
    };
    for (Target const target : {Target{4090, 100}, Target{4095, 120}, Target{4091, 5}, Target{4095, 1}})
    {
        SCOPED_TRACE(std::to_string(target.pathLength) + " bytes, a name of " + std::to_string(target.nameLength));
        fs::path folder = work() / std::to_string(target.pathLength * 1000 + target.nameLength);
        std::size_t const folderLength = target.pathLength - 1 - target.nameLength;
        while (folder.string().size() < folderLength)
            folder /= std::string(std::min<std::size_t>(200, folderLength - folder.string().size() - 1), 'd');
        ASSERT_EQ(folder.string().size(), folderLength);
        fs::create_directories(folder);
        std::string const name = std::string(target.nameLength - std::min<std::size_t>(target.nameLength, 4), 'f') +
                                 std::string(".txt").substr(4 - std::min<std::size_t>(target.nameLength, 4));
        fs::path const path = folder / name;
        ASSERT_EQ(path.string().size(), target.pathLength);
        std::string error;
        for (char const* version : {"one", "two", "three"})
            ASSERT_TRUE(outside::WriteWhole(path.string(), version, error)) << error;
        EXPECT_EQ(readFile(path), "three");
        expectNoTemporaryIn(folder);
    }

    for (std::string const& name : {std::string(250, 'x') + ".txt", std::string(251, 'y') + ".txt", kLongCjkName})
    {
        SCOPED_TRACE(name.size());
        fs::path const path = work() / name;
        std::vector<std::string> trashedAs;
        for (int version = 1; version <= 5; ++version)
        {
            outside::Replacement replacement;
            std::string error;
            ASSERT_TRUE(replacement.Begin(path.string(), error)) << error;
            std::string const text = "version " + std::to_string(version);
            ASSERT_TRUE(replacement.Write(text.data(), text.size(), error)) << error;
            ASSERT_TRUE(replacement.Commit(error)) << error;
            if (version > 1)
                trashedAs.push_back(replacement.TrashedAs());
        }
        EXPECT_EQ(readFile(path), "version 5");
        ASSERT_EQ(trashedAs.size(), 4u);
        for (std::size_t i = 0; i < trashedAs.size(); ++i)
        {
            fs::path const item(trashedAs[i]);
            std::string const itemName = item.filename().string();
            EXPECT_EQ(readFile(item), "version " + std::to_string(i + 1)) << itemName;
            EXPECT_LE(itemName.size() + std::strlen(".trashinfo"), 255u) << itemName;
            std::string const record = readFile(root_ / "home/.local/share/Trash/info" / (itemName + ".trashinfo"));
            EXPECT_NE(record.find("Path="), std::string::npos) << itemName;
            // Cut where needed, but at a character and with its extension.
            EXPECT_NE(itemName.find(".txt"), std::string::npos) << itemName;
            if (name == kLongCjkName)
            {
                EXPECT_EQ(itemName.find(".txt") % 3, 0u) << itemName;
            }
        }
        expectNoTemporaryIn(work());
    }
}

// A writer killed while it writes leaves its temporary (under the name stated), the file's
// content so far; it stays while later writes of the same target begin, fail or are abandoned, and
// goes (said in RemovedTemporaries and to the removal notice) when one of them puts a complete
// new file in place. A temporary whose writer still runs is left alone.
pid_t killedWhileWriting(fs::path const& target, std::size_t bytes)
{
    pid_t const child = ::fork();
    if (child == 0)
    {
        outside::Replacement replacement;
        std::string error;
        std::string const content(bytes, 'r');
        if (replacement.Begin(target.string(), error, outside::Earlier::Replaced))
            (void)replacement.Write(content.data(), content.size(), error);
        ::kill(::getpid(), SIGKILL);
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL);
    return child;
}

std::vector<std::string> g_noticed;
void noteRemoval(outside::RemovedTemporary const& removed) { g_noticed.push_back(outside::RemovalLine(removed)); }

TEST_F(ReplacementTest, KilledWritersTemporariesGoWhenTheirFileIsWrittenWhole)
{
    fs::path const path = work() / "render.wav";
    writeFile(path, "earlier", 0644);
    killedWhileWriting(path, 1000);
    killedWhileWriting(work() / "other.wav", 10);
    std::vector<std::string> const left = temporariesOf(work(), "render.wav");
    ASSERT_EQ(left.size(), 1u);
    EXPECT_EQ(fs::file_size(work() / left[0]), 1000u);
    EXPECT_EQ(readFile(path), "earlier");

    // Writes that begin, fail or are abandoned leave it where it is.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        outside::Replacement abandoned;
        std::string error;
        ASSERT_TRUE(abandoned.Begin(path.string(), error, outside::Earlier::Replaced)) << error;
        EXPECT_NE(fs::path(abandoned.TemporaryPath()).filename(), left[0]);
        ASSERT_TRUE(abandoned.Write("half", 4, error)) << error;
        if (attempt == 0)
            abandoned.Abandon();
        else
            (void)abandoned.Failure(ENOSPC);
        EXPECT_TRUE(abandoned.RemovedTemporaries().empty());
        EXPECT_EQ(temporariesOf(work(), "render.wav"), left);
    }

    // A complete new file removes it, not the temporary of a writer that runs.
    g_noticed.clear();
    outside::SetRemovalNotice(noteRemoval);
    outside::Replacement live;
    std::string error;
    ASSERT_TRUE(live.Begin(path.string(), error, outside::Earlier::Replaced)) << error;
    outside::Replacement second;
    ASSERT_TRUE(second.Begin(path.string(), error, outside::Earlier::Replaced)) << error;
    EXPECT_NE(second.TemporaryPath(), live.TemporaryPath());
    EXPECT_EQ(temporariesOf(work(), "render.wav").size(), 3u);
    ASSERT_TRUE(second.Write("second", 6, error) && second.Commit(error)) << error;
    outside::SetRemovalNotice(nullptr);
    ASSERT_EQ(second.RemovedTemporaries().size(), 1u);
    EXPECT_EQ(second.RemovedTemporaries()[0].path, (work() / left[0]).string());
    EXPECT_EQ(second.RemovedTemporaries()[0].bytes, 1000u);
    EXPECT_EQ(g_noticed, std::vector<std::string>{"removed \"" + (work() / left[0]).string() +
                                                  "\" left by an earlier write that did not end (1000 bytes)"});
    EXPECT_EQ(temporariesOf(work(), "render.wav"),
              std::vector<std::string>{fs::path(live.TemporaryPath()).filename().string()});
    ASSERT_TRUE(live.Write("live", 4, error) && live.Commit(error)) << error;
    EXPECT_TRUE(live.RemovedTemporaries().empty());
    EXPECT_EQ(readFile(path), "live");
    EXPECT_TRUE(temporariesOf(work(), "render.wav").empty());
    // The record of whose temporary it was does not stay with the file.
    char value[64];
    EXPECT_LT(::getxattr(path.c_str(), outside::kTemporaryRecord, value, sizeof value), 0);

    // Another file's temporary waits for a write of that file.
    ASSERT_EQ(temporariesOf(work(), "other.wav").size(), 1u);
    ASSERT_TRUE(outside::WriteWhole((work() / "other.wav").string(), "other", error)) << error;
    EXPECT_TRUE(temporariesOf(work(), "other.wav").empty());
    expectNoTemporaryIn(work());
}

// Names that start alike share the form of their temporaries, one in 256 under the same two
// digits ("session-take-006.wav" and "session-take-015.wav": ".session-take-0~8bNN"): a write of
// one never removes what a killed write of the other left. Without a record of its target (a
// file system without extended attributes), a temporary is removed only where its name holds its
// target's whole name.
TEST_F(ReplacementTest, ATemporaryIsRemovedOnlyByAWriteOfItsOwnFile)
{
    std::string const first = "session-take-006.wav", second = "session-take-015.wav";
    ASSERT_EQ(outside::detail::TemporaryName(first, 0), outside::detail::TemporaryName(second, 0));
    ASSERT_EQ(outside::detail::TemporaryName(first, 0), ".session-take-0~8b00");
    killedWhileWriting(work() / first, 2000);
    std::vector<std::string> const left = temporariesOf(work(), first);
    ASSERT_EQ(left.size(), 1u);
    char recorded[64] = {};
    ASSERT_GT(::getxattr((work() / left[0]).c_str(), outside::kTemporaryRecord, recorded, sizeof recorded), 0)
        << "this file system keeps no extended attributes";
    EXPECT_EQ(std::string(recorded), first);

    std::string error;
    for (int time = 0; time < 2; ++time)
    {
        outside::Replacement other;
        ASSERT_TRUE(other.Begin((work() / second).string(), error)) << error;
        ASSERT_TRUE(other.Write("second", 6, error) && other.Commit(error)) << error;
        EXPECT_TRUE(other.RemovedTemporaries().empty());
        ASSERT_TRUE(fs::exists(work() / left[0]));
        EXPECT_EQ(fs::file_size(work() / left[0]), 2000u);
    }
    outside::Replacement own;
    ASSERT_TRUE(own.Begin((work() / first).string(), error)) << error;
    ASSERT_TRUE(own.Write("first", 5, error) && own.Commit(error)) << error;
    ASSERT_EQ(own.RemovedTemporaries().size(), 1u);
    EXPECT_FALSE(fs::exists(work() / left[0]));

    // Without a record: a name cut short is nobody's for certain, and stays; a short name is held
    // whole and goes with its own file's next write.
    struct Unrecorded
    {
        std::string target;
        bool removed;
    };
    for (Unrecorded const& unrecorded : {Unrecorded{first, false}, Unrecorded{"fourteen-bytes", false},
                                         Unrecorded{"take-001", false}, Unrecorded{"h.wav", true},
                                         Unrecorded{"seven.7", true}})
    {
        SCOPED_TRACE(unrecorded.target);
        killedWhileWriting(work() / unrecorded.target, 100);
        std::vector<std::string> const stale = temporariesOf(work(), unrecorded.target);
        ASSERT_EQ(stale.size(), 1u);
        ASSERT_EQ(::removexattr((work() / stale[0]).c_str(), outside::kTemporaryRecord), 0);
        ASSERT_TRUE(outside::WriteWhole((work() / unrecorded.target).string(), "new", error)) << error;
        EXPECT_EQ(fs::exists(work() / stale[0]), !unrecorded.removed);
        std::error_code ignored;
        fs::remove(work() / stale[0], ignored);
    }

    // A record that names another file, in the form of this one's: left alone.
    std::string const name = "state.txt";
    writeFile(work() / outside::detail::TemporaryName(name, 0), "someone else's", 0644);
    ASSERT_EQ(::setxattr((work() / outside::detail::TemporaryName(name, 0)).c_str(), outside::kTemporaryRecord,
                         "state.tx2", 9, 0),
              0);
    ASSERT_TRUE(outside::WriteWhole((work() / name).string(), "new", error)) << error;
    EXPECT_EQ(readFile(work() / outside::detail::TemporaryName(name, 0)), "someone else's");
}

// Stale temporaries in any slot go at the next commit; the new writer takes the lowest free slot
// and removes nothing when it begins.
TEST_F(ReplacementTest, StaleTemporariesInEverySlotGo)
{
    std::string const name = "state.txt";
    for (unsigned const slot : {0u, 2u, 5u, 11u})
    {
        fs::path const stale = work() / outside::detail::TemporaryName(name, slot);
        writeFile(stale, "left by a killed save", 0644);
        ASSERT_EQ(::setxattr(stale.c_str(), outside::kTemporaryRecord, name.data(), name.size(), 0), 0);
    }
    outside::Replacement replacement;
    std::string error;
    ASSERT_TRUE(replacement.Begin((work() / name).string(), error)) << error;
    EXPECT_EQ(fs::path(replacement.TemporaryPath()).filename().string(), outside::detail::TemporaryName(name, 1));
    EXPECT_EQ(temporariesOf(work(), name).size(), 5u);
    ASSERT_TRUE(replacement.Write("new", 3, error) && replacement.Commit(error)) << error;
    EXPECT_EQ(replacement.RemovedTemporaries().size(), 4u);
    EXPECT_TRUE(temporariesOf(work(), name).empty());
    EXPECT_EQ(readFile(work() / name), "new");
}

// ---- what cannot be put in place ----

// Runs `body` in a child process as another user and returns what it returns.
std::string asUser(uid_t user, std::function<std::string()> const& body)
{
    int pipe[2] = {-1, -1};
    if (::pipe(pipe) != 0)
        return "no pipe";
    pid_t const child = ::fork();
    if (child == 0)
    {
        ::close(pipe[0]);
        std::string const result = ::setgroups(0, nullptr) == 0 && ::setgid(user) == 0 && ::setuid(user) == 0
                                       ? body()
                                       : std::string("cannot become user ") + std::to_string(user);
        (void)!::write(pipe[1], result.data(), result.size());
        ::_exit(0);
    }
    ::close(pipe[1]);
    std::string result;
    char buffer[512];
    for (ssize_t n; (n = ::read(pipe[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(pipe[0]);
    ::waitpid(child, nullptr, 0);
    return result;
}

// In a shared sticky folder (mode 1777) only the owner may replace a file, even one others may
// write: the write is refused before anything is made, and says why.
TEST_F(ReplacementTest, AStickyFolderOverAnotherUsersFileIsRefusedFirst)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "another user's file needs root to be made (as in CI)";
    uid_t constexpr kWriter = 4343, kOther = 4242;
    fs::path const shared = work() / "shared";
    fs::create_directory(shared);
    ::chmod(root_.c_str(), 0755);
    ::chmod(work().c_str(), 0755);
    ::chmod(shared.c_str(), 01777);
    writeFile(shared / "theirs.txt", "their earlier version\n", 0666);
    ASSERT_EQ(::chown((shared / "theirs.txt").c_str(), kOther, kOther), 0);
    writeFile(shared / "mine.txt", "my earlier version\n", 0644);
    ASSERT_EQ(::chown((shared / "mine.txt").c_str(), kWriter, kWriter), 0);
    fs::create_directory(root_ / "writer");
    ASSERT_EQ(::chown((root_ / "writer").c_str(), kWriter, kWriter), 0);

    // And a folder of the writer's that it may write but not list (mode 300) takes a file.
    fs::create_directory(root_ / "unlisted");
    ASSERT_EQ(::chown((root_ / "unlisted").c_str(), kWriter, kWriter), 0);
    ::chmod((root_ / "unlisted").c_str(), 0300);

    std::string const result = asUser(kWriter, [&] {
        ::setenv("HOME", (root_ / "writer").c_str(), 1);
        std::string theirs, mine, unlisted;
        bool const refused = !outside::WriteWhole((shared / "theirs.txt").string(), "new\n", theirs);
        bool const written = outside::WriteWhole((shared / "mine.txt").string(), "new\n", mine);
        bool const madeUnlisted = outside::WriteWhole((root_ / "unlisted/new.txt").string(), "new\n", unlisted) &&
                                  outside::WriteWhole((root_ / "unlisted/new.txt").string(), "newer\n", unlisted);
        return (refused ? theirs : "written: " + theirs) + "\n" + (written ? "mine written" : mine) + "\n" +
               (madeUnlisted ? "unlisted written" : unlisted);
    });
    EXPECT_EQ(result, "\"" + (shared / "theirs.txt").string() +
                          "\" cannot be written: Operation not permitted (the folder \"" + shared.string() +
                          "\" is shared (sticky) and the file belongs to another user)\nmine written\nunlisted written");
    EXPECT_EQ(readFile(root_ / "unlisted/new.txt"), "newer\n");
    EXPECT_EQ(readFile(shared / "theirs.txt"), "their earlier version\n");
    EXPECT_EQ(readFile(shared / "mine.txt"), "new\n");
    expectNoTemporaryIn(shared);

    // The folder's owner, or a privileged process, may.
    std::string error;
    EXPECT_TRUE(outside::WriteWhole((shared / "theirs.txt").string(), "root's\n", error)) << error;
}

// A link another user planted in a shared sticky folder (mode 1777, as /tmp) is not followed,
// whoever writes (root too): "/tmp/x.txt" leading to the writer's ~/.bashrc would otherwise have
// the write replace it. Links of the writer's own, or of the folder's owner, are followed.
TEST_F(ReplacementTest, ALinkPlantedInASharedFolderIsNotFollowed)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "a link of another user's needs root to be made (as in CI)";
    uid_t constexpr kNobody = 65534, kFolderOwner = 4242;
    fs::path const shared = work() / "shared";
    fs::create_directory(shared);
    ::chmod(shared.c_str(), 01777);
    fs::path const victim = root_ / "home/.bashrc";
    writeFile(victim, "the victim's own\n", 0644);
    fs::create_symlink(victim, shared / "x.txt");
    ASSERT_EQ(::lchown((shared / "x.txt").c_str(), kNobody, kNobody), 0);
    // A link of the writer's that leads to the planted one: the planted one is named.
    fs::create_symlink(shared / "x.txt", shared / "mine.txt");

    std::string error;
    EXPECT_FALSE(outside::WriteWhole((shared / "x.txt").string(), "planted\n", error));
    EXPECT_EQ(error, "\"" + (shared / "x.txt").string() +
                         "\" cannot be written: Permission denied (it is a link in a shared folder that belongs to "
                         "another user)");
    EXPECT_FALSE(outside::WriteWhole((shared / "mine.txt").string(), "planted\n", error));
    EXPECT_EQ(error, "\"" + (shared / "mine.txt").string() + "\" cannot be written: Permission denied (\"" +
                         (shared / "x.txt").string() + "\" is a link in a shared folder that belongs to another user)");
    EXPECT_FALSE(outside::CheckWriteTarget((shared / "x.txt").string(), error));
    EXPECT_EQ(readFile(victim), "the victim's own\n");
    expectNoTemporaryIn(shared);
    expectNoTemporaryIn(victim.parent_path());

    // Not sticky, or not writable by all: followed.
    ::chmod(shared.c_str(), 0777);
    EXPECT_TRUE(outside::WriteWhole((shared / "x.txt").string(), "not shared\n", error)) << error;
    EXPECT_EQ(readFile(victim), "not shared\n");
    ::chmod(shared.c_str(), 01755);
    EXPECT_TRUE(outside::WriteWhole((shared / "x.txt").string(), "sticky, not shared\n", error)) << error;
    // The folder's owner's link, in the shared folder: followed.
    ::chmod(shared.c_str(), 01777);
    ASSERT_EQ(::chown(shared.c_str(), kFolderOwner, kFolderOwner), 0);
    ASSERT_EQ(::lchown((shared / "x.txt").c_str(), kFolderOwner, kFolderOwner), 0);
    EXPECT_TRUE(outside::WriteWhole((shared / "x.txt").string(), "the folder owner's link\n", error)) << error;
    EXPECT_EQ(readFile(victim), "the folder owner's link\n");
    EXPECT_TRUE(fs::is_symlink(shared / "x.txt"));
}

// What the system would let be written but not renamed (chattr's append-only and immutable
// attributes) is refused before anything is made, with the reason in words.
TEST_F(ReplacementTest, WhatCannotBeRenamedIsRefusedFirst)
{
    fs::create_directory(work() / "appending");
    writeFile(work() / "appending/a.txt", "earlier", 0644);
    fs::create_directory(work() / "frozen");
    writeFile(work() / "frozen/a.txt", "earlier", 0644);
    writeFile(work() / "immutable.txt", "earlier", 0644);
    writeFile(work() / "append-only.txt", "earlier", 0644);
    if (!addAttributes(work() / "appending", FS_APPEND_FL))
        GTEST_SKIP() << "this file system has no attributes (" << std::strerror(errno) << ")";
    ASSERT_TRUE(addAttributes(work() / "frozen", FS_IMMUTABLE_FL));
    ASSERT_TRUE(addAttributes(work() / "immutable.txt", FS_IMMUTABLE_FL));
    ASSERT_TRUE(addAttributes(work() / "append-only.txt", FS_APPEND_FL));
    struct Refused
    {
        fs::path path;
        std::string reason;
    };
    std::string const appending = "(its folder \"" + (work() / "appending").string() +
                                  "\" is append-only: files may be added to it, not renamed)";
    for (Refused const& refused :
         {Refused{work() / "appending/a.txt", appending}, Refused{work() / "appending/new.txt", appending},
          Refused{work() / "frozen/a.txt", "(its folder \"" + (work() / "frozen").string() + "\" is immutable)"},
          Refused{work() / "immutable.txt", "(it is immutable)"},
          Refused{work() / "append-only.txt", "(it is append-only)"}})
    {
        SCOPED_TRACE(refused.path);
        std::string error;
        EXPECT_FALSE(outside::WriteWhole(refused.path.string(), "new", error));
        EXPECT_EQ(error, "\"" + refused.path.string() + "\" cannot be written: Operation not permitted " + refused.reason);
        if (refused.path.filename() != "new.txt")
        {
            EXPECT_EQ(readFile(refused.path), "earlier");
        }
        expectNoTemporaryIn(refused.path.parent_path());
    }
    EXPECT_FALSE(fs::exists(work() / "appending/new.txt"));
}

// ---- the trash never refuses a save the system can keep ----

TEST_F(ReplacementTest, TenThousandVersionsInTheTrashAreSavedAgain)
{
    fs::path const trash = root_ / "home/.local/share/Trash";
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    std::string const name = "autosave.txt";
    for (int version = 1; version <= 10000; ++version)
    {
        std::string const item = version == 1 ? name : name + "." + std::to_string(version);
        for (fs::path const& made : {trash / "files" / item, trash / "info" / (item + ".trashinfo")})
            ::close(::open(made.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0600));
    }
    fs::path const path = work() / name;
    writeFile(path, "earlier", 0644);
    for (int save = 1; save <= 2; ++save)
    {
        outside::Replacement replacement;
        std::string error;
        ASSERT_TRUE(replacement.Begin(path.string(), error)) << error;
        ASSERT_TRUE(replacement.Write("new", 3, error) && replacement.Commit(error)) << error;
        EXPECT_EQ(replacement.TrashedAs(), (trash / "files" / (name + "." + std::to_string(10000 + save))).string());
    }
    EXPECT_EQ(readFile(trash / "files" / (name + ".10001")), "earlier");
    EXPECT_EQ(readFile(path), "new");
}

// A trash that cannot take the earlier version (read-only, or full while the file is on another
// file system): the trash of the file's own file system, else "~/.Trash", takes it.
TEST_F(ReplacementTest, AFullOrReadOnlyTrashSendsTheEarlierVersionElsewhere)
{
    fs::path const trash = root_ / "home/.local/share/Trash";
    fs::create_directories(trash / "files");
    fs::create_directories(trash / "info");
    fs::path const path = work() / "room.txt";
    writeFile(path, "earlier", 0644);
    if (!addAttributes(trash / "files", FS_IMMUTABLE_FL))
        GTEST_SKIP() << "this file system has no attributes (" << std::strerror(errno) << ")";
    std::string error;
    ASSERT_TRUE(outside::WriteWhole(path.string(), "new", error)) << error;
    EXPECT_EQ(readFile(path), "new");
    EXPECT_EQ(readFile(root_ / "home/.Trash/room.txt"), "earlier");
    EXPECT_TRUE(namesIn(trash / "info").empty());
    changeAttributes(trash / "files", 0, FS_IMMUTABLE_FL);

    if (!mountSmall(trash, "64k") || !mountSmall(work() / "disk", "1m"))
        GTEST_SKIP() << "a small file system cannot be mounted here (" << std::strerror(errno)
                     << "): the tests run as root in CI";
    fillUp(trash / "filler");
    fs::path const elsewhere = work() / "disk/room.txt";
    writeFile(elsewhere, "earlier on the other disk", 0644);
    ASSERT_TRUE(outside::WriteWhole(elsewhere.string(), "new", error)) << error;
    EXPECT_EQ(readFile(elsewhere), "new");
    fs::path const volumeTrash = work() / ("disk/.Trash-" + std::to_string(::getuid()));
    EXPECT_EQ(readFile(volumeTrash / "files/room.txt"), "earlier on the other disk");
    EXPECT_NE(readFile(volumeTrash / "info/room.txt.trashinfo").find("Path=" + elsewhere.string()), std::string::npos);
    EXPECT_EQ(modeOf(volumeTrash), 0700);

    // Without a trash of its own file system: "~/.Trash", as a copy.
    fs::remove_all(volumeTrash);
    writeFile(volumeTrash, "not a folder", 0644);
    ASSERT_TRUE(outside::WriteWhole(elsewhere.string(), "newer", error)) << error;
    EXPECT_EQ(readFile(elsewhere), "newer");
    EXPECT_EQ(readFile(root_ / "home/.Trash/room.txt.2"), "new");
    expectNoTemporaryIn(work() / "disk");
    expectNoTemporaryIn(work());
}

} // namespace
