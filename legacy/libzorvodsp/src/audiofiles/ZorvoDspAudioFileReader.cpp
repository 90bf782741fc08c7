/*
 * Picks a format reader for a path and delivers its samples as floats. The factory looks at the
 * first four bytes, then at the extension, builds the matching reader and hands it out only if its
 * header gave a usable format. Read points the format's ReadSamples at the float buffer's own
 * memory and converts integer words there; ReadChannel goes through Read and a scratch buffer.
 * InterleavedFrames does the block-wise file access and zero filling for formats that store plain
 * frames.
 */
#include "audiofiles/ZorvoDspAudioFileReader.h"

#include <algorithm>
#include <cstring>

#include "audiofiles/ZorvoDspAiffFileReader.h"
#include "audiofiles/ZorvoDspMP3FileReader.h"
#include "audiofiles/ZorvoDspWavFileReader.h"
#include "files/ZorvoDspFile.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

bool AudioFilesManager::hasAiffExtension(const String& path) { return File::HasExtension(path, "aiff aif"); }
bool AudioFilesManager::hasWavExtension(const String& path) { return File::HasExtension(path, "wav bwf"); }
bool AudioFilesManager::hasMP3Extension(const String& path) { return File::HasExtension(path, "mp3"); }

String AudioFilesManager::TryToDetermineFileType(const String& path) {
    std::uint32_t magic = 0;
    {
        // The inner scope closes this reader before a format reader opens the same path.
        FileReader stream(path);
        magic = stream.ReadUInt32LittleEndian();
    }
    auto code = [](const char (&letters)[5]) {
        // The first letter lands in the lowest byte, to match the little-endian read: "FORM"
        // becomes 0x4D524F46.
        return std::uint32_t(std::uint8_t(letters[0])) | std::uint32_t(std::uint8_t(letters[1])) << 8 |
               std::uint32_t(std::uint8_t(letters[2])) << 16 | std::uint32_t(std::uint8_t(letters[3])) << 24;
    };
    // Content wins over the name: a RIFF file called take.aiff is read as WAV.
    if (magic == code("FORM")) return "AIFF File";
    if (magic == code("RIFF") || magic == code("RF64")) return "WAV File";
    if (hasAiffExtension(path)) return "AIFF File";
    if (hasWavExtension(path)) return "WAV File";
    if (hasMP3Extension(path)) return "MP3 File";
    return "unknown";
}

AudioFileReader::AudioFileReader(const String& path) : input(std::make_unique<FileReader>(path)) {}

AudioFileReader::~AudioFileReader() = default;

std::unique_ptr<AudioFileReader> AudioFileReader::CreateReaderFor(const String& path) {
    if (path.IsEmpty()) return nullptr;
    // Nothing there is "missing"; whatever else cannot be read (a folder, a fifo, a device, a
    // file beyond the limit) is refused by the file reader with the outside-file gate's reason.
    if (File(path).IsAbsent())
        throw Exception(String("file ") + path + " does not exist", __FILE__, __LINE__, true, false);
    const String type = TryToDetermineFileType(path);
    std::unique_ptr<AudioFileReader> reader;
    if (type == "AIFF File")
        reader = AiffFileReader::CreateReaderFor(path);
    else if (type == "WAV File")
        reader = WavFileReader::CreateReaderFor(path);
    else if (type == "MP3 File")
        reader = MP3FileReader::CreateReaderFor(path);
    // An unknown type leaves reader null and ends here too, so only an empty path makes this
    // function return null.
    if (reader == nullptr || !reader->IsValid())
        throw Exception(String("file ") + path + " is not a valid audio file", __FILE__, __LINE__, true, false);
    return reader;
}

AudioFileInfo AudioFileReader::GetInfo() const {
    AudioFileInfo info;
    info.sampleRate = sampleRate;
    info.bitsPerSample = bitsPerSample;
    info.lengthInSamples = lengthInSamples;
    info.numChannels = numChannels;
    info.usesFloatingPointData = usesFloatingPointData;
    info.formatName = GetFormatName();
    info.isRF64 = IsRF64();
    return info;
}

bool AudioFileReader::IsValid() const {
    // The length is not checked: a file of zero frames counts as valid.
    return GetFormatName() != "unknown" && sampleRate > 0.0 && bitsPerSample != 0 && numChannels != 0;
}

bool AudioFileReader::Read(AudioBuffer& dest, std::uint64_t startInBuffer, std::uint64_t numSamples,
                           std::uint64_t startSampleInFile) {
    if (numSamples == 0) return true;
    // Compared by subtraction, because startInBuffer + numSamples could wrap around.
    if (startInBuffer > dest.GetNumFrames() || numSamples > dest.GetNumFrames() - startInBuffer) return false;
    if (numChannels > dest.GetNumChannels()) return false;
    if (channelPointers.size() < numChannels) channelPointers.resize(numChannels);
    // The float channels double as storage for the 32-bit words. Float files are finished once
    // ReadSamples returns; integer files are converted in the same memory.
    for (std::uint32_t c = 0; c < numChannels; ++c)
        channelPointers[c] = reinterpret_cast<int*>(dest.GetChannel(c) + startInBuffer);
    if (!ReadSamples(channelPointers.data(), numSamples, startSampleInFile)) return false;
    if (!usesFloatingPointData) ConvertToFloat(channelPointers.data(), numChannels, numSamples);
    return true;
}

