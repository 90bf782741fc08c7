/*
 * Checks, against real files in a temporary folder, which paths the library accepts, how it words
 * each refusal and what it leaves in the caller's strings. The fixture makes the folder before a
 * test and deletes it afterwards; its helpers put files and a socket there and return their full
 * paths. The refusal texts are compared whole, so a change of wording in the library has to be
 * made here too. The last test needs no files and checks only how byte counts are written.
 */
#include "outsidefiles.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

// The name appears in the refusal for size ("too large for a test set"), and 1024 is the limit
// that the sizes below are built around: 1024 bytes pass, 1025 do not.
constexpr outside::Format kSmallFormat{"test set", 1024};

// The refusal of `path`: the quoted path, then its fault. (Appended in order: GCC 12 sees a
// false overlap in "\"" + path at -O2 and beyond.)
std::string refusal(std::string const& path, char const* fault)
{
    return std::string("\"").append(path).append("\" ").append(fault);
}

// A folder of its own per test, removed afterwards.
class OutsideFileTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // mkdtemp replaces the six X's in place, so the string is copied to dir_ only after the
        // call has succeeded.
        std::string pattern = (fs::temp_directory_path() / "outsidefile-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override
    {
        if (socket_ >= 0)
            ::close(socket_);
        // The overload with an error code does not throw on a file system error, so a failed
        // clean-up does not fail the test.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }
    std::string path(char const* name) const { return (dir_ / name).string(); }
    std::string write(char const* name, std::string const& bytes) const
    {
        // The stream is a temporary, destroyed at the end of this statement: the bytes are flushed
        // and the file closed before the path is returned.
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
    // Binding creates the folder entry. The descriptor stays in socket_ until TearDown closes it,
    // and there is room for one, so call this at most once per test.
    std::string makeSocket(char const* name)
    {
        socket_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        std::string const where = path(name);
        std::snprintf(address.sun_path, sizeof address.sun_path, "%s", where.c_str());
        EXPECT_EQ(::bind(socket_, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
        return where;
    }

    fs::path dir_;
    int socket_ = -1;
};

TEST_F(OutsideFileTest, ReadsARegularFileAndALinkToIt)
{
    std::string const file = write("set.txt", "/reverb/tr0 3.5\n");
    fs::create_symlink(file, path("link.txt"));
    // The same content must come back through the link, so links to regular files are followed.
    for (std::string const& name : {file, path("link.txt")})
    {
        std::string bytes, error;
        ASSERT_TRUE(outside::ReadWhole(name, kSmallFormat, bytes, error)) << error;
        EXPECT_EQ(bytes, "/reverb/tr0 3.5\n");
        EXPECT_TRUE(error.empty());
    }
    std::string error;
    outside::File open = outside::Open(file, kSmallFormat, error);
    ASSERT_TRUE(open.IsOpen());
    // "/reverb/tr0" is 11 bytes; the space, "3.5" and the newline make 16.
    EXPECT_EQ(open.Size(), 16u);
    // The descriptor passes to the stream: the File is no longer open, and the fclose below is
    // what closes it.
    std::FILE* stream = open.ReleaseAsStream(error);
    ASSERT_NE(stream, nullptr);
    EXPECT_FALSE(open.IsOpen());
    char line[32] = {};
    EXPECT_NE(std::fgets(line, sizeof line, stream), nullptr);
    EXPECT_STREQ(line, "/reverb/tr0 3.5\n");
    std::fclose(stream);
}

// Each refused before a byte is read; none waits (a fifo without a writer would block open()
// and read() forever: the test's time-out catches that).
TEST_F(OutsideFileTest, RefusesWhatIsNotARegularFileOrTooLarge)
{
    ASSERT_EQ(::mkfifo(path("fifo.txt").c_str(), 0600), 0);
    fs::create_directory(path("folder.txt"));
    std::string const socketPath = makeSocket("socket.txt");
    // A device such as this reports a size of 0, so the size limit alone would let it through, and
    // reading it would never reach an end.
    fs::create_symlink("/dev/zero", path("zero.txt"));
    fs::create_symlink(path("fifo.txt"), path("to-fifo.txt"));
    // Each link points to the other, so resolving either one ends in ELOOP, the system error
    // quoted in the expected text.
    fs::create_symlink(path("loop-b.txt"), path("loop-a.txt"));
    fs::create_symlink(path("loop-a.txt"), path("loop-b.txt"));
    // Sparse: one byte over the limit, no data written.
    {
        std::ofstream(path("huge.txt")).close();
        fs::resize_file(path("huge.txt"), kSmallFormat.maxBytes + 1);
    }
    // Exactly 1024 bytes: the limit itself is still accepted.
    write("limit.txt", std::string(kSmallFormat.maxBytes, 'x'));

    struct Case
    {
        std::string path;
        std::string error; // empty: accepted
    };
    Case const cases[] = {
        {path("fifo.txt"), refusal(path("fifo.txt"), "is a named pipe (fifo), not a file")},
        {path("to-fifo.txt"), refusal(path("to-fifo.txt"), "is a named pipe (fifo), not a file")},
        {path("folder.txt"), refusal(path("folder.txt"), "is a folder, not a file")},
        {socketPath, refusal(socketPath, "is a socket, not a file")},
        {"/dev/zero", "\"/dev/zero\" is a character device, not a file"},
        {path("zero.txt"), refusal(path("zero.txt"), "is a character device, not a file")},
        {path("loop-a.txt"), refusal(path("loop-a.txt"), "cannot be opened: Too many levels of symbolic links")},
        {path("missing.txt"), refusal(path("missing.txt"), "cannot be opened: No such file or directory")},
        {"", "\"\" cannot be opened: the file name is empty"},
        {path("huge.txt"), refusal(path("huge.txt"), "is too large for a test set: 1025 bytes (at most 1 KiB)")},
        {path("limit.txt"), ""},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.path);
        // Filled beforehand, so that the check for an empty string after a refusal shows that
        // ReadWhole cleared it.
        std::string bytes = "stale", error;
        bool const read = outside::ReadWhole(c.path, kSmallFormat, bytes, error);
        EXPECT_EQ(read, c.error.empty());
        EXPECT_EQ(error, c.error);
        if (!read)
        {
            EXPECT_TRUE(bytes.empty());
        }
        // Check must give the same verdict and the same text as ReadWhole for every case.
        std::string checkError;
        EXPECT_EQ(outside::Check(c.path, kSmallFormat, checkError), c.error.empty());
        EXPECT_EQ(checkError, c.error);
    }
}

TEST_F(OutsideFileTest, TheRefusalNamesTheFormatWithItsArticle)
{
    std::string const file = write("set.sdif", std::string(1025, 'x'));
    std::string error;
    // The third member is the article before the name; kSmallFormat leaves it out and its refusals
    // say "a".
    EXPECT_FALSE(outside::Check(file, outside::Format{"SDIF set", 1024, "an"}, error));
    EXPECT_EQ(error, "\"" + file + "\" is too large for an SDIF set: 1025 bytes (at most 1 KiB)");
}

TEST_F(OutsideFileTest, AFileThatShrinksWhileOpenIsRefused)
{
    std::string const file = write("set.txt", std::string(100, 'x'));
    std::string error, bytes;
    outside::File open = outside::Open(file, kSmallFormat, error);
    ASSERT_TRUE(open.IsOpen()) << error;
    // The file is opened at 100 bytes and cut to 10 before the read. ReadAll must report the loss
    // and hand back nothing, not the 10 bytes that remain.
    fs::resize_file(file, 10);
    EXPECT_FALSE(open.ReadAll(bytes, error));
    EXPECT_EQ(error, refusal(file, "became shorter while it was read"));
    EXPECT_TRUE(bytes.empty());
}

TEST(OutsideFileBytes, DescribesSizesInBinaryUnits)
{
    struct Case
    {
        std::uint64_t bytes;
        char const* text;
    };
    // One decimal is shown, and none when it is zero (16 MiB). It is cut, not rounded: one byte
    // short of 2 GiB is 1.999... and reads 1.9, never 2.
    Case const cases[] = {{0, "0 bytes"},
                          {1023, "1023 bytes"},
                          {1024, "1 KiB"},
                          {1536, "1.5 KiB"},
                          {16ull << 20, "16 MiB"},
                          {(1ull << 30) + (1ull << 29), "1.5 GiB"},
                          {(2ull << 30) - 1, "1.9 GiB"},
                          {64ull << 30, "64 GiB"},
                          {3ull << 40, "3 TiB"}};
    for (Case const& c : cases)
        EXPECT_EQ(outside::DescribeBytes(c.bytes), c.text) << c.bytes;
}

} // namespace
