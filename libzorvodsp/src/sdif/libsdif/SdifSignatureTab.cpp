// Lists of signatures (the matrices used in the current frame).
#include "sdif/libsdif/sdif.h"

#include <cstdlib>

// Allocates, grows and releases a counted array of signatures held in two separate allocations, a
// header and its element block. NbSignMax is the capacity and NbSign the used count, which starts
// at 0 and is not changed by growth.
SDIF_EXTERN_C_BEGIN

SdifSignatureTabS* SdifCreateSignatureTab(std::uint32_t capacity)
{
    auto* const tab = static_cast<SdifSignatureTabS*>(std::malloc(sizeof(SdifSignatureTabS)));
    if (tab == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "NewSignTab", SDIF_HERE("SdifSignatureTab"));
        return nullptr;
    }
    // One slot is requested even for capacity 0, so a null result means failure; NbSignMax still
    // records 0.
    tab->Tab = static_cast<SdifSignature*>(std::calloc(capacity != 0 ? capacity : 1, sizeof(SdifSignature)));
    if (tab->Tab == nullptr)
    {
        std::free(tab);
        sdif::SdifDirectReport(sdif::eAllocFail, "NewSignTab->Tab", SDIF_HERE("SdifSignatureTab"));
        return nullptr;
    }
    tab->NbSignMax = capacity;
    tab->NbSign = 0;
    return tab;
}

void SdifKillSignatureTab(SdifSignatureTabS* tab)
{
    if (tab == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "SignTab free", SDIF_HERE("SdifSignatureTab"));
        return;
    }
    std::free(tab->Tab);
    std::free(tab);
}

SdifSignatureTabS* SdifReAllocSignatureTab(SdifSignatureTabS* tab, std::uint32_t capacity)
{
    // The table never shrinks: asking for 8 with a capacity of 16 changes nothing.
    if (tab->NbSignMax >= capacity)
        return tab;
    // The result goes to a separate variable so that on failure the old block stays in the table,
    // which the caller still owns. Added slots are not cleared.
    auto* const bigger = static_cast<SdifSignature*>(std::realloc(tab->Tab, std::size_t(capacity) * sizeof(SdifSignature)));
    if (bigger == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, "SignTab->Tab RE-allocation", SDIF_HERE("SdifSignatureTab"));
        return nullptr;
    }
    tab->Tab = bigger;
    tab->NbSignMax = capacity;
    return tab;
}

SDIF_EXTERN_C_END
