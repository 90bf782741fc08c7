/*
 * Renders a source through two ears, an ear being an HRTF stage with a delay line, an optional
 * compensation stage and a distance gain. updateSourcePosition looks up points in the two
 * installed sets and hands gains, delays and coefficient rows to the ears; ProcessAdding then runs
 * the audio through them into two shared work buffers and mixes the result. Installing a set
 * checks it, exchanges stages that do not suit it, swaps the set in and updates the sources. Sets
 * and stages taken out of use go back to the caller through its own pointers. Stages of one kind
 * are changed together for all ears, so the first left ear can speak for the rest.
 */
#include "pan/VortaBinauralPanningNearfield.h"

#include "common/ZspStringFormatting.h"
#include "dsp/ZspBiquadCoefficients.h"
#include "math/ZspArray.h"
#include "utils/VortaSentDefaults.h"
#include "pan/VortaBinauralPanningDirect.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

namespace
{

using NearfieldMode = BinauralPanning::ProcessingMode;

constexpr double kNearfieldSpeedOfSound = 343.2;       // m/s
// √½, applied to both ears in ProcessAdding on top of the distance gain.
constexpr double kNearfieldSqrtHalf = 0.7071067811865476;
// Long enough for the FIR sets' fixed delay (6.06 ms) plus the largest delay correction, so
// that a move never grows a line (an allocation) on the audio thread.
constexpr BinauralPanning::Milliseconds kNearfieldMaxDelay{20.0};

bool isRenderableFilterType(Hrtfs::FilterType const& type) noexcept
{
    return type == Hrtfs::FilterType::BiquadCells || type == Hrtfs::FilterType::FIR;
}

// Whatever is not FIR counts as biquad, so the answer holds only for a set that
// isRenderableFilterType accepts.
NearfieldMode modeOf(HrtfData const& set) noexcept
{
    return set.GetFilterType() == Hrtfs::FilterType::FIR ? NearfieldMode::FirFiltering : NearfieldMode::BiquadFiltering;
}

} // namespace

// Only the HRTF stage gets the long line, since the compensation stage runs with its delay
// switched off.
BinauralPanningNearfield::PannerForOneSource::OneEarProcessing::OneEarProcessing()
    : hrtfFiltering(std::make_unique<HrtfFiltering>()), nearfieldFiltering(std::make_unique<HrtfFiltering>())
{
    hrtfFiltering->GetDelayLine().SetMaxDelay(kNearfieldMaxDelay);
}

BinauralPanningNearfield::BinauralPanningNearfield(unsigned int numInputs)
    : BinauralPanning(numInputs, Type::NearfieldBinaural), hrtf(std::make_unique<Hrtf>()),
      compensationFilters(std::make_unique<NearfieldCompensationFilters>()), leftBuffer(512), rightBuffer(512)
{
    // Comes before the forced updates at the end, which measure distances from the ears.
    placeEars();
    unsigned int b = hrtf->GetNumCoefficients();
    unsigned int c = compensationFilters->GetNumCoefficients();
    // A set without coefficients still leaves stages of a usable size: 36 stands in for its count,
    // here and for the compensation set.
    if (b == 0)
        b = 36;
    if (c == 0)
        c = 36;
    sources.reserve(numInputs);
    for (unsigned int i = 0; i < numInputs; ++i)
    {
        auto source = std::make_unique<PannerForOneSource>();
        for (auto* ear : {&source->leftEar, &source->rightEar})
        {
            // The type has to be set before the size, because sizeFiltering looks at the type to
            // decide which stage to size.
            ear->hrtfFiltering->SetFilterType(hrtfFilterType);
            ear->nearfieldFiltering->SetFilterType(hrtfFilterType);
            sizeFiltering(*ear->hrtfFiltering, b);
            sizeFiltering(*ear->nearfieldFiltering, c);
            ear->hrtfFiltering->SetDelayEnabled(true);
            ear->nearfieldFiltering->SetDelayEnabled(false);
        }
        sources.push_back(std::move(source));
    }
    // The filterings follow the panner's rate, block size and clearing.
    for (auto& source : sources)
        for (auto* ear : {&source->leftEar, &source->rightEar})
        {
            // The registration refers to the stage object itself, so exchanging a stage later has
            // to exchange its registration too (see takePreparedStages).
            addSubProcessor(*ear->hrtfFiltering);
            addSubProcessor(*ear->nearfieldFiltering);
            // The ramps are not sub-processors: they get the rate here and afterwards from
            // setSamplerate.
            ear->gainRamp.SetSamplerate(GetSamplerate());
        }
    // This and the two calls below write into the ears, so they have to follow the loop that
    // creates them.
    SetFilterCrossFadeTime(DefaultCrossFadeTime);
    setHrtfFilterType(hrtfFilterType, true);
    setNearfieldFilterType(nearfieldFilterType, true);
}

