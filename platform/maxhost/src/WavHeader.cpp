/*
 * Builds the 94-byte WAV header in memory. floatHeader works out the sizes, asks needsRf64 which
 * form they need, then appends the fields in file order through a Bytes cursor over the result
 * array. Both forms keep each field at the same offset, so a later header can overwrite an earlier
 * one.
 */
#include "WavHeader.h"

#include <cstring>
#include <limits>

namespace maxhost::wav {

namespace {

constexpr std::uint32_t kUnknown32 = std::numeric_limits<std::uint32_t>::max(); // "see ds64"

class Bytes {
public:
  explicit Bytes(std::array<unsigned char, kHeaderBytes>& out) : out_(out) {}
  void tag(const char (&four)[5]) { put(four, 4); }
  void u16(std::uint32_t v) { little(v, 2); }
  void u32(std::uint32_t v) { little(v, 4); }
  void u64(std::uint64_t v) { little(v, 8); }
  std::size_t at() const { return at_; }

private:
  void put(const void* data, std::size_t n) {
    std::memcpy(out_.data() + at_, data, n);
    at_ += n;
  }
  void little(std::uint64_t v, int n) {
    // Shifting puts the low byte first whatever the host's byte order: 48000 (0xBB80) as u32
    // becomes 80 BB 00 00.
    for (int i = 0; i < n; ++i) out_[at_++] = static_cast<unsigned char>(v >> (8 * i));
  }
  std::array<unsigned char, kHeaderBytes>& out_;
  std::size_t at_ = 0;
};

std::uint64_t dataBytes(int channels, std::uint64_t frames) {
  return frames * std::uint64_t(channels) * kBytesPerSample;
}

} // namespace

bool needsRf64(int channels, std::uint64_t frames) {
  // In mono, 1073741802 frames give 86 + 4294967208 = 4294967294, which fits; one frame more gives
  // 4294967298 and needs RF64.
  return kHeaderBytes - 8 + dataBytes(channels, frames) > kUnknown32;
}

std::array<unsigned char, kHeaderBytes> floatHeader(int channels, std::uint32_t rate, std::uint64_t frames) {
  std::array<unsigned char, kHeaderBytes> header{};
  Bytes b(header);
  const std::uint64_t data = dataBytes(channels, frames);
  const std::uint64_t riff = kHeaderBytes - 8 + data;
  const bool rf64 = needsRf64(channels, frames);
  b.tag(rf64 ? "RF64" : "RIFF");
  b.u32(rf64 ? kUnknown32 : std::uint32_t(riff));
  b.tag("WAVE");
  // The 64-bit sizes, or the same bytes reserved for them.
  b.tag(rf64 ? "ds64" : "JUNK");
  // Three 8-byte values and the 4-byte count: 3 * 8 + 4.
  b.u32(28);
  b.u64(rf64 ? riff : 0);
  b.u64(rf64 ? data : 0);
  b.u64(rf64 ? frames : 0);
  b.u32(0); // no table of other chunks' sizes
  b.tag("fmt ");
  b.u32(18);
  b.u16(3); // WAVE_FORMAT_IEEE_FLOAT
  b.u16(std::uint32_t(channels));
  b.u32(rate);
  b.u32(rate * std::uint32_t(channels) * kBytesPerSample); // bytes a second
  b.u16(std::uint32_t(channels) * kBytesPerSample);       // bytes a frame
  b.u16(8 * kBytesPerSample);
  b.u16(0); // no extension
  b.tag("fact");
  b.u32(4);
  b.u32(rf64 ? kUnknown32 : std::uint32_t(frames));
  b.tag("data");
  // The cast drops nothing: without RF64, riff fits 32 bits and data is 86 less.
  b.u32(rf64 ? kUnknown32 : std::uint32_t(data));
  return header;
}

} // namespace maxhost::wav
