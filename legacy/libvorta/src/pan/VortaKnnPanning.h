#pragma once
// Nearest-neighbour panning: each source plays on its k nearest loudspeakers (k = 1 for every
// source), gains 1 / distance normalised to constant power; the layout is indexed by a k-d tree
// rebuilt at every layout change.

#include <memory>
#include <vector>

#include "pan/VortaKdTree.h"
#include "pan/VortaPan.h"

namespace legacy {
namespace Vorta {

class KnnPanning : public AmplitudePanning {
public:
    KnnPanning(int numSources, int numSpeakers);
    ~KnnPanning() override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    // True when every loudspeaker lies within 0.1 degree of the horizontal plane.
    bool Is2DPanner() const override;
    const zorvodsp::KdTree<3>* GetTree() const { return tree_.get(); }

private:
    std::vector<zorvodsp::Point3> speakers_;
    std::vector<int> neighbours_;
    std::unique_ptr<zorvodsp::KdTree<3>> tree_;
    std::vector<int> found_;
    std::vector<float> distances_;
};

}  // namespace Vorta
}  // namespace legacy
