#pragma once
// Binaural panner without jumps between measured directions in the horizontal plane: the HRTF
// set's directions within 0.1 m of the horizontal plane act as a ring of virtual loudspeakers; a
// two-dimensional vector-base panner finds the two that enclose the source, the source is
// rendered through the HRTFs of both, and the two renderings are mixed with the squared pair
// gains (each at least 0.1), ramped over 2 ms. Several sources are each rendered so and summed.
// Threads: the owner serialises setters and processing; LoadHrtfFromFile reads a file.
#include <memory>
#include <string>
#include <vector>

#include "pan/VortaBinauralPanning.h"
#include "pan/VortaHrtfFiltering.h"
#include "processing/ZorvoDspRamp.h"

namespace legacy {
namespace Vorta {

class Hrtf;
class VectorBased2DPanning;

class BinauralPanningContinuous : public BinauralPanning {
public:
    BinauralPanningContinuous(int numSources, int numSpeakers);
    ~BinauralPanningContinuous() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    // The virtual loudspeakers keep the directions of the set they were built from.
    bool LoadHrtfFromFile(const std::string& name) override;
    const HrtfHeader* GetHrtfInfo() const override;
    void SetCrossfadeTime(float milliseconds) override;
    void SetCrossfadeShape(const std::string& name) override;
    void SetFirLength(const int& length) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    void SetFilteringMode(int mode);
    void BuildVirtualSpeakers();
    const std::vector<zorvodsp::Point3>& GetVirtualSpeakers() const { return virtualSpeakers_; }
    // The gain ramps' targets of directions A (0) and B (1), and the points in use.
    float GetGainTarget(int source, int direction) const;
    int GetPointIndex(int source, int direction) const;
    const Hrtf& GetHrtf() const { return *set_; }

private:
    struct Voice {
        HrtfFiltering leftA{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering leftB{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering rightA{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering rightB{HrtfFiltering::kDelayAndBiquads, true};
        zorvodsp::Ramp rampA;
        zorvodsp::Ramp rampB;
        int indexA = -1;
        int indexB = -1;
    };
    template <typename Apply>
    void forEachFilter(Apply apply) {
        for (auto& v : voices_)
            for (HrtfFiltering* f : {&v->leftA, &v->leftB, &v->rightA, &v->rightB}) apply(*f);
    }
    // Renders one source through its pair of directions into the two outputs, replacing or adding.
    void renderSource(size_t index, float* const* outputs, const float* input, uint32_t n, bool add);
    void loadDirection(Voice& v, int speaker, const zorvodsp::Point3& relative, bool immediate, bool second);

    std::unique_ptr<Hrtf> set_;
    int filterLength_ = 25;
    int mode_ = HrtfFiltering::kDelayAndBiquads;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::unique_ptr<Pan> virtualPanner_;
    VectorBased2DPanning* vbap_ = nullptr;  // virtualPanner_ when it is a vector-base panner
    std::vector<float> gains_;
    std::vector<float> leftA_, leftB_, rightA_, rightB_;
    std::vector<zorvodsp::Point3> virtualSpeakers_;
};

}  // namespace Vorta
}  // namespace legacy
