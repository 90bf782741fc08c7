/*
 * Computes peaks, tracked frequencies and copied phases on arrays the caller supplies, and turns
 * vector expressions into plain float storage. Nothing is remembered here between calls: the
 * memory of filterFreqLim is its state argument, which the caller carries from one call to the
 * next. The templates have their bodies in this source file, so other translation units reach them
 * through the explicit instantiations below them. Both assign overloads look at the expression's
 * shape before they write and refuse through errout, which ends in the throw in fail.
 */
#include "spectral/spectral_helpers.h"

#include "frames/data_frame_ana.h"
#include "spectral/env_scaling.h"
#include "tmx/messages.h"

#include <zorevi/error.h>

#include <algorithm>
#include <cmath>
#include <string>

namespace tmx_internal
{

// Fits k3·x³ + k2·x² + k1·x + y0 and looks for its maximum where the derivative is zero. Traced
// for 0, 2, 2, 0: k3 = 0, k1 = 3 and k2 = -1, so the position is 3 / 2 = 1.5 and the value (-1.5 +
// 3)·1.5 = 2.25.
std::pair<float, float> lagrange(float fy0, float fy1, float fy2, float fy3)
{
    double y0 = fy0, y1 = fy1, y2 = fy2, y3 = fy3;
    // The smallest normal double lies below the smallest positive float, so the comparison passes
    // for any positive input and fails for zero, negatives and NaN.
    const double tiny = 2.2250738585072014e-308;
    const bool logDomain = y0 > tiny && y1 > tiny && y2 > tiny && y3 > tiny;
    if (logDomain)
    {
        y0 = std::log(y0);
        y1 = std::log(y1);
        y2 = std::log(y2);
        y3 = std::log(y3);
    }
    const double k3 = ((y1 - y2) * 3 + (y3 - y0)) / 6;
    const double k1 = (-5.5 * y0 + 9 * y1 - 4.5 * y2 + y3) / 3;
    const double k2 = y0 - 2.5 * y1 + 2 * y2 - 0.5 * y3;
    auto cubic = [&](double x) { return y0 + ((k3 * x + k2) * x + k1) * x; };
    double value, pos;
    // Reads y1 and y2 as they stand now, as logarithms in the log domain, so its result still has
    // to go through the exp at the end. Equal values choose point 2.
    auto larger = [&] {
        if (y1 > y2)
        {
            value = y1;
            pos = 1;
        }
        else
        {
            value = y2;
            pos = 2;
        }
    };
    // With k3 this small the cubic formula would divide by almost zero, so the curve is treated as
    // a parabola. Four equal values make this 0/0: the NaN position fails both range comparisons
    // below and is returned as it is.
    if (std::fabs(k3) < 1e-12)
    {
        const float t = static_cast<float>(k1 / (-2 * k2));
        pos = t;
        value = y0 + (k2 * pos + k1) * pos;
    }
    else
    {
        // A quarter of the discriminant of the derivative 3·k3·x² + 2·k2·x + k1. Below zero the
        // curve has no stationary point, and the larger middle sample is taken without a warning.
        const double q = k2 * k2 - 3 * k3 * k1;
        if (q < 0)
        {
            larger();
        }
        else
        {
            const double u1 = (-k2 + std::sqrt(q)) / (3 * k3);
            const double u2 = (-k2 - std::sqrt(q)) / (3 * k3);
            const double p1 = cubic(u1), p2 = cubic(u2);
            // Of the two stationary points the higher one is the local maximum, whatever the sign
            // of k3.
            if (p1 > p2)
            {
                pos = u1;
                value = p1;
            }
            else
            {
                pos = u2;
                value = p2;
            }
        }
    }
    if (pos < 0 || pos > 3)
    {
        ComplexWarning("warn: lagrange replaced peak out of range \n");
        larger();
    }
    if (logDomain)
        value = std::exp(value);
    return {static_cast<float>(value), static_cast<float>(pos)};
}

} // namespace tmx_internal

namespace tmx_2_99_122
{

// The values are overwritten in place, and linear input also comes back as logarithms; nothing
// here converts it back. The floor cEnvMin is applied before the log, so a zero amplitude does not
// reach std::log.
template <>
void EnvComponent<float, false>::scaleAmpEnv(const tmx_internal::EnvScalingBase* base, float* values, int n,
                                             bool isLog, double a, double b)
{
    if (!isLog && n > 0)
        for (int k = 0; k < n; ++k)
            values[k] = std::log(std::max(values[k], tmx_internal::cEnvMin));
    zorevi::Container::VectorRange<float> range(values, n);
    tmx_internal::scaleAmpEnvelope(base, range, static_cast<float>(a), static_cast<float>(b), 1.0f, 1.0f, false, false,
                                   nullptr);
}

} // namespace tmx_2_99_122

// An empty y returns before state is touched, so the tracker does not advance on such a call.
template <class X, class S>
void filterFreqLim(const X& x, S& state, float limit, double gain, zorevi::Container::ZorEVIVectorDC<float>& y)
{
    if (y.empty())
        return;
    for (int i = 0; i < x.size(); ++i)
    {
        float d = x[i] - state[i];
        if (limit >= 0)
        {
            // The order of the operands decides what a NaN difference does: the comparison is
            // false, so d becomes -limit and a NaN input does not spread into state.
            d = d > -limit ? d : -limit;
            d = d < limit ? d : limit;
            state[i] = state[i] + d;
        }
        else
        {
            state[i] = x[i];
        }
        y[i] = static_cast<float>(static_cast<double>(y[i]) + static_cast<double>(d) * gain);
    }
}

