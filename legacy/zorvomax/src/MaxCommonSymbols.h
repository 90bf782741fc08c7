#pragma once
// The older layer's table of common symbols: interned once in main, then compared and sent by
// pointer on every message path. Read-only after the first initialisation (any thread).

#include <maxsdk.h>

#include "MaxCommonSymbolsList.h"

namespace legacy {
namespace zorvomax {

struct CommonSymbols {
#define LEGACY_ZORVOMAX_FIELD(field, text) t_symbol* field;
    LEGACY_ZORVOMAX_COMMON_SYMBOLS(LEGACY_ZORVOMAX_FIELD)
#undef LEGACY_ZORVOMAX_FIELD
};

inline constexpr int kNumberOfCommonSymbols = 400;
static_assert(sizeof(CommonSymbols) == kNumberOfCommonSymbols * sizeof(t_symbol*));

// Null until the first zorvomax_common_symbols_init, then never changed.
extern CommonSymbols* g_common_symbols;
// The host's own table (its "dumpout" symbol and change notices).
extern t_common_symbols_table* g_host_common_symbols;

// The texts in record order.
const char* const* CommonSymbolTexts();

}  // namespace zorvomax

zorvomax::CommonSymbols* zorvomax_common_symbols_init();

}  // namespace legacy
