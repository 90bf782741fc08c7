/*
 * Checks the reader, ReadLine() and the writer against real files in a scratch folder. The fixture
 * makes the folder afresh for each test and removes it afterwards, and its helpers turn short
 * names into full paths there. Reader tests cover refusals, byte order, clamping, copies and the
 * size fixed at opening. Writer tests check the raw bytes with a standard stream before reading
 * them back, so that matching mistakes in reader and writer cannot cancel out.
 */
#include "files/ZorvoDspFileReader.h"

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>

#include "files/ZorvoDspFile.h"
#include "files/ZorvoDspFileWriter.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy::zorvodsp {
namespace {

namespace fs = std::filesystem;

class LegacyFileReader : public ::testing::Test {
protected:
    void SetUp() override {
        // The process id keeps test programs that run at the same time out of each other's
        // folders.
        root_ = fs::temp_directory_path() / ("legacy_reader_" + std::to_string(getpid()));
        // Clears what an interrupted run with the same process id may have left.
        fs::remove_all(root_);
        fs::create_directories(root_);
    }
    void TearDown() override {
        // Removing entries needs rights on the folder, not on the files in it, so a file without
        // permissions needs no repair here.
        fs::permissions(root_, fs::perms::owner_all, fs::perm_options::add);
        fs::remove_all(root_);
    }
    String write(const char* name, const std::string& bytes) const {
        // The temporary stream is flushed and closed at the end of this statement, so the bytes
        // are on file before the path is returned.
        std::ofstream(root_ / name, std::ios::binary) << bytes;
        return String((root_ / name).string());
    }
    String at(const char* name) const { return String((root_ / name).string()); }
    fs::path root_;
};

// The message of the exception that opening throws, or an empty string when the file opens.
std::string messageOf(const String& path) {
    try {
        FileReader reader(path);
    } catch (const Exception& e) {
        return e.what();
    }
    return "";
}

TEST_F(LegacyFileReader, OpeningFailures) {
    const String folder = at("folder");
    fs::create_directories(folder.c_str());
    const String missing = at("missing.wav");
    // The empty path leaves two blanks in a row, one from each side of the message.
    EXPECT_EQ(messageOf(""), "File :  does not exist");
    EXPECT_EQ(messageOf(missing), std::string("File : ") + missing.c_str() + " does not exist");
    // What is there but cannot be read is refused with the outside-file gate's reason.
    EXPECT_EQ(messageOf(folder), std::string("\"") + folder.c_str() + "\" is a folder, not a file");
    if (::geteuid() != 0) {  // root reads whatever the permissions say
        const String locked = write("locked", "abc");
        fs::permissions(locked.c_str(), fs::perms::none);
        EXPECT_EQ(messageOf(locked), std::string("\"") + locked.c_str() + "\" cannot be opened: Permission denied");
    }
}

TEST_F(LegacyFileReader, TypedReadsAndShortFiles) {
    // The length is passed along with the 23 bytes: 2 + 2 + 4 + 4 + 8 = 20 go to the typed reads
    // below, which leaves 3 for the short read. Counting bytes upwards from 1 makes each expected
    // value show both its offset and its order.
    FileReader reader(write("typed", std::string("\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f\x10"
                                                 "\x11\x12\x13\x14\x15\x16\x17",
                                                 23)));
    EXPECT_EQ(reader.GetSize(), 23u);
    EXPECT_EQ(reader.ReadUInt16LittleEndian(), 0x0201);
    EXPECT_EQ(reader.ReadUInt16BigEndian(), 0x0304);
    EXPECT_EQ(reader.ReadUInt32LittleEndian(), 0x08070605u);
    EXPECT_EQ(reader.ReadUInt32BigEndian(), 0x090a0b0cu);
    EXPECT_EQ(reader.ReadUInt64LittleEndian(), 0x14131211100f0e0dull);
    EXPECT_EQ(reader.GetBytesLeft(), 3u);
    EXPECT_EQ(reader.ReadUInt32LittleEndian(), 0u);  // 3 bytes left: 0, position at the end
    EXPECT_EQ(reader.GetPosition(), 23u);
    EXPECT_TRUE(reader.IsExhausted());
    EXPECT_EQ(reader.ReadByte(), 0);

    FileReader three(write("three", "abc"));
    EXPECT_EQ(three.ReadUInt32LittleEndian(), 0u);
    EXPECT_EQ(three.GetPosition(), 3u);
    EXPECT_TRUE(three.IsExhausted());

    FileReader empty(write("empty", ""));
    EXPECT_EQ(empty.GetSize(), 0u);
    EXPECT_TRUE(empty.IsExhausted());
    char byte = 'z';
    EXPECT_EQ(empty.Read(&byte, 1), 0u);
    // A read that delivers nothing leaves the caller's buffer alone.
    EXPECT_EQ(byte, 'z');
}

TEST_F(LegacyFileReader, PositionsAndCopies) {
    FileReader reader(write("pos", "hello world"));
    EXPECT_TRUE(reader.SetPosition(-5));
    EXPECT_EQ(reader.GetPosition(), 0u);
    EXPECT_TRUE(reader.SetPosition(1000));
    EXPECT_EQ(reader.GetPosition(), 11u);
    EXPECT_TRUE(reader.IsExhausted());
    reader.SetPosition(0);
    char text[6] = {};
    EXPECT_EQ(reader.Read(text, 5), 5u);
    EXPECT_STREQ(text, "hello");
    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadByte(), 'h');  // reread
    // Position 1 plus 5 is 6, the "w" after the blank.
    reader.Skip(5);
    EXPECT_EQ(reader.ReadByte(), 'w');
    reader.Skip(100);  // stops at the end
    EXPECT_EQ(reader.GetPosition(), 11u);

