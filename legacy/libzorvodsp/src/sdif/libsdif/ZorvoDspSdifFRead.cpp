// The older build of the SDIF library's SdifFRead unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifFRead.cpp"
}  // namespace legacy
