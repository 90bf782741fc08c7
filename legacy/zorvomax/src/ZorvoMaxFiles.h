#pragma once
// Finding and picking files for the older externals (main thread). Each returns a full path, or
// the empty text when nothing was found or the user cancelled; the caller reports.

#include "text/ZorvoDspString.h"

namespace legacy {

// An absolute name (starting with '/') is returned when anything is at that name (a folder, a
// fifo or a link loop too: the caller's reader refuses it with its reason); any other name, cut
// to 512 characters, is searched in the host's search path.
zorvodsp::String zorvomax_locate_file(const char* name);
zorvodsp::String zorvomax_saveas_dialog_json();
zorvodsp::String zorvomax_saveas_dialog_xml();
zorvodsp::String zorvomax_open_dialog();

}  // namespace legacy
