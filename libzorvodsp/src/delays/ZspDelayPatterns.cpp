/*
 * Defines the accessors for the multi-part delay addresses, all from one macro so that they share
 * the same create-on-first-call body.
 */
#include "delays/ZspDelayPatterns.h"

namespace zsp
{

// The local static is initialised at the first call, safely even from several threads, so use
// during start-up does not depend on initialisation order between source files.
#define ZSP_DEFINE_DELAY_PATTERN(name, text)                                                       \
    OscAddress const& DelayPatterns::name()                                                         \
    {                                                                                               \
        static OscAddress const address(text);                                                      \
        return address;                                                                             \
    }

ZSP_DEFINE_DELAY_PATTERN(delaySamples, "/delay/samples")
ZSP_DEFINE_DELAY_PATTERN(delaysSamples, "/delays/samples")
ZSP_DEFINE_DELAY_PATTERN(channelNumber, "/channel/number")
ZSP_DEFINE_DELAY_PATTERN(interpolationMode, "/interpolation/mode")
ZSP_DEFINE_DELAY_PATTERN(interpolationTime, "/interpolation/time")

#undef ZSP_DEFINE_DELAY_PATTERN

} // namespace zsp