BinauralPanningNearfield::~BinauralPanningNearfield() = default;

Pan* BinauralPanningNearfield::Create(unsigned int numInputs, unsigned int /*numOutputs*/)
{
    return new BinauralPanningNearfield(numInputs);
}

// Visits 2 × sources ears, left before right. takePreparedStages relies on one visit per ear when
// it counts through its prepared stages.
template <typename Visit>
void BinauralPanningNearfield::forEachEar(Visit const& visit)
{
    for (auto& source : sources)
    {
        visit(source->leftEar);
        visit(source->rightEar);
    }
}

void BinauralPanningNearfield::placeEars()
{
    // The radius is in centimetres and positions in metres: 10 cm puts the ears at x = −0.1 and x
    // = +0.1 from the head centre.
    double const r = GetListenerHeadRadius() / 100.0;
    leftEarPosition = headCenter - zsp::Point3(r, 0.0, 0.0);
    rightEarPosition = headCenter + zsp::Point3(r, 0.0, 0.0);
}

// n counts coefficients. An FIR stage takes it as it is, a biquad stage needs it converted to a
// number of cascades, and a stage in another mode is left alone.
void BinauralPanningNearfield::sizeFiltering(HrtfFiltering& filtering, unsigned int n)
{
    if (filtering.GetFilterType() == NearfieldMode::FirFiltering)
        filtering.GetFirStage().SetNumCoefficients(n);
    else if (filtering.GetFilterType() == NearfieldMode::BiquadFiltering)
        filtering.GetBiquadStage().SetNumCascades(zsp::CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(
            n, zsp::CascadeCoefficients::Representation::Full));
}

void BinauralPanningNearfield::clearNonFiniteState(PannerForOneSource::OneEarProcessing& ear)
{
    // The new filters fade in from the old ones: never from a state that only gives NaN.
    ear.hrtfFiltering->ClearNonFiniteState();
    ear.nearfieldFiltering->ClearNonFiniteState();
}

void BinauralPanningNearfield::giveCoefficients(HrtfFiltering& filtering, double const* row, unsigned long n)
{
    // Without a row, or with an empty one, the stage keeps the filter it has instead of being
    // given nothing.
    if (row == nullptr || n == 0)
        return;
    // The span only points at the row inside the set, so no memory is allocated on a move. Ramped
    // makes the stage fade from its present filter to the new one.
    zsp::VectorSpan<double const> const values(row, n);
    if (filtering.GetFilterType() == NearfieldMode::FirFiltering)
        filtering.GetFirStage().SetCoefficients(values, zsp::Immediateness::Ramped);
    else if (filtering.GetFilterType() == NearfieldMode::BiquadFiltering)
        filtering.GetBiquadStage().SetCoefficients(values, zsp::Immediateness::Ramped);
}

// ---- sets ----

std::unique_ptr<Hrtf> BinauralPanningNearfield::MakeHrtf(zsp::String const& name, double samplerate)
{
    return BinauralPanningDirect::MakeHrtf(name, samplerate);
}

std::unique_ptr<NearfieldCompensationFilters> BinauralPanningNearfield::MakeCompensationFilters(zsp::String const& path)
{
    return std::make_unique<NearfieldCompensationFilters>(path);
}

bool BinauralPanningNearfield::IsAcceptableHrtf(HrtfData const* set) noexcept
{
    // The null test has to come first. Two channels are required because the left ear reads row 0
    // and the right ear row 1, and at least one point because each move asks for the nearest.
    return set != nullptr && set->GetDataType() == Hrtfs::Architecture::Binaural && set->GetNumChannels() == 2 &&
           set->GetNumPoints() > 0 && isRenderableFilterType(set->GetFilterType());
}

bool BinauralPanningNearfield::IsAcceptableCompensation(HrtfData const* set) noexcept
{
    // A set without points has no filter to give (a source at the origin would query it).
    return set != nullptr && set->GetDataType() == Hrtfs::Architecture::NearfieldCompensationFilter &&
           set->GetNumChannels() == 2 && set->GetNumPoints() > 0 && isRenderableFilterType(set->GetFilterType());
}

bool BinauralPanningNearfield::LoadHrtfFromFile(zsp::File const& file)
{
    std::unique_ptr<Hrtf> set = BinauralPanningDirect::MakeHrtf(file, GetSamplerate());
    // A set that was not made, or is not acceptable, is refused there and the present one stays.
    // After success `set` holds the former set, which is freed on return.
    return InstallHrtf(set);
}

bool BinauralPanningNearfield::LoadCompensationFilters(zsp::String const& path)
{
    std::unique_ptr<NearfieldCompensationFilters> set = MakeCompensationFilters(path);
    return InstallCompensationFilters(set);
}

zsp::String BinauralPanningNearfield::LoadedText(HrtfData const& set, bool compensation)
{
    return zsp::String(compensation ? "hrtf-nf loaded from: " : "hrtf loaded from: ") +
           set.metadata.name.Quoted('"');
}

