// libFuzzer target of the audio-file readers (built with -DZORVO_FUZZ=ON; see
// scripts/fuzz-audiofiles.sh).
//
// The input is written to a temporary file under each extension the readers tell apart; each
// file must either open or fail with the library's exception, and every read of an opened file
// must end, whatever the ranges and channels asked: no crash, no sanitizer report, no hang.
#include "audiofiles/ZspAudioFileReader.h"
#include "common/ZspConsoleLog.h"
#include "common/ZspExceptions.h"

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>

namespace
{

std::string const& TemporaryFolder()
{
    static std::string const folder = [] {
        std::string pattern = "/tmp/zsp-audiofuzz-XXXXXX";
        if (mkdtemp(pattern.data()) == nullptr)
            std::abort();
        return pattern;
    }();
    // Registered once the folder exists, the removal runs before its name is destroyed.
    static int const removedAtExit = std::atexit([] {
        std::error_code ignored;
        std::filesystem::remove_all(folder, ignored);
    });
    (void)removedAtExit;
    return folder;
}

void ReadSome(zsp::AudioFileReader& reader, std::uint8_t selector)
{
    constexpr unsigned long frames = 4096;
    zsp::AudioBuffer<double> out(2, frames);
    unsigned long long const length = reader.GetLengthInSamples();
    unsigned int const channels = reader.GetNumChannels();
    struct Range
    {
        unsigned long long count;
        unsigned long long start;
    };
    Range const ranges[] = {{frames, 0},
                            {100, length > 50 ? length - 50 : 0},
                            {frames, selector * 997ull},
                            {1, length},
                            {frames, ~0ull - 10}};
    for (Range const& r : ranges)
        for (unsigned int channel : {0u, channels - 1, channels, selector % 7u})
            reader.ReadSamples(out, selector & 1, 0, r.count, channel, r.start);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(std::uint8_t const* data, std::size_t size)
{
    zsp::ConsoleLog::type = 3; // the exceptions' console entries would only slow the run down
    static char const* const extensions[] = {".wav", ".w64", ".aif", ".mp3", ".flac"};
    for (char const* extension : extensions)
    {
        std::string const path = TemporaryFolder() + "/input" + extension;
        if (FILE* const f = std::fopen(path.c_str(), "wb"))
        {
            std::fwrite(data, 1, size, f);
            std::fclose(f);
        }
        try
        {
            auto reader = zsp::AudioFileReader::CreateReaderFor(zsp::File(zsp::String(path)));
            if (reader != nullptr)
                ReadSome(*reader, size > 0 ? data[size - 1] : 0);
        }
        catch (zsp::Exception const&)
        {
        }
    }
    return 0;
}
