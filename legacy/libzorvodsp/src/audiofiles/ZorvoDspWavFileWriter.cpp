/*
 * Writes sample blocks to a WAV file behind a header that the constructor puts down first to hold
 * the place and that is written again at the end, when the length is known. Write interleaves the
 * channel buffers and raises the counters from which WriteHeader takes the sizes and the choice
 * between RIFF and RF64. The audio is not moved afterwards, so each header variant has to fill the
 * same 104 bytes.
 */
#include "audiofiles/ZorvoDspWavFileWriter.h"

#include <cstring>

namespace legacy {
namespace zorvodsp {

namespace {
// Sub-format GUIDs as stored (LE 32, LE 16, LE 16, 8 bytes).
constexpr unsigned char pcmSubFormat[16] = {1, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};
constexpr unsigned char floatSubFormat[16] = {3, 0, 0, 0, 0, 0, 0x10, 0, 0x80, 0, 0, 0xAA, 0, 0x38, 0x9B, 0x71};

// One speaker bit per channel: 55 is binary 110111, five bits for five channels, and 1599 has
// eight bits set. 0 assigns no speakers. The stereo case is reached only for RF64, as a plain
// two-channel file gets the short fmt chunk without a mask.
std::uint32_t channelMaskFor(std::uint32_t channels) {
    switch (channels) {
        case 2: return 3;
        case 5: return 55;
        case 6: return 63;
        case 7: return 1591;
        case 8: return 1599;
        default: return 0;
    }
}
}  // namespace

std::unique_ptr<AudioFileWriter> WavFileWriter::CreateWriterFor(const String& path, double sampleRate,
                                                                std::uint32_t numChannels,
                                                                std::uint32_t bitsPerSample, bool overwrite) {
    if (!prepareFile(path, sampleRate, String(sampleRate), bitsPerSample, overwrite)) return nullptr;
    return std::make_unique<WavFileWriter>(path, sampleRate, numChannels, bitsPerSample);
}

WavFileWriter::WavFileWriter(const String& path, double rate, std::uint32_t channels, std::uint32_t bits)
    : AudioFileWriter(path, rate, channels, bits) {
    WriteHeader();
    usesFloatingPointData = bits == 32;
}

WavFileWriter::~WavFileWriter() {
    if (!IsCompleted()) finishStream();
}

void WavFileWriter::finishStream() {
    // The pad byte has to go first, while the position is still at the end of the audio, because
    // WriteHeader moves it to the front.
    if (bytesWritten & 1) output->WriteByte(0);
    WriteHeader();
}

void WavFileWriter::WriteHeader() {
    const std::uint32_t bytesPerFrame = bitsPerSample * numChannels / 8;
    const std::uint64_t audioDataSize = std::uint64_t(bytesPerFrame) * std::uint64_t(lengthInSamples);
    isRF64_ = bytesWritten >= (std::uint64_t(1) << 32);
    const bool extensible = isRF64_ || numChannels > 2;
    // 96 is the 104 header bytes less the 8 of the first tag and its size field: 3 data bytes give
    // 3 + 1 + 96 = 100.
    const std::uint64_t riffSize = audioDataSize + (audioDataSize & 1) + 96;

    FileWriter& out = *output;
    out.SetPosition(headerPosition);
    out.Write(isRF64_ ? "RF64" : "RIFF", 4);
    out.WriteInt32LittleEndian(std::int32_t(isRF64_ ? 0xFFFFFFFFu : std::uint32_t(riffSize)));
    out.Write("WAVE", 4);
    if (isRF64_) {
        out.Write("ds64", 4);
        out.WriteInt32LittleEndian(28);
        out.WriteInt64LittleEndian(std::int64_t(riffSize));
        out.WriteInt64LittleEndian(std::int64_t(audioDataSize));
        out.WriteRepeatedByte(0, 12);
    } else {
        out.Write("JUNK", 4);
        // The JUNK and fmt payloads add up to 68 bytes either way, 28 + 40 or 52 + 16, so ds64 can
        // later take the place of JUNK without shifting the audio.
        out.WriteInt32LittleEndian(extensible ? 28 : 52);
        out.WriteRepeatedByte(0, extensible ? 28 : 52);
    }
    out.Write("fmt ", 4);
    out.WriteInt32LittleEndian(extensible ? 40 : 16);
    out.WriteUInt16LittleEndian(extensible ? 0xFFFE : (bitsPerSample < 32 ? 1 : 3));
    out.WriteUInt16LittleEndian(std::uint16_t(numChannels));
    out.WriteInt32LittleEndian(std::int32_t(std::uint32_t(sampleRate)));
    out.WriteInt32LittleEndian(std::int32_t(std::uint32_t(bytesPerFrame * sampleRate)));
    out.WriteUInt16LittleEndian(std::uint16_t(bytesPerFrame));
    out.WriteUInt16LittleEndian(std::uint16_t(bitsPerSample));
    if (extensible) {
        out.WriteUInt16LittleEndian(22);
        out.WriteUInt16LittleEndian(std::uint16_t(bitsPerSample));
        out.WriteInt32LittleEndian(std::int32_t(channelMaskFor(numChannels)));
        out.Write(bitsPerSample < 32 ? pcmSubFormat : floatSubFormat, 16);
    }
    out.Write("data", 4);
    out.WriteInt32LittleEndian(std::int32_t(isRF64_ ? 0xFFFFFFFFu : std::uint32_t(audioDataSize)));
}

bool WavFileWriter::Write(const int** channels, std::uint32_t numSamples) {
    if (writeFailed) return false;
    const std::uint32_t sampleBytes = bitsPerSample / 8;
    const std::uint64_t bytes = std::uint64_t(numSamples) * sampleBytes * numChannels;
    scratchBytes.resize(std::size_t(bytes));
    unsigned char* p = scratchBytes.data();
    for (std::uint32_t i = 0; i < numSamples; ++i)
        for (std::uint32_t c = 0; c < numChannels; ++c) {
            const std::uint32_t word = std::uint32_t(channels[c][i]);
            if (sampleBytes == 1) {
                *p++ = std::uint8_t((word >> 24) + 128);  // unsigned 8-bit samples
                continue;
            }
            // Samples fill their 32-bit word from the top, so the highest bytes are kept, lowest
            // of them first: at 16 bits 0x12345678 becomes 0x34, 0x12. At 32 bits the whole word
            // is stored, so floats arrive as their bit patterns.
            for (std::uint32_t b = 0; b < sampleBytes; ++b) *p++ = std::uint8_t(word >> (32 - 8 * sampleBytes + 8 * b));
        }
    if (!output->Write(scratchBytes.data(), std::size_t(bytes))) {
        // The failed block is not counted yet, so this header describes only the blocks before it.
        WriteHeader();
        writeFailed = true;
        return false;
    }
    bytesWritten += bytes;
    lengthInSamples += numSamples;
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