zsp::String BinauralPanningNearfield::WarningText(HrtfData const& set, double samplerate)
{
    return BinauralPanningDirect::WarningText(set, samplerate);
}

void BinauralPanningNearfield::MatchBuiltInSetToRate()
{
    if (!holdsBuiltInSetOfAnotherRate(hrtf.get()))
        return;
    // Stages are neither resized nor exchanged here, so the new built-in set must have the filter
    // kind and coefficient count of the one it replaces. The update that follows reads the new
    // rows for the sources.
    hrtf = std::make_unique<Hrtf>(static_cast<float>(GetSamplerate()));
    forceUpdate(zsp::Immediateness::Immediate);
}

// Builds two stages per source, one for each ear, from its arguments alone. The allocations thus
// happen here, and InstallHrtf or InstallCompensationFilters can take the finished stages over
// later.
std::unique_ptr<BinauralPanningNearfield::PreparedStages>
BinauralPanningNearfield::PrepareStages(HrtfData const& set, bool compensation, unsigned int numSources,
                                        double samplerate, unsigned int blockSize)
{
    auto prepared = std::make_unique<PreparedStages>();
    prepared->compensation = compensation;
    prepared->mode = modeOf(set);
    prepared->numCoefficients = set.GetNumCoefficients();
    prepared->stages.reserve(2 * std::size_t(numSources));
    for (unsigned int i = 0; i < 2 * numSources; ++i)
    {
        // As an ear's stage of that kind is after InstallHrtf or InstallCompensationFilters.
        auto stage = std::make_unique<HrtfFiltering>(prepared->mode);
        // The same length as the lines in use; with a shorter one a later SetDelay could have to
        // enlarge it while audio runs.
        if (!compensation)
            stage->GetDelayLine().SetMaxDelay(kNearfieldMaxDelay);
        stage->SetDelayEnabled(!compensation);
        sizeFiltering(*stage, prepared->numCoefficients);
        stage->Configure(samplerate, blockSize, true);
        stage->SilenceFilters();
        prepared->stages.push_back(std::move(stage));
    }
    return prepared;
}

bool BinauralPanningNearfield::stagesFit(bool compensation, NearfieldMode mode, unsigned int n) const noexcept
{
    // Without sources there is no stage that could be unsuitable, so no replacement is attempted.
    if (sources.empty())
        return true;
    PannerForOneSource::OneEarProcessing const& ear = sources.front()->leftEar;
    HrtfFiltering const& stage = compensation ? *ear.nearfieldFiltering : *ear.hrtfFiltering;
    return stage.HoldsStagesFor(mode, n);
}

// Exchanges all stages of one kind, or none. The conditions are tested before the first exchange,
// so a refusal leaves panner and prepared stages as they were. With 8 sources exactly 16 stages
// are needed. Rate and block size are compared because they may have changed since the stages were
// prepared.
bool BinauralPanningNearfield::takePreparedStages(PreparedStages& prepared, NearfieldMode mode, unsigned int n) noexcept
{
    if (prepared.mode != mode || prepared.numCoefficients != n || sources.empty() ||
        prepared.stages.size() != 2 * sources.size() || prepared.stages.front()->GetSamplerate() != GetSamplerate() ||
        prepared.stages.front()->GetMaxBlockSize() != GetMaxBlockSize())
        return false;
    // A pointer to member lets one loop serve both kinds of stage.
    auto const member = prepared.compensation ? &PannerForOneSource::OneEarProcessing::nearfieldFiltering
                                              : &PannerForOneSource::OneEarProcessing::hrtfFiltering;
    HrtfFiltering const& inUse = *(sources.front()->leftEar.*member);
    // Taken before the exchange, while inUse is still the stage in use; the loop needs the answer
    // for ears it has already changed.
    bool const sameKind = inUse.GetFilterType() == mode;
    // FIR stages made with another implementation than the one in use (set through the API):
    // resized in place instead, keeping it.
    if (sameKind && mode == NearfieldMode::FirFiltering &&
        inUse.GetFirStage().GetFirst().GetImplementationMethod() !=
            prepared.stages.front()->GetFirStage().GetFirst().GetImplementationMethod())
        return false;
    std::size_t next = 0;
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        std::unique_ptr<HrtfFiltering>& old = ear.*member;
        std::unique_ptr<HrtfFiltering>& fresh = prepared.stages[next++];
        // The cross-fades as the panner set them (on both kinds of stage); a change of kind resets the
        // delay line's interpolation (HrtfFiltering::SetFilterType), a change of size keeps it.
        fresh->TakeCrossFadeOf(*old);
        if (sameKind)
        {
            fresh->GetDelayLine().SetInterpolationMode(old->GetDelayLine().GetInterpolationMode());
            fresh->GetDelayLine().SetInterpolationTime(old->GetDelayLine().GetInterpolationTime());
        }
        // The new stage plays the one it replaces until its own path sounds (see HrtfFiltering);
        // what nothing plays any more goes back to `prepared`, to be freed off the audio thread.
        HrtfFiltering& replaced = *old;
        HrtfFiltering::Replace(old, fresh);
        // `replaced` was bound before the exchange because `old` now owns the new stage. Without
        // this step, changes of rate and block size and a clear would still go to the stage taken
        // out.
        replaceSubProcessor(replaced, *old);
    });
    return true;
}

