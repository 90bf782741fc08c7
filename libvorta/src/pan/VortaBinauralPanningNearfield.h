// The binaural panner for sources that may be close to the head. Per source and ear: a delay and
// the HRTF filter of a point of the HRTF set, then a near-field compensation filter chosen by
// the source's horizontal position, then a smoothed gain; every source summed into the two ears.
// With cross-ears each ear takes the HRTF measured in the direction in which that ear (not the
// head centre) sees the source on the sphere of the measurements (2.08 m); the gain follows the
// distance relative to that sphere, globally or per ear; a delay correction accounts for the
// path difference between the two chosen points.
// Units: metres in the listener frame (x right, y front, z up), head radius in centimetres at
// the interface, delays in ms.
// Threads: one at a time (the panner's). Reading sets from files belongs off the audio thread:
// hosts build them elsewhere (MakeHrtf, MakeCompensationFilters) and install them between
// blocks; the replaced set comes back to be freed off the audio thread. So do the filter stages
// a set of another filter kind or coefficient count needs (PrepareStages). Processing allocates
// nothing and computes no geometry.
#pragma once

#include "hrtf/VortaHrtf.h"
#include "hrtf/VortaNearfieldCompensationFilters.h"
#include "pan/VortaBinauralPanning.h"
#include "pan/VortaHrtfFiltering.h"

#include "containers/ZspVector.h"
#include "dsp/ZspRamp.h"
#include "geometry/ZspPoint3.h"

#include <memory>
#include <vector>

namespace Vorta
{

class BinauralPanningNearfield : public BinauralPanning
{
public:
    struct PannerForOneSource
    {
        struct OneEarProcessing
        {
            OneEarProcessing();
            // Owned through pointers, so that stages built off the audio thread replace them
            // between blocks (InstallHrtf, InstallCompensationFilters).
            std::unique_ptr<HrtfFiltering> hrtfFiltering;      // delay, then the HRTF filter
            std::unique_ptr<HrtfFiltering> nearfieldFiltering; // the compensation filter only (no delay)
            double gain = 1.0;                // last target gain
            double delay = 0.0;               // ms, last delay
            HrtfPoint hrtfPoint;              // the point last chosen for this ear
            zsp::Ramp gainRamp;               // ramp time: the filter cross-fade time
        };
        OneEarProcessing leftEar;
        OneEarProcessing rightEar;
    };

    static constexpr Milliseconds DefaultCrossFadeTime{5.0};
    static constexpr double kReferenceDistance = 2.08; // m, the HRTF measurement distance
    // The distance kept between a source and an ear for the per-ear gain and direction.
    static constexpr double kMinEarDistance = 0.001; // m

    explicit BinauralPanningNearfield(unsigned int numInputs);
    ~BinauralPanningNearfield() override;

    // For the factory (which checks the two outputs).
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // ---- sets (any thread for Make*, the panner's thread for the rest) ----
    // The HRTF set of a name, as the direct panner makes it (throws on a read failure).
    static std::unique_ptr<Hrtf> MakeHrtf(zsp::String const& name, double samplerate);
    static std::unique_ptr<NearfieldCompensationFilters> MakeCompensationFilters(zsp::String const& path);
    // Binaural, two channels, FIR or biquad cells, at least one point.
    static bool IsAcceptableHrtf(HrtfData const* set) noexcept;
    // NearfieldCompensationFilter, two channels, FIR or biquad cells, at least one point.
    static bool IsAcceptableCompensation(HrtfData const* set) noexcept;

    // Reads and installs; false (nothing changes, nothing posted) for a refused set; the
    // reader's exceptions pass and change nothing.
    bool LoadHrtfFromFile(zsp::File const& file) override;
    bool LoadCompensationFilters(zsp::String const& path);
    // The filter stages a set of another filter kind (biquads, FIR) or coefficient count needs,
    // built off the audio thread for that many sources at that rate and block size: HRTF stages
    // (their delay lines on) or, with `compensation`, compensation stages; left then right ear
    // of each source. See InstallHrtf.
    struct PreparedStages
    {
        bool compensation = false;
        ProcessingMode mode = ProcessingMode::BiquadFiltering;
        unsigned int numCoefficients = 0;
        std::vector<std::unique_ptr<HrtfFiltering>> stages;
    };
    static std::unique_ptr<PreparedStages> PrepareStages(HrtfData const& set, bool compensation,
                                                         unsigned int numSources, double samplerate,
                                                         unsigned int blockSize);
    // Take the set when acceptable (true; `set` then holds the previous one). With `post`,
    // posts the loaded text and, when the rates differ, the warning. A set of another filter
    // kind or coefficient count takes new stages for the ears (HrtfFiltering::Replace: each
    // plays the one it replaces until its own path sounds, then cross-fades to it): those of
    // `prepared` when it holds stages made for it (allocating and freeing nothing; what nothing
    // plays any more goes to `prepared`), else stages made here (an allocation). They take the
    // cross-fade (and, for the same kind, the delay interpolation) settings of the stages in use.
    bool InstallHrtf(std::unique_ptr<Hrtf>& set, bool post = true, PreparedStages* prepared = nullptr);
    bool InstallCompensationFilters(std::unique_ptr<NearfieldCompensationFilters>& set, bool post = true,
                                    PreparedStages* prepared = nullptr);
    // "hrtf loaded from: " / "hrtf-nf loaded from: " and the quoted name.
    static zsp::String LoadedText(HrtfData const& set, bool compensation);
    // Empty when the rates agree.
    static zsp::String WarningText(HrtfData const& set, double samplerate);
    // The built-in set of the present rate (BinauralPanning::MatchBuiltInSetToRate).
    void MatchBuiltInSetToRate() override;

