/*
 * Computes gains in two steps, split by how often their inputs change. A layout change fills the
 * speaker angles, their cosines and sines, and the placement weights, then forces a re-pan. Each
 * conversion combines these tables with the source angle, divides by the weights and normalises
 * the energy. Conversions write to scratch vectors held by the object, so two of them must not run
 * on one panner at the same time.
 */
#include "pan/VortaSPCAmplitudePanning.h"

#include "pan/VortaNullPanning.h"
#include "utils/VortaSpeakers.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

Pan* SPCAmplitudePanning::Create(unsigned int numInputs, unsigned int numOutputs)
{
    if (numInputs == 0)
        return new NullPanning(0, numOutputs);
    return new SPCAmplitudePanning(numInputs, numOutputs);
}

SPCAmplitudePanning::SPCAmplitudePanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::Spcap), speakerAngles(numOutputs), speakerWeights(numOutputs),
      speakerCosines(numOutputs), speakerSines(numOutputs), cardioidGains(numOutputs), correctedGains(numOutputs)
{
    // The tables are already sized by the initialiser list, which the update triggered here relies
    // on.
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, isPlanarType(Type::Spcap) ? 2 : 3),
                            zsp::Immediateness::Immediate);
}

SPCAmplitudePanning::~SPCAmplitudePanning() = default;

void SPCAmplitudePanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                                 zsp::Immediateness const& immediateness)
{
    unsigned long const n = std::min<unsigned long>(localSpeakers.Size(), speakerAngles.Size());
    for (unsigned long i = 0; i < n; ++i)
    {
        speakerAngles[i] = localSpeakers[i].GetAzimuth();
        speakerCosines[i] = std::cos(speakerAngles[i]);
        speakerSines[i] = std::sin(speakerAngles[i]);
    }
    // A separate loop, because each weight needs the angles of all speakers. The term j = i alone
    // contributes 1 after halving, so the later division never meets zero. In an even square the
    // terms 2, 1, 0, 1 give a weight of 2.
    for (unsigned long i = 0; i < n; ++i)
    {
        double w = 0.0;
        for (unsigned long j = 0; j < n; ++j)
            w += 1.0 + std::cos(speakerAngles[i] - speakerAngles[j]);
        speakerWeights[i] = 0.5 * w;
    }
    // Last, since conversions divide by the weights just computed.
    forceUpdate(immediateness);
}

void SPCAmplitudePanning::Convert(zsp::Point3 const& p, zsp::VectorSpan<double>& g, unsigned int /*source*/)
{
    double const phi = p.GetAzimuth(); // 0 at the origin
    double const cosPhi = std::cos(phi);
    double const sinPhi = std::sin(phi);
    unsigned long const n = std::min<unsigned long>(g.Size(), speakerAngles.Size());
    for (unsigned long i = 0; i < n; ++i)
    {
        cardioidGains[i] = 0.5 * (1.0 + (speakerCosines[i] * cosPhi + speakerSines[i] * sinPhi));
        correctedGains[i] = cardioidGains[i] / speakerWeights[i];
    }
    double energy = 0.0;
    for (unsigned long i = 0; i < n; ++i)
        energy += correctedGains[i] * correctedGains[i];
    // Every speaker exactly opposite the source: nothing to share out, silence rather than 0/0.
    if (energy <= 0.0)
    {
        std::fill(g.begin(), g.end(), 0.0);
        return;
    }
    // For an even square with the source on speaker 0, the corrected gains are 0.5, 0.25, 0, 0.25
    // and the energy is 0.375, giving about 0.816, 0.408, 0, 0.408. Squaring first keeps the
    // root's argument non-negative even if rounding left a tiny negative gain.
    for (unsigned long i = 0; i < n; ++i)
        g[i] = std::sqrt(correctedGains[i] * correctedGains[i] / energy);
}

} // namespace Vorta