// Tries the caller's stages first, provided they were made for this kind, and builds new ones
// otherwise. It still returns false when there are no sources, or when the FIR implementation in
// use differs from that of newly made stages; the caller then changes the stages in place.
bool BinauralPanningNearfield::replaceStages(HrtfData const& set, bool compensation, PreparedStages* prepared)
{
    NearfieldMode const mode = modeOf(set);
    unsigned int const n = set.GetNumCoefficients();
    if (prepared != nullptr && prepared->compensation == compensation && takePreparedStages(*prepared, mode, n))
        return true;
    // Called without stages made for it (the API, not the audio thread): made here.
    std::unique_ptr<PreparedStages> const made =
        PrepareStages(set, compensation, static_cast<unsigned int>(sources.size()), GetSamplerate(), GetMaxBlockSize());
    // Whatever the exchange hands back into `made` is freed when this function returns, which is
    // one more reason not to come this way on the audio thread.
    return takePreparedStages(*made, mode, n);
}

// On success `set` leaves with the former set, so the caller decides where it is freed; on refusal
// it is untouched. The order matters: fit and the comparison of filters need the old stages and
// the old set, the sizing and the update need the new ones.
bool BinauralPanningNearfield::InstallHrtf(std::unique_ptr<Hrtf>& set, bool post, PreparedStages* prepared)
{
    if (!IsAcceptableHrtf(set.get()))
        return false;
    NearfieldMode const mode = modeOf(*set);
    unsigned int const n = set->GetNumCoefficients();
    // A fitting stage may still be exchanged: between two biquad sets of equal size at a fade time
    // of 0, fit is true and cascadeSwitch alone asks for new stages.
    bool const fit = stagesFit(false, mode, n);
    // New stages also where the stages in use would switch to the set with an empty memory (a
    // cascade at a cross-fade of 0), unless the set gives every point the filters in use.
    bool const cascadeSwitch = mode == NearfieldMode::BiquadFiltering && !(GetFilterCrossFadeTime().count() > 0.0) &&
                               !(hrtf != nullptr && set->HasTheFiltersOf(*hrtf));
    bool const replaced = (!fit || cascadeSwitch) && replaceStages(*set, false, prepared);
    // The sources are updated once, with the new set in place.
    setHrtfFilterType(mode, false);
    // From here on `hrtf` is the new set and `set` the old one, so the lines below must read sizes
    // and names from `hrtf`.
    hrtf.swap(set);
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        // Replaced stages already have this size; the call matters for those that are changed in
        // place.
        sizeFiltering(*ear.hrtfFiltering, hrtf->GetNumCoefficients());
        // Stages that could not be replaced (an implementation of the API's choosing) are changed
        // in place, from silence.
        if (!fit && !replaced)
            ear.hrtfFiltering->SilenceFilters();
        clearNonFiniteState(ear);
    });
    // Reads gains, delays and rows again for the sources. Without it they would go on playing the
    // old set's filters until their next move.
    forceUpdate(zsp::Immediateness::Ramped);
    if (post)
        postSetInstalled(LoadedText(*hrtf, false), *hrtf);
    return true;
}

// Follows the steps of InstallHrtf for the second stage of the ears, with the same exchange of
// ownership through `set`.
bool BinauralPanningNearfield::InstallCompensationFilters(std::unique_ptr<NearfieldCompensationFilters>& set,
                                                          bool post, PreparedStages* prepared)
{
    if (!IsAcceptableCompensation(set.get()))
        return false;
    NearfieldMode const mode = modeOf(*set);
    unsigned int const n = set->GetNumCoefficients();
    bool const fit = stagesFit(true, mode, n);
    // The additional test of the present mode limits this to a change from one biquad set to
    // another. Coming from FIR or pass-through the mode itself changes, and that is left to
    // stagesFit.
    bool const cascadeSwitch = mode == NearfieldMode::BiquadFiltering && !(GetFilterCrossFadeTime().count() > 0.0) &&
                               nearfieldFilterType == NearfieldMode::BiquadFiltering &&
                               !set->HasTheFiltersOf(*compensationFilters);
    bool const replaced = (!fit || cascadeSwitch) && replaceStages(*set, true, prepared);
    setNearfieldFilterType(mode, false);
    compensationFilters.swap(set);
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        sizeFiltering(*ear.nearfieldFiltering, compensationFilters->GetNumCoefficients());
        if (!fit && !replaced)
            ear.nearfieldFiltering->SilenceFilters();
        clearNonFiniteState(ear);
    });
    // Sources farther away than the new set's largest distance get no row from this update (see
    // step 7 of updateSourcePosition).
    forceUpdate(zsp::Immediateness::Ramped);
    if (post)
        postSetInstalled(LoadedText(*compensationFilters, true), *compensationFilters);
    return true;
}

