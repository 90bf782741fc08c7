// The older build of the SDIF library's SdifRWLowLevel unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifRWLowLevel.cpp"
}  // namespace legacy
