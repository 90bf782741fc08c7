// The first stage of the room model: N discrete early reflections, each a tap of a delay line
// with its own delay, one tap per output channel. The reverberation engine feeds it one input;
// with two inputs the left channel feeds the even outputs and the right one the odd outputs.
//
// GetRecommendedEarlyGains gives the gain pattern the engine applies to the reflections: a
// shape from decaying through flat to rising, random polarities, and for more than eight
// reflections a small random spread and a weaker middle of every group, so that a short early
// pattern does not sound like a comb.
#pragma once

#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "delays/ZspTapOutEconomy.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "osc/ZspOscAddress.h"

#include <array>
#include <chrono>
#include <memory>

namespace Vorta
{

class Early : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;
    using InterpolationMode = zsp::Delay::InterpolationMode;

    static constexpr InterpolationMode DefaultInterpolationMode = InterpolationMode::Nearest;
    // Longest line allocated at construction; a longer delay grows it.
    static constexpr Milliseconds DefaultMaximumDelay{110.0};
    // Above this length of the early pattern the group attenuation is gone.
    static constexpr Milliseconds maximumEarlyLength{60.0};
    // Polarity of reflections 0 to 63, half of each sign.
    static constexpr std::array<double, 64> randomPhase = {
        -1,  1,  1, -1, -1, -1,  1,  1, -1, -1,  1,  1,  1, -1, -1,  1,
        -1, -1, -1,  1,  1,  1, -1, -1, -1, -1, -1,  1,  1,  1,  1,  1,
         1,  1,  1, -1, -1, -1, -1, -1,  1,  1, -1, -1,  1, -1, -1, -1,
        -1,  1,  1, -1,  1,  1, -1,  1, -1, -1, -1,  1,  1,  1,  1,  1};

    // One or two inputs; any other count throws "invalid number of input channels". With two
    // inputs N is expected even (an odd N leaves its last output silent).
    Early(unsigned int numOutputs, unsigned int numInputs);
    ~Early() override;

    // Delays new to the set start spread from 20 to 40 ms.
    void SetNumDelays(unsigned int numDelays);
    // One delay per output in ms; negative values become 0. A shorter list sets what it holds.
    void SetDelays(zsp::Vector<double> const& milliseconds, zsp::Immediateness const& immediateness);
    // In output order; one delay (ms) without building the list (the audio thread asks), 0 for
    // an index past the set.
    zsp::Vector<double> GetDelays() const;
    double GetDelay(unsigned int index) const noexcept;
    // The delays (ms) the stage was made with, in output order: what it holds until it is given
    // others.
    zsp::Vector<double> const& GetInitialDelays() const noexcept { return m_initialDelays; }
    // Longest minus shortest delay; 0 without delays.
    Milliseconds GetLength() const;

    // n gains (n up to 64; beyond, the polarities repeat) for a shape in [0, 1]: 0 puts all the
    // weight on the first reflection, 0.25 decays linearly, 0.5 is flat, 0.75 rises linearly, 1
    // puts it all on the last. They sum (before polarity) to n. Above eight reflections each
    // gain is also scaled by a factor in [0.95, 1.05) drawn from drand48's sequence from its
    // initial state (kRandomSeed; the same factors for every call), and the inner
    // reflections of each group of n/4 are attenuated by a factor that grows from 0.1 to 1 as
    // the early length grows from 20 to 60 ms; normalise then restores the total energy.
    // drand48's initial state (X = 0x1234ABCD330E), low word first as erand48 takes it.
    static constexpr unsigned short kRandomSeed[3] = {0x330E, 0xABCD, 0x1234};
    static void GetRecommendedEarlyGains(zsp::Vector<double>& gains, unsigned int n, double shape,
                                         Milliseconds earlyLength, bool normalise);

    unsigned int GetNumDelays() const noexcept { return GetNumOutputs(); }
    bool IsStereo() const noexcept { return m_right != nullptr; }
    zsp::String GetInterpolationModeAsString() const { return m_left->GetInterpolationModeAsString(); }
    Milliseconds GetInterpolationTime() const noexcept { return m_left->GetInterpolationTime(); }

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    zsp::String GetInletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    // ---- OSC ----
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

private:
    // Delay index i through the channel layout; false for the index an odd stereo set has no
    // tap for.
    bool locate(unsigned int index, zsp::MultiTapOutEconomy*& bank, unsigned int& tap) const noexcept;
    void setDelay(unsigned int index, Milliseconds delay, zsp::Immediateness const& immediateness);
    void setDelayInSamples(unsigned int index, double samples, zsp::Immediateness const& immediateness);
    bool processChannelMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness);

    std::unique_ptr<zsp::MultiTapOutEconomy> m_left;
    std::unique_ptr<zsp::MultiTapOutEconomy> m_right; // only with two inputs
    zsp::AudioBuffer<float> m_leftBuffer;
    zsp::AudioBuffer<float> m_rightBuffer;
    // The channels that "/channel/k/delay" and "/channel/k/delay/samples" reach (k = 1 to N).
    unsigned int m_numChannelDelays = 0;
    zsp::Vector<double> m_initialDelays;
};

} // namespace Vorta
