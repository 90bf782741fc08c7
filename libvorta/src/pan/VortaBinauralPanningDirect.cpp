/*
 * Turns mono sources into a pair of ear signals by running each one through two HrtfFiltering
 * stages, one per ear. Control and audio take separate paths. A position update finds the nearest
 * measured point and writes delays and filter coefficients into the source's stages, and the
 * process calls then run the samples through those stages. Installing a set decides whether the
 * stages can stay, must be swapped for new ones or are changed in place, then resets each voice's
 * lastIndex and forces an update so that the new filters are written. Most settings live in the
 * stages themselves, so the getters ask the first voice.
 */
#include "pan/VortaBinauralPanningDirect.h"

#include "common/ZspStringFormatting.h"
#include "common/ZspURL.h"
#include "pan/VortaBinauralRenderingCost.h"
#include "hrtf/VortaSofaAdaptation.h"
#include "dsp/ZspBiquadCoefficients.h"

#include <algorithm>
#include <cmath>

namespace Vorta
{

namespace
{

using StageMode = BinauralPanning::ProcessingMode;

// The square root of one half, about -3 dB. With both ears at equal level, the two scaled outputs
// carry together the power of one unscaled ear signal (2 x 0.5 = 1).
constexpr float kDirectSqrtHalf = 0.70710677f;

// An existing file called "kemar" wins over the built-in set, because the name counts only when no
// such file is found. An empty path is settled first, without looking at the disk.
bool namesBuiltInSet(zsp::File const& file)
{
    zsp::String const& path = file.GetFullPathName();
    if (path.IsEmpty())
        return true;
    return file.GetFileName().EqualsIgnoreCase("kemar") && !file.ExistsAsFile();
}

} // namespace

// Each ear is sized according to its own present filter type, so the type has to be set before
// this call. With 36 coefficients, a FIR stage gets 36 taps and a biquad stage gets 36 / 6 = 6
// cells. A pass-through ear is left alone.
void BinauralPanningDirect::Voice::SetNumCoefficients(unsigned int n)
{
    for (HrtfFiltering* ear : {left.get(), right.get()})
    {
        if (ear->GetFilterType() == StageMode::FirFiltering)
            ear->GetFirStage().SetNumCoefficients(n);
        else if (ear->GetFilterType() == StageMode::BiquadFiltering)
            ear->GetBiquadStage().SetNumCascades(zsp::CascadeCoefficients::NumberOfCoefficientsToNumberOfCascades(
                n, zsp::CascadeCoefficients::Representation::Full));
    }
}

BinauralPanningDirect::BinauralPanningDirect(unsigned int numSources)
    : BinauralPanning(numSources, Type::Binaural), hrtf(std::make_unique<Hrtf>())
{
    unsigned int n = hrtf->GetNumCoefficients();
    // A set that reports no coefficients still gives stages of a usable size: 36 values, or six
    // cells of six.
    if (n == 0)
        n = 36;
    voices.reserve(numSources);
    for (unsigned int i = 0; i < numSources; ++i)
    {
        auto voice = std::make_unique<Voice>(HrtfFiltering::DefaultHrtfFilterType);
        voice->SetNumCoefficients(n);
        voices.push_back(std::move(voice));
    }
    // The stages follow the panner's rate, block size and clearing.
    for (auto& voice : voices)
    {
        // The registration refers to the stage object and not to the voice, so code that puts
        // another stage into a voice must also move the registration, as takePreparedVoices does
        // with replaceSubProcessor.
        addSubProcessor(*voice->left);
        addSubProcessor(*voice->right);
    }
}

BinauralPanningDirect::~BinauralPanningDirect() = default;

// The caller owns the returned panner.
Pan* BinauralPanningDirect::Create(unsigned int numInputs, unsigned int /*numOutputs*/)
{
    return new BinauralPanningDirect(numInputs);
}

// The sample rate matters only for the built-in set, where it selects the tables. A set read from
// a file or an address keeps its own rate, and a difference is reported later by WarningText.
std::unique_ptr<Hrtf> BinauralPanningDirect::MakeHrtf(zsp::File const& file, double samplerate)
{
    if (namesBuiltInSet(file))
        return std::make_unique<Hrtf>(static_cast<float>(samplerate));
    zsp::String const address = SOFAAdaptation::GetWebAddressInPath(file.GetFullPathName());
    return std::make_unique<Hrtf>(address.IsEmpty() ? file.GetFullPathName() : address);
}

std::unique_ptr<Hrtf> BinauralPanningDirect::MakeHrtf(zsp::String const& name, double samplerate)
{
    // Tested before the name becomes a zsp::File, since the file overload would treat it as a path
    // and have to find the address inside it again.
    if (zsp::URL::IsProbablyAWebsiteURL(name) && name.EndsWithIgnoreCase("sofa"))
        return std::make_unique<Hrtf>(name);
    return MakeHrtf(zsp::File(name), samplerate);
}

// The conditions match what the rest of the class takes for granted: updateSourcePosition reads
// filter rows 0 and 1 of a nearest point, and stageModeOf tells only FIR from biquads. The null
// test comes first because the others dereference the set.
bool BinauralPanningDirect::IsAcceptable(Hrtf const* set) noexcept
{
    if (set == nullptr || set->GetDataType() != Hrtfs::Architecture::Binaural || set->GetNumChannels() != 2 ||
        set->GetNumPoints() == 0)
        return false;
    return set->GetFilterType() == Hrtfs::FilterType::BiquadCells || set->GetFilterType() == Hrtfs::FilterType::FIR;
}

bool BinauralPanningDirect::LoadHrtfFromFile(zsp::File const& file)
{
    // After a successful install this pointer holds the previous set, which is therefore freed
    // here, on the calling thread.
    std::unique_ptr<Hrtf> set = MakeHrtf(file, GetSamplerate());
    return InstallHrtf(set);
}

bool BinauralPanningDirect::LoadHrtfFrom(Hrtf const& set)
{
    // InstallHrtf swaps ownership with the pointer it is given, so it works on a copy and the
    // caller's set stays as it was.
    auto copy = std::make_unique<Hrtf>(set);
    return InstallHrtf(copy);
}

zsp::String BinauralPanningDirect::LoadedText(Hrtf const& set)
{
    return "hrtf loaded from: " + set.metadata.name.Quoted('"');
}

zsp::String BinauralPanningDirect::WarningText(HrtfData const& set, double samplerate)
{
    // An exact comparison: 44100 against 48000 gives the text, and equal rates give the empty
    // string that postSetInstalled leaves out.
    if (set.metadata.samplerate == samplerate)
        return {};
    return "sampling rate in " + set.metadata.name.Quoted('"') + " (" +
           zsp::StringFormatting::MakeHumanReadableSamplerate(set.metadata.samplerate) + ")" +
           " differs from Max current samplerate (" +
           zsp::StringFormatting::MakeHumanReadableSamplerate(samplerate) + ")";
}

zsp::String BinauralPanningDirect::LengthWarningText(HrtfData const& set, unsigned int numSources, double samplerate)
{
    double const taps = set.GetNumCoefficients();
    if (set.GetFilterType() != Hrtfs::FilterType::FIR || !BinauralRenderingCost::IsTooLong(taps, numSources, samplerate))
        return {};
    // Below 10 the load is printed with one decimal, above that as a whole number: 2.34 reads
    // "2.3" and 12.6 reads "13". The tap limit is rounded down so that the number shown does not
    // exceed what keeps up.
    double const load = BinauralRenderingCost::Load(taps, numSources, samplerate);
    double const realTime = std::floor(BinauralRenderingCost::RealTimeTaps(numSources, samplerate));
    return "the set " + set.metadata.name.Quoted('"') + " is too long to render in real time: " +
           zsp::String(static_cast<unsigned long>(taps)) + " taps for " + zsp::String(numSources) +
           (numSources == 1 ? " source at " : " sources at ") +
           zsp::StringFormatting::MakeHumanReadableSamplerate(samplerate) + " take about " +
           zsp::String(load, zsp::String(load < 10.0 ? "%.1f" : "%.0f")) +
           " s of processor time per second of sound (up to about " +
           zsp::String(static_cast<unsigned long>(realTime)) + " taps keep up)";
}

// A member of the base class, defined here beside the two text builders it calls. The loaded text
// goes out first, then the rate warning, then the length warning, with empty ones skipped.
void BinauralPanning::postSetInstalled(zsp::String const& loaded, HrtfData const& set) const
{
    SendMessage(loaded);
    for (zsp::String const& warning :
         {BinauralPanningDirect::WarningText(set, GetSamplerate()),
          BinauralPanningDirect::LengthWarningText(set, GetNumInputs(), GetSamplerate())})
        if (!warning.IsEmpty())
            SendWarning(warning);
}

namespace
{
// Whatever is not FIR counts as biquads, so the answer holds only for a set that IsAcceptable has
// let through.
BinauralPanning::ProcessingMode stageModeOf(Hrtf const& set) noexcept
{
    return set.GetFilterType() == Hrtfs::FilterType::FIR ? BinauralPanning::ProcessingMode::FirFiltering
                                                          : BinauralPanning::ProcessingMode::BiquadFiltering;
}
} // namespace

// Reads nothing from a panner, which is why it can run on another thread while one is playing. The
// set should have passed IsAcceptable, since it is not checked here.
std::unique_ptr<BinauralPanningDirect::PreparedVoices> BinauralPanningDirect::PrepareVoices(Hrtf const& set,
                                                                                         unsigned int numSources,
                                                                                         double samplerate,
                                                                                         unsigned int blockSize)
{
    auto prepared = std::make_unique<PreparedVoices>();
    prepared->mode = stageModeOf(set);
    prepared->numCoefficients = set.GetNumCoefficients();
    prepared->voices.reserve(numSources);
    for (unsigned int i = 0; i < numSources; ++i)
    {
        auto voice = std::make_unique<Voice>(prepared->mode);
        voice->SetNumCoefficients(prepared->numCoefficients);
        for (HrtfFiltering* ear : {voice->left.get(), voice->right.get()})
        {
            // takePreparedVoices compares this rate and block size with the panner's own. If
            // either changes between preparing and installing, the voices no longer fit and are
            // refused.
            ear->Configure(samplerate, blockSize, true);
            ear->SilenceFilters();
        }
        prepared->voices.push_back(std::move(voice));
    }
    return prepared;
}

// One ear can answer for the others because kind and size are changed for all voices and both ears
// together. Without voices there is nothing to replace, so the set fits.
bool BinauralPanningDirect::stagesFit(StageMode mode, unsigned int n) const noexcept
{
    if (voices.empty())
        return true;
    return voices.front()->left->HoldsStagesFor(mode, n);
}

// Every reason to refuse is tested before the first swap, so false means that neither the panner
// nor the prepared voices were touched. The prepared voices must agree in kind, coefficient count,
// number of sources, rate and block size.
bool BinauralPanningDirect::takePreparedVoices(PreparedVoices& prepared, StageMode mode, unsigned int n) noexcept
{
    if (prepared.mode != mode || prepared.numCoefficients != n || prepared.voices.size() != voices.size() ||
        voices.empty() || prepared.voices.front()->left->GetSamplerate() != GetSamplerate() ||
        prepared.voices.front()->left->GetMaxBlockSize() != GetMaxBlockSize())
        return false;
    bool const sameKind = voices.front()->left->GetFilterType() == mode;
    // FIR stages made with another implementation than the one in use (set through the API):
    // resized in place instead, keeping it.
    if (sameKind && mode == StageMode::FirFiltering &&
        voices.front()->left->GetFirStage().GetFirst().GetImplementationMethod() !=
            prepared.voices.front()->left->GetFirStage().GetFirst().GetImplementationMethod())
        return false;
    for (std::size_t i = 0; i < voices.size(); ++i)
    {
        Voice& old = *voices[i];
        Voice& fresh = *prepared.voices[i];
        // Pointers to the owning pointers, because Replace has to change which stage each voice
        // owns.
        std::unique_ptr<HrtfFiltering>* const olds[] = {&old.left, &old.right};
        std::unique_ptr<HrtfFiltering>* const freshes[] = {&fresh.left, &fresh.right};
        for (int e = 0; e < 2; ++e)
        {
            // The cross-fades as the panner set them (on both kinds of stage); a change of kind resets the
            // delay lines' interpolation (HrtfFiltering::SetFilterType), a change of size keeps it.
            (*freshes[e])->TakeCrossFadeOf(**olds[e]);
            if (sameKind)
            {
                (*freshes[e])->GetDelayLine().SetInterpolationMode((*olds[e])->GetDelayLine().GetInterpolationMode());
                (*freshes[e])->GetDelayLine().SetInterpolationTime((*olds[e])->GetDelayLine().GetInterpolationTime());
            }
            // The new stage plays the one it replaces until its own path sounds (see
            // HrtfFiltering); what nothing plays any more stays in the prepared voice, to be freed
            // off the audio thread.
            HrtfFiltering& replaced = **olds[e];
            // The old stage is bound to a reference first: after this call olds[e] leads to the
            // new stage, and replaceSubProcessor needs both to hand over the registration.
            HrtfFiltering::Replace(*olds[e], *freshes[e]);
            replaceSubProcessor(replaced, **olds[e]);
        }
    }
    return true;
}

// False is possible even with voices made here: a panner without sources has nothing to swap, and
// FIR stages using another implementation are refused. InstallHrtf then changes the stages in
// place.
bool BinauralPanningDirect::replaceVoiceStages(Hrtf const& set, PreparedVoices* prepared)
{
    StageMode const mode = stageModeOf(set);
    unsigned int const n = set.GetNumCoefficients();
    if (prepared != nullptr && takePreparedVoices(*prepared, mode, n))
        return true;
    // Called without voices made for it (the API, not the audio thread): made here.
    std::unique_ptr<PreparedVoices> const made =
        PrepareVoices(set, static_cast<unsigned int>(voices.size()), GetSamplerate(), GetMaxBlockSize());
    return takePreparedVoices(*made, mode, n);
}

// The order matters. What depends on the old set and old stages (latency, fit, the comparison of
// filters) is read first, the stages are replaced while `set` still holds the new set, and only
// then are the sets swapped. The forced update comes last, when stages and set agree.
bool BinauralPanningDirect::InstallHrtf(std::unique_ptr<Hrtf>& set, bool post, PreparedVoices* prepared)
{
    if (!IsAcceptable(set.get()))
        return false;
    StageMode const mode = stageModeOf(*set);
    unsigned int const n = set->GetNumCoefficients();
    // Read before anything changes, as the latency follows the filter kind. Under "fixedlatency"
    // at 48000 Hz, going from biquads to FIR takes it from 48 samples to 0, and the listeners are
    // told.
    bool const hadLatency = getLatencyInSamples() != 0;
    bool const fit = stagesFit(mode, n);
    // New stages also where the stages in use would switch to the set with an empty memory (a
    // cascade at a cross-fade of 0) or start reading a delay line they did not write (the set's
    // ITDs switch the delays on), unless the set gives every point the filters in use.
    bool const delaysSwitch = !voices.empty() && voices.front()->left->IsDelayEnabled() != set->ContainsItdInformations();
    // Written as "not greater than zero" so that a time that is not a number also counts as no
    // cross-fade. `hrtf` is still the old set at this point.
    bool const cascadeSwitch = mode == StageMode::BiquadFiltering && !(GetFilterCrossFadeTime().count() > 0.0) &&
                               !(hrtf != nullptr && set->HasTheFiltersOf(*hrtf));
    bool const replaced = (!fit || delaysSwitch || cascadeSwitch) && replaceVoiceStages(*set, prepared);
    if (!replaced)
        for (auto& voice : voices)
        {
            voice->left->SetFilterType(mode);
            voice->right->SetFilterType(mode);
        }
    // From here on `set` holds the previous set, which goes back to the caller to be freed.
    hrtf.swap(set);
    bool const withItd = hrtf->ContainsItdInformations();
    for (auto& voice : voices)
    {
        // Replaced stages were already sized by PrepareVoices. Only stages that stay need sizing
        // here.
        if (!replaced)
            voice->SetNumCoefficients(hrtf->GetNumCoefficients());
        // Stages that could not be replaced (an implementation of the API's choosing) are changed
        // in place, from silence.
        if (!fit && !replaced)
        {
            voice->left->SilenceFilters();
            voice->right->SilenceFilters();
        }
        // updateSourcePosition writes delay times whether or not the delays are enabled, so this
        // switch alone decides if they are heard.
        voice->left->SetDelayEnabled(withItd);
        voice->right->SetDelayEnabled(withItd);
        // The new filters fade in from the old ones: never from a state that only gives NaN.
        voice->left->ClearNonFiniteState();
        voice->right->ClearNonFiniteState();
        // Point 12 of the old set and point 12 of the new one share an index but not their
        // filters. Without the reset, a source that stays at the same index would keep the old
        // filters.
        voice->lastIndex = -1;
    }
    forceUpdate(zsp::Immediateness::Ramped);
    if (hadLatency != (getLatencyInSamples() != 0))
        notifyLatencyChanged();

    if (post)
        postSetInstalled(LoadedText(*hrtf), *hrtf);
    return true;
}

// Recognised by its metadata name alone. Tables exist for two rates, so a panner at 96000 Hz wants
// the 44.1 kHz ones: holding those gives false, holding the 48 kHz ones gives true.
bool BinauralPanning::holdsBuiltInSetOfAnotherRate(HrtfData const* set) const noexcept
{
    if (set == nullptr || set->metadata.name != zsp::String("kemar"))
        return false;
    double const tablesRate = GetSamplerate() == 48000.0 ? 48000.0 : 44100.0;
    return set->metadata.samplerate != tablesRate;
}

// Exchanges the tables only: the stages keep their kind, size and delay switch, and the old set is
// freed here. The filters are then written at once instead of ramped.
void BinauralPanningDirect::MatchBuiltInSetToRate()
{
    if (!holdsBuiltInSetOfAnotherRate(hrtf.get()))
        return;
    hrtf = std::make_unique<Hrtf>(static_cast<float>(GetSamplerate()));
    for (auto& voice : voices)
        voice->lastIndex = -1;
    forceUpdate(zsp::Immediateness::Immediate);
}

// The reference points into the installed set and is valid only as long as that set lives, so it
// should not be kept across an install.
HrtfMetadata const& BinauralPanningDirect::GetHrtfMetadata() const
{
    return hrtf ? hrtf->metadata : HrtfMetadata::Empty();
}

// ---- settings ----

void BinauralPanningDirect::SetItdAdaptation(double percent)
{
    // A value that is not a number keeps the present scaling.
    if (std::isnan(percent))
        return;
    // 30 becomes 50 and 250 becomes 200. The test above is needed because std::clamp hands a NaN
    // through unchanged, and it would then reach every delay.
    itdScaling = std::clamp(percent, kMinItdScaling, kMaxItdScaling);
    forceUpdate(zsp::Immediateness::Ramped);
}

// Stored in the stages and not in the panner, so a panner without sources drops the value.
void BinauralPanningDirect::SetFilterCrossFadeTime(Milliseconds const& time)
{
    for (auto& voice : voices)
        for (HrtfFiltering* ear : {voice->left.get(), voice->right.get()})
            ear->SetCrossFadeTime(time);
}

// The setter writes the same time to every ear, so the first one speaks for all. Without voices
// the base class answers. The other getters of this group work the same way.
BinauralPanning::Milliseconds BinauralPanningDirect::GetFilterCrossFadeTime() const
{
    return voices.empty() ? Pan::GetFilterCrossFadeTime() : voices.front()->left->GetCrossFadeTime();
}

void BinauralPanningDirect::SetCrossFadeType(zsp::Crossfade::Type const& type)
{
    for (auto& voice : voices)
        for (HrtfFiltering* ear : {voice->left.get(), voice->right.get()})
            ear->SetCrossFadeType(type);
}

zsp::Crossfade::Type BinauralPanningDirect::GetCrossFadeType() const
{
    return voices.empty() ? Pan::GetCrossFadeType() : voices.front()->left->GetCrossFadeType();
}

// Goes straight to the delay lines. It sets how a line moves to a new delay, separately from the
// cross-fade time of the filters.
void BinauralPanningDirect::SetInterpolationTime(Milliseconds const& time)
{
    for (auto& voice : voices)
    {
        voice->left->GetDelayLine().SetInterpolationTime(time);
        voice->right->GetDelayLine().SetInterpolationTime(time);
    }
}

BinauralPanning::Milliseconds BinauralPanningDirect::GetInterpolationTime() const
{
    return voices.empty() ? Pan::GetInterpolationTime() : voices.front()->left->GetDelayLine().GetInterpolationTime();
}

void BinauralPanningDirect::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    for (auto& voice : voices)
    {
        voice->left->GetDelayLine().SetInterpolationMode(mode);
        voice->right->GetDelayLine().SetInterpolationMode(mode);
    }
}

