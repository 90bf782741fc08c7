// vorta.viewer: the scene of sources, loudspeakers and listener on one or two planes in a window
// of its own; every mouse edit leaves the object as a message for the older spatialisers.
#include "VortaViewerObject.h"

namespace legacy {
extern t_class* vorta_viewer_class;
}

extern "C" MAXSDK_EXPORT void ext_main(void*) {
    legacy::vorta_viewer_class = legacy::vorta_viewer_register_class(
        "vorta.viewer", false, reinterpret_cast<method>(&legacy::vorta_viewer_new),
        reinterpret_cast<method>(&legacy::vorta_viewer_free), sizeof(legacy::vorta_viewer_t));
}
