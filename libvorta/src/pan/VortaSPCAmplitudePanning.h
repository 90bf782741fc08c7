// Speaker-placement-correction amplitude panning over a horizontal layout: every loudspeaker
// gets a cardioid gain around the source direction, divided by a weight that counts how many
// speakers lie near it, so that densely populated parts of an irregular layout are not louder
// than sparse ones. Only horizontal directions matter; elevation and distance are ignored.
#pragma once

#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

class SPCAmplitudePanning : public AmplitudePanning
{
public:
    // At least one input: the panner; none: a null panner with 0 inputs. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Starts on the default planar layout, weights and gains computed at once.
    SPCAmplitudePanning(unsigned int numInputs, unsigned int numOutputs);
    ~SPCAmplitudePanning() override;

    // Corrected cardioid gains at unit energy; all zero when every speaker lies exactly opposite
    // the source (no share to normalise). The source is not used.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    zsp::Vector<double> const& GetSpeakerWeights() const noexcept { return speakerWeights; }

protected:
    // Angles and placement weights of the layout, then every source re-panned.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

    zsp::Vector<double> speakerAngles;  // atan2(y, x), radians
    zsp::Vector<double> speakerWeights; // ½ Σ_j (1 + cos(θ_i − θ_j)), at least 1
    // cos θ_i and sin θ_i: a conversion takes cos(θ_i − φ) as cos θ_i cos φ + sin θ_i sin φ, with
    // two trigonometric calls per source instead of one per speaker.
    zsp::Vector<double> speakerCosines;
    zsp::Vector<double> speakerSines;
    zsp::Vector<double> cardioidGains;  // scratch: uncorrected gains of the last conversion
    zsp::Vector<double> correctedGains; // scratch: corrected gains of the last conversion
};

} // namespace Vorta
