// The time position list of a file (never filled when reading).
#include "sdif/libsdif/sdif.h"

#include <cstdlib>

namespace
{
// Creates and releases a list of time positions. The inner list is given this callback, so killing
// it also releases the entries it still holds; the wrapper is freed afterwards.
void KillTimePositionData(void* p)
{
    SdifKillTimePosition(static_cast<SdifTimePositionS*>(p));
}
} // namespace

SDIF_EXTERN_C_BEGIN

SdifTimePositionLS* SdifCreateTimePositionL()
{
    auto* const list = static_cast<SdifTimePositionLS*>(std::malloc(sizeof(SdifTimePositionLS)));
    // The inner list is only tried once the wrapper exists, so one null test covers both failures;
    // freeing a null wrapper does nothing.
    sdif::SdifListS* const entries = list != nullptr ? SdifCreateList(KillTimePositionData) : nullptr;
    if (entries == nullptr)
    {
        std::free(list);
        sdif::SdifDirectReport(sdif::eAllocFail, "TimePositionL allocation", SDIF_HERE("SdifTimePosition"));
        return nullptr;
    }
    list->TimePosList = entries;
    return list;
}

void SdifKillTimePositionL(SdifTimePositionLS* list)
{
    if (list == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "TimePositionL free", SDIF_HERE("SdifTimePosition"));
        return;
    }
    // The inner list goes first because its pointer is read from the wrapper.
    SdifKillList(list->TimePosList);
    std::free(list);
}

void SdifKillTimePosition(SdifTimePositionS* entry)
{
    if (entry == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "Kill TimePosition", SDIF_HERE("SdifTimePosition"));
        return;
    }
    std::free(entry);
}

SDIF_EXTERN_C_END
