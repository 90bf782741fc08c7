// The SOFA loads as the host meets them: the reader program runs in a child process, and every
// way it can fail (crash, time, memory, the inputs that crash netCDF) ends in one line naming the
// file while this process goes on.
#include "hrtf/VortaSofaReaderProcess.h"

#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaNearfieldCompensationFilters.h"
#include "hrtf/VortaSofaFixtures_test.h"

#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace Vorta
{
namespace
{

namespace fs = std::filesystem;
using sofatest::CompileSofa;
using sofatest::FixtureFolder;
using sofatest::Quoted;
using sofatest::RefusalOf;
using sofatest::SofaFixture;

// Limits for one test, the defaults again afterwards.
class ReaderLimits
{
public:
    explicit ReaderLimits(SofaReaderProcess::Limits const& limits) : previous(SofaReaderProcess::GetLimits())
    {
        SofaReaderProcess::SetLimits(limits);
    }
    ~ReaderLimits() { SofaReaderProcess::SetLimits(previous); }

private:
    SofaReaderProcess::Limits previous;
};

// A copy of a fuzz finding named like a SOFA file.
std::string findingCopy(std::string const& name)
{
    fs::path const copy = FixtureFolder() / (name + ".sofa");
    fs::copy_file(fs::path(ZORVO_SOURCE_DIR) / "libsofa" / "fuzz-findings" / name, copy,
                  fs::copy_options::overwrite_existing);
    return copy.string();
}

TEST(SofaReaderProcess, TheProgramLiesInBinBesideThisCode)
{
    // The test program is in build/bin: build/bin/../bin.
    EXPECT_EQ(fs::weakly_canonical(SofaReaderProcess::GetProgramPath()),
              fs::weakly_canonical(fs::path(ZORVO_BINARY_DIR) / "bin" / "vorta-sofa-reader"));
    EXPECT_EQ(SofaReaderProcess::GetProgramArguments({}, "-x.sofa"),
              (std::vector<std::string>{"--cpu-seconds", "20", "--memory-mb", "4096", "--", "-x.sofa"}));
}

TEST(SofaReaderProcess, FilesWithoutTheNetcdf4SignatureNeverReachNetcdf)
{
    SofaFixture f;
    std::string const netcdf4 = CompileSofa(f);
    std::string const classic = CompileSofa(sofatest::ToCdl(f), ".sofa", "classic"); // the same set
    std::string const text = (FixtureFolder() / "text.sofa").string();
    std::ofstream(text) << "a text renamed .sofa";
    EXPECT_EQ(Hrtf{zsp::String(netcdf4)}.GetNumPoints(), 3u);
    EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(classic)}; }),
              Quoted(classic) + " is not a SOFA file: it is a classic netCDF file, and SOFA files are netCDF-4 (HDF5)");
    EXPECT_EQ(RefusalOf([&] { NearfieldCompensationFilters const set{zsp::String(text)}; }),
              Quoted(text) + " is not a SOFA file: it has no netCDF-4 (HDF5) signature");
}

