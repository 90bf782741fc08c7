#pragma once
// Writer of WAV files: unsigned 8-bit, 16 and 24-bit integers and 32-bit floats behind a 104-byte
// header, which becomes WAVE_FORMAT_EXTENSIBLE above two channels and RF64 past 4 GiB of data.

#include "audiofiles/ZorvoDspAudioFileWriter.h"

namespace legacy {
namespace zorvodsp {

class WavFileWriter : public AudioFileWriter {
public:
    WavFileWriter(const String& path, double sampleRate, std::uint32_t numChannels, std::uint32_t bitsPerSample);
    // Pads the data to an even size and completes the header.
    ~WavFileWriter() override;

    bool IsRF64() const override { return isRF64_; }
    String GetFormatName() const override { return "WAV File"; }
    String GetDefaultFileExtensionForThisFormat() const override { return ".wav"; }
    bool Write(const int** channels, std::uint32_t numSamples) override;
    void WriteHeader() override;

    static std::unique_ptr<AudioFileWriter> CreateWriterFor(const String& path, double sampleRate,
                                                            std::uint32_t numChannels, std::uint32_t bitsPerSample,
                                                            bool overwrite);

private:
    void finishStream() override;
    bool isRF64_ = false;
};

}  // namespace zorvodsp
}  // namespace legacy
