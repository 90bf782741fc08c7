/*
 * Expands the header's symbol list into one gensym assignment per entry.
 */
#include "MaxWrapperCommonSymbols.h"

namespace maxmsp
{

void CommonSymbols::Initialize()
{
#define MAXMSP_MAKE_COMMON_SYMBOL(name, text) sym_##name = gensym(text);
    MAXMSP_COMMON_SYMBOLS(MAXMSP_MAKE_COMMON_SYMBOL)
#undef MAXMSP_MAKE_COMMON_SYMBOL
}

} // namespace maxmsp
