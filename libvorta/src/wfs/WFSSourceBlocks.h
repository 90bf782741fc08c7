// The two processing blocks of one WFS source. DelayGainProcessing turns the source's channel into
// one channel per loudspeaker: a delayed copy per speaker (multi-tap delay line) times a gain per
// speaker (diagonal gain matrix), with the delays and gains of the filter-set grid point nearest
// to the source. DirectivityProcessing filters those speaker channels, each with a FIR that is a
// weighted sum of the directivity set's circular-harmonic filters at the nearest grid point.
//
// Both answer OSC under "/source/<number>" and read their processor's sets and indexes.
// Threads: they run where their processor runs (messages between blocks, no lock); position
// changes allocate nothing.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspVector.h"
#include "delays/ZspGenericTapOut.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspDiagonalSignalMatrix.h"
#include "dsp/ZspFirXfadingTaps.h"
#include "geometry/ZspPoint3.h"
#include "wfs/WFSApertureOrientation.h"

#include <chrono>
#include <memory>

namespace wfs
{

class WFSProcessor;

class DelayGainProcessing : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    static constexpr zsp::Delay::InterpolationMode DefaultDelayInterpolationMode =
        zsp::Delay::InterpolationMode::Lagrange3;
    static constexpr double DefaultDelayInterpolationTime = 10.0; // ms
    static constexpr zsp::GenericTapOut::Mode DefaultDelayMode = zsp::GenericTapOut::Mode::XDelay;
    static constexpr double DefaultRampTime = 5.0;   // ms
    static constexpr double InitialMaxDelay = 100.0; // ms

    // number: the source's number from 1, as written after "/source/".
    DelayGainProcessing(WFSProcessor const& processor, unsigned int number);
    ~DelayGainProcessing() override;

    // Takes the nearest grid point's delays (scaled) and gains when the point changes or force
    // is set; nothing without a filter set.
    void SetSourcePosition(zsp::Point3 const& position, bool force, zsp::Immediateness const& immediateness);
    zsp::Point3 const& GetPosition() const noexcept { return position; }
    int GetCurrentGridPoint() const noexcept { return currentGridPoint; }
    // Forgets the grid point (the processor's filter set went away).
    void ResetGridPoint() noexcept { currentGridPoint = -1; }

    // Percent, clamped to [0, 200]; a different value re-applies the position, forced and ramped.
    // Non-finite values are ignored.
    void SetDelayScaling(double percent);
    double GetDelayScaling() const noexcept { return delayScaling; }

    void SetRampTime(Milliseconds const& time) { gains.SetRampTime(time); }
    Milliseconds GetRampTime() const noexcept { return gains.GetRampTime(); }

    // Raises the maximum delay of both delay lines without allocating (zsp::GenericTapOut::
    // RaiseMaxDelay): lines that grow beyond their storage take the storage given (made off the
    // audio thread), the storage they had going back there. False when a line needed more.
    bool RaiseMaxDelay(Milliseconds maxDelay, zsp::Vector<float>& glidingStorage,
                       zsp::Vector<float>& crossFadingStorage) noexcept
    {
        return tapOut.RaiseMaxDelay(maxDelay, glidingStorage, crossFadingStorage);
    }

    zsp::GenericTapOut& GetTapOut() noexcept { return tapOut; }
    zsp::GenericTapOut const& GetTapOut() const noexcept { return tapOut; }
    zsp::DiagonalSignalMatrix const& GetGainMatrix() const noexcept { return gains; }

    // Empty without a grid point or a filter set; one zero per speaker while muted; otherwise the
    // point's gains, or its delays (ms) scaled.
    zsp::Vector<double> GetCurrentDelays() const;
    zsp::Vector<double> GetCurrentGains() const;

    // Whether this block renders (not muted, a grid point, a filter set).
    bool IsRendering() const noexcept;
    // The delayed copies into the block's work buffer, then the gains into `outputs`, replacing
    // or adding. The caller checks IsRendering; n frames, at most the work buffer's length.
    void Render(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& input, bool adding);
    // n frames that auto-mute skips (the source silent and settled): what a render of them would
    // still move, the gains' ramp period, moves on, so that the source's next change ramps at the
    // boundaries it would have. Allocates nothing.
    void SkipSamples(unsigned long n) noexcept { gains.SkipSamples(n); }

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

