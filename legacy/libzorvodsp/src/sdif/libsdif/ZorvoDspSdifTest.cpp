// The older build of the SDIF library's SdifTest unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifTest.cpp"
}  // namespace legacy
