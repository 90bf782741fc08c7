/*
 * Reads the header of a RIFF or RF64 wave file once, in the constructor, and later delivers
 * samples from the data chunk. readHeader walks the chunks, stores the sample format and the place
 * of the data, and checks them before frames_ is prepared; a false result or a failed IsValid
 * makes the constructor throw. ReadSamples depends on that: it hands the stored layout to frames_
 * together with convertWavFrames, which does the conversion.
 */
#include "audiofiles/ZorvoDspWavFileReader.h"

#include <cstring>

#include "audiofiles/ZspWavFileReader.h"
#include "math/ZorvoDspExceptions.h"

namespace legacy {
namespace zorvodsp {

namespace {
// The first letter goes into the lowest byte, to match a little-endian read of the file: "RIFF"
// becomes 0x46464952.
constexpr std::uint32_t wavCode(const char (&letters)[5]) {
    return std::uint32_t(std::uint8_t(letters[0])) | std::uint32_t(std::uint8_t(letters[1])) << 8 |
           std::uint32_t(std::uint8_t(letters[2])) << 16 | std::uint32_t(std::uint8_t(letters[3])) << 24;
}

// Sub-format GUIDs as stored (LE 32, LE 16, LE 16, 8 bytes).
constexpr unsigned char floatGuid[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr unsigned char pcmGuid[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr unsigned char bformatPcmGuid[16] = {1, 0, 0, 0, 0x21, 0x07, 0xD3, 0x11,
                                              0x86, 0x44, 0xC8, 0xC1, 0xCA, 0, 0, 0};

struct WavLayout {
    std::uint32_t bits;
    std::uint32_t channels;
    bool isFloat;
};

// The sample conversion is the newer library's (same left-justified words).
void convertWavFrames(const void* context, int** dest, std::uint64_t destOffset, const void* source,
                      std::uint64_t numFrames) {
    const auto& layout = *static_cast<const WavLayout*>(context);
    zsp::WavFileReader::copySampleData(layout.bits, layout.isFloat, dest, (long long)destOffset, layout.channels,
                                       source, layout.channels, (long long)numFrames);
}
}  // namespace

bool WavFileReader::CanHandleThisFile(const String& path) { return TryToDetermineFileType(path) == "WAV File"; }

std::unique_ptr<AudioFileReader> WavFileReader::CreateReaderFor(const String& path) {
    if (!CanHandleThisFile(path)) return nullptr;
    return std::make_unique<WavFileReader>(path);
}

WavFileReader::WavFileReader(const String& path) : AudioFileReader(path) {
    if (!readHeader() || !IsValid())
        throw Exception(String("file ") + path + " is not a valid WAV file", __FILE__, __LINE__, true, false);
}

WavFileReader::~WavFileReader() = default;

// Parses the header; false when a field is not one the reader can use safely (channel count,
// sample format, data outside the file, RF64 without "ds64").
bool WavFileReader::readHeader() {
    FileReader& in = *input;
    std::uint64_t end = 0;
    const std::uint32_t magic = in.ReadUInt32LittleEndian();
    if (magic == wavCode("RF64")) {
        in.Skip(4);
        isRF64_ = true;
    } else if (magic == wavCode("RIFF")) {
        const std::uint32_t riffSize = in.ReadUInt32LittleEndian();
        // The position is 8 here, so a size field of 48 puts the end at 56; the size does not
        // count the first 8 bytes.
        end = in.GetPosition() + riffSize;
    } else {
        return false;
    }
    if (in.ReadUInt32LittleEndian() != wavCode("WAVE")) return false;

    std::uint64_t dataLength = 0;
    if (isRF64_) {
        if (in.ReadUInt32LittleEndian() != wavCode("ds64")) return false;
        const std::uint32_t size = in.ReadUInt32LittleEndian();
        // 28 bytes are the two sizes read below, an 8-byte sample count and a 4-byte table length.
        // The jump to ds64End skips what is not read, a table included.
        if (size < 28) return false;
        const std::uint64_t ds64End = in.GetPosition() + size + (size & 1);
        end = 8 + in.ReadUInt64LittleEndian();
        dataLength = in.ReadUInt64LittleEndian();
        in.SetPosition(std::int64_t(ds64End));
    }

    std::int64_t channels = 0, bits = 0, frameBytes = 0;
    bool seenFormat = false, seenData = false;
    while (in.GetPosition() < end && !in.IsExhausted()) {
        const std::uint32_t code = in.ReadUInt32LittleEndian();
        const std::uint32_t size = in.ReadUInt32LittleEndian();
        // Chunks start at even offsets: a size of 5 moves on by 6.
        const std::uint64_t chunkEnd = in.GetPosition() + size + (size & 1);
        if (code == wavCode("fmt ")) {
            seenFormat = true;
            const std::uint16_t tag = in.ReadUInt16LittleEndian();
            // Taken as signed, so 0xFFFE is -2 and the frame size turns negative, which the check
            // after the loop refuses.
            channels = std::int16_t(in.ReadUInt16LittleEndian());
            const std::int32_t rate = std::int32_t(in.ReadUInt32LittleEndian());
            const std::uint32_t bytesPerSecond = in.ReadUInt32LittleEndian();
            in.Skip(2);
            bits = std::int16_t(in.ReadUInt16LittleEndian());
            sampleRate = double(rate);
            frameBytes = channels * (bits / 8);
            if (bits <= 0 || bits > 64) {
                // Some writers leave the sample size out: take it from the byte rate.
                frameBytes = rate > 0 && channels > 0 ? std::int64_t(bytesPerSecond / std::uint32_t(rate)) : 0;
                bits = channels > 0 ? frameBytes * 8 / channels : 0;
            }
            if (tag == 3) {
                usesFloatingPointData = true;
            } else if (tag == 0xFFFE) {
                if (size < 40) return false;
                in.Skip(4);
                in.ReadUInt32LittleEndian();  // channel mask
                unsigned char guid[16] = {};
                if (in.Read(guid, 16) < 16) return false;
                if (std::memcmp(guid, floatGuid, 16) == 0)
                    usesFloatingPointData = true;
                else if (std::memcmp(guid, pcmGuid, 16) != 0 && std::memcmp(guid, bformatPcmGuid, 16) != 0)
                    return false;
            } else if (tag != 1) {
                return false;
            }
        } else if (code == wavCode("data")) {
            seenData = true;
            // In RF64 the length comes from the 64-bit field of ds64, as a 32-bit size may be too
            // small for it.
            if (!isRF64_) dataLength = size;
            frames_.dataChunkStart = in.GetPosition();
        } else if (code == wavCode("bext") || code == wavCode("smpl") || code == wavCode("inst") ||
                   code == wavCode("INST") || code == wavCode("cue ") || code == wavCode("LIST") ||
                   code == wavCode("axml") || code == wavCode("acid")) {
        } else if (chunkEnd <= in.GetPosition()) {
            // An unlisted chunk of size 0 ends the walk, while a listed one may be empty.
            break;
        }
        // Set from the chunk's own size, so it does not matter how much of the body was read.
        in.SetPosition(std::int64_t(chunkEnd));
    }
    if (!seenFormat || !seenData || frameBytes <= 0) return false;
    // frameBytes is above zero by now, so the division is defined; a last partial frame is
    // dropped, 7 bytes at 2 a frame giving 3.
    lengthInSamples = std::int64_t(dataLength / std::uint64_t(frameBytes));
    if (!IsReadableLayout(channels, bits, usesFloatingPointData, frameBytes, frames_.dataChunkStart, dataLength,
                          in.GetSize()))
        return false;
    // Narrowed to unsigned after the layout check, because a negative count would otherwise turn
    // into a huge one.
    numChannels = std::uint32_t(channels);
    bitsPerSample = std::uint32_t(bits);
    frames_.Prepare(std::uint32_t(frameBytes), frames_.dataChunkStart);
    return true;
}

bool WavFileReader::ReadSamples(int** destChannels, std::uint64_t numSamples, std::uint64_t startSampleInFile) {
    const WavLayout layout{bitsPerSample, numChannels, usesFloatingPointData};
    frames_.Read(*input, lengthInSamples, numChannels, destChannels, numSamples, startSampleInFile,
                 convertWavFrames, &layout);
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
