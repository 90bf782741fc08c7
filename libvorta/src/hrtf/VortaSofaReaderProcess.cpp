#include "hrtf/VortaSofaReaderProcess.h"

#include "hrtf/VortaSandboxedProcess.h"
#include "hrtf/VortaSofaTransfer.h"

#include "common/ZspExceptions.h"
#include "common/ZspURL.h"
#include "files/ZspOutsideFile.h"

#include "SOFAFile.h"
#include "SOFAFileSignature.h"

#include <cerrno>
#include <charconv>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>

#include <dlfcn.h>
#include <signal.h>
#include <unistd.h>

namespace Vorta
{

std::size_t const SofaReaderProcess::kMaxReplyBytes = sofa::File::kMaxDeclaredDataSize + (std::size_t(64) << 20);

namespace
{

std::mutex readerLimitsMutex;
SofaReaderProcess::Limits readerLimits;

// The folder of the shared object or program that holds this code, with symbolic links and
// relative parts resolved.
std::string folderOfThisCode()
{
    std::string path;
    Dl_info info{};
    char resolved[PATH_MAX];
    if (dladdr(reinterpret_cast<void*>(&folderOfThisCode), &info) != 0 && info.dli_fname != nullptr &&
        realpath(info.dli_fname, resolved) != nullptr)
        path = resolved;
    else if (ssize_t const length = readlink("/proc/self/exe", resolved, sizeof resolved - 1); length > 0)
        path.assign(resolved, static_cast<std::size_t>(length));
    return std::filesystem::path(path).parent_path().string();
}

// Resolved when the library is loaded, before anyone can change the working folder that a
// relative load path depends on.
std::string const sofaReaderProgramPath =
    (std::filesystem::path(folderOfThisCode()).parent_path() / "bin" / SofaReaderProcess::kProgramName).string();

std::vector<std::string> childEnvironment(SofaReaderProcess::Limits const& limits)
{
    // The reader does no linear algebra, but OpenBLAS, linked with the library, would start a
    // thread per core when it loads: most of the program's start-up time. A new process touches
    // every page of the set for the first time: glibc's allocator asks for transparent huge pages
    // (where the system grants them on request), a fraction of the page faults. The user's own
    // tunables stay.
    char const* const tunables = std::getenv("GLIBC_TUNABLES");
    std::vector<std::string> environment{"OPENBLAS_NUM_THREADS=1",
                                         "GLIBC_TUNABLES=" +
                                             (tunables != nullptr && *tunables != '\0' ? std::string(tunables) + ":"
                                                                                        : std::string()) +
                                             "glibc.malloc.hugetlb=1"};
    if (SofaReaderProcess::kUnderAddressSanitizer)
    {
        // Later settings win: the user's options stay, the allocator limit is added, and a memory
        // error the sanitizer finds ends the child as a crash (SIGABRT) whatever the options said.
        char const* const own = std::getenv("ASAN_OPTIONS");
        std::string const megabytes = std::to_string(limits.memoryMegabytes);
        environment.push_back("ASAN_OPTIONS=" + std::string(own != nullptr ? own : "") +
                              ":allocator_may_return_null=1:max_allocation_size_mb=" + megabytes +
                              ":hard_rss_limit_mb=" + megabytes + ":abort_on_error=1");
    }
    return environment;
}

// What the sanitizer's allocator writes when the memory limit stops it.
bool reportsMemoryLimit(std::string const& errors)
{
    for (char const* text : {"out of memory", "out-of-memory", "allocation-size-too-big", "rss-limit-exceeded"})
        if (errors.find(text) != std::string::npos)
            return true;
    return false;
}

// Shortest form, whatever the locale.
std::string secondsText(double seconds)
{
    char text[32];
    auto const written = std::to_chars(text, text + sizeof text, seconds);
    return std::string(text, written.ptr);
}

std::string signalName(int signal)
{
    char const* const abbreviation = sigabbrev_np(signal);
    return abbreviation != nullptr ? std::string("SIG") + abbreviation : std::to_string(signal);
}

} // namespace

SofaReaderProcess::Limits SofaReaderProcess::GetLimits()
{
    std::lock_guard<std::mutex> const lock(readerLimitsMutex);
    return readerLimits;
}

void SofaReaderProcess::SetLimits(Limits const& limits)
{
    std::lock_guard<std::mutex> const lock(readerLimitsMutex);
    readerLimits = limits;
}

std::string SofaReaderProcess::GetProgramPath() { return sofaReaderProgramPath; }

std::vector<std::string> SofaReaderProcess::GetProgramArguments(Limits const& limits, std::string const& pathOrAddress)
{
    return {"--cpu-seconds", std::to_string(limits.cpuSeconds), "--memory-mb", std::to_string(limits.memoryMegabytes),
            "--", pathOrAddress};
}

void SofaReaderProcess::EnsureNetCDF4Signature(zsp::String const& path)
{
    // A fifo, a device, a folder or a file beyond the SOFA limit is refused by the gate, naming
    // its fault, before a byte is read.
    outside::File const file = zsp::OpenOutsideFile(zsp::File(path), outside::formats::SofaSet);
    zsp::String const quoted = path.Quoted('"');
    switch (sofa::ReadFileSignature(file.Descriptor(), file.Size()))
    {
    case sofa::FileSignature::HDF5:
        return;
    case sofa::FileSignature::NetCDFClassic:
        throw zsp::Exception(quoted + " is not a SOFA file: it is a classic netCDF file, and SOFA files are "
                                      "netCDF-4 (HDF5)",
                             ZSP_HERE);
    case sofa::FileSignature::Other:
    default:
        throw zsp::Exception(quoted + " is not a SOFA file: it has no netCDF-4 (HDF5) signature", ZSP_HERE);
    }
}

std::string SofaReaderProcess::ReadSet(zsp::String const& pathOrAddress)
{
    Limits const limits = GetLimits();
    SandboxedProcess::Limits run;
    run.wallSeconds = zsp::URL::IsProbablyAWebsiteURL(pathOrAddress) ? limits.remoteWallSeconds : limits.wallSeconds;
    run.maxOutputBytes = kMaxReplyBytes;
    std::string const program = GetProgramPath();
    SandboxedProcess::Result result = SandboxedProcess::Run(
        program, GetProgramArguments(limits, pathOrAddress.GetStdString()), childEnvironment(limits), run);

    zsp::String const prefix = pathOrAddress.Quoted('"') + " could not be read: the SOFA reader ";
    auto refuse = [&](std::string const& why) { return zsp::Exception(prefix + zsp::String(why), ZSP_HERE); };
    std::string const memory = "needed more than " + std::to_string(limits.memoryMegabytes) + " MB of memory";
    switch (result.ending)
    {
    case SandboxedProcess::Ending::NotStarted:
        throw refuse("\"" + program + "\" could not be started (" + std::strerror(result.startError) + ")");
    case SandboxedProcess::Ending::TimedOut:
        throw refuse("took longer than " + secondsText(run.wallSeconds) + " s");
    case SandboxedProcess::Ending::OutputTooLarge:
        throw refuse("sent more than " + std::to_string(kMaxReplyBytes >> 20) + " MB");
    case SandboxedProcess::Ending::Signalled:
        if (reportsMemoryLimit(result.errors))
            throw refuse(memory);
        if (result.signal == SIGXCPU)
            throw refuse("used more than " + std::to_string(limits.cpuSeconds) + " s of processor time");
        if (result.signal == SIGKILL)
            throw refuse("was killed (" + signalName(result.signal) + ")");
        throw refuse("crashed (" + signalName(result.signal) + ")");
    case SandboxedProcess::Ending::Exited:
        if (result.exitStatus == 0)
            break;
        if (reportsMemoryLimit(result.errors))
            throw refuse(memory);
        throw refuse("stopped with status " + std::to_string(result.exitStatus));
    case SandboxedProcess::Ending::Vanished:
        break; // the reply decides
    }
    switch (SofaTransfer::KindOf(result.output))
    {
    case SofaTransfer::Kind::Set:
        return std::move(result.output);
    case SofaTransfer::Kind::Error:
        throw zsp::Exception(zsp::String(SofaTransfer::ErrorMessage(result.output)), ZSP_HERE);
    case SofaTransfer::Kind::OutOfMemory:
        throw refuse(memory);
    case SofaTransfer::Kind::Malformed:
    default:
        throw refuse(result.ending == SandboxedProcess::Ending::Vanished ? "ended without a reply"
                                                                           : "sent a malformed reply");
    }
}

} // namespace Vorta
