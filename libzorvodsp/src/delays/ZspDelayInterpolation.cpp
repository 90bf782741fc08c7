// The read routines of the delay line: one delay for a whole block (kernel weights computed
// once, plain weighted sums over contiguous stretches of the ring) and one delay per sample
// (during glides). Both read four neighbours y₋₁ y₀ y₁ y₂ around the position, y₀ being the
// sample at the integer index and x the fraction towards y₁.
#include "delays/ZspDelayLine.h"

#include "math/ZspArray.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#if defined(__SSE2__)
#include <xmmintrin.h>
#endif
#if defined(__x86_64__) && defined(__GNUC__)
#include <immintrin.h>
#define ZSP_DELAY_READ_AVX 1
#endif

namespace zsp
{

namespace
{

using Mode = Delay::InterpolationMode;

bool RoundsToNearest(Mode mode) noexcept { return mode == Mode::Nearest || mode == Mode::NearestXfade; }

// The weights of y₋₁, y₀, y₁, y₂ for a fixed fraction, in single precision.
struct Weights
{
    float wm1, w0, w1, w2;
};

Weights Lagrange3Weights(float x) noexcept
{
    return {-x * (x - 1.0f) * (x - 2.0f) / 6.0f, (x + 1.0f) * (x - 1.0f) * (x - 2.0f) / 2.0f,
            -(x + 1.0f) * x * (x - 2.0f) / 2.0f, (x + 1.0f) * x * (x - 1.0f) / 6.0f};
}

Weights Hermite3Weights(float x) noexcept
{
    float const x2 = x * x;
    float const x3 = x2 * x;
    return {-x / 2.0f + x2 - x3 / 2.0f, 1.0f - 5.0f * x2 / 2.0f + 3.0f * x3 / 2.0f,
            x / 2.0f + 2.0f * x2 - 3.0f * x3 / 2.0f, -x2 / 2.0f + x3 / 2.0f};
}

Weights Watte3Weights(float x) noexcept
{
    float const x2 = x * x;
    float const outer = (x2 - x) / 2.0f;
    return {outer, 1.0f - x / 2.0f - x2 / 2.0f, 3.0f * x / 2.0f - x2 / 2.0f, outer};
}

Weights ParabolicWeights(float x) noexcept
{
    float const x2 = x * x;
    return {(1.0f - 2.0f * x + x2) / 4.0f, 0.5f - x2 / 4.0f, (1.0f + 2.0f * x - x2) / 4.0f, x2 / 4.0f};
}

// ---- per-sample kernels: s points at y₀ ----

inline float BSpline3(float x, float const* s) noexcept
{
    float const ym1 = s[-1], y0 = s[0], y1 = s[1], y2 = s[2];
    constexpr float twoThirds = 0.6666667f;
    constexpr float oneSixth = 0.16666667f;
    return twoThirds * y0 + oneSixth * (ym1 + y1) +
           x * (0.5f * (y1 - ym1) + x * (0.5f * (ym1 + y1) - y0 + x * (0.5f * (y0 - y1) + oneSixth * (y2 - ym1))));
}

struct NearestKernel
{
    float operator()(float, float const* s) const noexcept { return s[0]; }
};

struct LinearKernel
{
    float operator()(float x, float const* s) const noexcept { return s[0] + x * (s[1] - s[0]); }
};

struct Lagrange3Kernel
{
    float operator()(float x, float const* s) const noexcept
    {
        float const ym1 = s[-1], y0 = s[0], y1 = s[1], y2 = s[2];
        return y0 + x * ((6.0f * y1 - 2.0f * ym1 - 3.0f * y0 - y2) / 6.0f +
                         x * ((ym1 + y1 - 2.0f * y0) / 2.0f + x * (y2 - ym1 + 3.0f * (y0 - y1)) / 6.0f));
    }
};

struct Hermite3Kernel
{
    float operator()(float x, float const* s) const noexcept
    {
        float const ym1 = s[-1], y0 = s[0], y1 = s[1], y2 = s[2];
        return y0 + x * ((y1 - ym1) / 2.0f +
                         x * (ym1 - 2.5f * y0 + 2.0f * y1 - 0.5f * y2 + x * (1.5f * (y0 - y1) + 0.5f * (y2 - ym1))));
    }
};

struct Watte3Kernel
{
    float operator()(float x, float const* s) const noexcept
    {
        float const ym1 = s[-1], y0 = s[0], y1 = s[1], y2 = s[2];
        return y0 + x * (1.5f * y1 - 0.5f * (y0 + ym1 + y2) + 0.5f * x * (ym1 + y2 - y0 - y1));
    }
};

struct BSpline3Kernel
{
    float operator()(float x, float const* s) const noexcept { return BSpline3(x, s); }
};

struct ParabolicKernel
{
    float operator()(float x, float const* s) const noexcept
    {
        float const ym1 = s[-1], y0 = s[0], y1 = s[1], y2 = s[2];
        return 0.5f * y0 + 0.25f * (ym1 + y1) + x * (0.5f * (y1 - ym1) + 0.25f * x * (y2 - y0 - y1 + ym1));
    }
};

// ---- fixed-delay runs: s points at y₀ of the first output ----

void WeightedRun(float* out, float const* s, unsigned long n, Weights const& w) noexcept
{
    for (unsigned long j = 0; j < n; ++j)
    {
        float const* const y = s + j;
        out[j] = w.wm1 * y[-1] + w.w0 * y[0] + w.w1 * y[1] + w.w2 * y[2];
    }
}

void BSplineRun(float* out, float const* s, unsigned long n, float x) noexcept
{
    for (unsigned long j = 0; j < n; ++j)
        out[j] = BSpline3(x, s + j);
}

// First-order allpass: out = η·(y₁ − s) + y₀, s the previous output.
void AllpassRun(float* out, float const* s, unsigned long n, float eta, float& state) noexcept
{
    float last = state;
    for (unsigned long j = 0; j < n; ++j)
    {
        last = eta * (s[j + 1] - last) + s[j];
        out[j] = last;
    }
    state = last;
}

#if defined(ZSP_DELAY_READ_AVX)
// Whether the processor has AVX, asked once when the library loads (not on the audio thread).
bool const kHasAvx = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx") != 0;
}();

// WeightedScaledRun's steps eight lanes wide; the samples done (a multiple of 8).
template <bool adding>
__attribute__((target("avx"))) unsigned long WeightedScaledRunAvx(float* out, float const* s, unsigned long n,
                                                                  Weights const& w, float g) noexcept
{
    __m256 const wm1 = _mm256_set1_ps(w.wm1), w0 = _mm256_set1_ps(w.w0), w1 = _mm256_set1_ps(w.w1),
                 w2 = _mm256_set1_ps(w.w2);
    __m256 const gain = _mm256_set1_ps(g);
    unsigned long j = 0;
    for (; j + 8 <= n; j += 8)
    {
        float const* const y = s + j;
        __m256 v = _mm256_add_ps(_mm256_mul_ps(wm1, _mm256_loadu_ps(y - 1)), _mm256_mul_ps(w0, _mm256_loadu_ps(y)));
        v = _mm256_add_ps(v, _mm256_mul_ps(w1, _mm256_loadu_ps(y + 1)));
        v = _mm256_add_ps(v, _mm256_mul_ps(w2, _mm256_loadu_ps(y + 2)));
        v = _mm256_mul_ps(v, gain);
        if constexpr (adding)
            v = _mm256_add_ps(v, _mm256_loadu_ps(out + j));
        _mm256_storeu_ps(out + j, v);
    }
    return j;
}
#endif

// out[j] (+)= (w₋₁·y₋₁ + w₀·y₀ + w₁·y₁ + w₂·y₂)·g, summed left to right as WeightedRun does; every
// width (AVX, SSE2, scalar) takes the same steps per sample, so the results do not depend on it.
template <bool adding>
void WeightedScaledRun(float* out, float const* s, unsigned long n, Weights const& w, float g) noexcept
{
    unsigned long j = 0;
#if defined(ZSP_DELAY_READ_AVX)
    if (kHasAvx)
        j = WeightedScaledRunAvx<adding>(out, s, n, w, g);
#endif
#if defined(__SSE2__)
    __m128 const wm1 = _mm_set1_ps(w.wm1), w0 = _mm_set1_ps(w.w0), w1 = _mm_set1_ps(w.w1), w2 = _mm_set1_ps(w.w2);
    __m128 const gain = _mm_set1_ps(g);
    for (; j + 4 <= n; j += 4)
    {
        float const* const y = s + j;
        __m128 v = _mm_add_ps(_mm_mul_ps(wm1, _mm_loadu_ps(y - 1)), _mm_mul_ps(w0, _mm_loadu_ps(y)));
        v = _mm_add_ps(v, _mm_mul_ps(w1, _mm_loadu_ps(y + 1)));
        v = _mm_add_ps(v, _mm_mul_ps(w2, _mm_loadu_ps(y + 2)));
        v = _mm_mul_ps(v, gain);
        if constexpr (adding)
            v = _mm_add_ps(v, _mm_loadu_ps(out + j));
        _mm_storeu_ps(out + j, v);
    }
#endif
    for (; j < n; ++j)
    {
        float const* const y = s + j;
        float const v = (w.wm1 * y[-1] + w.w0 * y[0] + w.w1 * y[1] + w.w2 * y[2]) * g;
        out[j] = adding ? v + out[j] : v;
    }
}

// out[j] (+)= y₀·g.
template <bool adding>
void NearestScaledRun(float* out, float const* s, unsigned long n, float g) noexcept
{
    for (unsigned long j = 0; j < n; ++j)
        out[j] = adding ? s[j] * g + out[j] : s[j] * g;
}

// Where a read at one fixed delay starts in the ring (y0 of its first output), its fraction x
// towards y1, and the kernel weights for x (those of a plain copy for the other modes).
struct FixedRead
{
    std::uint64_t start;
    float x;
    Weights weights;
};

// std::floor and std::rint of a position, which lies from 0 up (below 2^52) for every delay the
// ring holds: the truncation, and the nearest whole number by the 2^52 sum (in the rounding mode,
// as rint), give them exactly without a call into the C library.
inline double WholeOf(double p, bool nearest) noexcept
{
    constexpr double kTwo52 = 4503599627370496.0;
    if (!(p >= 0.0 && p < kTwo52))
        return nearest ? std::rint(p) : std::floor(p);
    if (nearest)
    {
        double const shifted = p + kTwo52;
        return shifted - kTwo52;
    }
    return static_cast<double>(static_cast<std::int64_t>(p));
}

// The kernel weights of the mode for the fraction x (those of a plain copy for the modes read
// otherwise), kept in the cache when there is one.
__attribute__((noinline)) Weights KernelWeights(Mode mode, float x, Delay::WeightCache* cache) noexcept
{
    Weights weights{0.0f, 1.0f, 0.0f, 0.0f};
    switch (mode)
    {
    case Mode::Lagrange3: weights = Lagrange3Weights(x); break;
    case Mode::Hermite3: weights = Hermite3Weights(x); break;
    case Mode::Watte3: weights = Watte3Weights(x); break;
    case Mode::Parabolic: weights = ParabolicWeights(x); break;
    default: break;
    }
    if (cache != nullptr)
        *cache = Delay::WeightCache{x, mode, {weights.wm1, weights.w0, weights.w1, weights.w2}};
    return weights;
}

// Inline: every tap of every block reads its position here, and most find their weights kept.
__attribute__((always_inline)) inline FixedRead FixedReadAt(std::uint64_t size, std::uint64_t writeIndex,
                                                            std::uint64_t mask, double delaySamples, Mode mode,
                                                            Delay::WeightCache* cache = nullptr) noexcept
{
    double const p = static_cast<double>(size) + static_cast<double>(writeIndex) - delaySamples;
    double const whole = WholeOf(p, RoundsToNearest(mode));
    float const x = static_cast<float>(p - whole);
    FixedRead read{static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)) & mask, x, {}};
    if (cache != nullptr && cache->x == x && cache->mode == mode)
        read.weights = Weights{cache->weights[0], cache->weights[1], cache->weights[2], cache->weights[3]};
    else
        read.weights = KernelWeights(mode, x, cache);
    return read;
}

