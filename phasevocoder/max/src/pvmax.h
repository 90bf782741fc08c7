// The Max layer of the phase-vocoder externals: the client binding to the multi-buffer container
// external (plain exported functions) and the sound sources of the buffer-playing modes.
#pragma once

#include "source/buffer_source.h"
#include "tesk/tesk_binding.h"
