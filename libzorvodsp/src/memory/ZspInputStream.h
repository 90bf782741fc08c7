// A reader of bytes from a source with a length and a seekable position. Multi-byte numbers are
// big-endian. A short read still consumes the bytes it got; typed reads then give 0.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class MemoryBlock;

class InputStream
{
public:
    virtual ~InputStream() = default;
    // Negative when the length is unknown.
    virtual long long GetTotalLength() const = 0;
    virtual bool IsExhausted() const = 0;
    // Reads up to maxBytes bytes; returns the number read (0 at the end or for maxBytes ≤ 0).
    virtual long long Read(void* destination, long long maxBytes) = 0;
    virtual long long GetPosition() const = 0;
    virtual bool SetPosition(long long position) = 0;

    // Total length minus position; an unknown (negative) length is returned as it is.
    long long GetNumBytesRemaining() const;

    char ReadByte();                 // 0 when nothing could be read
    int ReadIntBigEndian();          // 0 when fewer than 4 bytes could be read
    long long ReadInt64BigEndian();  // 0 when fewer than 8
    float ReadFloatBigEndian();      // 0 when fewer than 4
    double ReadDoubleBigEndian();    // 0 when fewer than 8
    // The bytes up to a 0 byte (consumed, not returned) or to the end.
    String ReadString();
    // Reads the rest of the stream, or maxBytes bytes when maxBytes ≥ 0 and that many remain,
    // into `block`, which is resized to the bytes actually read. Returns that count.
    long long ReadIntoMemoryBlock(MemoryBlock& block, long maxBytes = -1);

protected:
    InputStream() = default;
    InputStream(InputStream const&) = default;
    InputStream& operator=(InputStream const&) = default;
};

} // namespace zsp
