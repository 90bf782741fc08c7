#include "outsidefiles.h"

#include <gtest/gtest.h>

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

#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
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
        std::error_code ignored;
        for (auto const& entry : fs::recursive_directory_iterator(root_, ignored))
            if (!entry.is_symlink())
                ::chmod(entry.path().c_str(), 0700);
        fs::remove_all(root_, ignored);
    }
    fs::path work() const { return root_ / "work"; }
    fs::path trashed(std::string const& name) const { return root_ / "home/.local/share/Trash/files" / name; }
    // No temporary left beside the target.
    void expectNoTemporaryIn(fs::path const& folder) const
    {
        for (std::string const& name : namesIn(folder))
            EXPECT_EQ(name.find(".part"), std::string::npos) << name << " left in " << folder;
    }

    fs::path root_;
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

} // namespace
