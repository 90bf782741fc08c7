// The phase vocoder's FFT library: transforms, plan lists and caches, spectrum conversions.
#pragma once

#include "fft_interface.h"
#include "fft_convert.h"
#include "windows.h"
