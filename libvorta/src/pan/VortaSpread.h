// The keyword tables of the stereo pan laws, the spread laws and the spread modes: names as the
// user writes them in "/panlaw", "/spread/law" and "/spread/mode", and the canonical names the
// state dump writes back. Lookups ignore letter case and accept names in double quotes.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace Vorta
{

class PanningLaw
{
public:
    enum class Type : std::int32_t
    {
        SinCos6dB = 0,   // constant amplitude
        SinCos4_5dB = 1,
        SinCos3dB = 2,   // constant power
        Sqrt6dB = 3,     // constant amplitude
        Sqrt4_5dB = 4,
        Sqrt3dB = 5,     // constant power
        PMap = 6,
    };

    static constexpr Type DefaultType = Type::SinCos3dB;

    // Throws "invalid law : " + the quoted name for a name that is not in the table.
    static Type GetPanningLaw(zsp::String const& name);
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindPanningLaw(zsp::String const& name, Type& value, zsp::BoundedText& why);
    // The canonical (first) name of a value as stored; empty for a value without a name.
    static zsp::String GetPanningLawName(Type const& type);
    // Filled once on first use (safe from any thread), then only read.
    static zsp::StringMap<Type> const& getPanLawMap();
};

class Spread
{
public:
    enum class Law : std::int32_t
    {
        Default = 0,
        Legacy = 1,
    };

    enum class Mode : std::int32_t
    {
        Omni = 0,
        Directional = 1,
    };

    static constexpr Law DefaultLaw = Law::Default;
    static constexpr Mode DefaultMode = Mode::Omni;

    // Throw "invalid spread law : " or "invalid spread mode : " + the quoted name.
    static Law GetLaw(zsp::String const& name);
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindLaw(zsp::String const& name, Law& value, zsp::BoundedText& why);
    static Mode GetMode(zsp::String const& name);
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindMode(zsp::String const& name, Mode& value, zsp::BoundedText& why);
    // Canonical names as stored; empty for a value without a name.
    static zsp::String GetLawName(Law const& law);
    static zsp::String GetModeName(Mode const& mode);

    static zsp::StringMap<Law> const& getLawMap();
    static zsp::StringMap<Mode> const& getModeMap();
};

} // namespace Vorta
