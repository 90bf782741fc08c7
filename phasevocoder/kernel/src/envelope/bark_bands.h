// Critical (Bark) bands over the low bins of a one-sided spectrum, and the energy of an amplitude
// spectrum in each band. Sized once per envelope processor; used by its thread only.
#pragma once

#include <zorevi/vector.h>

namespace tmx_internal
{

template <class T>
class BarkBands
{
public:
    struct Band
    {
        int first = 0;
        int last = -1; // inclusive; last < first is an empty band
        bool flag = false;
    };

    BarkBands() = default;

    // Appends the bands of a spectrum whose first binCount bins matter, bin k at k·binWidth Hz:
    // [0, e(100) - 1], then [e(prev), e(edge) - 1] for each further edge whose bin e (rounded to
    // nearest, ties to even) lies below binCount. Bins above the last edge used are in no band.
    void init(int binCount, float binWidth);
    // Empties the band list (a processor sized again starts from none).
    void clear();

    // E_i = Σ amp_k² over each band, in single precision; amp must cover every band.
    const zorevi::Container::ZorEVIVector<T>& getCritBandEner(const zorevi::Container::ZorEVIVector<T>& amp);

    int bandCount() const { return mBands.size(); }
    const Band& band(int i) const { return mBands[i]; }
    const zorevi::Container::ZorEVIVector<T>& bandEnergies() const { return mBandEner; }

private:
    zorevi::Container::ZorEVIVector<Band> mBands;
    zorevi::Container::ZorEVIVector<T> mBandEner;
};

extern template class BarkBands<float>;

} // namespace tmx_internal