// ---- one block read in pieces of gain: a fixed read, or the blend of two, times the gain ----

// One block's stretch without a wrap: y₀ of its first sample for each read (b unused alone),
// the fade's weights from there (null alone) and the gains (per sample, or `gain` held).
struct ScaledStretch
{
    float const* a;
    float const* b;
    float const* wa;
    float const* wb;
    float const* gains;
    float gain;
};

// The read of one sample as TapOut makes it: the four neighbours weighted left to right, or the
// nearest sample.
template <bool weighted>
inline float FixedReadSample(float const* y, Weights const& w) noexcept
{
    if constexpr (weighted)
        return w.wm1 * y[-1] + w.w0 * y[0] + w.w1 * y[1] + w.w2 * y[2];
    else
        return y[0];
}

#if defined(ZSP_DELAY_READ_AVX)
template <bool weighted>
__attribute__((target("avx"))) inline __m256 FixedReadAvx(float const* y, __m256 const (&w)[4]) noexcept
{
    if constexpr (weighted)
    {
        __m256 v = _mm256_add_ps(_mm256_mul_ps(w[0], _mm256_loadu_ps(y - 1)), _mm256_mul_ps(w[1], _mm256_loadu_ps(y)));
        v = _mm256_add_ps(v, _mm256_mul_ps(w[2], _mm256_loadu_ps(y + 1)));
        return _mm256_add_ps(v, _mm256_mul_ps(w[3], _mm256_loadu_ps(y + 2)));
    }
    else
        return _mm256_loadu_ps(y);
}

