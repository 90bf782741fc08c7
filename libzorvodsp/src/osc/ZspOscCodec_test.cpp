// The OSC packet codec, byte by byte: encodings of messages and bundles, and the exact error of
// every malformed packet.
#include "osc/ZspOscInputStream.h"
#include "osc/ZspOscLimits.h"
#include "osc/ZspOscOutputStream.h"
#include "osc/ZspOscTestSupport.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <random>
#include <string>
#include <vector>

using zsp::OscArgument;
using zsp::OscBundle;
using zsp::OscInputStream;
using zsp::OscMessage;
using zsp::OscOutputStream;
using zsp::String;
using zsp::testing::CatchException;

namespace
{

using CodecBytes = std::vector<unsigned char>;

// Builds packets by hand, big-endian, as the format describes them.
struct Packet
{
    // The packet built so far. The builder methods append to it and return the packet itself, so a
    // chain written on a temporary has to be copied, or used within the same statement, before
    // that temporary dies.
    CodecBytes bytes;

    // Appends the characters alone, with neither terminator nor padding, which is what lets the
    // malformed cases cut a string or a number short.
    Packet& Raw(std::string const& text)
    {
        bytes.insert(bytes.end(), text.begin(), text.end());
        return *this;
    }
    // Fills in padding by hand where a test wants a certain number of zeros, right or wrong.
    Packet& Zeros(std::size_t count)
    {
        bytes.insert(bytes.end(), count, 0);
        return *this;
    }
    // The text, a 0 byte, zero bytes up to a multiple of 4.
    Packet& Str(std::string const& text)
    {
        Raw(text);
        // The count is 1 to 4 and cannot be 0, so the terminator is there even when the text fills
        // whole words: "hey" gets one zero, "/abc" gets four, and "" becomes four zeros.
        return Zeros(4 - text.size() % 4);
    }
    Packet& U32(std::uint32_t value)
    {
        // The highest byte goes first whatever the host's byte order: 0x01020304 is appended as 01
        // 02 03 04. The shift has to be signed, since the loop ends when it drops from 0 to -8.
        for (int shift = 24; shift >= 0; shift -= 8)
            bytes.push_back(static_cast<unsigned char>(value >> shift));
        return *this;
    }
    Packet& U64(std::uint64_t value)
    {
        // The high word precedes the low one, which keeps the eight bytes big-endian as a whole.
        U32(static_cast<std::uint32_t>(value >> 32));
        return U32(static_cast<std::uint32_t>(value));
    }
    Packet& F32(float value)
    {
        // Copying the representation keeps the exact bits, where a cast would convert the value:
        // 1.5f goes out as 3F C0 00 00.
        std::uint32_t bits;
        std::memcpy(&bits, &value, 4);
        return U32(bits);
    }
    Packet& F64(double value)
    {
        // Same bit copy as for the float, but over eight bytes, for the 'd' arguments that the
        // stream reads but does not write.
        std::uint64_t bits;
        std::memcpy(&bits, &value, 8);
        return U64(bits);
    }
    // A bundle element: the content's size, then the content.
    Packet& Element(Packet const& content)
    {
        // The size counts the content without these four bytes. The content must be another packet
        // than this one, because a vector cannot insert a range of its own elements; nesting loops
        // therefore append the old packet to a new temporary and assign the result back.
        U32(static_cast<std::uint32_t>(content.bytes.size()));
        bytes.insert(bytes.end(), content.bytes.begin(), content.bytes.end());
        return *this;
    }
    // "#bundle" has seven characters, so its padded form takes 8 bytes and the whole head 16.
    Packet& Bundle(std::uint64_t timeTag) { return Str("#bundle").U64(timeTag); }

