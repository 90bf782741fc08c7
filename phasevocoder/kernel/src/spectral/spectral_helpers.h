// Small numeric routines of the analysis, envelope and synthesis modules: four-point peak
// interpolation, frequency tracking with a bounded step per frame, the phase decoding of the
// current phase coding, and the error reports of the kernel's vector types.
#pragma once

#include <zorevi/expressions.h>
#include <zorevi/types.h>
#include <zorevi/vector.h>
#include <zorevi/views.h>

#include <utility>

namespace tmx_internal
{

// The peak of the cubic through (0, y0) .. (3, y3), in the log domain when all four values are
// positive: (value, position in samples from the first point). A peak outside 0 .. 3 is
// replaced, with a warning, by the larger of y1 and y2.
std::pair<float, float> lagrange(float y0, float y1, float y2, float y3);

} // namespace tmx_internal

// y[i] += d·gain with d = x[i] - state[i] clamped to ±limit, and state[i] += d (limit >= 0); a
// negative or NaN limit sets state[i] = x[i] and adds the full difference. Nothing happens when
// y is empty; state and y must be at least as long as x.
template <class X, class S>
void filterFreqLim(const X& x, S& state, float limit, double gain, zorevi::Container::ZorEVIVectorDC<float>& y);

// y[i] += (x[i] - ref[i])·gain; nothing when x or y is empty.
template <class X, class R>
void filterFreq(const X& x, const R& ref, double gain, zorevi::Container::ZorEVIVectorDC<float>& y);

// The current phase coding decodes to itself: a copy with the input's flag bytes (a vector output
// takes the input's length; a view output keeps its own).
template <class In, class Out>
void decodePhaseNewPC(const In& in, Out& out);

namespace zorevi
{
// Throw zorevi::error with "ZorEVIVectorDC:: " or "VectorRange:: ", the message and the suffix.
[[noreturn]] void errout(const Container::ZorEVIVectorDC<float>&, const char* message, const char* suffix);
[[noreturn]] void errout(const Container::VectorRange<float>&, const char* message, const char* suffix);
[[noreturn]] void errout(const Container::VectorRange<cplx<float>>&, const char* message, const char* suffix);
[[noreturn]] void errout(const Container::VectorRange<cplx<double>>&, const char* message, const char* suffix);

// dst = e: the (re, im) values of e's elements in turn, then zeros, length values in all; dst
// takes e's orientation. An expression shaped as a matrix is refused through errout, dst unchanged.
void assign(Container::ZorEVIVectorDC<float>& dst, const expr::ComplexHeadThenReal& e, int length);

// dst = e: the products as consecutive reals in dst's storage (two per complex element), then
// zeros to the end of the view. A matrix-shaped expression is refused through errout.
void assign(const Container::VectorRange<cplx<float>>& dst, const expr::RealProduct& e);
} // namespace zorevi
