// libFuzzer target of the older library's sound-file readers (WAV/RF64, AIFF, MP3). The first
// byte picks the reader, the rest is the file. A reader either refuses the header with its
// exception or reads frames at a few positions; nothing may crash, hang or allocate more than
// the file's own size suggests. With LEGACY_AUDIOFILE_FUZZ_NO_MP3 set, the MP3 reader is left
// out (its decoder is JUCE's, fuzzed with the newer library's readers).
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <sys/mman.h>
#include <unistd.h>

#include "audiofiles/ZorvoDspAiffFileReader.h"
#include "audiofiles/ZorvoDspMP3FileReader.h"
#include "audiofiles/ZorvoDspWavFileReader.h"
#include "math/ZorvoDspExceptions.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace legacy::zorvodsp;
    if (size < 1) return 0;
    const int memory = ::memfd_create("legacy-audiofile-fuzz", MFD_CLOEXEC);
    if (memory < 0) return 0;
    if (size > 1 && ::write(memory, data + 1, size - 1) != static_cast<ssize_t>(size - 1)) {
        ::close(memory);
        return 0;
    }
    const String path(("/proc/self/fd/" + std::to_string(memory)).c_str());
    try {
        std::unique_ptr<AudioFileReader> reader;
        static const bool withMp3 = std::getenv("LEGACY_AUDIOFILE_FUZZ_NO_MP3") == nullptr;
        switch (data[0] % (withMp3 ? 3 : 2)) {
        case 0: reader = std::make_unique<WavFileReader>(path); break;
        case 1: reader = std::make_unique<AiffFileReader>(path); break;
        default: reader = std::make_unique<MP3FileReader>(path); break;
        }
        const std::uint64_t length = std::uint64_t(std::max<std::int64_t>(reader->GetLengthInSamples(), 0));
        const std::uint32_t frames = std::uint32_t(std::min<std::uint64_t>(length + 3, 512));
        if (reader->GetNumChannels() <= 16) {
            AudioBuffer buffer(reader->GetNumChannels(), frames, true);
            reader->Read(buffer, 0, frames, 0);
            reader->Read(buffer, 0, frames / 2, length / 2);
            reader->Read(buffer, 1, frames - 1, length > 0 ? length - 1 : 0);
        } else {
            AudioBuffer one(1, 2, true);
            reader->ReadChannel(one, 0, 0, 2, reader->GetNumChannels() - 1, length / 2);
        }
    } catch (const Exception&) {
    }
    ::close(memory);
    return 0;
}
