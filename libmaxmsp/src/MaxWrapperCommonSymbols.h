// The host symbols the wrapper uses, made once at start-up so that no handler has to look a
// text up in the host's symbol table again. Null before CommonSymbols::Initialize.
#pragma once

#include <maxsdk.h>

namespace maxmsp
{

// X(member suffix, text).
#define MAXMSP_COMMON_SYMBOLS(X)                \
    X(append, "append")                         \
    X(attr_modified, "attr_modified")           \
    X(clear, "clear")                           \
    X(dimension, "dimension")                   \
    X(done, "done")                             \
    X(dsp, "dsp")                               \
    X(dumpout, "dumpout")                       \
    X(embed, "embed")                           \
    X(free, "free")                             \
    X(getname, "getname")                       \
    X(kemar, "kemar")                           \
    X(KEMAR, "KEMAR")                           \
    X(list, "list")                             \
    X(modified, "modified")                     \
    X(none, "none")                             \
    X(parameter_enable, "parameter_enable")     \
    X(patcherview, "patcherview")               \
    X(patching_rect, "patching_rect")           \
    X(patching_size, "patching_size")           \
    X(presentation_rect, "presentation_rect")   \
    X(presentation_size, "presentation_size")   \
    X(numspeakers, "numspeakers")               \
    X(order, "order")                           \
    X(rect, "rect")                             \
    X(FullPacket, "FullPacket")                 \
    X(dsp_add64, "dsp_add64")                   \
    X(state, "state")

class CommonSymbols
{
public:
    // Fills every member with gensym of its text; main thread, once per process.
    static void Initialize();

#define MAXMSP_DECLARE_COMMON_SYMBOL(name, text) static inline t_symbol* sym_##name = nullptr;
    MAXMSP_COMMON_SYMBOLS(MAXMSP_DECLARE_COMMON_SYMBOL)
#undef MAXMSP_DECLARE_COMMON_SYMBOL
};

} // namespace maxmsp
