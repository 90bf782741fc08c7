// The library's writers in the terms of the one way a user's file is written (liboutsidefiles:
// outside::Replacement): a complete new file renamed over the earlier one, which goes to the
// trash. Main thread or a writer's own thread; never the audio thread.
#pragma once

#include "files/ZspFile.h"

#include <string>
#include <string_view>

namespace zsp
{

// Whether a writer makes the folders of its file (File::CreateDirectoryFor: never a home folder
// that does not exist), or takes a missing folder as a name at which no file can be made.
enum class Folders
{
    MustExist,
    Made,
};

// `bytes` become the whole file, after the export's overwrite rule (File::OverwriteIfNeeded).
// Throws zsp::Exception with the refusal or the failure, which names the file and the system's
// reason ("\"PATH\" cannot be written: No space left on device (the earlier file is kept
// unchanged)"); the earlier file is then as it was.
void WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes,
                    Folders folders = Folders::MustExist);

// How a writer whose contract returns a result takes what keeps its file from being written.
enum class WhenNotWritten
{
    Throws,       // zsp::Exception with the reason
    ReturnsFalse, // false, the reason in the system log (an exception made and not thrown)
};

// The same for the writers whose contract says which failures throw and which return false:
// the overwrite rule's refusals (an existing file not to be replaced, a folder or a device in
// the way) and an earlier version that cannot be kept are thrown, as File::OverwriteIfNeeded
// throws them; a name at which the file cannot be made (a folder that does not exist, a
// protected file, a shared folder over another user's file) is taken as `opening` says, and a
// write that fails once begun (a full disk) as `writing` says. True when written.
// With Folders::Made, the folder of the file is made after the overwrite rule (a folder that
// cannot be made is taken as `opening` says).
bool WriteWholeFile(File const& file, Overwrite const& overwrite, std::string_view bytes, WhenNotWritten opening,
                    WhenNotWritten writing, Folders folders = Folders::MustExist);

// Makes the folder of `file` (File::CreateDirectoryFor); false with the writers' refusal in
// `error` when it cannot be made ("\"PATH\" cannot be written: Permission denied (its folder
// \"DIR\" is not writable)", outside::FolderNotMade).
bool MakeFolderFor(File const& file, std::string& error);

// Throws the refusal for a name at which no file can be made because something else stands there
// (a device, a fifo, a socket, a folder, a loop of links). Writers that add an extension to a
// name ask this first: "/dev/full" is refused as the device it is, not written as "/dev/full.txt".
void CheckNameForWriting(File const& file);

} // namespace zsp
