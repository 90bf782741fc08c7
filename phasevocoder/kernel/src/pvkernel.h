#pragma once
// The phase-vocoder kernel's foundation: messages and the catalogue, exceptions, callbacks and the
// floating-point guard, the recycling queue, the sample I/O buffer, break-point functions,
// parameter files, real-time parameters, module codes, absent modules, windows and the records.

#include "brkpoint/bpf.h"
#include "brkpoint/bpf_plain.h"
#include "globals/equal_loudness.h"
#include "globals/globals.h"
#include "globals/records.h"
#include "leccmd/checkpar.h"
#include "leccmd/leccmd.h"
#include "modules/absent_modules.h"
#include "modules/module_codes.h"
#include "modules/show_version.h"
#include "params/modulation.h"
#include "params/parameter_handler.h"
#include "tmx/callbacks.h"
#include "tmx/exceptions.h"
#include "tmx/fpmode.h"
#include "tmx/handle.h"
#include "tmx/horloge.h"
#include "tmx/iobuffer.h"
#include "tmx/messages.h"
#include "tmx/queue.h"
#include "util/paramfile.h"
#include "window/tmx_window.h"
