/*
 * Presents the newer library's MP3 decoder through the older reader interface. The constructor
 * opens the decoder, copies its format into the base class fields and then closes the base stream,
 * so ReadSamples goes to the decoder alone. Files of another type get null from the factory, while
 * an MP3 that yields no usable format makes the constructor throw.
 */
#include "audiofiles/ZorvoDspMP3FileReader.h"

#include <cstring>
#include <exception>

#include "audiofiles/ZspMP3FileReader.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

bool MP3FileReader::CanHandleThisFile(const String& path) { return TryToDetermineFileType(path) == "MP3 File"; }

std::unique_ptr<AudioFileReader> MP3FileReader::CreateReaderFor(const String& path) {
    if (!CanHandleThisFile(path)) return nullptr;
    return std::make_unique<MP3FileReader>(path);
}

MP3FileReader::MP3FileReader(const String& path) : AudioFileReader(path) {
    try {
        decoder_ = std::make_unique<zsp::MP3FileReader>(zsp::File(path.c_str()));
    } catch (const std::exception&) {
        // A decoder failure of any standard kind is folded into the one message below, so callers
        // need to catch just Exception.
        decoder_.reset();
    }
    if (decoder_ != nullptr) {
        usesFloatingPointData = true;
        bitsPerSample = 32;
        sampleRate = decoder_->GetSamplerate();
        numChannels = decoder_->GetNumChannels();
        lengthInSamples = std::int64_t(decoder_->GetLengthInSamples());
    }
    if (decoder_ == nullptr || !IsValid() || numChannels > 2)
        throw Exception(String("file ") + path + " is not a valid MP3 file", __FILE__, __LINE__, true, false);
    // The decoder has a stream of its own.
    input->Close();
}

MP3FileReader::~MP3FileReader() = default;

bool MP3FileReader::ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) {
    if (decoder_ == nullptr || destChannels[0] == nullptr) return false;
    int* channels[2] = {destChannels[0], numChannels == 2 ? destChannels[1] : nullptr};
    return decoder_->readSamples(channels, numSamples, startSampleInFile);
}

}  // namespace zorvodsp
}  // namespace legacy
