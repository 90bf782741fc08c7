/*
 * Decodes binary OSC data held in the caller's memory into messages and bundles, throwing when a
 * length, tag or padding byte does not fit. All steps share one stream position, so each must
 * leave it exactly behind what it consumed. There are two routes: one returns new objects, the
 * other refills an existing bundle element by element to keep its storage between packets. Bundles
 * nest by recursion: an element's size is read, its first byte tells message from bundle, and
 * after decoding the bytes consumed are compared with that size. An exception leaves the position,
 * and a bundle being refilled, wherever decoding had got to.
 */
#include "osc/ZspOscInputStream.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscLimits.h"

#include <bit>
#include <cstdint>
#include <cstring>

namespace zsp
{

namespace
{

// Being marked as not returning lets callers end a branch, or a function with a result, in a call
// to it. The location is passed in so that the exception names the failed check and not this
// helper.
[[noreturn]] void Fail(String const& text, SourceLineInfo const& location) { throw Exception(text, location); }

// Decides only whether the scan of the tag string may go on; no argument data is read until the
// whole tag string has been accepted.
bool IsAcceptedTag(unsigned char tag) noexcept
{
    switch (tag)
    {
    case 'F':
    case 'I':
    case 'N':
    case 'T':
    case 'b':
    case 'd':
    case 'f':
    case 'h':
    case 'i':
    case 'r':
    case 's':
        return true;
    default:
        return false;
    }
}

// Counts one level of bundle nesting for its scope.
class NestedBundle
{
public:
    // The limit is tested before the count goes up. If this throws, the destructor does not run,
    // so the count stays balanced; once it has gone up, leaving the scope by return or exception
    // takes it down again. Without the limit, nested bundles in the data could recurse until the
    // stack is used up.
    explicit NestedBundle(int& depth) : m_depth(depth)
    {
        if (m_depth >= OscInputStream::kMaximumBundleDepth)
            Fail("OSC input stream format error: bundles nested more than " +
                     String(OscInputStream::kMaximumBundleDepth) + " levels deep",
                 ZSP_HERE);
        ++m_depth;
    }
    ~NestedBundle() { --m_depth; }
    NestedBundle(NestedBundle const&) = delete;
    NestedBundle& operator=(NestedBundle const&) = delete;

private:
    int& m_depth;
};

} // namespace

// Null data is given size 0 whatever the caller states, so the length checks fail before the null
// pointer is read. The bytes must outlive the stream and the views it returns.
OscInputStream::OscInputStream(void const* data, unsigned long size) noexcept
    : MemoryInputStream(data, data != nullptr ? size : 0), m_bytes(static_cast<unsigned char const*>(data)),
      m_size(data != nullptr ? size : 0)
{
}

unsigned long OscInputStream::remaining() const noexcept
{
    // The subtraction is unsigned and needs a position no greater than the size; error paths
    // therefore move the position to the end of the data at most.
    return m_size - static_cast<unsigned long>(GetPosition());
}

// ---- numbers ----

// The stream owns no copy: numbers are read straight from the caller's bytes (the checks
// before each read leave enough of them).
std::uint32_t OscInputStream::readWord() noexcept
{
    unsigned long const position = static_cast<unsigned long>(GetPosition());
    std::uint32_t word;
    // Copied byte by byte because the caller's data need not be aligned for a 32-bit read. OSC
    // numbers are big-endian: on a little-endian machine the bytes 00 00 00 05 load as 0x05000000,
    // and the swap makes them 5.
    std::memcpy(&word, m_bytes + position, 4);
    SetPosition(static_cast<long long>(position + 4));
    return __builtin_bswap32(word);
}

std::uint64_t OscInputStream::readDoubleWord() noexcept
{
    unsigned long const position = static_cast<unsigned long>(GetPosition());
    std::uint64_t word;
    std::memcpy(&word, m_bytes + position, 8);
    SetPosition(static_cast<long long>(position + 8));
    return __builtin_bswap64(word);
}

int OscInputStream::ReadInt32()
{
    if (remaining() < 4)
        Fail("OSC input stream exhausted while reading int32", ZSP_HERE);
    // The cast keeps the bits, so FF FF FF FF becomes -1.
    return static_cast<int>(readWord());
}

long long OscInputStream::ReadInt64()
{
    if (remaining() < 8)
        Fail("OSC input stream exhausted while reading int64", ZSP_HERE);
    return static_cast<long long>(readDoubleWord());
}

float OscInputStream::ReadFloat32()
{
    if (remaining() < 4)
        Fail("OSC input stream exhausted while reading float", ZSP_HERE);
    // The bits are reinterpreted, not converted: the word 0x3F800000 becomes 1.0, not a number
    // near a thousand million.
    return std::bit_cast<float>(readWord());
}

double OscInputStream::ReadFloat64()
{
    if (remaining() < 8)
        Fail("OSC input stream exhausted while reading double", ZSP_HERE);
    return std::bit_cast<double>(readDoubleWord());
}

unsigned long long OscInputStream::ReadTimeTag()
{
    if (remaining() < 8)
        Fail("OSC input stream exhausted while reading time tag", ZSP_HERE);
    return static_cast<unsigned long long>(readDoubleWord());
}

// ---- strings and blobs ----

void OscInputStream::readPaddingZeros(unsigned long bytesRead)
{
    // Padding follows from the item's own length, terminator included, and not from the stream
    // position: 6 bytes need 2 zeros, 5 need 3, and 8 need none because of the outer remainder.
    unsigned long const count = (4 - bytesRead % 4) % 4;
    unsigned long const start = static_cast<unsigned long>(GetPosition());
    for (unsigned long i = 0; i < count; ++i)
    {
        if (start + i >= m_size || m_bytes[start + i] != 0)
        {
            // Leaves the position on the byte that is wrong, or at the end of the data when the
            // padding is cut short.
            SetPosition(static_cast<long long>(start + i));
            Fail("OSC input stream format error: missing padding zeros", ZSP_HERE);
        }
    }
    SetPosition(static_cast<long long>(start + count));
}

// Returns a view into the caller's bytes, without the terminator, and moves past the padding. For
// "/gain" that is 5 characters, 1 terminator and 2 zeros, so the position advances by 8.
std::string_view OscInputStream::readStringView()
{
    unsigned long const left = remaining();
    // Even an empty string takes four bytes: its terminator and three zeros.
    if (left < 4)
        Fail("OSC input stream exhausted while reading string", ZSP_HERE);
    unsigned long const start = static_cast<unsigned long>(GetPosition());
    // The search is confined to the bytes left, so a string without a terminator ends in the error
    // below and not in a read past the data.
    auto const* const terminator = static_cast<unsigned char const*>(std::memchr(m_bytes + start, 0, left));
    if (terminator == nullptr)
    {
        SetPosition(static_cast<long long>(m_size));
        Fail("OSC input stream exhausted before finding null terminator of string", ZSP_HERE);
    }
    unsigned long const length = static_cast<unsigned long>(terminator - (m_bytes + start));
    SetPosition(static_cast<long long>(start + length + 1));
    readPaddingZeros(length + 1);
    return std::string_view(reinterpret_cast<char const*>(m_bytes + start), length);
}

String OscInputStream::ReadString() { return String(readStringView()); }

MemoryBlock OscInputStream::ReadBlob()
{
    if (remaining() < 4)
        Fail("OSC input stream exhausted while reading blob", ZSP_HERE);
    long long const size = ReadIntBigEndian();
    // 64-bit arithmetic: a size near 2^31 must not wrap when rounded up.
    long long const padded = (size + 3) / 4 * 4;
    // The padded length is checked before anything is stored, so a large size in a short packet
    // fails without allocating room for it. A blob of 5 bytes needs 8 here: 5 are copied, then
    // three zeros are checked.
    if (static_cast<long long>(remaining()) < padded)
        Fail("OSC input stream exhausted before reaching end of blob", ZSP_HERE);
    MemoryBlock blob;
    long long const read = ReadIntoMemoryBlock(blob, static_cast<long>(size)); // negative: all that is left
    readPaddingZeros(static_cast<unsigned long>(read));
    return blob;
}

// ---- messages ----

OscAddressPattern OscInputStream::ReadAddressPattern()
{
    // An address seen before is copied from the table of parsed patterns without allocating,
    // however long it is.
    return OscAddressPattern::FromText(readStringView());
}

// Returns the tags without the comma, as a view into the caller's bytes, and leaves the position
// on the first argument's data. The view stays usable while the arguments are read, since reading
// them moves only the position.
std::string_view OscInputStream::ReadTypeTagString()
{
    unsigned long const left = remaining();
    unsigned long const start = static_cast<unsigned long>(GetPosition());
    if (left < 4)
        Fail("OSC input stream exhausted while reading type tag string", ZSP_HERE);
    if (m_bytes[start] != ',')
        Fail("OSC input stream format error: expected type tag string", ZSP_HERE);
    unsigned long end = start + 1;
    for (;; ++end)
    {
        if (end >= m_size)
        {
            SetPosition(static_cast<long long>(m_size));
            Fail("OSC input stream exhausted while reading type tag string", ZSP_HERE);
        }
        unsigned char const tag = m_bytes[end];
        if (tag == 0)
            break;
        // Tags without data ('T', 'F') cost nothing to send: their count is bounded here.
        if (end - start > OscLimits::kMaximumArguments)
        {
            SetPosition(static_cast<long long>(end));
            Fail("OSC input stream format error: more than " + String(OscLimits::kMaximumArguments) +
                     " arguments in a message",
                 ZSP_HERE);
        }
        if (!IsAcceptedTag(tag))
        {
            SetPosition(static_cast<long long>(end));
            Fail("OSC input stream format error: encountered unsupported type tag : " +
                     String::FromCharacter(static_cast<char>(tag)),
                 ZSP_HERE);
        }
    }
    // Neither the comma nor the terminator is counted as a tag, but both take up space, hence the
    // 2 added for the padding: ",ifs" has 3 tags, 5 bytes with its terminator, and 3 zeros after
    // it.
    unsigned long const count = end - start - 1;
    SetPosition(static_cast<long long>(end + 1));
    readPaddingZeros(count + 2);
    return std::string_view(reinterpret_cast<char const*>(m_bytes + start + 1), count);
}

// Turns one tag into an argument, consuming exactly the bytes that the tag stands for; 'T' and 'F'
// consume none.
OscArgument OscInputStream::ReadArgument(char const& tag)
{
    switch (tag)
    {
    case 'F':
        return OscArgument::FromBool(false);
    case 'T':
        return OscArgument::FromBool(true);
    case 'b':
        return OscArgument::FromBlob(ReadBlob());
    case 'd':
        // All 8 bytes are consumed, but the value is kept as a 32-bit float, so digits beyond that
        // precision are lost.
        return OscArgument::FromFloat32(static_cast<float>(ReadFloat64()));
    case 'f':
        return OscArgument::FromFloat32(ReadFloat32());
    case 'h':
        return OscArgument::FromInt64(ReadInt64());
    case 'i':
        return OscArgument::FromInt32(ReadInt32());
    case 's':
        return OscArgument::FromString(ReadString());
    default:
        Fail("OSC input stream: internal error while reading message argument", ZSP_HERE);
    }
}

void OscInputStream::readArgumentsInto(OscMessage& message, std::string_view tags)
{
    // Reserves once for the arguments already there plus one per tag, so the loop need not grow
    // the list step by step.
    message.ReserveArguments(message.GetNumArguments() + tags.size());
    for (char const tag : tags)
    {
        // Numbers and booleans are built in the message's own storage.
        switch (tag)
        {
        case 'F':
            message.Add(false);
            break;
        case 'T':
            message.Add(true);
            break;
        case 'd':
            message.Add(static_cast<float>(ReadFloat64()));
            break;
        case 'f':
            message.Add(ReadFloat32());
            break;
        case 'h':
            message.Add(ReadInt64());
            break;
        case 'i':
            message.Add(ReadInt32());
            break;
        default:
            // Strings and blobs come through here, as does a tag without a case of its own, for
            // which ReadArgument throws.
            message.AddArgument(ReadArgument(tag));
            break;
        }
    }
}

OscMessage OscInputStream::ReadMessage()
{
    OscMessage message(ReadAddressPattern());
    // The tag string is read before the call is entered, so the position is already on the first
    // argument when the arguments are decoded.
    readArgumentsInto(message, ReadTypeTagString());
    return message;
}

void OscInputStream::readMessageInto(OscMessage& message, unsigned long size)
{
    long long const start = GetPosition();
    // The address a kept message already holds (automation repeats its addresses in the same
    // places) is neither looked up nor copied.
    std::string_view const address = readStringView();
    if (message.GetPattern().ToString().ToStringView() != address)
        message.SetPattern(OscAddressPattern::FromText(address));
    // The old arguments must go before new ones are added, because readArgumentsInto appends. If
    // decoding then throws, the message holds the new address and just the arguments read so far.
    message.ClearArguments();
    readArgumentsInto(message, ReadTypeTagString());
    // The size covers address, tags and arguments, but not the size field in front of them. Any
    // difference, too short or too long, would put the next element's start in the wrong place.
    if (static_cast<unsigned long>(GetPosition() - start) != size)
        Fail("OSC input stream format error: wrong element content size encountered while reading message", ZSP_HERE);
}

OscMessage OscInputStream::readMessageWithCheckedSize(unsigned long size)
{
    long long const start = GetPosition();
    OscMessage message = ReadMessage();
    if (static_cast<unsigned long>(GetPosition() - start) != size)
        Fail("OSC input stream format error: wrong element content size encountered while reading message", ZSP_HERE);
    return message;
}

// ---- bundles ----

OscBundle OscInputStream::ReadBundle(unsigned long limit)
{
    // Held until the function returns, so bundles read through ReadElement inside the loop count
    // as deeper levels.
    NestedBundle const level(m_bundleDepth);
    // The fixed head of a bundle is 16 bytes: "#bundle" with its terminator takes 8 and the time
    // tag another 8.
    if (remaining() < 16)
        Fail("OSC input stream exhausted while reading bundle", ZSP_HERE);
    if (readStringView() != "#bundle")
        Fail("OSC input stream format error: bundle does not start with string '#bundle'", ZSP_HERE);
    OscBundle bundle;
    bundle.SetTimeTag(ReadTimeTag());
    unsigned long consumed = 16;
    // Consumed bytes start at the 16 of the head and include each element's 4-byte size field. The
    // limit only decides whether another element is begun; an element that runs past it is caught
    // by the size check in the caller.
    while (limit > 16 && consumed < limit && !IsExhausted())
    {
        long long const start = GetPosition();
        bundle.AddElement(ReadElement());
        consumed += static_cast<unsigned long>(GetPosition() - start);
    }
    return bundle;
}

OscBundle OscInputStream::readBundleWithCheckedSize(unsigned long size)
{
    long long const start = GetPosition();
    // An element takes at least 8 bytes, a size field and 4 of content, so reading may stop 4
    // short of the end. A size of 32 gives limit 28, and one 16-byte element is read; a size of 20
    // gives limit 16, none is read, and the check finds 16 instead of 20.
    OscBundle bundle = ReadBundle(size >= 4 ? size - 4 : 0);
    if (static_cast<unsigned long>(GetPosition() - start) != size)
        Fail("OSC input stream format error: wrong element content size encountered while reading bundle", ZSP_HERE);
    return bundle;
}

unsigned long OscInputStream::readElementSize()
{
    if (remaining() < 4)
        Fail("OSC input stream exhausted while reading bundle element size", ZSP_HERE);
    // Goes through a signed 32-bit type so that a negative size is widened with its sign and
    // becomes huge when made unsigned. Sizes from 0 to 3 are refused because no message or bundle
    // fits in them.
    long const size = static_cast<std::int32_t>(readWord());
    if (size >= 0 && size <= 3)
        Fail("OSC input stream format error: invalid bundle element size", ZSP_HERE);
    // A negative size reads as a huge one and fails for lack of bytes.
    return static_cast<unsigned long>(size);
}

// Looks at the first content byte without moving the position, so a caller may ask again before
// decoding. It also makes sure that the stated content is there in full, which the functions
// reading that content rely on.
char OscInputStream::elementKind(unsigned long size)
{
    if (remaining() < size)
        Fail("OSC input stream exhausted while reading bundle element content", ZSP_HERE);
    // Catches a size of 0 with nothing left, which passes the check above but has no first byte to
    // look at.
    if (m_bytes == nullptr || IsExhausted())
        Fail("OSC input stream: invalid bundle element content", ZSP_HERE);
    unsigned char const first = m_bytes[GetPosition()];
    if (first == '/' && size > OscLimits::kMaximumMessageBytes)
        Fail("OSC input stream format error: message too long: " + String(size) + " bytes (at most " +
                 String(OscLimits::kMaximumMessageBytes) + ")",
             ZSP_HERE);
    if (first == '#' || first == '/')
        return static_cast<char>(first);
    Fail("OSC input stream: invalid bundle element content", ZSP_HERE);
}

OscBundle::Element OscInputStream::ReadElement() { return ReadElementWithKnownSize(readElementSize()); }

// For callers that have the size already, either from the field before an element or because the
// element is a whole packet, which has no such field.
OscBundle::Element OscInputStream::ReadElementWithKnownSize(unsigned long size)
{
    if (elementKind(size) == '#')
        return OscBundle::Element(readBundleWithCheckedSize(size));
    return OscBundle::Element(readMessageWithCheckedSize(size));
}

// ---- decoding into reused storage ----

ScopedPointer<OscMessage> OscInputStream::newMessage()
{
    // Built once, on the heap, around a copy of the pattern parsed before (no intermediate
    // pattern or message to move and destroy).
    std::string_view const address = readStringView();
    if (OscAddressPattern const* parsed = OscAddressPattern::FindParsed(address))
        return ScopedPointer<OscMessage>(new OscMessage(*parsed));
    return ScopedPointer<OscMessage>(new OscMessage(OscAddressPattern::FromText(address)));
}

// Fills the element at the given index, reusing it when it is of the same kind and replacing it
// otherwise. An index equal to the number of elements appends, which is why callers count up from
// 0 without gaps.
void OscInputStream::readElementInto(OscBundle& bundle, unsigned long index, unsigned long size)
{
    bool const isBundle = elementKind(size) == '#';
    if (index < bundle.Size())
    {
        OscBundle::Element& element = bundle[index];
        if (isBundle && element.GetBundle() != nullptr)
        {
            readBundleWithCheckedSizeInto(*element.GetBundle(), size);
            return;
        }
        if (!isBundle && element.GetMessage() != nullptr)
        {
            // Read straight into the message: its argument storage is kept.
            readMessageInto(*element.GetMessage(), size);
            return;
        }
    }
    // A new element, filled where it will stay.
    long long const start = GetPosition();
    OscBundle::Element fresh = isBundle ? OscBundle::Element(OscBundle()) : OscBundle::Element(newMessage());
    if (isBundle)
        readBundleWithCheckedSizeInto(*fresh.GetBundle(), size);
    else
    {
        readArgumentsInto(*fresh.GetMessage(), ReadTypeTagString());
        if (static_cast<unsigned long>(GetPosition() - start) != size)
            Fail("OSC input stream format error: wrong element content size encountered while reading message",
                 ZSP_HERE);
    }
    // The new element goes into the bundle only once it has been read completely, so an exception
    // before this leaves the old element in its place.
    if (index < bundle.Size())
        bundle[index] = std::move(fresh);
    else
        bundle.AddElement(std::move(fresh));
}

// Walks the size fields from the current position without decoding or moving the stream. It must
// be called just after the time tag, since it starts with the 16 bytes of the head as consumed.
// With limit 28 and an element size of 12 it steps over 16 bytes and returns 1.
unsigned long OscInputStream::countElements(unsigned long limit) const noexcept
{
    unsigned long position = static_cast<unsigned long>(GetPosition());
    unsigned long consumed = 16;
    unsigned long count = 0;
    while (limit > 16 && consumed < limit && position + 4 <= m_size)
    {
        std::uint32_t size;
        std::memcpy(&size, m_bytes + position, 4);
        size = __builtin_bswap32(size);
        // Stops at a size that cannot be right and returns the count so far; the error is left to
        // the real read. The loop condition guarantees 4 bytes for the field, so the subtraction
        // cannot wrap.
        if (size < 4 || size > m_size - position - 4)
            break;
        position += 4 + size;
        consumed += 4 + size;
        ++count;
    }
    return count;
}

void OscInputStream::readBundleInto(OscBundle& bundle, unsigned long limit)
{
    NestedBundle const level(m_bundleDepth);
    if (remaining() < 16)
        Fail("OSC input stream exhausted while reading bundle", ZSP_HERE);
    if (readStringView() != "#bundle")
        Fail("OSC input stream format error: bundle does not start with string '#bundle'", ZSP_HERE);
    bundle.SetTimeTag(ReadTimeTag());
    // Room for every element at once (a hint: the elements are checked as they are read).
    bundle.GetStorage().reserve(countElements(limit));
    unsigned long consumed = 16;
    unsigned long count = 0;
    while (limit > 16 && consumed < limit && !IsExhausted())
    {
        long long const start = GetPosition();
        // The size is read first, then the content goes to the element with the same index as in
        // the previous packet. Packets of the same shape thus find matching kinds and keep their
        // storage.
        readElementInto(bundle, count, readElementSize());
        ++count;
        consumed += static_cast<unsigned long>(GetPosition() - start);
    }
    // The elements this packet did not fill, the last first.
    while (bundle.Size() > count)
        bundle.GetStorage().pop_back();
}

void OscInputStream::readBundleWithCheckedSizeInto(OscBundle& bundle, unsigned long size)
{
    long long const start = GetPosition();
    readBundleInto(bundle, size >= 4 ? size - 4 : 0);
    if (static_cast<unsigned long>(GetPosition() - start) != size)
        Fail("OSC input stream format error: wrong element content size encountered while reading bundle", ZSP_HERE);
}

// Decodes a whole packet into the destination, which may still hold an earlier one. The position
// must be at the packet's first byte, because a packet has no size field of its own.
void OscInputStream::ReadPacketInto(OscBundle& destination, unsigned long size)
{
    if (elementKind(size) == '#')
    {
        readBundleWithCheckedSizeInto(destination, size);
        return;
    }
    // A message packet: a bundle of that one message, with the time tag of a new bundle.
    readElementInto(destination, 0, size);
    while (destination.Size() > 1)
        destination.GetStorage().pop_back();
    destination.SetTimeTag(OscBundle::kImmediately);
}

// ---- whole packets ----

OscBundle OscBundle::CreateFromData(char const* data, unsigned long size)
{
    OscBundle bundle;
    // The bundle starts empty, so each element takes the path for new ones. Null data or a size of
    // 0 fails in elementKind with an exception and does not give an empty bundle.
    OscInputStream(data, size).ReadPacketInto(bundle, size);
    return bundle;
}

} // namespace zsp
