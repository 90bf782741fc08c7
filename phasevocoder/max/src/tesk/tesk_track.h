// The container external's track record. The container owns it; its 64-bit layout is fixed by the
// container, and this side reads only the fields named here (the padding is the container's).
#pragma once

#include <cstddef>
#include <cstdint>

extern "C" {

struct TeskSt; // a container instance (opaque: only the container reads it)

struct TeskTrkSt {
  std::int32_t containerField0;
  std::int32_t width;            // values per frame (the track's channel count)
  float* data;                   // the frames' values, frame-major, `width` per frame
  unsigned char containerFields1[32];
  double* timeTags;              // ms, ascending, one per frame; null: regularly sampled
  double sampleRate;             // Hz
  double samplePeriod;           // ms
  double sampleOffset;           // ms: time of frame 0
  std::int32_t containerField2;
  std::int32_t size;             // frames
};

} // extern "C"

static_assert(offsetof(TeskTrkSt, width) == 4);
static_assert(offsetof(TeskTrkSt, data) == 8);
static_assert(offsetof(TeskTrkSt, timeTags) == 48);
static_assert(offsetof(TeskTrkSt, sampleRate) == 56);
static_assert(offsetof(TeskTrkSt, samplePeriod) == 64);
static_assert(offsetof(TeskTrkSt, sampleOffset) == 72);
static_assert(offsetof(TeskTrkSt, size) == 84);
