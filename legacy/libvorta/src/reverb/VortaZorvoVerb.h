#pragma once
// The older room reverberator: N sources to M loudspeakers through a direct path, early
// reflections, a diffuse cluster and a feedback-delay-network tail, each with its gain (dB, 100 ms
// ramps) and shelving filter (5 ms cross-fades), placed by three panners (direct, early pair,
// diffuse). Setters allocate nothing once the engine is initialised: an owner whose audio runs
// on another thread hands them over to run between blocks on the audio thread.

#include <memory>
#include <vector>

#include "filters/ZorvoDspEqualizer.h"
#include "filters/ZorvoDspFadedFilters.h"
#include "geometry/ZorvoDspPoint3.h"
#include "processing/ZorvoDspRamp.h"
#include "processing/ZorvoDspSignalProcessing.h"
#include "reverb/VortaDelayDistribution.h"
#include "reverb/VortaEarly.h"
#include "reverb/VortaReverb.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace Vorta {

class Pan;

struct ReverbDecayParameters {
    float tr0 = 1.995f;  // s
    float trl = 1.0f;    // ratios of tr0 in the low, mid and high bands
    float trm = 1.0f;
    float trh = 0.5f;
    float fl = 250.0f;  // Hz
    float fh = 8000.0f;
};

class ZorvoVerb : public zorvodsp::SignalProcessing {
public:
    static bool SupportsConfiguration(unsigned numSources, unsigned numSpeakers, unsigned numInternals);
    // Panning type of the direct and early panners: angular up to 2 speakers, vbap2d from 3.
    static int DirectPanningType(int numSpeakers);

    explicit ZorvoVerb(int numInternals);
    ~ZorvoVerb() override;

    // Never throws; IsInitialized tells whether it worked. The counts never change afterwards.
    void Initialize(float samplerate, int blockSize, int numSources, int numSpeakers);
    bool IsInitialized() const { return initialized_; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    // In half-rate mode the engine is prepared at half the host rate and block size.
    void Prepare(float samplerate, uint32_t blockSize, bool force) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    zorvodsp::String GetInputDescription(int index) const override;
    zorvodsp::String GetOutputDescription(int index) const override;

    void SetDirectFilter(const zorvodsp::HLShelfParameters& p);
    void SetRoomFilter(const zorvodsp::HLShelfParameters& p);
    void SetEarlyFilter(const zorvodsp::HLShelfParameters& p);
    void SetClusterFilter(const zorvodsp::HLShelfParameters& p);
    void SetReverbParameters(const ReverbDecayParameters& p, float lateGainDb);
    void SetModalDensity(float seconds);
    void SetReverbStart(float milliseconds);
    void SetEarlyStart(float milliseconds);
    void SetEarlyEnd(float milliseconds);
    void SetEarlyDistribution(float centroid);
    void SetClusterStart(float milliseconds);
    void SetClusterEnd(float milliseconds);
    void SetClusterDistribution(float centroid);
    void SetEarlyWidth(float degrees);
    void SetEarlyShape(float shape);
    void SetAirAbsorption(bool on);
    void SetAirFrequency(float hertz);
    void SetInfinite(bool on);
    void SetSourcePosition(int index, const zorvodsp::Point3& xyz);
    void SetSpeakerPositions(const zorvodsp::Point3* xyz);

    int GetNumInternals() const { return numInternals_; }
    const Pan* GetDirectPanner() const { return direct_.get(); }
    const Pan* GetEarlyPanner() const { return earlyPanner_.get(); }
    const Pan* GetDiffusePanner() const { return diffuse_.get(); }
    const Early& GetEarly() const { return *early_; }
    const Cluster& GetCluster() const { return *cluster_; }
    const Reverb& GetReverb() const { return *late_; }
    Reverb& GetReverb() { return *late_; }
    const std::vector<float>& GetEarlyGains() const { return earlyGains_; }
    float GetDirectDistanceGain(int source) const { return directDistance_[static_cast<size_t>(source)].GetTarget(); }
    float GetRoomSendGain(int source) const { return roomSend_[static_cast<size_t>(source)].GetTarget(); }
    float GetLateGainTarget() const { return lateGain_.GetTarget(); }
    const std::vector<float>& GetClusterDelays() const { return clusterDelays_; }

protected:
    // How long a silent source's path may still sound or change: auto-mute skips it after that.
    uint32_t settlingSamples() const override;

private:
    // What a silent source's panning may still move after its input stopped or it changed.
    static constexpr float kSourceSettlingMs = 200.0f;

    void earlyRange(float& first, float& last) const;
    void updateEarlyStructure();
    void updateClusterStructure();
    void updateLateStructure(bool immediate = false);
    static void setGainRamp(zorvodsp::Ramp& ramp, float db);

    int numInternals_;
    zorvodsp::HLShelfParameters directFilter_, roomFilter_, earlyFilter_, clusterFilter_;
    float earlyStart_ = 22.22f, earlyEnd_ = 39.71f, earlyDistribution_ = 0.5f, earlyWidth_ = 30.0f,
          earlyShape_ = 0.5f;
    float clusterStart_ = 42.47f, clusterEnd_ = 105.64f, clusterDistribution_ = 0.5f;
    ReverbDecayParameters decay_;
    float reverbStart_ = 95.37f, modalDensity_ = 0.86f, lateGainDb_ = 0.0f;
    bool air_ = true;

    std::unique_ptr<Early> early_;
    std::unique_ptr<Cluster> cluster_;
    std::unique_ptr<Reverb> late_;
    std::unique_ptr<Pan> direct_;
    std::unique_ptr<Pan> earlyPanner_;
    std::unique_ptr<Pan> diffuse_;
    zorvodsp::MultiFadedHLShelf directBank_, roomBank_, earlyBank_, clusterBank_;
    zorvodsp::Ramp directGain_, earlyGain_, clusterGain_, lateGain_;
    zorvodsp::AudioBuffer directBuffer_, roomBus_, earlyOut_, clusterOut_, lateOut_, earlyPair_, diffuseMix_;
    DelayDistribution earlyDelays_, clusterDelayDistribution_;
    std::vector<float> clusterDelays_;
    bool initialized_ = false;
    std::vector<zorvodsp::Ramp> directDistance_, roomSend_;
    std::vector<zorvodsp::Point3> sourcePositions_, speakerPositions_;
    std::vector<float> earlyGains_;
};

}  // namespace Vorta
}  // namespace legacy
