// Why a message that no handler took was refused, for the console line that reports it: the
// address is unknown, or the arguments do not have the shape the object documents (or that its
// state shows) for that address.
#pragma once

#include "common/ZspString.h"

namespace zsp
{

class OscBundle;
class OscDocumentation;
class OscMessage;

// "unknown address"; "wrong number of arguments (N given), expects [number][number]";
// "not a number: "foo" (expects ...)", "not a boolean (true, false, 1 or 0): ...", "not an
// integer: ...", "not a string: ..."; "not a finite number: inf"; or, when the shape fits and
// the value still was not taken, "value not accepted (expects ...)" ("index out of range or
// value not accepted (expects ...)" when an "[index]" part of the address took a part of the
// message). A documented address is compared with the documentation's types (an "[index]" part
// stands for any part), an undocumented one with the arguments of the same address in the state.
// Runs where the refusal is reported, the audio thread included (an error path: it allocates).
String RefusalReason(OscMessage const& message, OscDocumentation const& documentation, OscBundle const& state);

} // namespace zsp
