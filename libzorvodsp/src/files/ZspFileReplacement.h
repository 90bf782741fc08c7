// The library's writers in the terms of the one way a user's file is written (liboutsidefiles:
// outside::Replacement): a complete new file renamed over the earlier one, which goes to the
// trash. Main thread or a writer's own thread; never the audio thread.
#pragma once

#include "files/ZspFile.h"

#include <string_view>

namespace zsp
{

// `bytes` become the whole file, after the export's overwrite rule (File::OverwriteIfNeeded).
// Throws zsp::Exception with the refusal or the failure, which names the file and the system's
// reason ("\"PATH\" cannot be written: No space left on device (the earlier file is kept
// unchanged)"); the earlier file is then as it was.
void WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes);

// Throws the refusal for a name at which no file can be made because something else stands there
// (a device, a fifo, a socket, a folder, a loop of links). Writers that add an extension to a
// name ask this first: "/dev/full" is refused as the device it is, not written as "/dev/full.txt".
void CheckNameForWriting(File const& file);

} // namespace zsp
