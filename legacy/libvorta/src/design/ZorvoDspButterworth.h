#pragma once
// Digital Butterworth design in single precision by the state-space route: analog prototype,
// state-space model, frequency transformation, bilinear transformation with prewarping, digital
// poles as eigenvalues, gain from the transmission zeros, exact digital zeros, second-order
// sections, biquad-cascade vector. Design time (parameter changes), any thread, no shared state.

#include <cstdint>
#include <vector>

#include "math/ZorvoDspComplex.h"

namespace legacy {
namespace zorvodsp {

// 0 lowpass, 1 highpass, 2 bandpass, 3 bandstop; any other value designs a lowpass.
using FilterType = int32_t;
constexpr FilterType kLowpass = 0;
constexpr FilterType kHighpass = 1;
constexpr FilterType kBandpass = 2;
constexpr FilterType kBandstop = 3;

class ButterworthDesign {
public:
    // coefficients := gain, then b1/b0, b2/b0, a1, a2 of each section (4 S + 1 floats).
    // Frequencies in Hz: frequency1 the cutoff (lower band edge), frequency2 the upper band edge
    // (band types only). Edges are clamped to 10 Hz .. min(22050 Hz, 0.49 x samplerate).
    static void DigitalDesign(std::vector<float>& coefficients, uint32_t order, float frequency1, float frequency2,
                              float samplerate, const FilterType& type);
    // The n analog prototype poles on the unit circle.
    static void GetPoles(std::vector<Complex<float>>& poles, uint32_t n);
    // The exact digital zeros of the type; Wn the prewarped (geometric centre) frequency.
    static void buttzeros(std::vector<Complex<float>>& zeros, uint32_t n, float wn, const FilterType& type);
};

}  // namespace zorvodsp
}  // namespace legacy
