// Panners onto two channels that imitate classic stereo techniques: a coincident pair of
// cardioids at ±45 degrees (XY), mid-side (a forward cardioid and a lateral figure-of-eight,
// output as M and S), and a pan-pot between two virtual loudspeakers at ±30 degrees with a
// selectable pan law. Only the horizontal direction of a source counts, and (XY, MS) its
// horizontal distance clamped to 1: closer sources lose directivity toward the centre. The
// speaker positions play no part. The spaced pair (AB) is in VortaStereoABPanning.h.
#pragma once

#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

// What the stereo laws read of a position relative to the listener.
struct StereoDirection
{
    double distance;   // horizontal distance, clamped to [0, 1]
    double azimuth;    // radians from the front, clockwise: π/2 − atan2(y, x)
    double angle;      // atan2(y, x)
    static StereoDirection Of(zsp::Point3 const& p);
};

class StereoXYPanning : public AmplitudePanning
{
public:
    // 2 outputs: the panner; any other count: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
    // Computes no gains: they appear when a source or the listener moves.
    StereoXYPanning(unsigned int numInputs, unsigned int numOutputs);
    ~StereoXYPanning() override;

    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;
};

class StereoMSPanning : public AmplitudePanning
{
public:
    // 2 outputs: the panner; any other count: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
    // Computes no gains: they appear when a source or the listener moves.
    StereoMSPanning(unsigned int numInputs, unsigned int numOutputs);
    ~StereoMSPanning() override;

    // "mid", "side", then "dumpout".
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;
    // Mid gain, then side gain (positive for sources on the left).
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;
};

class StereoPanLaw : public AmplitudePanning
{
public:
    // 2 outputs: the panner; any other count: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
    // Law "sin/cos -3 dB"; computes no gains: they appear when a source or the listener moves.
    StereoPanLaw(unsigned int numInputs, unsigned int numOutputs);
    ~StereoPanLaw() override;

    PanningLaw::Type GetPanningLaw() const override { return panningLaw; }
    // A new law re-pans every source, ramped; the current one does nothing.
    void SetStereoPanLawType(PanningLaw::Type const& law) override;

    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    // Left and right gains for a navigational azimuth in degrees under a law. "pmap" has no
    // level difference outside ±30 degrees: such sources play as at the centre.
    static void Gains(PanningLaw::Type const& law, double azimuthDegrees, double& left, double& right);

private:
    PanningLaw::Type panningLaw = PanningLaw::Type::SinCos3dB;
};

} // namespace Vorta
