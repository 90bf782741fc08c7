// The frame of the audio-file readers: the factory that picks a reader from a file's first bytes
// and name, and the read that turns any stored format into doubles of one channel. Readers run on
// the thread that loads a filter response (Max's main thread), one thread per reader, no locks.
#pragma once

#include "audiofiles/ZspAudioData.h"
#include "audiofiles/ZspAudioFilesMetadata.h"
#include "dsp/ZspAudioBuffer.h"
#include "files/ZspFile.h"
#include "files/ZspFileReader.h"

#include <memory>
#include <vector>

namespace zsp
{

class AudioFilesManager
{
public:
    virtual String GetDefaultFileExtensionForThisFormat() const = 0;
    virtual ~AudioFilesManager() = default;

    double GetSamplerate() const noexcept { return metadata.samplerate; }
    unsigned int GetNumChannels() const noexcept { return static_cast<unsigned int>(metadata.numChannels); }
    unsigned long long GetLengthInSamples() const noexcept
    {
        return static_cast<unsigned long long>(metadata.lengthInSamples);
    }
    AudioFilesMetadata const& GetMetadata() const noexcept { return metadata; }

    // "WAV File" for the first bytes "RIFF", "RF64" or "BW64", "AIFF File" for "FORM"; otherwise
    // the extension decides (AIFF, then WAV, then ".mp3" for "MP3 File"); else "unknown".
    static String TryToDetermineFileType(File const& file);
    static bool hasAiffExtension(File const& file);
    static bool hasWavExtension(File const& file);
    static bool hasMP3Extension(File const& file);

protected:
    AudioFilesManager() = default;

    AudioFilesMetadata metadata;
};

class AudioFileReader : public AudioFilesManager
{
public:
    template <typename Destination, typename Source, typename Order>
    using ReadHelper = AudioFileReaderReadHelper<Destination, Source, Order>;

    ~AudioFileReader() override;

    // Fills numSamples 32-bit words of each non-null destChannels entry (numChannels of them),
    // from frame startSampleInFile on: left-justified integers, or float bits when
    // usesFloatingPointData. Frames the file does not hold arrive as zeros. The WAV and AIFF
    // readers throw "File "<path>" became shorter while it was read" when the file holds fewer
    // bytes than when the reader was made (another program truncated it).
    virtual bool readSamples(int** destChannels, unsigned long long numSamples,
                             unsigned long long startSampleInFile) = 0;

    // A new reader, or null for an empty path. Throws exceptions::NoSuchFile for a missing file,
    // the outside-file gate's refusal for what is not a regular file within the audio-file limit
    // (a fifo, a device, a folder, ...), and "File "<path>" is not a valid audio file." when no
    // reader accepts it.
    static std::unique_ptr<AudioFileReader> CreateReaderFor(File const& file);

    // Copies numSamples samples of file channel sourceChannel, from frame sourceStartSample on,
    // into dest's channel destChannel from destStartSample on. False, with nothing changed, for
    // out-of-range arguments; false when the format read fails (earlier blocks stay); the
    // readers' exceptions pass.
    bool ReadSamples(AudioBufferBase<double>& dest, unsigned int destChannel, unsigned long destStartSample,
                     unsigned long long numSamples, unsigned int sourceChannel,
                     unsigned long long sourceStartSample);

    // Formats name, sample rate, sample size and channel count all known.
    bool IsValid() const noexcept;

protected:
    explicit AudioFileReader(File const& file);

    // Frames whose stored bytes are inside the file (bounded by the data's own end); the work
    // buffer is never sized past them. Negative: lengthInSamples.
    long long framesHeldByFile = -1;

    std::unique_ptr<FileReader> inputStream;
    AudioBuffer<float> workBuffer{1, 512};
    std::vector<int*> channelPointers;

private:
    template <typename T>
    bool readSamplesAs(AudioBufferBase<T>& dest, unsigned int destChannel, unsigned long destStartSample,
                       unsigned long long numSamples, unsigned int sourceChannel,
                       unsigned long long sourceStartSample);
};

// The framed reading shared by the uncompressed readers (WAV, AIFF): interleaved frames of
// bytesPerFrame bytes from dataChunkStart on, read through the file's descriptor into a scratch
// area and converted by a format's copySampleData. The file is never mapped: a mapped file that
// another program truncates raises SIGBUS on the next read and takes the host down, while a
// plain read just comes back short.
class FramedSampleSource
{
public:
    using CopyFunction = void (*)(void const* context, int** dest, long long destOffset, void const* source,
                                  long long numFrames);

    // Frames that the file's bytes hold from dataChunkStart on (at most lengthInSamples).
    long long FramesHeld(long long lengthInSamples, long long fileSize) const noexcept;
    // Prepares the one-frame scratch for frames longer than the fixed scratch area.
    void PrepareScratch();

    // Throws "File "<path>" became shorter while it was read" when the file delivers fewer
    // bytes than it held when the reader was made (it was truncated in between). Bytes past the
    // file's size at opening (a header promising more) read as zeros. Always true otherwise.
    bool Read(FileReader& input, long long lengthInSamples, int numChannels, int** dest, unsigned long long n,
              unsigned long long start, CopyFunction copy, void const* context);

    int bytesPerFrame = 0;
    long long dataChunkStart = 0;

private:
    void readFrames(FileReader& input, long long available, int** dest, unsigned long long start, CopyFunction copy,
                    void const* context);

    void zeroFramesAfter(int** dest, long long from, long long to) const;

    static constexpr int tempBufferSize = 5760;
    int channels = 0;
    unsigned char tempBuffer[tempBufferSize] = {};
    std::vector<unsigned char> frameScratch; // one frame, when a frame exceeds tempBuffer
};

// Little- and big-endian numbers from a stream; missing bytes read as zero.
namespace AudioFileBytes
{
unsigned long long ReadLittleEndian(InputStream& input, int numBytes);
unsigned long long ReadBigEndian(InputStream& input, int numBytes);
// The little-endian 32-bit integer of four letters.
constexpr unsigned int FourCC(char const (&letters)[5]) noexcept
{
    return static_cast<unsigned int>(static_cast<unsigned char>(letters[0]))
         | static_cast<unsigned int>(static_cast<unsigned char>(letters[1])) << 8
         | static_cast<unsigned int>(static_cast<unsigned char>(letters[2])) << 16
         | static_cast<unsigned int>(static_cast<unsigned char>(letters[3])) << 24;
}
} // namespace AudioFileBytes

} // namespace zsp
