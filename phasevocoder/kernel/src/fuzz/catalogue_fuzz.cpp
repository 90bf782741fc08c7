// libFuzzer target: the message catalogue's file parser and the check of its texts. A bad file
// ends in MessageDie (a TMXError) or refused texts; nothing may crash, leak or read outside a buffer.
#include <cstdint>
#include <cstdio>

#include "tmx/exceptions.h"
#include "tmx/messages.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    tmx_internal::l_quiet = 1;
    if (size == 0) return 0;
    FILE* f = fmemopen(const_cast<uint8_t*>(data), size, "r");
    if (!f) return 0;
    tmx_internal::CatalogueEntries entries;
    try {
        tmx_internal::parseCatalogueFile(f, "/fuzz.msg", entries);
    } catch (const tmx_2_99_122::TMXError&) {
    }
    std::fclose(f);
    for (const auto& [key, text] : entries) {
        if (tmx_internal::acceptCatalogueText(key, text, "/fuzz.msg")) {
            // An accepted text must be safe to use as its key's format.
            char out[256];
            const char* conversions = tmx_internal::catalogueConversions(key.c_str());
            if (!conversions || !*conversions) std::snprintf(out, sizeof out, text.c_str(), 0);
        }
    }
    return 0;
}
