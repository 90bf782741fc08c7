/*
 * Turns numbers and texts into bytes and hands them to the virtual Write, so a sink only has to
 * implement that to get all of these forms. Numbers pass through one template that lays out their
 * bytes from the highest to the lowest, whatever the byte order of the machine. The named methods
 * return the result of Write, while the << operators drop it to return the stream for chaining; a
 * caller that must notice a failure uses the methods.
 */
#include "memory/ZspOutputStream.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zsp
{

namespace
{

// Takes an unsigned type so that shifting right brings in zeros and the bit pattern is cut up
// without regard to a sign.
template <typename Unsigned>
bool WriteBigEndian(OutputStream& stream, Unsigned value)
{
    unsigned char bytes[sizeof(Unsigned)];
    // The test comes before the decrement, so for four bytes the body sees 3, 2, 1, 0 and the
    // unsigned index is never used after wrapping. The lowest byte goes last: 258 is 0x0102, so
    // bytes[3] is 2, bytes[2] is 1 and the other two are 0.
    for (std::size_t i = sizeof(Unsigned); i-- > 0;)
    {
        bytes[i] = static_cast<unsigned char>(value & 0xff);
        value = static_cast<Unsigned>(value >> 8);
    }
    // One call for the whole number, so the sink sees all its bytes together and one result covers
    // them.
    return stream.Write(bytes, sizeof bytes);
}

} // namespace

bool OutputStream::WriteByte(char byte) { return Write(&byte, 1); }

// The conversion to unsigned is modulo 2^32, which gives the two's complement bytes: -2 is written
// as ff ff ff fe.
bool OutputStream::WriteIntBigEndian(int value) { return WriteBigEndian(*this, static_cast<std::uint32_t>(value)); }

bool OutputStream::WriteInt64BigEndian(long long value)
{
    return WriteBigEndian(*this, static_cast<std::uint64_t>(value));
}

// Writes the bits of the float, not its value converted to an integer: 1.0f has the bits
// 0x3F800000 and goes out as 3f 80 00 00.
bool OutputStream::WriteFloatBigEndian(float value) { return WriteBigEndian(*this, std::bit_cast<std::uint32_t>(value)); }

bool OutputStream::WriteString(String const& text)
{
    // The terminator is written with the text, so a text holding a 0 byte stops there.
    return Write(text.c_str(), std::strlen(text.c_str()) + 1);
}

OutputStream& operator<<(OutputStream& stream, char byte)
{
    stream.WriteByte(byte);
    return stream;
}

// The text must not be null and must end with a 0 byte, because strlen looks for it. The 0 byte
// itself is not written, so consecutive texts join up.
OutputStream& operator<<(OutputStream& stream, char const* text)
{
    stream.Write(text, std::strlen(text));
    return stream;
}

// Takes the length from the String instead of searching for a 0 byte, so unlike WriteString it
// does not stop at one inside the text.
OutputStream& operator<<(OutputStream& stream, String const& text)
{
    stream.Write(text.c_str(), text.Length());
    return stream;
}

} // namespace zsp
