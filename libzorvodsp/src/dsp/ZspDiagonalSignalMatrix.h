// One gain per channel (output j = input j × gain j), addressed over OSC by channel. Gain changes
// ramp linearly in fixed periods of rampLength samples that run continuously while the block
// processes: a ramped change waits for the next boundary, then moves over one whole period and
// lands on its value at the period's last sample. A period cut by block boundaries runs as a
// line per piece between the gains at the piece's ends (in single precision).
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspVector.h"
#include "containers/ZspVectorSpan.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "math/ZspArray.h"
#include "osc/ZspOscAddress.h"

#include <chrono>
#include <cstdint>

namespace zsp
{

class DiagonalSignalMatrix : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    static constexpr double kDefaultRampTime = 30.0; // milliseconds

    // numChannels inputs and outputs, every gain 0, 30 ms periods.
    explicit DiagonalSignalMatrix(unsigned int numChannels);
    ~DiagonalSignalMatrix() override;

    unsigned int GetNumChannels() const noexcept { return GetNumInputs(); }

    // Negative and NaN times count as 0, which gives one-sample periods. Restarts the period.
    void SetRampTime(Milliseconds const& time);
    Milliseconds GetRampTime() const noexcept { return Milliseconds(rampTime); }
    // max(1, truncate(ramp time × sample rate)).
    std::int32_t GetRampLength() const noexcept { return rampLength; }
    std::int32_t GetRampPosition() const noexcept { return rampPosition; }

    // ---- gains (channels from 0, not checked) ----
    // Immediate: the whole pending vector, not only the values just set, takes effect now.
    // Ramped: it becomes current at the next period boundary. The lists give one gain per
    // channel; extra values are ignored and missing ones leave their channels as they were.
    void SetGains(Vector<double> const& gains, Immediateness const& immediateness);
    void SetGains(VectorSpan<double> gains, Immediateness const& immediateness);
    void SetGains(double gain, Immediateness const& immediateness);
    void SetGain(unsigned int channel, double gain, Immediateness const& immediateness);

    // The values most recently set (those reported in the state).
    double GetPendingGain(unsigned int channel) const noexcept { return pendingGains[channel]; }
    // The values reached at the end of the running period, and at its start.
    double GetCurrentGain(unsigned int channel) const noexcept { return currentGains[channel]; }
    double GetPreviousGain(unsigned int channel) const noexcept { return previousGains[channel]; }

    // ---- for owners that apply the gains themselves ----
    // Whether every channel's previous, current and pending gains are equal: a block of any
    // length then runs each channel at one gain (its current one, 0 for an inactive channel),
    // whatever boundaries it passes, and each of its pieces is held at that gain. Known from one
    // block to the next until the gains change.
    bool IsSteady() const noexcept;
    // A block of n samples as the mix cuts it at the period's boundaries: at most
    // kMaxBlockPieces pieces, each with the place in the period it starts at and the gains it
    // runs between (those before the next boundary, then those after).
    static constexpr unsigned int kMaxBlockPieces = 4;
    struct BlockPlan
    {
        unsigned long numSamples = 0;
        unsigned int numPieces = 0;
        unsigned long lengths[kMaxBlockPieces] = {};
        float positions[kMaxBlockPieces] = {};
        unsigned int boundaries[kMaxBlockPieces] = {}; // the boundaries passed before the piece
    };
    // False (a block of more pieces, which a period shorter than the block makes) for the mix
    // itself to run.
    bool PlanBlock(unsigned long n, BlockPlan& plan) const noexcept;
    // Channel j's gain over each piece of the plan, as the mix applies it (Array::MulRamp's
    // start and end; held at 0 for an inactive channel).
    void GetChannelPieces(unsigned int channel, BlockPlan const& plan, GainPiece* pieces) const noexcept;
    // The period moved on by the plan's samples, as a mix of the block moves it.
    void FinishBlock(BlockPlan const& plan) noexcept;
    // n samples that an owner did not mix (a source auto-mute skips, its input silent): the
    // period and the gains move on as ProcessAdding over them would move them, so that the
    // boundaries fall where they would have and a later change ramps as it would have.
    void SkipSamples(unsigned long n) noexcept;

    // ---- audio (input and output may be the same buffer) ----
    // Silence, with the period standing still, when no inlet is active; inactive channels are
    // silent.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // Adds the active channels; the period advances even when no inlet is active.
    void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;

    // ---- OSC ----
    // "/channel/number" (accepted when unchanged), "/ramp/time", "/gains" and "/gains/db" with
    // one number per channel, and /channel/k/gain, /channel/k/gain/db and /channel/k/name. Gain
    // changes always ramp, whatever the flag.
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;
    MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setSamplerate(double samplerate) override;
    OscDocumentation getOscDocumentation() const override;
    OscBundle getCurrentStateAsOscBundle() const override;

private:
    enum class Mode
    {
        Replacing,
        Adding
    };

    void computeRampPeriod(double milliseconds);
    void commitPending(Immediateness const& immediateness);
    // The period boundary: the pending gains become current.
    void swapGains();
    void mix(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs, Mode mode);
    bool processChannelMessage(OscMessage const& message);

    Vector<double> previousGains;
    Vector<double> currentGains;
    Vector<double> pendingGains;
    // IsSteady's answer while steadyKnown (cleared by every change of the gains).
    mutable bool steadyKnown = false;
    mutable bool steady = false;
    std::int32_t rampPosition = 0;
    std::int32_t rampLength = 1;
    double rampIncrement = 1.0;
    double rampTime = kDefaultRampTime;

    OscAddress const channelNumberAddress{"/channel/number"};
    OscAddress const rampTimeAddress{"/ramp/time"};
    OscAddress const gainsDbAddress{"/gains/db"};
};

} // namespace zsp
