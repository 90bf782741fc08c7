// The older build of the SDIF library's SdifStreamID unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifStreamID.cpp"
}  // namespace legacy
