// The older build of the SDIF library's SdifFile unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifFile.cpp"
}  // namespace legacy
