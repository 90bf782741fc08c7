/*
 * Writes small files into a temporary work folder and reads them back through FileReader, checking
 * bytes, positions, exception classes and texts. Files are written under m_work but opened by bare
 * name, so the tests need the fixture to make both lead to the same place. Successful reads come
 * first, then refusals; the last test repeats both through the signatures without a format, where
 * BinaryFile and FileHandle must refuse in the same words as FileReader.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "files/ZspBinaryFile.h"
#include "files/ZspFileHandle.h"
#include "files/ZspFileReader.h"
#include "files/ZspFileTestSupport.h"
#include "files/ZspTextFileReader.h"
#include "memory/ZspMemoryBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace fs = std::filesystem;
using zsp::File;
using zsp::FileReader;
using zsp::MemoryBlock;
using zsp::String;

namespace
{
// Both values show up in the refusal text checked below: "too large for a data file" and "at most
// 1 KiB".
constexpr outside::Format kData{"data file", 1024};

class FileReaderTest : public zsp::testing::TemporaryHomeTest
{
};
} // namespace

TEST_F(FileReaderTest, ReadsWithPositions)
{
    // The length is given because the text holds zero bytes: four bytes of integer, "osc" with its
    // terminator, then "tail", 12 in all.
    WriteText(m_work / "data.bin", std::string("\x00\x00\x01\x02osc\0tail", 12));
    FileReader reader(File("data.bin"), kData);
    EXPECT_EQ(reader.GetTotalLength(), 12);
    EXPECT_EQ(reader.GetFile().GetFileName(), "data.bin");
    // 0x00000102 is 1 * 256 + 2 = 258. ReadString then takes three letters and the zero, so the
    // position becomes 4 + 4 = 8.
    EXPECT_EQ(reader.ReadIntBigEndian(), 258);
    EXPECT_EQ(reader.ReadString(), "osc");
    EXPECT_EQ(reader.GetPosition(), 8);
    EXPECT_EQ(reader.GetNumBytesRemaining(), 4);

    char buffer[16] = {};
    EXPECT_EQ(reader.Read(buffer, 0), 0);
    EXPECT_EQ(reader.Read(buffer, 16), 4); // what is left
    EXPECT_EQ(std::string(buffer, 4), "tail");
    EXPECT_TRUE(reader.IsExhausted());

    // Clamping moves the position from 12 to 0 and marks the descriptor for a seek; without that
    // seek the next read would carry on from the end of the file.
    EXPECT_TRUE(reader.SetPosition(-1));
    EXPECT_EQ(reader.GetPosition(), 0);
    EXPECT_EQ(reader.Read(buffer, 2), 2);
    EXPECT_TRUE(reader.SetPosition(100)); // past the end: to the end
    EXPECT_EQ(reader.GetPosition(), 12);
    EXPECT_EQ(reader.Read(buffer, 4), 0);
    EXPECT_TRUE(reader.SetPosition(4)); // seeks back before reading
    EXPECT_EQ(reader.Read(buffer, 3), 3);
    EXPECT_EQ(std::string(buffer, 3), "osc");

    MemoryBlock block;
    // The position stands at 7 here, so getting all 12 bytes shows that the block read rewinds by
    // itself.
    EXPECT_EQ(reader.Read(block), 12); // the whole file from its start
    EXPECT_EQ(block, MemoryBlock("\x00\x00\x01\x02osc\0tail", 12));
}

TEST_F(FileReaderTest, EmptyFile)
{
    WriteText(m_work / "empty", "");
    FileReader reader(File("empty"), kData);
    EXPECT_EQ(reader.GetTotalLength(), 0);
    EXPECT_TRUE(reader.IsExhausted());
    // Filled beforehand, so that a size of 0 afterwards proves the block is emptied even though
    // nothing is read.
    MemoryBlock block("old", 3);
    EXPECT_EQ(reader.Read(block), 0);
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_EQ(zsp::BinaryFile::ReadData(File("empty"), kData).GetSize(), 0u);
}

TEST_F(FileReaderTest, ABlockReadKeepsOnlyTheBytesRead)
{
    WriteText(m_work / "shrinks.bin", "0123456789");
    FileReader reader(File("shrinks.bin"), kData);
    ASSERT_EQ(reader.GetTotalLength(), 10);
    // The reader keeps its length of 10: the block is first sized to 10, the read loop gets 4
    // bytes and then the end of the file, and the block is cut to 4.
    fs::resize_file(m_work / "shrinks.bin", 4); // the file shrinks after its size was taken

    MemoryBlock block;
    EXPECT_EQ(reader.Read(block), 4);
    EXPECT_EQ(block, MemoryBlock("0123", 4)); // not 10 bytes with 6 never read

    reader.SetPosition(0);
    EXPECT_EQ(reader.ReadIntoMemoryBlock(block), 4);
    EXPECT_EQ(block, MemoryBlock("0123", 4));
    // Position 4 is now the real end, though the stored length still says 10, so none of the eight
    // bytes arrive.
    EXPECT_EQ(reader.ReadInt64BigEndian(), 0); // a short typed read gives 0
}

TEST_F(FileReaderTest, MissingAndUnopenableFiles)
{
    zsp::testing::ConsoleLogCapture log;
    try
    {
        FileReader reader{File("missing.bin"), kData};
        FAIL() << "no exception";
    }
    catch (zsp::exceptions::NoSuchFile const& e)
    {
        EXPECT_EQ(String(e.what()), "Could not find file " + File("missing.bin").GetFullPathName().Quoted('"'));
    }
    EXPECT_THROW(zsp::BinaryFile::ReadData(File("missing.bin"), kData), zsp::exceptions::NoSuchFile);

    // A name at which no file stands (a folder, a link that leads nowhere) is not found, in the
    // gate's words; what is there but no regular file within the limit is the gate's refusal.
    // One log entry each.
    WriteText(m_work / "large.bin", std::string(1025, 'x'));
    fs::create_symlink(m_work / "gone.bin", m_work / "dangling.bin");
    std::string const folder = File(".").GetFullPathName().GetStdString();
    // The flag tells which handler below must catch the case. At 1025 bytes, large.bin is one byte
    // over the limit of kData: it is found as a file, and only then refused for its size.
    struct Case
    {
        char const* name;
        std::string text;
        bool notFound;
    } const cases[] = {
        {".", "\"" + folder + "\" is a folder, not a file", true},
        {"dangling.bin", "\"" + W + "/dangling.bin\" cannot be opened: No such file or directory", true},
        {"large.bin", "\"" + W + "/large.bin\" is too large for a data file: 1025 bytes (at most 1 KiB)", false},
    };
    for (Case const& c : cases)
    {
        // Entries left by an earlier case would otherwise add to the single one expected at the
        // end of the loop.
        log.Clear();
        try
        {
            FileReader reader{File(c.name), kData};
            ADD_FAILURE() << "no exception for " << c.name;
        }
        catch (zsp::exceptions::NoSuchFile const& e)
        {
            EXPECT_TRUE(c.notFound) << c.name << " is there";
            EXPECT_EQ(std::string(e.what()), c.text);
            // The reader's constructor throws this itself, before it asks the gate to open
            // anything, so the location names the reader's source.
            EXPECT_EQ(e.GetLocation().GetFile(), "ZspFileReader");
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_FALSE(c.notFound) << c.name << " is not there";
            EXPECT_EQ(std::string(e.what()), c.text);
        }
        EXPECT_EQ(log.GetCalls().size(), 1u) << c.name;
    }

    if (geteuid() != 0) // permissions do not bind the superuser
    {
        WriteText(m_work / "locked.bin", "x");
        fs::permissions(m_work / "locked.bin", fs::perms::none);
        // The outer parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        EXPECT_THROW((FileReader{File("locked.bin"), kData}), zsp::Exception);
    }
}

// Code written to the library's general signatures (a file, no format) reads through the same
// gate, under its general limit: the whole file, and a fifo or a device refused at once with the
// gate's words.
TEST_F(FileReaderTest, TheGeneralSignaturesReadThroughTheGate)
{
    WriteText(m_work / "notes.txt", "first\nsecond");
    File const file("notes.txt");

    FileReader reader(file);
    EXPECT_EQ(reader.GetTotalLength(), 12);
    MemoryBlock block;
    EXPECT_EQ(reader.Read(block), 12);
    EXPECT_EQ(block, MemoryBlock("first\nsecond", 12));

    zsp::TextFileReader text;
    ASSERT_TRUE(text.Open(file));
    EXPECT_EQ(text.GetNextLine(true), "first");
    EXPECT_EQ(text.GetNextLine(true), "second");
    EXPECT_TRUE(text.IsExhausted());

    MemoryBlock whole;
    zsp::BinaryFile::ReadData(whole, file);
    EXPECT_EQ(whole, block);
    EXPECT_EQ(zsp::BinaryFile::ReadData(file), block);

    int const descriptor = zsp::FileHandle::OpenFileForReading(file);
    ASSERT_GE(descriptor, 0);
    char bytes[6] = {};
    EXPECT_EQ(::read(descriptor, bytes, 5), 5);
    EXPECT_EQ(std::string(bytes), "first");
    zsp::FileHandle::Close(descriptor);

    // Nothing opens the writing end, so a plain blocking open for reading would hang the test here
    // instead of failing it.
    ASSERT_EQ(::mkfifo((m_work / "pipe.txt").c_str(), 0600), 0);
    zsp::testing::ConsoleLogCapture const log;
    for (File const& refused : {File("pipe.txt"), File("/dev/zero")})
    {
        String const path = refused.GetFullPathName();
        EXPECT_FALSE(zsp::TextFileReader().Open(refused)) << path;
        // Turns a call into the text of its exception. A call that returns normally gives "no
        // refusal", so the comparison fails with a readable value.
        auto const refusal = [&](auto read) {
            try
            {
                read();
            }
            catch (zsp::Exception const& e)
            {
                return String(e.what());
            }
            return String("no refusal");
        };
        String const kind = path.EndsWith("zero") ? "a character device" : "a named pipe (fifo)";
        String const expected = path.Quoted('"') + " is " + kind + ", not a file";
        EXPECT_EQ(refusal([&] { FileReader{refused}; }), expected);
        EXPECT_EQ(refusal([&] { zsp::BinaryFile::ReadData(refused); }), expected);
        EXPECT_EQ(refusal([&] { zsp::FileHandle::OpenFileForReading(refused); }), expected);
    }
}
