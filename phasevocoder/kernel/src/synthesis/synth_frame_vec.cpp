// Four-lane forms of the synthesis frame's per-bin loops (chosen by the kernel's vector-code
// flag): the frequency-to-phase step and the amplitude/phase to packed complex conversion with a
// single-precision polynomial sine and cosine. Same results as the scalar forms up to rounding.

#include <cmath>
#include <cstdint>
#include <cstring>

#include "synthesis/synthese.h"

namespace {
constexpr float kVecTwoPi = 6.2831855f;
constexpr float kVecPi = 3.14159265f;
constexpr float kVecHalfPi = 1.5707964f;

// Half away from zero, as the lanes round.
float vecWrap(float x) {
    return x - kVecTwoPi * std::round(x * 0.15915494f);
}

float vecHighPart(float k) {
    std::uint32_t bits;
    std::memcpy(&bits, &k, sizeof bits);
    bits &= ~std::uint32_t(0xFFF);
    float h;
    std::memcpy(&h, &bits, sizeof h);
    return h;
}
}  // namespace

void synthSinCos(float x, float& s, float& c) {
    if (!std::isfinite(x)) {
        s = c = std::nanf("");
        return;
    }
    // A phase this large has no fractional part left; reduced, its quadrant count fits the integer.
    if (std::fabs(x) > 1.0e18f)
        x = static_cast<float>(std::remainder(static_cast<double>(x), 2.0 * M_PI));
    const float kf = std::nearbyint(x * 0.63661975f);
    const float kh = vecHighPart(kf);
    const float kl = kf - kh;
    float r = x - kh * 1.5708008f;
    r -= kl * 1.5708008f;
    r -= kh * -4.4535846e-6f;
    r -= kl * -4.4535846e-6f;
    r -= kf * -8.705516e-10f;
    const float r2 = r * r;
    const float sr = std::fabs(r) >= 0.00044363298f ? r + r * r2 * (-0.16666654f + r2 * (0.008332215f + r2 * -0.00019526304f)) : r;
    const float cr = 1.0f + r2 * (-0.5f + r2 * (0.041666627f + r2 * (-0.0013886864f + r2 * 2.4401925e-5f)));
    auto quadrant = [&](long long k) {
        const long long n = k < 0 ? -k : k;
        float v = (n % 2 == 0) ? sr : (k < 0 ? -cr : cr);
        if (n % 4 == 2 || n % 4 == 3) v = -v;
        return v;
    };
    const long long k = static_cast<long long>(kf);
    s = quadrant(k);
    c = quadrant(k + 1);
}

void SynthFrame::vec_decodeFreq(const DataFrame& in, const float* freq, int n, FloatVec& phase, double hop) {
    if (n < 2 || (n - 1) % 4 != 0) {
        decodeFreq(in, freq, n, phase, hop);
        return;
    }
    if (static_cast<int>(phase.size()) < n) phase.resize(static_cast<std::size_t>(n), 0.0f);
    const double sr = in.fhead.mSampleRate;
    const float factor = static_cast<float>(2.0 * M_PI * hop / sr);
    float* p = phase.data();
    const float dc = in.mPha.size() > 0 ? in.mPha[0] : 0.0f;
    for (int j = 0; j < n - 1; j += 4)
        for (int l = 0; l < 4; ++l) p[j + l] = vecWrap(p[j + l] + freq[j + l] * factor);
    p[0] = std::fabs(vecWrap(dc)) > kVecHalfPi ? kVecPi : 0.0f;
    const double x = (hop - in.fhead.mDisplacement) * M_PI + p[n - 1] + (freq[n - 1] < sr * 0.5 - 0.001 ? M_PI : 0.0);
    p[n - 1] = std::fabs(vecWrap(static_cast<float>(x))) > kVecHalfPi ? kVecPi : 0.0f;
}

void SynthFrame::vec_amppha_to_carpac(const float* phases, int n, int winSize, bool centreTerm) {
    if (n < 2 || (n - 1) % 4 != 0) {
        amppha_to_carpac(phases, n, winSize, centreTerm);
        return;
    }
    float* bd = mBD.data();
    const float e = centreTerm ? static_cast<float>((winSize - 1) * M_PI / (2.0 * n - 2.0)) : 0.0f;
    float step = 4 * e;
    if (step >= kVecTwoPi) step -= kVecTwoPi;
    if (step >= kVecTwoPi) step -= kVecTwoPi;
    float offset[4] = {0, e, 2 * e, 3 * e};
    for (float& o : offset)
        while (o >= kVecTwoPi) o -= kVecTwoPi;
    const float ny = mAmp[n - 1];
    for (int j = 0; j < n - 1; j += 4) {
        for (int l = 0; l < 4; ++l) {
            const int k = j + l;
            float a = mAmp[k];
            float ph = phases[k];
            if (k == 0) {
                if (a < 0) {
                    a = -a;
                    ph += kVecPi;
                }
            } else if (a <= 0) {
                a = 0;
            }
            float s, c;
            synthSinCos(ph - offset[l], s, c);
            bd[2 * k] = c * a;
            bd[2 * k + 1] = s * a;
            offset[l] += step;
            if (offset[l] >= kVecTwoPi) offset[l] -= kVecTwoPi;
        }
    }
    if (std::fabs(synthWrap(phases[n - 1])) > kVecHalfPi)
        bd[1] = ny < 0 ? -0.0f : -ny;
    else
        bd[1] = ny < 0 ? 0.0f : ny;
}
