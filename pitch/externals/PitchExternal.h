// What the three pitch externals share on the Max side: the rules for their arguments, attributes
// and message values (the wording is the transposition external's).
#pragma once

#include "maxsdk.h"

#include <cmath>

namespace pitchext {

// The value of a long or a finite float atom.
inline bool finiteNumber(const t_atom* a, double& value) {
  if (a == nullptr) return false;
  if (atom_gettype(a) == A_LONG) {
    value = double(atom_getlong(a));
    return true;
  }
  if (atom_gettype(a) != A_FLOAT || !std::isfinite(atom_getfloat(a))) return false;
  value = atom_getfloat(a);
  return true;
}

// The number of atom `a`, or false after "missing or invalid argument for NAME".
inline bool readNumber(void* x, const t_atom* a, const char* name, double& value) {
  if (finiteNumber(a, value)) return true;
  object_error(static_cast<t_object*>(x), "missing or invalid argument for %s", name);
  return false;
}

// The value within [low, high]; a value outside is clamped and named on the console.
inline double clampNoted(void* x, const char* name, double value, double low, double high) {
  if (value < low) {
    object_error(static_cast<t_object*>(x), "argument %s too small (set to %f)", name, low);
    return low;
  }
  if (value > high) {
    object_error(static_cast<t_object*>(x), "argument %s too big (set to %f)", name, high);
    return high;
  }
  return value;
}

} // namespace pitchext
