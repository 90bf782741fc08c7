/*
 * Holds the two tables behind the coordinate formats: values per point, indexed by the
 * enumeration's number, and the map between keys and formats. Name lookups go through the one
 * shared map; GetFormat tries FindFormat first and turns to the throwing lookup only for an
 * unknown name.
 */
#include "geometry/ZspCoordinatesFormat.h"

#include "common/ZspExceptions.h"

namespace zsp::Coordinates
{

unsigned int GetNumValuesPerPoint(Format const& format)
{
    // In the order of the enumeration's numbers, not of the keyword table: index 14, "azimelev",
    // holds 2. A missing entry would silently read as 0, which callers take as "no values".
    static constexpr unsigned int counts[kNumFormats] = {3, 2, 1, 1, 1, 3, 3, 2, 2, 1, 1, 1, 1, 1,
                                                         2, 2, 1, 1, 1, 3, 2, 1, 1, 1, 3, 3, 0};
    auto const index = static_cast<std::int32_t>(format);
    // The enumeration is signed, so both ends are tested before indexing: −1 and 27 give 0.
    return index >= 0 && index < static_cast<std::int32_t>(kNumFormats) ? counts[index] : 0;
}

StringMap<Format> const& getCoordinatesFormatMap()
{
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid.
    static StringMap<Format> const map = [] {
        StringMap<Format> m(Case::Insensitive, true);
        m.Add(Format::Xyz, {"xyz"});
        m.Add(Format::Xy, {"xy"});
        m.Add(Format::Ade, {"ade"});
        m.Add(Format::Aed, {"aed"});
        m.Add(Format::Ae, {"ae"});
        m.Add(Format::Ad, {"ad"});
        m.Add(Format::Az, {"az"});
        m.Add(Format::X, {"x"});
        m.Add(Format::Y, {"y"});
        m.Add(Format::Z, {"z"});
        m.Add(Format::Azim, {"azim"});
        m.Add(Format::Elev, {"elev"});
        m.Add(Format::Dist, {"dist"});
        m.Add(Format::AzimElev, {"azimelev"});
        m.Add(Format::AzimDist, {"azimdist"});
        m.Add(Format::XIncrement, {"x++"});
        m.Add(Format::YIncrement, {"y++"});
        m.Add(Format::ZIncrement, {"z++"});
        m.Add(Format::AzimIncrement, {"azim++"});
        m.Add(Format::ElevIncrement, {"elev++"});
        m.Add(Format::DistIncrement, {"dist++"});
        m.Add(Format::DistScale, {"dist*="});
        m.Add(Format::Vorta3, {"vorta3"});
        m.Add(Format::Wfs, {"wfs"});
        m.Add(Format::SofaCartesian, {"sofacartesian"});
        m.Add(Format::SofaSpherical, {"sofaspherical"});
        m.Add(Format::None, {"none"});
        return m;
    }();
    return map;
}

bool IsValidFormatName(String const& key)
{
    return getCoordinatesFormatMap().ContainsKey(key);
}

bool FindFormat(String const& key, Format& format)
{
    long const index = getCoordinatesFormatMap().indexOf(key);
    if (index < 0)
        return false;
    format = getCoordinatesFormatMap().GetValueAtIndex(index);
    return true;
}

Format GetFormat(String const& key)
{
    // The error's text and location are made only for a name that is not there: list messages
    // name their format on the audio thread.
    Format format = Format::Xyz;
    if (FindFormat(key, format))
        return format;
    // Repeats the lookup that just failed, for the sake of its exception.
    return getCoordinatesFormatMap().GetValueOrThrow(key, "invalid coordinate format : ", __FILE__, __LINE__);
}

String GetFormatName(Format const& format)
{
    return getCoordinatesFormatMap().GetPrimaryKey(format);
}

} // namespace zsp::Coordinates
