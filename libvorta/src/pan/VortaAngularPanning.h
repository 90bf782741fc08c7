// The simplest horizontal amplitude panner: each source is panned between the two loudspeakers
// whose azimuths enclose its own, with a sine/cosine law over the angle between them (constant
// power). Elevation and distance are ignored.
#pragma once

#include "pan/VortaAmplitudePanning.h"

#include <map>

namespace Vorta
{

class AngularPanning : public AmplitudePanning
{
public:
    // Starts on the default planar layout of the output count.
    AngularPanning(unsigned int numInputs, unsigned int numOutputs);
    ~AngularPanning() override;

    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& row, unsigned int source) override;

protected:
    void updateSpeakerPositions(zsp::Point3Array const& localPositions, zsp::Immediateness const& immediateness) override;

    // The azimuth table is the layout's table.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;

    // atan2(y, x) of each speaker relative to the listener, radians, to its index. Speakers that
    // share an azimuth exactly keep one entry, the highest index.
    std::map<double, unsigned int> speakerAzimuths;
};

} // namespace Vorta
