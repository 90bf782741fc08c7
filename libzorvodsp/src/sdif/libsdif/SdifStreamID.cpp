// Stream ID declarations of a file.
#include "sdif/libsdif/sdif.h"

#include <cstdlib>
#include <cstring>

namespace
{
// Creates and releases stream ID declarations and the table that owns them. The hash table
// receives this callback as its data release function, so killing the table also ends the stored
// declarations through SdifKillStreamID. Each declaration in turn owns its two text copies.
void KillStreamIDData(void* p)
{
    SdifKillStreamID(static_cast<SdifStreamIDS*>(p));
}
} // namespace

SDIF_EXTERN_C_BEGIN

SdifStreamIDTableS* SdifCreateStreamIDTable(std::uint32_t hashSize)
{
    auto* const table = static_cast<SdifStreamIDTableS*>(std::malloc(sizeof(SdifStreamIDTableS)));
    // The hash table is only tried once the record exists, so a single null test covers both
    // failures; freeing a null record does nothing.
    SdifHashTableS* const ids = table != nullptr ? SdifCreateHashTable(hashSize, sdif::eHashInt4, KillStreamIDData) : nullptr;
    if (ids == nullptr)
    {
        std::free(table);
        sdif::SdifDirectReport(sdif::eAllocFail, "StreamIDTable allocation", SDIF_HERE("SdifStreamID"));
        return nullptr;
    }
    *table = SdifStreamIDTableS{ids, 0xFFFFFFFEu};
    return table;
}

void SdifKillStreamIDTable(SdifStreamIDTableS* table)
{
    if (table == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "StreamIDTable free", SDIF_HERE("SdifStreamID"));
        return;
    }
    // The hash table goes first because its pointer is read from the record.
    SdifKillHashTable(table->SIDHT);
    std::free(table);
}

SdifStreamIDS* SdifCreateStreamID(std::uint32_t numID, char const* source, char const* treeWay)
{
    auto* const id = static_cast<SdifStreamIDS*>(std::malloc(sizeof(SdifStreamIDS)));
    if (id == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "StreamID allocation", SDIF_HERE("SdifStreamID"));
        return nullptr;
    }
    id->NumID = numID;
    // The + 1 takes in the terminator: "source" asks for 7 bytes. Neither text may be null, since
    // strlen reads both.
    id->Source = SdifCreateStrNCpy(source, std::strlen(source) + 1);
    id->TreeWay = SdifCreateStrNCpy(treeWay, std::strlen(treeWay) + 1);
    return id;
}

void SdifKillStreamID(SdifStreamIDS* streamID)
{
    if (streamID == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "StreamID free", SDIF_HERE("SdifStreamID"));
        return;
    }
    std::free(streamID->TreeWay);
    std::free(streamID->Source);
    std::free(streamID);
}

SDIF_EXTERN_C_END
