// The temporary file a replacement writes before it renames it over its target (Replacement in
// OutsideFileReplacement.h), and what becomes of the temporaries of writers that no longer run.
//
// The name: a hidden ".NAME~HHSS" in the target's folder, where NAME is the start of the target's
// name, HH two hexadecimal digits drawn from the whole name (so that two targets whose names
// start alike rarely share temporaries) and SS the slot, 00 to ff, of one of the writers of that
// target at once (the first free one). NAME is cut so that the temporary is never longer than the
// target's own name (a name shorter than 14 bytes gets one of at most 14 bytes), at a character's
// boundary: a folder that can hold the target can hold its temporary, and the temporary is made,
// written and renamed through a descriptor of the folder, so its path is never longer than the
// system's limit either.
//
// Its writer holds a lock on it (an open file description's lock, released by the system however
// the writer ends: a kill, a crash, a power loss). A later writer of the same target meets the
// temporaries of the writers that no longer run (an unlocked one) when it looks for its slot, and
// removes them: a killed save or render leaves its temporary only until the next write of its
// file. On a file system without locks nothing is removed (a writer's liveness cannot be told).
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

// Whether the folder entry `name` is a temporary of a target named `target` (its name alone, no
// folder).
bool IsTemporaryOf(std::string const& name, std::string const& target);

namespace detail
{

// The slots of one target's temporaries: as many writers of one file at once.
inline constexpr unsigned kTemporarySlots = 256;

// The temporary's name of `slot` for a target named `target`.
std::string TemporaryName(std::string const& target, unsigned slot);

// Creates and locks a temporary for the target named `target` in the folder open as `folder`
// (its path `folderPath`, for the paths of what is removed), with the permission bits `mode`:
// the lowest slot free, or held by a writer that no longer runs (that temporary is removed and
// reported in `removed`), then the stale temporaries of the slots above. The descriptor (open for
// reading and writing, close-on-exec) with its name in `name`; -1 with the system's error in
// errno when none can be made.
int CreateTemporary(int folder, std::string const& folderPath, std::string const& target, mode_t mode,
                    std::string& name, std::vector<RemovedTemporary>& removed);

} // namespace detail

} // namespace outside
