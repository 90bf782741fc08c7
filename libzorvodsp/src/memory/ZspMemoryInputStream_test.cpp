/*
 * Tests the typed, string and block reads of InputStream, mostly through a MemoryInputStream over
 * small arrays. Reads within a test share one stream, so each expectation depends on the position
 * the previous read left. A stream that delivers fewer bytes than its length promises covers the
 * case that memory cannot produce.
 */
#include "memory/ZspMemoryBlock.h"
#include "memory/ZspMemoryInputStream.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

using zsp::MemoryBlock;
using zsp::MemoryInputStream;

TEST(MemoryInputStream, ReadsAndClampsItsPosition)
{
    char const data[] = "abcdef";
    MemoryInputStream stream(data, 6);
    EXPECT_EQ(stream.GetTotalLength(), 6);
    char out[8] = {};
    EXPECT_EQ(stream.Read(out, 0), 0);
    // Counts of 0 and below return before the position moves, so the next read still starts at
    // 'a'.
    EXPECT_EQ(stream.Read(out, -3), 0);
    EXPECT_EQ(stream.Read(out, 4), 4);
    EXPECT_EQ(std::string(out, 4), "abcd");
    EXPECT_EQ(stream.GetNumBytesRemaining(), 2);
    EXPECT_EQ(stream.Read(out, 8), 2); // what is left
    EXPECT_TRUE(stream.IsExhausted());
    EXPECT_EQ(stream.Read(out, 8), 0);

    EXPECT_TRUE(stream.SetPosition(-5));
    EXPECT_EQ(stream.GetPosition(), 0);
    // Clamped to the length, 6, which is the end position and leaves nothing to read.
    EXPECT_TRUE(stream.SetPosition(100));
    EXPECT_EQ(stream.GetPosition(), 6);
}

TEST(InputStream, BigEndianNumbers)
{
    // Laid out back to back in the order they are read below; a read of the wrong width would
    // shift every later value. For -2.5, c0 04 holds the sign, an exponent of 1 and a fraction of
    // 1.25: -(1.25 * 2).
    unsigned char const bytes[] = {0x00, 0x00, 0x01, 0x02,                         // 258
                                   0xff, 0xff, 0xff, 0xfe,                         // -2
                                   0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x07, 0x08, // int64
                                   0x3f, 0x80, 0x00, 0x00,                         // 1.0f
                                   0xc0, 0x04, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, // -2.5
                                   0x7f, 0xff, 0xff, 0xff,                         // float NaN
                                   0x80};
    MemoryInputStream stream(bytes, sizeof bytes);
    EXPECT_EQ(stream.ReadIntBigEndian(), 258);
    EXPECT_EQ(stream.ReadIntBigEndian(), -2);
    EXPECT_EQ(stream.ReadInt64BigEndian(), 0x0102030405060708LL);
    EXPECT_EQ(stream.ReadFloatBigEndian(), 1.0f);
    EXPECT_EQ(stream.ReadDoubleBigEndian(), -2.5);
    // NaN compares unequal even to itself, so EXPECT_EQ could not check it.
    EXPECT_TRUE(std::isnan(stream.ReadFloatBigEndian()));
    EXPECT_EQ(stream.ReadByte(), static_cast<char>(0x80));
    EXPECT_EQ(stream.ReadByte(), 0); // nothing left
}

TEST(InputStream, ShortTypedReadsGiveZeroAndConsume)
{
    unsigned char const three[] = {0x12, 0x34, 0x56};
    struct Case
    {
        char const* name;
        // The lambdas below capture nothing, so they convert to this plain function pointer.
        bool (*readGivesZero)(MemoryInputStream&);
    };
    for (Case const& c : {Case{"int", [](MemoryInputStream& s) { return s.ReadIntBigEndian() == 0; }},
                          Case{"int64", [](MemoryInputStream& s) { return s.ReadInt64BigEndian() == 0; }},
                          Case{"float", [](MemoryInputStream& s) { return s.ReadFloatBigEndian() == 0.0f; }},
                          Case{"double", [](MemoryInputStream& s) { return s.ReadDoubleBigEndian() == 0.0; }}})
    {
        // A fresh stream for each case, since the short read uses up all the bytes.
        MemoryInputStream stream(three, sizeof three);
        EXPECT_TRUE(c.readGivesZero(stream)) << c.name;
        EXPECT_TRUE(stream.IsExhausted()) << c.name; // the short read consumed the 3 bytes
    }
}

