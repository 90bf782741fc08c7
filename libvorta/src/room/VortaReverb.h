// The late reverberation: the feedback delay network with the parameters that shape its decay.
// A global reverberation time tr0 and three relative decay times (below fl, between fl and fh,
// above fh) give every line's shelf the attenuation per pass that makes it lose 60 dB in
// tr0 × tr of its band; the lines' lengths drive their air absorption and the network's input
// gain. Smoothed changes of tr0 move through a ramp, every block recomputing the filters.
#pragma once

#include "room/VortaFDN.h"

#include <chrono>
#include <iosfwd>

namespace Vorta
{

class Reverb : public FDNBase<zsp::FadedHLShelf, zsp::TapOutEconomy>
{
public:
    using Seconds = std::chrono::duration<double>;

    struct Parameters
    {
        double tr0 = 1.995; // s, 60 dB decay; at least 0.1
        double trl = 1.0;   // relative decay below fl; at least 0.1
        double trm = 1.0;   // between fl and fh
        double trh = 0.5;   // above fh
        double fl = 250.0;  // Hz, 10 .. 20000
        double fh = 8000.0; // Hz, 10 .. 20000

        // "tr0  = 1.995 sec", "trl  = 1", ..., "fl   = 250 Hz", "fh   = 8 kHz", one per line.
        void Print(std::ostream& stream) const;
        // "/tr0", "/trl", "/trm", "/trh", "/fl", "/fh", each with its value.
        zsp::OscBundle ToOscBundle() const;
    };

    static constexpr double kMinimumDecayTime = 0.1;
    // The gains follow decay times (global and per band) up to this; longer ones give its gains.
    // At 1000 s a line still loses 0.06 dB per second, and the input gain x ≈ sqrt(13.8·d/T) that
    // compensates the lines' losses stays above 0.004 (64-sample lines at 48 kHz): raising tr0 to
    // any value lifts what the lines already hold (output divided by x) by at most about
    // sqrt(1000 s / tr0), where an endless time would lift it without bound.
    static constexpr double kLongestDecayTime = 1000.0; // s
    static constexpr double kMinimumFrequency = 10.0;
    static constexpr double kMaximumFrequency = 20000.0;
    static constexpr double kSpeedOfSound = 343.2; // m/s: a line's length as a distance in air

    explicit Reverb(std::uint32_t numChannels);
    ~Reverb() override;

    // Each stores its value and recomputes the gains. Values that are not numbers are ignored.
    void SetDecayTime(Seconds tr0, zsp::Immediateness const& immediateness);
    void SetRelativeDecayLow(double ratio, zsp::Immediateness const& immediateness);
    void SetRelativeDecayMedium(double ratio, zsp::Immediateness const& immediateness);
    void SetRelativeDecayHigh(double ratio, zsp::Immediateness const& immediateness);
    void SetCrossoverFrequencyLow(double hertz, zsp::Immediateness const& immediateness);
    void SetCrossoverFrequencyHigh(double hertz, zsp::Immediateness const& immediateness);
    // Every line's air absorption, always smoothed (at least 10 Hz here, then its own limits).
    void SetAirRolloffFrequency(double hertz);
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode);
    void SetInterpolationTime(Milliseconds time);

    Parameters const& GetParameters() const noexcept { return parameters; }
    // The line delays (ms) the stage was made with: what it holds until it is given others.
    zsp::Vector<double> const& GetInitialDelays() const noexcept { return initialDelays; }
    zsp::Ramp const& GetDecayTimeRamp() const noexcept { return decayTime; }

    void update(zsp::Immediateness const& immediateness) override;

    // Advances a running tr0 ramp (recomputing the gains), then runs the network.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    // ---- OSC ----
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;
    zsp::StringArray GetTextInfos() const override;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

private:
    void configureDefaultDelays();
    bool processDelayListMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness);
    bool processParameterMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness);
    bool processChannelMessage(zsp::OscMessage const& message, zsp::Immediateness const& immediateness);

    Parameters parameters;
    zsp::Ramp decayTime; // seconds
    zsp::Vector<double> initialDelays;
};

} // namespace Vorta
