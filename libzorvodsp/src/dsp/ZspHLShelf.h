// The three-band parametric shelving filter: a low, a middle and a high band with their own gains
// around two crossover frequencies, plus a global gain, realised as one biquad made of two
// first-order shelving sections. Holds the parameter record (with its OSC vocabulary, state
// message and text), the design formula, the single-channel cross-faded filter and the N-channel
// bank that shares one record across its channels.
#pragma once

#include "common/ZspImmediateness.h"
#include "common/ZspString.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "dsp/ZspFadedFilters.h"
#include "dsp/ZspMultichannelProcessor.h"
#include "osc/ZspMessageFlag.h"
#include "osc/ZspOscMessage.h"

namespace zsp
{

class HLShelf
{
public:
    struct Parameters
    {
        double G0 = 0.0;    // dB, global gain, [−200, 30] through messages
        double Gl = 0.0;    // dB, low band, [−30, 30]
        double Gm = 0.0;    // dB, middle band, [−30, 30]
        double Gh = 0.0;    // dB, high band, [−30, 30]
        double fl = 250.0;  // Hz, low/middle crossover, [20, 20000]
        double fh = 4000.0; // Hz, middle/high crossover, [20, 20000]; need not be above fl
        bool mute = false;
        bool bypass = false;

        // "/mute", "/bypass", "/dsp/mute", "/dsp/bypass" with one boolean; "/params" with 1 to 6
        // numbers (G0 Gl Gm Gh fl fh, the first ones given); "/G0", "/Gl", "/Gm", "/Gh", "/fl",
        // "/fh" with one number. A recognised message clamps the six numbers to their ranges and
        // gives true; anything else (a "/params" of more than six numbers included) changes
        // nothing and gives false. The flag is not used.
        bool ProcessMessage(OscMessage const& message, MessageFlag const& flag);

        // "/params" (after the prefix) with G0 Gl Gm Gh fl fh as floats.
        OscMessage CreateOscMessage(String const& prefix) const;
        // "G0 = 0 dB, Gl = 0 dB, Gm = 0 dB, Gh = 0 dB, fl = 250 Hz, fh = 4 kHz" for ", ".
        String Print(String const& separator) const;

        bool operator==(Parameters const& other) const noexcept = default;
    };

    // Silence when muted, pass-through when bypassed, a pure gain when the three band gains are
    // exactly 0, otherwise the product of the two shelving sections (a0 = 1 in every case).
    static BiquadCoefficients ComputeTaps(Parameters const& parameters, double samplerate);
};

// One channel: a cross-faded biquad designed from a parameter record at the processor's sample
// rate of the moment (a later rate change does not redesign it).
class FadedHLShelf : public FadedBiquad
{
public:
    FadedHLShelf();
    ~FadedHLShelf() override;

    void SetParameters(HLShelf::Parameters const& parameters, Immediateness const& immediateness);
    void SetParameters(double G0, double Gl, double Gm, double Gh, double fl, double fh,
                       Immediateness const& immediateness);
    HLShelf::Parameters const& GetParameters() const noexcept { return parameters; }

private:
    HLShelf::Parameters parameters;
};

// N channels with one parameter record and one cross-fade time (30 ms), read from channel 0.
class MultiFadedHLShelf : public MultichannelProcessor<FadedHLShelf>
{
public:
    explicit MultiFadedHLShelf(unsigned int numChannels);
    ~MultiFadedHLShelf() override;

    void SetParameters(HLShelf::Parameters const& parameters, Immediateness const& immediateness);
    // Channel 0's cross-fade time (0 without channels).
    FadedHLShelf::Milliseconds GetCrossFadeTime() const noexcept
    {
        return processors.IsEmpty() ? FadedHLShelf::Milliseconds(0.0) : processors[0]->GetCrossFadeTime();
    }

    // Common and "/dsp" messages (the whole bank), "/crossfade/duration" with one number (ms,
    // negative as 0), then the record's vocabulary applied to every channel with a cross-fade.
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;
    // Channel 0's record as one line of text (nothing without channels).
    StringArray GetTextInfos() const override;
    MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    // Shelving biquads: their state has decayed to nothing long before the auto-mute attack ends
    // (a change's cross-fade is in the settling time of the owner that skips them).
    bool skipsInactiveInlets() const noexcept override { return true; }
    // "/params" and "/crossfade/duration" of channel 0 (nothing without channels).
    OscBundle getCurrentStateAsOscBundle() const override;
    OscDocumentation getOscDocumentation() const override;
};

} // namespace zsp
