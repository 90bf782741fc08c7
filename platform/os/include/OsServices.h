// Linux stand-in for the desktop services that the library asks of the host platform.
// Paths are absolute UTF-8 POSIX paths. Failures are reported by results, never by exceptions.
#pragma once

#include <string>

namespace osservices
{

// ---- trash (the freedesktop.org trash layout, home trash only) ----

// The home trash folder: $XDG_DATA_HOME/Trash when that variable holds an absolute path, else
// $HOME/.local/share/Trash (the home folder of the user database when HOME is unset or empty).
// Empty when no home folder is known.
std::string HomeTrashFolder();

// Moves the item (file, folder or link) at `path` into the home trash: files/<name> with its
// record info/<name>.trashinfo (original path and deletion date). <name> is the item's own name,
// or "<name>.2", "<name>.3", ... when taken, so nothing already in the trash is replaced; a name
// too long for its record ("<name>.trashinfo" beyond the system's 255 bytes) loses the end of its
// stem, its extension kept. The free name is found in a few looks however many versions of the
// name the trash holds (doubling steps from the last number this process gave the name).
// False, with the item left in place, when it cannot be moved (another file system, no trash
// folder, no such item, a path ending in "." or "..").
bool MoveToTrash(std::string const& path);

// Puts the earlier version of a file that is about to be replaced where earlier versions are
// kept, the file itself staying where it is: the home trash, named as MoveToTrash names it;
// where the home trash cannot take it (full, read-only, on a full disk while the file is on
// another), the trash of the file's own file system ("TOP/.Trash/UID" or "TOP/.Trash-UID", TOP
// where that file system is mounted; never the home trash's own file system); last, the plain
// folder "~/.Trash" (no record; "<name>", "<name>.2", ...). The item is a second name of the
// same file (a hard link) where the place shares its file system and links are allowed, else a
// copy of its bytes and permission bits, flushed to disk. Once the new file takes the name, the
// place holds the earlier version. `trashed` receives the item's path; false with every place's
// reason in `reason` ("HOME/.local/share/Trash/info/x.trashinfo: No space left on device;
// HOME/.Trash/x: No space left on device") and nothing left anywhere. A home folder that does
// not exist is never made, and then nothing else is tried.
bool KeepCopyInTrash(std::string const& path, std::string& trashed, std::string& reason);

// Takes back an item KeepCopyInTrash put there (the item and its record), for a replacement that
// did not happen after all.
void WithdrawFromTrash(std::string const& trashed);

// A path in the plain folder `folder` (the last-resort trash "~/.Trash") for an item named
// `name` that nothing takes yet: "<name>", then "<name>.2", "<name>.3", ..., found as MoveToTrash
// finds its names. Empty when none is found.
std::string FreeTrashName(std::string const& folder, std::string const& name);

// ---- file manager ----

// Whether anything (a link included, even a dangling one) exists at `path`.
bool ItemExists(std::string const& path);

// Copies the file, link or whole folder at `source` to `destination` (which must not exist yet,
// its parent must). Links are copied as links, permissions are kept. On failure, whatever was
// already written at `destination` is removed and the result is false.
bool CopyItem(std::string const& source, std::string const& destination);

// ---- process ----

// The full path of the running executable; empty when it cannot be read.
std::string ExecutablePath();

// ---- clipboard (one process-wide store) ----

void SetClipboardText(std::string const& text);
std::string GetClipboardText();

// ---- autorelease scope (the platform's object frameworks need one; nothing to do here) ----

class AutoreleasePool
{
public:
    // User-provided: a pool is a scope object, never an unused variable.
    AutoreleasePool() noexcept {}
    ~AutoreleasePool() {}
    AutoreleasePool(AutoreleasePool const&) = delete;
    AutoreleasePool& operator=(AutoreleasePool const&) = delete;
};

} // namespace osservices
