// Ambisonic equivalent panning: loudspeaker gains equal to an HOA encoding followed by a
// projection decoding onto the loudspeakers, computed in closed form from the angle γ between
// the source and each loudspeaker (seen from the listener): Σ_l w_l P_l(cos γ) in 3-D,
// Σ_l w_l cos(l γ) in 2-D (with the normalisation's factors), divided by the loudspeaker count.
// The order follows from the loudspeaker count.
#pragma once

#include "hoa/VortaHoaOptimization.h"
#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

// What a conversion of the ambisonic equivalent panner reads, prepared when the layout or the
// normalisation changes, and its scratch, one value per loudspeaker: a source move allocates
// nothing and runs its loops over the loudspeakers side by side.
struct AmbisonicEquivalentPanningTables
{
    AmbisonicEquivalentPanningTables(unsigned long numSpeakers, unsigned int order);
    // The loudspeaker coordinates (seen from the listener) and their squared lengths.
    void SetSpeakers(zsp::Point3Array const& speakers);
    // The per-order coefficients of the normalisation and the weights.
    void SetCoefficients(unsigned int order, unsigned int dimension, zsp::SphericalHarmonic::Norm const& normalization,
                         zsp::Vector<double> const& weights);
    // The gains of the first `count` loudspeakers (at most the loudspeaker count) into out.
    void FillGains(double* out, unsigned long count, zsp::Point3 const& source, unsigned int order,
                   unsigned int dimension);

    zsp::Vector<double> x, y, z, squaredLengths;
    // Per order l: the weight with the normalisation's factor (2-D N2D: 2 w_l above order 0;
    // 3-D N3D: (2l + 1) w_l); `supported` is false for a normalisation that gives all zeros.
    zsp::Vector<double> coefficients;
    bool supported = false;
    // The cosine of each loudspeaker's angle to the source, the last two terms of the recurrence
    // over the orders, and the sums.
    zsp::Vector<double> cosines, previous, current, sums;
};

class AmbisonicEquivalentPanningAnalytic : public AmplitudePanning
{
public:
    // Starts on the default layout of the dimension for that many loudspeakers.
    AmbisonicEquivalentPanningAnalytic(unsigned int numInputs, unsigned int numOutputs, unsigned int dimension);
    ~AmbisonicEquivalentPanningAnalytic() override;

    // One gain per loudspeaker; all 0 for a normalisation other than SN2D/N2D (2-D) and
    // SN3D/N3D (3-D).
    static zsp::Vector<double> AmbisonicEquivalentPanningGains(zsp::Point3 const& source,
                                                               zsp::Point3Array const& speakers, unsigned int order,
                                                               unsigned int dimension,
                                                               zsp::SphericalHarmonic::Norm const& normalization,
                                                               HoaOptimization::Type const& optimization);

    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& row, unsigned int source) override;

    zsp::SphericalHarmonic::Norm GetEncodingNormalization() const override { return normalization; }
    HoaEncodingInfos GetHoaEncodingInfos() const override;
    // Validated for the dimension; every source is recomputed (ramped), even for the same value.
    void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm) override;
    unsigned int GetHoaOrder() const override { return order; }
    void PrintInfos(zsp::StringArray& infos) const override;

protected:
    void updateSpeakerPositions(zsp::Point3Array const& localPositions,
                                zsp::Immediateness const& immediateness) override;

private:
    unsigned int const dimension;
    unsigned int order = 0;
    zsp::SphericalHarmonic::Norm normalization;
    HoaOptimization::Type optimization = HoaOptimization::Type::Basic;
    // The optimisation's per-component weights for the order, computed once.
    zsp::Vector<double> weights;
    AmbisonicEquivalentPanningTables tables;
};

class AmbisonicEquivalentPanningAnalytic2D : public AmbisonicEquivalentPanningAnalytic
{
public:
    AmbisonicEquivalentPanningAnalytic2D(unsigned int numInputs, unsigned int numOutputs)
        : AmbisonicEquivalentPanningAnalytic(numInputs, numOutputs, 2)
    {
    }
    ~AmbisonicEquivalentPanningAnalytic2D() override;
    // A null panner below 5 loudspeakers.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
};

class AmbisonicEquivalentPanningAnalytic3D : public AmbisonicEquivalentPanningAnalytic
{
public:
    AmbisonicEquivalentPanningAnalytic3D(unsigned int numInputs, unsigned int numOutputs)
        : AmbisonicEquivalentPanningAnalytic(numInputs, numOutputs, 3)
    {
    }
    ~AmbisonicEquivalentPanningAnalytic3D() override;
    // A null panner below 5 loudspeakers.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
};

} // namespace Vorta
