#pragma once
// Reader of WAV, BWF and RF64 files: 8-bit unsigned, 16, 24 and 32-bit integers and 32-bit floats
// (tags 1, 3 and extensible with the PCM, float or B-format PCM sub-format).

#include "audiofiles/ZorvoDspAudioFileReader.h"

namespace legacy {
namespace zorvodsp {

class WavFileReader : public AudioFileReader {
public:
    // Throws "file <path> is not a valid WAV file" for a header it cannot read safely.
    explicit WavFileReader(const String& path);
    ~WavFileReader() override;

    bool IsRF64() const override { return isRF64_; }
    String GetFormatName() const override { return "WAV File"; }
    String GetDefaultFileExtensionForThisFormat() const override { return ".wav"; }
    bool ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) override;

    static bool CanHandleThisFile(const String& path);
    // A reader when the file's type is "WAV File", else null.
    static std::unique_ptr<AudioFileReader> CreateReaderFor(const String& path);

    std::uint64_t GetDataChunkStart() const { return frames_.dataChunkStart; }

private:
    bool readHeader();

    InterleavedFrames frames_;
    bool isRF64_ = false;
};

}  // namespace zorvodsp
}  // namespace legacy
