// The older build of the SDIF library's SdifErrMess unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifErrMess.cpp"
}  // namespace legacy
