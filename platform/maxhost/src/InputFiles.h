// Files the host reads (the input sound, script files, OSC packets, dialog answers), opened
// through the outside-file gate: a fifo, a socket, a device, a folder, a loop of links or a file
// beyond its format's limit is refused in bounded time, before a byte is read, with a one-line
// reason; so is an empty file.
#pragma once

#include "outsidefiles.h"

#include <string>

namespace maxhost {

// `path` open for reading, a regular file of 1 byte to the format's limit; otherwise false with
// `error` = "cannot read WHAT: " and the gate's refusal, which quotes the path and says what it
// is ("cannot read script: \"s.txt\" is a named pipe (fifo), not a file"), or "... \"PATH\" is
// empty".
bool openInputFile(const std::string& path, const outside::Format& format, const std::string& what,
                   outside::File& file, std::string& error);
// The whole content of such a file.
bool readWholeFile(const std::string& path, const outside::Format& format, const std::string& what,
                   std::string& bytes, std::string& error);

} // namespace maxhost
