// Low-level readers of big-endian values: one read per call, a short read reported as error 4,
// then the bytes of every value read reversed in place on little-endian machines.
#include "sdif/libsdif/sdif.h"

#include <cstring>

namespace sdif
{

namespace
{

// Machine types 2 and 4 are the ones that need swapping; with any other value the bytes stay as
// they were read.
bool LittleEndianMachine()
{
    return gSdifMachineType == 2 || gSdifMachineType == 4;
}

// Returns the number of whole values read. With width 4, count 3 and 10 bytes left, fread gives 2;
// the 2 stray bytes are neither counted nor swapped. A null stream counts as a short read at
// position 0, while a count of 0 returns early and reports nothing.
std::size_t ReadValues(void* buffer, std::size_t width, std::size_t count, SdifFileS* file)
{
    if (count == 0)
        return 0;
    std::size_t got = 0;
    if (file->BinaryStream != nullptr)
        got = std::fread(buffer, width, count, file->BinaryStream);
    if (got < count)
    {
        char text[64];
        // Taken after the read, so the message shows where reading stopped, not where it began.
        long const position = file->BinaryStream != nullptr ? std::ftell(file->BinaryStream) : 0;
        std::snprintf(text, sizeof text, "Sdiffread %ld", position);
        SdifFError(file, eEofError, text, SDIF_HERE("SdifRWLowLevel"));
    }
    return got;
}

// Reverses the bytes of each value: 01 02 03 04 in the file loads as 0x04030201 on a little-endian
// machine and becomes 0x01020304. Word must be 2, 4 or 8 bytes wide, as any other size falls into
// the 64-bit branch.
template <typename Word>
void Swap(Word* values, std::size_t count)
{
    for (std::size_t i = 0; i < count; ++i)
    {
        if constexpr (sizeof(Word) == 2)
            values[i] = __builtin_bswap16(values[i]);
        else if constexpr (sizeof(Word) == 4)
            values[i] = __builtin_bswap32(values[i]);
        else
            values[i] = __builtin_bswap64(values[i]);
    }
}

template <typename Word>
std::size_t ReadWords(void* buffer, std::size_t count, SdifFileS* file)
{
    std::size_t const got = ReadValues(buffer, sizeof(Word), count, file);
    // Only the values really read are swapped, so the rest of the buffer is left alone after a
    // short read.
    if (LittleEndianMachine())
        Swap(static_cast<Word*>(buffer), got);
    return got;
}

} // namespace

std::size_t SdiffReadInt2(std::int16_t* buffer, std::size_t count, SdifFileS* file)
{
    // Swapping as unsigned keeps the sign right, since only bit patterns move: FF FE becomes
    // 0xFFFE, which is -2.
    return ReadWords<std::uint16_t>(buffer, count, file);
}

std::size_t SdiffReadUInt2(std::uint16_t* buffer, std::size_t count, SdifFileS* file)
{
    return ReadWords<std::uint16_t>(buffer, count, file);
}

std::size_t SdiffReadInt4(std::int32_t* buffer, std::size_t count, SdifFileS* file)
{
    return ReadWords<std::uint32_t>(buffer, count, file);
}

std::size_t SdiffReadUInt4(std::uint32_t* buffer, std::size_t count, SdifFileS* file)
{
    return ReadWords<std::uint32_t>(buffer, count, file);
}

std::size_t SdiffReadFloat4(float* buffer, std::size_t count, SdifFileS* file)
{
    return ReadWords<std::uint32_t>(buffer, count, file);
}

// Swaps only when LittleEndianMachine() holds, through the test in ReadWords; elsewhere the bytes
// come back as read.
std::size_t SdiffreadLittleEndian8(void* buffer, std::size_t count, SdifFileS* file)
{
    return ReadWords<std::uint64_t>(buffer, count, file);
}

std::size_t SdiffReadFloat8(double* buffer, std::size_t count, SdifFileS* file)
{
    if (LittleEndianMachine())
        return SdiffreadLittleEndian8(buffer, count, file);
    return ReadValues(buffer, 8, count, file);
}

std::size_t SdiffReadBytes(void* buffer, std::size_t count, SdifFileS* file)
{
    return ReadValues(buffer, 1, count, file);
}

// False means the amount is unknown, and left is then not written. With a size of 1000 at opening
// and the position at 16, left becomes 984; at or past that size it is 0. Bytes appended after
// opening are not counted.
bool SdifFBytesLeft(SdifFileS* file, std::uint64_t& left)
{
    if (file->BinaryStream == nullptr || file->CanSeek == 0 || file->SizeAtOpen < 0)
        return false;
    off_t const position = ftello(file->BinaryStream);
    if (position < 0)
        return false;
    left = file->SizeAtOpen > position ? std::uint64_t(file->SizeAtOpen - position) : 0;
    return true;
}

} // namespace sdif
