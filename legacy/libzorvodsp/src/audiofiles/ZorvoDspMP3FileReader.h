#pragma once
// Reader of MPEG audio files (".mp3"): one or two channels of 32-bit floats. The decoding, the
// ID3 skip, the length estimate and the frame seeking are the newer library's MP3 reader (one
// decoder for both libraries); this class presents it through the older reader interface.

#include "audiofiles/ZorvoDspAudioFileReader.h"

namespace zsp {
class MP3FileReader;
}

namespace legacy {
namespace zorvodsp {

class MP3FileReader : public AudioFileReader {
public:
    // Throws "file <path> is not a valid MP3 file" when no frame decodes.
    explicit MP3FileReader(const String& path);
    ~MP3FileReader() override;

    String GetFormatName() const override { return "MP3 File"; }
    String GetDefaultFileExtensionForThisFormat() const override { return ".mp3"; }
    // Entry 0 must be a channel; entry 1 is used for two-channel files only and may be null.
    // False, with the rest zero, when the stream ends before numSamples.
    bool ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) override;

    static bool CanHandleThisFile(const String& path);
    // A reader when the file's type is "MP3 File", else null.
    static std::unique_ptr<AudioFileReader> CreateReaderFor(const String& path);

private:
    std::unique_ptr<zsp::MP3FileReader> decoder_;
};

}  // namespace zorvodsp
}  // namespace legacy
