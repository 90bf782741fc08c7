// The older build of the SDIF library's SdifHash unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifHash.cpp"
}  // namespace legacy