    HrtfMetadata const& GetHrtfMetadata() const override;
    HrtfMetadata const& GetCompensationMetadata() const noexcept { return compensationFilters->metadata; }
    Hrtf const& GetHrtf() const noexcept { return *hrtf; }
    NearfieldCompensationFilters const& GetCompensationFilters() const noexcept { return *compensationFilters; }

    // ---- modes ----
    void setHrtfFilterType(ProcessingMode const& mode, bool update);
    void setNearfieldFilterType(ProcessingMode const& mode, bool update);
    ProcessingMode GetHrtfFilterType() const noexcept { return hrtfFilterType; }
    ProcessingMode GetNearfieldFilterType() const noexcept { return nearfieldFilterType; }

    // ---- near-field switches (the OSC receiver sets them, then calls RefreshSources) ----
    bool nearfieldFiltersEnabled = true;
    bool attenuationEnabled = true;
    bool crossEarsEnabled = true;
    bool delayCorrectionEnabled = false;
    bool gainCorrectionEnabled = false;
    // Metres; the larger of the value and the head radius (NaN keeps the present radius). A new
    // panner's radius; a message giving it as its 32-bit float sets it exactly.
    static constexpr double kDefaultNearfieldRadius = 0.2;
    void SetNearfieldRadius(double metres);
    double GetNearfieldRadius() const noexcept { return nearfieldRadius; }
    // Every source re-evaluated, ramped.
    void RefreshSources() { forceUpdate(zsp::Immediateness::Ramped); }

    // ---- settings ----
    // Clamped to [0, 208] cm (NaN keeps the present value); the ears move; the ITD model keeps
    // its radius; heard at the next position update.
    void SetListenerHeadRadius(double centimetres) override;
    void SetFilterCrossFadeTime(Milliseconds const& time) override;
    Milliseconds GetFilterCrossFadeTime() const override;
    void SetCrossFadeType(zsp::Crossfade::Type const& type) override;
    zsp::Crossfade::Type GetCrossFadeType() const override;
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    void SetFIRFiltersImplementationMethod(zsp::Fir::Implementation const& method) override;
    void PrintInfos(zsp::StringArray& lines) const override;

    zsp::Point3 const& GetLeftEarPosition() const noexcept { return leftEarPosition; }
    zsp::Point3 const& GetRightEarPosition() const noexcept { return rightEarPosition; }
    PannerForOneSource const& GetSource(unsigned int index) const { return *sources[index]; }

    // Where the line from `ear` through `source` meets the sphere of the measurements.
    void getCrossEarsPosition(zsp::Point3 const& source, zsp::Point3 const& ear, zsp::Point3& result) const;
    void getCrossEarsHRTFPoints(zsp::Point3 const& source, HrtfPoint& left, HrtfPoint& right) const;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }
    // Every stage of the source's ears at rest (HrtfFiltering::IsAtRest), its gains not ramping.
    bool IsSourceAtRest(unsigned int source) override;

protected:
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    bool isHeard(unsigned int source) const;
    void placeEars();
    // FIR: n taps; biquads: n / 6 cells; pass-through: nothing.
    static void sizeFiltering(HrtfFiltering& filtering, unsigned int n);
    static void giveCoefficients(HrtfFiltering& filtering, double const* row, unsigned long n);
    // Whether the ears' HRTF (or compensation) stages are of that kind and size.
    bool stagesFit(bool compensation, ProcessingMode mode, unsigned int numCoefficients) const noexcept;
    // Swaps the prepared stages in (see InstallHrtf); false when they do not fit.
    bool takePreparedStages(PreparedStages& prepared, ProcessingMode mode, unsigned int numCoefficients) noexcept;
    // The ears' HRTF (or compensation) stages replaced by stages for the set: the prepared ones,
    // or (without them, through the API) stages made here, which allocates.
    bool replaceStages(HrtfData const& set, bool compensation, PreparedStages* prepared);
    // Both filterings of the ear, when they may hold NaN (installing a set).
    static void clearNonFiniteState(PannerForOneSource::OneEarProcessing& ear);
    template <typename Visit>
    void forEachEar(Visit const& visit);

    ProcessingMode hrtfFilterType = ProcessingMode::BiquadFiltering;
    ProcessingMode nearfieldFilterType = ProcessingMode::PassThrough;
    std::unique_ptr<Hrtf> hrtf;
    std::unique_ptr<NearfieldCompensationFilters> compensationFilters;
    double nearfieldRadius = kDefaultNearfieldRadius; // m
    zsp::Point3 headCenter{0.0, 0.0, 0.0};
    zsp::Point3 leftEarPosition{-0.0875, 0.0, 0.0};
    zsp::Point3 rightEarPosition{0.0875, 0.0, 0.0};
    std::vector<std::unique_ptr<PannerForOneSource>> sources;
    zsp::Vector<float> leftBuffer;
    zsp::Vector<float> rightBuffer;
};

} // namespace Vorta
