// Reader of MPEG audio files (".mp3"): skips a leading ID3v2 tag, estimates the length from a VBR
// header or the first frame's size, seeks by frame and delivers the decoder's 32-bit floats.
#pragma once

#include "audiofiles/ZspAudioFileReader.h"
#include "audiofiles/ZspMP3Decoder.h"
#include "containers/ZspStringArray.h"

namespace zsp
{

class MP3FileReader : public AudioFileReader
{
public:
    // Throws "file "<path>" is not a valid MP3 file" when no first block decodes.
    explicit MP3FileReader(File const& file);
    ~MP3FileReader() override;

    String GetDefaultFileExtensionForThisFormat() const override { return ".mp3"; }
    bool readSamples(int** destChannels, unsigned long long numSamples,
                     unsigned long long startSampleInFile) override;

    static StringArray const& GetListOfPossibleExtensions();
    static bool CanHandleThisFile(File const& file);

    // The file frame of the next sample to deliver, -1 after a failed seek.
    long long GetStreamPosition() const noexcept { return streamPosition; }

protected:
    // Seeks the decoder to a frame index; a test may replace it to see or refuse seeks.
    virtual bool seekDecoder(int frameIndex);

private:
    void skipID3();
    bool readNextBlock();
    void makeSilentBlock();

    std::unique_ptr<MP3Decoder> mp3Stream;
    float decodedBlock0[MP3Decoder::samplesPerBlock] = {};
    float decodedBlock1[MP3Decoder::samplesPerBlock] = {};
    int blockStart = 0;
    int blockEnd = 0;
    long long streamPosition = 0;
};

} // namespace zsp