// ScaledStretchRun's steps eight lanes wide; the samples done (a multiple of 8).
template <bool weighted, bool blend, bool perSample, bool adding>
__attribute__((target("avx"))) unsigned long ScaledStretchRunAvx(float* out, unsigned long n, ScaledStretch const& r,
                                                                 Weights const& a, Weights const& b) noexcept
{
    __m256 const wa[4] = {_mm256_set1_ps(a.wm1), _mm256_set1_ps(a.w0), _mm256_set1_ps(a.w1), _mm256_set1_ps(a.w2)};
    __m256 const wb[4] = {_mm256_set1_ps(b.wm1), _mm256_set1_ps(b.w0), _mm256_set1_ps(b.w1), _mm256_set1_ps(b.w2)};
    __m256 const held = _mm256_set1_ps(r.gain);
    unsigned long j = 0;
    for (; j + 8 <= n; j += 8)
    {
        __m256 v = FixedReadAvx<weighted>(r.a + j, wa);
        if constexpr (blend)
            v = _mm256_add_ps(_mm256_mul_ps(_mm256_loadu_ps(r.wa + j), v),
                              _mm256_mul_ps(_mm256_loadu_ps(r.wb + j), FixedReadAvx<weighted>(r.b + j, wb)));
        v = _mm256_mul_ps(v, perSample ? _mm256_loadu_ps(r.gains + j) : held);
        if constexpr (adding)
            v = _mm256_add_ps(v, _mm256_loadu_ps(out + j));
        _mm256_storeu_ps(out + j, v);
    }
    return j;
}
#endif

