// Panning onto the classic three- or four-channel surround layouts: left, right, surround, or
// left, centre, right, surround, with one surround channel behind. It reuses the direction
// mapping of recursive panning with both rear corners of the virtual square at 180 degrees, so
// the back edge of the square shrinks to the single direction straight behind.
#pragma once

#include "pan/VortaAmplitudePanning.h"

#include <array>

namespace Vorta
{

class SurroundPanning : public AmplitudePanning
{
public:
    // 3 or 4 outputs: the panner; any other count: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Computes no gains: they appear when the layout is set or a source or the listener moves.
    SurroundPanning(unsigned int numInputs, unsigned int numOutputs);
    ~SurroundPanning() override;

    // "L", "R", "S" (3 outputs) or "L", "C", "R", "S" (4), "dumpout" past them; empty for any
    // other output count.
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    // One gain per output (zeros for an unsupported output count); the source is not used.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    std::array<double, 4> const& GetCornerAzimuths() const noexcept { return cornerAzimuths; }

protected:
    // The front corners follow the left and right speakers; then every source is re-panned.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

    std::array<double, 4> cornerAzimuths{-30.0, 30.0, 180.0, 180.0};
};

} // namespace Vorta