bool AudioFileReader::ReadChannel(AudioBuffer& dest, std::uint32_t destChannel, std::uint64_t destStart,
                                  std::uint64_t numSamples, std::uint32_t sourceChannel,
                                  std::uint64_t startSampleInFile) {
    if (destChannel >= dest.GetNumChannels() || sourceChannel >= numChannels) return false;
    if (destStart > dest.GetNumFrames() || numSamples > dest.GetNumFrames() - destStart) return false;
    // Read needs room for every channel of the file, so scratch gets them all although one is
    // copied. The range check above must come first, as the frame numbers are narrowed to 32 bits
    // from here on.
    scratch.Resize(numChannels, std::uint32_t(numSamples));
    if (!Read(scratch, 0, numSamples, startSampleInFile)) return false;
    dest.CopyChannelFrom(destChannel, std::uint32_t(destStart), scratch, sourceChannel, 0, 1.0f);
    return true;
}

void AudioFileReader::ConvertToFloat(int* const* channels, std::uint32_t count, std::uint64_t numSamples) {
    constexpr float scale = 1.0f / 2147483648.0f;
    for (std::uint32_t c = 0; c < count; ++c) {
        unsigned char* bytes = reinterpret_cast<unsigned char*>(channels[c]);
        for (std::uint64_t i = 0; i < numSamples; ++i) {
            std::int32_t word;
            // memcpy lets the same four bytes be read as an integer and stored as a float without
            // breaking the aliasing rules. 0x40000000 becomes 0.5 and the lowest word -1.0; the
            // highest word rounds up to 1.0.
            std::memcpy(&word, bytes + i * 4, 4);
            const float value = float(word) * scale;
            std::memcpy(bytes + i * 4, &value, 4);
        }
    }
}

void InterleavedFrames::Prepare(std::uint32_t frameBytes, std::uint64_t dataStart) {
    bytesPerFrame = frameBytes;
    dataChunkStart = dataStart;
    // Sized here so that Read does not have to allocate for wide frames.
    if (bytesPerFrame > transferBytes) wideFrame_.assign(bytesPerFrame, 0);
}

void InterleavedFrames::Read(FileReader& input, std::int64_t lengthInSamples, std::uint32_t numChannels, int** dest,
                             std::uint64_t numSamples, std::uint64_t startSampleInFile, Convert convert,
                             const void* context) {
    // With 1000 frames in the file, a start of 900 and 256 wanted, 100 are read and 156 zeroed. A
    // negative length counts as empty, and a start at or past the end gives 0 instead of wrapping
    // around.
    const std::uint64_t length = lengthInSamples > 0 ? std::uint64_t(lengthInSamples) : 0;
    std::uint64_t available = startSampleInFile < length ? length - startSampleInFile : 0;
    available = std::min(available, numSamples);
    if (available > 0 && bytesPerFrame > 0) {
        input.SetPosition(std::int64_t(dataChunkStart + startSampleInFile * bytesPerFrame));
        const bool wide = bytesPerFrame > transferBytes;
        unsigned char* block = wide ? wideFrame_.data() : transfer_;
        // Blocks hold whole frames only: 960 stereo 24-bit frames of 6 bytes fill one exactly,
        // while of 14-byte frames 411 fit and 6 bytes stay unused.
        const std::uint64_t framesPerBlock = wide ? 1 : transferBytes / bytesPerFrame;
        for (std::uint64_t done = 0; done < available;) {
            const std::uint64_t n = std::min(framesPerBlock, available - done);
            const std::uint32_t bytes = std::uint32_t(n * bytesPerFrame);
            const std::uint64_t got = input.Read(block, bytes);
            // After a short read the rest is zeroed, or convert would see bytes left from the
            // block before.
            if (got < bytes) std::memset(block + got, 0, bytes - got);
            // The dest pointers stay fixed and done is the offset into them; convert must itself
            // skip null entries.
            convert(context, dest, done, block, n);
            done += n;
        }
    }
    if (available < numSamples)
        for (std::uint32_t c = 0; c < numChannels; ++c)
            if (dest[c] != nullptr)
                std::memset(dest[c] + available, 0, std::size_t(numSamples - available) * sizeof(int));
}

bool IsReadableLayout(std::int64_t channels, std::int64_t bits, bool floatingPoint, std::int64_t frameBytes,
                      std::uint64_t dataStart, std::uint64_t dataBytes, std::uint64_t fileSize) {
    if (channels <= 0 || channels > 65535) return false;
    if (bits != 8 && bits != 16 && bits != 24 && bits != 32) return false;
    if (floatingPoint && bits != 32) return false;
    // Stereo 24-bit must give 6 bytes; samples padded to 4 bytes each, a frame of 8, are refused.
    // The channel limit above keeps the product small.
    if (frameBytes != channels * (bits / 8)) return false;
    // The first comparison keeps the subtraction in the second from wrapping around.
    return dataStart <= fileSize && dataBytes <= fileSize - dataStart;
}

}  // namespace zorvodsp
}  // namespace legacy
