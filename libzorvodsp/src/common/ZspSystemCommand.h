// Runs a shell command and collects what it prints.
#pragma once

#include "common/ZspCriticalSection.h"
#include "common/ZspString.h"

namespace zsp
{

class SystemCommand
{
public:
    // Runs `command` through the shell, waits for it to end and returns its standard output;
    // "ERROR" when it cannot be started, the empty text on any other failure. Never throws.
    // The text is handed to the shell as it stands: pass only fixed command texts, never text
    // that came from outside (a file name, a message argument).
    static String Execute(String const& command);

    // Serialises every command of the process.
    static CriticalSection rwLock;
};

} // namespace zsp
