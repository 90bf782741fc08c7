#pragma once
// Reader of AIFF and AIFF-C files: big-endian integers ("NONE", "twos" or no compression type),
// little-endian integers ("sowt") and big-endian 32-bit floats ("fl32", "FL32").

#include "audiofiles/ZorvoDspAudioFileReader.h"

namespace legacy {
namespace zorvodsp {

class AiffFileReader : public AudioFileReader {
public:
    // Throws "file <path> is not a valid AIFF file" for a header it cannot read safely.
    explicit AiffFileReader(const String& path);
    ~AiffFileReader() override;

    String GetFormatName() const override { return "AIFF File"; }
    String GetDefaultFileExtensionForThisFormat() const override { return ".aiff"; }
    bool ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) override;

    // A reader when the file's type is "AIFF File", else null.
    static std::unique_ptr<AudioFileReader> CreateReaderFor(const String& path);

    bool IsLittleEndian() const { return littleEndian_; }
    std::uint64_t GetDataChunkStart() const { return frames_.dataChunkStart; }

private:
    bool readHeader();

    InterleavedFrames frames_;
    bool littleEndian_ = false;
};

}  // namespace zorvodsp
}  // namespace legacy
