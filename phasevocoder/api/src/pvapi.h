#pragma once
// The phase-vocoder kernel's programming interface: the kernel handle (argument vector in,
// interleaved samples in, samples or analysis records out), the configured processor with its
// plain functions, the configuration builders (transposition, cross synthesis, source-filter,
// resampling, analysis only) with their real-time slot setters, and frame access.

#include "tmx/tmx_cf_transform.h"
#include "tmx/tmx_cross.h"
#include "tmx/tmx_env_interface.h"
#include "tmx/tmx_frame_access.h"
#include "tmx/tmx_interface.h"
#include "tmx/tmx_multi.h"
#include "tmx/tmx_resample.h"
#include "tmx/tmx_sourcefilter.h"
#include "tmx/tmxlib.h"
