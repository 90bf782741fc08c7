/*
 * Runs b/a over samples, carrying one short state array per channel from sample to sample. The
 * Filter forms bring both lists to one length with a leading a of 1, then hand them to process,
 * which picks an unrolled loop for orders 1 to 6 and a general one above. Impz sends a unit pulse
 * down the same path. The scratch vectors belong to the object, so two threads must not call
 * Filter on one object at once.
 */
#include "filterdesign/ZspFiltering.h"

#include "common/ZspExceptions.h"

#include <algorithm>

namespace zsp
{

namespace
{

// One channel of the transposed direct form II of a fixed order: the loops unroll.
template <typename T, unsigned int Order>
void FixedOrder(T const* x, unsigned int frames, T const* a, T const* b, T* z, T* y)
{
    for (unsigned int t = 0; t < frames; ++t)
    {
        // The input is read before y[t] is written, so x and y may be the same buffer.
        T const in = x[t];
        T const out = z[0] + b[0] * in;
        // Ascending order matters: z[i] needs the z[i + 1] left by the previous sample. With b =
        // {1, 0}, a = {1, −0.5} a unit pulse gives 1, 0.5, 0.25.
        for (unsigned int i = 0; i + 1 < Order; ++i)
            z[i] = z[i + 1] + b[i + 1] * in - a[i + 1] * out;
        z[Order - 1] = b[Order] * in - a[Order] * out;
        y[t] = out;
    }
}

// Needs an order of at least 1, because order − 1 indexes the state.
template <typename T>
void AnyOrder(T const* x, unsigned int frames, T const* a, T const* b, unsigned int order, T* z, T* y)
{
    for (unsigned int t = 0; t < frames; ++t)
    {
        T const in = x[t];
        T const out = z[0] + b[0] * in;
        for (unsigned int i = 0; i + 1 < order; ++i)
            z[i] = z[i + 1] + b[i + 1] * in - a[i + 1] * out;
        z[order - 1] = b[order] * in - a[order] * out;
        y[t] = out;
    }
}

} // namespace

template <typename T>
void Filtering<T>::process(T* x, unsigned int frames, unsigned int channels, T const* a, T const* b,
                           unsigned int order, T* state, T* y)
{
    for (unsigned int c = 0; c < channels; ++c)
    {
        T const* in = x + static_cast<unsigned long>(c) * frames;
        T* out = y + static_cast<unsigned long>(c) * frames;
        T* z = state + static_cast<unsigned long>(c) * order;
        switch (order)
        {
        // Order 0 has no state to touch, so it is a plain gain.
        case 0:
            for (unsigned int t = 0; t < frames; ++t)
                out[t] = b[0] * in[t];
            break;
        case 1:
            FixedOrder<T, 1>(in, frames, a, b, z, out);
            break;
        case 2:
            FixedOrder<T, 2>(in, frames, a, b, z, out);
            break;
        case 3:
            FixedOrder<T, 3>(in, frames, a, b, z, out);
            break;
        case 4:
            FixedOrder<T, 4>(in, frames, a, b, z, out);
            break;
        case 5:
            FixedOrder<T, 5>(in, frames, a, b, z, out);
            break;
        case 6:
            FixedOrder<T, 6>(in, frames, a, b, z, out);
            break;
        default:
            AnyOrder(in, frames, a, b, order, z, out);
            break;
        }
    }
}

template <typename T>
void Filtering<T>::process7(T* x, unsigned int frames, unsigned int channels, T const* a, T const* b, T* state,
                            T* y)
{
    process(x, frames, channels, a, b, 6, state, y);
}

template <typename T>
void Filtering<T>::Filter(T* y, T* zf, T const* b, unsigned int nb, T const* a, unsigned int na, T const* x,
                          unsigned int nx, T const* zi)
{
    // The empty test comes first so that a[0] is not read from an empty list; it also keeps m − 1
    // from wrapping.
    if (na == 0 || a[0] == T(0))
        throw Exception("invalid filter: a(0) is zero", ZSP_HERE);
    unsigned int const m = std::max(nb, na);
    unsigned int const order = m - 1;
    // zf doubles as the kernel's working state, so it must hold order values even when the caller
    // ignores them.
    if (zi != nullptr)
        std::copy(zi, zi + order, zf);
    else
        std::fill(zf, zf + order, T(0));

    T const* bk = b;
    T const* ak = a;
    // The caller's arrays are used directly when nothing has to change. Otherwise b = {2}, a = {2,
    // −1} becomes {1, 0} and {1, −0.5}.
    if (!(nb == na && a[0] == T(1)))
    {
        m_coefficients.Resize(2 * m);
        std::fill(m_coefficients.begin(), m_coefficients.end(), T(0));
        std::copy(b, b + nb, m_coefficients.Data());
        std::copy(a, a + na, m_coefficients.Data() + m);
        if (a[0] != T(1))
        {
            T const scale = T(1) / a[0];
            for (T& v : m_coefficients)
                v *= scale;
        }
        bk = m_coefficients.Data();
        ak = m_coefficients.Data() + m;
    }
    process(const_cast<T*>(x), nx, 1, ak, bk, order, zf, y);
}

template <typename T>
void Filtering<T>::Filter(T* y, T const* b, unsigned int nb, T const* a, unsigned int na, T const* x,
                          unsigned int nx)
{
    unsigned int const m = std::max(nb, na);
    if (m == 1 && nb == 1 && na == 1)
    {
        if (a[0] == T(0))
            throw Exception("invalid filter: a(0) is zero", ZSP_HERE);
        for (unsigned int t = 0; t < nx; ++t)
            y[t] = x[t] * b[0] / a[0];
        return;
    }
    // Returns before m − 1 is formed, which would wrap for two empty lists.
    if (m <= 1)
        return;
    m_initialState.Resize(m - 1);
    std::fill(m_initialState.begin(), m_initialState.end(), T(0));
    m_finalState.Resize(m - 1);
    Filter(y, m_finalState.Data(), b, nb, a, na, x, nx, m_initialState.Data());
}

template <typename T>
void Filtering<T>::Impz(T* y, T const* b, unsigned int nb, T const* a, unsigned int na, unsigned int n)
{
    // Without this return x[0] would be written in an empty vector.
    if (n == 0)
        return;
    Vector<T> x(n);
    x[0] = T(1);
    Filtering<T> filter;
    filter.Filter(y, b, nb, a, na, x.Data(), n);
}

// The template bodies are visible only here, so another sample type needs its own instantiation
// line.
template class Filtering<double>;

} // namespace zsp
