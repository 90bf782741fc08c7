/*
 * Encodes OSC messages and bundles as big-endian fields padded to multiples of four bytes.
 * WriteMessage first tries to lay the whole message out in a stack buffer and write it at once; if
 * that is not possible, it writes pattern, tags and values piece by piece. WriteBundle and
 * WriteBundleElement call each other for nested bundles, and an element's size is filled in once
 * its content is written. Both message paths must yield the same bytes, so a change to the
 * encoding has to be made in both.
 */
#include "osc/ZspOscOutputStream.h"

#include <climits>
#include <cstdint>
#include <cstring>

namespace zsp
{

bool OscOutputStream::writePaddingZeros(unsigned long bytesWritten)
{
    // For 5 bytes this gives 3. For 8 bytes the inner part gives 4, and the outer remainder turns
    // it into 0, so complete groups get no padding.
    unsigned long const count = (4 - bytesWritten % 4) % 4;
    return count == 0 || WriteRepeatedByte(0, count);
}

bool OscOutputStream::writeString(String const& text)
{
    unsigned long const length = std::strlen(text.c_str()); // a text holding a 0 byte ends there
    // The terminator counts towards the padding: "/abc" takes 4 + 1 bytes and 3 zeros, 8 in all,
    // while "abc" fills 4 bytes exactly.
    return Write(text.c_str(), length) && WriteByte(0) && writePaddingZeros(length + 1);
}

// Writes the value only. The tag has to be in the stream already, which is why WriteMessage writes
// all tags first.
bool OscOutputStream::WriteArgument(OscArgument const& argument)
{
    switch (argument.GetType())
    {
    // The tag says it all, so no value bytes follow.
    case 'T':
    case 'F':
        return true;
    case 'i':
        return WriteIntBigEndian(argument.GetInt32());
    case 'h':
        // Going through unsigned keeps the low 32 bits: 5000000000 is written as 705032704.
        return WriteIntBigEndian(static_cast<int>(static_cast<unsigned int>(argument.GetInt64())));
    case 'f':
        return WriteFloatBigEndian(argument.GetFloat32());
    case 's':
        return writeString(argument.GetValueAsString());
    case 'b':
    {
        MemoryBlock const& blob = argument.GetBlob();
        // Tested before the first write, so a blob that is too large leaves no partial field
        // behind.
        if (blob.GetSize() > static_cast<unsigned long>(INT_MAX))
            return false;
        // The size field holds the blob's own length without padding: 5 bytes of data are written
        // as 4 + 5 + 3 = 12 bytes, with 5 in the field.
        return WriteIntBigEndian(static_cast<int>(blob.GetSize())) && Write(blob.GetData(), blob.GetSize()) &&
               writePaddingZeros(blob.GetSize());
    }
    default:
        return false;
    }
}

namespace
{

// The common message of numbers, booleans and integers laid out in one buffer, so that the
// stream is written once: the same bytes as the general path below. False (nothing laid out) for
// any other argument type or a message longer than the buffer.
constexpr unsigned long kFastMessageBytes = 256;

// Gives the padded total, not the padding: 5 becomes 8, and 8 stays 8.
unsigned long Padded(unsigned long bytes) noexcept { return (bytes + 3) & ~3ul; }

void PutBigEndian(unsigned char* out, std::uint32_t bits) noexcept
{
    out[0] = static_cast<unsigned char>(bits >> 24);
    out[1] = static_cast<unsigned char>(bits >> 16);
    out[2] = static_cast<unsigned char>(bits >> 8);
    out[3] = static_cast<unsigned char>(bits);
}

bool LayOutNumbers(OscMessage const& message, unsigned char (&buffer)[kFastMessageBytes], unsigned long& size) noexcept
{
    char const* const pattern = message.GetPattern().ToString().c_str();
    unsigned long const length = std::strlen(pattern); // a text holding a 0 byte ends there
    unsigned long const count = message.GetNumArguments();
    unsigned long const patternBytes = Padded(length + 1);
    // The two extra bytes are the leading comma and the terminator.
    unsigned long const tagBytes = Padded(count + 2);
    unsigned long valueBytes = 0;
    // This first pass only adds up sizes and turns away other types, so the buffer is untouched
    // whenever the result is false.
    for (unsigned long i = 0; i < count; ++i)
    {
        switch (message.GetArgument(i).GetType())
        {
        case 'i':
        case 'h':
        case 'f':
            valueBytes += 4;
            break;
        case 'T':
        case 'F':
            break;
        default:
            return false;
        }
    }
    size = patternBytes + tagBytes + valueBytes;
    if (size > kFastMessageBytes)
        return false;
    // Supplies the terminators and padding of both texts in advance. The value area needs no
    // clearing, as each of its bytes is overwritten below.
    std::memset(buffer, 0, patternBytes + tagBytes);
    std::memcpy(buffer, pattern, length);
    unsigned char* tags = buffer + patternBytes;
    *tags++ = ',';
    // Tags and values advance separately, since booleans have a tag but no value. For "/m" with 7,
    // true and 0.5, the tags start at 4, the values at 12, and the size is 20.
    unsigned char* values = buffer + patternBytes + tagBytes;
    for (unsigned long i = 0; i < count; ++i)
    {
        OscArgument const& argument = message.GetArgument(i);
        char const type = argument.GetType();
        *tags++ = static_cast<unsigned char>(type == 'h' ? 'i' : type);
        std::uint32_t bits = 0;
        if (type == 'f')
        {
            float const value = argument.GetFloat32();
            // Copies the float's bit pattern; a cast would convert the number instead.
            std::memcpy(&bits, &value, 4);
        }
        else if (type == 'i')
            bits = static_cast<std::uint32_t>(argument.GetInt32());
        else if (type == 'h')
            bits = static_cast<std::uint32_t>(argument.GetInt64()); // the low 32 bits
        else
            continue;
        PutBigEndian(values, bits);
        values += 4;
    }
    return true;
}

} // namespace

bool OscOutputStream::WriteMessage(OscMessage const& message)
{
    unsigned char buffer[kFastMessageBytes];
    unsigned long size = 0;
    // A false result has written nothing to the stream, so the general path starts at the same
    // position.
    if (LayOutNumbers(message, buffer, size))
        return Write(buffer, size);

    if (!writeString(message.GetPattern().ToString()) || !WriteByte(','))
        return false;
    unsigned long const count = message.GetNumArguments();
    for (unsigned long i = 0; i < count; ++i)
    {
        char const type = message.GetArgument(i).GetType();
        if (!WriteByte(type == 'h' ? 'i' : type))
            return false;
    }
    // Comma, tags and this terminator make count + 2 bytes, the length the padding is based on.
    if (!WriteByte(0) || !writePaddingZeros(count + 2))
        return false;
    for (unsigned long i = 0; i < count; ++i)
        if (!WriteArgument(message.GetArgument(i)))
            return false;
    return true;
}

bool OscOutputStream::WriteBundleElement(OscBundle::Element const& element)
{
    long long const start = GetPosition();
    // Holds the place of the size, which is unknown until the element has been written.
    if (!WriteIntBigEndian(0))
        return false;
    bool written = false;
    if (OscMessage const* message = element.GetMessage())
        written = WriteMessage(*message);
    else if (OscBundle const* bundle = element.GetBundle())
        written = WriteBundle(*bundle);
    if (!written)
        return false;
    long long const end = GetPosition();
    // The 4 bytes of the size field itself are not counted: an element from 16 to 40 has size 20.
    long long const size = end - start - 4;
    if (size > INT_MAX)
        return false;
    // The position must return to the end, or the next element would overwrite this one. Nested
    // elements do the same, which keeps the end seen by the outer element right.
    return SetPosition(start) && WriteIntBigEndian(static_cast<int>(size)) && SetPosition(end);
}

bool OscOutputStream::WriteBundle(OscBundle const& bundle)
{
    // "#bundle" and its terminator fill 8 bytes without padding, so with the time tag an empty
    // bundle takes 16 bytes.
    if (!writeString(String("#bundle")) || !WriteInt64BigEndian(static_cast<long long>(bundle.GetTimeTag())))
        return false;
    for (OscBundle::Element const& element : bundle)
        if (!WriteBundleElement(element))
            return false;
    return true;
}

} // namespace zsp
