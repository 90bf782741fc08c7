/*
 * Holds what binaural panners with two outputs have in common: the head radius, the settings of
 * the interaural delay model and the outlet names. The public setters ask for a ramped update only
 * when the value really changes, so sending the same setting again does not restart the gains'
 * work.
 */
#include "pan/VortaBinauralPanning.h"

#include <cmath>

namespace Vorta
{

BinauralPanning::BinauralPanning(unsigned int numSources, Type const& type) : Pan(numSources, 2, type)
{
    m_itd.SetType(InterauralTimeDifference::Type::Measurement);
    m_itd.SetLatencyMode(InterauralTimeDifference::LatencyMode::FixedLatency);
    m_itd.SetListenerHeadRadius(m_headRadius);
}

BinauralPanning::~BinauralPanning() = default;

zsp::String BinauralPanning::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    // Indices past the audio outlets fall through to the dumpout: index 2 with one cord per
    // channel, index 1 with a multichannel cord.
    if (cord.value == zsp::PatchCordType::kOneCordPerChannel)
    {
        if (index == 0)
            return "left";
        if (index == 1)
            return "right";
    }
    else if (cord.value == zsp::PatchCordType::kMultichannelCord && index == 0)
        return "2 channels (left / right)";
    return "dumpout";
}

void BinauralPanning::SetListenerHeadRadius(double centimetres)
{
    // NaN needs its own test because std::max(NaN, 1.0) returns its first argument, NaN. So NaN
    // and 0.3 both become 1, while 8.5 stays.
    double const radius = std::isnan(centimetres) ? 1.0 : std::max(centimetres, 1.0);
    bool const changed = radius != m_headRadius;
    m_headRadius = radius;
    m_itd.SetListenerHeadRadius(m_headRadius);
    // The sources' interaural delays follow the head now, not from their next move on (so the
    // order of a head radius and a source position sent together does not matter).
    if (changed)
        forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanning::storeHeadRadiusKeepingItd(double centimetres) noexcept
{
    // Applies the same limits as SetListenerHeadRadius but leaves m_itd alone and forces no
    // update, so the radius reported can differ from the one behind the delays.
    m_headRadius = std::isnan(centimetres) ? 1.0 : std::max(centimetres, 1.0);
}

double BinauralPanning::GetListenerHeadRadius() const { return m_headRadius; }

void BinauralPanning::SetItdType(InterauralTimeDifference::Type const& type)
{
    if (type == m_itd.GetType())
        return;
    m_itd.SetType(type);
    forceUpdate(zsp::Immediateness::Ramped);
}

InterauralTimeDifference::Type BinauralPanning::GetItdType() const { return m_itd.GetType(); }

void BinauralPanning::SetItdLatencyMode(InterauralTimeDifference::LatencyMode const& mode)
{
    if (mode == m_itd.GetLatencyMode())
        return;
    // The mode is set before the notification, so that code reading it in response finds the new
    // one.
    m_itd.SetLatencyMode(mode);
    notifyLatencyChanged();
    forceUpdate(zsp::Immediateness::Ramped);
}

InterauralTimeDifference::LatencyMode BinauralPanning::GetItdLatencyMode() const { return m_itd.GetLatencyMode(); }

void BinauralPanning::SetFIRFiltersImplementationMethod(zsp::Fir::Implementation const& /*method*/) {}

} // namespace Vorta