zsp::Delay::InterpolationMode BinauralPanningDirect::GetInterpolationMode() const
{
    return voices.empty() ? Pan::GetInterpolationMode() : voices.front()->left->GetDelayLine().GetInterpolationMode();
}

// Ears with biquad stages are skipped and the method is not remembered, so it has no effect on FIR
// stages installed later in their place.
void BinauralPanningDirect::SetFIRFiltersImplementationMethod(zsp::Fir::Implementation const& method)
{
    for (auto& voice : voices)
        for (HrtfFiltering* ear : {voice->left.get(), voice->right.get()})
            if (ear->GetFilterType() == StageMode::FirFiltering)
                ear->GetFirStage().SetImplementationMethod(method);
    // Makes the forced update send the coefficients again even though no source has moved to
    // another point.
    for (auto& voice : voices)
        voice->lastIndex = -1;
    forceUpdate(zsp::Immediateness::Ramped);
}

unsigned int BinauralPanningDirect::getLatencyInSamples() const
{
    if (voices.empty() || voices.front()->left->GetFilterType() != StageMode::BiquadFiltering ||
        GetItdLatencyMode() != InterauralTimeDifference::LatencyMode::FixedLatency)
        return 0;
    // At 44100 Hz this is 44.1, cut to 44 samples.
    return static_cast<unsigned int>(GetSamplerate() * 0.001);
}