// out[j] (+)= (wa[j]·A + wb[j]·B)·g per sample, A (and B) read as TapOut reads them, the blend as
// CrossFadingTapOut's fade mixes and the product and sum as Array::Mul(Ramp)(Add): every width
// takes the same steps per sample.
template <bool weighted, bool blend, bool perSample, bool adding>
void ScaledStretchRun(float* out, unsigned long n, ScaledStretch const& r, Weights const& a, Weights const& b) noexcept
{
    unsigned long j = 0;
#if defined(ZSP_DELAY_READ_AVX)
    if (kHasAvx)
        j = ScaledStretchRunAvx<weighted, blend, perSample, adding>(out, n, r, a, b);
#endif
    for (; j < n; ++j)
    {
        float v = FixedReadSample<weighted>(r.a + j, a);
        if constexpr (blend)
            v = r.wa[j] * v + r.wb[j] * FixedReadSample<weighted>(r.b + j, b);
        v = v * (perSample ? r.gains[j] : r.gain);
        out[j] = adding ? v + out[j] : v;
    }
}

template <bool weighted, bool blend>
void ScaledStretchBy(float* out, unsigned long n, ScaledStretch const& r, Weights const& a, Weights const& b,
                     bool adding) noexcept
{
    bool const perSample = r.gains != nullptr;
    if (perSample && adding)
        ScaledStretchRun<weighted, blend, true, true>(out, n, r, a, b);
    else if (perSample)
        ScaledStretchRun<weighted, blend, true, false>(out, n, r, a, b);
    else if (adding)
        ScaledStretchRun<weighted, blend, false, true>(out, n, r, a, b);
    else
        ScaledStretchRun<weighted, blend, false, false>(out, n, r, a, b);
}

