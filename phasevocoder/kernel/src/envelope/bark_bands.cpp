/*
 * Turns a fixed list of edge frequencies into runs of adjoining bins and sums the squared
 * amplitudes over each run. init has to come before the energies, since without bands the result
 * is empty. init appends, so sizing again needs clear first. Each energy call overwrites the one
 * result vector that callers hold by reference.
 */
#include "envelope/bark_bands.h"

#include <cmath>

namespace tmx_internal
{
namespace
{
constexpr double kBarkEdgesHz[] = {100,  200,  300,  400,  510,  630,  770,  920,  1080,  1270,  1480,  1720,  2000,
                                   2320, 2700, 3150, 3700, 4400, 5300, 6400, 7700, 12000, 15000, 20500, 27000};
}

template <class T>
void BarkBands<T>::init(int binCount, float binWidth)
{
    auto edgeBin = [binWidth](double edge) { return static_cast<int>(std::nearbyint(edge / binWidth)); };
    int previous = edgeBin(kBarkEdgesHz[0]);
    mBands.push_back(Band{0, previous - 1, false});
    for (std::size_t i = 1; i < std::size(kBarkEdgesHz); ++i)
    {
        const int e = edgeBin(kBarkEdgesHz[i]);
        // The edges rise, so once one reaches binCount the later ones do too. previous moves only
        // when a band is stored, which leaves no gap between bands.
        if (e < binCount)
        {
            mBands.push_back(Band{previous, e - 1, false});
            previous = e;
        }
    }
}

template <class T>
void BarkBands<T>::clear()
{
    mBands.clear();
    mBandEner.clear();
}

template <class T>
const zorevi::Container::ZorEVIVector<T>& BarkBands<T>::getCritBandEner(const zorevi::Container::ZorEVIVector<T>& amp)
{
    mBandEner.resize(mBands.size());
    for (int i = 0; i < mBands.size(); ++i)
    {
        const Band& b = mBands[i];
        const int count = b.last - b.first + 1;
        T e = 0;
        if (count > 0)
        {
            const T* a = amp.data() + b.first;
            // The remainder goes first so that the groups of four end exactly at the band's last
            // bin: bins 9 to 13 take one bin, then four.
            const int head = count % 4;
            int k = 0;
            for (; k < head; ++k)
                e += a[k] * a[k];
            for (; k < count; k += 4)
                e = (((a[k] * a[k] + e) + a[k + 1] * a[k + 1]) + a[k + 2] * a[k + 2]) + a[k + 3] * a[k + 3];
        }
        mBandEner[i] = e;
    }
    return mBandEner;
}

template class BarkBands<float>;

} // namespace tmx_internal
