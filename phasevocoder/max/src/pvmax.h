#pragma once
// The Max layer of the phase-vocoder externals: the object record `_maxtmx`, its creation
// arguments, the kernel handle's creation and re-initialisation on the main thread, its hand-over
// to the audio thread and the per-block push of parameter changes.

#include "maxtmx/maxtmx.h"
