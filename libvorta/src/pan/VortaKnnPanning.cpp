/*
 * Turns a source position into one gain per loudspeaker. A layout change refreshes the k-d tree
 * before it forces an update, so that Convert works on the current positions; a change of k
 * re-pans just that source. Convert collects indices and distances in two parallel scratch
 * vectors, from the tree for three loudspeakers or more and by direct comparison for two, then
 * weights and normalises them.
 */
#include "pan/VortaKnnPanning.h"

#include "utils/VortaSpeakers.h"

#include <algorithm>
#include <cmath>
#include <utility>

namespace Vorta
{

KnnPanning::KnnPanning(unsigned int numInputs, unsigned int numOutputs)
    : AmplitudePanning(numInputs, numOutputs, Type::Knn), numNeighbors(numInputs)
{
    for (unsigned int& k : numNeighbors)
        k = 1;
    // Room for the largest k, the loudspeaker count. Convert overwrites both vectors, so calls on
    // one object must not overlap.
    neighborIndices.Reserve(numOutputs);
    neighborDistances.Reserve(numOutputs);
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, Is2DPanner() ? 2 : 3),
                            zsp::Immediateness::Immediate);
}

KnnPanning::~KnnPanning() = default;

void KnnPanning::SetNumNeighborsForKnn(unsigned int source, unsigned int count)
{
    numNeighbors[source] = std::min(count, GetNumOutputs());
    recomputeSource(source, zsp::Immediateness::Ramped);
}

unsigned int KnnPanning::GetNumNeighborsForKnn(unsigned int source) const { return numNeighbors[source]; }

bool KnnPanning::Is2DPanner() const { return speakers.local.AreAllInTheHorizontalPlane(0.5); }

void KnnPanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness)
{
    // Convert handles one or two loudspeakers without the tree.
    if (GetNumOutputs() >= 3)
        speakerTree.SetPositions(localSpeakers);
    forceUpdate(immediateness);
}

void KnnPanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast is unchecked, so prepared must be a KnnPanning; it receives the old tree in
    // exchange.
    std::swap(speakerTree, static_cast<KnnPanning&>(prepared).speakerTree);
    forceUpdate(immediateness);
}

void KnnPanning::Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source)
{
    unsigned int const n = GetNumOutputs();
    unsigned int const k = numNeighbors[source];
    if (n == 0)
        return;
    for (double& g : gains)
        g = 0.0;
    if (k == 0)
        return;
    if (n == 1)
    {
        gains[0] = 1.0;
        return;
    }
    if (n >= 3 && !speakerTree.IsBuilt())
        return;

    double const f = GetOmniSpreadFactor(source) * 0.01;
    if (n >= 3)
    {
        speakerTree.GetKNearestNeighbors(localPosition, k, neighborIndices, neighborDistances);
    }
    else
    {
        zsp::Point3Array const& positions = speakers.local;
        auto const closest = static_cast<unsigned int>(positions.GetClosestPointIndex(localPosition));
        neighborIndices.Clear();
        neighborDistances.Clear();
        neighborIndices.PushBack(closest);
        neighborDistances.PushBack((positions[closest] - localPosition).Length());
        if (k == 2)
        {
            // Only two loudspeakers reach this branch, so the indices are 0 and 1.
            unsigned int const other = 1 - closest;
            neighborIndices.PushBack(other);
            neighborDistances.PushBack((positions[other] - localPosition).Length());
        }
    }
    if (neighborIndices.IsEmpty())
        return;

    double const m = *std::min_element(neighborDistances.begin(), neighborDistances.end());
    double sum = 0.0;
    for (unsigned long j = 0; j < neighborIndices.Size(); ++j)
    {
        // Distances 1 and 3 with f = 0.5 become 1 and 2, hence raw gains 1 and 0.5, scaled by
        // 1/√1.25 to about 0.894 and 0.447. The floor of 0.001 below caps a raw gain at 1000 when
        // the source sits on a loudspeaker.
        double const d = neighborDistances[j] + f * (m - neighborDistances[j]);
        double const g = 1.0 / std::max(d, 0.001);
        gains[neighborIndices[j]] = g;
        sum += g * g;
    }
    double const scale = 1.0 / std::max(std::sqrt(sum), 0.001);
    for (unsigned long j = 0; j < neighborIndices.Size(); ++j)
        gains[neighborIndices[j]] *= scale;
}

} // namespace Vorta
