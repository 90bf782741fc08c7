// The fuzz targets' replay driver, in place of libFuzzer's main: built by the project's own
// compiler with its sanitizers, it runs fuzz targets over their kept inputs (seeds and findings),
// so that every harness is compiled and its inputs run on every test run (cmake/FuzzTargets.cmake,
// ctest -L fuzz-replay).
//
//   fuzz_replay TARGET PATH...
//
// Calls the target's LLVMFuzzerInitialize once when it has one, then its LLVMFuzzerTestOneInput
// for every file named and every regular file below the folders named (in name order), printing
// each name before it runs, so that a crash or a sanitizer report follows the name of its input.
// Each input sits in a heap block of exactly its size, as libFuzzer passes it: a read past its end
// is the sanitizer's to report. Status 0 once every input ran; 2 for a usage error, an unknown
// target, a path that does not exist, no input at all or an unreadable input. A finding ends the
// process as it ends the fuzzer (a trap, an abort, the sanitizer's report).
#include "FuzzReplay.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

namespace
{

namespace fs = std::filesystem;

int usage()
{
    std::fprintf(stderr, "usage: fuzz_replay TARGET FILE-OR-FOLDER...\ntargets:");
    for (std::size_t i = 0; i < fuzzreplay::targetCount; ++i)
        std::fprintf(stderr, " %s", fuzzreplay::targets[i].name);
    std::fprintf(stderr, "\n");
    return 2;
}

// The files of the paths given, folders expanded (recursively, each folder's files in name
// order); false, with a message, when a path does not exist.
bool collectInputs(int count, char** paths, std::vector<fs::path>& inputs)
{
    for (int i = 0; i < count; ++i)
    {
        fs::path const path(paths[i]);
        std::error_code error;
        if (fs::is_directory(path, error))
        {
            std::vector<fs::path> found;
            for (fs::directory_entry const& entry : fs::recursive_directory_iterator(path, error))
                if (entry.is_regular_file())
                    found.push_back(entry.path());
            if (error)
            {
                std::fprintf(stderr, "fuzz_replay: cannot list %s: %s\n", paths[i], error.message().c_str());
                return false;
            }
            std::sort(found.begin(), found.end());
            inputs.insert(inputs.end(), found.begin(), found.end());
        }
        else if (fs::is_regular_file(path, error))
            inputs.push_back(path);
        else
        {
            std::fprintf(stderr, "fuzz_replay: no such file or folder: %s\n", paths[i]);
            return false;
        }
    }
    return true;
}

bool readInput(fs::path const& path, std::vector<char>& bytes)
{
    std::error_code error;
    std::uintmax_t const size = fs::file_size(path, error);
    std::ifstream in(path, std::ios::binary);
    if (error || !in)
        return false;
    bytes.resize(size);
    in.read(bytes.data(), static_cast<std::streamsize>(size));
    return static_cast<std::uintmax_t>(in.gcount()) == size;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 3)
        return usage();
    using fuzzreplay::Target;
    Target const* const end = fuzzreplay::targets + fuzzreplay::targetCount;
    Target const* const target =
        std::find_if(fuzzreplay::targets, end, [&](Target const& t) { return std::strcmp(t.name, argv[1]) == 0; });
    if (target == end)
    {
        std::fprintf(stderr, "fuzz_replay: unknown target %s\n", argv[1]);
        return usage();
    }
    // As libFuzzer does, before the folders are read: an initialisation may write seeds into one.
    int const pathCount = argc - 2;
    char** const paths = argv + 2;
    if (target->initialize != nullptr)
        target->initialize(&argc, &argv);
    std::vector<fs::path> inputs;
    if (!collectInputs(pathCount, paths, inputs))
        return 2;
    if (inputs.empty())
    {
        std::fprintf(stderr, "fuzz_replay: no input for %s in the folders named\n", target->name);
        return 2;
    }
    std::vector<char> bytes;
    for (fs::path const& input : inputs)
    {
        if (!readInput(input, bytes))
        {
            std::fprintf(stderr, "fuzz_replay: cannot read %s\n", input.c_str());
            return 2;
        }
        std::printf("%s %s (%zu bytes)\n", target->name, input.c_str(), bytes.size());
        std::fflush(stdout);
        std::unique_ptr<std::uint8_t[]> const data(new std::uint8_t[bytes.size()]);
        std::copy(bytes.begin(), bytes.end(), data.get());
        target->testOneInput(data.get(), bytes.size());
    }
    std::printf("%s: %zu inputs ran\n", target->name, inputs.size());
    return 0;
}
