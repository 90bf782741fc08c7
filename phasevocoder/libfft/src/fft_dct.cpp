// Plan entries of the DCT (power-of-two sizes): read-only split-radix tables, so an entry serves
// any number of concurrent transforms without work records.
#include "fft_global.h"
#include "ooura_dct.h"

#include <algorithm>
#include <cmath>
#include <memory>

namespace libfft_implementation
{

template <typename T, typename Base>
OUInfo<T, Base>::OUInfo(int n) : Base(n), self(this)
{
    // The unique_ptrs own the tables until both are filled, because the destructor does not run if
    // the constructor throws. The makect table starts n/2 values into w, behind the one makewt
    // sized by n/2. For n = 16 the arrays hold 16 ints and 42 values.
    std::unique_ptr<int[]> tip(new int[static_cast<std::size_t>(std::sqrt(double(n))) + 12]());
    std::unique_ptr<T[]> tw(new T[2 * static_cast<std::size_t>(n) + 10]());
    makewt(n / 2, tip.get(), tw.get());
    makect(n, tip.get(), tw.get() + n / 2);
    ip = tip.release();
    w = tw.release();
    ++gPlansPrepared;
}

template <typename T, typename Base>
OUInfo<T, Base>::~OUInfo()
{
    delete[] ip;
    delete[] w;
}

// Direction 1 reads x and writes X; -1 does the reverse. ddct works in place, so the input is
// first copied to the output array and stays unchanged unless both are the same. Other directions
// return false with both arrays untouched.
template <typename T, typename Base>
bool OUInfo<T, Base>::dct(T* x, T* X, int dir)
{
    const int n = this->size;
    if (dir == 1)
    {
        if (X != x)
            std::copy(x, x + n, X);
        ddct(n, 1, X, ip, w);
        return true;
    }
    if (dir == -1)
    {
        if (x != X)
            std::copy(X, X + n, x);
        x[0] *= T(0.5);
        ddct(n, -1, x, ip, w);
        const T k = T(2) / T(n);
        for (int j = 0; j < n; ++j)
            x[j] *= k;
        return true;
    }
    return false;
}

template struct OUInfo<float, GlobalBase>;
template struct OUInfo<double, GlobalBase>;
template struct OUInfo<float, LocalBase>;
template struct OUInfo<double, LocalBase>;

} // namespace libfft_implementation
