// The temporary file a replacement writes before it renames it over its target (Replacement in
// OutsideFileReplacement.h), and what becomes of the temporaries of writers that no longer run.
//
// The name: a hidden ".NAME~HHSS" in the target's folder, where NAME is the start of the target's
// name, HH two hexadecimal digits drawn from the whole name (so that two targets whose names
// start alike rarely share names of temporaries) and SS the slot, 00 to ff, of one of the writers
// of that target at once (the lowest free one). NAME is cut so that the temporary is never longer
// than the target's own name (a name shorter than 14 bytes gets one of at most 14 bytes), at a
// character's boundary: a folder that can hold the target can hold its temporary, and the
// temporary is made, written and renamed through a descriptor of the folder, so its path is never
// longer than the system's limit either.
//
// Its writer holds a lock on it (an open file description's lock, released by the system however
// the writer ends: a kill, a crash, a power loss), and records in it the name of the file it is
// for (an extended attribute, where the file system keeps them): a name cut short is shared by
// other targets whose names start alike, one in 256 of them under the same HH, so the name alone
// does not say whose a temporary is. When a later writer of the same target has put its complete
// file in place, it removes the temporaries of that target whose writer no longer runs (no lock)
// and that are certainly its own: recorded for it, or, without a record, whose name holds the
// target's whole name (a name of at most 7 bytes). A temporary of another target, one whose
// target cannot be told, and one whose writer still runs are left alone; a write that fails or is
// abandoned removes nothing but its own temporary, so a killed render stays until its file is
// written again.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include <sys/types.h>

namespace outside
{

// A temporary of a writer that no longer ran, removed by a later write of its target.
struct RemovedTemporary
{
    std::string path;        // where it was
    std::uint64_t bytes = 0; // what it held
};

// Whether the folder entry `name` has the form of a temporary of a target named `target` (its
// name alone, no folder). The form alone is not proof: see the top of this file.
bool IsTemporaryOf(std::string const& name, std::string const& target);

// The extended attribute in which a temporary records the name of its target.
inline constexpr char kTemporaryRecord[] = "user.outside.replaces";

// The line a host shows for a temporary a write removed: removed "PATH" left by an earlier
// write that did not end (N bytes).
std::string RemovalLine(RemovedTemporary const& removed);

// Who is told of the temporaries each commit removes, after the commit, on the committing
// thread: a host layer that shows them (the Max console; maxhost's standard error). Null, the
// default, tells nobody; a replacement still lists them (Replacement::RemovedTemporaries).
using RemovalNotice = void (*)(RemovedTemporary const& removed);
void SetRemovalNotice(RemovalNotice notice) noexcept;
RemovalNotice CurrentRemovalNotice() noexcept;

namespace detail
{

// The slots of one target's temporaries: as many writers of one file at once.
inline constexpr unsigned kTemporarySlots = 256;

// The temporary's name of `slot` for a target named `target`.
std::string TemporaryName(std::string const& target, unsigned slot);

// Creates, locks and records a temporary for the target named `target` in the folder open as
// `folder`, with the permission bits `mode`, in the lowest free slot; nothing else is touched.
// The descriptor (open for reading and writing, close-on-exec) with its name in `name`; -1 with
// the system's error in errno when none can be made (EEXIST: every slot is taken).
int CreateTemporary(int folder, std::string const& target, mode_t mode, std::string& name);

// After a commit of the target named `target` in the folder open as `folder` (its path
// `folderPath`): removes the temporaries of that target whose writers no longer run and that are
// certainly its own, and lists them in `removed`.
void RemoveStaleTemporaries(int folder, std::string const& folderPath, std::string const& target,
                            std::vector<RemovedTemporary>& removed);

} // namespace detail

} // namespace outside
