/*
 * Maps real files and checks the contents, the cases that give no address, and a write through a
 * read-write mapping. The files are named by relative paths, so the tests depend on the current
 * directory. A last test checks the page size by itself.
 */
#include "files/ZspMemoryMappedFile.h"

#include "common/ZspSystemInfos.h"
#include "files/ZspFileTestSupport.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

namespace
{

using zsp::File;
using zsp::MemoryMappedFile;
using zsp::String;

class MemoryMappedFileTest : public zsp::testing::TemporaryHomeTest
{
};

TEST_F(MemoryMappedFileTest, MapsTheWholeFileForReading)
{
    WriteText("data.bin", "RIFF0123WAVE");
    MemoryMappedFile const mapped(File(String("data.bin")), MemoryMappedFile::AccessMode::readOnly);
    // An ASSERT, because the memcmp below would otherwise read through a null pointer.
    ASSERT_NE(mapped.GetData(), nullptr);
    EXPECT_EQ(mapped.GetSize(), 12);
    EXPECT_EQ(mapped.GetRangeStart(), 0);
    // The mapping holds the 12 file bytes and no terminator, so the length is given explicitly.
    EXPECT_EQ(std::memcmp(mapped.GetData(), "RIFF0123WAVE", 12), 0);
    EXPECT_GT(mapped.GetFileDescriptor(), 0);
}

TEST_F(MemoryMappedFileTest, EmptyOrMissingFilesGiveNoAddress)
{
    WriteText("empty.bin", "");
    struct Case
    {
        char const* path;
        MemoryMappedFile::AccessMode mode;
        int descriptorSign; // -1 failed open, 1 opened
    };
    // An empty or newly created file does open and only the mapping is skipped, hence a positive
    // descriptor; the other two fail in open itself.
    for (Case const& c : {Case{"empty.bin", MemoryMappedFile::AccessMode::readOnly, 1},
                          Case{"missing.bin", MemoryMappedFile::AccessMode::readOnly, -1},
                          Case{"", MemoryMappedFile::AccessMode::readOnly, -1},
                          Case{"created.bin", MemoryMappedFile::AccessMode::readWrite, 1}})
    {
        MemoryMappedFile const mapped(File(String(c.path)), c.mode);
        EXPECT_EQ(mapped.GetData(), nullptr) << c.path;
        EXPECT_EQ(mapped.GetSize(), 0) << c.path;
        if (c.descriptorSign < 0)
            EXPECT_EQ(mapped.GetFileDescriptor(), -1) << c.path;
        else
            EXPECT_GT(mapped.GetFileDescriptor(), 0) << c.path;
    }
    // Read-write creates the missing file, empty.
    EXPECT_TRUE(std::filesystem::exists("created.bin"));
    EXPECT_EQ(std::filesystem::file_size("created.bin"), 0u);
}

TEST_F(MemoryMappedFileTest, ReadWriteMappingWritesThrough)
{
    WriteText("rw.bin", "abcd");
    {
        // The inner scope destroys the mapping before the file is read back.
        MemoryMappedFile const mapped(File(String("rw.bin")), MemoryMappedFile::AccessMode::readWrite);
        ASSERT_NE(mapped.GetData(), nullptr);
        // The mapping is shared, so this store changes the file itself and not a private copy.
        static_cast<char*>(mapped.GetData())[1] = 'X';
    }
    EXPECT_EQ(ReadText("rw.bin"), "aXcd");
}

TEST(SystemInfos, PageSizeIsAPowerOfTwo)
{
    long const page = zsp::SystemInfos::GetPageSize();
    EXPECT_GE(page, 4096);
    // A power of two has a single bit set, so it shares none with the number below it: 4096 & 4095
    // is 0.
    EXPECT_EQ(page & (page - 1), 0);
}

} // namespace
