#pragma once
// Plain sample-rate conversion: the kernel's argument vector of a resampler (used on its own and
// as the input resampler of the transposition and analysis configurations).

#include "tmx/tmx_interface.h"
#include "tmx/tmx_transform_interface.h"

namespace tmx_2_99_122 {

// Twelve entries: window, output rate, resampler setting, channel count and input rate.
void writeResampleArgs(int channels, int window, int inputRate, int outputRate, int resamplerSetting, ArgVector& v);

// Starts a resampling kernel (output buffer of window frames, no pre-roll); null with the
// last-error text on failure.
TMX_handleS* initResample(int channels, int window, int inputRate, int outputRate, int resamplerSetting);

}  // namespace tmx_2_99_122
