// The older build of the SDIF library's SdifFrame unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifFrame.cpp"
}  // namespace legacy
