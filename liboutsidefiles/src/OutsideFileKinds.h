// What the gate's refusals say about a path, shared by the reading and the writing side.
#pragma once

#include <string>

#include <sys/stat.h>

namespace outside::detail
{

inline std::string Quoted(std::string const& path) { return "\"" + path + "\""; }

// What a file that is not a regular file is, as a refusal names it; nullptr for a regular file
// and for a kind without a name.
inline char const* KindOf(mode_t mode)
{
    if (S_ISDIR(mode))
        return "a folder";
    if (S_ISFIFO(mode))
        return "a named pipe (fifo)";
    if (S_ISSOCK(mode))
        return "a socket";
    if (S_ISCHR(mode))
        return "a character device";
    if (S_ISBLK(mode))
        return "a block device";
    return nullptr;
}

// "\"PATH\" is a character device, not a file".
inline std::string NotAFile(std::string const& path, mode_t mode)
{
    char const* const kind = KindOf(mode);
    if (kind == nullptr)
        return Quoted(path) + " is not a regular file";
    return Quoted(path) + " is " + kind + ", not a file";
}

} // namespace outside::detail