// The gains of a ramp piece cut in chunks of this many samples.
constexpr unsigned long kRampChunk = 128;

} // namespace

void Delay::TapOut(float* out, unsigned long n, double delaySamples, InterpolationMode const& mode,
                   float& allpassState)
{
    if (m_clearing)
        zeroBeforeRead(n, delaySamples, delaySamples);
    FixedRead const read = FixedReadAt(m_size, m_writeIndex, m_mask, delaySamples, mode);
    std::uint64_t b = read.start;
    float const x = read.x;
    Weights const& weights = read.weights;
    float const eta = x / (2.0f - x);

    float const* const ring = data();
    while (n != 0)
    {
        unsigned long const run = static_cast<unsigned long>(std::min<std::uint64_t>(m_size - b, n));
        refreshGuards();
        float const* const s = ring + b;
        switch (mode)
        {
        case Mode::Linear: Array::LinearInterpolation(out, s, x, run); break;
        case Mode::Lagrange3:
        case Mode::Hermite3:
        case Mode::Watte3:
        case Mode::Parabolic: WeightedRun(out, s, run, weights); break;
        case Mode::BSpline3: BSplineRun(out, s, run, x); break;
        case Mode::Allpass: AllpassRun(out, s, run, eta, allpassState); break;
        default: std::memcpy(out, s, run * sizeof(float)); break;
        }
        out += run;
        n -= run;
        b = (b + run) & m_mask;
    }
}

bool Delay::TapOutScaled(float* out, unsigned long n, double delaySamples, InterpolationMode const& mode, float gain,
                         bool adding, WeightCache* cache) noexcept
{
    bool const weighted =
        mode == Mode::Lagrange3 || mode == Mode::Hermite3 || mode == Mode::Watte3 || mode == Mode::Parabolic;
    if (!weighted && !RoundsToNearest(mode))
        return false;
    if (gain == 0.0f)
    {
        if (!adding)
            std::fill_n(out, n, 0.0f);
        return true;
    }
    if (m_clearing)
        zeroBeforeRead(n, delaySamples, delaySamples);
    // The position and weights exactly as TapOut computes them.
    FixedRead const read = FixedReadAt(m_size, m_writeIndex, m_mask, delaySamples, mode, cache);
    std::uint64_t b = read.start;
    Weights const& weights = read.weights;

    float const* const ring = data();
    while (n != 0)
    {
        unsigned long const run = static_cast<unsigned long>(std::min<std::uint64_t>(m_size - b, n));
        refreshGuards();
        float const* const s = ring + b;
        if (weighted)
        {
            if (adding)
                WeightedScaledRun<true>(out, s, run, weights, gain);
            else
                WeightedScaledRun<false>(out, s, run, weights, gain);
        }
        else if (adding)
            NearestScaledRun<true>(out, s, run, gain);
        else
            NearestScaledRun<false>(out, s, run, gain);
        out += run;
        n -= run;
        b = (b + run) & m_mask;
    }
    return true;
}

