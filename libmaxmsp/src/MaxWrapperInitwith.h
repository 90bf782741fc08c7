// The "initwith" attribute of an object: OSC text messages separated by commas that the object
// sends itself at creation, as if they came from the patch.
#pragma once

#include "osc/ZspOscBundle.h"

#include <maxsdk.h>

namespace maxmsp
{

// The messages of the text, in order; an empty bundle for a null or empty symbol. Throws the
// OSC text parser's error for a piece that does not parse.
zsp::OscBundle ParseInitwith(t_symbol* initwith);

// Each message of the bundle to the object through its method table (object_method_typed);
// the errors are posted in the object's name.
void SendBundleToObject(t_object* x, zsp::OscBundle const& bundle);

// A "bang" to the object; the form of a defer_low task.
void SendBangToObject(t_object* x, t_symbol* selector, short argc, t_atom* argv);

} // namespace maxmsp
