#pragma once
// Binaural panner for sources near the head: each ear looks up its own HRTF point along the line
// from that ear through the source (parallax), projected onto a 2.08 m sphere around the head;
// each source is scaled by 2.08 m over its distance (at least 0.2 m). A second filter per ear is
// kept for near-field compensation sets and stays a plain copy. Threads: the owner serialises
// setters and processing; LoadHrtfFromFile reads a file.
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "hrtf/VortaHrtfData.h"
#include "pan/VortaBinauralPanning.h"
#include "pan/VortaHrtfFiltering.h"
#include "processing/ZorvoDspRamp.h"

namespace legacy {
namespace Vorta {

class Hrtf;
class NearfieldCompensationFilters;

class BinauralPanningNearfield : public BinauralPanning {
public:
    static constexpr float kSphereRadius = 2.08f;    // m
    static constexpr float kMinimumDistance = 0.2f;  // m

    BinauralPanningNearfield(int numSources, int numSpeakers);
    ~BinauralPanningNearfield() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    bool LoadHrtfFromFile(const std::string& name) override;
    const HrtfHeader* GetHrtfInfo() const override;
    // Clamped to 0 .. 2.08 m (NaN gives 0); moves the ears, recomputes no source.
    void SetListenerHeadRadius(float radius) override;
    void PrintInfos(std::vector<std::string>& lines) override;
    void SetCrossfadeTime(float milliseconds) override;
    void SetCrossfadeShape(const std::string& name) override;
    void SetFirLength(const int& length) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    void SetFilteringMode(int mode, bool refresh);
    void SetCompensationMode(int mode, bool refresh);
    // Where the ray from the ear through the source meets the 2.08 m sphere around the head.
    zorvodsp::Point3 ProjectOnSphere(const zorvodsp::Point3& source, const zorvodsp::Point3& ear) const;
    // The HRTF points of the two ears for a source (lifted onto the upper half of the 0.2 m
    // sphere when nearer).
    void FindEarPoints(const zorvodsp::Point3& source, HrtfPoint& left, HrtfPoint& right) const;

    const Hrtf& GetHrtf() const { return *set_; }
    float GetGainTarget(int source, int ear) const {
        return (ear == 0 ? leftGainRamps_ : rightGainRamps_)[static_cast<size_t>(source)].GetTarget();
    }
    const HrtfPoint& GetEarPoint(int source, int ear) const {
        return (ear == 0 ? leftPoints_ : rightPoints_)[static_cast<size_t>(source)];
    }
    float GetEarDelay(int source, int ear) const {
        return (ear == 0 ? leftDelays_ : rightDelays_)[static_cast<size_t>(source)];
    }
    const zorvodsp::Point3& GetEar(int ear) const { return ear == 0 ? leftEar_ : rightEar_; }

private:
    struct Voice {
        HrtfFiltering leftHrtf{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering leftCompensation{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering rightHrtf{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering rightCompensation{HrtfFiltering::kDelayAndBiquads, true};
    };
    void forEachFilter(const std::function<void(HrtfFiltering&)>& apply);

    int hrtfMode_ = HrtfFiltering::kDelayAndBiquads;
    int compensationMode_ = HrtfFiltering::kPassThrough;
    std::unique_ptr<Hrtf> set_;
    std::unique_ptr<NearfieldCompensationFilters> compensation_;
    int hrtfLength_ = 25;
    int compensationLength_ = 25;
    zorvodsp::Point3 headCentre_;
    zorvodsp::Point3 leftEar_;
    zorvodsp::Point3 rightEar_;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<zorvodsp::Ramp> leftGainRamps_;
    std::vector<zorvodsp::Ramp> rightGainRamps_;
    std::vector<HrtfPoint> leftPoints_;
    std::vector<HrtfPoint> rightPoints_;
    std::vector<float> leftDelays_;
    std::vector<float> rightDelays_;
    std::vector<float> left_;
    std::vector<float> right_;
};

}  // namespace Vorta
}  // namespace legacy
