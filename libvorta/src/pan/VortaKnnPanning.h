// Nearest-neighbour amplitude panning ("knn"): each source feeds its k nearest loudspeakers (k
// per source, 1 at first), with gains inversely proportional to the distance between the source
// and each loudspeaker, normalised to unit energy. The source's spread blends the distances
// towards the smallest one, so that spread 100 gives the k loudspeakers equal gains (the base
// class spreads no "knn" source itself). The search runs on a k-d tree of the loudspeakers.
#pragma once

#include "geometry/ZspKdTree.h"
#include "pan/VortaAmplitudePanning.h"

namespace Vorta
{

class KnnPanning : public AmplitudePanning
{
public:
    // On the default layout of its dimension.
    KnnPanning(unsigned int numInputs, unsigned int numOutputs);
    ~KnnPanning() override;

    // At most the number of loudspeakers; 0 silences the source. The source is re-panned,
    // ramped.
    void SetNumNeighborsForKnn(unsigned int source, unsigned int count) override;
    unsigned int GetNumNeighborsForKnn(unsigned int source) const override;

    // Every loudspeaker within 0.5 degrees of the listener's horizontal plane.
    bool Is2DPanner() const override;

    void Convert(zsp::Point3 const& localPosition, zsp::VectorSpan<double>& gains, unsigned int source) override;

protected:
    // The tree of the loudspeakers is the layout's table.
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;
    // Rebuilds the tree (three loudspeakers or more) and re-pans every source.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;

private:
    zsp::Vector<unsigned int> numNeighbors;
    zsp::KdTree<3u> speakerTree;
    zsp::Vector<unsigned int> neighborIndices;
    zsp::Vector<double> neighborDistances;
};

} // namespace Vorta
