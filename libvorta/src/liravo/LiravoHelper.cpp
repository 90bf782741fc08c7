/*
 * Maps output names to fixed indices and sets the channel constants and downmix gains during
 * static initialization. The channel constants go through the same lookup that callers use, so the
 * name table alone fixes the numbering.
 */
#include "liravo/LiravoHelper.h"

#include "common/ZspExceptions.h"

#include <cmath>

namespace Liravo
{

int Mixer::GetOutputIndex(zsp::String const& name)
{
    // The place in the table is the returned index, so inserting or reordering names renumbers the
    // channels.
    static char const* const outputs[] = {"L", "C", "R", "Ls", "Rs", "LFE", "BinL", "BinR"};
    for (int index = 0; index < static_cast<int>(sizeof(outputs) / sizeof(outputs[0])); ++index)
        if (name == outputs[index])
            return index;
    throw zsp::Exception("invalid output : " + name.Quoted('"'), ZSP_HERE, true, false);
}

} // namespace Liravo

// Defined in this order at load time: the channels, then the gains.
namespace LiravoMixerHelper
{

int const channelL = Liravo::Mixer::GetOutputIndex("L");
int const channelC = Liravo::Mixer::GetOutputIndex("C");
int const channelR = Liravo::Mixer::GetOutputIndex("R");
int const channelLs = Liravo::Mixer::GetOutputIndex("Ls");
int const channelRs = Liravo::Mixer::GetOutputIndex("Rs");
int const channelLFE = Liravo::Mixer::GetOutputIndex("LFE");
int const channelBinL = Liravo::Mixer::GetOutputIndex("BinL");
int const channelBinR = Liravo::Mixer::GetOutputIndex("BinR");

} // namespace LiravoMixerHelper

namespace LiravoDownmixerHelper
{

// The exponent is the level in dB divided by 20: -3 / 20 = -0.15 gives about 0.708.
double const gainC = std::pow(10.0, -0.15);
double const gainLsRs = std::pow(10.0, 0.15);
double const gainLFE = std::pow(10.0, -0.6);
double const gainLR = std::pow(10.0, 0.0);

} // namespace LiravoDownmixerHelper
