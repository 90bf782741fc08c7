#pragma once
// Index lists written in brackets, as the viewers' "sources" message takes them: "[2-5]" is the
// range 2 3 4 5, "[1/3/7]" the indexes 1 3 7 (blanks ignored, empty fields skipped).

#include <vector>

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

// True with the indexes in order. A range must rise and start above 0; it is expanded no further
// than the capacity (the number of items that can exist; a range starting beyond it gives its
// first index alone, for the caller to report). Every number must be a whole number that fits a
// 32-bit int. On failure the result is left empty.
bool ParseIndexList(std::vector<int>& result, const String& text, int capacity = 250);

}  // namespace zorvodsp
}  // namespace legacy
