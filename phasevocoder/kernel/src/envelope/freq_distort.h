// Resampling of an envelope along a piecewise-linear frequency map: the value at source[i] goes
// to target[i] (bins), linear in between. Used to keep formants in place under transposition and
// to apply the user's warping pairs.
#pragma once

#include <zorevi/vector.h>

namespace tmx_internal
{

// out (resized to in's length, in's orientation) from in along the map. An empty map copies.
// Throws InternalError for maps of different lengths or a target not covering 0 .. m - 1, and
// ParameterFileError ("envelope-warp:targfreq_decreasing") for a decreasing target.
void freqDistort(const zorevi::Container::ZorEVIVector<float>& target,
                 const zorevi::Container::ZorEVIVector<float>& source, const zorevi::Container::ZorEVIVector<float>& in,
                 zorevi::Container::ZorEVIVector<float>& out);

} // namespace tmx_internal
