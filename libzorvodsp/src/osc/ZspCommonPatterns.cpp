/*
 * Expands the table of names and texts twice: once into one accessor per row, each holding its
 * address in a local static, and once into calls that build them all ahead of time. A new row in
 * the table therefore needs no change here.
 */
#include "osc/ZspCommonPatterns.h"

namespace zsp
{

// The local static is built on the first call, and the language makes other threads wait for it
// meanwhile. Later calls return the same object. If the OscAddress constructor refuses the text,
// its exception reaches the caller and the next call tries again.
#define ZSP_DEFINE_COMMON_PATTERN(name, text)                                                      \
    OscAddress const& CommonPatterns::name()                                                        \
    {                                                                                               \
        static OscAddress const address(text);                                                      \
        return address;                                                                             \
    }
ZSP_COMMON_PATTERNS(ZSP_DEFINE_COMMON_PATTERN)
#undef ZSP_DEFINE_COMMON_PATTERN

void CommonPatterns::PrepareAll()
{
    // The lambda runs as the initialiser of a static, so its calls are made once, and a second
    // thread arriving meanwhile waits until all the addresses are ready.
    static bool const prepared = [] {
// Only the side effect of the call counts: it builds the accessor's static, and the reference
// returned is dropped.
#define ZSP_PREPARE_COMMON_PATTERN(name, text) (void)name();
        ZSP_COMMON_PATTERNS(ZSP_PREPARE_COMMON_PATTERN)
#undef ZSP_PREPARE_COMMON_PATTERN
        return true;
    }();
    (void)prepared;
}

} // namespace zsp
