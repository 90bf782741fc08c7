#pragma once
// Sound files of the older library: the common base of readers and writers (type detection from
// the first bytes and the extension), the reader interface with its factory, and the conversion of
// the readers' 32-bit words into float buffers. Readers and writers run on the main thread, one
// thread per object, never on the audio thread.
//
// Between a reader and its caller every sample is one 32-bit word: an integer sample
// left-justified (full scale +-2^31), or the bits of a 32-bit float when usesFloatingPointData.

#include <cstdint>
#include <memory>
#include <vector>

#include "files/ZorvoDspFileReader.h"
#include "text/ZorvoDspString.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace zorvodsp {

struct AudioFileInfo {
    double sampleRate = 0.0;
    std::uint32_t bitsPerSample = 0;
    std::int64_t lengthInSamples = 0;
    std::uint32_t numChannels = 0;
    bool usesFloatingPointData = false;
    String formatName = "unknown";
    bool isRF64 = false;
};

class AudioFilesManager {
public:
    virtual bool IsRF64() const { return false; }
    virtual String GetFormatName() const = 0;
    virtual String GetDefaultFileExtensionForThisFormat() const = 0;
    virtual ~AudioFilesManager() = default;

    double GetSampleRate() const { return sampleRate; }
    std::uint32_t GetBitsPerSample() const { return bitsPerSample; }
    std::uint32_t GetNumChannels() const { return numChannels; }
    std::int64_t GetLengthInSamples() const { return lengthInSamples; }
    bool UsesFloatingPointData() const { return usesFloatingPointData; }

    static bool hasAiffExtension(const String& path);  // ".aiff", ".aif"
    static bool hasWavExtension(const String& path);   // ".wav", ".bwf"
    static bool hasMP3Extension(const String& path);   // ".mp3"
    // "AIFF File" for the first bytes "FORM", "WAV File" for "RIFF" or "RF64"; otherwise by the
    // extension ("AIFF File", "WAV File", "MP3 File"), else "unknown". Throws when the file
    // cannot be opened.
    static String TryToDetermineFileType(const String& path);

protected:
    AudioFilesManager() = default;

    double sampleRate = 0.0;
    std::uint32_t bitsPerSample = 0;
    std::uint32_t numChannels = 0;
    bool usesFloatingPointData = false;
    std::int64_t lengthInSamples = 0;
};

class AudioFileReader : public AudioFilesManager {
public:
    ~AudioFileReader() override;
    AudioFileReader(const AudioFileReader&) = delete;
    AudioFileReader& operator=(const AudioFileReader&) = delete;

    // Fills numSamples words of each non-null destChannels entry (numChannels of them) from frame
    // startSampleInFile on; frames past the end arrive as zeros.
    virtual bool ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) = 0;

    // Null for an empty path. Throws "file <path> does not exist" when nothing is there, the
    // outside-file gate's reason for a file it refuses (a folder, a fifo, a device, a link loop:
    // "\"PATH\" is a folder, not a file"), "file <path> is not a valid audio file", or the
    // format's own " is not a valid ..." message for a corrupt header.
    static std::unique_ptr<AudioFileReader> CreateReaderFor(const String& path);

    AudioFileInfo GetInfo() const;
    bool IsValid() const;

    // Frames into dest's channels 0 .. numChannels-1 from startInBuffer on, as floats. False when
    // the range does not fit dest or dest has fewer channels than the file.
    bool Read(AudioBuffer& dest, std::uint64_t startInBuffer, std::uint64_t numSamples,
              std::uint64_t startSampleInFile);
    // One file channel into one channel of dest.
    bool ReadChannel(AudioBuffer& dest, std::uint32_t destChannel, std::uint64_t destStart,
                     std::uint64_t numSamples, std::uint32_t sourceChannel, std::uint64_t startSampleInFile);

    // Left-justified integer words to float in place (word x 2^-31).
    static void ConvertToFloat(int* const* channels, std::uint32_t numChannels, std::uint64_t numSamples);

protected:
    explicit AudioFileReader(const String& path);

    std::unique_ptr<FileReader> input;
    AudioBuffer scratch{1, 512, true};
    std::vector<int*> channelPointers;
};

// The framed reading shared by the uncompressed readers: interleaved frames of bytesPerFrame
// bytes from dataChunkStart on, moved through a fixed transfer block (a frame wider than the
// block goes through a one-frame scratch sized at open), converted by the format's function.
class InterleavedFrames {
public:
    using Convert = void (*)(const void* context, int** dest, std::uint64_t destOffset, const void* source,
                             std::uint64_t numFrames);

    void Prepare(std::uint32_t frameBytes, std::uint64_t dataStart);
    void Read(FileReader& input, std::int64_t lengthInSamples, std::uint32_t numChannels, int** dest,
              std::uint64_t numSamples, std::uint64_t startSampleInFile, Convert convert, const void* context);

    std::uint32_t bytesPerFrame = 0;
    std::uint64_t dataChunkStart = 0;

private:
    static constexpr std::uint32_t transferBytes = 5760;
    unsigned char transfer_[transferBytes] = {};
    std::vector<unsigned char> wideFrame_;
};

// Checks shared by the AIFF and WAV readers once the header is parsed: channel count positive,
// a sample format the readers convert (8, 16, 24 or 32-bit integers, 32-bit floats), the frame
// size that format gives, and the sample data inside the file.
bool IsReadableLayout(std::int64_t numChannels, std::int64_t bitsPerSample, bool floatingPoint,
                      std::int64_t bytesPerFrame, std::uint64_t dataStart, std::uint64_t dataBytes,
                      std::uint64_t fileSize);

}  // namespace zorvodsp
}  // namespace legacy
