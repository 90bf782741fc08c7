// The conversion chain that every IIR family runs after building its analog prototype.
#pragma once

#include "dsp/ZspBiquadCoefficients.h"
#include "filterdesign/ZspDigitalFilterDesign.h"
#include "math/ZspComplexArray.h"

#include <functional>

namespace zsp::filterdesign
{

struct Prototype
{
    ComplexArray<double> zeros;
    ComplexArray<double> poles;
    double gain = 1.0;
};

// Prewarps the band edges, builds the prototype, and runs state space, band transformation,
// bilinear transform, zeros-poles-gain and second-order sections. exactZeros: the computed
// digital zeros are replaced by the exact ones of an all-pole prototype. Order 0 gives one
// pass-through section.
CascadeCoefficients RunDesignChain(unsigned n, double f1, double f2, double fs,
                                   DigitalFilterDesignBase::FilterType type,
                                   std::function<void(Prototype&)> const& makePrototype, bool exactZeros);

} // namespace zsp::filterdesign
