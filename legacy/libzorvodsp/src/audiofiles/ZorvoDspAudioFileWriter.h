#pragma once
// The writer interface of the older library's sound files (AIFF and WAV) and its factories. A
// writer writes its header when made, appends frames with Write and completes the header when it
// is completed or destroyed. The file is written beside its name and moved over it only then,
// whole (the earlier file goes to the trash); a writer whose writes failed leaves the earlier
// file, or nothing, at the name. Main thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "audiofiles/ZorvoDspAudioFileReader.h"
#include "files/ZorvoDspFileWriter.h"

namespace legacy {
namespace zorvodsp {

class AudioFileWriter : public AudioFilesManager {
public:
    ~AudioFileWriter() override;
    AudioFileWriter(const AudioFileWriter&) = delete;
    AudioFileWriter& operator=(const AudioFileWriter&) = delete;

    // numChannels arrays of numSamples 32-bit words (left-justified integers, or float bits for a
    // 32-bit WAV writer). False once a write has failed.
    virtual bool Write(const int** channels, std::uint32_t numSamples) = 0;
    virtual void WriteHeader() = 0;

    // Null for an empty path or a folder that cannot be made; the type comes from the extension.
    // Throws "Invalid bits depth : ", "Invalid samplerate : ", "MP3 encoding is not supported.
    // Cannot write file : ", "Cannot determine file type : " and the file layer's messages.
    static std::unique_ptr<AudioFileWriter> CreateWriterFor(const String& path, double sampleRate,
                                                            std::uint32_t numChannels, std::uint32_t bitsPerSample,
                                                            bool overwrite);
    // 32-bit samples; an unknown extension gives "Unknown audio format for file : ".
    static std::unique_ptr<AudioFileWriter> CreateWriterFor(const String& path, double sampleRate,
                                                            std::uint32_t numChannels, bool overwrite);
    static bool IsSupportedSampleRate(double rate);

    // Completes the file (final header) and puts it in place; false with the reason (the file and
    // the system's words) when it cannot be, nothing then left of it. The destructor does the
    // same without a report.
    bool Complete(String& error);

    // numChannels channels of source from startInBuffer on, in blocks of 8192 frames.
    bool WriteFromAudioBuffer(const AudioBuffer& source, std::uint32_t startInBuffer, std::uint32_t numSamples);

    // Float to a left-justified 32-bit word: -1 and below to the lowest, 1 and above to the
    // highest, NaN to 0, otherwise x * 2^31 rounded to the nearest (ties to even).
    static std::int32_t FloatToWord(float x);

protected:
    AudioFileWriter(const String& path, double sampleRate, std::uint32_t numChannels, std::uint32_t bitsPerSample);
    // Checks of the format factories: bit depth, rate (formatted by rateText), the file itself.
    static bool prepareFile(const String& path, double sampleRate, const String& rateText,
                            std::uint32_t bitsPerSample, bool overwrite);

    // The pad byte and the final header, once (the formats' destructors call it too).
    virtual void finishStream() = 0;
    bool IsCompleted() const { return completed_; }

    outside::Replacement replacement_;
    std::unique_ptr<FileWriter> output;
    std::uint64_t bytesWritten = 0;
    bool writeFailed = false;
    std::uint64_t headerPosition = 0;
    std::vector<unsigned char> scratchBytes;

private:
    bool putInPlace(String& error);

    bool completed_ = false;
    std::vector<const int*> channelPointers_;
    std::vector<std::int32_t> converted_;
};

}  // namespace zorvodsp
}  // namespace legacy
