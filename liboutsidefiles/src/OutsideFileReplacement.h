// The one way every writer of the project puts a user's file on disk (presets, exported states,
// key mappings, snapshots, reference pages, sound files): the whole new file is written and
// flushed under a temporary name beside the target, and only then renamed over it, so that the
// name always holds either the complete earlier file or the complete new one. A failed write
// (a full disk, a quota, an I/O error) leaves the earlier file as it was and says so; nothing of
// the attempt is left behind. Main thread or a writer's own thread; never the audio thread.
//
// What the target becomes:
// - a symbolic link is written through: the file it leads to is replaced, the link stays;
// - the earlier file's permission bits (and, where the process may, its owner) are kept; a new
//   file gets 0666 under the process's umask, as any program's new file;
// - the earlier version goes to the trash once the new file is complete (Earlier::ToTrash), or
//   is simply replaced (Earlier::Replaced, for files a program renders again at will);
// - a file with several hard links is replaced at the name written: its other names keep the
//   earlier content (writing in place would keep the links, but a failure halfway would destroy
//   the file they all share).
// Refused before anything is created, each with the file and the reason:
//   "PATH" is a character device, not a file          (a fifo, a socket, a folder, a block device)
//   "PATH" cannot be written: Permission denied (it is write-protected: mode 444)
//   "PATH" cannot be written: Permission denied (its folder "DIR" is not writable)
//   "PATH" cannot be written: Read-only file system
//   "PATH" cannot be written: No such file or directory (the folder "DIR" does not exist)
//   "PATH" cannot be written: Not a directory ("DIR" is a file, not a folder)
//   "PATH" cannot be written: Permission denied (it is a link in a shared folder that belongs to
//     another user)             (a link in a sticky world-writable folder such as /tmp, owned
//     neither by the writer nor by the folder's owner: not followed, as the system follows none
//     for open(); "LINK" in place of "it" for a link further down the chain)
// and what could be written but not put in place, since the system would refuse the rename:
//   "PATH" cannot be written: Operation not permitted (the folder "DIR" is shared (sticky) and
//     the file belongs to another user)
//   "PATH" cannot be written: Operation not permitted (its folder "DIR" is append-only: files
//     may be added to it, not renamed)       (also: "its folder "DIR" is immutable", "it is
//     immutable", "it is append-only")
// A file or folder that nobody may write (no write bit at all) is refused even to a user the
// system would let write it (root): its mode is the owner's protection.
//
// The temporary is a hidden ".NAME~HHSS" beside the target, never longer than the target's own
// name (OutsideFileTemporaries.h); the temporaries of writers of the same target that no longer
// run (killed, crashed) are removed when the next replacement of that target is committed, and
// only those certainly its own.
#pragma once

#include "OutsideFileTemporaries.h"

#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

namespace outside
{

// What becomes of the file a replacement takes the place of.
enum class Earlier
{
    ToTrash,  // moved to the trash once the new file is complete: a user's work is never destroyed
    Replaced, // replaced outright (a file the program writes again at will)
};

// Refuses, in the words above, a path at which something other than a regular file stands
// (links followed): a device, a fifo, a socket, a folder, a loop of links. Nothing there, or a
// regular file, passes. Writers whose rule adds an extension to a name ("x" becomes "x.txt") ask
// this first, so that "/dev/full" is refused as the device it is rather than turned into a new
// file "/dev/full.txt" beside it.
bool CheckWriteTarget(std::string const& path, std::string& error);

// Why the folder `folder`, which is to hold the file `path`, could not be made by a writer that
// makes the folders of its file (the system's error `code` of the attempt, 0 when the attempt was
// not made): the reason alone, as the refusals above give it: "Permission denied (its folder
// "DIR" is not writable)" for a folder above that may not be written, "Not a directory ("DIR" is
// a file, not a folder)", "No such file or directory (the folder "DIR" does not exist)" (a home
// folder that does not exist, which no writer makes), "Read-only file system", else the system's
// reason and "(the folder "DIR" cannot be made)".
std::string FolderNotMadeReason(std::string const& folder, int code);
// The refusal of such a writer: "PATH" cannot be written: REASON.
std::string FolderNotMade(std::string const& path, std::string const& folder, int code);

// One file being written: Begin() opens a temporary file beside the target, the writer writes
// into it (Write(), or the descriptor itself, as libsndfile does), then Commit() puts it in place
// or Abandon() removes it. Destroying a replacement that was not committed abandons it. Moves.
class Replacement
{
public:
    Replacement() = default;
    Replacement(Replacement&& other) noexcept;
    Replacement& operator=(Replacement&& other) noexcept;
    Replacement(Replacement const&) = delete;
    Replacement& operator=(Replacement const&) = delete;
    ~Replacement();