    // The pointer holds until the next append, which may move the storage.
    char const* Data() const { return reinterpret_cast<char const*>(bytes.data()); }
    unsigned long Size() const { return bytes.size(); }
};

// The bytes are copied out because the stream's storage ends with this function. A refused write
// is recorded as a test failure, yet the function still returns what the stream holds, so the
// caller's comparison runs as well.
CodecBytes Encode(OscBundle const& bundle)
{
    OscOutputStream stream;
    EXPECT_TRUE(stream.WriteBundle(bundle));
    auto const* data = reinterpret_cast<unsigned char const*>(stream.GetData());
    return CodecBytes(data, data + stream.GetDataSize());
}

CodecBytes Encode(OscMessage const& message)
{
    OscOutputStream stream;
    EXPECT_TRUE(stream.WriteMessage(message));
    auto const* data = reinterpret_cast<unsigned char const*>(stream.GetData());
    return CodecBytes(data, data + stream.GetDataSize());
}

// Parses one line of text into a message, where the form of a value decides its type: `/abc 1`
// carries an int32 and `/c "s"` a string.
OscMessage CodecMessage(char const* line) { return OscMessage::CreateFromText(String(line)); }

// Puts the type tag before each value, so that an int32 5 ("i:5") and an int64 5 ("h:5") cannot
// pass for one another. A blob's text is empty and shows as "b:", which leaves its bytes to be
// checked separately.
std::string CodecDescribe(OscMessage const& message)
{
    std::string text = message.GetPattern().ToString().GetStdString();
    for (unsigned long i = 0; i < message.GetNumArguments(); ++i)
        text.append(" ")
            .append(1, message.GetArgument(i).GetType())
            .append(":")
            .append(message.GetArgument(i).ToString().GetStdString());
    return text;
}

} // namespace

TEST(OscCodec, MessageEncodings)
{
    // Without arguments the type tag string is still written: a lone comma padded to four bytes.
    EXPECT_EQ(Encode(OscMessage("/a")), (CodecBytes{'/', 'a', 0, 0, ',', 0, 0, 0}));
    EXPECT_EQ(Encode(CodecMessage("/abc 1")), Packet().Str("/abc").Str(",i").U32(1).bytes);
    // The address takes 8 bytes since its four characters need a word of zeros, the tags ",i" take
    // 4 and the number 4.
    EXPECT_EQ(Encode(CodecMessage("/abc 1")).size(), 16u);

    // Padding of strings: 4 − (n mod 4) zero bytes in all.
    for (std::size_t n = 0; n <= 9; ++n)
    {
        OscMessage message("/t");
        message.Add(String(std::string(n, 'x')));
        // For n = 3 this is 4 and for n = 4 it is 8. The two fours added below are the padded "/t"
        // and ",s".
        std::size_t const padded = n + 4 - n % 4;
        EXPECT_EQ(Encode(message).size(), 4u + 4u + padded) << n;
    }

    // One argument of each writable kind, to pin the order of the tags and of the data behind
    // them.
    OscMessage all("/all");
    all.Add(-2);
    all.Add(5LL); // an int64 goes out as the int32 of its low 32 bits, tagged 'i'
    // Bit 32 is lost in the low 32 bits, so 7 is what arrives.
    all.Add(0x100000007LL);
    all.Add(0.5f);
    all.Add(String("hey"));
    all.AddArgument(OscArgument::FromBlob(zsp::MemoryBlock("12345", 5)));
    all.Add(true);
    all.Add(false);
    Packet expected;
    // The nine characters of the tag string are padded to 12 bytes. The two booleans exist as T
    // and F alone, so the data ends with the blob.
    expected.Str("/all").Str(",iiifsbTF").U32(0xFFFFFFFE).U32(5).U32(7).F32(0.5f).Str("hey");
    // A blob is its size, its bytes, and zeros up to a multiple of four; the size counts the 5
    // bytes and not the 3 zeros.
    expected.U32(5).Raw("12345").Zeros(3);
    EXPECT_EQ(Encode(all), expected.bytes);

    OscMessage empty("/e");
    empty.Add(String());
    empty.AddArgument(OscArgument::FromBlob(zsp::MemoryBlock()));
    // An empty string still needs its terminator and so a word of zeros, while an empty blob is
    // nothing but its size 0.
    EXPECT_EQ(Encode(empty), Packet().Str("/e").Str(",sb").Zeros(4).U32(0).bytes);

    // A float64 argument cannot be written.
    OscMessage doubled("/d");
    doubled.AddArgument(OscArgument::FromFloat64(1.0));
    OscOutputStream stream;
    EXPECT_FALSE(stream.WriteMessage(doubled));
    OscOutputStream blobStream;
    EXPECT_FALSE(blobStream.WriteArgument(OscArgument::FromFloat64(2.0)));
}

