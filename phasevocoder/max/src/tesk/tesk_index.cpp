// Frame indices and times of a container track. A regularly sampled track maps a time t (ms) to
// the frame position x = (t - offset) * 0.001 * rate; a tagged track is searched from a hint.
#include "tesk/tesk_binding.h"

#include <cmath>

namespace {

// Frame position of t on a regularly sampled track. Divided by 1000 rather than multiplied by
// 0.001 (not exact in binary): a time on a frame boundary then maps to that frame exactly.
double teskIndexPosition(const TeskTrkSt* trk, double t) {
  return (t - trk->sampleOffset) * trk->sampleRate / 1000.0;
}

// Converts a position to an index in [lo, hi]; NaN gives lo.
int teskIndexClamp(double x, int lo, int hi) {
  if (!(x >= lo)) return lo;
  if (x >= hi) return hi;
  return static_cast<int>(x);
}

// Start of a tagged search: the hint when it names a frame, else the linear estimate between the
// first and last tags (truncated or rounded), kept within [lo, hi].
int teskIndexStart(const double* tags, int n, int hint, double t, bool round, int lo, int hi) {
  int m = hint;
  if (hint < 0 || hint >= n) {
    double span = tags[n - 1] - tags[0];
    double k = span > 0 ? (t - tags[0]) * (n - 1) / span : 0.0;
    m = teskIndexClamp(round ? std::floor(k + 0.5) : k, lo, hi);
  }
  return m < lo ? lo : (m > hi ? hi : m);
}

// The m in [0, n - 2] with tags[m] <= t < tags[m + 1], for tags[0] <= t < tags[n - 1].
int teskIndexBelow(const double* tags, int n, int hint, double t, bool round) {
  int m = teskIndexStart(tags, n, hint, t, round, 0, n - 2);
  while (m > 0 && tags[m] > t) --m;
  while (m < n - 2 && tags[m + 1] <= t) ++m;
  return m;
}

} // namespace

extern "C" {

double teskTrk_getBegin(const TeskTrkSt* trk) {
  if (trk->timeTags != nullptr) return trk->size > 0 ? trk->timeTags[0] : 0.0;
  return trk->sampleOffset;
}

double teskTrk_getEnd(const TeskTrkSt* trk) {
  if (trk->timeTags != nullptr) return trk->size > 0 ? trk->timeTags[trk->size - 1] : 0.0;
  return trk->size * trk->samplePeriod + trk->sampleOffset;
}

int teskTrk_getCurrentIndex(const TeskTrkSt* trk, int hint, double t) {
  const int n = trk->size;
  if (n <= 0) return -1;
  const double* tags = trk->timeTags;
  if (tags == nullptr) {
    if (!(t >= trk->sampleOffset)) return -1;
    return teskIndexClamp(std::floor(teskIndexPosition(trk, t)), 0, n - 1);
  }
  if (!(t >= tags[0])) return -1;
  if (t >= tags[n - 1]) return n - 1;
  return teskIndexBelow(tags, n, hint, t, false);
}

int teskTrk_getNextIndex(const TeskTrkSt* trk, int hint, double t) {
  const int n = trk->size;
  if (n <= 0) return 0;
  const double* tags = trk->timeTags;
  if (tags == nullptr) {
    if (!(t > trk->sampleOffset)) return 0;
    return teskIndexClamp(std::ceil(teskIndexPosition(trk, t)), 0, n);
  }
  if (!(t > tags[0])) return 0;
  if (t > tags[n - 1]) return n;
  // The m in [1, n - 1] with tags[m - 1] < t <= tags[m].
  int m = teskIndexStart(tags, n, hint, t, false, 1, n - 1);
  while (m < n - 1 && tags[m] < t) ++m;
  while (m > 1 && tags[m - 1] >= t) --m;
  return m;
}

int teskTrk_getNearestIndex(const TeskTrkSt* trk, int hint, double t) {
  const int n = trk->size;
  if (n <= 0) return hint;
  const double* tags = trk->timeTags;
  if (tags == nullptr) {
    if (!(t > trk->sampleOffset)) return 0;
    return teskIndexClamp(teskIndexPosition(trk, t) + 0.5, 0, n - 1);
  }
  if (!(t > tags[0])) return 0;
  if (t >= tags[n - 1]) return n - 1;
  int m = teskIndexBelow(tags, n, hint, t, true);
  return t - tags[m] < tags[m + 1] - t ? m : m + 1;
}

int teskTrk_getInterIndex(const TeskTrkSt* trk, int hint, double* fraction, double t) {
  const int n = trk->size;
  const double* tags = trk->timeTags;
  if (tags == nullptr) {
    double x = teskIndexPosition(trk, t);
    double m = std::floor(x);
    if (!(m >= 0)) {
      *fraction = 0.0;
      return 0;
    }
    if (m >= n - 1) {
      *fraction = 0.0;
      return n - 1;
    }
    *fraction = x - m;
    return static_cast<int>(m);
  }
  if (n <= 0) return hint;
  if (!(t > tags[0])) {
    *fraction = 0.0;
    return 0;
  }
  if (t >= tags[n - 1]) {
    *fraction = 0.0;
    return n - 1;
  }
  int m = teskIndexBelow(tags, n, hint, t, true);
  *fraction = (t - tags[m]) / (tags[m + 1] - tags[m]);
  return m;
}

} // extern "C"
