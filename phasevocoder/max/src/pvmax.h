// The Max layer of the phase-vocoder externals: the object record `_maxtmx` (creation arguments,
// the kernel handle's creation and re-initialisation on the main thread, its hand-over to the
// audio thread, the per-block push of parameter changes), the client binding to the multi-buffer
// container external (plain exported functions) and the sound sources of the buffer-playing modes.
#pragma once

#include "maxtmx/maxtmx.h"
#include "source/buffer_source.h"
#include "tesk/tesk_binding.h"