TEST(OscCodec, BundleEncodings)
{
    // A new bundle has time tag 1, and with no elements the encoding is the 16-byte head.
    EXPECT_EQ(Encode(OscBundle()), (CodecBytes{'#', 'b', 'u', 'n', 'd', 'l', 'e', 0, 0, 0, 0, 0, 0, 0, 0, 1}));

    // The inner bundle sits between two messages, so a wrong element size would also disturb the
    // reading of what follows it.
    OscBundle inner(CodecMessage("/b 2"));
    inner.SetTimeTag(0x0102030405060708ull);
    OscBundle outer(CodecMessage("/a"));
    outer.AddBundle(inner);
    outer.Add(CodecMessage("/c \"s\""));

    Packet innerPacket;
    // The inner bundle comes to 32 bytes: 16 of head, 4 for the element size and 12 for the
    // message. That 32 is the size the outer bundle writes in front of it.
    innerPacket.Bundle(0x0102030405060708ull).Element(Packet().Str("/b").Str(",i").U32(2));
    Packet expected;
    expected.Bundle(1)
        .Element(Packet().Str("/a").Str(","))
        .Element(innerPacket)
        .Element(Packet().Str("/c").Str(",s").Str("s"));
    EXPECT_EQ(Encode(outer), expected.bytes);

    // And back: the nested bundle and its time tag survive.
    OscBundle const decoded = OscBundle::CreateFromData(expected.Data(), expected.Size());
    EXPECT_EQ(decoded.GetTimeTag(), 1u);
    ASSERT_EQ(decoded.Size(), 3u);
    // The nesting is checked through the element itself, because the text below lists the messages
    // of nested bundles in line with the others and would look the same for a flat bundle.
    ASSERT_NE(decoded[1].GetBundle(), nullptr);
    EXPECT_EQ(decoded[1].GetBundle()->GetTimeTag(), 0x0102030405060708ull);
    EXPECT_EQ(decoded.ToString(", "), "/a, /b 2, /c \"s\"");
    EXPECT_EQ(Encode(decoded), expected.bytes);
}

TEST(OscCodec, Decoding)
{
    // A message packet gives a bundle holding it, time tag 1.
    Packet message;
    message.Str("/m").Str(",ihfdsbTF").U32(0xFFFFFFFF).U64(0xFFFFFFFFFFFFFFFEull).F32(1.5f).F64(0.1).Str("text");
    message.U32(2).Raw("ab").Zeros(2);
    OscBundle const single = OscBundle::CreateFromData(message.Data(), message.Size());
    ASSERT_EQ(single.Size(), 1u);
    EXPECT_EQ(single.GetTimeTag(), 1u);
    // This reference points into the decoded bundle, which has to stay alive while the checks use
    // it.
    OscMessage const& m = *single[0].GetMessage();
    // The fourth argument came in as 'd' and is held as 'f'; the fifth tag onwards shows that
    // eight bytes were consumed for it.
    EXPECT_EQ(CodecDescribe(m), "/m i:-1 h:-2 f:1.5 f:0.1 s:\"text\" b: T:true F:false");
    EXPECT_EQ(m.GetArgument(3).GetFloat32(), 0.1f); // the double rounded to float32
    EXPECT_EQ(m.GetArgument(5).GetBlob(), zsp::MemoryBlock("ab", 2));

    // int64 5 out, int32 5 back.
    OscMessage big("/h");
    big.Add(5LL);
    // The type changes on the way: the int64 is written with tag 'i', so decoding gives an int32.
    CodecBytes const bytes = Encode(big);
    OscBundle const back = OscBundle::CreateFromData(reinterpret_cast<char const*>(bytes.data()), bytes.size());
    EXPECT_EQ(CodecDescribe(*back[0].GetMessage()), "/h i:5");

    // Only "#bundle" and a time tag: an empty bundle with that tag.
    Packet empty;
    empty.Bundle(0xABCDEF0123456789ull);
    ASSERT_EQ(empty.Size(), 16u);
    OscBundle const none = OscBundle::CreateFromData(empty.Data(), empty.Size());
    EXPECT_TRUE(none.IsEmpty());
    EXPECT_EQ(none.GetTimeTag(), 0xABCDEF0123456789ull);

    // A blob whose size is negative reads what is left.
    Packet negative;
    // As a signed number the size is -1, and the four bytes behind it become the blob. A negative
    // element size in a bundle is refused instead, as the malformed packets show.
    negative.Str("/n").Str(",b").U32(0xFFFFFFFF).Raw("wxyz");
    OscBundle const rest = OscBundle::CreateFromData(negative.Data(), negative.Size());
    EXPECT_EQ(rest[0].GetMessage()->GetArgument(0).GetBlob(), zsp::MemoryBlock("wxyz", 4));

    // Patterns keep their wildcards; a trailing '/' leaves the text (but adds an empty part).
    Packet wild;
    wild.Str("/source/[1-4]/xyz").Str(",");
    OscBundle const patterned = OscBundle::CreateFromData(wild.Data(), wild.Size());
    EXPECT_EQ(patterned[0].GetMessage()->GetPattern().ToString(), "/source/[1-4]/xyz");
    Packet slash;
    slash.Str("/a/b/").Str(",");
    EXPECT_EQ(OscBundle::CreateFromData(slash.Data(), slash.Size())[0].GetMessage()->GetPattern().ToString(), "/a/b");
    // The brackets work as a range after decoding, not just as text: 3 lies within [1-4].
    EXPECT_TRUE(patterned[0].GetMessage()->PatternMatches("/source/3/xyz"));
}

