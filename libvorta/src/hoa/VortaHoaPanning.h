// Ambisonic encoders of the panner family: N source signals in, the components of an ambisonic
// sound field out. Each source is encoded into the real spherical harmonics of its direction
// (relative to the listener) up to the order the output count gives, in 2-D (2N+1 components)
// or 3-D ((N+1)² components, ACN); the gain matrix, spread, divergence and muting are the
// amplitude panner's. Also the first-order B-format encoder with the fixed channels W, X, Y (Z).
//
// Threads: as every panner (see Vorta::Pan). Selecting fast mode or changing the normalisation
// in fast mode rebuilds the lookup tables on the calling thread.
#pragma once

#include "hoa/VortaHoaEncodingVector.h"
#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

class HoaPanning : public AmplitudePanning
{
public:
    HoaPanning(unsigned int numInputs, unsigned int numOutputs, unsigned int dimension);
    ~HoaPanning() override;

    // One cord per channel: each channel's harmonic; one multichannel cord: the field.
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    zsp::SphericalHarmonic::Norm GetEncodingNormalization() const override { return normalization; }
    HoaEncodingInfos GetHoaEncodingInfos() const override;
    // Throws "invalid normalization for 3D HOA : "SN2D"" for a normalisation the dimension does
    // not define; a new one recomputes every source (ramped).
    void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm) override;
    // Takes effect at each source's next update.
    void SetHoaComputationMode(HoaEncodingMode const& mode) override;
    void SetHoaComputationMode(zsp::String const& mode) override;
    unsigned int GetHoaOrder() const override;
    bool Is2DPanner() const override { return dimension == 2; }
    void PrintInfos(zsp::StringArray& infos) const override;

    // The harmonics of the direction, as many as the row holds.
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& row, unsigned int source) override;

    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    HoaEncodingVector& GetEncodingVector() noexcept { return encodingVector; }
    HoaEncodingVector const& GetEncodingVector() const noexcept { return encodingVector; }
    unsigned int GetDimension() const noexcept { return dimension; }

protected:
    zsp::OscDocumentation getOscDocumentation() const override;

private:
    unsigned int const dimension;
    zsp::SphericalHarmonic::Norm normalization;
    zsp::Vector<double> harmonics;
    HoaEncodingVector encodingVector;
};

class HOA2DPanning : public HoaPanning
{
public:
    HOA2DPanning(unsigned int numInputs, unsigned int numOutputs) : HoaPanning(numInputs, numOutputs, 2) {}
    ~HOA2DPanning() override;
    // A null panner when the count is not 2N+1.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
};

class HOA3DPanning : public HoaPanning
{
public:
    HOA3DPanning(unsigned int numInputs, unsigned int numOutputs) : HoaPanning(numInputs, numOutputs, 3) {}
    ~HOA3DPanning() override;
    // A null panner when the count is not (N+1)².
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
};

// First order with fixed gains: three outputs W, X, Y (horizontal, W² + X² + Y² = 1), four
// outputs W, X, Y, Z.
class AmbisonicPanning : public AmplitudePanning
{
public:
    AmbisonicPanning(unsigned int numInputs, unsigned int numOutputs);
    ~AmbisonicPanning() override;
    // A null panner for a count other than 3 or 4.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;
    bool Is2DPanner() const override { return GetNumOutputs() != 4; }
    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& row, unsigned int source) override;
};

} // namespace Vorta
