/*
 * Works out the sizes and tables for cepstral smoothing from an order and an FFT size. init
 * derives the cepstral length and a power-of-two work size, returns early when the stored settings
 * still match, and otherwise resizes the buffers before calling subinit. subinit reads the order,
 * work size and FFT size that init has just stored, so those must be set first; it fills the
 * lifter window and the rotation tables.
 */
#include "analyser/true_env_data.h"

#include <algorithm>
#include <cmath>

namespace zorevi::sig_proc
{

template <class T>
void TrueEnvData<T>::init(int order, int n)
{
    const double h = n / 2.0;
    const bool mel = (flags & kMelWarp) != 0;
    double coef = 1.0;
    if (mel)
    {
        // Capping the corner at h keeps the logarithm at 0 or above and coef at 1 or below. With n
        // = 1024 and the default corner, t = 23.2 and coef = 0.186, so order 30 shrinks to
        // round(0.186 x 29 + 1) = 6.
        const double t = std::min(n * melCorner, h);
        coef = (std::log(h / t) + 1) * t / h;
    }
    // Effective cepstrum length.
    int e;
    if (cepWinCode != 0)
    {
        double o = (order - 1) * orderFactor;
        o = mel ? coef * o + 1 : o + 1;
        e = static_cast<int>(std::round(o));
    }
    else if (mel)
    {
        e = static_cast<int>(std::round(coef * (order - 1) + 1));
    }
    else
    {
        e = order;
    }
    const int t = std::max(std::min(n, 2 * e), std::min(n, minWorkSize) / 2);
    int d = 2;
    while (d < t && d < (1 << 29))
        d *= 2;
    // Unwarped order 30 at n = 1024 gives d = 64 and u = 30. Order 40 at n = 64 gives d = 64, and
    // u is cut to 31 to stay below the middle of the cepstrum.
    const int u = std::min(d / 2 - 1, e);

    const bool windowCurrent = cepWinCode != 0
                                   ? (lastCepWinCode == cepWinCode && cepWindow.size() == cepOrder + 1)
                                   : cepWindow.empty();
    if (windowCurrent && u == cepOrder && n == fftSize && d == workSize && (!mel || coef == melCoef) &&
        flags == lastFlags)
        return;

    fftSize = n;
    workSize = d;
    cepOrder = u;
    if (mel)
        melCoef = coef;
    cepBuffer.resize(d);
    if (d < n)
    {
        const int b = n / d;
        decimIndex.resize(d / 2 + 1);
        for (int i = 0; i <= d / 2; ++i)
            decimIndex[i] = static_cast<T>(i * b);
        decimIndex.setColumn(false);
        decimIndex.setCharFlag(0);
        binIndex.resize(n / 2 + 1);
        for (int i = 0; i <= n / 2; ++i)
            binIndex[i] = static_cast<T>(i);
        binIndex.setColumn(false);
        binIndex.setCharFlag(0);
    }
    if (order > 0)
        subinit(order);
}

template <class T>
void TrueEnvData<T>::subinit(int order)
{
    fastSize = 2;
    if (flags & kFastIsWork)
    {
        fastSize = workSize;
    }
    else if (8 * order >= 3 && workSize > 2)
    {
        // Smallest power of two from 4 up that reaches 8 x order, stopped at the work size: order
        // 3 gives 32, or 8 when workSize is 8.
        int v = 2;
        do
            v *= 2;
        while (v < 8 * order && v < workSize);
        fastSize = v;
    }
    twiddleFast.clear();

    // The right half, centre first, of a symmetric window of 2u + 1 values, scaled to start at 1.
    const int u = cepOrder;
    const float twoPi = 6.2831855f;
    if ((cepWinCode == 3 || cepWinCode == 16) && u > 0)
    {
        cepWindow.resize(u + 1);
        for (int i = 0; i <= u; ++i)
        {
            // x runs from pi at the centre to 2 pi at the edge, so the Hamming half falls from 1
            // to 0.08.
            const float x = twoPi * static_cast<float>(u + i) / static_cast<float>(2 * u);
            cepWindow[i] = cepWinCode == 3 ? 0.54f - 0.46f * std::cos(x)
                                           : 0.338946f - 0.481973f * std::cos(x) + 0.161054f * std::cos(2 * x) -
                                                 0.018027f * std::cos(3 * x);
        }
        // Copied by value, because the loop overwrites element 0 first.
        const T first = cepWindow[0];
        for (T& v : cepWindow)
            v /= first;
        lastCepWinCode = cepWinCode;
    }
    else
    {
        cepWindow.clear();
        cepWindow.setColumn(false);
        lastCepWinCode = 0;
    }

    // Rotation table by recurrence, single precision; it only grows.
    const int I = fftSize / 2;
    if (I > 0 && twiddle.size() < I + 1)
    {
        twiddle.resize(I + 1);
        const float pi = 3.14159265f;
        const float s = std::sin(pi / static_cast<float>(I));
        const float sh = std::sin(pi / static_cast<float>(2 * I));
        // Equals cos(pi / I) - 1 without the cancellation that subtraction would suffer in single
        // precision.
        const float c1 = -2.0f * sh * sh;
        twiddle[0] = std::complex<T>(c1, s);
        float x = 1.0f, y = 0.0f;
        for (int k = 1; k <= I; ++k)
        {
            const float nx = x + c1 * x - s * y;
            const float ny = y + s * x + c1 * y;
            x = nx;
            y = ny;
            twiddle[k] = std::complex<T>(x, y);
        }
    }
    if (fastSize < workSize)
    {
        twiddleFast.resize(fastSize / 2 + 1);
        for (int k = 0; k <= fastSize / 2; ++k)
        {
            const double a = 2 * 3.14159265358979323846 * k / workSize;
            twiddleFast[k] = std::complex<T>(static_cast<T>(std::cos(a)), static_cast<T>(std::sin(a)));
        }
    }
    lastFlags = flags;
}

template class TrueEnvData<float>;

} // namespace zorevi::sig_proc
