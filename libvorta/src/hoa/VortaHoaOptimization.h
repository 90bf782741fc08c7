// Per-order weights that shape an ambisonic field before it reaches the loudspeakers: none
// ("basic"), max-rE, in-phase and the element-wise inverses of the last two. The weight of
// order 0 is always 1; the others are not normalised. Every component of one order carries the
// weight of its order, in the component layout of the dimension (ACN in 3-D; 0, then the pair
// of each order in 2-D).
//
// Threads: pure functions; the keyword table is built once on first use.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"

#include <cstdint>

namespace Vorta
{

class HoaOptimization
{
public:
    enum class Type : std::int32_t
    {
        Basic = 0,
        MaxRe = 1,
        InPhase = 2,
        InverseMaxRe = 3,
        InverseInPhase = 4,
    };

    // One weight per component; empty for a dimension other than 2 or 3. A value above 4 reads
    // as Basic.
    static zsp::Vector<double> GetGains(Type const& type, unsigned int order, unsigned int dimension);
    static zsp::Vector<double> GetMaxReGains(unsigned int order, unsigned int dimension);
    static zsp::Vector<double> GetInPhaseGains(unsigned int order, unsigned int dimension);
    // The in-phase weight of order l (0 ≤ l ≤ order).
    static double InPhaseGain3D(unsigned int order, unsigned int l);
    static double InPhaseGain2D(unsigned int order, unsigned int l);

    // The first keyword of the type in lower case ("maxre", "inv-maxre"); empty for a value
    // without a name.
    static zsp::String GetTypeName(Type const& type);
    static zsp::StringMap<Type> const& getTypeMap();

    // The largest root of the Legendre polynomial P_(order+1) (tabulated up to order 15, an
    // asymptotic formula above), which fixes the 3-D max-rE weights.
    static double LargestLegendreRoot(unsigned int order);
};

} // namespace Vorta
