// Recursive panning over a horizontal ring of 4, 5, 6, 7, 8 or 12 loudspeakers. The layout is
// mapped onto a virtual square of four corner speakers; a direction gets bilinear corner weights
// on that square, and the weight of two neighbouring virtual speakers is split, recursively,
// among the real speakers between them. Every split keeps the sum of the weights, so the gains
// (their square roots) always have unit energy. Closer or elevated sources are pulled toward the
// centre of the square, where all corners weigh the same.
//
// The direction mapping (panc) is shared with the surround panner.
#pragma once

#include "pan/VortaAmplitudePanning.h"

#include <array>

namespace Vorta
{

class RecursivePanning : public AmplitudePanning
{
public:
    // 4 to 8 or 12 outputs: the panner; any other count: a null panner. Owned by the caller.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Computes no gains: they appear when the layout is set or a source or the listener moves.
    RecursivePanning(unsigned int numInputs, unsigned int numOutputs);
    ~RecursivePanning() override;

    // One gain per output (zeros for an unsupported output count); the source is not used.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    // Maps a direction (navigational degrees) and a distance onto the virtual square: p runs
    // from −1 (left) to +1 (right), q from −1 (back) to +1 (front). corners: the azimuths of
    // the front-left, front-right, back-right and back-left corners, in degrees.
    static void panc(double azimuth, double elevation, double distance, double const* corners, double& p, double& q);
    // The 12-loudspeaker weights of the point (p, q) on the square (not yet square-rooted).
    static void panr12(double p, double q, zsp::VectorSpan<double>& gains);

    // Front-left, front-right, back-right, back-left corner azimuths, in degrees.
    std::array<double, 4> const& GetCornerAzimuths() const noexcept { return cornerAzimuths; }

    // The bilinear weights of the four corners for a point of the square (p and q clamped).
    struct CornerWeights
    {
        double L, R, F, B;
        double LF() const noexcept { return L * F; }
        double RF() const noexcept { return R * F; }
        double RB() const noexcept { return R * B; }
        double LB() const noexcept { return L * B; }
    };
    static CornerWeights cornerWeights(double p, double q) noexcept;

    // Splits the weights of two neighbours into the excess of a, twice the smaller, the excess
    // of b: the three parts sum to a + b.
    struct Split
    {
        double a, middle, b;
    };
    static Split split(double a, double b) noexcept;

protected:
    // Takes the corners from the layout, then re-pans every source.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

    std::array<double, 4> cornerAzimuths{-45.0, 45.0, 135.0, -135.0};
};

} // namespace Vorta
