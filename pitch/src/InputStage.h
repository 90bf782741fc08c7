// The first step of every pitch external's perform: the host's input samples held to a finite
// range, and averaged down by 2^exponent in groups counted along the stream, so that what the
// analysis sees does not depend on how the host cuts the stream into blocks.
#pragma once

#include <cmath>

// Input samples that are not finite are read as silence, so that a NaN or an infinity from
// upstream cannot stay in an analysis frame or a grain; finite ones are held to +-kLargestInput
// (120 dB above full scale, beyond any signal meant as audio). The analysis sums the squares of up
// to 2^20 of them (tessu~'s largest window: about 1e18 at this bound) and a voice adds up a few
// overlapping grains of them, so every sum stays some 20 orders of magnitude within the float
// range. Audio thread.
constexpr double kLargestInput = 1.0e6;

inline float heldInput(double v) {
  if (!std::isfinite(v)) return 0.0f;
  return float(std::fmax(-kLargestInput, std::fmin(kLargestInput, v)));
}

// Averages groups of 2^exponent consecutive held samples (exponent 0 copies them). A group may
// span blocks: its partial sum waits for the next block, so a block shorter than the group, or one
// that is not a multiple of it, yields the same averages as any other cutting of the stream.
class GroupAverager {
public:
  // Starts a new stream (the next sample begins a group).
  void restart(int exponent) {
    exponent_ = exponent;
    sum_ = 0;
    pending_ = 0;
  }
  int exponent() const { return exponent_; }
  // The samples of the group waiting to be completed.
  int pending() const { return pending_; }
  // The input samples still needed to complete `groups` more averages.
  long samplesFor(long groups) const { return groups > 0 ? (groups << exponent_) - pending_ : 0; }

  // Holds in[0 .. n) into full[0 .. n) (when full is not null) and writes the averages of the
  // groups completed to down[0 ..); returns their count.
  long write(const double* in, long n, float* full, float* down) {
    const int size = 1 << exponent_;
    const double scale = 1.0 / size;
    long written = 0;
    for (long i = 0; i < n; ++i) {
      const float v = heldInput(in[i]);
      if (full != nullptr) full[i] = v;
      if (size == 1) {
        down[written++] = v;
        continue;
      }
      sum_ += v;
      if (++pending_ == size) {
        down[written++] = float(sum_ * scale);
        sum_ = 0;
        pending_ = 0;
      }
    }
    return written;
  }

private:
  int exponent_ = 0;
  int pending_ = 0;
  double sum_ = 0;
};
