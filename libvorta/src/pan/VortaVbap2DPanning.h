// Pairwise vector-base panning over a horizontal loudspeaker ring around the listener. The
// loudspeakers are sorted by azimuth and joined into adjacent pairs (the last closing the circle
// on the first); a source plays on the pair whose azimuth interval holds it, with the two gains
// of the inverted pair matrix. Vbap2DPanning normalises them to unit energy (amplitude panning),
// Vbip2DPanning solves for squared gains (intensity panning).
//
// A layout whose loudspeakers are not at one height (within 5 cm), or whose horizontal hull
// leaves the listener outside (three or more loudspeakers), is refused: every source ramps to
// silence and the refusal is thrown to whoever set the layout; the next accepted layout restores
// the panning. The combined and layer-based panners use isValid, addGains and normalizeGains
// directly.
#pragma once

#include "pan/VortaAmplitudePanning.h"
#include "pan/VortaVectorBaseGains.h"

namespace Vorta
{

class VectorBased2DPanning : public AmplitudePanning
{
public:
    using Point2D = VectorBase::SpeakerPairs::Point2D;
    using Matrix2D = VectorBase::SpeakerPairs::Matrix2D;
    using AscendingAzimuthSort = VectorBase::SpeakerPairs::AscendingAzimuthSort;

    ~VectorBased2DPanning() override;

    // Zeros; with isValid, the pair gains normalised. The source index names the pair the
    // search tries first (the one found last for that source).
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

    // The pair gains of the direction added into gains, not normalised. One output: gain 0 set
    // to 1.
    void addGains(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains) const noexcept
    {
        pairs.AddGains(localPosition, gains);
    }
    virtual void normalizeGains(zsp::VectorSpan<double>& gains) = 0;
    // normalizeGains for a row whose only non-zero gains can be those of two distinct outputs;
    // a type may skip the zeros, giving the same values.
    virtual void normalizePairGains(zsp::VectorSpan<double>& gains, unsigned int first, unsigned int second);

    bool IsValid() const noexcept { return isValid; }
    // Sorted by ascending azimuth, and the pair each one opens.
    zsp::Vector<Point2D> const& GetSpeakerPoints() const noexcept { return pairs.GetPoints(); }
    zsp::Vector<Matrix2D> const& GetPairMatrices() const noexcept { return pairs.GetPairs(); }

protected:
    VectorBased2DPanning(unsigned int numInputs, unsigned int numOutputs, Type const& type);

    // Checks the layout (throws a refusal), rebuilds the pairs and re-pans every source. With
    // fewer than two outputs there is nothing to check or pair: the sources are re-panned only.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

    // The pairing is the layout's table.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;
    // Sets isValid; a refusal ramps every source to silence and throws. With fewer than three
    // loudspeakers only the heights are checked.
    void checkReferencePoint(zsp::Point3Array const& localSpeakers);

    VectorBase::SpeakerPairs pairs; // the sorted loudspeakers and their pair matrices
    bool isValid = true;
    // Per source, the sorted index of the pair found last: only where the search starts.
    zsp::Vector<unsigned int> lastPairs;

private:
    [[noreturn]] void refuse(char const* message, unsigned long line);
};

class Vbap2DPanning : public VectorBased2DPanning
{
public:
    // Type "vbap2d" on the default planar layout.
    Vbap2DPanning(unsigned int numInputs, unsigned int numOutputs);
    ~Vbap2DPanning() override;
    // Unit energy.
    void normalizeGains(zsp::VectorSpan<double>& gains) override;
    void normalizePairGains(zsp::VectorSpan<double>& gains, unsigned int first, unsigned int second) override;
};

class Vbip2DPanning : public VectorBased2DPanning
{
public:
    // Type "vbip2d" on the default planar layout.
    Vbip2DPanning(unsigned int numInputs, unsigned int numOutputs);
    ~Vbip2DPanning() override;
    // Unit intensity: each gain becomes the square root of its share of the sum.
    void normalizeGains(zsp::VectorSpan<double>& gains) override;
};

} // namespace Vorta