bool Delay::TapOutScaledPieces(float* out, double delayA, double delayB, InterpolationMode const& mode, float const* wa,
                               float const* wb, GainPiece const* pieces, unsigned int numPieces, bool adding,
                               WeightCache* cacheA, WeightCache* cacheB) noexcept
{
    bool const weighted =
        mode == Mode::Lagrange3 || mode == Mode::Hermite3 || mode == Mode::Watte3 || mode == Mode::Parabolic;
    if (!weighted && !RoundsToNearest(mode))
        return false;
    bool const blend = wa != nullptr && wb != nullptr;
    if (m_clearing)
    {
        unsigned long total = 0;
        for (unsigned int p = 0; p < numPieces; ++p)
            total += pieces[p].length;
        double const other = blend ? delayB : delayA;
        zeroBeforeRead(total, std::min(delayA, other), std::max(delayA, other));
    }
    // The positions and weights of the whole block, as TapOut computes them; the pieces go on
    // from there.
    FixedRead const readA = FixedReadAt(m_size, m_writeIndex, m_mask, delayA, mode, cacheA);
    FixedRead const readB = blend ? FixedReadAt(m_size, m_writeIndex, m_mask, delayB, mode, cacheB) : readA;
    refreshGuards();
    float const* const ring = data();
    std::uint64_t a = readA.start;
    std::uint64_t b = readB.start;
    unsigned long done = 0;
    float ramp[kRampChunk];
    for (unsigned int p = 0; p < numPieces; ++p)
    {
        GainPiece const& piece = pieces[p];
        bool const held = piece.start == piece.end;
        if (held && piece.start == 0.0f)
        {
            if (!adding)
                std::fill_n(out + done, piece.length, 0.0f);
            a = (a + piece.length) & m_mask;
            b = (b + piece.length) & m_mask;
            done += piece.length;
            continue;
        }
        // Array::MulRamp's gains: from the start by its step, the end alone for one sample.
        float gain = piece.length == 1 && !held ? piece.end : piece.start;
        float const step =
            held || piece.length < 2 ? 0.0f : (piece.end - piece.start) / static_cast<float>(piece.length - 1);
        for (unsigned long k = 0; k < piece.length;)
        {
            unsigned long m = static_cast<unsigned long>(std::min<std::uint64_t>(m_size - a, piece.length - k));
            if (blend)
                m = static_cast<unsigned long>(std::min<std::uint64_t>(m_size - b, m));
            float const* gains = nullptr;
            if (!held && piece.gains != nullptr)
                gains = piece.gains + k;
            else if (!held)
            {
                m = std::min(m, kRampChunk);
                for (unsigned long i = 0; i < m; ++i)
                {
                    ramp[i] = gain;
                    gain += step;
                }
                gains = ramp;
            }
            ScaledStretch const stretch{ring + a,
                                        ring + b,
                                        blend ? wa + done + k : nullptr,
                                        blend ? wb + done + k : nullptr,
                                        gains,
                                        gain};
            float* const o = out + done + k;
            if (weighted && blend)
                ScaledStretchBy<true, true>(o, m, stretch, readA.weights, readB.weights, adding);
            else if (weighted)
                ScaledStretchBy<true, false>(o, m, stretch, readA.weights, readB.weights, adding);
            else if (blend)
                ScaledStretchBy<false, true>(o, m, stretch, readA.weights, readB.weights, adding);
            else
                ScaledStretchBy<false, false>(o, m, stretch, readA.weights, readB.weights, adding);
            a = (a + m) & m_mask;
            b = (b + m) & m_mask;
            k += m;
        }
        done += piece.length;
    }
    return true;
}

