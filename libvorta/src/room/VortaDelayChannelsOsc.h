// The OSC interface shared by the room stages made of delayed channels (early~ and cluster~).
#pragma once

#include "osc/ZspOscDocumentation.h"

namespace Vorta
{

// Channel count, delay list (msec or samples), interpolation and per-channel delays.
zsp::OscDocumentation DelayChannelsOscDocumentation();

} // namespace Vorta
