/*
 * Prints the start-up banner and returns the fixed texts that identify the kernel's units. The
 * texts are assembled from macros and adjacent string literals, so the build date and user are
 * settled when this unit is compiled.
 */
#include "modules/show_version.h"

#include <string>

#include "tmx/messages.h"

#ifndef TMX_BUILD_USER
// A default only: a build that defines the macro itself keeps its own value.
#define TMX_BUILD_USER "zorvo"
#endif

namespace {
#define TMX_RIGHTS " (c) 2024-2026 Zorvo audio team"
// Kept in a static object so that the pointer returned by bpf_get_version stays valid while the
// program runs.
const std::string bpfVersion =
    std::string("bpf library version 1.1  Compiled ") + __DATE__ + " " + __TIME__ + " by " TMX_BUILD_USER "\n";
}  // namespace

// The date and time are those of compiling this unit; rebuilding other units alone does not change
// them.
const char* get_compile_date_time() {
    return __DATE__ " " __TIME__;
}

void show_version() {
    ComplexMessage("\n");
    ComplexMessage("======================================================================\n");
    ComplexMessage("Tramel phase-vocoder kernel, (c) the Zorvo audio team\nversion : ");
    ComplexMessage("%s (%s %s)", TMX_VERSION, TMX_BUILD_USER, get_compile_date_time());
    ComplexMessage(" Prec=%s%s\n", "float", "");
}

const char* version_show_version() {
    return "$Npr: on$ $Id: show_version.cpp 1.3 2026/12/01 10:00:00 zorvo $" TMX_RIGHTS;
}
const char* version_langmessages() {
    return "$Id: messages.cpp 1.4 2026/12/01 10:00:00 zorvo $" TMX_RIGHTS;
}
const char* version_brkpoint() {
    return "$Id: bpf.cpp 1.6 2026/12/01 10:00:00 zorvo $" TMX_RIGHTS;
}
const char* version_horloge() {
    return "$Id: horloge.cpp 1.2 2026/12/01 10:00:00 zorvo $" TMX_RIGHTS;
}
const char* version_util() {
    return "$Id: paramfile.cpp 1.3 2026/12/01 10:00:00 zorvo $" TMX_RIGHTS;
}
const char* window_version() {
    return "$Id: tmx_window.cpp 1.2 2026/12/01 10:00:00 zorvo $" TMX_RIGHTS;
}
const char* bpf_get_version() {
    return bpfVersion.c_str();
}
