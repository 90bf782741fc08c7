/*
 * Translates between user-written names and enum values through three tables, one each for pan
 * laws, spread laws and spread modes. Every public lookup goes through its table's accessor, which
 * builds the table on the first call, so no setup order is needed. Names are resolved either by a
 * throwing function or by one that reports failure through its result and a text; the reverse
 * functions return the primary name.
 */
#include "pan/VortaSpread.h"

#include "common/ZspExceptions.h"

namespace Vorta
{

zsp::StringMap<PanningLaw::Type> const& PanningLaw::getPanLawMap()
{
    // The lambda fills a local map so that the shared one can be const. If filling throws, the
    // static stays uninitialised and the next call tries again.
    static zsp::StringMap<Type> const map = [] {
        zsp::StringMap<Type> m;
        // The first name in each list is the one written back, so new aliases belong after it;
        // reordering would change the output. An alias must stay unique across all the laws, or
        // its meaning becomes ambiguous.
        m.Add(Type::SinCos6dB, {"sin/cos -6 dB", "sin/cos -6dB", "sin -6 dB", "sin/cos (constant amplitude)"});
        m.Add(Type::SinCos4_5dB, {"sin/cos -4.5 dB", "sin/cos -4.5dB", "sin -4.5 dB"});
        m.Add(Type::SinCos3dB, {"sin/cos -3 dB", "sin/cos -3dB", "sin -3 dB", "sin/cos (constant power)"});
        m.Add(Type::Sqrt6dB, {"sqrt -6 dB", "sqrt -6dB", "sqrt (constant amplitude)", "root -6 dB", "root -6dB",
                              "root (constant amplitude)"});
        m.Add(Type::Sqrt4_5dB, {"sqrt -4.5 dB", "sqrt -4.5dB", "root -4.5 dB", "root -4.5dB"});
        m.Add(Type::Sqrt3dB, {"sqrt -3 dB", "sqrt -3dB", "sqrt (constant power)", "root -3 dB", "root -3dB",
                              "root (constant power)"});
        m.Add(Type::PMap, {"pmap"});
        return m;
    }();
    return map;
}

zsp::StringMap<Spread::Law> const& Spread::getLawMap()
{
    // Built once under the language's guarantee for local statics, so concurrent first calls wait
    // for one another and the returned reference stays valid afterwards.
    static zsp::StringMap<Law> const map = [] {
        zsp::StringMap<Law> m;
        m.Add(Law::Default, {"default", "vorta", "vorta4"});
        m.Add(Law::Legacy, {"legacy", "vbap", "pulkki"});
        return m;
    }();
    return map;
}

zsp::StringMap<Spread::Mode> const& Spread::getModeMap()
{
    static zsp::StringMap<Mode> const map = [] {
        zsp::StringMap<Mode> m;
        m.Add(Mode::Omni, {"omni", "omnidirectional"});
        m.Add(Mode::Directional, {"directional", "xyz"});
        return m;
    }();
    return map;
}

PanningLaw::Type PanningLaw::GetPanningLaw(zsp::String const& name)
{
    // The prefix matches the one in FindPanningLaw; change both together so that the two ways of
    // failing keep the same wording. The file and line passed along are those of this call, not of
    // the user's caller.
    return getPanLawMap().GetValueOrThrow(name, "invalid law : ", __FILE__, __LINE__);
}

bool PanningLaw::FindPanningLaw(zsp::String const& name, Type& value, zsp::BoundedText& why)
{
    return getPanLawMap().Find(name, "invalid law : ", value, why);
}

zsp::String PanningLaw::GetPanningLawName(Type const& type)
{
    return getPanLawMap().GetPrimaryKey(type);
}

Spread::Law Spread::GetLaw(zsp::String const& name)
{
    return getLawMap().GetValueOrThrow(name, "invalid spread law : ", __FILE__, __LINE__);
}

bool Spread::FindLaw(zsp::String const& name, Law& value, zsp::BoundedText& why)
{
    return getLawMap().Find(name, "invalid spread law : ", value, why);
}

Spread::Mode Spread::GetMode(zsp::String const& name)
{
    return getModeMap().GetValueOrThrow(name, "invalid spread mode : ", __FILE__, __LINE__);
}

bool Spread::FindMode(zsp::String const& name, Mode& value, zsp::BoundedText& why)
{
    return getModeMap().Find(name, "invalid spread mode : ", value, why);
}

zsp::String Spread::GetLawName(Law const& law)
{
    // Any accepted alias comes back as the primary name: "pulkki" is read as Law::Legacy and
    // written as "legacy".
    return getLawMap().GetPrimaryKey(law);
}

zsp::String Spread::GetModeName(Mode const& mode)
{
    // Likewise "xyz" is read as Mode::Directional and written as "directional".
    return getModeMap().GetPrimaryKey(mode);
}

} // namespace Vorta
