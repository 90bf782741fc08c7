// The older build of the SDIF library's SdifSelect unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifSelect.cpp"
}  // namespace legacy
