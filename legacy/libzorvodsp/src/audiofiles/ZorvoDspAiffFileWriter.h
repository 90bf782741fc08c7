#pragma once
// Writer of AIFF files: big-endian integers of 8, 16, 24 or 32 bits behind a 54-byte header.

#include "audiofiles/ZorvoDspAudioFileWriter.h"

namespace legacy {
namespace zorvodsp {

class AiffFileWriter : public AudioFileWriter {
public:
    AiffFileWriter(const String& path, double sampleRate, std::uint32_t numChannels, std::uint32_t bitsPerSample);
    // Pads the data to an even size and completes the header.
    ~AiffFileWriter() override;

    String GetFormatName() const override { return "AIFF File"; }
    String GetDefaultFileExtensionForThisFormat() const override { return ".aiff"; }
    bool Write(const int** channels, std::uint32_t numSamples) override;
    void WriteHeader() override;

    static std::unique_ptr<AudioFileWriter> CreateWriterFor(const String& path, double sampleRate,
                                                            std::uint32_t numChannels, std::uint32_t bitsPerSample,
                                                            bool overwrite);
    // The 80-bit extended bytes of a rate, as the header holds them.
    static void EncodeSampleRate(double rate, unsigned char bytes[10]);

private:
    void finishStream() override;
};

}  // namespace zorvodsp
}  // namespace legacy
