#include "osc/ZspCommonPatterns.h"

namespace zsp
{

#define ZSP_DEFINE_COMMON_PATTERN(name, text)                                                      \
    OscAddress const& CommonPatterns::name()                                                        \
    {                                                                                               \
        static OscAddress const address(text);                                                      \
        return address;                                                                             \
    }
ZSP_COMMON_PATTERNS(ZSP_DEFINE_COMMON_PATTERN)
#undef ZSP_DEFINE_COMMON_PATTERN

} // namespace zsp
