// Channel shuffling of the reverberator's mixing matrices. The permutation tables are shared with
// the diffuse panner, which builds its mixing matrix from the same tables, so they are part of
// the library's contract.
#pragma once

#include "containers/ZspVector.h"

#include <cstdint>

namespace Vorta
{

class Shuffle
{
public:
    // n channel indices, a permutation of 0 … n − 1: output channel i takes mixed channel p[i].
    // 4, 6, 8, 12 and 16 channels have fixed tables chosen to spread each channel far from its
    // neighbours; any other count gets the rotation p[i] = i + 1, p[n − 1] = 0 (empty for 0).
    static zsp::Vector<std::uint32_t> GetPermutationForChannels(std::uint32_t n);
};

} // namespace Vorta
