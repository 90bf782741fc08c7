// The older build of the SDIF library's SdifFrameType unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifFrameType.cpp"
}  // namespace legacy
