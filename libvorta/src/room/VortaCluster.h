// The second stage of the room model: N channels of early reflections become a denser, diffuse
// set of N reflections. Each block is mixed across the channels by an energy-preserving shuffle,
// then every mixed channel is delayed by its own delay.
#pragma once

#include "containers/ZspVector.h"
#include "delays/ZspDelayEconomy.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "osc/ZspOscAddress.h"
#include "utils/VortaShuffle.h"

#include <chrono>

namespace Vorta
{

class Cluster : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // Longest delay the lines hold at construction; a longer one grows its line.
    static constexpr Milliseconds maxDelayToAllocate{300.0};
    static constexpr Milliseconds DefaultDelayInterpolationTime{50.0};

    // N inputs and N outputs; the delays start evenly spread from 20 to 80 ms.
    explicit Cluster(unsigned int numChannels);
    ~Cluster() override;

    // One delay per channel in ms; negative values become 0. A shorter list sets what it holds.
    void SetDelays(zsp::Vector<double> const& milliseconds, zsp::Immediateness const& immediateness);
    zsp::Vector<double> GetDelays() const { return m_delays.GetDelays(); }
    // One delay (ms) without building the list (the audio thread asks); the index below N.
    double GetDelay(unsigned int index) const noexcept { return m_delays.GetDelay(index).count(); }
    // The delays (ms) the stage was made with: what it holds until it is given others.
    zsp::Vector<double> const& GetInitialDelays() const noexcept { return m_initialDelays; }

    unsigned int GetNumChannels() const noexcept { return GetNumOutputs(); }
    zsp::String GetInterpolationModeAsString() const { return m_delays.GetInterpolationModeAsString(); }
    Milliseconds GetInterpolationTime() const noexcept { return m_delays.GetInterpolationTime(); }
    Shuffle const& GetShuffle() const noexcept { return m_shuffle; }

    // A block of another length than the last resizes the work buffer first.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    // The delay bank's texts.
    zsp::String GetInletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    // ---- OSC ----
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

private:
    bool processChannelMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness);

    zsp::MultiDelayEconomy m_delays;
    Shuffle m_shuffle;
    zsp::AudioBuffer<float> m_work;
    zsp::Vector<double> m_initialDelays;
};

} // namespace Vorta
