#pragma once
// Monotone linear interpolation: the values at the abscissae xout of the piecewise-linear curve
// through the points (xin[k], yin[k]). Both abscissa sequences must be ascending; the curve is
// held at its end values outside the input range. One pass over both sequences, no temporary.
//
// Any container with size() and operator[] serves (vectors, contiguous or strided views, index
// expressions); xin and xout elements are int or float, yin and yout float. A resizable yout
// (with resize()) is sized to xout; a view keeps its length and only its first values are
// written.

#include <type_traits>
#include <utility>

#include "zorevi/error.h"

namespace zorevi::base_algo {

template <class XIn, class YIn, class XOut, class YOut>
YOut& interp1m(const XIn& xin, const YIn& yin, const XOut& xout, YOut& yout) {
    constexpr bool resizable = requires(YOut& y) { y.resize(0); };
    if constexpr (!resizable) {
        if (yout.size() < xout.size())
            throw error("interp1m: output container does not hold enough elements for the result!\n");
    }
    const int m = static_cast<int>(xout.size());
    if (m == 0) return yout;
    const int n = static_cast<int>(xin.size());
    if (n != static_cast<int>(yin.size()))
        throw error("interp1m: sizes of input containers xin and yin do not match!\n");
    if (n == 0) throw error("interp1m: nothing to interpolate, input containers xin is empty!\n");
    if constexpr (resizable) {
        yout.resize(m);
        if constexpr (requires(const XOut& x, YOut& y) {
                          x.isColumn();
                          y.setColumn(true);
                      })
            yout.setColumn(xout.isColumn());
    }

    if (n == 1) {
        const auto value = yin[0];
        for (int j = 0; j < static_cast<int>(yout.size()); ++j) yout[j] = value;
        return yout;
    }

    using XType = std::decay_t<decltype(xin[0])>;
    const float x0 = static_cast<float>(xin[0]);
    int j = 0;
    for (; j < m && static_cast<float>(xout[j]) <= x0; ++j) yout[j] = yin[0];
    int k = 1;
    for (; j < m; ++j) {
        const auto x = xout[j];
        while (k < n && xin[k] < x) ++k;
        if (k == n) break;
        const auto width = xin[k] - xin[k - 1];
        bool narrow;
        if constexpr (std::is_integral_v<XType>)
            narrow = width <= 0;
        else
            narrow = !(static_cast<float>(width) > 1.1920929e-07f);
        if (narrow) {
            yout[j] = yin[k - 1];
        } else {
            // The width in single precision, the rest in double, the result rounded to single.
            const double xd = static_cast<double>(x);
            const double num = static_cast<double>(yin[k - 1]) * (static_cast<double>(xin[k]) - xd) +
                               (xd - static_cast<double>(xin[k - 1])) * static_cast<double>(yin[k]);
            yout[j] = static_cast<float>(num / static_cast<double>(static_cast<float>(width)));
        }
    }
    for (; j < m; ++j) yout[j] = yin[n - 1];
    return yout;
}

}  // namespace zorevi::base_algo
