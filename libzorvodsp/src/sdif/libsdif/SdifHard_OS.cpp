// Machine-dependent parts: per-thread globals (process-wide in the older build) and the text
// form of signatures.
#include "sdif/libsdif/sdif.h"

#include <pthread.h>

#include <cstdlib>
#include <mutex>

namespace sdif
{

int gSdifMachineType = 2;
std::uint32_t gSdifSignatureVersionMask = 0xFFFFFF00u;

#if defined(SDIF_OLDER_BUILD)

// One ring for the whole process, unguarded: the older build is used by one thread at a time.
SdifGlobalsS* SdifGetGlobals()
{
    static SdifGlobalsS globals{};
    return &globals;
}

void FreeGlobals(void*) {}

#else

namespace
{

pthread_key_t& GlobalsKey()
{
    static pthread_key_t key;
    static std::once_flag once;
    std::call_once(once, [] { pthread_key_create(&key, FreeGlobals); });
    return key;
}

} // namespace

SdifGlobalsS* SdifGetGlobals()
{
    pthread_key_t const key = GlobalsKey();
    auto* globals = static_cast<SdifGlobalsS*>(pthread_getspecific(key));
    if (globals == nullptr)
    {
        globals = static_cast<SdifGlobalsS*>(std::calloc(1, sizeof(SdifGlobalsS)));
        if (globals == nullptr)
            return nullptr;
        pthread_setspecific(key, globals);
    }
    return globals;
}

void FreeGlobals(void* globals)
{
    std::free(globals);
}

#endif

} // namespace sdif

SDIF_EXTERN_C char* SdifSignatureToString(SdifSignature signature)
{
    static thread_local char fallback[5];
    sdif::SdifGlobalsS* const globals = sdif::SdifGetGlobals();
    char* text = fallback;
    if (globals != nullptr)
    {
        text = globals->SignatureRing[globals->RingIndex];
        globals->RingIndex = (globals->RingIndex + 1) % 8;
    }
    text[0] = char(signature >> 24);
    text[1] = char(signature >> 16);
    text[2] = char(signature >> 8);
    text[3] = char(signature);
    text[4] = '\0';
    return text;
}
