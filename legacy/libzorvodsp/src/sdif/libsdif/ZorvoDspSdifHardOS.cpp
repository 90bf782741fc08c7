// The older build of the SDIF library's SdifHard_OS unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifHard_OS.cpp"
}  // namespace legacy
