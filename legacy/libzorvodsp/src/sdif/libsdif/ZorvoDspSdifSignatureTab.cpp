// The older build of the SDIF library's SdifSignatureTab unit (see ZorvoDspSdifBuild.h).
#include "sdif/libsdif/ZorvoDspSdifBuild.h"

namespace legacy {
#include "sdif/libsdif/SdifSignatureTab.cpp"
}  // namespace legacy
