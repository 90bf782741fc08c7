// Output channels of the Liravo mixer and the downmix gains, set when the library is loaded.
#pragma once

#include "common/ZspString.h"

namespace Liravo
{

class Mixer
{
public:
    // Index of an output by its exact name: "L" 0, "C" 1, "R" 2, "Ls" 3, "Rs" 4, "LFE" 5,
    // "BinL" 6, "BinR" 7. Any other name throws "invalid output : " and the quoted name.
    static int GetOutputIndex(zsp::String const& name);
};

} // namespace Liravo

namespace LiravoMixerHelper
{

extern int const channelL;
extern int const channelC;
extern int const channelR;
extern int const channelLs;
extern int const channelRs;
extern int const channelLFE;
extern int const channelBinL;
extern int const channelBinR;

} // namespace LiravoMixerHelper

namespace LiravoDownmixerHelper
{

extern double const gainC;    // -3 dB
extern double const gainLsRs; // +3 dB
extern double const gainLFE;  // -12 dB
extern double const gainLR;   // 0 dB

} // namespace LiravoDownmixerHelper
