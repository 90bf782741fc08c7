// The calling thread's stack as text, used to name the function that asked for memory in
// "out of memory" reports. Only used on failure paths (it allocates and may read symbol tables).
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"

namespace zsp
{

class Backtrace
{
public:
    // One text per frame, innermost (GetStack itself) first, at most maxFrames. Frames without
    // a symbol give "???". functionNamesOnly: the readable function name alone; otherwise the
    // whole frame line with the name made readable.
    [[gnu::noinline]] static StringArray GetStack(unsigned int maxFrames, bool functionNamesOnly);

    // The caller of the function that calls this one; empty when the stack is shorter.
    [[gnu::noinline]] static String GetCallerFunctionName();

    // The readable function name of one stack line, "main()" for main; empty when the line is
    // not in a known format. Understands glibc's "image(symbol+offset) [address]" and the
    // six-field "frame image address symbol + offset".
    static String getFunctionNameFromBacktraceSymbol(String const& line);
    // The whole line with its symbol made readable; empty when the line is not understood.
    static String demangleBacktraceSymbol(String const& line);
};

class Demangling
{
public:
    // The readable form of a mangled name; a text that is not a mangled name comes back unchanged.
    static String Demangle(String const& name);
};

} // namespace zsp