TEST(OscCodec, MalformedPackets)
{
    // A valid address for the cases whose damage comes later. They append to a copy, so one case
    // cannot affect the next.
    Packet const head = Packet().Str("/a");
    Packet deep;
    {
        // 65 bundles, each the only element of the previous one.
        Packet inner = Packet().Bundle(1);
        // Counting starts at 1 because the innermost bundle already exists; 64 more rounds make 65
        // levels, one above the limit.
        for (int i = 1; i < 65; ++i)
            inner = Packet().Bundle(1).Element(inner);
        deep = inner;
    }
    struct Case
    {
        char const* name;
        Packet packet;
        char const* text;
        // The source name the exception carries. It tells the stream's own refusals from those of
        // the address pattern, which pass through the decoder unchanged.
        char const* file;
    };
    char const* const stream = "ZspOscInputStream";
    // Some cases sit right at an edge. "padding end" has two zeros where "/abcd" needs three.
    // "blob 5 in 7" has the five bytes but not the eight that they take with padding. Rounding the
    // size in "blob near 2^31" up to a multiple of four would leave the int32 range. In "message
    // size" the element claims 16 bytes while its message uses 12, so the four left over are the
    // error.
    Case const cases[] = {
        {"int32", Packet(head).Str(",i").Raw("abc"), "OSC input stream exhausted while reading int32", stream},
        {"int64", Packet(head).Str(",h").U32(1), "OSC input stream exhausted while reading int64", stream},
        {"float", Packet(head).Str(",f").Raw("xy"), "OSC input stream exhausted while reading float", stream},
        {"double", Packet(head).Str(",d").U32(1), "OSC input stream exhausted while reading double", stream},
        {"string", Packet(head).Str(",s"), "OSC input stream exhausted while reading string", stream},
        {"terminator", Packet(head).Str(",s").Raw("abcd"),
         "OSC input stream exhausted before finding null terminator of string", stream},
        {"padding value", Packet().Raw("/a").Zeros(1).Raw("x").Str(","),
         "OSC input stream format error: missing padding zeros", stream},
        {"padding end", Packet().Raw("/abcd").Zeros(2), "OSC input stream format error: missing padding zeros",
         stream},
        {"padding tags", Packet(head).Raw(",i").Zeros(1).Raw("x").U32(1),
         "OSC input stream format error: missing padding zeros", stream},
        {"blob size", Packet(head).Str(",b").Raw("ab"), "OSC input stream exhausted while reading blob", stream},
        {"blob 5 in 7", Packet(head).Str(",b").U32(5).Raw("1234567"),
         "OSC input stream exhausted before reaching end of blob", stream},
        {"blob near 2^31", Packet(head).Str(",b").U32(0x7FFFFFFF).Raw("12345678"),
         "OSC input stream exhausted before reaching end of blob", stream},
        {"blob padding", Packet(head).Str(",b").U32(3).Raw("123x"),
         "OSC input stream format error: missing padding zeros", stream},
        {"no type tags", Packet(head), "OSC input stream exhausted while reading type tag string", stream},
        {"type tags without end", Packet(head).Raw(",iii"), "OSC input stream exhausted while reading type tag string",
         stream},
        {"not type tags", Packet(head).Str("xi"), "OSC input stream format error: expected type tag string", stream},
        {"unreadable tag", Packet(head).Str(",iN").U32(1),
         "OSC input stream: internal error while reading message argument", stream},
        {"unsupported tag", Packet(head).Str(",ix").U32(1),
         "OSC input stream format error: encountered unsupported type tag : x", stream},
        {"short bundle", Packet().Str("#bundle").U32(0), "OSC input stream exhausted while reading bundle", stream},
        {"not a bundle", Packet().Str("#bundlf").U64(1),
         "OSC input stream format error: bundle does not start with string '#bundle'", stream},
        {"element size 3", Packet().Bundle(1).U32(3).U32(0), "OSC input stream format error: invalid bundle element size",
         stream},
        {"element too long", Packet().Bundle(1).U32(100).Str("/a").Str(","),
         "OSC input stream exhausted while reading bundle element content", stream},
        {"element size negative", Packet().Bundle(1).U32(0xFFFFFFF0).Str("/a").Str(","),
         "OSC input stream exhausted while reading bundle element content", stream},
        {"element content", Packet().Bundle(1).Element(Packet().Str("xa").Str(",")),
         "OSC input stream: invalid bundle element content", stream},
        {"packet content", Packet().Str("a").Str(","), "OSC input stream: invalid bundle element content", stream},
        {"empty packet", Packet(), "OSC input stream: invalid bundle element content", stream},
        {"message size", Packet().Bundle(1).U32(16).Str("/a").Str(",i").U32(1).U32(0),
         "OSC input stream format error: wrong element content size encountered while reading message", stream},
        {"bundle size", Packet().Bundle(1).U32(20).Bundle(1).U32(0),
         "OSC input stream format error: wrong element content size encountered while reading bundle", stream},
        {"trailing bytes", Packet(head).Str(",").U32(0),
         "OSC input stream format error: wrong element content size encountered while reading message", stream},
        {"too deep", deep, "OSC input stream format error: bundles nested more than 64 levels deep", stream},
        {"address", Packet().Str("/a b").Str(","),
         "OSC format error: Character \" \" not allowed in address pattern \"/a b\"", "ZspOscAddress"},
    };
    for (Case const& c : cases)
    {
        auto const thrown = CatchException([&] { OscBundle::CreateFromData(c.packet.Data(), c.packet.Size()); });
        EXPECT_TRUE(thrown.thrown) << c.name;
        // The whole text is compared, since a packet that is refused for another reason than the
        // intended one would otherwise pass.
        EXPECT_EQ(thrown.text, c.text) << c.name;
        EXPECT_EQ(thrown.file, c.file) << c.name;
    }

    // A null pointer with length 0 is treated as an empty packet and gives the same error.
    auto const nullRange = CatchException([] { OscBundle::CreateFromData(nullptr, 0); });
    EXPECT_EQ(nullRange.text, "OSC input stream: invalid bundle element content");

    // Reads that a whole packet cannot reach.
    unsigned char const two[] = {0, 1};
    // Two bytes are fewer than the four of an element size.
    auto const elementSize = CatchException([&] { OscInputStream(two, 2).ReadElement(); });
    EXPECT_EQ(elementSize.text, "OSC input stream exhausted while reading bundle element size");
    unsigned char const seven[7] = {};
    // Seven bytes are one short of a time tag.
    auto const timeTag = CatchException([&] { OscInputStream(seven, 7).ReadTimeTag(); });
    EXPECT_EQ(timeTag.text, "OSC input stream exhausted while reading time tag");
}

