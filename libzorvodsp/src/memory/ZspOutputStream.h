// A writer of bytes to a growable sink. Multi-byte numbers are written big-endian.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class OutputStream
{
public:
    virtual ~OutputStream() = default;
    virtual bool SetPosition(long long position) = 0;
    virtual long long GetPosition() const = 0;
    virtual bool Write(void const* data, unsigned long count) = 0;
    virtual bool WriteRepeatedByte(unsigned char byte, unsigned long count) = 0;
    virtual void Flush() = 0;

    // Each returns what Write returned.
    bool WriteByte(char byte);
    bool WriteIntBigEndian(int value);
    bool WriteInt64BigEndian(long long value);
    bool WriteFloatBigEndian(float value);
    // The text up to its first 0 byte, then one 0 byte (a lone 0 byte for an empty text).
    bool WriteString(String const& text);

protected:
    OutputStream() = default;
    OutputStream(OutputStream const&) = default;
    OutputStream& operator=(OutputStream const&) = default;
};

// Append the bytes of a text, without a terminator; chain as stream << a << b.
OutputStream& operator<<(OutputStream& stream, char byte);
OutputStream& operator<<(OutputStream& stream, char const* text);
OutputStream& operator<<(OutputStream& stream, String const& text);

} // namespace zsp
