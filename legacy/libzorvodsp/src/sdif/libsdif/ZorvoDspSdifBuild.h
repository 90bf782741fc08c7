#pragma once
// The older build of the SDIF library: the SDIF library's own sources compiled a second time with
// the older settings (SDIF_OLDER_BUILD: process-wide state without locks in the library's own
// words, "SdifTypes.STYP" looked up in the current folder without the environment, seeking only
// on named files; a fatal error still returns to the caller) and inside namespace legacy, so that
// its functions and globals never meet the newer build's in one process.
//
// Every system header the library's sources include is included here, outside the namespace;
// the sources are then included inside it (their own includes of these headers are no-ops).
// A source that needs a header missing here fails to compile, which is the cue to add it.
#define SDIF_OLDER_BUILD 1

#include <locale.h>
#include <pthread.h>
#include <sys/stat.h>

#include <algorithm>
#include <atomic>
#include <cctype>
#include <cerrno>
#include <cfloat>
#include <cinttypes>
#include <clocale>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <mutex>
#include <string>
#include <string_view>
#include <thread>

// The outside-file gate through which the library opens the files it reads.
#include "outsidefiles.h"
