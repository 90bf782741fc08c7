// The older build of the SDIF library's SdifNameValue unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifNameValue.cpp"
}  // namespace legacy