HrtfMetadata const& BinauralPanningNearfield::GetHrtfMetadata() const
{
    // The reference points into the installed set and lasts no longer than that set does.
    return hrtf ? hrtf->metadata : HrtfMetadata::Empty();
}

// ---- modes and settings ----

void BinauralPanningNearfield::setHrtfFilterType(ProcessingMode const& mode, bool update)
{
    hrtfFilterType = mode;
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        ear.hrtfFiltering->SetFilterType(mode);
        // Follows SetFilterType, which may move this switch itself; the HRTF stage needs its line
        // in each mode, as it carries the delay between the ears.
        ear.hrtfFiltering->SetDelayEnabled(true);
    });
    if (update)
        forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningNearfield::setNearfieldFilterType(ProcessingMode const& mode, bool update)
{
    nearfieldFilterType = mode;
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        ear.nearfieldFiltering->SetFilterType(mode);
        ear.nearfieldFiltering->SetDelayEnabled(false); // the biquad mode switches it on
    });
    if (update)
        forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningNearfield::SetNearfieldRadius(double metres)
{
    if (std::isnan(metres))
        return;
    // Never smaller than the head, in metres: with a head radius of 10 cm the result is at least
    // 0.1. The sources are not updated here, so the new radius counts from their next update on.
    nearfieldRadius = std::max(DefaultWhereSentAsFloat(metres, kDefaultNearfieldRadius), GetListenerHeadRadius() * 0.01);
}

// The upper limit keeps the ears within the reference sphere, where a line from an ear through a
// source is sure to meet it (see getCrossEarsPosition).
void BinauralPanningNearfield::SetListenerHeadRadius(double centimetres)
{
    if (std::isnan(centimetres))
        return;
    // Compared after the clamp, so that repeating a request above the limit changes nothing and
    // starts no new fades.
    double const before = GetListenerHeadRadius();
    storeHeadRadiusAsGiven(std::clamp(centimetres, 0.0, 100.0 * kReferenceDistance));
    placeEars();
    // Every source is seen from the ears' new places now, not from its next move on.
    if (GetListenerHeadRadius() != before)
        forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningNearfield::SetFilterCrossFadeTime(Milliseconds const& time)
{
    // NaN is taken as 0 here rather than ignored. The gain ramps share the time with the filters,
    // so that level and filter of a move change together.
    Milliseconds const t(std::isnan(time.count()) ? 0.0 : std::max(time.count(), 0.0));
    // The compensation stages too while they pass through: they fade so once a set gives them
    // filters.
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        ear.hrtfFiltering->SetCrossFadeTime(t);
        ear.nearfieldFiltering->SetCrossFadeTime(t);
        ear.gainRamp.SetTimeConstant(t);
    });
}

BinauralPanning::Milliseconds BinauralPanningNearfield::GetFilterCrossFadeTime() const
{
    // The setter gives all ears the same time, so the first one answers for them; without sources
    // the answer comes from Pan.
    return sources.empty() ? Pan::GetFilterCrossFadeTime() : sources.front()->leftEar.hrtfFiltering->GetCrossFadeTime();
}

void BinauralPanningNearfield::SetCrossFadeType(zsp::Crossfade::Type const& type)
{
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        ear.hrtfFiltering->SetCrossFadeType(type);
        ear.nearfieldFiltering->SetCrossFadeType(type);
    });
}

zsp::Crossfade::Type BinauralPanningNearfield::GetCrossFadeType() const
{
    return sources.empty() ? Pan::GetCrossFadeType() : sources.front()->leftEar.hrtfFiltering->GetCrossFadeType();
}

void BinauralPanningNearfield::SetInterpolationTime(Milliseconds const& time)
{
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        // The compensation stages are left out, since their delay is switched off.
        ear.hrtfFiltering->GetDelayLine().SetInterpolationTime(time);
    });
}

BinauralPanning::Milliseconds BinauralPanningNearfield::GetInterpolationTime() const
{
    return sources.empty() ? Pan::GetInterpolationTime()
                           : sources.front()->leftEar.hrtfFiltering->GetDelayLine().GetInterpolationTime();
}

void BinauralPanningNearfield::SetFIRFiltersImplementationMethod(zsp::Fir::Implementation const& method)
{
    // Stages in another mode at this moment do not get the method. For FIR stages it also decides
    // whether they can be exchanged later: takePreparedStages refuses stages made with a different
    // one.
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) {
        for (HrtfFiltering* f : {ear.hrtfFiltering.get(), ear.nearfieldFiltering.get()})
            if (f->GetFilterType() == NearfieldMode::FirFiltering)
                f->GetFirStage().SetImplementationMethod(method);
    });
}