    // A request larger than the file reads what there is.
    reader.SetPosition(6);
    std::vector<char> big(1 << 16, '#');
    EXPECT_EQ(reader.Read(big.data(), static_cast<std::uint32_t>(big.size())), 5u);
    EXPECT_EQ(std::string(big.data(), 5), "world");
    // The byte after the five delivered still holds its filler, so nothing was written beyond the
    // count returned.
    EXPECT_EQ(big[5], '#');

    // A copy reads at its own position through its own handle; both may be closed.
    reader.SetPosition(2);
    FileReader copy(reader);
    // Both start at position 2 of "hello world", where positions 2 and 3 hold "l" and 4 holds "o".
    // With a shared position the reader's second read below would give "o".
    EXPECT_EQ(copy.ReadByte(), 'l');
    EXPECT_EQ(reader.ReadByte(), 'l');
    EXPECT_EQ(reader.ReadByte(), 'l');
    reader.Close();
    EXPECT_EQ(reader.ReadByte(), 0);
    // The copy goes on at position 3 although the reader it came from is closed.
    EXPECT_EQ(copy.ReadByte(), 'l');
    copy.Close();
    // Closing twice must do no harm.
    copy.Close();
    EXPECT_FALSE(copy.IsOpen());
}

TEST_F(LegacyFileReader, SizeIsTakenAtOpening) {
    // Data appended later lies beyond the size the reader checks against: it is not read.
    const String path = write("growing", "abcd");
    FileReader reader(path);
    // The file now holds 8 bytes, but the reader keeps the 4 it found when it opened.
    std::ofstream(path.c_str(), std::ios::binary | std::ios::app) << "efgh";
    char text[8] = {};
    EXPECT_EQ(reader.Read(text, 8), 4u);
    EXPECT_EQ(std::string(text, 4), "abcd");
}

