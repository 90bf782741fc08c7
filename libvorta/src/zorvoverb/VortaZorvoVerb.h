// The parametric room reverberator: N sources onto M loudspeakers. Each source takes a direct
// path (shelving filter, distance gain 1/d², vector-base panning) and feeds, weighted by 1/d, a
// mono room send that drives a serial room model on K internal channels: early reflections, a
// diffuse cluster and the feedback-delay-network tail. The early reflections are folded onto a
// pair panned on either side of the source; the cluster and the tail are spread over every
// loudspeaker. The engine derives each stage's delay set from its own time-structure parameters.
//
// Threads: messages run between blocks (see zsp::AudioProcessorWithOscInAudioInterrupt), so no
// lock is taken; blocks allocate nothing.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspHLShelf.h"
#include "dsp/ZspRamp.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"
#include "pan/VortaPan.h"
#include "room/VortaCluster.h"
#include "room/VortaDelgen.h"
#include "room/VortaEarly.h"
#include "room/VortaReverb.h"

#include <chrono>
#include <cstdint>
#include <memory>
#include <vector>

namespace Vorta
{

class ZorvoVerb : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // Ramp time of every section-gain change.
    static constexpr Milliseconds DefaultRampTime{100.0};
    // Ramp time of the distance gains.
    static constexpr Milliseconds DistanceRampTime{30.0};
    // Sources nearer or farther are rendered at these distances (m).
    static constexpr double MinimumSourceDistance = 0.3;
    static constexpr double MaximumSourceDistance = 100.0;

    static constexpr unsigned int MinimumInternals = 2;
    static constexpr unsigned int MaximumInternals = 16;
    static constexpr unsigned int MaximumSources = 64;
    static constexpr unsigned int MaximumSpeakers = 64;

    explicit ZorvoVerb(unsigned int numInternals);
    ~ZorvoVerb() override;

    static bool SupportsConfiguration(unsigned int numSources, unsigned int numSpeakers, unsigned int numInternals);

    // The first call fixes N and M and creates the panners; later calls change only the rate and
    // the block size (and clear the state).
    void Configure(double samplerate, unsigned int maxBlockSize, unsigned int numSources, unsigned int numSpeakers);
    // The base's form: rate and block size only (the host's audio configuration).
    using zsp::AudioProcessorWithOscInAudioInterrupt::Configure;
    bool IsConfigured() const noexcept { return configured; }

    unsigned int GetNumInternals() const noexcept { return numInternals; }
    unsigned int GetNumSources() const noexcept { return static_cast<unsigned int>(sourcePositions.Size()); }
    unsigned int GetNumSpeakers() const noexcept { return static_cast<unsigned int>(speakerPositions.Size()); }

    // Throws when two positions coincide (the stored layout is then already replaced).
    void SetSpeakersPositions(zsp::Point3Array const& positions);
    // index below N.
    void SetSourcePosition(unsigned int index, zsp::Point3 const& position);

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    zsp::String GetInletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

    // ---- read access, for tests and the state ----
    zsp::Point3Array const& GetSourcePositions() const noexcept { return sourcePositions; }
    zsp::Point3Array const& GetSpeakerPositions() const noexcept { return speakerPositions; }
    zsp::Ramp const& GetDirectDistanceGain(unsigned int source) const { return directDistanceGains[source]; }
    zsp::Ramp const& GetRoomSendDistanceGain(unsigned int source) const { return roomSendDistanceGains[source]; }
    zsp::Ramp const& GetDirectGain() const noexcept { return directGain; }
    zsp::Ramp const& GetEarlyGain() const noexcept { return earlyGain; }
    zsp::Ramp const& GetClusterGain() const noexcept { return clusterGain; }
    zsp::Ramp const& GetLateGain() const noexcept { return lateGain; }
    zsp::HLShelf::Parameters const& GetDirectFilterParameters() const noexcept { return directParameters; }
    zsp::HLShelf::Parameters const& GetRoomFilterParameters() const noexcept { return roomParameters; }
    zsp::HLShelf::Parameters const& GetEarlyFilterParameters() const noexcept { return earlyParameters; }
    zsp::HLShelf::Parameters const& GetClusterFilterParameters() const noexcept { return clusterParameters; }
    zsp::MultiFadedHLShelf const& GetDirectFilter() const noexcept { return directFilter; }
    zsp::MultiFadedHLShelf const& GetRoomFilter() const noexcept { return roomFilter; }
    zsp::MultiFadedHLShelf const& GetEarlyFilter() const noexcept { return earlyFilter; }
    zsp::MultiFadedHLShelf const& GetClusterFilter() const noexcept { return clusterFilter; }
    Early const& GetEarlyStage() const noexcept { return early; }
    Cluster const& GetClusterStage() const noexcept { return cluster; }
    Reverb const& GetLateStage() const noexcept { return late; }
    Pan const* GetDirectPanner() const noexcept { return directPanner.get(); }
    Pan const* GetEarlyPanner() const noexcept { return earlyPanner.get(); }
    Pan const* GetDiffusePanner() const noexcept { return diffusePanner.get(); }
    zsp::Vector<double> const& GetEarlyGains() const noexcept { return earlyGains; }
    double GetEarlyWidth() const noexcept { return earlyWidth; }
    double GetEarlyShape() const noexcept { return earlyShape; }

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

