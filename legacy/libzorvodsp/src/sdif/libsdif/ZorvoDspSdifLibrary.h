#pragma once
// The older build's SDIF library for its callers: the library's interface inside namespace
// legacy (legacy::SdifFOpen, legacy::sdif::SdifFileS, ...). A file must not include the newer
// build's header as well: both are one header included once.
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

#if defined(SDIF_EXTERN_C_BEGIN) && !defined(LEGACY_SDIF_LIBRARY_INCLUDED)
#error "the newer SDIF library's header was included before the older build's"
#endif
#define LEGACY_SDIF_LIBRARY_INCLUDED 1

namespace legacy {
#include "sdif/libsdif/sdif.h"
}  // namespace legacy
