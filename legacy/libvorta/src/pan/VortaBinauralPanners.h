#pragma once
// The binaural panners of a reverberation rendering's three sections:
// - BinauralPanningDirect: every source through the HRTFs of the measured direction nearest to
//   it (an HRTF set, the built-in KEMAR set at first), with the ITD model's delay per ear;
// - BinauralPanningITD: an interaural delay and level difference from the source's lateral
//   position only;
// - BinauralPanningIACC: the even sources summed into the left channel, the odd ones into the
//   right, the pair's coherence shaped by fixed mid and side filters chosen by the sample rate.
// Threads: the owner serialises setters and processing; LoadHrtfFromFile reads a file (main
// thread, audio stopped or between blocks).
#include <memory>
#include <string>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "filters/ZorvoDspFadedFilters.h"
#include "pan/VortaBinauralPanning.h"
#include "pan/VortaHrtfFiltering.h"
#include "processing/ZorvoDspRamp.h"

namespace legacy {
namespace Vorta {

class Hrtf;

class BinauralPanningDirect : public BinauralPanning {
public:
    BinauralPanningDirect(int numSources, int numSpeakers);
    ~BinauralPanningDirect() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    // False (the set in use kept) for a set that is not binaural, has not two ears or is neither
    // biquad cells nor FIR; a file that cannot be read throws the loader's exception.
    bool LoadHrtfFromFile(const std::string& name) override;
    const HrtfHeader* GetHrtfInfo() const override;
    void PrintInfos(std::vector<std::string>& lines) override;
    void SetCrossfadeTime(float milliseconds) override;
    void SetCrossfadeShape(const std::string& name) override;
    void SetFirLength(const int& length) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    void SetFilteringMode(int mode);
    // Forgets every voice's point and recomputes every source.
    void ResetVoices();
    const Hrtf& GetHrtf() const { return *set_; }
    int GetFilterLength() const { return filterLength_; }
    int GetFilteringMode() const { return mode_; }
    int GetPointIndex(int source) const { return voices_[static_cast<size_t>(source)]->pointIndex; }
    HrtfFiltering& GetFilter(int source, int ear) {
        Voice& v = *voices_[static_cast<size_t>(source)];
        return ear == 0 ? v.left : v.right;
    }

private:
    struct Voice {
        HrtfFiltering left{HrtfFiltering::kDelayAndBiquads, true};
        HrtfFiltering right{HrtfFiltering::kDelayAndBiquads, true};
        int pointIndex = -1;
    };
    std::unique_ptr<Hrtf> set_;
    int filterLength_ = 25;
    int mode_ = HrtfFiltering::kDelayAndBiquads;
    std::vector<std::unique_ptr<Voice>> voices_;
};

class BinauralPanningITD : public BinauralPanning {
public:
    BinauralPanningITD(int numSources, int numSpeakers);
    ~BinauralPanningITD() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    const zorvodsp::Delay& GetDelay(int source, int ear) const {
        const Voice& v = *voices_[static_cast<size_t>(source)];
        return ear == 0 ? v.leftDelay : v.rightDelay;
    }
    const zorvodsp::Ramp& GetGain(int source, int ear) const {
        const Voice& v = *voices_[static_cast<size_t>(source)];
        return ear == 0 ? v.leftGain : v.rightGain;
    }

private:
    struct Voice {
        zorvodsp::Delay leftDelay{5.0f, zorvodsp::allpass};
        zorvodsp::Delay rightDelay{5.0f, zorvodsp::allpass};
        zorvodsp::Ramp leftGain;
        zorvodsp::Ramp rightGain;
    };
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<float> delayed_;
    std::vector<float> gains_;
    float rampTime_ = 30.0f;
};

class BinauralPanningIACC : public BinauralPanning {
public:
    BinauralPanningIACC(int numSources, int numSpeakers);
    ~BinauralPanningIACC() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetCrossfadeTime(float milliseconds) override;
    void SetCrossfadeShape(const std::string& name) override;
    void UpdateSource(int, const zorvodsp::Point3&, bool, bool) override {}

    // The mid and side coefficient vectors (gain, then b1 b2 a1 a2 of two cells) used at a rate:
    // the table's row of that exact rate, else the 44.1 kHz row.
    static const float* MidCoefficients(float samplerate);
    static const float* SideCoefficients(float samplerate);
    zorvodsp::FadedBiquadCascade& GetMidFilter() { return mid_; }
    zorvodsp::FadedBiquadCascade& GetSideFilter() { return side_; }

private:
    std::vector<float> midBuffer_;
    zorvodsp::FadedBiquadCascade mid_{2};
    std::vector<float> sideBuffer_;
    zorvodsp::FadedBiquadCascade side_{2};
    std::vector<float> left_;
    std::vector<float> right_;
};

}  // namespace Vorta
}  // namespace legacy