void BinauralPanningDirect::PrintInfos(zsp::StringArray& lines) const
{
    lines.Clear();
    GetHrtfMetadata().Print(lines);
}

zsp::MaxMspDocumentation BinauralPanningDirect::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Binaural panning";
    doc.description =
        "Synthesises binaural (HRTF-based) signals for 3D panning over headphones. Each source is delayed per ear "
        "by its interaural time difference and filtered by the head-related filters of the nearest measured "
        "direction. The built-in set is the MIT KEMAR measurement fitted with six biquad cells per ear; other sets "
        "are loaded from SDIF HRTF files. Our ears locate a sound from the differences between the two ear signals "
        "(time and level) and from the spectral cues of the outer ear, head and torso, which these filters carry.";
    doc.references = "W. G. Gardner and K. D. Martin, HRTF measurements of a KEMAR, J. Acoust. Soc. Am. 97(6), 1995";
    doc.seeAlso = "vorta5.zorvoverb~";
    return doc;
}

// ---- sources ----

void BinauralPanningDirect::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                                 zsp::Immediateness const& immediateness)
{
    if (!hrtf || hrtf->GetNumPoints() == 0 || index >= voices.size())
        return;
    // The filters come from this one point without blending its neighbours. The delays below are
    // computed from the source's own position as well, so they can change while the point stays
    // the same.
    HrtfPoint const& point = hrtf->GetNearestHrtfPoint(localPosition);
    double left = 0.0;
    double right = 0.0;
    itdSettings().GetMonauralDelays(localPosition, point, left, right);
    // 100 % gives a factor of 1. At 150 %, an ear delay of 0.4 ms becomes 0.6 ms.
    double const scale = itdScaling / 100.0;
    Voice& voice = *voices[index];
    // Kept within the lines' length, so that a move never grows a line (an allocation) on the
    // audio thread: only a head radius of metres reaches it.
    auto bounded = [](zsp::Delay const& line, double ms) {
        // std::clamp would let a NaN through, so a value that is not finite is turned into no
        // delay first.
        return Milliseconds(std::isfinite(ms) ? std::clamp(ms, 0.0, line.GetMaxDelay().count()) : 0.0);
    };
    voice.left->GetDelayLine().SetDelay(bounded(voice.left->GetDelayLine(), left * scale), immediateness);
    voice.right->GetDelayLine().SetDelay(bounded(voice.right->GetDelayLine(), right * scale), immediateness);
    // Leaves only after the delays are set. Sending the same filters again would start a needless
    // cross-fade on every small move.
    if (static_cast<int>(point.index) == voice.lastIndex)
        return;
    unsigned long const n = hrtf->GetNumCoefficients();
    HrtfFiltering* const ears[2] = {voice.left.get(), voice.right.get()};
    for (unsigned long channel = 0; channel < 2; ++channel)
    {
        HrtfFiltering& ear = *ears[channel];
        // Row 0 is the left ear and row 1 the right. The span only views the set's memory and
        // copies nothing itself; its n values must match the size the stages were given at
        // installation.
        zsp::VectorSpan<double const> const row(point.filters.GetRow(channel), n);
        if (ear.GetFilterType() == StageMode::FirFiltering)
            ear.GetFirStage().SetCoefficients(row, immediateness);
        else if (ear.GetFilterType() == StageMode::BiquadFiltering)
            ear.GetBiquadStage().SetCoefficients(row, immediateness);
    }
    // Recorded once both ears have their filters, so that the index describes the pair.
    voice.lastIndex = static_cast<int>(point.index);
}

