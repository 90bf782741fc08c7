// Owned texts and the growable text string that holds text matrices.
#include "sdif/libsdif/sdif.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>

// Makes owned copies of texts and runs a text buffer that grows on append. TotalSize is the number
// of bytes allocated, while SizeW is the text length without its terminator and so the offset of
// the next append. All blocks come from the C allocator and must go back through std::free.
SDIF_EXTERN_C_BEGIN

char* SdifCreateStrNCpy(char const* text, std::size_t size)
{
    // Size 0 still gets one zero byte, which makes an empty string.
    auto* const copy = static_cast<char*>(std::calloc(size != 0 ? size : 1, 1));
    if (copy == nullptr)
    {
        sdif::SdifDirectReport(sdif::eAllocFail, text, SDIF_HERE("SdifString"));
        return nullptr;
    }
    // size must count the terminator, because strncpy adds none when the text fills all the bytes.
    std::strncpy(copy, text, size);
    return copy;
}

void SdifKillStr(char* text)
{
    std::free(text);
}

sdif::SdifStringS* SdifStringNew()
{
    auto* const string = static_cast<sdif::SdifStringS*>(std::malloc(sizeof(sdif::SdifStringS)));
    char* const buffer = static_cast<char*>(std::calloc(128, 1));
    if (string == nullptr || buffer == nullptr)
    {
        // Either pointer may be null here; free accepts that.
        std::free(string);
        std::free(buffer);
        std::fprintf(stderr, "SdifStringNew memory allocation: %s\n", std::strerror(errno));
        sdif::SdifDirectReport(sdif::eAllocFail, "SdifString Memory Allocation", SDIF_HERE("SdifString"));
        return nullptr;
    }
    *string = sdif::SdifStringS{buffer, 128, 0, 0};
    return string;
}

void SdifStringFree(sdif::SdifStringS* string)
{
    if (string == nullptr)
    {
        sdif::SdifDirectReport(sdif::eFreeNull, "String free", SDIF_HERE("SdifString"));
        return;
    }
    std::free(string->str);
    std::free(string);
}

// Appends a text; the capacity grows by the smallest multiple of 128 bytes that makes text and
// terminator fit. 0 when it cannot grow (the text is dropped).
int SdifStringAppend(sdif::SdifStringS* string, char const* text)
{
    std::size_t const n = std::strlen(text);
    if (string->TotalSize - string->SizeW < n + 1)
    {
        // This is one less than the shortfall, so exact fits do not take an extra step. With 128
        // allocated and 120 used, adding 135 gives 127 and grows by 128 to exactly 256; adding 136
        // gives 128 and grows by 256.
        std::size_t const missing = string->SizeW + n - string->TotalSize;
        std::size_t const grow = (missing / 128 + 1) * 128;
        char* const bigger = static_cast<char*>(std::realloc(string->str, string->TotalSize + grow));
        if (bigger == nullptr)
            return 0;
        std::memset(bigger + string->TotalSize, 0, grow);
        string->str = bigger;
        string->TotalSize += grow;
    }
    std::memcpy(string->str + string->SizeW, text, n + 1);
    string->SizeW += n;
    return 1;
}

SDIF_EXTERN_C_END
