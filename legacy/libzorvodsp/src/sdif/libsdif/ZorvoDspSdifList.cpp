// The older build of the SDIF library's SdifList unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifList.cpp"
}  // namespace legacy
