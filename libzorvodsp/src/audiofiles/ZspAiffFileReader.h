// Reader of AIFF and AIFF-C files: big-endian integers, little-endian "sowt" integers and 32-bit
// floats, with the markers of a "MARK" chunk. Samples are converted from a read-only mapping of
// the file when the system grants one, else through a fixed scratch area.
#pragma once

#include "audiofiles/ZspAudioFileReader.h"
#include "containers/ZspStringArray.h"

namespace zsp
{

class AiffFileReader : public AudioFileReader
{
public:
    // Throws "file "<path>" is not a valid AIFF file".
    explicit AiffFileReader(File const& file);
    ~AiffFileReader() override;

    String GetDefaultFileExtensionForThisFormat() const override { return ".aiff"; }
    bool readSamples(int** destChannels, unsigned long long numSamples,
                     unsigned long long startSampleInFile) override;

    // ".aiff", ".aif"
    static StringArray const& GetListOfPossibleExtensions();
    // A new reader when the file's type is "AIFF File", else null.
    static std::unique_ptr<AudioFileReader> CreateReaderFor(File const& file);

    template <typename ByteOrder>
    static void copySampleData(unsigned int bitsPerSample, bool usesFloatingPointData, int** dest,
                               long long destOffset, unsigned int numDestChannels, void const* source,
                               unsigned int numSourceChannels, long long numFrames);

    long long GetDataChunkStart() const noexcept { return frames.dataChunkStart; }
    int GetBytesPerFrame() const noexcept { return frames.bytesPerFrame; }
    bool IsLittleEndian() const noexcept { return littleEndian; }

private:
    void readHeader();
    void readMarkers();

    FramedSampleSource frames;
    bool littleEndian = false;
};

} // namespace zsp
