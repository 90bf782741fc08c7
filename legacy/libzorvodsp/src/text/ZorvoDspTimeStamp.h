#pragma once
// Date stamps written into file headers, the platform's name and the library's tokenizer.

#include <cstdint>
#include <vector>

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

// The local date and time of a point given in milliseconds since 1970-01-01 UTC, e.g.
// "25/12/2014 - 13h05m09s", "Thu_25_12_2014" or "13:05" depending on the flags.
String TimeStamp(int64_t millisecondsSinceEpoch, bool date, bool time, bool letters, bool weekday,
                 bool underscores);
String CurrentTimeStamp(bool date, bool time, bool letters, bool weekday, bool underscores);
// The name written into file headers (the original target's name, kept for file compatibility).
String GetPlatformName();
// Empties tokens, then appends every non-empty token of the buffer split at any delimiter
// character; the buffer is modified.
void Tokenize(std::vector<String>& tokens, char* buffer, const char* delimiters);

}  // namespace zorvodsp
}  // namespace legacy
