// The older build of the SDIF library's SdifMatrix unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifMatrix.cpp"
}  // namespace legacy
