// Reader of the WAV family: RIFF "WAVE", RF64 with "ds64", and Wave64; collects the broadcast
// "bext", ADM "axml" and "chna" metadata. Samples are converted from a read-only mapping of the
// file when the system grants one, else through a fixed scratch area.
#pragma once

#include "audiofiles/ZspAudioFileReader.h"
#include "audiofiles/ZspWavChunks.h"
#include "containers/ZspStringArray.h"

namespace zsp
{

// Sub-formats of the extensible "fmt " chunk, as stored in the file.
extern unsigned char const IEEEFloatFormat[16];
extern unsigned char const pcmFormat[16];
extern unsigned char const ambisonicFormat[16];

class WavFileReader : public AudioFileReader
{
public:
    // Throws "file "<path>" is not a valid WAV file", "BW64 chunk is not handled",
    // "invalid riff chunk for w64" or "invalid wave chunk for w64".
    explicit WavFileReader(File const& file);
    ~WavFileReader() override;

    String GetDefaultFileExtensionForThisFormat() const override { return ".wav"; }
    bool readSamples(int** destChannels, unsigned long long numSamples,
                     unsigned long long startSampleInFile) override;

    // ".wav", ".w64", ".bwf", ".bw64", ".amb", ".uhj"
    static StringArray const& GetListOfPossibleExtensions();
    static bool CanHandleThisFile(File const& file);

    // Little-endian converters by stored size and float flag; sizes without one write nothing.
    static void copySampleData(unsigned int bitsPerSample, bool usesFloatingPointData, int** dest,
                               long long destOffset, unsigned int numDestChannels, void const* source,
                               unsigned int numSourceChannels, long long numFrames);

    // Read by the tests and the response display's diagnostics.
    long long GetDataChunkStart() const noexcept { return frames.dataChunkStart; }
    int GetBytesPerFrame() const noexcept { return frames.bytesPerFrame; }
    StringPairArray const& GetBwavValues() const noexcept { return bwavValues; }
    ChnaChunk const& GetChnaChunk() const noexcept { return chnaChunk; }
    String const& GetAxmlText() const noexcept { return axmlText; }
    bool IsAmbisonic() const noexcept { return isAmbisonic; }

private:
    void readHeader();
    void readRiffWalk(long long end);
    void readWave64Walk(long long end);
    void readFmtChunk(long long size);
    void readAxmlChunk(long long size);
    void readChnaChunk(long long size);
    void readBextChunk(long long size);
    void read16bytes(unsigned char* bytes);
    void noteDataChunk(long long payloadStart, long long size);

    FramedSampleSource frames;
    long long dataLength = 0;
    String axmlText;
    StringPairArray bwavValues;
    ChnaChunk chnaChunk;
    bool isAmbisonic = false;
};

} // namespace zsp
