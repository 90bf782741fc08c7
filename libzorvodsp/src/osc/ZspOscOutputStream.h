// Encoder of OSC 1.0 packets into a growing memory block. Messages carry only the tags 'i', 'f',
// 's', 'b', 'T' and 'F': an int64 argument is written as the int32 of its low 32 bits. Element
// sizes are written by going back to a 4-byte placeholder, so each element takes one pass.
#pragma once

#include "memory/ZspMemoryOutputStream.h"
#include "osc/ZspOscArgument.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

namespace zsp
{

class OscOutputStream final : public MemoryOutputStream
{
public:
    explicit OscOutputStream(unsigned long initialCapacity = 0) : MemoryOutputStream(initialCapacity) {}

    // Each returns false as soon as a write fails or an argument cannot be encoded (a 'd'
    // argument, a blob or element beyond the 32-bit size field); the bytes written so far stay.
    bool WriteBundle(OscBundle const& bundle);
    bool WriteBundleElement(OscBundle::Element const& element);
    bool WriteMessage(OscMessage const& message);
    bool WriteArgument(OscArgument const& argument);

private:
    // The bytes up to the first 0 byte, a 0 byte, and zero bytes to a multiple of 4.
    bool writeString(String const& text);
    bool writePaddingZeros(unsigned long bytesWritten);
};

} // namespace zsp
