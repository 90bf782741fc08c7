// The arithmetic of vector-base panning, apart from any panner: the pairs of a planar
// loudspeaker ring with their 2 × 2 solve, the gain normalisations (energy for amplitude
// panning, intensity for intensity panning) and the enclosure test of a three-dimensional
// setup. The planar, three-dimensional, combined and layer-based panners share them.
#pragma once

#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"
#include "geometry/ZspPoint3Array.h"

namespace zsp
{
class VbapTriplets;
}

namespace Vorta::VectorBase
{

// Navigational azimuth of a horizontal direction, in degrees within [−180, 180): 0 in front
// (+y), 90 to the right (+x). (0, 0) gives 90, whatever the signs of the zeros.
double Azimuth(double x, double y) noexcept;

// round(v × 10⁶) / 10⁶, halves away from zero.
double RoundToSixDecimals(double v) noexcept;

// Solves g1·a + g2·b = u for the pair of directions a = (a11, a21), b = (a12, a22); the
// determinant is kept at least 1e-10 in magnitude. Negative results become 0; when both are 0,
// both become 1 (a direction outside the pair, or no direction at all, plays on both).
void SolvePair(double a11, double a21, double a12, double a22, double ux, double uy, double& g1,
               double& g2) noexcept;

// Every gain × 1 / max(√Σg², 1e-10): unit energy.
void NormalizeEnergy(zsp::VectorSpan<double> gains) noexcept;
// Gain i ← √(g_i / max(Σg, 1e-20)) for the first `count` gains (the sum runs over the whole
// span): unit intensity. Gains are never negative here.
void NormalizeIntensity(zsp::VectorSpan<double> gains, unsigned long count) noexcept;

// The horizontal loudspeaker ring of planar vector-base panning: loudspeakers sorted by
// azimuth, each with the pair it opens with the next one (the last closing the circle on the
// first). Directions are rounded to six decimals in the pair matrices.
class SpeakerPairs
{
public:
    struct Point2D
    {
        double x = 0.0;
        double y = 0.0;
        double azimuth = 0.0;    // degrees, in [−180, 180)
        unsigned int index = 0; // output channel
    };
    struct Matrix2D
    {
        // x and y of the pair's first direction, then of its second.
        double a11 = 0.0;
        double a21 = 0.0;
        double a12 = 0.0;
        double a22 = 0.0;
    };
    struct AscendingAzimuthSort
    {
        bool operator()(Point2D const& a, Point2D const& b) const noexcept
        {
            return Azimuth(a.x, a.y) < Azimuth(b.x, b.y);
        }
    };

    // n zeroed points and pairs.
    explicit SpeakerPairs(unsigned int numSpeakers);

    unsigned int GetNumSpeakers() const noexcept { return static_cast<unsigned int>(points.Size()); }
    zsp::Vector<Point2D> const& GetPoints() const noexcept { return points; }
    zsp::Vector<Matrix2D> const& GetPairs() const noexcept { return pairs; }

    // Sorts the horizontal directions of the positions (as many as the ring has speakers) and
    // rebuilds the pairs. Allocates one temporary array.
    void Build(zsp::Point3Array const& positions);

    // Adds the two pair gains of the direction of `position` into `gains` (not cleared, not
    // normalised). One speaker: gain 0 is set to 1. None: nothing. Allocates nothing.
    void AddGains(zsp::Point3 const& position, zsp::VectorSpan<double> gains) const noexcept;

    // The pair of a direction and its two solved gains (not normalised): output `first` takes
    // `firstGain`, output `second` (never the same output) `secondGain`. Two speakers or more
    // (fewer: output 0 twice, gains 0).
    struct PairGains
    {
        unsigned int first = 0;
        unsigned int second = 0;
        double firstGain = 0.0;
        double secondGain = 0.0;
    };
    PairGains GetPairGains(zsp::Point3 const& position) const noexcept;
    // The same, the search starting from the pair found last for the same source (`pairHint`,
    // any value; updated).
    PairGains GetPairGains(zsp::Point3 const& position, unsigned int& pairHint) const noexcept;

    // The sorted index k of the pair (k, k + 1 modulo n) that holds the azimuth: the first k
    // below n − 1 with azimuth(k) <= a <= azimuth(k + 1), else the closing pair n − 1 (0 for
    // fewer than two speakers).
    unsigned int FindPair(double azimuth) const noexcept;
    // The same answer, checking first the pair `hint` (any value): a direction that stays
    // between the same two loudspeakers needs no search.
    unsigned int FindPair(double azimuth, unsigned int hint) const noexcept;

private:
    zsp::Vector<Point2D> points;
    zsp::Vector<Matrix2D> pairs;
    // Whether the stored azimuths never decrease (none is NaN): the pair is then found by
    // bisection, else by the scan in order.
    bool ascendingAzimuths = false;
};

// NormalizeEnergy for a row whose only non-zero gains can be those at `first` and `second`
// (two distinct outputs): the same values to the bit, without reading the other gains.
void NormalizeEnergyOfPair(zsp::VectorSpan<double> gains, unsigned int first, unsigned int second) noexcept;

// The triplet gains of a direction added at their speakers' outputs (an index met twice adds
// up); not normalised.
void AddTripletGains(zsp::VbapTriplets& triplets, zsp::Point3 const& position, zsp::VectorSpan<double> gains);

// Whether the origin lies within the bounding box of the points widened by 0.05 on every side.
bool BoundingBoxHoldsOrigin(zsp::Point3Array const& points);

} // namespace Vorta::VectorBase
