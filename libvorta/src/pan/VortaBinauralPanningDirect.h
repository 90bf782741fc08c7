// The binaural panner of the direct sound: each source passes, per ear, a fractional delay (its
// share of the interaural time difference) and the HRTF filter of the measurement point
// nearest to it. Filters cross-fade only when the nearest point changes; delays follow every
// move. The HRTF set is replaced as a whole and only by a set the panner accepts.
//
// Threads: as every panner, one thread at a time. Reading a set from a file belongs off the
// audio thread: hosts that run messages on it build the set elsewhere (MakeHrtf) and hand it to
// InstallHrtf between blocks; the set it replaces comes back to be freed off the audio thread.
#pragma once

#include "hrtf/VortaHrtf.h"
#include "pan/VortaBinauralPanning.h"
#include "pan/VortaHrtfFiltering.h"

#include <memory>
#include <vector>

namespace Vorta
{

class BinauralPanningDirect : public BinauralPanning
{
public:
    struct Voice
    {
        explicit Voice(ProcessingMode mode)
            : left(std::make_unique<HrtfFiltering>(mode)), right(std::make_unique<HrtfFiltering>(mode))
        {
        }

        // Owned through pointers, so that stages of another kind or size replace them between
        // blocks (HrtfFiltering::Replace).
        std::unique_ptr<HrtfFiltering> left;
        std::unique_ptr<HrtfFiltering> right;
        int lastIndex = -1; // the point whose filters the stages hold; -1 for none

        // FIR: n taps; biquads: n / 6 cells; pass-through: nothing.
        void SetNumCoefficients(unsigned int n);
    };

    // ITD scaling bounds, in percent.
    static constexpr double kMinItdScaling = 50.0;
    static constexpr double kMaxItdScaling = 200.0;

    // The built-in set at 44.1 kHz, biquad stages with delays on; sources not yet placed.
    explicit BinauralPanningDirect(unsigned int numSources);
    ~BinauralPanningDirect() override;

    // For the factory (which checks the two outputs).
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // The set a name gives at a sample rate: "kemar" (any case), an empty name or the file named
    // "kemar" that does not exist give the built-in set (the 48 kHz tables at exactly 48000 Hz);
    // anything else is read from the file (throws on failure). Any thread.
    // A file path that holds a web address (the working folder before "http:/...") reads the
    // address.
    static std::unique_ptr<Hrtf> MakeHrtf(zsp::File const& file, double samplerate);
    // The same from the name as given: a web address ending in "sofa" is read as it is.
    static std::unique_ptr<Hrtf> MakeHrtf(zsp::String const& name, double samplerate);
    // Whether the panner would take the set: binaural, two channels, FIR or biquad filters and
    // at least one point.
    static bool IsAcceptable(Hrtf const* set) noexcept;

    // Reads (MakeHrtf at the panner's rate) and installs; false for a refused set, exceptions of
    // the reader pass through; the panner is unchanged either way unless it returns true.
    bool LoadHrtfFromFile(zsp::File const& file) override;
    // Installs a copy.
    bool LoadHrtfFrom(Hrtf const& set) override;
    // The voices a set of another filter kind (biquads, FIR) or coefficient count needs, built off
    // the audio thread for that many sources at that rate and block size (see InstallHrtf).
    struct PreparedVoices
    {
        ProcessingMode mode = ProcessingMode::BiquadFiltering;
        unsigned int numCoefficients = 0;
        std::vector<std::unique_ptr<Voice>> voices;
    };
    static std::unique_ptr<PreparedVoices> PrepareVoices(Hrtf const& set, unsigned int numSources, double samplerate,
                                                         unsigned int blockSize);
    // Takes the set when acceptable (true); `set` then holds the previous one. Refused: false,
    // `set` untouched. With `post`, posts LoadedText and, when the rates differ, WarningText
    // (hosts installing on the audio thread make the texts beforehand and post them themselves).
    // A set of another filter kind or coefficient count takes new stages for the voices' ears
    // (HrtfFiltering::Replace: each plays the one it replaces until its own path sounds, then
    // cross-fades to it): those of `prepared` when it holds voices made for it (allocating and
    // freeing nothing; what nothing plays any more stays in `prepared`), else voices made here
    // (an allocation). They take the cross-fade and delay settings of the stages in use.
    bool InstallHrtf(std::unique_ptr<Hrtf>& set, bool post = true, PreparedVoices* prepared = nullptr);
    // "hrtf loaded from: " and the set's quoted name.
    static zsp::String LoadedText(Hrtf const& set);
    // The warning for a set made at another rate than `samplerate`; empty when the rates agree.
    static zsp::String WarningText(HrtfData const& set, double samplerate);
    // The warning for a set of FIR filters too long to render in real time for that many sources
    // at that rate (BinauralRenderingCost); empty for any other set.
    static zsp::String LengthWarningText(HrtfData const& set, unsigned int numSources, double samplerate);
    Hrtf const* GetHrtf() const noexcept { return hrtf.get(); }
    // The built-in set of the present rate (BinauralPanning::MatchBuiltInSetToRate).
    void MatchBuiltInSetToRate() override;
    HrtfMetadata const& GetHrtfMetadata() const override;

    // Kept in [50, 200] %; every source re-evaluated, ramped.
    void SetItdAdaptation(double percent) override;
    double GetItdAdaptation() const override { return itdScaling; }

    void SetFilterCrossFadeTime(Milliseconds const& time) override;
    Milliseconds GetFilterCrossFadeTime() const override;
    void SetCrossFadeType(zsp::Crossfade::Type const& type) override;
    zsp::Crossfade::Type GetCrossFadeType() const override;
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode) override;
    zsp::Delay::InterpolationMode GetInterpolationMode() const override;
    void SetFIRFiltersImplementationMethod(zsp::Fir::Implementation const& method) override;

    // The description of the installed set (of the empty metadata without one).
    void PrintInfos(zsp::StringArray& lines) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    // Per source: delay and filter per ear into the two outputs; Process scales the sum by √½,
    // ProcessAdding does not.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }
    // Every stage of the source's ears at rest (HrtfFiltering::IsAtRest).
    bool IsSourceAtRest(unsigned int source) override;

    Voice const& GetVoice(unsigned int index) const { return *voices[index]; }

protected:
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    // 1 ms (truncated to samples) with biquad filters under "fixedlatency"; 0 otherwise.
    unsigned int getLatencyInSamples() const override;

private:
    bool isHeard(unsigned int source) const;
    // A source auto-mute skips for n samples: its stages move on as silence would move them.
    void skipIfSilent(unsigned int source, unsigned long n) noexcept;
    // Whether the voices' stages are of that kind and size.
    bool stagesFit(ProcessingMode mode, unsigned int numCoefficients) const noexcept;
    // Swaps the prepared voices in (see InstallHrtf); false when they do not fit.
    bool takePreparedVoices(PreparedVoices& prepared, ProcessingMode mode, unsigned int numCoefficients) noexcept;
    // The voices' stages replaced by stages for the set: the prepared ones, or (without them,
    // through the API) stages made here, which allocates.
    bool replaceVoiceStages(Hrtf const& set, PreparedVoices* prepared);

    std::unique_ptr<Hrtf> hrtf;
    std::vector<std::unique_ptr<Voice>> voices;
    double itdScaling = 100.0; // percent
};

} // namespace Vorta
