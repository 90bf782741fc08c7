// Decoder of OSC 1.0 packets (messages and bundles, nested bundles included) from a caller's
// memory range, which it neither copies nor owns: only strings and blobs are copied out.
//
// Packets come from outside the process ("FullPacket" messages, ".osc" preset files), so every
// size read from one is checked in 64-bit arithmetic against the bytes that are left, and nested
// bundles are read to a bounded depth. Every failure throws zsp::Exception with a format text
// ("OSC input stream exhausted while reading int32", ...) and leaves the stream where it stopped.
#pragma once

#include "common/ZspString.h"
#include "memory/ZspMemoryBlock.h"
#include "memory/ZspMemoryInputStream.h"
#include "memory/ZspScopedPointer.h"
#include "osc/ZspOscArgument.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <cstdint>
#include <string_view>

namespace zsp
{

class OscInputStream final : public MemoryInputStream
{
public:
    // Bundles nested deeper than this fail with a format error instead of exhausting the stack.
    static constexpr int kMaximumBundleDepth = 64;

    // A null range reads as an empty one.
    OscInputStream(void const* data, unsigned long size) noexcept;

    // Big-endian numbers.
    int ReadInt32();
    long long ReadInt64();
    float ReadFloat32();
    double ReadFloat64();
    unsigned long long ReadTimeTag();

    // A string: its bytes, a 0 byte, and zero bytes up to a multiple of 4 in all.
    String ReadString();
    // Reads the zero bytes that pad bytesRead bytes to a multiple of 4.
    void readPaddingZeros(unsigned long bytesRead);
    // A 32-bit size, the bytes, zero bytes up to a multiple of 4.
    MemoryBlock ReadBlob();

    OscAddressPattern ReadAddressPattern();
    // The tag characters after the ',' (a view into the caller's memory).
    std::string_view ReadTypeTagString();
    // 'd' is read as a float32 argument.
    OscArgument ReadArgument(char const& tag);
    OscMessage ReadMessage();
    // "#bundle", the time tag, then sized elements while fewer than `limit` bytes were consumed.
    OscBundle ReadBundle(unsigned long limit);

    // A 32-bit size (at least 4) followed by a message or a bundle of exactly that size.
    OscBundle::Element ReadElement();
    // A message or a bundle that must take exactly `size` bytes (a whole packet).
    OscBundle::Element ReadElementWithKnownSize(unsigned long size);
    OscMessage readMessageWithCheckedSize(unsigned long size);
    OscBundle readBundleWithCheckedSize(unsigned long size);

    // The whole packet of `size` bytes decoded into `destination`, with the result and the errors
    // of OscBundle::CreateFromData, but reusing what the destination holds: a message element is
    // assigned in place and a nested bundle refilled, so a packet of the shape decoded before
    // (addresses seen before, at most OscArgumentList::kInline arguments, strings short enough
    // to be held inside their text object, no blobs) allocates and frees nothing. After a
    // failure the destination holds an unspecified part of the packet.
    void ReadPacketInto(OscBundle& destination, unsigned long size);

private:
    unsigned long remaining() const noexcept;
    // The next 4 (8) bytes as a big-endian word; the caller checked that they are there.
    std::uint32_t readWord() noexcept;
    std::uint64_t readDoubleWord() noexcept;
    // The arguments of the tags, appended to the message.
    void readArgumentsInto(OscMessage& message, std::string_view tags);
    // A message of `size` bytes into a kept message: its pattern kept when the address is the
    // same text, its argument storage kept.
    void readMessageInto(OscMessage& message, unsigned long size);
    // A new message holding the address read at the current position, without arguments.
    ScopedPointer<OscMessage> newMessage();
    // How many elements a bundle's content up to `limit` seems to hold (a reservation hint).
    unsigned long countElements(unsigned long limit) const noexcept;
    // A string's bytes in the caller's memory (checked and padded as ReadString reads them).
    std::string_view readStringView();
    // A bundle element's size (at least 4), as ReadElement reads it.
    unsigned long readElementSize();
    // '#' for a bundle, '/' for a message of `size` bytes at the current position; fails as
    // ReadElementWithKnownSize does for anything else.
    char elementKind(unsigned long size);
    void readBundleInto(OscBundle& bundle, unsigned long limit);
    void readBundleWithCheckedSizeInto(OscBundle& bundle, unsigned long size);
    void readElementInto(OscBundle& bundle, unsigned long index, unsigned long size);

    unsigned char const* m_bytes;
    unsigned long m_size;
    int m_bundleDepth = 0;
};

} // namespace zsp