TEST(OscCodec, NestingUpToTheLimitReads)
{
    Packet inner = Packet().Bundle(7).Element(Packet().Str("/leaf").Str(","));
    // Starting at 1 for the bundle that exists, this gives exactly the permitted depth. Together
    // with the 65-level packet above it pins the limit from both sides.
    for (int i = 1; i < OscInputStream::kMaximumBundleDepth; ++i)
        inner = Packet().Bundle(1).Element(inner);
    OscBundle const bundle = OscBundle::CreateFromData(inner.Data(), inner.Size());
    // Flattening has to reach the innermost level to find the one message.
    EXPECT_EQ(bundle.Flattened().ToString(""), "/leaf");
    EXPECT_EQ(Encode(bundle), inner.bytes);
}

// Truncations and byte flips of a valid packet end as format errors or as bundles that encode
// again; nothing else (the sanitizers watch the memory).
TEST(OscCodec, MutatedPacketsFailCleanly)
{
    // The source mixes numbers, strings, a boolean, a blob, a wildcard pattern and bundles two
    // levels down, so that random damage can land in many different readers.
    OscBundle source(CodecMessage("/source/1/xyz 1 2.5 \"text\""));
    OscBundle inner(CodecMessage("/b true"));
    inner.AddBundle(OscBundle(CodecMessage("/deep/[1-3] 4")));
    source.AddBundle(inner);
    OscMessage withBlob("/blob");
    withBlob.AddArgument(OscArgument::FromBlob(zsp::MemoryBlock("blobby", 6)));
    source.Add(withBlob);
    CodecBytes const valid = Encode(source);

    // The seed is fixed and the generator's sequence is laid down by the standard, so a failing
    // trial comes back on the next run.
    std::mt19937 random(12345);
    int decoded = 0;
    zsp::testing::ConsoleLogCapture const log;
    for (int trial = 0; trial < 4000; ++trial)
    {
        CodecBytes packet = valid;
        // The new length is 0 to size - 1, so at least one byte is lost and the packet may end up
        // empty. The loop below checks for that before it takes a remainder by the size.
        if (trial % 4 == 0)
            packet.resize(random() % packet.size());
        int const flips = 1 + static_cast<int>(random() % 3);
        // One to three bytes are overwritten. The new value may equal the old one, so a trial can
        // leave the packet valid.
        for (int f = 0; f < flips && !packet.empty(); ++f)
            packet[random() % packet.size()] = static_cast<unsigned char>(random());
        // Just the library's own exception counts as a proper refusal; another type escapes the
        // handler and fails the test.
        try
        {
            OscBundle const bundle = OscBundle::CreateFromData(reinterpret_cast<char const*>(packet.data()), packet.size());
            // Encoding and printing walk through the decoded arguments and nested bundles. Their
            // results are not compared: the calls are there to touch the memory.
            OscOutputStream again;
            again.WriteBundle(bundle);
            bundle.ToString(", ");
            ++decoded;
        }
        catch (zsp::Exception const&)
        {
        }
    }
    // Shows that the loop also got as far as encoding, and did not merely collect refusals.
    EXPECT_GT(decoded, 0);
}

