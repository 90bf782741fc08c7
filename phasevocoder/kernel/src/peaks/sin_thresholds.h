#pragma once
// Sinusoid/noise thresholds measured from windowed white noise.
//
// A spectral peak counts as a sinusoid when its normalised bandwidth (NBD: the spread of its
// energy over its bins, relative to the width of its region) lies below bthresh, the NBD below
// which a chosen fraction (the noise error level) of white-noise peaks lie. An analysis measures
// the NBD distribution of noise peaks once, with its own window, FFT size and peak search
// (SinusoidThresholds::measure), and from it the kernel-wide thresholds (SinusoidThresholdRecord,
// in Globals). The level may vary over time; every classified frame refreshes the record.
//
// Threads: measure runs while the analysis modules are set up; refresh runs on the analysis
// threads. The record is shared by all analyses of a kernel instance and read and written under
// its mutex; each SinusoidThresholds belongs to one analysis.

#include <cmath>
#include <cstdint>
#include <limits>
#include <mutex>
#include <string>

#include "params/parameter_handler.h"
#include "zorevi.h"

// The kernel-wide thresholds (under mutex).
struct SinusoidThresholdRecord {
    std::mutex mutex;
    float level = std::numeric_limits<float>::quiet_NaN();  // noise error level last used
    float noisthresh = 0;  // sinusoidal share of a band that white noise reaches in 10 % of its bands
    float bthresh = 0;     // NBD below which a peak is a sinusoid
    float fadeWidth = 0;   // bthresh minus the NBD below which a peak is fully sinusoidal; 0: no grading
};

// drand48's generator: state' = (0x5DEECE66D state + 11) mod 2^48, output (state' >> 17) 2^-31,
// started at 78606 (the state srand48(1) sets), so that every measurement is reproducible.
class NoiseRand48 {
public:
    float next() {
        mState = (mState * 0x5DEECE66Dull + 0xBull) & ((std::uint64_t(1) << 48) - 1);
        return static_cast<float>(static_cast<double>(mState >> 17) * (1.0 / 2147483648.0));
    }
    std::uint64_t state() const { return mState; }

private:
    std::uint64_t mState = 78606;
};

// The NBD of the peak of reference amplitude p over bins l..r (both included) of a; NaN when r < l.
template <class Amp>
float peakNBD(const Amp& a, int l, int r, float p) {
    const int n = r - l + 1;
    const float q = 10.0f / p;
    float s0 = 0, s1 = 0, s2 = 0;
    for (int m = 0; m < n; ++m) {
        const float v = q * a[l + m];
        const float e = (v * v) * (v * v);
        const float fm = static_cast<float>(m);
        s0 += e;
        s1 += fm * e;
        s2 += fm * fm * e;
    }
    const float w = s0 > 1.1920929e-7f ? 1.0f / s0 : s0;
    const float mean = s1 * w;
    const float v = s2 * w - mean * mean;
    if (n <= 0) return std::numeric_limits<float>::quiet_NaN();
    return v >= 0 ? std::sqrt(v) / static_cast<float>(n) : 1.0f;
}

class SinusoidThresholds {
public:
    using RtVector = zorevi::Container::ZorEVIVector<double>;
    template <class T>
    using Vec = zorevi::Container::ZorEVIVectorDC<T>;

    // Binds the noise error level (text before the first comma of errLevText, default 0.1) and,
    // when there is a comma, the fade (the text after it, default 0).
    void bind(const std::string& errLevText, RtVector& rt, int channel);

    // The measurement. window: the analysis window (L samples, L <= fftSize); lobeBins: its main
    // lobe in analysis bins; bandFactor: the band width in main lobes ("-vu_nument"); now: the
    // kernel's current time; baseRatio, f1, f2: the band test's settings, for the report only.
    // ParameterError ("Fft::adaptSinThresholds") when the band reaches half the spectrum.
    void measure(SinusoidThresholdRecord& record, const float* window, int L, int fftSize, float lobeBins,
                 float bandFactor, double now, const RtVector& rt, float baseRatio, float f1, float f2);

    // Refreshes the record for a frame at time t when the level changed, and returns bthresh and
    // the fade width in force. An analysis without tables (not the reference channel's) reads
    // the record as the measuring analysis keeps it.
    void refresh(SinusoidThresholdRecord& record, double t, const RtVector& rt, float& bthresh, float& fadeWidth);

    // The NBD below which a fraction p of the noise peaks lie (edges interpolated over the
    // cumulative probability, ends clamped).
    float quantile(float p) const;
    bool measured() const { return !edges.empty(); }

    Vec<float> edges;  // histogram edges, trimmed with prob after the measurement
    Vec<int> hist;     // 201 counts
    Vec<float> prob;   // cumulative probability at each edge
    Vec<float> nbds;   // scratch: the NBDs of one noise block
    Vec<float> sinAmp; // scratch: per bin
    NoiseRand48 rand;
    ParameterHandler<false> level;
    ParameterHandler<false> fade;
    bool fadeBound = false;
};

// Histogram of values over edges (as many counts as edges), adding to counts unless reset: a value
// equal to the last edge counts into the last bin, edge[k] <= v < edge[k+1] into bin k; others
// (NaN included) are ignored. zorevi::error when the sizes differ.
void histcAdd(const zorevi::Container::ZorEVIVectorDC<float>& values, const zorevi::Container::ZorEVIVectorDC<float>& edges,
              zorevi::Container::ZorEVIVectorDC<int>& counts, bool reset);

const char* version_sin_thresholds();