TEST(LegacyReadLine, CarriageReturnsAndEnds) {
    std::istringstream stream("a\r\nb");
    String line = "untouched";
    std::vector<std::string> lines;
    while (ReadLine(stream, line, true)) lines.push_back(line.c_str());
    // With carriage returns as terminators, the CR LF pair ends two lines: "a", then an empty one
    // between the two characters.
    EXPECT_EQ(lines, (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(line, "b");  // untouched by the failing call

    std::istringstream plain("one\r\ntwo\n\nthree\n");
    lines.clear();
    while (ReadLine(plain, line, false)) lines.push_back(line.c_str());
    // The line feed that ends the text leaves the stream good: one empty last line follows.
    EXPECT_EQ(lines, (std::vector<std::string>{"one\r", "two", "", "three", ""}));
}

// Writes one value of each type, patches one byte in the middle, then compares the whole file.
TEST_F(LegacyFileReader, WriterTypedWritesReadBack) {
    const String path = at("typed.bin");
    {
        FileWriter writer(path);
        EXPECT_TRUE(writer.WriteUInt16LittleEndian(0x1234));
        EXPECT_TRUE(writer.WriteUInt16BigEndian(0x1234));
        EXPECT_TRUE(writer.WriteInt32LittleEndian(-2));
        EXPECT_TRUE(writer.WriteInt32BigEndian(0x01020304));
        EXPECT_TRUE(writer.WriteInt64LittleEndian(0x0102030405060708ll));
        EXPECT_TRUE(writer.WriteDouble(1.0));
        // 2 + 2 + 4 + 4 + 8 + 8 bytes.
        EXPECT_EQ(writer.GetPosition(), 28u);
        EXPECT_TRUE(writer.SetPosition(1));
        EXPECT_EQ(writer.GetPosition(), 1u);
        // Overwrites the high byte of the first value, so the file starts 34 99 and not 34 12. The
        // position then follows the patch and not the end of the file.
        EXPECT_TRUE(writer.WriteByte('\x99'));
        EXPECT_EQ(writer.GetPosition(), 2u);
    }
    std::ifstream in(path.c_str(), std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The explicit length is needed because the text contains zero bytes, which would otherwise
    // end it early. -2 appears as fe ff ff ff, and 1.0 as six zero bytes followed by f0 3f.
    const std::string expected("\x34\x99\x12\x34\xfe\xff\xff\xff\x01\x02\x03\x04\x08\x07\x06\x05\x04\x03\x02\x01"
                               "\x00\x00\x00\x00\x00\x00\xf0\x3f",
                               28);
    EXPECT_EQ(bytes, expected);

    FileReader reader(path);
    // Starts behind the first value, whose second byte was patched.
    reader.SetPosition(2);
    EXPECT_EQ(reader.ReadUInt16BigEndian(), 0x1234);
    EXPECT_EQ(reader.ReadUInt32LittleEndian(), 0xfffffffeu);
    EXPECT_EQ(reader.ReadUInt32BigEndian(), 0x01020304u);
    EXPECT_EQ(reader.ReadUInt64LittleEndian(), 0x0102030405060708ull);
}

// A writer remembers a write that failed: a full device, or no file open (a folder's name).
TEST_F(LegacyFileReader, WriterRemembersAFailedWrite) {
    {
        FileWriter ok(at("ok.txt"));
        ok << "text";
        ok.Close();
        EXPECT_FALSE(ok.HasFailed());
    }
    // On Linux this device opens normally and refuses each write for lack of space, so the failure
    // shows only at the first write.
    FileWriter full("/dev/full");  // opened as it is: never created, truncated or replaced
    ASSERT_TRUE(full.IsOpen());
    EXPECT_FALSE(full.HasFailed());
    full << "text";
    EXPECT_TRUE(full.HasFailed());
    // An empty name yields the scratch folder itself, which cannot be opened for writing. The
    // constructor does not throw; the failure is recorded by the first write.
    FileWriter folder(at(""));
    EXPECT_FALSE(folder.IsOpen());
    EXPECT_FALSE(folder.WriteByte('x'));
    EXPECT_TRUE(folder.HasFailed());
}

}  // namespace
}  // namespace legacy::zorvodsp
