// A digital filter b/a run over a signal in the transposed direct form II, with optional
// initial and final state, and impulse responses. Coefficients are given highest power of z⁻¹
// last: a(0)·y(t) + a(1)·y(t−1) + … = b(0)·x(t) + b(1)·x(t−1) + ….
#pragma once

#include "containers/ZspVector.h"

namespace zsp
{

template <typename T>
class Filtering
{
public:
    // From a zero state. nb = na = 1 scales by b(0)/a(0); when one list is empty (and the other
    // holds at most one value) nothing is written. Throws for a(0) = 0 (see the second form).
    void Filter(T* y, T const* b, unsigned int nb, T const* a, unsigned int na, T const* x, unsigned int nx);

    // With the initial state zi (M = max(nb, na) − 1 values, or null for a zero state); zf
    // receives the final state (M values). Throws "invalid filter: a(0) is zero" when a(0) is 0
    // or a is empty: the normalised coefficients would be infinite.
    void Filter(T* y, T* zf, T const* b, unsigned int nb, T const* a, unsigned int na, T const* x, unsigned int nx,
                T const* zi);

    // The first n samples of the impulse response.
    static void Impz(T* y, T const* b, unsigned int nb, T const* a, unsigned int na, unsigned int n);

    // The kernel for normalised coefficients (a(0) = 1, order + 1 of each): channel c reads and
    // writes frames samples from c·frames and keeps its state at c·order.
    static void process(T* x, unsigned int frames, unsigned int channels, T const* a, T const* b,
                        unsigned int order, T* state, T* y);
    // The order-6 kernel.
    static void process7(T* x, unsigned int frames, unsigned int channels, T const* a, T const* b, T* state, T* y);

private:
    Vector<T> m_coefficients; // b, then a, both padded and divided by a(0)
    Vector<T> m_finalState;
    Vector<T> m_initialState;
};

extern template class Filtering<double>;

} // namespace zsp