void BinauralPanningNearfield::PrintInfos(zsp::StringArray& lines) const
{
    lines.Clear();
    lines.PushBack("HRTF INFOS : ");
    zsp::StringArray part;
    hrtf->metadata.Print(part);
    for (unsigned long i = 0; i < part.Size(); ++i)
        lines.PushBack(part[i]);
    lines.PushBack("NEARFIELD INFOS : ");
    compensationFilters->metadata.Print(part);
    for (unsigned long i = 0; i < part.Size(); ++i)
        lines.PushBack(part[i]);
}

void BinauralPanningNearfield::setSamplerate(double samplerate)
{
    forEachEar([&](PannerForOneSource::OneEarProcessing& ear) { ear.gainRamp.SetSamplerate(samplerate); });
}

void BinauralPanningNearfield::setMaxBlockSize(unsigned int maxBlockSize)
{
    // A size of 0 leaves the buffers empty, and ProcessAdding then returns without adding
    // anything.
    leftBuffer.Resize(maxBlockSize);
    rightBuffer.Resize(maxBlockSize);
}

// The stages are cleared as sub-processors, and the work buffers are written before they are read.
// The gain ramps keep their values, so a source returns at its present level.
void BinauralPanningNearfield::clearState() {}

// ---- geometry ----

void BinauralPanningNearfield::getCrossEarsPosition(zsp::Point3 const& source, zsp::Point3 const& ear,
                                                    zsp::Point3& result) const
{
    // Finds where the line from the ear through the source meets the sphere of radius
    // kReferenceDistance around the head centre, by solving |f + t·d|² = R² for t. With R taken as
    // 1, the ear at x = 0.1 and the source at x = 0.5: a = 0.16, b = 0.08, c = −0.99, s = 0.8, t =
    // 2.25, and the result is x = 0.1 + 0.4 · 2.25 = 1.
    zsp::Point3 d = source - ear;
    // A source at the ear has no line through it: the ear's own direction is taken (straight
    // ahead when the ear sits at the head centre).
    if (d.Length() < kMinEarDistance)
    {
        d = ear - headCenter;
        if (d.Length() < kMinEarDistance)
            d = zsp::Point3(0.0, 1.0, 0.0);
    }
    zsp::Point3 const f = ear - headCenter;
    // Never 0, because d was replaced above if it was too short; the divisions by 2a depend on
    // that.
    double const a = d.Dot(d);
    double const b = 2.0 * d.Dot(f);
    double const c = f.Dot(f) - kReferenceDistance * kReferenceDistance;
    // The floor at 0 keeps a rounding error from putting a negative number under the root.
    double const s = std::sqrt(std::max(b * b - 4.0 * a * c, 0.0));
    // With the ear inside the sphere c is negative and the roots have opposite signs; this one is
    // positive and lies on the source's side of the ear. The other root is a fallback for when
    // this one is refused.
    double t = (s - b) / (2.0 * a);
    bool const rejected = d.x >= 0.0 ? !(t >= 0.0) : !(t > 0.0);
    if (rejected)
        t = (-b - s) / (2.0 * a);
    result = ear + d * t;
}

void BinauralPanningNearfield::getCrossEarsHRTFPoints(zsp::Point3 const& source, HrtfPoint& left,
                                                      HrtfPoint& right) const
{
    // Within the nearfield radius the source is lifted onto a sphere of that radius, keeping x and
    // y: with a radius of 0.5, (0.3, 0, 0) becomes (0.3, 0, 0.4). This function assigns whole
    // points to its results, while updateSourcePosition repeats the steps with pointers to avoid
    // copying the filters.
    zsp::Point3 p = source;
    double const horizontal = p.x * p.x + p.y * p.y;
    if (p.Length() <= nearfieldRadius)
        p.z = std::sqrt(std::max(nearfieldRadius * nearfieldRadius - horizontal, 0.0));
    zsp::Point3 onSphere;
    getCrossEarsPosition(p, leftEarPosition, onSphere);
    left = hrtf->GetNearestHrtfPoint(onSphere);
    getCrossEarsPosition(p, rightEarPosition, onSphere);
    right = hrtf->GetNearestHrtfPoint(onSphere);
}

