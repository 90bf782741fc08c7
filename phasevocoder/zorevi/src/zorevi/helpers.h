#pragma once
// Small vector helpers of the container library: the text form of a vector, an element-wise
// integer power, the detaching reset, and the complex products of a weighted spectrum.

#include <complex>
#include <ostream>
#include <type_traits>
#include <utility>

#include "zorevi/error.h"
#include "zorevi/types.h"
#include "zorevi/vector.h"

namespace zorevi::Container {

// The vector on a stream: "<rows>x<columns>" and a line end, then "[", the elements (in the
// stream's current number format) separated by ";" and a line end for a column or ", " for a
// row, "]" and a line end. A character vector (its char flag set) is written as its characters,
// a zero element as a blank, each followed by a line end when it is a column. Vectors without an
// orientation count as columns.
template <class V>
void print_all_elements(std::ostream& out, const V& v) {
    bool column = true;
    if constexpr (requires { v.isColumn(); }) column = v.isColumn();
    const int n = static_cast<int>(v.size());
    if constexpr (requires { v.charFlag(); }) {
        if (v.charFlag()) {
            for (int i = 0; i < n; ++i) {
                const char c = static_cast<char>(v[i]);
                out << (c == 0 ? ' ' : c);
                if (column) out << "\n";
            }
            return;
        }
    }
    out << (column ? n : 1) << "x" << (column ? 1 : n) << "\n[";
    for (int i = 0; i < n; ++i) {
        if (i > 0) out << (column ? ";\n" : ", ");
        out << v[i];
    }
    out << "]\n";
}

// out = x^n element by element (exponentiation by squaring; n < 0 through 1/x), resized to x's
// length with x's orientation.
template <class T, class X>
ZorEVIVector<T>& op_element_with_size_adjust(ZorEVIVector<T>& out, const X& x, int n) {
    const int m = static_cast<int>(x.size());
    out.resize(m);
    if constexpr (requires { x.isColumn(); }) out.setColumn(x.isColumn());
    for (int i = 0; i < m; ++i) {
        T base = n < 0 ? T(1) / static_cast<T>(x[i]) : static_cast<T>(x[i]);
        unsigned e = n < 0 ? static_cast<unsigned>(-(n + 1)) + 1u : static_cast<unsigned>(n);
        T result = T(1);
        while (e) {
            if (e & 1u) result *= base;
            base *= base;
            e >>= 1u;
        }
        out[i] = result;
    }
    return out;
}

// The vector detached from its storage: new, empty storage of its own.
template <class T>
void reinit(ZorEVIVector<T>& v) {
    ZorEVIVector<T> empty;
    empty.setColumn(v.isColumn());
    v.swap(empty);
}

}  // namespace zorevi::Container

namespace zorevi::sig_proc::hh {

// out[i] = weights[i] · spectrum[i] · scale for the first n entries of out; entries beyond the
// shorter of weights and spectrum become 0.
template <class W, class S>
void assign_to_complex(int n, const W& weights, const S& spectrum, double scale,
                       Container::ZorEVIVector<std::complex<double>>& out) {
    const int d = std::min(static_cast<int>(weights.size()), static_cast<int>(spectrum.size()));
    for (int i = 0; i < n && i < out.size(); ++i)
        out[i] = i < d ? static_cast<double>(weights[i]) * std::complex<double>(spectrum[i]) * scale
                       : std::complex<double>(0.0, 0.0);
}

}  // namespace zorevi::sig_proc::hh
