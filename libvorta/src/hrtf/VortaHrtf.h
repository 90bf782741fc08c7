// The HRTF set a panner loads by name: "kemar" (or an empty name) for the built-in set, a web
// address ending in "sofa", else a file (SDIF ".hrtf" or SOFA ".sofa"). Loading replaces the whole content; a load that throws leaves a partly written object,
// which callers discard.
#pragma once

#include "hrtf/VortaHrtfData.h"

namespace Vorta
{

namespace KemarHrtf
{
// The 710 directions of the built-in set as unit vectors, in table order.
zsp::Point3Array GetKemarHrtfPositions();
} // namespace KemarHrtf

class Hrtf : public HrtfData
{
public:
    // The built-in set at 44.1 kHz.
    Hrtf();
    // The built-in set: the 48 kHz tables for exactly 48000, the 44.1 kHz ones otherwise.
    explicit Hrtf(float samplerate);
    explicit Hrtf(zsp::String const& nameOrPath);
    Hrtf(Hrtf const&) = default;
    ~Hrtf() override;

    void LoadFrom(zsp::String const& name);
    void LoadFromFile(zsp::String const& name) override;
    // Fills the set from the built-in tables; does not rebuild the search tree.
    void LoadDefault(float samplerate);
};

} // namespace Vorta