    void updateEarlyDelays();
    void updateClusterDelays();
    void updateReverbDelays();

private:
    // ---- message groups (VortaZorvoVerbOsc.cpp), each true when it handled the message ----
    bool processFilterMessage(zsp::OscMessage const& message);
    bool processTimeStructureMessage(zsp::OscMessage const& message);
    bool processReverbMessage(zsp::OscMessage const& message);
    bool processInternalsMessage(zsp::OscMessage const& message);
    bool processAllSourcesMessage(zsp::OscMessage const& message);
    bool processSourceNumberMessage(zsp::OscMessage const& message);
    bool processSourceMessage(zsp::OscMessage const& message);
    bool processSpeakerNumberMessage(zsp::OscMessage const& message);
    bool processSpeakerMessage(zsp::OscMessage const& message);
    bool processStateReportMessage(zsp::OscMessage const& message);

    void updateRecommendedEarlyGains();
    void deletePanners() noexcept;

    unsigned int const numInternals;
    double roomOffset = 0.0; // ms

    zsp::HLShelf::Parameters directParameters;
    zsp::HLShelf::Parameters roomParameters;
    double earlyStart = 22.22;  // ms
    double earlyEnd = 39.71;    // ms
    double earlyDistribution = 0.5;
    double earlyWidth = 30.0; // degrees between the two virtual sources of the early pair
    double earlyShape = 0.5;
    zsp::HLShelf::Parameters earlyParameters;
    double clusterStart = 42.47; // ms
    double clusterEnd = 105.64;  // ms
    double clusterDistribution = 0.5;
    zsp::HLShelf::Parameters clusterParameters;
    double reverberationTime = 1.995; // s
    double lateStart = 95.37;         // ms
    double modalDensity = 0.86;
    double lateGainDb = 0.0;
    double relativeDecayLow = 1.0;
    double relativeDecayMedium = 1.0;
    double relativeDecayHigh = 0.5;
    double lowCrossover = 250.0;   // Hz
    double highCrossover = 8000.0; // Hz
    bool airAbsorption = true;

    Early early;
    Cluster cluster;
    Reverb late;

    std::unique_ptr<Pan> directPanner;
    std::unique_ptr<Pan> earlyPanner;
    std::unique_ptr<Pan> diffusePanner;

    zsp::MultiFadedHLShelf directFilter;
    zsp::MultiFadedHLShelf roomFilter;
    zsp::MultiFadedHLShelf earlyFilter;
    zsp::MultiFadedHLShelf clusterFilter;

    zsp::Ramp directGain;
    zsp::Ramp earlyGain;
    zsp::Ramp clusterGain;
    zsp::Ramp lateGain;

    zsp::AudioBuffer<float> directBuffer;
    zsp::AudioBuffer<float> roomSend;
    zsp::AudioBuffer<float> earlyPair;
    zsp::AudioBuffer<float> tailBuffer;
    zsp::AudioBuffer<float> earlyOutput;
    zsp::AudioBuffer<float> clusterOutput;
    zsp::AudioBuffer<float> lateOutput;

    Delgen earlyDelays;
    Delgen clusterDelays;
    Delgen lateDelays;

    bool configured = false;

    std::vector<zsp::Ramp> directDistanceGains;
    std::vector<zsp::Ramp> roomSendDistanceGains;
    zsp::Point3Array sourcePositions;
    zsp::Point3Array speakerPositions;
    zsp::Vector<double> earlyGains;
    // The delays being recomputed (early, cluster or late), kept so that no list is allocated.
    zsp::Vector<double> delayScratch;
};

} // namespace Vorta
