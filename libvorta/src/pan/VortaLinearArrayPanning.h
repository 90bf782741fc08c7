// Amplitude panning over a straight line of loudspeakers along the x-axis (type "laap"), such
// as a wave-field-synthesis array driven by panning. Loudspeakers and sources are mapped by
// their x alone onto a virtual horizontal circle (the line's ends 2 degrees apart behind the
// listener, its middle in front), where an inner planar vector-base amplitude panner computes
// the gains: a source plays on the two loudspeakers whose x enclose its own, whatever its y and
// z. Sources beyond an end play on that end's loudspeaker.
#pragma once

#include "pan/VortaAmplitudePanning.h"
#include "pan/VortaVbap2DPanning.h"

#include <memory>

namespace Vorta
{

class LinearArrayPanning : public AmplitudePanning
{
public:
    // The factory's creator. Throws (the factory then makes a null panner) when the inner
    // panner cannot be made: beyond 209 loudspeakers its default ring has coincident ones.
    static Pan* Create(unsigned int numSources, unsigned int numSpeakers);

    // The default line: loudspeakers 50 cm apart, centred 4 m in front of the listener.
    LinearArrayPanning(unsigned int numSources, unsigned int numSpeakers);
    ~LinearArrayPanning() override;

    // The point of the virtual circle for a position: x clamped to the line, then mapped
    // linearly from −179 degrees (smallest x) to 179 degrees (largest x). A line without length
    // (one loudspeaker) maps everything to the front.
    zsp::Point3 mapToCircular(zsp::Point3 const& point) const;

    // The inner panner's gains for the mapped position.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    double GetMinX() const noexcept { return minX; }
    double GetMaxX() const noexcept { return maxX; }
    Vbap2DPanning const* GetInnerPanner() const noexcept { return innerPanner.get(); }

protected:
    // Refuses ("the speaker array must be linear, along the x-axis.") loudspeakers that are not
    // on a line parallel to the x-axis (heights ignored), keeping the previous line; the inner
    // panner may refuse the mapped set too (neighbours too far apart or too close on the circle).
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

    // The inner panner and the line's ends are the layout's tables.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;

private:
    static zsp::Point3 mapToCircular(zsp::Point3 const& point, double lowX, double highX);

    std::unique_ptr<Vbap2DPanning> innerPanner;
    double minX = 0.0;
    double maxX = 0.0;
};

} // namespace Vorta