// The immediateness passed in is not used: gains, delays and coefficients are handed on as Ramped,
// so a move glides even for a caller that asks for Immediate.
void BinauralPanningNearfield::updateSourcePosition(unsigned int index, zsp::Point3 const& p,
                                                    zsp::Immediateness const& /*immediateness*/)
{
    // Leaves the source exactly as it was when the index is unknown or there is no point to choose
    // from.
    if (index >= sources.size() || !hrtf || hrtf->GetNumPoints() == 0)
        return;
    PannerForOneSource& source = *sources[index];
    auto& left = source.leftEar;
    auto& right = source.rightEar;
    double const R = kReferenceDistance;
    double const distance = p.Length();

    // 1. The HRTF points (position, ITD and index copied; the rows are read from the set, so
    // that a move allocates nothing).
    HrtfPoint const* chosen[2] = {nullptr, nullptr};
    // With cross ears an ear looks along its own line and the two may choose different points.
    // Otherwise both share the point nearest to the source and differ only in the row they read in
    // step 6.
    if (crossEarsEnabled)
    {
        zsp::Point3 q = p;
        if (distance <= nearfieldRadius)
            q.z = std::sqrt(std::max(nearfieldRadius * nearfieldRadius - (q.x * q.x + q.y * q.y), 0.0));
        zsp::Point3 onSphere;
        getCrossEarsPosition(q, leftEarPosition, onSphere);
        chosen[0] = &hrtf->GetNearestHrtfPoint(onSphere);
        getCrossEarsPosition(q, rightEarPosition, onSphere);
        chosen[1] = &hrtf->GetNearestHrtfPoint(onSphere);
    }
    else
        chosen[0] = chosen[1] = &hrtf->GetNearestHrtfPoint(p);
    for (int e = 0; e < 2; ++e)
    {
        HrtfPoint& kept = (e == 0 ? left : right).hrtfPoint;
        // The position is needed again in step 4. The filters are deliberately not copied;
        // `chosen` points to them in the set for the rest of this call.
        kept.position = chosen[e]->position;
        kept.itd = chosen[e]->itd;
        kept.index = chosen[e]->index;
    }

    // 2. Gains, the distances floored so that a source at an ear or at the centre stays finite.
    if (!attenuationEnabled)
        left.gain = right.gain = 1.0;
    else if (gainCorrectionEnabled)
    {
        // The gain is inverse to the distance, with 1 at the reference distance R and 2 at half of
        // it, taken from each ear separately. In the branch below both ears share one gain, which
        // stops rising once the source is inside the nearfield radius.
        left.gain = R / std::max((p - leftEarPosition).Length(), kMinEarDistance);
        right.gain = R / std::max((p - rightEarPosition).Length(), kMinEarDistance);
    }
    else
        left.gain = right.gain = R / std::max({nearfieldRadius, distance, kMinEarDistance});
    left.gainRamp.SetValue(left.gain, zsp::Immediateness::Ramped);
    right.gainRamp.SetValue(right.gain, zsp::Immediateness::Ramped);

    // 3. Delays.
    if (hrtfFilterType == NearfieldMode::FirFiltering)
        left.delay = right.delay = R * 1000.0 / kNearfieldSpeedOfSound;
    else if (hrtfFilterType == NearfieldMode::BiquadFiltering)
        getMonauralDelays(p, hrtf.get(), left.delay, right.delay);

    // 4. Delay correction.
    if (delayCorrectionEnabled)
    {
        // The path lengths from the source to the two chosen points; half their difference, in ms,
        // is c. As t is |c|, one of c + t and t − c is 0 and the other the full difference, so
        // just one ear is shifted. For dL − dR = 0.1 m, c is 0.146 ms: the left ear moves by 0.291
        // ms and the right by 0. The shift is subtracted up to the reference distance and added
        // beyond it.
        double const dL = (p - left.hrtfPoint.position).Length();
        double const dR = (p - right.hrtfPoint.position).Length();
        double const c = (dL - dR) * 1000.0 / kNearfieldSpeedOfSound / 2.0;
        double const t = std::fabs(c);
        if (R >= distance)
        {
            left.delay -= c + t;
            right.delay -= t - c;
        }
        else
        {
            left.delay += c + t;
            right.delay += t - c;
        }
    }

    // 5. Delays on the lines, kept within their length.
    for (auto* ear : {&left, &right})
    {
        zsp::Delay& line = ear->hrtfFiltering->GetDelayLine();
        // The subtraction in step 4 can take a delay below 0, where it is cut off. A delay that is
        // not finite becomes 0, as clamp would let NaN through.
        double const ms = std::isfinite(ear->delay) ? std::clamp(ear->delay, 0.0, line.GetMaxDelay().count()) : 0.0;
        line.SetDelay(Milliseconds(ms), zsp::Immediateness::Ramped);
    }

    // 6. HRTF rows: the left ear's row 0, the right ear's row 1.
    unsigned long const n = hrtf->GetNumCoefficients();
    // The stages were sized for this count when the set was installed, so row and stage agree in
    // length.
    giveCoefficients(*left.hrtfFiltering, chosen[0]->filters.GetRow(0), n);
    giveCoefficients(*right.hrtfFiltering, chosen[1]->filters.GetRow(1), n);

    // 7. Compensation, from the point nearest to the source's projection on the horizontal
    // plane; beyond the set's largest distance (or not comparable) the filters stay.
    if (nearfieldFilterType == NearfieldMode::PassThrough || compensationFilters->GetNumPoints() == 0)
        return;
    if (!(distance <= compensationFilters->GetMaxDistance()))
        return;
    // Height is dropped for the lookup alone: a source at (0.2, 0.1, 0.5) uses the filters for
    // (0.2, 0.1, 0), while the range test above takes its full distance.
    HrtfPoint const& compensation = compensationFilters->GetNearestHrtfPoint(zsp::Point3(p.x, p.y, 0.0));
    unsigned long const m = compensationFilters->GetNumCoefficients();
    giveCoefficients(*left.nearfieldFiltering, compensation.filters.GetRow(0), m);
    giveCoefficients(*right.nearfieldFiltering, compensation.filters.GetRow(1), m);
}

