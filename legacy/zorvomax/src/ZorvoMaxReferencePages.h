#pragma once
// Reference pages ("generatexml") and JSON state export ("exportdict") of the older externals.

#include <maxsdk.h>

namespace legacy {

void zorvomax_generatexml(t_object* x);
void zorvomax_exportdict(t_object* x, t_symbol* s, long argc, t_atom* argv);

}  // namespace legacy
