/*
 * Builds the typed, string and block reads on the virtual Read, GetTotalLength and GetPosition, so
 * a concrete stream supplies just those primitives. Numbers pass through one big-endian helper and
 * are then reinterpreted as signed or floating-point values. Each read moves the position by the
 * bytes it got, even when it reports 0.
 */
#include "memory/ZspInputStream.h"
#include "memory/ZspMemoryBlock.h"

#include <bit>
#include <cstdint>
#include <string>

namespace zsp
{

namespace
{

template <typename Unsigned>
bool ReadBigEndian(InputStream& stream, Unsigned& value)
{
    unsigned char bytes[sizeof(Unsigned)];
    if (stream.Read(bytes, sizeof bytes) != static_cast<long long>(sizeof bytes))
        return false;
    // Each step shifts the earlier bytes up by eight bits: 00 00 01 02 gives 0, 0, 1, then 1 * 256
    // + 2 = 258, whatever the host's byte order.
    value = 0;
    for (unsigned char const byte : bytes)
        value = static_cast<Unsigned>((value << 8) | byte);
    return true;
}

} // namespace

long long InputStream::GetNumBytesRemaining() const
{
    long long const total = GetTotalLength();
    return total < 0 ? total : total - GetPosition();
}

char InputStream::ReadByte()
{
    char byte = 0;
    return Read(&byte, 1) == 1 ? byte : char(0);
}

int InputStream::ReadIntBigEndian()
{
    std::uint32_t value = 0;
    return ReadBigEndian(*this, value) ? static_cast<int>(value) : 0;
}

long long InputStream::ReadInt64BigEndian()
{
    std::uint64_t value = 0;
    return ReadBigEndian(*this, value) ? static_cast<long long>(value) : 0;
}

float InputStream::ReadFloatBigEndian()
{
    std::uint32_t value = 0;
    return ReadBigEndian(*this, value) ? std::bit_cast<float>(value) : 0.0f;
}

double InputStream::ReadDoubleBigEndian()
{
    std::uint64_t value = 0;
    return ReadBigEndian(*this, value) ? std::bit_cast<double>(value) : 0.0;
}

String InputStream::ReadString()
{
    std::string text;
    text.reserve(256);
    char byte = 0;
    // Read takes the byte before the test sees it, so the terminator is consumed without being
    // stored.
    while (Read(&byte, 1) == 1 && byte != 0)
    {
        // Grows in steps of 512 bytes, not one byte at a time.
        if (text.size() == text.capacity())
            text.reserve(text.capacity() + 512);
        text.push_back(byte);
    }
    return String(std::move(text));
}

long long InputStream::ReadIntoMemoryBlock(MemoryBlock& block, long maxBytes)
{
    long long const total = GetTotalLength();
    long long const position = GetPosition();
    long long count = 0;
    // At position 2 of 10, maxBytes -1 or 100 gives 8 and maxBytes 3 gives 3. With nothing known
    // to remain, a maxBytes below 1 returns before the block is touched.
    if (position < total && (maxBytes < 0 || total - position < maxBytes))
        count = total - position;
    else if (maxBytes < 1)
        return 0;
    else
        count = maxBytes;

    block.SetSize(static_cast<unsigned long>(count), false);
    long long const read = Read(block.GetData(), count);
    // The block holds what was read, never bytes that were only asked for.
    block.SetSize(static_cast<unsigned long>(read > 0 ? read : 0), false);
    return read;
}

} // namespace zsp
