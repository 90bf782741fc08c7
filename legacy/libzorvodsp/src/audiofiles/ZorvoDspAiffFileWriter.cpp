/*
 * Stores 32-bit words as big-endian AIFF samples behind a header that is written more than once.
 * The constructor lays down a header for zero frames, Write appends blocks and counts frames and
 * bytes, and the closing step pads the data and rewrites the header with the final counts. After a
 * failed write no more data is taken, since rewriting the header has moved the output position
 * back to the start of the samples.
 */
#include "audiofiles/ZorvoDspAiffFileWriter.h"

#include <cstring>

namespace legacy {
namespace zorvodsp {

std::unique_ptr<AudioFileWriter> AiffFileWriter::CreateWriterFor(const String& path, double sampleRate,
                                                                 std::uint32_t numChannels,
                                                                 std::uint32_t bitsPerSample, bool overwrite) {
    if (!prepareFile(path, sampleRate, String(float(sampleRate)), bitsPerSample, overwrite)) return nullptr;
    return std::make_unique<AiffFileWriter>(path, sampleRate, numChannels, bitsPerSample);
}

AiffFileWriter::AiffFileWriter(const String& path, double rate, std::uint32_t channels, std::uint32_t bits)
    : AudioFileWriter(path, rate, channels, bits) {
    WriteHeader();
}

AiffFileWriter::~AiffFileWriter() {
    // The base destructor cannot call finishStream, as this class is already gone by then; it only
    // puts the finished file in place.
    if (!IsCompleted()) finishStream();
}

void AiffFileWriter::finishStream() {
    // The pad byte goes first, while the output still stands at the end of the samples;
    // WriteHeader moves it away.
    if (bytesWritten & 1) output->WriteByte(0);
    WriteHeader();
}

void AiffFileWriter::EncodeSampleRate(double rate, unsigned char bytes[10]) {
    std::memset(bytes, 0, 10);
    if (rate <= 1.0) {
        bytes[0] = 0x3F;
        bytes[1] = 0xFF;
        bytes[2] = 0x80;
        return;
    }
    bytes[0] = 0x40;
    if (rate >= 1073741824.0) {
        bytes[1] = 0x1D;
        return;
    }
    // Fractions of a hertz are dropped. For 44100 the highest set bit is 15, so i stops at 15, the
    // low exponent byte is 14 and the shift by 16 gives the mantissa AC 44 00 00.
    const std::uint32_t n = std::uint32_t(rate);
    int i = 0;
    while (i < 30 && (n & (std::uint32_t(1) << (30 - i))) == 0) ++i;
    bytes[1] = std::uint8_t(29 - i);
    const std::uint32_t mantissa = n << (i + 1);
    bytes[2] = std::uint8_t(mantissa >> 24);
    bytes[3] = std::uint8_t(mantissa >> 16);
    bytes[4] = std::uint8_t(mantissa >> 8);
    bytes[5] = std::uint8_t(mantissa);
}

void AiffFileWriter::WriteHeader() {
    std::uint32_t audioBytes = std::uint32_t(lengthInSamples) * ((bitsPerSample * numChannels) / 8);
    audioBytes += audioBytes & 1;
    unsigned char rate[10];
    EncodeSampleRate(sampleRate, rate);
    FileWriter& out = *output;
    out.SetPosition(headerPosition);
    out.Write("FORM", 4);
    // 46 covers the form type (4), the COMM chunk (26) and the SSND chunk's header, offset and
    // block size (16).
    out.WriteInt32BigEndian(std::int32_t(audioBytes + 46));
    out.Write("AIFFCOMM", 8);
    out.WriteInt32BigEndian(18);
    out.WriteUInt16BigEndian(std::uint16_t(numChannels));
    out.WriteInt32BigEndian(std::int32_t(std::uint32_t(lengthInSamples)));
    out.WriteUInt16BigEndian(std::uint16_t(bitsPerSample));
    out.Write(rate, 10);
    out.Write("SSND", 4);
    out.WriteInt32BigEndian(std::int32_t(audioBytes + 8));
    out.WriteInt32BigEndian(0);
    out.WriteInt32BigEndian(0);
}

bool AiffFileWriter::Write(const int** channels, std::uint32_t numSamples) {
    if (writeFailed) return false;
    const std::uint32_t sampleBytes = bitsPerSample / 8;
    const std::uint64_t bytes = std::uint64_t(numSamples) * sampleBytes * numChannels;
    // Sizes of AIFF are 32-bit: the data stops growing below 0xFFF00000 bytes.
    if (bytesWritten + bytes >= 0xFFF00000u) {
        WriteHeader();
        writeFailed = true;
        return false;
    }
    scratchBytes.resize(std::size_t(bytes));
    unsigned char* p = scratchBytes.data();
    for (std::uint32_t i = 0; i < numSamples; ++i)
        for (std::uint32_t c = 0; c < numChannels; ++c) {
            // At 16 bits 0x12345678 is stored as 12 34: the low bytes are cut off, not rounded.
            const std::uint32_t word = std::uint32_t(channels[c][i]);
            for (std::uint32_t b = 0; b < sampleBytes; ++b) *p++ = std::uint8_t(word >> (24 - 8 * b));
        }
    if (!output->Write(scratchBytes.data(), std::size_t(bytes))) {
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