// Messages of numbers and booleans are laid out in one piece: the same bytes, pattern padding and
// 'h' truncation included, below and beyond the size laid out at once.
TEST(OscCodec, NumberMessagesEncodeAsTheGeneralForm)
{
    OscMessage numbers("/n");
    numbers.Add(-2);
    numbers.Add(0x100000007LL);
    numbers.Add(0.5f);
    numbers.Add(true);
    numbers.Add(false);
    // The six characters of tags are padded to eight bytes, and the three numbers follow without a
    // gap for the booleans.
    EXPECT_EQ(Encode(numbers), Packet().Str("/n").Str(",iifTF").U32(0xFFFFFFFE).U32(7).F32(0.5f).bytes);
    // With the slash the addresses are 2 to 9 characters long, so paddings of 2, 1, 4 and 3 zeros
    // each occur twice.
    for (std::size_t n = 1; n <= 8; ++n)
    {
        std::string const address = std::string("/").append(n, 'p');
        OscMessage message{zsp::OscAddressPattern(address.c_str())};
        message.Add(1.25f);
        EXPECT_EQ(Encode(message), Packet().Str(address).Str(",f").F32(1.25f).bytes) << address;
    }
    // The address takes 16 bytes. With 60 floats the tags take 64 and the data 240, 320 in all; 61
    // floats give 324 and 70 give 368, where the tag string also grows to 72.
    for (std::size_t count : {60u, 61u, 70u})
    {
        OscMessage list("/speakers/xyz");
        Packet expected;
        expected.Str("/speakers/xyz").Str(std::string(",").append(count, 'f'));
        for (std::size_t i = 0; i < count; ++i)
        {
            // Multiples of a quarter this small are exact in a float, so no rounding enters the
            // comparison.
            list.Add(0.25f * static_cast<float>(i));
            expected.F32(0.25f * static_cast<float>(i));
        }
        EXPECT_EQ(Encode(list), expected.bytes) << count;
    }
}

// ---- decoding into reused storage ----

namespace
{

// What a whole-packet decoding gives: the bytes of the bundle encoded again and its time tag, or
// the error text.
struct PacketOutcome
{
    bool failed = false;
    std::string error;
    // Empty after a failure. Comparing encodings covers addresses, types, values and nesting in
    // one step.
    CodecBytes bytes;
    unsigned long long timeTag = 0;
};

// The yardstick for the reused decoding: a new bundle for each packet, with nothing left from an
// earlier one.
PacketOutcome FreshOutcome(CodecBytes const& packet)
{
    PacketOutcome outcome;
    try
    {
        OscBundle const bundle = OscBundle::CreateFromData(reinterpret_cast<char const*>(packet.data()), packet.size());
        outcome.bytes = Encode(bundle);
        outcome.timeTag = bundle.GetTimeTag();
    }
    catch (zsp::Exception const& error)
    {
        outcome.failed = true;
        outcome.error = error.what();
    }
    return outcome;
}

// Decodes over whatever the bundle holds. After a failure it is not cleared here, so the next
// packet meets the state that the failed one left behind.
PacketOutcome ReusedOutcome(CodecBytes const& packet, OscBundle& reused)
{
    PacketOutcome outcome;
    try
    {
        // The size is given twice: once as the range the stream may read, once as the length of
        // the packet's content within it.
        OscInputStream(packet.data(), packet.size()).ReadPacketInto(reused, packet.size());
        outcome.bytes = Encode(reused);
        outcome.timeTag = reused.GetTimeTag();
    }
    catch (zsp::Exception const& error)
    {
        outcome.failed = true;
        outcome.error = error.what();
    }
    return outcome;
}

} // namespace