    // Checks the target (refusals above) and creates the temporary; false with the refusal in
    // `error`, and nothing created.
    bool Begin(std::string const& path, std::string& error, Earlier earlier = Earlier::ToTrash);

    bool IsOpen() const { return descriptor_ >= 0; }
    // The temporary's descriptor, open for writing (and reading; seekable). The writer may write
    // and seek through it but never closes it.
    int Descriptor() const { return descriptor_; }
    // The path as given, and the file it names once links are followed (what Commit replaces),
    // absolute: a relative name is taken in the working folder of Begin().
    std::string const& Path() const { return path_; }
    std::string const& Target() const { return target_; }
    // Whether a file stood at the target when Begin() looked.
    bool ReplacesAFile() const { return existed_; }
    // After a commit that trashed the earlier version: where it is now (else empty).
    std::string const& TrashedAs() const { return trashed_; }
    // Where the new file is being written until Commit() or Abandon() (else empty). A writer
    // that cannot end cleanly (a kill) leaves it there, under this name.
    std::string TemporaryPath() const;
    // The temporaries of earlier writers of the same target that no longer ran, which Commit()
    // removed once the new file was in place (also told to the removal notice, if one is set:
    // SetRemovalNotice).
    std::vector<RemovedTemporary> const& RemovedTemporaries() const { return removed_; }

    // Appends all `count` bytes (retrying short writes); false with the failure in `error` (see
    // Failure()), the replacement abandoned.
    bool Write(void const* data, std::size_t count, std::string& error);

    // Flushes the file to the disk, keeps the earlier version in the trash (Earlier::ToTrash),
    // gives the new file the earlier one's mode and renames it over the target, then flushes the
    // folder and removes the stale temporaries of the target (RemovedTemporaries()). False with
    // the reason in `error` and the earlier file in place, untouched (nothing else removed).
    bool Commit(std::string& error);

    // After a Commit() that failed: whether it was the earlier version that could not be kept
    // (in the trash or the places after it), the new file being complete.
    bool EarlierVersionNotKept() const { return earlierNotKept_; }

    // Removes the temporary; the target is untouched. Nothing to do after a commit.
    void Abandon();

    // For a writer that met the system error `code` on the descriptor: abandons and returns the
    // failure's text, "\"PATH\" cannot be written: No space left on device (the earlier file is
    // kept unchanged)" (or "... (no file was left there)" when there was none).
    std::string Failure(int code);

private:
    void release();

    std::string path_;
    std::string target_;
    std::string temporary_; // the name in the target's folder
    std::string trashed_;
    std::vector<RemovedTemporary> removed_;
    Earlier earlier_ = Earlier::ToTrash;
    int folder_ = -1; // the target's folder, in which the temporary is made and renamed
    int descriptor_ = -1;
    bool existed_ = false;
    bool earlierNotKept_ = false;
    mode_t mode_ = 0;
    uid_t owner_ = 0;
    gid_t group_ = 0;
};

// Begin(), Write() and Commit() in one: `bytes` become the whole file at `path`.
bool WriteWhole(std::string const& path, std::string_view bytes, std::string& error,
                Earlier earlier = Earlier::ToTrash);

} // namespace outside
