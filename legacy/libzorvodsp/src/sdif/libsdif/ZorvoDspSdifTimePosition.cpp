// The older build of the SDIF library's SdifTimePosition unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifTimePosition.cpp"
}  // namespace legacy
