#include "design/ZorvoDspButterworth.h"

#include <algorithm>
#include <cmath>

#include "design/ZorvoDspSecondOrderSections.h"
#include "design/ZorvoDspStateSpace.h"
#include "matrix/ZorvoDspEigenDecomposition.h"
#include "matrix/ZorvoDspMatrix.h"

namespace legacy {
namespace zorvodsp {

namespace {

constexpr float kDesignPi = 3.1415927f;

// The prewarped analog edge (rad/s at the bilinear sampling frequency 2) of an edge in Hz.
float PrewarpedEdge(float frequency, float samplerate) {
    // The fixed 10 Hz .. 22050 Hz range, and never at or above half the samplerate, where the
    // tangent would fold over or blow up.
    float f = frequency;
    if (!(f > 10.0f)) f = 10.0f;
    if (f >= 22050.0f) f = 22050.0f;
    const float top = 0.49f * samplerate;
    if (f > top) f = std::max(top, 1e-3f);
    const float wn = 2.0f * f / samplerate;
    return 4.0f * std::tan(kDesignPi * wn / 2.0f);
}

}  // namespace

void ButterworthDesign::GetPoles(std::vector<Complex<float>>& poles, uint32_t n) {
    poles.clear();
    if (n == 0) return;
    const float factor = kDesignPi / (2.0f * static_cast<float>(n));
    for (uint32_t i = 0; i < n; ++i) {
        const float angle = factor * static_cast<float>(n + 2 * i + 1);
        PushBackOrThrow(poles, Complex<float>(std::cos(angle), std::sin(angle)));
    }
}

void ButterworthDesign::buttzeros(std::vector<Complex<float>>& zeros, uint32_t n, float wn, const FilterType& type) {
    zeros.clear();
    switch (type) {
        case kHighpass:
            for (uint32_t i = 0; i < n; ++i) PushBackOrThrow(zeros, Complex<float>(1.0f, 0.0f));
            break;
        case kBandpass:
            for (uint32_t i = 0; i < n; ++i) PushBackOrThrow(zeros, Complex<float>(1.0f, 0.0f));
            for (uint32_t i = 0; i < n; ++i) PushBackOrThrow(zeros, Complex<float>(-1.0f, 0.0f));
            break;
        case kBandstop: {
            const float w = 2.0f * std::atan2(wn, 4.0f);
            for (uint32_t k = 0; k < 2 * n; ++k) {
                const float angle = k % 2 == 0 ? w : -w;
                PushBackOrThrow(zeros, Complex<float>(std::cos(angle), std::sin(angle)));
            }
            break;
        }
        default:
            for (uint32_t i = 0; i < n; ++i) PushBackOrThrow(zeros, Complex<float>(-1.0f, 0.0f));
            break;
    }
}

void ButterworthDesign::DigitalDesign(std::vector<float>& coefficients, uint32_t order, float frequency1,
                                      float frequency2, float samplerate, const FilterType& type) {
    const bool band = type == kBandpass || type == kBandstop;
    float wn = PrewarpedEdge(frequency1, samplerate);
    float bw = 0.0f;
    if (band) {
        float u1 = wn;
        float u2 = PrewarpedEdge(frequency2, samplerate);
        if (u2 < u1) std::swap(u1, u2);
        if (u2 == u1) u2 = 1.01f * u2;
        bw = u2 - u1;
        wn = std::sqrt(u1 * u2);
    }

    std::vector<Complex<float>> poles, zeros;
    GetPoles(poles, order);
    Matrix<float> a, b, c;
    float d = 0.0f;
    ZeroPoleGainToStateSpace::Process(a, b, c, d, nullptr, 0, poles.data(), static_cast<uint32_t>(poles.size()),
                                      1.0f);
    switch (type) {
        case kHighpass:
            DigitalFilterDesign::lp2Hp(a, b, c, d, wn);
            break;
        case kBandpass:
            DigitalFilterDesign::lp2Bp(a, b, c, d, wn, bw);
            break;
        case kBandstop:
            DigitalFilterDesign::lp2Bs(a, b, c, d, wn, bw);
            break;
        default:
            a = a.MultiplyByScalar(wn);
            b = b.MultiplyByScalar(wn);
            break;
    }
    Bilinear::transform(a, b, c, d, 2.0f);

    std::vector<Complex<float>> digitalPoles;
    if (a.GetNumRows() > 0) ComputeEigenvalues(digitalPoles, a);
    float gain = 1.0f;
    DigitalFilterDesign::tzero(zeros, gain, a, b, c, d);
    buttzeros(zeros, order, wn, type);
    // The transmission-zero reduction takes a feedthrough below 10 eps ||A|| for zero and then
    // returns the leading coefficient of C (zI - A)^-1 B instead (low cutoffs, higher orders:
    // lowpass and bandpass gains wrong by a factor of about n). With as many exact zeros as
    // poles the leading numerator coefficient is the feedthrough itself; where the reduction
    // keeps it, this is the same value.
    if (zeros.size() == digitalPoles.size()) gain = d;

    Matrix<float> sections;
    ZeroPoleGainToSecondOrderSection converter;
    converter.Process(sections, zeros.data(), static_cast<uint32_t>(zeros.size()), digitalPoles.data(),
                      static_cast<uint32_t>(digitalPoles.size()), gain);
    DigitalFilterDesign::ConvertSosMatrixToCascade(coefficients, sections);
}

}  // namespace zorvodsp
}  // namespace legacy
