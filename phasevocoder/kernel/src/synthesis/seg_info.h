#pragma once
// The time-segment record the synthesis module hands to the output is the resampler's own.
#include "resampler/seg_info.h"
