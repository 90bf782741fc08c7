// The older build of the SDIF library's SdifString unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifString.cpp"
}  // namespace legacy
