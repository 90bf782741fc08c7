/*
 * Turns the payloads of "bext" and "chna" chunks into structs, reading field by field in file
 * order from the reader's current position. WavFileReader calls the two CreateFrom functions
 * during its chunk walk and sets the position itself afterwards, so neither has to stop exactly at
 * the chunk's end. GetAll then flattens a broadcast chunk into the key and value pairs that the
 * reader keeps.
 */
#include "audiofiles/ZspWavChunks.h"

#include "audiofiles/ZspAudioFileReader.h"

#include <algorithm>
#include <cstring>

namespace zsp
{

namespace
{
// A fixed-width text field: all zero bytes give the empty text, else exactly `width` bytes.
String fieldText(char const* bytes, unsigned long width)
{
    bool const allZero = std::all_of(bytes, bytes + width, [](char c) { return c == 0; });
    if (allZero)
        return String();
    return String(std::string(bytes, width));
}
} // namespace

// The numeric and array members have no initialisers, so they are indeterminate until this runs.
// It does not touch codingHistory.
void BWAVChunk::clear()
{
    std::memset(description, 0, sizeof description);
    std::memset(originator, 0, sizeof originator);
    std::memset(originatorRef, 0, sizeof originatorRef);
    std::memset(originationDate, 0, sizeof originationDate);
    std::memset(originationTime, 0, sizeof originationTime);
    timeRefLow = 0;
    timeRefHigh = 0;
    version = 0;
    std::memset(umid, 0, sizeof umid);
    std::memset(reserved, 0, sizeof reserved);
}

// The fixed fields are read whatever `size` says; it only decides how much coding history follows.
// Clearing first means that a field cut off by the end of the file keeps zeros in its unread
// bytes.
BWAVChunk BWAVChunk::CreateFrom(FileReader& reader, int size)
{
    BWAVChunk chunk;
    chunk.clear();
    long long const start = reader.GetPosition();
    reader.Read(chunk.description, sizeof chunk.description);
    reader.Read(chunk.originator, sizeof chunk.originator);
    reader.Read(chunk.originatorRef, sizeof chunk.originatorRef);
    reader.Read(chunk.originationDate, sizeof chunk.originationDate);
    reader.Read(chunk.originationTime, sizeof chunk.originationTime);
    chunk.timeRefLow = static_cast<std::uint32_t>(AudioFileBytes::ReadLittleEndian(reader, 4));
    chunk.timeRefHigh = static_cast<std::uint32_t>(AudioFileBytes::ReadLittleEndian(reader, 4));
    chunk.version = static_cast<std::uint16_t>(AudioFileBytes::ReadLittleEndian(reader, 2));
    for (auto& b : chunk.umid)
        b = static_cast<std::uint8_t>(reader.ReadByte());
    for (auto& b : chunk.reserved)
        b = static_cast<std::uint8_t>(reader.ReadByte());
    // With the fixed part read in full this is 256 + 32 + 32 + 10 + 8 + 4 + 4 + 2 + 64 + 190 =
    // 602, so a chunk of 650 bytes has 48 bytes of history.
    long long const consumed = reader.GetPosition() - start;
    if (size > consumed)
    {
        // Bounded by what the file holds, whatever the chunk size claims.
        long long const wanted = std::min<long long>(size - consumed, reader.GetTotalLength() - reader.GetPosition());
        std::string history(static_cast<size_t>(std::max(0LL, wanted)), '\0');
        long long const got = reader.Read(history.data(), static_cast<long long>(history.size()));
        history.resize(static_cast<size_t>(std::max(0LL, got)));
        chunk.codingHistory = String(std::move(history));
    }
    return chunk;
}

StringPairArray BWAVChunk::GetAll() const
{
    StringPairArray values;
    // The lengths are passed explicitly because a field that fills its array has no terminating
    // zero.
    values.Set("bwav description", String(std::string(description, sizeof description)));
    values.Set("bwav originator", String(std::string(originator, sizeof originator)));
    values.Set("bwav originator ref", String(std::string(originatorRef, sizeof originatorRef)));
    values.Set("bwav origination date", String(std::string(originationDate, sizeof originationDate)));
    values.Set("bwav origination time", String(std::string(originationTime, sizeof originationTime)));
    // The high half is widened before the shift, since shifting a 32-bit value by 32 is undefined.
    // High 1 and low 2 give 4294967298.
    long long const timeReference = static_cast<long long>((static_cast<unsigned long long>(timeRefHigh) << 32) | timeRefLow);
    values.Set("bwav time reference", String(timeReference));
    String umidText;
    // The texts of the 64 bytes are joined with nothing between them.
    for (auto const b : umid)
        umidText << String(static_cast<unsigned int>(b));
    values.Set("bwav smpte umid", umidText);
    values.Set("bwav bwf version", String(static_cast<unsigned short>(version)));
    values.Set("bwav coding history", codingHistory);
    return values;
}

// The number of entries comes from the chunk size and not from numUIDs: a size of 100 gives (100 -
// 4) / 40 = 2 entries, and the last 16 bytes are ignored. Below 44 bytes there is no room for one
// entry, and just the two counts are filled.
ChnaChunk ChnaChunk::CreateFrom(FileReader& reader, int size)
{
    ChnaChunk chunk;
    chunk.numTracks = static_cast<std::uint16_t>(AudioFileBytes::ReadLittleEndian(reader, 2));
    chunk.numUIDs = static_cast<std::uint16_t>(AudioFileBytes::ReadLittleEndian(reader, 2));
    if (size < 44)
        return chunk;
    int const entries = (size - 4) / 40;
    for (int e = 0; e < entries; ++e)
    {
        unsigned char entry[40];
        // Only complete entries are added, which keeps the four lists equally long, so one index
        // addresses the same track in each.
        if (reader.Read(entry, sizeof entry) < static_cast<long long>(sizeof entry))
            break; // the file ends inside the table
        auto const* const text = reinterpret_cast<char const*>(entry);
        // The fields take 2 + 12 + 14 + 11 = 39 bytes; the last byte of the 40 is left unused.
        chunk.trackIndices.PushBack(static_cast<std::uint16_t>(entry[0] | entry[1] << 8));
        chunk.uids.PushBack(fieldText(text + 2, 12));
        chunk.trackRefs.PushBack(fieldText(text + 14, 14));
        chunk.packRefs.PushBack(fieldText(text + 28, 11));
    }
    return chunk;
}

} // namespace zsp
