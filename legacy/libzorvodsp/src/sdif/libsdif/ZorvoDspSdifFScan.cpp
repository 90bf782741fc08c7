// The older build of the SDIF library's SdifFScan unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifFScan.cpp"
}  // namespace legacy