namespace
{

template <typename T, typename Kernel>
void PerSampleLoop(float* out, T const* delays, unsigned long n, std::uint64_t start, float const* ring,
                   std::uint64_t mask, bool rounds, Kernel const& kernel) noexcept
{
    for (unsigned long i = 0; i < n; ++i)
    {
        double const p = static_cast<double>(start + i) - static_cast<double>(delays[i]);
        double const whole = WholeOf(p, rounds);
        std::uint64_t const b = static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)) & mask;
        out[i] = kernel(static_cast<float>(p - whole), ring + b);
    }
}

template <typename T>
void PerSampleAllpass(float* out, T const* delays, unsigned long n, std::uint64_t start, float const* ring,
                      std::uint64_t mask, float& state) noexcept
{
    float last = state;
    for (unsigned long i = 0; i < n; ++i)
    {
        double const p = static_cast<double>(start + i) - static_cast<double>(delays[i]);
        double const whole = std::floor(p);
        float const* const s = ring + (static_cast<std::uint64_t>(static_cast<std::int64_t>(whole)) & mask);
        double const d = 1.0 - (p - whole);
        double const eta = (1.0 - d) / (1.0 + d);
        last = static_cast<float>(eta * (static_cast<double>(s[1]) - static_cast<double>(last)) + static_cast<double>(s[0]));
        out[i] = last;
    }
    state = last;
}

} // namespace

template <typename T>
void Delay::readPerSample(float* out, T const* delays, unsigned long n, std::uint64_t start,
                          InterpolationMode const& mode, float& allpassState)
{
    if (m_clearing && n != 0)
    {
        auto const [shortest, longest] = std::minmax_element(delays, delays + n);
        zeroBeforeRead(n, static_cast<double>(*shortest), static_cast<double>(*longest),
                       static_cast<unsigned long>(start - m_writeIndex));
    }
    refreshGuards();
    float const* const ring = data();
    bool const rounds = RoundsToNearest(mode);
    switch (mode)
    {
    case Mode::Linear: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, LinearKernel{}); break;
    case Mode::Lagrange3: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, Lagrange3Kernel{}); break;
    case Mode::Hermite3: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, Hermite3Kernel{}); break;
    case Mode::Watte3: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, Watte3Kernel{}); break;
    case Mode::BSpline3: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, BSpline3Kernel{}); break;
    case Mode::Parabolic: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, ParabolicKernel{}); break;
    case Mode::Allpass: PerSampleAllpass(out, delays, n, start, ring, m_mask, allpassState); break;
    default: PerSampleLoop(out, delays, n, start, ring, m_mask, rounds, NearestKernel{}); break;
    }
}

template <typename T>
void Delay::tapOut(float* out, T const* delays, unsigned long n, InterpolationMode const& mode, float& allpassState)
{
    readPerSample(out, delays, n, m_writeIndex, mode, allpassState);
}

template void Delay::tapOut<double>(float*, double const*, unsigned long, InterpolationMode const&, float&);
template void Delay::tapOut<float>(float*, float const*, unsigned long, InterpolationMode const&, float&);

void Delay::ReadWithRamp(float* out, unsigned long n, Ramp& ramp, InterpolationMode const& mode, float& allpassState,
                         unsigned long offset)
{
    if (!ramp.IsRamping())
    {
        // A read `offset` samples later is a read at a delay shorter by as much.
        TapOut(out, n, ramp.GetCurrentValue() - static_cast<double>(offset), mode, allpassState);
        return;
    }
    // The whole block is read per sample, even past the end of the glide; the scratch holds
    // one maximum block, so a longer block is read in pieces.
    unsigned long const chunk = m_rampValues.Size();
    for (unsigned long done = 0; done < n;)
    {
        unsigned long const m = std::min(chunk, n - done);
        ramp.Process(m_rampValues.Data(), m);
        readPerSample(out + done, m_rampValues.Data(), m, m_writeIndex + offset + done, mode, allpassState);
        done += m;
    }
}

} // namespace zsp
