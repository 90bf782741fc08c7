// Addresses of the delay blocks' vocabularies that have more than one part (the one-part words
// are zsp::CommonPatterns), each parsed once on first use and kept for the life of the process.
#pragma once

#include "osc/ZspOscAddress.h"

namespace zsp
{

class DelayPatterns
{
public:
    static OscAddress const& delaySamples();       // "/delay/samples"
    static OscAddress const& delaysSamples();      // "/delays/samples"
    static OscAddress const& channelNumber();      // "/channel/number"
    static OscAddress const& interpolationMode();  // "/interpolation/mode"
    static OscAddress const& interpolationTime();  // "/interpolation/time"
};

} // namespace zsp
