// Metadata chunks of broadcast and ADM WAV files: "bext" and "chna".
#pragma once

#include "containers/ZspStringArray.h"
#include "containers/ZspStringPairArray.h"
#include "containers/ZspVector.h"
#include "files/ZspFileReader.h"

#include <cstdint>

namespace zsp
{

// The broadcast-wave "bext" chunk: 602 fixed bytes, then the coding history.
struct BWAVChunk
{
    static constexpr int fixedSize = 602;

    void clear();
    // Reads one chunk payload of `size` bytes from the reader's position.
    static BWAVChunk CreateFrom(FileReader& reader, int size);
    // "bwav description", "bwav originator", ... "bwav coding history", in that order.
    StringPairArray GetAll() const;

    char description[256];
    char originator[32];
    char originatorRef[32];
    char originationDate[10];
    char originationTime[8];
    std::uint32_t timeRefLow;
    std::uint32_t timeRefHigh;
    std::uint16_t version;
    std::uint8_t umid[64];
    std::uint8_t reserved[190];
    String codingHistory;
};

// The ADM channel-allocation table "chna": one entry per track.
struct ChnaChunk
{
    static ChnaChunk CreateFrom(FileReader& reader, int size);

    std::uint16_t numTracks = 0;
    std::uint16_t numUIDs = 0;
    Vector<std::uint16_t> trackIndices;
    StringArray uids;
    StringArray trackRefs;
    StringArray packRefs;
};

} // namespace zsp
