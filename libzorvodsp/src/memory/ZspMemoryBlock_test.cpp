/*
 * Tests MemoryBlock's sizing, copying and moving, and the way HeapBlock reports a failed
 * allocation. The failure tests go through small helper functions that are never inlined, because
 * the exception's location is the name of the function that called the allocating method. Sizes
 * that cannot fit the address space make the failures certain without using up memory.
 */
#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "memory/ZspHeapBlock.h"
#include "memory/ZspMemoryBlock.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <climits>
#include <cstring>

using zsp::MemoryBlock;

namespace
{

// Named callers for the "out of memory" reports; the empty asm keeps the call from becoming a
// tail call, which would remove the caller's frame.
[[gnu::noinline]] void MallocTooMuchForTest(zsp::HeapBlock<char>& block)
{
    block.Malloc(ULONG_MAX, 2);
    asm volatile("");
}

[[gnu::noinline]] void ReallocTooMuchForTest(zsp::HeapBlock<char>& block)
{
    // With a 64-bit long this is 2^63 * 2, which would wrap to exactly 0. Without the overflow
    // check, Realloc would take it as a request to free the block.
    block.Realloc(ULONG_MAX / 2 + 1, 2);
    asm volatile("");
}

[[gnu::noinline]] void AllocateTooMuchForTest(zsp::HeapBlock<double>& block)
{
    // Times the 8 bytes of a double this overflows, so Allocate throws without calling calloc.
    block.Allocate(ULONG_MAX / 4, true);
    asm volatile("");
}

} // namespace

TEST(MemoryBlock, SizeCopyAndClearing)
{
    MemoryBlock block;
    EXPECT_EQ(block.GetSize(), 0u);
    EXPECT_EQ(block.GetData(), nullptr);

    block.SetSize(4, true);
    // The length is passed explicitly since the expected bytes include zeros.
    EXPECT_EQ(block, MemoryBlock("\0\0\0\0", 4));
    std::memcpy(block.GetData(), "abcd", 4);
    block.SetSize(6, true); // grows keeping the contents, new bytes cleared
    EXPECT_EQ(block, MemoryBlock("abcd\0\0", 6));
    block.SetSize(2, false);
    EXPECT_EQ(block, MemoryBlock("ab", 2));

    MemoryBlock copy(block);
    EXPECT_EQ(copy, block);
    EXPECT_NE(copy.GetData(), block.GetData()); // a copy is its own allocation
    copy.GetData()[0] = 'x';
    EXPECT_EQ(block.GetData()[0], 'a');
    copy = block;
    EXPECT_EQ(copy, block);

    block.SetSize(0, false);
    EXPECT_EQ(block.GetData(), nullptr);
    MemoryBlock const emptyCopy(block);
    EXPECT_EQ(emptyCopy.GetData(), nullptr); // an empty block copies without allocating

    MemoryBlock moved(std::move(copy));
    EXPECT_EQ(moved, MemoryBlock("ab", 2));
    // Moving took the storage, so the source must report size 0 as well.
    EXPECT_EQ(copy.GetSize(), 0u);
}

TEST(HeapBlock, FailedAllocationsNameTheCaller)
{
    // Declared before the failures so that it is there to record all three.
    zsp::testing::ConsoleLogCapture log;
    zsp::HeapBlock<char> block;
    block.Allocate(3, true);
    EXPECT_EQ(std::memcmp(block.GetData(), "\0\0\0", 3), 0);
    char* const before = block.GetData();

    try
    {
        ReallocTooMuchForTest(block);
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "out of memory");
        EXPECT_THAT(e.GetLocation().GetFile().GetStdString(), ::testing::HasSubstr("ReallocTooMuchForTest"));
        EXPECT_EQ(e.GetLocation().GetLine(), 0u);
    }
    EXPECT_EQ(block.GetData(), before); // a failed Realloc keeps the storage

    try
    {
        MallocTooMuchForTest(block);
        FAIL() << "no exception";
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_THAT(e.GetLocation().GetFile().GetStdString(), ::testing::HasSubstr("MallocTooMuchForTest"));
    }
    // Malloc frees the present storage before it checks the size, unlike Realloc.
    EXPECT_EQ(block.GetData(), nullptr); // a failed Malloc holds nothing

    zsp::HeapBlock<double> doubles;
    doubles.Allocate(2, false);
    EXPECT_THROW(AllocateTooMuchForTest(doubles), zsp::Exception);
    EXPECT_EQ(doubles.GetData(), nullptr);

    ASSERT_EQ(log.GetCalls().size(), 3u);
    EXPECT_THAT(log.GetTexts()[0], ::testing::StartsWith("Exception occurred in \""));
    EXPECT_THAT(log.GetTexts()[0], ::testing::HasSubstr("\": \nout of memory\n"));
}
