#include "osc/ZspOscOutputStream.h"

#include <climits>
#include <cstring>

namespace zsp
{

bool OscOutputStream::writePaddingZeros(unsigned long bytesWritten)
{
    unsigned long const count = (4 - bytesWritten % 4) % 4;
    return count == 0 || WriteRepeatedByte(0, count);
}

bool OscOutputStream::writeString(String const& text)
{
    unsigned long const length = std::strlen(text.c_str()); // a text holding a 0 byte ends there
    return Write(text.c_str(), length) && WriteByte(0) && writePaddingZeros(length + 1);
}

bool OscOutputStream::WriteArgument(OscArgument const& argument)
{
    switch (argument.GetType())
    {
    case 'T':
    case 'F':
        return true;
    case 'i':
        return WriteIntBigEndian(argument.GetInt32());
    case 'h':
        return WriteIntBigEndian(static_cast<int>(static_cast<unsigned int>(argument.GetInt64())));
    case 'f':
        return WriteFloatBigEndian(argument.GetFloat32());
    case 's':
        return writeString(argument.GetValueAsString());
    case 'b':
    {
        MemoryBlock const& blob = argument.GetBlob();
        if (blob.GetSize() > static_cast<unsigned long>(INT_MAX))
            return false;
        return WriteIntBigEndian(static_cast<int>(blob.GetSize())) && Write(blob.GetData(), blob.GetSize()) &&
               writePaddingZeros(blob.GetSize());
    }
    default:
        return false;
    }
}

bool OscOutputStream::WriteMessage(OscMessage const& message)
{
    if (!writeString(message.GetPattern().ToString()) || !WriteByte(','))
        return false;
    unsigned long const count = message.GetNumArguments();
    for (unsigned long i = 0; i < count; ++i)
    {
        char const type = message.GetArgument(i).GetType();
        if (!WriteByte(type == 'h' ? 'i' : type))
            return false;
    }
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
    long long const size = end - start - 4;
    if (size > INT_MAX)
        return false;
    return SetPosition(start) && WriteIntBigEndian(static_cast<int>(size)) && SetPosition(end);
}

bool OscOutputStream::WriteBundle(OscBundle const& bundle)
{
    if (!writeString(String("#bundle")) || !WriteInt64BigEndian(static_cast<long long>(bundle.GetTimeTag())))
        return false;
    for (OscBundle::Element const& element : bundle)
        if (!WriteBundleElement(element))
            return false;
    return true;
}

} // namespace zsp
