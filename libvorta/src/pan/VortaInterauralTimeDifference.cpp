#include "pan/VortaInterauralTimeDifference.h"

#include "common/ZspExceptions.h"

namespace Vorta
{

using ItdType = InterauralTimeDifference::Type;
using LatencyMode = InterauralTimeDifference::LatencyMode;

zsp::StringMap<ItdType> const& InterauralTimeDifference::getTypeMap()
{
    // The order of the rows is the order of the documented list.
    static zsp::StringMap<ItdType> const map = [] {
        zsp::StringMap<ItdType> m;
        m.Add(ItdType::Basic, {"basic", "BasicModel", "SphericalHeadBasicModel"});
        m.Add(ItdType::Woodworth, {"woodworth", "SphericalHeadWoodworthModel", "WoodworthModel"});
        m.Add(ItdType::LarcherJot, {"larcherjot", "LarcherJotModel", "Woodworth3d"});
        m.Add(ItdType::Savioja, {"savioja", "SaviojaModel"});
        m.Add(ItdType::Miller, {"miller", "MillerModel"});
        m.Add(ItdType::Measurement, {"measurement", "ITDFromMeasurement"});
        m.Add(ItdType::None, {"none", "NoITD"});
        return m;
    }();
    return map;
}

zsp::StringMap<LatencyMode> const& InterauralTimeDifference::getLatencyModeMap()
{
    static zsp::StringMap<LatencyMode> const map = [] {
        zsp::StringMap<LatencyMode> m;
        m.Add(LatencyMode::FixedLatency, {"fixedlatency", "fixed latency"});
        m.Add(LatencyMode::NoLatency, {"nolatency", "no latency"});
        return m;
    }();
    return map;
}

ItdType InterauralTimeDifference::GetType(zsp::String const& name)
{
    return getTypeMap().GetValueOrThrow(name, "invalid ITD type : ", ZSP_HERE);
}

LatencyMode InterauralTimeDifference::GetLatencyMode(zsp::String const& name)
{
    return getLatencyModeMap().GetValueOrThrow(name, "invalid latency mode : ", ZSP_HERE);
}

zsp::String InterauralTimeDifference::GetTypeName(ItdType const& type)
{
    return getTypeMap().GetPrimaryKey(type);
}

zsp::String InterauralTimeDifference::GetLatencyModeName(LatencyMode const& mode)
{
    return getLatencyModeMap().GetPrimaryKey(mode);
}

zsp::String InterauralTimeDifference::GetListOfAvailableITDType(zsp::String const& separator)
{
    return getTypeMap().GetUniqueListOfKeys(separator, true);
}

zsp::String InterauralTimeDifference::GetListOfAvailableITDLatencyMode(zsp::String const& separator)
{
    return getLatencyModeMap().GetUniqueListOfKeys(separator, true);
}

} // namespace Vorta
