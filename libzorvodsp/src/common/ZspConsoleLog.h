// Process-wide writer to the system log (identity "zsp"). Every Print is a self-contained
// open-write-close sequence, callable from any thread.
#pragma once

#include "common/ZspString.h"

#include <atomic>
#include <sstream>
#include <string>

namespace zsp
{

class ConsoleLog
{
public:
    // Destination of Print: 0 the system log, 1 standard error, 2 standard output (each followed
    // by a newline), any other value nothing.
    static std::atomic<int> type;

    // The text and one newline.
    static void Print(String const& text);
    static void Print(std::ostringstream const& stream);
    // The same, except that the system log's copy on standard error is left out: true when it
    // is (destination 0), and then owed to CopyToStandardError, which writes it as the system log
    // would ("zsp[PID]: " and the text). For a text that may be reported elsewhere (an exception
    // a handler posts to the Max console) and is copied only when it is not.
    static bool PrintWithoutStandardErrorCopy(String const& text);
    static void CopyToStandardError(String const& text);

    // The system-log primitives used for destination 0. The default calls openlog, setlogmask,
    // syslog(priority, "%s", text) and closelog; tests install their own to observe entries.
    struct SystemLog
    {
        void (*open)(char const* identity, int options, int facility);
        int (*setMask)(int mask);
        void (*write)(int priority, char const* text);
        void (*close)();
    };
    static SystemLog const& DefaultSystemLog() noexcept;
    // Null restores the default. The table must outlive its use.
    static void SetSystemLog(SystemLog const* log) noexcept;

    static constexpr char const* kIdentity = "zsp";

private:
    // One entry to the destination; copyOption LOG_PERROR or 0. True when the system log took
    // it without its standard-error copy.
    static bool print(std::string const& text, int copyOption);
};

} // namespace zsp
