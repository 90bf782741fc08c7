/*
 * Creates writers by file extension, feeds them from float buffers and puts the finished file
 * under its name. Output goes to a replacement file from the constructor on; it is committed once,
 * by Complete or else by the destructor, and only if no write failed. The format class supplies
 * Write and finishStream, and finishStream has to run before the output is closed, which is why
 * both Complete and the format's destructor call it.
 */
#include "audiofiles/ZorvoDspAudioFileWriter.h"

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstring>

#include "audiofiles/ZorvoDspAiffFileWriter.h"
#include "audiofiles/ZorvoDspWavFileWriter.h"
#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

namespace {
constexpr std::uint32_t kWriteBlockFrames = 8192;

// The caller passes its own message and line, so an exception names the overload that was used. A
// null result means an empty path or a refusal by the format's factory.
std::unique_ptr<AudioFileWriter> createByExtension(const String& path, double sampleRate, std::uint32_t numChannels,
                                                   std::uint32_t bits, bool overwrite, const char* unknownMessage,
                                                   int line) {
    if (path.IsEmpty()) return nullptr;
    if (AudioFilesManager::hasAiffExtension(path))
        return AiffFileWriter::CreateWriterFor(path, sampleRate, numChannels, bits, overwrite);
    if (AudioFilesManager::hasWavExtension(path))
        return WavFileWriter::CreateWriterFor(path, sampleRate, numChannels, bits, overwrite);
    if (AudioFilesManager::hasMP3Extension(path))
        throw Exception(String("MP3 encoding is not supported. Cannot write file : ") + path, __FILE__, line, true,
                        false);
    throw Exception(String(unknownMessage) + path, __FILE__, line, true, false);
}
}  // namespace

AudioFileWriter::AudioFileWriter(const String& path, double rate, std::uint32_t channels, std::uint32_t bits) {
    std::string refusal;
    if (!replacement_.Begin(path.ToStdString(), refusal)) throw Exception(String(refusal), __FILE__, __LINE__, true, false);
    // The output writes through replacement_, which is declared before it and so is destroyed
    // after it.
    output = std::make_unique<FileWriter>(replacement_);
    headerPosition = output->GetPosition();
    sampleRate = rate;
    numChannels = channels;
    bitsPerSample = bits;
}

AudioFileWriter::~AudioFileWriter() {
    // By now the format's destructor has finished the stream; a failure to put the file in place
    // goes unreported here.
    if (completed_) return;
    String ignored;
    putInPlace(ignored);
}

bool AudioFileWriter::putInPlace(String& error) {
    // Set before anything can fail, so that after a failed Complete the destructors neither write
    // to the closed output nor try the commit again.
    completed_ = true;
    output->Close();
    if (writeFailed || output->HasFailed()) {
        // A writer can fail without a system error code, as AIFF does at its size limit; EIO then
        // stands in for the reason.
        error = String(replacement_.Failure(output->FailureCode() != 0 ? output->FailureCode() : EIO));
        return false;
    }
    std::string reason;
    if (!replacement_.Commit(reason)) {
        error = String(reason);
        return false;
    }
    return true;
}

bool AudioFileWriter::Complete(String& error) {
    // A second call returns false even when the first one succeeded.
    if (completed_) {
        error = String("the file is complete already");
        return false;
    }
    finishStream();
    return putInPlace(error);
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::CreateWriterFor(const String& path, double sampleRate,
                                                                  std::uint32_t numChannels,
                                                                  std::uint32_t bitsPerSample, bool overwrite) {
    return createByExtension(path, sampleRate, numChannels, bitsPerSample, overwrite,
                             "Cannot determine file type : ", __LINE__);
}

std::unique_ptr<AudioFileWriter> AudioFileWriter::CreateWriterFor(const String& path, double sampleRate,
                                                                  std::uint32_t numChannels, bool overwrite) {
    return createByExtension(path, sampleRate, numChannels, 32, overwrite, "Unknown audio format for file : ",
                             __LINE__);
}

bool AudioFileWriter::IsSupportedSampleRate(double rate) {
    static constexpr double rates[] = {4410,  8820,  11025, 22050,  32000, 44100,
                                       48000, 88200, 96000, 176400, 192000};
    // Exact comparison works because whole rates like these are exact in a double; 44100.5 is
    // refused.
    return std::find(std::begin(rates), std::end(rates), rate) != std::end(rates);
}

bool AudioFileWriter::prepareFile(const String& path, double sampleRate, const String& rateText,
                                  std::uint32_t bits, bool overwrite) {
    // Depth and rate are checked before the file system is touched, so a bad value leaves no trace
    // there.
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32)
        throw Exception(String("Invalid bits depth : ") + String(bits), __FILE__, __LINE__, true, false);
    if (!IsSupportedSampleRate(sampleRate))
        throw Exception(String("Invalid samplerate : ") + rateText, __FILE__, __LINE__, true, false);
    // The folder must exist; the earlier file stays until the new one is complete.
    return File(path).PrepareForWriting(overwrite);
}

std::int32_t AudioFileWriter::FloatToWord(float x) {
    // NaN would pass both comparisons below and reach a cast that is undefined for it. The limits
    // are handled before scaling because 1.0 * 2^31 does not fit an int32; 0.5 gives 1073741824.
    if (std::isnan(x)) return 0;
    if (x <= -1.0f) return INT32_MIN;
    if (x >= 1.0f) return INT32_MAX;
    return std::int32_t(std::nearbyint(x * 2147483648.0f));
}

bool AudioFileWriter::WriteFromAudioBuffer(const AudioBuffer& source, std::uint32_t startInBuffer,
                                           std::uint32_t numSamples) {
    if (numSamples == 0) return true;
    // The source must hold what is asked of it.
    if (numChannels > source.GetNumChannels() || startInBuffer > source.GetNumFrames() ||
        numSamples > source.GetNumFrames() - startInBuffer)
        return false;
    // One entry more than there are channels, so the list ends with a null pointer.
    channelPointers_.assign(numChannels + 1, nullptr);
    if (usesFloatingPointData) {
        // Float writers take the buffer's own memory, in one call for the whole range; the blocks
        // below are for integer output only.
        for (std::uint32_t c = 0; c < numChannels; ++c)
            channelPointers_[c] = reinterpret_cast<const int*>(source.GetChannel(c) + startInBuffer);
        return Write(channelPointers_.data(), numSamples);
    }
    converted_.resize(std::size_t(numChannels) * kWriteBlockFrames);
    // Each channel owns a fixed stretch of 8192 words in converted_, so these pointers serve for
    // every block.
    for (std::uint32_t c = 0; c < numChannels; ++c) channelPointers_[c] = converted_.data() + c * kWriteBlockFrames;
    bool ok = true;
    for (std::uint32_t done = 0; done < numSamples;) {
        // 20000 frames go out as 8192, 8192 and 3616.
        const std::uint32_t n = std::min(kWriteBlockFrames, numSamples - done);
        for (std::uint32_t c = 0; c < numChannels; ++c) {
            const float* in = source.GetChannel(c) + startInBuffer + done;
            std::int32_t* out = converted_.data() + std::size_t(c) * kWriteBlockFrames;
            for (std::uint32_t i = 0; i < n; ++i) out[i] = FloatToWord(in[i]);
        }
        // Write stands first so that it is called for each block, and one failure keeps the result
        // false.
        ok = Write(channelPointers_.data(), n) && ok;
        done += n;
    }
    return ok;
}

}  // namespace zorvodsp
}  // namespace legacy
