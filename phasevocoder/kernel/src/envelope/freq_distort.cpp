/*
 * Resamples an envelope by walking the target breakpoints in pairs and filling the output bins
 * that fall in each segment. A segment that maps onto itself is copied; the others are
 * interpolated at positions produced on the fly by two small index containers, so no position
 * array is built. Since later segments read the input after earlier ones have written, a non-empty
 * map needs an output separate from the input.
 */
#include "envelope/freq_distort.h"

#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <zorevi/interp1m.h>
#include <zorevi/views.h>

#include <algorithm>
#include <cmath>

namespace tmx_internal
{
namespace
{

// The bin indices 0, 1, … as an index container for the interpolation.
struct DistortBins
{
    int count;
    int size() const { return count; }
    float operator[](int i) const { return static_cast<float>(i); }
};

// The source positions of one segment's output bins: k0 + (j + offset)·slope, j = 0 .. count - 1.
struct DistortQueries
{
    float k0, offset, slope;
    int count;
    int size() const { return count; }
    float operator[](int j) const { return k0 + (static_cast<float>(j) + offset) * slope; }
};

} // namespace

void freqDistort(const zorevi::Container::ZorEVIVector<float>& target,
                 const zorevi::Container::ZorEVIVector<float>& source, const zorevi::Container::ZorEVIVector<float>& in,
                 zorevi::Container::ZorEVIVector<float>& out)
{
    if (target.size() != source.size())
        throw tmx_2_99_122::InternalError(
            "freqDistort::Target and Original frequency warping vectors have different size\n", -1);
    const int m = in.size();
    if (target.empty())
    {
        out = in;
        return;
    }
    const float lo = *std::min_element(target.begin(), target.end());
    const float hi = *std::max_element(target.begin(), target.end());
    // The negated comparisons also refuse a NaN extreme.
    if (!(lo <= 0) || !(hi >= static_cast<float>(m - 1)))
        throw tmx_2_99_122::InternalError(
            "freqDistort::Target frequency warping vector has to cover the complete frequency axis\n", -1);
    out.resize(m);
    out.setColumn(in.isColumn());
    // With m = 0 the clamps below would have an upper bound of -1, under their lower bound.
    if (target.size() < 2 || m == 0)
        return;
    const DistortBins bins{m};
    for (int i = 0; i + 1 < target.size(); ++i)
    {
        const float a = target[i], b = target[i + 1];
        const float k0 = source[i], s1 = source[i + 1];
        // Equal targets form a jump in the map: no width to fill, and the slope would divide by
        // zero.
        if (a == b)
            continue;
        if (a > b)
            throw tmx_2_99_122::ParameterFileError(LookupMessage("envelope-warp:targfreq_decreasing"), -1);
        // The factors widen the segment by about one rounding step, so a breakpoint that landed
        // just above bin 4 (4.0000005) still includes bin 4 and not only bin 5.
        int h = static_cast<int>(std::ceil(a * 0.99999988f));
        int f = static_cast<int>(std::floor(b * 1.00000012f));
        h = std::clamp(h, 0, m - 1);
        f = std::clamp(f, 0, m - 1);
        // A segment between two bins, such as 4.2 to 4.8, gives h = 5 and f = 4 and holds no bin.
        if (f < h)
            continue;
        if (k0 == a && s1 == b)
        {
            for (int k = h; k <= f; ++k)
                out[k] = in[k];
            continue;
        }
        const float slope = (s1 - k0) / (b - a);
        // Distance from the breakpoint to the first bin. For a = k0 = 4.644, b = 512, s1 = 256: h
        // = 5, offset = 0.356, slope = 0.4954, so bin 5 reads position 4.820. The floor at 0
        // covers an h that the widening put just below a.
        const float offset = std::max(static_cast<float>(h) - a, 0.0f);
        zorevi::Container::VectorRange<float> segment(out.data() + h, f - h + 1);
        zorevi::base_algo::interp1m(bins, in, DistortQueries{k0, offset, slope, f - h + 1}, segment);
    }
}

} // namespace tmx_internal
