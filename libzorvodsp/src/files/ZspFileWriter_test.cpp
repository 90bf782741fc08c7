/*
 * Checks appending through FileWriter, and the whole-file writers BinaryFile::WriteData and
 * StringArray::SaveAsTextFile, on real files in a temporary home and working folder. Relative
 * names land in the working folder, and replaced files are looked for in the trash below the
 * temporary home. Failures are checked for their message and, in places, for the source file that
 * threw, which tells a folder that could not be made from a file that could not be opened.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "containers/ZspStringArray.h"
#include "files/ZspBinaryFile.h"
#include "files/ZspFileHandle.h"
#include "files/ZspFileTestSupport.h"
#include "files/ZspFileWriter.h"
#include "memory/ZspMemoryOutputStream.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

namespace fs = std::filesystem;
using zsp::BinaryFile;
using zsp::File;
using zsp::FileWriter;
using zsp::Overwrite;
using zsp::String;

namespace
{
class FileWriterTest : public zsp::testing::TemporaryHomeTest
{
};
} // namespace

TEST_F(FileWriterTest, CreatesFoldersAndAppends)
{
    {
        FileWriter writer(File("new/folder/log.txt"));
        EXPECT_TRUE(writer.IsOpen());
        EXPECT_EQ(writer.GetPosition(), 0);
        EXPECT_TRUE(writer.Write("abc", 3));
        // Zero bytes on an open file succeed without a system call, as the write loop is never
        // entered.
        EXPECT_TRUE(writer.Write("", 0));
        EXPECT_EQ(writer.GetPosition(), 3);
    }
    struct stat info{};
    ASSERT_EQ(stat((m_work / "new/folder/log.txt").c_str(), &info), 0);
    // The mask can be read only by setting it, so it is set to 0 and put back at once.
    mode_t const mask = umask(0);
    umask(mask);
    // The file is asked for with mode 0644 less the mask: 022 leaves 0644, 077 leaves 0600.
    EXPECT_EQ(info.st_mode & 0777, 0644u & ~mask);
    {
        FileWriter second(File("new/folder/log.txt")); // starts at the end of what the first wrote
        EXPECT_EQ(second.GetPosition(), 3);
        EXPECT_TRUE(second.Write("def", 3));
        EXPECT_EQ(second.GetPosition(), 6);
    }
    EXPECT_EQ(ReadText(m_work / "new/folder/log.txt"), "abcdef");
}

TEST_F(FileWriterTest, FailuresThrow)
{
    zsp::testing::ConsoleLogCapture log;
    WriteText(m_work / "plain", "x");
    try
    {
        FileWriter writer(File("plain/sub/file.txt")); // a file where the folder should be
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(String(e.what()), "Couldn't create or write in folder \"" + W + "/plain/sub\": Not a directory (\"" + W +
                                        "/plain\" is a file, not a folder)");
        // Shows that the folder step failed, before any attempt to open the file.
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFileWriter");
    }
    fs::create_directories(m_work / "folder");
    try
    {
        // The folder step accepts a name that is already a folder, so this failure comes from the
        // open.
        FileWriter writer(File("folder")); // a folder cannot be opened as a file
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(String(e.what()), "Could not open file \"" + W + "/folder\". Unsupported format?");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFileHandle");
    }
    // Opening by itself makes no folders; that is the work of FileWriter.
    EXPECT_THROW(zsp::FileHandle::OpenFileForWriting(File("no/such/folder/x")), zsp::Exception);
}

TEST_F(FileWriterTest, BinaryFilesRoundTripAndNeverDestroyAFile)
{
    zsp::testing::ConsoleLogCapture log;
    // Data of no length still makes a file, an empty one.
    EXPECT_TRUE(BinaryFile::WriteData("", 0, File("empty.osc"), Overwrite::Forbidden));
    EXPECT_TRUE(fs::exists(m_work / "empty.osc"));
    EXPECT_EQ(fs::file_size(m_work / "empty.osc"), 0u);

    zsp::MemoryOutputStream stream;
    // 258 is 0x0102, so in an int wider than two bytes the leading bytes are zero, and a round
    // trip that took the data for a C string would lose them.
    stream.WriteIntBigEndian(258);
    stream << "#bundle";
    // Its folder is made, as a FileWriter makes it; one that cannot be made is an error naming
    // the folder and the reason.
    WriteText(m_work / "plain", "x");
    try
    {
        BinaryFile::WriteData(stream, File("plain/presets/a.osc"), Overwrite::Forbidden);
        ADD_FAILURE() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), "Couldn't create or write in folder \"" + W + "/plain/presets\": Not a "
                                         "directory (\"" + W + "/plain\" is a file, not a folder)");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspFileWriter");
    }
    EXPECT_TRUE(BinaryFile::WriteData(stream, File("presets/a.osc"), Overwrite::Forbidden));
    EXPECT_TRUE(fs::is_directory(m_work / "presets"));
    zsp::MemoryBlock const read = BinaryFile::ReadData(File("presets/a.osc"), outside::formats::Preset);
    EXPECT_EQ(read, zsp::MemoryBlock(stream.GetData(), stream.GetDataSize()));

    // A refusal must leave the earlier content as it was, which the next line reads back.
    EXPECT_THROW(BinaryFile::WriteData("new", 3, File("presets/a.osc"), Overwrite::Forbidden), zsp::Exception);
    EXPECT_EQ(BinaryFile::ReadData(File("presets/a.osc"), outside::formats::Preset), read);

    EXPECT_TRUE(BinaryFile::WriteData("new", 3, File("presets/a.osc"), Overwrite::Allowed));
    EXPECT_EQ(ReadText(m_work / "presets/a.osc"), "new"); // replaced, not appended to
    // The replaced preset is whole in the trash; its place follows from HOME and the cleared
    // XDG_DATA_HOME of the fixture.
    EXPECT_EQ(ReadText(m_home / ".local/share/Trash/files/a.osc"), std::string(read.GetData(), read.GetSize()));
}

TEST_F(FileWriterTest, StringArraySavedAsTextFile)
{
    zsp::StringArray const lines{"/reverb/tr0 2.5", "/early/start 10", ""};
    EXPECT_TRUE(lines.SaveAsTextFile(File("out"), Overwrite::Forbidden, "\n"));
    // The separator follows every element, the last included: the empty third one adds nothing but
    // its own newline, hence two at the end.
    EXPECT_EQ(ReadText(m_work / "out.txt"), "/reverb/tr0 2.5\n/early/start 10\n\n");
    EXPECT_FALSE(fs::exists(m_work / "out"));

    zsp::testing::ConsoleLogCapture log;
    EXPECT_THROW(lines.SaveAsTextFile(File("out.txt"), Overwrite::Forbidden, "\n"), zsp::Exception);
    zsp::StringArray const pair{"a", "b"};
    EXPECT_TRUE(pair.SaveAsTextFile(File("out.txt"), Overwrite::Allowed, ", "));
    // The same rule with another separator: "a, b, " and not "a, b".
    EXPECT_EQ(ReadText(m_work / "out.txt"), "a, b, ");
    EXPECT_TRUE(fs::exists(m_home / ".local/share/Trash/files/out.txt"));

    // With the name already ending in .txt nothing is added, so the folder itself stands in the
    // way and is refused even with Allowed.
    fs::create_directories(m_work / "dir.txt");
    EXPECT_THROW(lines.SaveAsTextFile(File("dir.txt"), Overwrite::Allowed, "\n"), zsp::Exception);
    // A missing folder gives false and no exception, and is not made, unlike the folder of a
    // preset above.
    EXPECT_FALSE(lines.SaveAsTextFile(File("no/folder/x.txt"), Overwrite::Forbidden, "\n"));
    EXPECT_FALSE(fs::exists(m_work / "no"));
    // A device is not the stem of a new name.
    EXPECT_THROW(lines.SaveAsTextFile(File("/dev/full"), Overwrite::Allowed, "\n"), zsp::Exception);
    EXPECT_FALSE(fs::exists("/dev/full.txt"));
}
