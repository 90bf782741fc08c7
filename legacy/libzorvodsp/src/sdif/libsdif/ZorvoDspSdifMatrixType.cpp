// The older build of the SDIF library's SdifMatrixType unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifMatrixType.cpp"
}  // namespace legacy
