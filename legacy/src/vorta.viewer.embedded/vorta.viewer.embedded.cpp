// vorta.viewer.embedded: the scene of vorta.viewer drawn inside its own patcher box, edited with
// the mouse in the box; every edit leaves the object as the same messages as vorta.viewer's.
#include "VortaViewerObject.h"

namespace legacy {
extern t_class* vorta_viewer_embedded_class;
}

extern "C" MAXSDK_EXPORT void ext_main(void*) {
    legacy::vorta_viewer_embedded_class = legacy::vorta_viewer_register_class(
        "vorta.viewer.embedded", true, reinterpret_cast<method>(&legacy::vorta_viewer_embedded_new),
        reinterpret_cast<method>(&legacy::vorta_viewer_embedded_free), sizeof(legacy::vorta_viewer_t));
}
