// One input read at N independent delays: one shared line written once per block and N taps
// reading it, each with its own delay, glide, interpolation and allpass state, each feeding
// one output. Controlled by typed setters or by its OSC vocabulary; the number of taps is fixed
// for the life of the object.
#pragma once

#include "containers/ZspOwnedVector.h"
#include "delays/ZspDelayLine.h"
#include "delays/ZspTapOut.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

namespace zsp
{

// Outlet texts of the multi-tap blocks: "tap out #i" per tap (one cord per channel), "output (n
// taps)" (one multichannel cord), "dumpout" otherwise.
String TapOutletDescription(int index, PatchCordType const& cord, unsigned int numTaps);

class MultiTapOut : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    // Every tap starts with the line's mode (linear), so that what the object reports as its
    // interpolation is what it reads with.
    MultiTapOut(unsigned int numTaps, Milliseconds maxDelay = Delay::DefaultDelayLineLength);
    ~MultiTapOut() override;

    unsigned int GetNumTaps() const noexcept { return static_cast<unsigned int>(m_taps.Size()); }
    // Tap index below GetNumTaps().
    TapOut& GetTap(unsigned int index) noexcept { return *m_taps[index]; }
    TapOut const& GetTap(unsigned int index) const noexcept { return *m_taps[index]; }
    Delay& GetLine() noexcept { return m_line; }
    Delay const& GetLine() const noexcept { return m_line; }

    // ---- settings ----
    // Negative delays are ignored.
    void SetDelay(unsigned int tap, Milliseconds delay, Immediateness const& immediateness);
    // At least GetNumTaps() values; a shorter list throws the list-length error and changes
    // nothing.
    void SetDelays(Vector<double> const& milliseconds, Immediateness const& immediateness);
    // The line and every tap.
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    // Throws for a name outside the table, before anything changes.
    void SetInterpolationMode(String const& name);
    InterpolationMode GetInterpolationMode() const noexcept { return m_line.GetInterpolationMode(); }
    String GetInterpolationModeAsString() const { return m_line.GetInterpolationModeAsString(); }
    // The line takes a positive time, the taps any time from 0 up.
    void SetInterpolationTime(Milliseconds time) noexcept;
    Milliseconds GetInterpolationTime() const noexcept { return m_line.GetInterpolationTime(); }
    void SetMaxDelay(Milliseconds maxDelay) { m_line.SetMaxDelay(maxDelay); }

    // ---- processing ----
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;
    // Inlet 0 unconnected: silence, the line neither written nor advanced. Outlets that are not
    // connected are left untouched and their taps' glides wait.
    void Process(AudioBufferBase<float>& outputs, float const* in, unsigned long n);

    // "tap out #k" per cord, "output (N taps)" for one multichannel cord, else "dumpout".
    String GetOutletDescription(int index, PatchCordType const& cord) const override;

    // ---- OSC ----
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;
    MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;
    OscDocumentation getOscDocumentation() const override;
    OscBundle getCurrentStateAsOscBundle() const override;

private:
    // Applies a list of N values (ms, or samples converted with each tap's rate).
    void applyDelayList(OscMessage const& message, bool inSamples);
    bool processTapMessage(OscMessage const& message);

    // Not a sub-processor: the hooks above forward rate, block size and clearing to it.
    Delay m_line;
    OwnedVector<TapOut> m_taps;
    // "/channel/k/delay" for k = 1..N, built once for the state.
    Vector<OscAddress> m_tapDelayAddresses;
};

} // namespace zsp