// Unlike filterFreqLim, which adds to y in double, this rounds the scaled step to float first;
// merging the two would change last digits.
template <class X, class R>
void filterFreq(const X& x, const R& ref, double gain, zorevi::Container::ZorEVIVectorDC<float>& y)
{
    if (y.empty() || x.size() == 0)
        return;
    for (int i = 0; i < x.size(); ++i)
    {
        const float step = static_cast<float>(static_cast<double>(x[i] - ref[i]) * gain);
        y[i] = y[i] + step;
    }
}

template <class In, class Out>
void decodePhaseNewPC(const In& in, Out& out)
{
    // The capabilities of Out are tested at compile time: with resize() the output follows the
    // input, without it the copy stops at the shorter of the two.
    int count = in.size();
    if constexpr (requires(Out& o) { o.resize(0); })
        out.resize(count);
    else
        count = std::min(count, out.size());
    for (int i = 0; i < count; ++i)
        out[i] = in[i];
    // This test looks at the output alone, so an input paired with such an output must offer
    // isColumn(); the character flag below is copied only if both sides have it.
    if constexpr (requires(Out& o) { o.setColumn(true); })
        out.setColumn(in.isColumn());
    if constexpr (requires(const In& i, Out& o) {
                      i.charFlag();
                      o.setCharFlag(0);
                  })
        out.setCharFlag(in.charFlag());
}

using zorevi::Container::VectorRange;
using zorevi::Container::VectorSlice;
using zorevi::Container::ZorEVIVector;
using zorevi::Container::ZorEVIVectorDC;
using FloatDC = ZorEVIVectorDC<float>;
// A combination of argument types that is not listed here compiles against the header but fails to
// link, so a new caller type needs its own line.
template void filterFreqLim(const ZorEVIVector<float>&, ZorEVIVector<float>&, float, double, FloatDC&);
template void filterFreqLim(const FloatDC&, ZorEVIVector<float>&, float, double, FloatDC&);
template void filterFreqLim(const VectorSlice<float>&, ZorEVIVector<float>&, float, double, FloatDC&);
template void filterFreqLim(const VectorSlice<float>&, VectorSlice<float>&, float, double, FloatDC&);
template void filterFreq(const ZorEVIVector<float>&, const ZorEVIVector<float>&, double, FloatDC&);
template void filterFreq(const FloatDC&, const ZorEVIVector<float>&, double, FloatDC&);
template void filterFreq(const VectorSlice<float>&, const ZorEVIVector<float>&, double, FloatDC&);
template void filterFreq(const VectorSlice<float>&, const VectorSlice<float>&, double, FloatDC&);
template void decodePhaseNewPC(const ZorEVIVector<float>&, ZorEVIVector<float>&);
template void decodePhaseNewPC(const FloatDC&, ZorEVIVector<float>&);
template void decodePhaseNewPC(const FloatDC&, FloatDC&);
template void decodePhaseNewPC(const VectorRange<float>&, ZorEVIVector<float>&);
template void decodePhaseNewPC(const VectorSlice<float>&, ZorEVIVector<float>&);
template void decodePhaseNewPC(const VectorSlice<float>&, VectorSlice<float>&);

namespace zorevi
{
namespace
{
// A null message or suffix counts as empty text; prefix must not be null.
[[noreturn]] void fail(const char* prefix, const char* message, const char* suffix)
{
    throw error(std::string(prefix) + (message ? message : "") + (suffix ? suffix : ""));
}
} // namespace
void errout(const Container::ZorEVIVectorDC<float>&, const char* message, const char* suffix)
{
    fail("ZorEVIVectorDC:: ", message, suffix);
}
void errout(const Container::VectorRange<float>&, const char* message, const char* suffix)
{
    fail("VectorRange:: ", message, suffix);
}
void errout(const Container::VectorRange<cplx<float>>&, const char* message, const char* suffix)
{
    fail("VectorRange:: ", message, suffix);
}
void errout(const Container::VectorRange<cplx<double>>&, const char* message, const char* suffix)
{
    fail("VectorRange:: ", message, suffix);
}

namespace
{
constexpr const char* kOrientation2d = "adjustment of orientation failed for 2d argument object Vector<>::operator=(OBJS)";
} // namespace

// The shape is checked before resize, which is what leaves dst intact on refusal. A negative
// length gives an empty vector.
void assign(Container::ZorEVIVectorDC<float>& dst, const expr::ComplexHeadThenReal& e, int length)
{
    const expr::Shape shape = e.shape();
    if (shape.is2d())
        errout(dst, kOrientation2d, "\n");
    dst.resize(std::max(length, 0));
    e.write(dst.data(), dst.size());
    dst.setColumn(shape.cols == 1);
}

void assign(const Container::VectorRange<cplx<float>>& dst, const expr::RealProduct& e)
{
    if (e.shape().is2d())
        errout(dst, kOrientation2d, "\n");
    // The view is written as twice as many floats, which relies on cplx<float> being two adjacent
    // floats: 4 elements take 8 values.
    e.write(reinterpret_cast<float*>(dst.data()), 2 * dst.size());
}
} // namespace zorevi
