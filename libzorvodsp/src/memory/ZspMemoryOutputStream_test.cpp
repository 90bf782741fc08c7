#include "memory/ZspMemoryOutputStream.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

using zsp::MemoryOutputStream;

namespace
{

std::string Bytes(MemoryOutputStream const& stream)
{
    return std::string(stream.GetData(), stream.GetDataSize());
}

} // namespace

TEST(MemoryOutputStream, GrowsByHalfOfWhatItNeedsInStepsOf32)
{
    MemoryOutputStream empty;
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetCapacity(), 0u);
    EXPECT_TRUE(empty.Write("0123456789", 10)); // (10 + 5 + 32) rounded down to 32
    EXPECT_EQ(empty.GetCapacity(), 32u);

    MemoryOutputStream full(100);
    EXPECT_EQ(full.GetCapacity(), 100u);
    EXPECT_TRUE(full.WriteRepeatedByte('a', 100)); // reaching the capacity already grows
    EXPECT_EQ(full.GetCapacity(), 160u);
    EXPECT_EQ(Bytes(full), std::string(100, 'a'));

    MemoryOutputStream large;
    EXPECT_TRUE(large.WriteRepeatedByte(0, 4u << 20)); // above 2 MiB the step is 1 MiB
    EXPECT_EQ(large.GetCapacity(), (4ul << 20) + (1ul << 20) + 32);
    EXPECT_TRUE(large.Write("", 0));
    EXPECT_TRUE(large.WriteRepeatedByte('x', 0));
    EXPECT_EQ(large.GetDataSize(), 4ul << 20);
}

TEST(MemoryOutputStream, PositionTerminatorAndText)
{
    MemoryOutputStream stream(4);
    stream << "abcd"; // reaching the capacity grows the block, so there is room for a terminator
    EXPECT_EQ(stream.GetDataSize(), 4u);
    EXPECT_EQ(stream.GetCapacity(), 32u);
    EXPECT_STREQ(stream.GetData(), "abcd");

    EXPECT_TRUE(stream.SetPosition(4)); // exactly the size is allowed
    EXPECT_FALSE(stream.SetPosition(5));
    EXPECT_EQ(stream.GetPosition(), 4);
    EXPECT_TRUE(stream.SetPosition(1));
    stream << 'X';
    EXPECT_EQ(Bytes(stream), "aXcd"); // overwrites, the size stays
    stream << zsp::String("YZW");
    EXPECT_EQ(Bytes(stream), "aXYZW"); // extends past the old end
    EXPECT_TRUE(stream.SetPosition(-1)); // negative: to the end
    EXPECT_EQ(stream.GetPosition(), 5);
    EXPECT_EQ(stream.ConvertToUTF8(), "aXYZW");
    EXPECT_EQ(MemoryOutputStream().ConvertToUTF8(), "");
}

TEST(OutputStream, BigEndianNumbersAndStrings)
{
    MemoryOutputStream stream;
    EXPECT_TRUE(stream.WriteIntBigEndian(258));
    EXPECT_TRUE(stream.WriteIntBigEndian(-2));
    EXPECT_TRUE(stream.WriteInt64BigEndian(0x0102030405060708LL));
    EXPECT_TRUE(stream.WriteFloatBigEndian(1.0f));
    EXPECT_TRUE(stream.WriteFloatBigEndian(-2.5f));
    EXPECT_TRUE(stream.WriteByte('\x7f'));
    EXPECT_EQ(Bytes(stream), std::string("\x00\x00\x01\x02"
                                         "\xff\xff\xff\xfe"
                                         "\x01\x02\x03\x04\x05\x06\x07\x08"
                                         "\x3f\x80\x00\x00"
                                         "\xc0\x20\x00\x00"
                                         "\x7f",
                                         25));

    MemoryOutputStream strings;
    EXPECT_TRUE(strings.WriteString(""));
    EXPECT_EQ(strings.GetDataSize(), 1u); // an empty text is a single 0 byte
    EXPECT_TRUE(strings.WriteString("osc"));
    EXPECT_TRUE(strings.WriteString(zsp::String(std::string("ab\0cd", 5)))); // stops at the 0 byte
    EXPECT_EQ(Bytes(strings), std::string("\0osc\0ab\0", 8));
}
