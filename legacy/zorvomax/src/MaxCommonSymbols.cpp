/*
 * Interns the listed texts into one static record and publishes its address along with the host's
 * table; a repeated call stores the same pointers again, because gensym returns one symbol per
 * text.
 */
#include "MaxCommonSymbols.h"

namespace legacy {
namespace zorvomax {

CommonSymbols* g_common_symbols = nullptr;
t_common_symbols_table* g_host_common_symbols = nullptr;

namespace {
CommonSymbols g_record{};

// Expanded from the same list as the record's fields, so index i here names field i.
const char* const kTexts[kNumberOfCommonSymbols] = {
#define LEGACY_ZORVOMAX_TEXT(field, text) text,
    LEGACY_ZORVOMAX_COMMON_SYMBOLS(LEGACY_ZORVOMAX_TEXT)
#undef LEGACY_ZORVOMAX_TEXT
};
}  // namespace

const char* const* CommonSymbolTexts() { return kTexts; }

}  // namespace zorvomax

zorvomax::CommonSymbols* zorvomax_common_symbols_init() {
    using namespace zorvomax;
    g_host_common_symbols = common_symbols_gettable();
#define LEGACY_ZORVOMAX_INTERN(field, text) g_record.field = gensym(text);
    LEGACY_ZORVOMAX_COMMON_SYMBOLS(LEGACY_ZORVOMAX_INTERN)
#undef LEGACY_ZORVOMAX_INTERN
    g_common_symbols = &g_record;
    return g_common_symbols;
}

}  // namespace legacy
