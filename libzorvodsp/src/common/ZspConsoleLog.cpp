#include "common/ZspConsoleLog.h"

#include <cstdio>
#include <mutex>
#include <string>
#include <unistd.h>
#include <syslog.h>

namespace zsp
{

std::atomic<int> ConsoleLog::type{0};

namespace
{

void WriteSyslog(int priority, char const* text)
{
    // Through "%s" so that a percent sign in the text is not interpreted.
    syslog(priority, "%s", text);
}

ConsoleLog::SystemLog const kDefaultSystemLog{&openlog, &setlogmask, &WriteSyslog, &closelog};

std::atomic<ConsoleLog::SystemLog const*> g_systemLog{&kDefaultSystemLog};

// Keeps each open-write-close sequence whole: closelog from one thread in the middle of
// another's entry would drop that entry's identity.
std::mutex g_systemLogMutex;

void WriteToStream(std::FILE* stream, std::string const& text)
{
    std::fwrite(text.data(), 1, text.size(), stream);
    std::fputc('\n', stream);
    std::fflush(stream);
}

} // namespace

ConsoleLog::SystemLog const& ConsoleLog::DefaultSystemLog() noexcept { return kDefaultSystemLog; }

void ConsoleLog::SetSystemLog(SystemLog const* log) noexcept
{
    g_systemLog.store(log != nullptr ? log : &kDefaultSystemLog);
}

void ConsoleLog::Print(String const& text)
{
    std::ostringstream stream;
    stream << text << String::NewLine();
    Print(stream);
}

void ConsoleLog::Print(std::ostringstream const& stream)
{
    print(stream.str(), LOG_PERROR);
}

bool ConsoleLog::PrintWithoutStandardErrorCopy(String const& text)
{
    return print(text.GetStdString() + String::NewLine().GetStdString(), 0);
}

void ConsoleLog::CopyToStandardError(String const& text)
{
    // As the system log writes its copy of the entry PrintWithoutStandardErrorCopy made: the
    // identity, the process, the text and its line end.
    std::string const line = std::string(kIdentity) + "[" + std::to_string(getpid()) + "]: " + text.GetStdString() +
                             String::NewLine().GetStdString();
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
}

bool ConsoleLog::print(std::string const& text, int copyOption)
{
    switch (type.load())
    {
    case 0:
    {
        std::lock_guard<std::mutex> const lock(g_systemLogMutex);
        SystemLog const& log = *g_systemLog.load();
        log.open(kIdentity, LOG_PID | LOG_CONS | LOG_NDELAY | copyOption, LOG_USER);
        log.setMask(LOG_UPTO(LOG_NOTICE));
        log.write(LOG_NOTICE, text.c_str());
        log.close();
        return copyOption == 0;
    }
    case 1: WriteToStream(stderr, text); break;
    case 2: WriteToStream(stdout, text); break;
    default: break;
    }
    return false;
}

} // namespace zsp
