#include "SOFAConventionRules.h"

#include "SOFAObjectGroups.h"

namespace sofa
{
namespace details
{

char const* brokenListenerRule(File const& file, netCDF::NcVar const& position, netCDF::NcVar const& up,
                               netCDF::NcVar const& view)
{
    if (file.GetDimension("I") != 1)
        return "invalid SOFA dimension : I";
    if (file.GetDimension("C") != 3)
        return "invalid SOFA dimension : C";
    std::size_t const m = file.GetNumMeasurements();
    if (m < 1)
        return "invalid SOFA dimension : M";

    Listener const listener(position, up, view);
    if (!listener.IsValid())
        return "invalid 'Listener' variables";
    if (!listener.ListenerPositionHasDimensions(1, 3) && !listener.ListenerPositionHasDimensions(m, 3))
        return "invalid 'ListenerPosition' dimensions";
    if (!listener.HasListenerUp())
        return "missing 'ListenerUp' variable";
    if (!listener.ListenerUpHasDimensions(1, 3) && !listener.ListenerUpHasDimensions(m, 3))
        return "invalid 'ListenerUp' dimensions";
    if (!listener.HasListenerView())
        return "missing 'ListenerView' variable";
    if (!listener.ListenerViewHasDimensions(1, 3) && !listener.ListenerViewHasDimensions(m, 3))
        return "invalid 'ListenerView' dimensions";
    return nullptr;
}

} // namespace details
} // namespace sofa
