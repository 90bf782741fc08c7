// The state of a GUI object as a Max dictionary: one entry per OSC message, keyed by its address
// (one argument as one atom; none or several as an atom array), for the patcher ("embed") and
// for pattr; and back. Main thread.
#pragma once

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <maxsdk.h>

#include <optional>

namespace maxmsp
{

// 'i', 'h': long; 'f', and 'd' rounded to 32 bits: float; 'T', 'F': long 1 and 0; 's': symbol.
// Nothing for any other type.
std::optional<t_atom> Arg2Atom(zsp::OscArgument const& argument);

// Adds the message under its address (an entry of the same address is replaced). A message
// with an argument of no atom form is left out after the error "error here (unexpected OSC type
// tag)". The atom arrays made here are owned by the caller of OscToDict (FreeStateDict).
void AppendToDict(t_dictionary* dictionary, zsp::OscMessage const& message);
// A new dictionary of the bundle's messages (nested bundles flattened), in order.
t_dictionary* OscToDict(zsp::OscBundle const& bundle);
// Frees a dictionary made by OscToDict with the atom arrays and dictionaries it holds.
void FreeStateDict(t_dictionary* dictionary);

// "MAX_ERR_NONE", "MAX_ERR_GENERIC", ..., "unknown MAX_ERR".
char const* MaxErrorName(t_max_err error) noexcept;

// One message per entry, in the stored order: an atom array's atoms or the single atom as
// arguments (long 'h', float 'f', symbol 's'). A null dictionary posts "dict is null ? ", a key
// list that cannot be read "couldnt get dict key : " and the error's name: both give an empty
// bundle. An entry that is neither an atom array nor one atom posts "entry <key> is not
// atomarray ? " and is skipped. A key without its initial "/" throws the conversion's error.
zsp::OscBundle DictToBundle(t_object* x, t_dictionary* dictionary);

} // namespace maxmsp