TEST(InputStream, Strings)
{
    char const data[] = {'o', 's', 'c', 0, 0, 't', 'a', 'i', 'l'};
    MemoryInputStream stream(data, sizeof data);
    EXPECT_EQ(stream.ReadString(), "osc");
    // The second of the two adjacent 0 bytes ends this string at once.
    EXPECT_EQ(stream.ReadString(), "");
    EXPECT_EQ(stream.ReadString(), "tail"); // no 0 byte: everything that remains
    // At the end of the data the result is empty too, so an empty string alone does not tell the
    // end from a lone 0 byte.
    EXPECT_EQ(stream.ReadString(), "");

    // Longer than the 256 bytes ReadString reserves at first, so the buffer has to grow on the
    // way.
    std::string const longText(1000, 'z');
    MemoryInputStream longStream(longText.data(), longText.size());
    EXPECT_EQ(longStream.ReadString().Length(), 1000u);
}

namespace
{

// A stream that claims more than it delivers: its length says 10 but only 4 bytes come.
class ShortStream : public zsp::InputStream
{
public:
    long long GetTotalLength() const override { return 10; }
    bool IsExhausted() const override { return m_position >= 4; }
    long long Read(void* destination, long long maxBytes) override
    {
        long long count = 0;
        auto* out = static_cast<char*>(destination);
        // Stops at four bytes whatever was asked for, giving 'A' to 'D' from the start.
        while (count < maxBytes && m_position < 4)
            out[count++] = static_cast<char>('A' + m_position++);
        return count;
    }
    long long GetPosition() const override { return m_position; }
    bool SetPosition(long long position) override
    {
        m_position = position;
        return true;
    }

private:
    long long m_position = 0;
};

} // namespace

TEST(InputStream, ReadIntoMemoryBlockKeepsOnlyTheBytesRead)
{
    char const data[] = "0123456789";
    MemoryBlock block;
    {
        MemoryInputStream stream(data, 10);
        stream.SetPosition(2);
        EXPECT_EQ(stream.ReadIntoMemoryBlock(block), 8); // the rest
        EXPECT_EQ(block, MemoryBlock("23456789", 8));
        // The stream is at its end and maxBytes is 0, so the call returns before resizing the
        // block.
        EXPECT_EQ(stream.ReadIntoMemoryBlock(block, 0), 0);
        EXPECT_EQ(block.GetSize(), 8u); // untouched
    }
    {
        MemoryInputStream stream(data, 10);
        EXPECT_EQ(stream.ReadIntoMemoryBlock(block, 3), 3); // enough remain: just 3
        EXPECT_EQ(block, MemoryBlock("012", 3));
        // Three bytes are already consumed, so 10 - 3 = 7 remain, fewer than 100.
        EXPECT_EQ(stream.ReadIntoMemoryBlock(block, 100), 7); // fewer remain: the rest
        EXPECT_EQ(block, MemoryBlock("3456789", 7));
        // Unlike the call with 0 above, this one sizes the block to 5, reads nothing and then
        // shrinks it to 0, dropping the earlier contents.
        EXPECT_EQ(stream.ReadIntoMemoryBlock(block, 5), 0); // exhausted: asks 5, gets nothing
        EXPECT_EQ(block.GetSize(), 0u);
    }
    {
        ShortStream stream;
        // The claimed length sizes the block to 10 first; Read returns 4, and the second resize
        // cuts the block to that.
        EXPECT_EQ(stream.ReadIntoMemoryBlock(block), 4);
        EXPECT_EQ(block, MemoryBlock("ABCD", 4)); // not 10 bytes with 6 of them never written
    }
}
