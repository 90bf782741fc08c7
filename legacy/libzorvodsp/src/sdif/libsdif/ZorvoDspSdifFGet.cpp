// The older build of the SDIF library's SdifFGet unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifFGet.cpp"
}  // namespace legacy
