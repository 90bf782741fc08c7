// The floating-point modes of the calling thread, and the guard that flushes denormal numbers
// for a piece of audio work and then gives the thread back the modes it found.
#pragma once

#include "ControlWords.h"
#include "ScopedFlushToZero.h"
