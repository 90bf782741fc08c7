// Local extrema of a sampled curve (an amplitude spectrum): the positions of its peaks and of
// the valleys that bound them. On return minima has one element more than maxima, and
// minima[k] <= maxima[k] <= minima[k + 1]: peak k lies between valleys k and k + 1.
#pragma once

#include <zorevi/vector.h>
#include <zorevi/views.h>

namespace tmx_internal
{

using IndexList = zorevi::Container::ZorEVIVectorDC<int>;

// Instances: ZorEVIVector<float>, VectorSlice<float>, VectorRange<double>, VectorRange<float>.
template <class X>
void getMinMaxLists(const X& x, IndexList& minima, IndexList& maxima);

} // namespace tmx_internal