// ---- audio ----

bool BinauralPanningDirect::isHeard(unsigned int source) const
{
    return isInletActive(source) && !IsSourceMuted(source);
}

// An index beyond the last source counts as at rest.
bool BinauralPanningDirect::IsSourceAtRest(unsigned int source)
{
    return source >= voices.size() || (voices[source]->left->IsAtRest() && voices[source]->right->IsAtRest());
}

// Called for sources that isHeard has turned down, so an active inlet here can only mean a mute.
// The index must be that of an existing voice.
void BinauralPanningDirect::skipIfSilent(unsigned int source, unsigned long n) noexcept
{
    if (isInletActive(source))
        return; // muted: its stages stand still
    voices[source]->left->SkipSamples(n);
    voices[source]->right->SkipSamples(n);
}

void BinauralPanningDirect::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    float* const left = outputs.GetChannel(0);
    float* const right = outputs.GetChannel(1);
    // A single source writes straight over the outputs, which saves clearing and adding. With
    // several sources, or none, the outputs are cleared first because ProcessAdding only adds.
    if (voices.size() == 1)
    {
        if (!isHeard(0))
        {
            skipIfSilent(0, n);
            std::fill_n(left, n, 0.0f);
            std::fill_n(right, n, 0.0f);
            return;
        }
        voices[0]->left->Process(left, inputs.GetChannel(0), n);
        // Reads the input again after the left output has been written. If the left output shared
        // memory with the input, the right ear would filter the left ear's result, hence no
        // in-place processing.
        voices[0]->right->Process(right, inputs.GetChannel(0), n);
    }
    else
    {
        std::fill_n(left, n, 0.0f);
        std::fill_n(right, n, 0.0f);
        ProcessAdding(outputs, inputs);
    }
    // Scales the finished sum once instead of each source. The silent single-source path has
    // already returned.
    for (unsigned long i = 0; i < n; ++i)
    {
        left[i] *= kDirectSqrtHalf;
        right[i] *= kDirectSqrtHalf;
    }
}

// Leaves what the outputs already hold and adds to it. A caller who uses it directly gets a level
// 1 / 0.7071, about 1.41 times, that of Process.
void BinauralPanningDirect::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                          zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    // The voice number is also the input channel, so the inputs need at least one channel per
    // voice. A source that is not heard adds nothing, but its stages may still have to move on.
    for (unsigned int s = 0; s < voices.size(); ++s)
    {
        if (!isHeard(s))
        {
            skipIfSilent(s, n);
            continue;
        }
        voices[s]->left->ProcessAdding(outputs.GetChannel(0), inputs.GetChannel(s), n);
        voices[s]->right->ProcessAdding(outputs.GetChannel(1), inputs.GetChannel(s), n);
    }
}

} // namespace Vorta