// ---- audio ----

bool BinauralPanningNearfield::isHeard(unsigned int source) const
{
    // Two different reasons give false here, and ProcessAdding treats them differently: an
    // inactive inlet lets the stages move on, a mute alone leaves them standing.
    return isInletActive(source) && !IsSourceMuted(source);
}

bool BinauralPanningNearfield::IsSourceAtRest(unsigned int source)
{
    // An unknown source counts as at rest, so nobody waits for it.
    if (source >= sources.size())
        return true;
    // The compensation stage counts only while it is enabled; ProcessAdding does not run it
    // otherwise, and a fade in it could then never finish.
    for (auto* ear : {&sources[source]->leftEar, &sources[source]->rightEar})
        if (ear->gainRamp.IsRamping() || !ear->hrtfFiltering->IsAtRest() ||
            (nearfieldFiltersEnabled && !ear->nearfieldFiltering->IsAtRest()))
            return false;
    return true;
}

void BinauralPanningNearfield::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    // The outputs are emptied before the inputs are read, so the two must not share memory.
    std::fill_n(outputs.GetChannel(0), n, 0.0f);
    std::fill_n(outputs.GetChannel(1), n, 0.0f);
    ProcessAdding(outputs, inputs);
}

void BinauralPanningNearfield::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                             zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    unsigned long const chunk = std::min(leftBuffer.Size(), rightBuffer.Size());
    // With a step of 0 the loop over the pieces would never end.
    if (chunk == 0)
        return;
    for (unsigned int s = 0; s < sources.size(); ++s)
    {
        if (!isHeard(s))
        {
            // A source auto-mute skips (not a muted one): its stages move on as silence would
            // move them.
            if (!isInletActive(s))
                for (auto* ear : {&sources[s]->leftEar, &sources[s]->rightEar})
                {
                    // Covers the whole block in one step, whatever the buffer size. The gain ramp
                    // is not advanced, so a glide under way resumes once the source is heard
                    // again.
                    ear->hrtfFiltering->SkipSamples(n);
                    if (nearfieldFiltersEnabled) // as the block would run them
                        ear->nearfieldFiltering->SkipSamples(n);
                }
            continue;
        }
        PannerForOneSource& source = *sources[s];
        float const* in = inputs.GetChannel(s);
        // Blocks longer than the buffers go through them in pieces, each with its part of the ramp.
        for (unsigned long done = 0; done < n; done += chunk)
        {
            unsigned long const count = std::min(chunk, n - done);
            // Both ears read the same input and write to buffers of their own, which the next
            // source overwrites; the mix below has to happen before that.
            source.leftEar.hrtfFiltering->Process(leftBuffer.Data(), in + done, count);
            source.rightEar.hrtfFiltering->Process(rightBuffer.Data(), in + done, count);
            if (nearfieldFiltersEnabled)
            {
                // Works in place on the HRTF stage's output, so it must follow it.
                source.leftEar.nearfieldFiltering->Process(leftBuffer.Data(), leftBuffer.Data(), count);
                source.rightEar.nearfieldFiltering->Process(rightBuffer.Data(), rightBuffer.Data(), count);
            }
            int channel = 0;
            for (auto* ear : {&source.leftEar, &source.rightEar})
            {
                // The ramp is read before and after it advances, giving the gains at the two ends
                // of this piece. The next piece starts from the value this one ended on, so a
                // block of 300 with buffers of 128 has no step in level at samples 128 and 256.
                double const g0 = ear->gainRamp.GetCurrentValue();
                ear->gainRamp.Advance(count);
                double const g1 = ear->gainRamp.GetCurrentValue();
                // Adds to the output, so sources accumulate on top of whatever the caller left
                // there.
                zsp::Array::MulRampAdd(outputs.GetChannel(channel) + done,
                                       (channel == 0 ? leftBuffer : rightBuffer).Data(),
                                       static_cast<float>(g0 * kNearfieldSqrtHalf),
                                       static_cast<float>(g1 * kNearfieldSqrtHalf), count);
                ++channel;
            }
        }
    }
}

} // namespace Vorta