// One bundle decodes packets of changing shapes in turn (messages where bundles were, longer and
// shorter lists, a message packet after bundles) and holds each time what a fresh decoding gives.
TEST(OscCodec, DecodingIntoReusedStorageGivesWhatAFreshDecodingGives)
{
    OscBundle nested(CodecMessage("/b true"));
    nested.AddBundle(OscBundle(CodecMessage("/deep/[1-3] 4")));
    nested.SetTimeTag(77);
    OscBundle mixed(CodecMessage("/source/1/xyz 1 2.5 \"text\""));
    mixed.AddBundle(nested);
    OscMessage withBlob("/blob");
    withBlob.AddArgument(OscArgument::FromBlob(zsp::MemoryBlock("blobby", 6)));
    mixed.Add(withBlob);
    mixed.SetTimeTag(0x0123456789ABCDEFULL);
    // Against the mixed bundle, this one has a message in second place where a bundle was, and a
    // bundle in fourth place where there was nothing. Eleven arguments and a long text make the
    // storage of single messages change too.
    OscBundle swapped(CodecMessage("/reverb/air/freq 9000"));
    swapped.Add(CodecMessage("/x 1 2 3 4 5 6 7 8 9 10 11"));
    swapped.Add(CodecMessage("/y \"a text longer than the few characters held inline\""));
    swapped.AddBundle(OscBundle(CodecMessage("/z")));
    OscBundle longer;
    // The temporary string lives to the end of the statement, long enough for the message to be
    // parsed from its characters.
    for (int i = 0; i < 30; ++i)
        longer.Add(CodecMessage(("/source/" + std::to_string(i + 1) + "/aed 10 0 2").c_str()));

    // The order matters: a shape comes back after a different predecessor. The mixed bundle is
    // decoded first into an empty one and later after the 30-message list, whose surplus elements
    // must not show; the swapped one follows the mixed and then the empty bundle.
    std::vector<CodecBytes> const packets = {
        Encode(mixed),   Encode(swapped), Encode(CodecMessage("/dsp/mute 1")), Encode(longer), Encode(mixed),
        Encode(OscBundle()), Encode(swapped), Encode(CodecMessage("/only")), Encode(longer), Encode(mixed)};
    // Declared outside the loop, since carrying it from packet to packet is what is being tested.
    OscBundle reused;
    for (std::size_t i = 0; i < packets.size(); ++i)
    {
        PacketOutcome const fresh = FreshOutcome(packets[i]);
        PacketOutcome const again = ReusedOutcome(packets[i], reused);
        // These packets come from the encoder, so a failure of the fresh decoding means the
        // yardstick itself is broken and the test stops.
        ASSERT_FALSE(fresh.failed) << fresh.error;
        EXPECT_FALSE(again.failed) << i << ": " << again.error;
        EXPECT_EQ(again.bytes, fresh.bytes) << i;
        EXPECT_EQ(again.timeTag, fresh.timeTag) << i;
    }
}