    unsigned long GetWorkFrames() const noexcept { return work.GetNumSamples(); }
    // How long the block's output can go on sounding or changing once its input fell silent or
    // its delays or gains changed: the longest delay its line can hold, its cross-fade and its
    // gain ramp.
    Milliseconds GetSettlingTime() const noexcept
    {
        return tapOut.GetMaxDelay() + tapOut.GetInterpolationTime() + gains.GetRampTime();
    }

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

private:
    // Render's path for the cross-fading taps with the gains applied per tap (the tap block and
    // the gain matrix in one pass, to the bit): false, with nothing done, when it does not apply.
    bool renderFused(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& input, bool adding);
    // renderFused's reads of the written line: with every gain held through the block, and with
    // the gains of the plan's pieces.
    void renderSteadyGains(zsp::AudioBufferBase<float>& outputs, unsigned long n, bool adding);
    void renderPieces(zsp::AudioBufferBase<float>& outputs, unsigned long n,
                      zsp::DiagonalSignalMatrix::BlockPlan const& plan, bool adding);

    WFSProcessor const& processor;
    zsp::String const root;
    zsp::GenericTapOut tapOut;
    zsp::DiagonalSignalMatrix gains;
    double delayScaling = 100.0;
    zsp::Point3 position;
    int currentGridPoint = -1;
    zsp::AudioBuffer<float> work;
    zsp::AudioBufferReference<float> workView;
    zsp::Vector<double> scaledDelays; // one per speaker, filled in place
    // renderFused's: every speaker's gain pieces of the block, and one piece's ramps to fill.
    zsp::Vector<zsp::GainPiece> pieceScratch;
    zsp::Vector<zsp::GainPiece> rampColumn;
    zsp::Vector<float*> rampRows;
};

class DirectivityProcessing : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    DirectivityProcessing(WFSProcessor const& processor, unsigned int number);
    ~DirectivityProcessing() override;

    // Stores the position; with a directivity set, a new nearest grid point (or force) rebuilds
    // the filters.
    void SetSourcePosition(zsp::Point3 const& position, bool force);
    int GetCurrentGridPoint() const noexcept { return currentGridPoint; }
    void ResetGridPoint() noexcept { currentGridPoint = -1; }

    void EnableDirectivity(bool enable) noexcept { enabled = enable; }
    bool IsDirectivityEnabled() const noexcept { return enabled; }
    double GetAperture() const noexcept { return aperture; }
    double GetOrientation() const noexcept { return orientation; }

    // Every speaker channel's FIR length (at a directivity set's load; allocates when it changes).
    void SetFiltersLength(unsigned int length);
    unsigned int GetFiltersLength() const noexcept;
    // FIRs of another length, made off the audio thread (MakeFilters): they take the place of
    // the FIRs in use, with their taps of the moment and newest samples (as SetFiltersLength
    // keeps them) and their cross-fade time; the FIRs replaced go to `filters`, to be freed off
    // the audio thread. Allocates nothing; false (nothing changed) when they do not fit (another
    // channel count or rate).
    bool TakeFilters(std::unique_ptr<zsp::MultiFirXfadingTaps>& filters) noexcept;
    // One FIR of `length` taps per speaker at that rate and block size, for TakeFilters.
    static std::unique_ptr<zsp::MultiFirXfadingTaps> MakeFilters(unsigned int numSpeakers, unsigned int length,
                                                                 double samplerate, unsigned int blockSize);
    zsp::MultiFirXfadingTaps& GetFirTaps() noexcept { return *firTaps; }
    zsp::MultiFirXfadingTaps const& GetFirTaps() const noexcept { return *firTaps; }

    // Whether the FIRs apply (not muted, enabled, a grid point, a directivity set).
    bool IsFiltering() const noexcept;
    // How long the FIRs' output can go on once their input fell silent or their taps changed:
    // their length and their cross-fade (ms).
    std::chrono::duration<double, std::milli> GetSettlingTime() const noexcept;
    // Filters `buffer` in place, channel by channel; the caller checks IsFiltering.
    void Filter(zsp::AudioBufferBase<float>& buffer) noexcept;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

protected:
    zsp::OscBundle getCurrentStateAsOscBundle() const override;

private:
    // Each speaker's FIR: the grid point's harmonic filters weighted by the aperture's weights.
    void updateDirectivityFilter();

    WFSProcessor const& processor;
    zsp::String const root;
    zsp::Point3 position;
    int currentGridPoint = -1;
    std::unique_ptr<zsp::MultiFirXfadingTaps> firTaps;
    ApertureOrientationConverter converter;
    double aperture = 180.0;   // degrees
    double orientation = 0.0;  // degrees
    bool enabled = false;
};

} // namespace wfs