// Each input that crashed or hung netCDF and HDF5 in the SOFA fuzz runs.
TEST(SofaReaderProcess, EveryFuzzFindingIsOneLineNamingTheFile)
{
    char const* const classic[] = {"crash-080ffacf1c27871d2ad9ef81dcf61db6912f12ed",
                                   "crash-25e197135a69d425f65fba6a1fb821cf196ccf86",
                                   "crash-e34886b3bcc3c312bd96041af3426a7e4e28fb4c",
                                   "timeout-4756b4e055d1c7587c7faace593fad87d179e5c8",
                                   "timeout-8fed90359a68a68b79468010722b397b4a24612f"};
    // HDF5 files: they reach the reader program, where the build decides how they fail (a crash
    // under the address sanitizer, netCDF's error otherwise).
    char const* const hdf5[] = {"crash-56434649cc8b554e0f02b733815d6bc4ea26859c",
                                "timeout-1049bc791dd5bce667d75763d9142de9b8581039"};
    for (char const* name : classic)
    {
        std::string const path = findingCopy(name);
        EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(path)}; }),
                  Quoted(path) + " is not a SOFA file: it is a classic netCDF file, and SOFA files are "
                                     "netCDF-4 (HDF5)");
    }
    for (char const* name : hdf5)
    {
        std::string const path = findingCopy(name);
        for (std::string const& message : {RefusalOf([&] { Hrtf const set{zsp::String(path)}; }),
                                           RefusalOf([&] { NearfieldCompensationFilters const set{zsp::String(path)}; })})
        {
            EXPECT_EQ(message.rfind(Quoted(path), 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
}

TEST(SofaReaderProcess, CrashesAndLimitsOfTheChildBecomeMessages)
{
    // Classic findings reach the program here only because ReadSet skips the signature check.
    // This one copies gigabytes inside netCDF for seconds.
    SofaReaderProcess::Limits limits;
    limits.cpuSeconds = 1;
    ReaderLimits const quick(limits);
    std::string const spinning = findingCopy("timeout-4756b4e055d1c7587c7faace593fad87d179e5c8");
    EXPECT_EQ(RefusalOf([&] { SofaReaderProcess::ReadSet(zsp::String(spinning)); }),
              Quoted(spinning) + " could not be read: the SOFA reader used more than 1 s of processor time");

    // With 1 GB, netCDF's failed 1.9 GB allocation leads it to a null pointer. Where allocations
    // beyond the limit fail depends on the build (the sanitizer's allocator limit or RLIMIT_AS).
    limits.cpuSeconds = 20;
    limits.memoryMegabytes = 1024;
    SofaReaderProcess::SetLimits(limits);
    std::string const crashing = findingCopy("crash-e34886b3bcc3c312bd96041af3426a7e4e28fb4c");
    std::string const crash = RefusalOf([&] { SofaReaderProcess::ReadSet(zsp::String(crashing)); });
    if (SofaReaderProcess::kUnderAddressSanitizer)
        EXPECT_EQ(crash.rfind(Quoted(crashing) + " could not be read: the SOFA reader crashed (SIGABRT)", 0), 0u)
            << crash;
    else
        EXPECT_EQ(crash.rfind(Quoted(crashing), 0), 0u) << crash;
}

TEST(SofaReaderProcess, ASetBeyondTheMemoryLimitIsRefused)
{
    // 896 MB of declared data in a file of 1 MB (the size check allows 1032 times the file),
    // against a limit of 512 MB: the reader's first allocation fails, nothing is touched.
    SofaFixture f;
    f.m = 20000;
    f.n = 2800;
    f.withData = false;
    std::string cdl = sofatest::ToCdl(f);
    cdl.insert(cdl.find(":Title"), ":Padding = \"" + std::string(1 << 20, 'p') + "\" ;\n\t\t");
    std::string const path = CompileSofa(cdl);
    SofaReaderProcess::Limits limits;
    limits.memoryMegabytes = 512;
    ReaderLimits const small(limits);
    EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(path)}; }),
              Quoted(path) + " could not be read: the SOFA reader needed more than 512 MB of memory");
}

// A server that accepts connections and never answers; closed with the test.
class SilentServer
{
public:
    SilentServer() : fd(socket(AF_INET, SOCK_STREAM, 0))
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (fd < 0 || bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || listen(fd, 8) != 0 ||
            getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        if (fd >= 0)
            close(fd);
    }
    SilentServer(SilentServer const&) = delete;
    SilentServer& operator=(SilentServer const&) = delete;

    int fd;
    int port = 0;
};

TEST(SofaReaderProcess, WebAddressesAreReadInTheChildUnderTheWallClock)
{
    SilentServer const server;
    ASSERT_NE(server.port, 0);
    std::string const address = "http://127.0.0.1:" + std::to_string(server.port) + "/set.sofa";
    SofaReaderProcess::Limits limits;
    limits.remoteWallSeconds = 0.5;
    ReaderLimits const quick(limits);
    EXPECT_EQ(RefusalOf([&] { Hrtf const set{zsp::String(address)}; }),
              Quoted(address) + " could not be read: the SOFA reader took longer than 0.5 s");
}

} // namespace
} // namespace Vorta