// Mutated packets, truncated ones and the refusals of the whole-packet decoder: the reused
// storage fails with the same text where a fresh decoding fails, and otherwise holds the same
// bundle, whatever the previous packet left in it.
TEST(OscCodec, DecodingIntoReusedStorageFailsAsAFreshDecodingFails)
{
    OscBundle source(CodecMessage("/source/1/xyz 1 2.5 \"text\""));
    OscBundle inner(CodecMessage("/b true"));
    inner.AddBundle(OscBundle(CodecMessage("/deep/[1-3] 4")));
    source.AddBundle(inner);
    source.Add(CodecMessage("/c 1 2"));
    CodecBytes const valid = Encode(source);

    Packet deep = Packet().Bundle(1);
    for (int i = 1; i < 65; ++i)
        deep = Packet().Bundle(1).Element(deep);
    // Four fixed refusals come first: too many levels, a bad element size, a space in the address,
    // and an empty packet.
    std::vector<CodecBytes> packets = {deep.bytes, Packet().Bundle(1).U32(3).U32(0).bytes,
                                       Packet().Str("/a b").Str(",").bytes, CodecBytes()};
    std::mt19937 random(54321);
    for (int trial = 0; trial < 3000; ++trial)
    {
        CodecBytes packet = valid;
        if (trial % 4 == 0)
            packet.resize(random() % packet.size());
        int const flips = 1 + static_cast<int>(random() % 3);
        for (int f = 0; f < flips && !packet.empty(); ++f)
            packet[random() % packet.size()] = static_cast<unsigned char>(random());
        packets.push_back(packet);
        // An undamaged packet goes in after every sixteenth trial's, so that a full decoding
        // follows storage in varying states, a failed one's among them.
        if (trial % 16 == 0)
            packets.push_back(valid);
    }

    zsp::testing::ConsoleLogCapture const log;
    OscBundle reused;
    int decoded = 0, failed = 0;
    for (CodecBytes const& packet : packets)
    {
        PacketOutcome const fresh = FreshOutcome(packet);
        PacketOutcome const again = ReusedOutcome(packet, reused);
        // Stops at the first disagreement, because a comparison of texts or bytes means nothing
        // when one side failed and the other did not. One of the two printed texts is then empty.
        ASSERT_EQ(again.failed, fresh.failed) << fresh.error << again.error;
        if (fresh.failed)
        {
            EXPECT_EQ(again.error, fresh.error);
            ++failed;
            continue;
        }
        EXPECT_EQ(again.bytes, fresh.bytes);
        EXPECT_EQ(again.timeTag, fresh.timeTag);
        ++decoded;
    }
    // The undamaged packets alone number 188 (trials 0, 16, up to 2992), so this holds whatever
    // the random damage does.
    EXPECT_GT(decoded, 100);
    EXPECT_GT(failed, 100);

    auto const nullRange = CatchException([] {
        OscBundle bundle;
        // The null range is refused here with the same text as in the fresh decoding.
        OscInputStream(nullptr, 0).ReadPacketInto(bundle, 0);
    });
    EXPECT_EQ(nullRange.text, "OSC input stream: invalid bundle element content");
}

// The limits of a message from outside, in a packet alone or in a bundle, decoded into new or
// kept storage: the arguments counted on the type tags before any is read (booleans cost no
// data), the bytes on the element's size.
TEST(OscCodec, MessagesBeyondTheLimitsAreRefused)
{
    using zsp::OscLimits;
    // One tag per argument and no data keeps the packets small: 65537 booleans make a message of
    // 65544 bytes, far below the byte limit, so the argument limit alone can refuse it.
    auto const booleans = [](unsigned long count) { return Packet().Str("/a").Str("," + std::string(count, 'T')); };
    // "/a", one string, `bytes` in all.
    auto const text = [](unsigned long bytes) { return Packet().Str("/a").Str(",s").Str(std::string(bytes - 9, 'x')); };
    struct Case
    {
        char const* label;
        Packet message;
        std::string refusal; // "": read
    };
    // The byte cases are exact because both lengths are multiples of four: 1048576 - 9 characters
    // and one zero follow the 8 bytes of address and tags, which gives 1048576 again. One more
    // word, 1048580, is the next length a message can have.
    Case const cases[] = {
        {"as many arguments as allowed", booleans(OscLimits::kMaximumArguments), ""},
        {"one argument more", booleans(OscLimits::kMaximumArguments + 1),
         "OSC input stream format error: more than 65536 arguments in a message"},
        {"500 000 arguments", booleans(500000),
         "OSC input stream format error: more than 65536 arguments in a message"},
        {"a message as long as allowed", text(OscLimits::kMaximumMessageBytes), ""},
        {"four bytes more", text(OscLimits::kMaximumMessageBytes + 4),
         "OSC input stream format error: message too long: 1048580 bytes (at most 1048576)"},
    };
    for (Case const& c : cases)
    {
        // Names the case in failures from the inner loop, which do not print it themselves.
        SCOPED_TRACE(c.label);
        // As an element, the longest permitted message makes a packet of 1048596 bytes, and that
        // still has to be read: the limit applies to the message and not to the packet around it.
        Packet const bundle = Packet().Bundle(1).Element(c.message);
        for (Packet const* packet : {&c.message, &bundle})
        {
            auto const fresh = CatchException([&] { OscBundle::CreateFromData(packet->Data(), packet->Size()); });
            EXPECT_EQ(fresh.text, c.refusal);
            OscBundle kept;
            auto const reused = CatchException([&] {
                OscInputStream(packet->Data(), packet->Size()).ReadPacketInto(kept, packet->Size());
            });
            EXPECT_EQ(reused.text, c.refusal);
        }
    }
}
