// The outside-file gate (liboutsidefiles) in the library's terms, for the readers of files that
// come from outside (presets, sets, sounds): one place where a name becomes an open file or the
// exception a host posts. Main thread or a loader's thread; never the audio thread.
#pragma once

#include "common/ZspExceptions.h"
#include "files/ZspFile.h"

#include "outsidefiles.h"

namespace zsp
{

// The file open for reading. Throws exceptions::NoSuchFile ("Could not find file "PATH"") when
// nothing at all is at the path, and a plain Exception with the gate's refusal, which names the
// file and its fault, for what is there but no regular file within the format's limit:
// "\"PATH\" is a named pipe (fifo), not a file", "... is too large for a preset: N bytes (at most
// 16 MiB)", "... cannot be opened: Too many levels of symbolic links".
outside::File OpenOutsideFile(File const& file, outside::Format const& format);

// The same refusals for a reader whose library opens the file itself by name (opened and closed).
void CheckOutsideFile(File const& file, outside::Format const& format);

// For the readers whose contract reports a name at which no file stands (File::ExistsAsFile is
// false: nothing, a folder, a link that leads nowhere or loops) as a file not found: that
// exception, "Could not find file "PATH"" when nothing at all is there, else in the gate's words
// ("\"PATH\" is a folder, not a file"), raised at `location`.
exceptions::NoSuchFile NoFileAt(File const& file, SourceLineInfo const& location);

} // namespace zsp
