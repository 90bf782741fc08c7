// The header maxhost writes before the samples of a 32-bit float WAV file, laid out so that it can
// be completed in place at any time: a RIFF file while it holds less than 4 GiB, an RF64 file
// (EBU Tech 3306) beyond, in the same 94 bytes (the chunk that becomes "ds64" is "JUNK" until
// then). The format chunk is WAVE_FORMAT_IEEE_FLOAT with its 2-byte extension size (0), as sox
// writes it: sox warns about the 16-byte form libsndfile writes, and about any extensible float
// format chunk.
#pragma once

#include <array>
#include <cstdint>

namespace maxhost::wav {

constexpr std::size_t kHeaderBytes = 94;
constexpr std::uint32_t kBytesPerSample = 4;

// The RIFF form's sizes are 32-bit: the size after its first 8 bytes must fit them.
bool needsRf64(int channels, std::uint64_t frames);

// The whole header for `frames` frames of `channels` channels at `rate` Hz.
std::array<unsigned char, kHeaderBytes> floatHeader(int channels, std::uint32_t rate, std::uint64_t frames);

} // namespace maxhost::wav
