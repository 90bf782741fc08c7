#include "ZorvoMaxReferencePages.h"

namespace legacy {

void zorvomax_generatexml(t_object* x) { object_error(x, "generatexml is not available in this build"); }

void zorvomax_exportdict(t_object* x, t_symbol*, long, t_atom*) {
    object_error(x, "exportdict is not available in this build");
}

}  // namespace legacy
