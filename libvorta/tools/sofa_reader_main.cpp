// vorta-sofa-reader: reads one SOFA file or web address into an HRTF set and writes the set, or
// the reason it was refused, to standard output (libvorta/src/hrtf/VortaSofaTransfer.h). The
// HRTF loaders run it in a child process (VortaSofaReaderProcess.h) because netCDF and HDF5 may
// crash, loop or ask for gigabytes on a damaged file: before it opens anything it limits its own
// processor time and memory, so that whatever the file does ends here.
//
// Usage: vorta-sofa-reader --cpu-seconds N --memory-mb N -- PATH_OR_ADDRESS
// Exit status 0 with a reply on standard output; 2 for a wrong command line, 3 when the limits
// cannot be set (nothing is read then).
#include "hrtf/VortaHrtfData.h"
#include "hrtf/VortaSofaReaderProcess.h"
#include "hrtf/VortaSofaTransfer.h"

#include "common/ZspConsoleLog.h"

#include "SOFAExceptions.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include <sys/resource.h>
#include <unistd.h>

namespace
{

// A set whose SOFA reading runs in this process.
class SofaReaderSet : public Vorta::HrtfData
{
public:
    void LoadFromFile(zsp::String const& path) override { readSOFAHere(path); }
};

// A decimal count from 1 to 2^20.
bool parseCount(char const* text, unsigned long& value)
{
    char* end = nullptr;
    errno = 0;
    value = std::strtoul(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && text[0] != '-' && value >= 1 && value <= (1ul << 20);
}

bool setLimit(int resource, rlim_t soft, rlim_t hard)
{
    rlimit const limit{soft, hard};
    return setrlimit(resource, &limit) == 0;
}

// Writes bytes to standard output; a reader that went away ends the program.
void writeOut(char const* bytes, std::size_t count)
{
    std::size_t done = 0;
    while (done < count)
    {
        ssize_t const written = write(STDOUT_FILENO, bytes + done, count - done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            _exit(1);
        done += static_cast<std::size_t>(written);
    }
}

// Ends at once: no exit handlers, no library teardown to crash in.
[[noreturn]] void finish(std::string const& reply)
{
    writeOut(reply.data(), reply.size());
    _exit(0);
}

// The set goes out piece by piece, buffered: no second copy of it in memory.
[[noreturn]] void finishWithSet(Vorta::HrtfData const& set)
{
    static char buffer[1 << 16];
    std::size_t used = 0;
    Vorta::SofaTransfer::WriteSet(set, [&](char const* bytes, std::size_t count) {
        if (used + count > sizeof buffer)
        {
            writeOut(buffer, used);
            used = 0;
        }
        if (count > sizeof buffer)
            writeOut(bytes, count);
        else
        {
            std::memcpy(buffer + used, bytes, count);
            used += count;
        }
    });
    writeOut(buffer, used);
    _exit(0);
}

// Any allocation that fails, whoever would catch it: the memory limit was reached. The reply is
// short enough for std::string's own buffer, so nothing is allocated here.
void outOfMemory() { finish(Vorta::SofaTransfer::EncodeOutOfMemory()); }

} // namespace

int main(int argc, char** argv)
{
    unsigned long cpuSeconds = 0;
    unsigned long memoryMegabytes = 0;
    if (argc != 7 || std::strcmp(argv[1], "--cpu-seconds") != 0 || !parseCount(argv[2], cpuSeconds) ||
        std::strcmp(argv[3], "--memory-mb") != 0 || !parseCount(argv[4], memoryMegabytes) ||
        std::strcmp(argv[5], "--") != 0)
    {
        std::fputs("usage: vorta-sofa-reader --cpu-seconds N --memory-mb N -- PATH_OR_ADDRESS\n", stderr);
        return 2;
    }
    // SIGXCPU at the soft limit ends the process; the hard limit one second later is SIGKILL.
    // A crash leaves no core file behind.
    bool limited = setLimit(RLIMIT_CPU, cpuSeconds, cpuSeconds + 1) && setLimit(RLIMIT_CORE, 0, 0);
    if (!Vorta::SofaReaderProcess::kUnderShadowMemorySanitizer)
    {
        rlim_t const bytes = static_cast<rlim_t>(memoryMegabytes) << 20;
        limited = limited && setLimit(RLIMIT_AS, bytes, bytes);
    }
    if (!limited)
    {
        std::fprintf(stderr, "vorta-sofa-reader: cannot set its limits (%s)\n", std::strerror(errno));
        return 3;
    }
    // The host reports the refusal; nothing is logged here.
    zsp::ConsoleLog::type = 3;
    sofa::Exception::LogToCerr(false);
    std::set_new_handler(outOfMemory);

    zsp::String const path(argv[6]);
    try
    {
        SofaReaderSet set;
        set.LoadFromFile(path);
        finishWithSet(set);
    }
    catch (std::exception const& e)
    {
        finish(Vorta::SofaTransfer::EncodeError(e.what()));
    }
    catch (...)
    {
        finish(Vorta::SofaTransfer::EncodeError(("unknown exception occurred when loading " + path.Quoted('"'))
                                                    .GetStdString()));
    }
}
