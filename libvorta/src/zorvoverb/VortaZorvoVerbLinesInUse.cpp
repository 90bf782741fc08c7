// Lines that set what the engine holds and renders already: a state sent back, a preset loaded
// again, the lines of a preset that the box has in common with it. Each is taken where it runs
// without its handlers when their work would change nothing: the value it sets is the value in
// use (compared as the handler stores it), and the part of the rendering the handler would go
// over is settled (see Settling), so that setting it again would start no ramp, fade or glide
// that the samples show. Anything else, any doubt (a wildcard, another argument form, a value
// stored otherwise than given), runs its handlers as always. The line is found by the hash of its
// address and its arguments read as they are: nothing is parsed again, nothing allocated.
#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbAddresses.h"

#include "delays/ZspDelayLine.h"
#include "dsp/ZspCrossfade.h"
#include "geometry/ZspVbapTriplets.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaInterauralTimeDifference.h"
#include "pan/VortaKnnPanning.h"
#include "pan/VortaSpread.h"
#include "spherical/ZspSphericalHarmonics.h"

#include <algorithm>
#include <cmath>
#include <string>

namespace Vorta
{

namespace
{

// The whole addresses of the lines taken here, and the parts of "/source/N/...". Built once (the
// engine's constructor looks them up), then only read.
struct LineAddresses
{
    static unsigned long part(char const* text) { return zsp::OscAddress(text).GetPatterns().GetHash(0); }

    zsp::OscAddress panningType{"/panning/type"};
    zsp::OscAddress sourceNumber{"/source/number"};
    zsp::OscAddress speakerNumber{"/speaker/number"};
    zsp::OscAddress internals{"/internals"};
    zsp::OscAddress filterParams[4]{"/direct/filter/params", "/room/filter/params", "/early/filter/params",
                                    "/cluster/filter/params"};
    zsp::OscAddress earlyMin{"/early/min"};
    zsp::OscAddress earlyMax{"/early/max"};
    zsp::OscAddress earlyDistr{"/early/distr"};
    zsp::OscAddress clusterMin{"/cluster/min"};
    zsp::OscAddress clusterMax{"/cluster/max"};
    zsp::OscAddress clusterDistr{"/cluster/distr"};
    zsp::OscAddress earlyDelays{"/early/delays"};
    zsp::OscAddress clusterDelays{"/cluster/delays"};
    zsp::OscAddress reverbDelays{"/reverb/delays"};
    zsp::OscAddress reverbGain{"/reverb/gain"};
    zsp::OscAddress reverbTr0{"/reverb/tr0"};
    zsp::OscAddress reverbTrl{"/reverb/trl"};
    zsp::OscAddress reverbTrm{"/reverb/trm"};
    zsp::OscAddress reverbTrh{"/reverb/trh"};
    zsp::OscAddress reverbFl{"/reverb/fl"};
    zsp::OscAddress reverbFh{"/reverb/fh"};
    zsp::OscAddress reverbMin{"/reverb/min"};
    zsp::OscAddress reverbDensity{"/reverb/density"};
    zsp::OscAddress reverbAir{"/reverb/air"};
    zsp::OscAddress reverbAirFreq{"/reverb/air/freq"};
    zsp::OscAddress reverbRoomoffset{"/reverb/roomoffset"};
    zsp::OscAddress reverbInfinite{"/reverb/infinite"};

    zsp::OscAddress referenceXyz{"/reference/xyz"};
    zsp::OscAddress referenceOrientation{"/reference/orientation"};
    zsp::OscAddress headRadius{"/listener/head/radius"};
    zsp::OscAddress neckHeight{"/listener/neck/height"};
    zsp::OscAddress torsoRadius{"/listener/torso/radius"};
    zsp::OscAddress torsoReflection{"/listener/torso/reflection"};
    zsp::OscAddress itdType{"/itd/type"};
    zsp::OscAddress itdScaling{"/itd/scaling"};
    zsp::OscAddress itdLatencyMode{"/itd/latencymode"};
    zsp::OscAddress interpolationMode{"/interpolation/mode"};
    zsp::OscAddress crossfadeDuration{"/crossfade/duration"};
    zsp::OscAddress interpolationTime{"/interpolation/time"};
    zsp::OscAddress crossfadeType{"/crossfade/type"};
    zsp::OscAddress spreadMode{"/spread/mode"};
    zsp::OscAddress spreadLaw{"/spread/law"};
    zsp::OscAddress rampTime{"/ramp/time"};
    zsp::OscAddress norm{"/norm"};
    zsp::OscAddress nfcHighpass{"/nfc/highpass"};
    zsp::OscAddress panlaw{"/panlaw"};
    zsp::OscAddress crossover{"/crossover"};
    zsp::OscAddress phantomZenith{"/phantom/zenith"};
    zsp::OscAddress phantomNadir{"/phantom/nadir"};
    zsp::OscAddress triangulationMode{"/triangulation/mode"};
    zsp::OscAddress nearfieldFilters{"/nearfield/filters"};
    zsp::OscAddress nearfieldCrossEars{"/nearfield/crossears"};
    zsp::OscAddress nearfieldAttenuation{"/nearfield/attenuation"};
    zsp::OscAddress nearfieldDelayCorrection{"/nearfield/delay/correction"};
    zsp::OscAddress nearfieldGainCorrection{"/nearfield/gain/correction"};
    zsp::OscAddress nearfieldRadius{"/nearfield/radius"};
    zsp::OscAddress nearfieldFile{"/nearfield/file"};

    unsigned long source = part("/source");
    unsigned long mute = part("/mute");
    unsigned long spread = part("/spread");
    unsigned long omni = part("/omni");
    unsigned long divergence = part("/divergence");
    unsigned long radius = part("/radius");
    unsigned long neighbors = part("/neighbors");
    // First parts: which family a line may belong to.
    unsigned long reverb = part("/reverb");
    unsigned long early = part("/early");
    unsigned long cluster = part("/cluster");
    unsigned long direct = part("/direct");
    unsigned long room = part("/room");
};

LineAddresses const& Lines()
{
    static LineAddresses const addresses;
    return addresses;
}

bool Is(zsp::OscMessage const& message, zsp::OscAddress const& address) noexcept
{
    return message.GetPattern().GetHash() == address.GetHash();
}

bool IsNumber(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("n", true); }
bool IsBoolean(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("b", true); }
bool IsWhole(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("u", true); }
bool IsString(zsp::OscMessage const& message) noexcept { return message.CheckArgumentsFormat("s", true); }
double Number(zsp::OscMessage const& message, unsigned long i = 0) noexcept
{
    return message.GetArgument(i).GetValueAsDouble();
}
bool Boolean(zsp::OscMessage const& message) noexcept { return message.GetArgument(0).GetValueAsBool(); }
zsp::String const& Text(zsp::OscMessage const& message) noexcept { return message.GetArgument(0).GetValueAsString(); }

// The number of "/source/N/..." spelt out in digits (no sign, no leading zero), 1-based; 0 for
// anything else.
unsigned long SourceNumber(zsp::OscAddressPattern const& pattern) noexcept
{
    std::string_view const digits = pattern.GetPattern(1).ToStringView();
    if (digits.empty() || digits.size() > 6 || digits.front() == '0')
        return 0;
    unsigned long n = 0;
    for (char const c : digits)
    {
        if (c < '0' || c > '9')
            return 0;
        n = 10 * n + static_cast<unsigned long>(c - '0');
    }
    return n;
}

// A name looked up in a keyword table without a refusal written anywhere (nothing allocated: a
// short local text holds what a refusal would write).
template <typename Value>
bool Found(bool (*find)(zsp::String const&, Value&, zsp::BoundedText&), zsp::String const& name, Value& value)
{
    std::string none;
    zsp::BoundedText why(none);
    return find(name, value, why);
}

} // namespace

void ZorvoVerb::prepareLinesInUse() { (void)Lines(); }

void ZorvoVerb::stageDelaysDerived(std::size_t stage, zsp::Vector<double> const& delays) noexcept
{
    StageDelays& held = stageDelays[stage];
    if (held.set.Size() != delays.Size() || held.structure.Size() != delays.Size())
    {
        held.derived = false; // not sized for them (the engine sizes them when it is made)
        return;
    }
    std::copy(delays.begin(), delays.end(), held.set.begin());
    std::copy(delays.begin(), delays.end(), held.structure.begin());
    held.derived = true;
}

void ZorvoVerb::stageDelaysGiven(std::size_t stage, zsp::Vector<double> const& delays) noexcept
{
    StageDelays& held = stageDelays[stage];
    if (held.set.Size() != delays.Size())
    {
        held.derived = false;
        return;
    }
    std::copy(delays.begin(), delays.end(), held.set.begin());
    held.derived = held.structure.Size() == delays.Size() &&
                   std::equal(delays.begin(), delays.end(), held.structure.begin());
}

// ---- settling ----

std::uint64_t ZorvoVerb::samplesOf(double milliseconds) const noexcept
{
    double const samples = std::ceil(milliseconds * 0.001 * GetSamplerate());
    return samples > 0.0 && samples < 1e15 ? static_cast<std::uint64_t>(samples) : (samples > 0.0 ? ~0ULL >> 1 : 0);
}

std::uint64_t ZorvoVerb::pannerSettlingSamples() const noexcept
{
    double longest = 0.0;
    for (Pan const* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        if (panner != nullptr)
            longest = std::max(longest, panner->GetSourceSettlingTime().count());
    return samplesOf(longest);
}

namespace
{
// The room's ramps: the section gains (DefaultRampTime) and filters' cross-fades, the stages'
// delay glides, the late stage's decay ramp (at most 5 s) and input gain; with a margin.
// The longest of them: a section gain's ramp (100 ms) beside its filters' cross-fade (30 ms), a
// stage's delay glide (30 ms, 50 ms in the cluster), the late stage's glides, filter and air
// absorption cross-fades (30 ms) and input gain ramp (50 ms), beyond a decay ramp under way
// (each block designs the lines' filters again while it runs); with a margin.
constexpr double kSectionSettlingMs = 120.0;
constexpr double kStageSettlingMs = 70.0;
constexpr double kLateSettlingMs = 70.0;
} // namespace

void ZorvoVerb::pannersChanged() noexcept { changed(renderSettling.panners, pannerSettlingSamples()); }

void ZorvoVerb::sourceChanged(unsigned int source) noexcept
{
    if (source < renderSettling.sources.size())
        changed(renderSettling.sources[source], pannerSettlingSamples());
}

void ZorvoVerb::earlyPairChanged() noexcept { changed(renderSettling.earlyPair, pannerSettlingSamples()); }


void ZorvoVerb::sectionChanged(RoomSection const& section) noexcept
{
    changed(renderSettling.sections[static_cast<std::size_t>(section)], samplesOf(kSectionSettlingMs));
}

void ZorvoVerb::stagesChanged(bool earlyStage, bool clusterStage, bool lateStage) noexcept
{
    if (earlyStage)
        changed(renderSettling.earlyStage, samplesOf(kStageSettlingMs));
    if (clusterStage)
        changed(renderSettling.clusterStage, samplesOf(kStageSettlingMs));
    if (lateStage)
        changed(renderSettling.lateStage, samplesOf(kLateSettlingMs) + late.GetDecayTimeRamp().GetRemainingSamples());
}

void ZorvoVerb::lateGainChanged() noexcept { changed(renderSettling.lateGain, samplesOf(kSectionSettlingMs)); }

void ZorvoVerb::allChanged() noexcept
{
    forgetGivenSettings();
    forgetSetsInUse(); // another rate takes the built-in set of that rate
    pannersChanged();
    earlyPairChanged();
    for (unsigned int i = 0; i < renderSettling.sources.size(); ++i)
        sourceChanged(i);
    for (RoomSection const section : {RoomSection::Direct, RoomSection::Room, RoomSection::Early, RoomSection::Cluster})
        sectionChanged(section);
    stagesChanged(true, true, true);
    lateGainChanged();
}

bool ZorvoVerb::sourceSettled(unsigned int source) const noexcept
{
    return source < renderSettling.sources.size() && settled(renderSettling.sources[source]);
}

bool ZorvoVerb::pannersAtRest() const noexcept
{
    if (samplesProcessed < renderSettling.panners.restFrom || samplesProcessed < renderSettling.earlyPair.restFrom)
        return false;
    for (unsigned int i = 0; i < GetNumSources() && i < renderSettling.sources.size(); ++i)
        if (samplesProcessed < renderSettling.sources[i].restFrom)
            return false;
    return true;
}

bool ZorvoVerb::pannersSettled() const noexcept
{
    if (!settled(renderSettling.panners) || !settled(renderSettling.earlyPair))
        return false;
    for (unsigned int i = 0; i < GetNumSources(); ++i)
        if (!sourceSettled(i))
            return false;
    return true;
}

bool ZorvoVerb::inputRendersAgainAsItIs(Pan const& panner, unsigned int input) const noexcept
{
    if (panner.RendersSourceAgainAsItIs(input))
        return true;
    // Rendered in the block still to be processed: its ramps and glides start from where they
    // stood at the block's start, whatever that was, as a rendering again would start them.
    std::uint64_t const block = blocksProcessed + 1;
    if (&panner == directPanner.get())
        return input < renderSettling.sources.size() && renderSettling.sources[input].changedBlock == block;
    if (&panner == earlyPanner.get())
        return renderSettling.earlyPair.changedBlock == block;
    return false;
}

bool ZorvoVerb::pannersRenderAgainAsTheyAre() const noexcept
{
    for (Pan const* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
        for (unsigned int i = 0; i < panner->GetNumInputs(); ++i)
            if (!inputRendersAgainAsItIs(*panner, i))
                return false;
    return true;
}

// ---- the lines ----

bool ZorvoVerb::takeLineInUse(zsp::OscMessage const& message)
{
    if (!linesInUseTaken || !configured || !directPanner || !earlyPanner || !diffusePanner)
        return false;
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.HasWildcards() || pattern.GetNumPatterns() < 1 || message.HasNonFiniteNumber())
        return false;
    bool taken = false;
    if (pattern.GetNumPatterns() >= 3 && pattern.GetPatterns().GetHash(0) == Lines().source)
    {
        unsigned long const n = SourceNumber(pattern);
        taken = n >= 1 && n <= GetNumSources() && takeSourceLineInUse(message, static_cast<unsigned int>(n - 1));
    }
    else
        taken = takeRoomLineInUse(message) || takePannerLineInUse(message);
    if (taken)
        ++linesInUseCount;
    return taken;
}

bool ZorvoVerb::takeRoomLineInUse(zsp::OscMessage const& message)
{
    LineAddresses const& a = Lines();
    unsigned long const first = message.GetPattern().GetPatterns().GetHash(0);

    if (Is(message, a.panningType))
    {
        // The type in use: its handler keeps the panners.
        if (!IsString(message))
            return false;
        long const index = Pan::getPanTypeMap().indexOf(Text(message));
        return index >= 0 && Pan::getPanTypeMap().GetValueAtIndex(index) == GetPanningType();
    }
    if (Is(message, a.sourceNumber))
        return IsWhole(message) && Number(message) == static_cast<double>(GetNumSources());
    if (Is(message, a.speakerNumber))
        return IsWhole(message) && Number(message) == static_cast<double>(GetNumSpeakers());
    if (Is(message, a.internals))
        return IsWhole(message) && Number(message) == static_cast<double>(numInternals);

    // A section's filter: the parameters as its handler stores them, its gain and cross-fades
    // at rest at them.
    if (first == a.direct || first == a.room || first == a.early || first == a.cluster)
        for (std::size_t s = 0; s < 4; ++s)
        {
            if (!Is(message, a.filterParams[s]))
                continue;
            unsigned long const count = message.GetNumArguments();
            if (count < 1 || count > 6 || !message.AllArgumentsAreNumbers())
                return false;
            zsp::HLShelf::Parameters const* const stored[4] = {&directParameters, &roomParameters, &earlyParameters,
                                                               &clusterParameters};
            zsp::HLShelf::Parameters given = *stored[s];
            double* const fields[6] = {&given.G0, &given.Gl, &given.Gm, &given.Gh, &given.fl, &given.fh};
            for (unsigned long i = 0; i < count; ++i)
                *fields[i] = Number(message, i);
            given.G0 = std::clamp(given.G0, -200.0, 30.0);
            given.Gl = std::clamp(given.Gl, -30.0, 30.0);
            given.Gm = std::clamp(given.Gm, -30.0, 30.0);
            given.Gh = std::clamp(given.Gh, -30.0, 30.0);
            given.fl = std::clamp(given.fl, 20.0, 20000.0);
            given.fh = std::clamp(given.fh, 20.0, 20000.0);
            return given == *stored[s] && settled(renderSettling.sections[s]);
        }

    // The time structure: the delays it gives are those the stages hold (no list given since),
    // and those stages settled. The handler would derive them again.
    bool const earlyStructure = Is(message, a.earlyMin) || Is(message, a.earlyMax) || Is(message, a.earlyDistr);
    bool const clusterStructure =
        Is(message, a.clusterMin) || Is(message, a.clusterMax) || Is(message, a.clusterDistr);
    if (earlyStructure || clusterStructure)
    {
        if (!IsNumber(message))
            return false;
        double const* const field = Is(message, a.earlyMin)     ? &earlyStart
                                    : Is(message, a.earlyMax)   ? &earlyEnd
                                    : Is(message, a.earlyDistr) ? &earlyDistribution
                                    : Is(message, a.clusterMin) ? &clusterStart
                                    : Is(message, a.clusterMax) ? &clusterEnd
                                                                : &clusterDistribution;
        if (Number(message) != *field)
            return false;
        if (earlyStructure)
        {
            if (!stageDelays[0].derived || !stageDelays[1].derived || !settled(renderSettling.earlyStage) ||
                !settled(renderSettling.clusterStage))
                return false;
            return true;
        }
        if (!stageDelays[1].derived || !stageDelays[2].derived || !settled(renderSettling.clusterStage) ||
            !settled(renderSettling.lateStage))
            return false;
        return true;
    }
    if (Is(message, a.reverbMin) || Is(message, a.reverbDensity) || Is(message, a.reverbRoomoffset))
    {
        if (!IsNumber(message))
            return false;
        if (Is(message, a.reverbRoomoffset))
        {
            if (std::clamp(Number(message), -1500.0, 1500.0) != roomOffset || !stageDelays[0].derived ||
                !stageDelays[1].derived || !stageDelays[2].derived || !settled(renderSettling.earlyStage) ||
                !settled(renderSettling.clusterStage) || !settled(renderSettling.lateStage))
                return false;
            return true;
        }
        double const* const field = Is(message, a.reverbMin) ? &lateStart : &modalDensity;
        if (Number(message) != *field || !stageDelays[2].derived || !settled(renderSettling.lateStage))
            return false;
        return true;
    }
    // A delay list the stage holds, settled: it stays.
    if (Is(message, a.earlyDelays) || Is(message, a.clusterDelays) || Is(message, a.reverbDelays))
    {
        std::size_t const stage = Is(message, a.earlyDelays) ? 0 : Is(message, a.clusterDelays) ? 1 : 2;
        StageDelays const& held = stageDelays[stage];
        if (message.GetNumArguments() != numInternals || !message.AllArgumentsAreNumbers() ||
            held.set.Size() != numInternals)
            return false;
        for (unsigned int i = 0; i < numInternals; ++i)
            if (std::clamp(Number(message, i), 0.0, 1500.0) != held.set[i])
                return false;
        Settling const* const parts[3] = {&renderSettling.earlyStage, &renderSettling.clusterStage,
                                          &renderSettling.lateStage};
        return settled(*parts[stage]);
    }
    if (first != a.reverb)
        return false;
    if (Is(message, a.reverbGain))
        return IsNumber(message) && std::clamp(Number(message), -200.0, 30.0) == lateGainDb &&
               settled(renderSettling.lateGain);
    if (Is(message, a.reverbAir))
        return IsBoolean(message) && Boolean(message) == airAbsorption &&
               late.IsAirAbsorptionEnabled() == airAbsorption;
    if (Is(message, a.reverbInfinite))
        return IsBoolean(message) && Boolean(message) == late.IsInfinite() && settled(renderSettling.lateStage);
    if (Is(message, a.reverbAirFreq))
    {
        if (!IsNumber(message) || late.GetStructure().airAbsorptions.Size() == 0)
            return false;
        double const hertz = std::max(Number(message), 10.0);
        for (AirAbsorption const* air : late.GetStructure().airAbsorptions)
            if (air->GetRolloffFrequency() != hertz)
                return false;
        return settled(renderSettling.lateStage);
    }
    // The decay times and crossovers, stored by the late stage as given when in its ranges.
    Reverb::Parameters const& p = late.GetParameters();
    double const* const field = Is(message, a.reverbTr0)   ? &p.tr0
                                : Is(message, a.reverbTrl) ? &p.trl
                                : Is(message, a.reverbTrm) ? &p.trm
                                : Is(message, a.reverbTrh) ? &p.trh
                                : Is(message, a.reverbFl)  ? &p.fl
                                : Is(message, a.reverbFh)  ? &p.fh
                                                           : nullptr;
    return field != nullptr && IsNumber(message) && Number(message) == *field && settled(renderSettling.lateStage);
}

bool ZorvoVerb::takeSourceLineInUse(zsp::OscMessage const& message, unsigned int source)
{
    LineAddresses const& a = Lines();
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    zsp::PooledHashedStringArray const& parts = pattern.GetPatterns();
    unsigned long const count = pattern.GetNumPatterns();
    unsigned long const setting = parts.GetHash(2);
    // The panners the engine offers "/source/N/..." to: the early pair's and the diffuse
    // panner's inputs of the same number, as far as they go.
    Pan* const panners[3] = {directPanner.get(), source < earlyPanner->GetNumInputs() ? earlyPanner.get() : nullptr,
                             source < diffusePanner->GetNumInputs() ? diffusePanner.get() : nullptr};

    if (count == 3 && setting == a.mute)
    {
        // Muting again renders the source again where it is, in each panner: the same gains
        // and filters, from where settled ramps and fades stand.
        if (!IsBoolean(message))
            return false;
        bool const muted = Boolean(message);
        for (Pan const* panner : panners)
            if (panner != nullptr && (panner->IsSourceMuted(source) != muted || !inputRendersAgainAsItIs(*panner, source)))
                return false;
        if (!settled(renderSettling.panners) || !sourceSettled(source))
            return false;
        // The early pair's input of this number: rendered again after the held placement the
        // message's run would make first (then that placement comes later, to the same end).
        return panners[1] == nullptr || heldEarlyPair.pending || settled(renderSettling.earlyPair);
    }
    // The per-source settings of the amplitude panners (the others do not take them): their
    // setters change nothing for the value they hold.
    bool const spreadLine = (count == 3 && setting == a.spread) ||
                            (count == 4 && setting == a.spread && parts.GetHash(3) == a.omni);
    if (spreadLine)
    {
        if (!IsNumber(message))
            return false;
        for (Pan const* panner : panners)
            if (panner != nullptr && panner->SupportsOmniSpread() &&
                panner->GetOmniSpreadFactor(source) != Number(message))
                return false;
        return true;
    }
    if (count == 3 && setting == a.divergence)
    {
        if (!IsBoolean(message))
            return false;
        for (Pan const* panner : panners)
            if (panner != nullptr && panner->SupportsOmniSpread() && panner->GetDivergence(source) != Boolean(message))
                return false;
        return true;
    }
    if (count == 4 && setting == a.divergence && parts.GetHash(3) == a.radius)
    {
        if (!IsNumber(message))
            return false;
        for (Pan const* panner : panners)
            if (panner != nullptr && panner->SupportsOmniSpread() &&
                panner->GetRadiusForDivergence(source) != Number(message))
                return false;
        return true;
    }
    if (count == 3 && setting == a.neighbors)
    {
        // The k-NN panners render the source again with the count they store.
        if (!IsWhole(message))
            return false;
        bool knn = false;
        for (Pan const* panner : panners)
            if (auto const* k = dynamic_cast<KnnPanning const*>(panner))
            {
                knn = true; // an amplitude panner: rendered again as it is
                double const stored = static_cast<double>(k->GetNumNeighborsForKnn(source));
                if (std::min(Number(message), static_cast<double>(k->GetNumOutputs())) != stored)
                    return false;
            }
        return !knn || (settled(renderSettling.panners) && sourceSettled(source) &&
                        (panners[1] == nullptr || heldEarlyPair.pending || settled(renderSettling.earlyPair)));
    }
    return false;
}

namespace
{
// The panner lines known here, each one address with one argument form.
enum PannerLine : int
{
    kReferenceXyz,
    kReferenceOrientation,
    kHeadRadius,
    kNeckHeight,
    kTorsoRadius,
    kTorsoReflection,
    kItdScaling,
    kCrossover,
    kCrossfadeDuration,
    kRampTime,
    kInterpolationTime,
    kItdType,
    kItdLatencyMode,
    kInterpolationMode,
    kCrossfadeType,
    kSpreadMode,
    kSpreadLaw,
    kPanlaw,
    kNorm,
    kNfcHighpass,
    kPhantomZenith,
    kPhantomNadir,
    kTriangulationMode,
    kNearfieldFilters,
    kNearfieldCrossEars,
    kNearfieldAttenuation,
    kNearfieldDelayCorrection,
    kNearfieldGainCorrection,
    kNearfieldRadius,
    kPannerLineCount
};

bool IsNearfieldLine(int kind) noexcept { return kind >= kNearfieldFilters && kind <= kNearfieldRadius; }
} // namespace

int ZorvoVerb::pannerLineOf(zsp::OscMessage const& message, std::array<double, 4>& values) const
{
    static_assert(kPannerLineCount <= kPannerLineKinds);
    LineAddresses const& a = Lines();
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.HasWildcards() || message.HasNonFiniteNumber())
        return -1;
    if (Is(message, a.referenceXyz))
    {
        if (message.GetNumArguments() != 3 || !message.AllArgumentsAreNumbers())
            return -1;
        zsp::Point3 const p =
            Pan::ListenerPositionAsReported(zsp::Point3(Number(message, 0), Number(message, 1), Number(message, 2)));
        values = {p.x, p.y, p.z, 0.0};
        return kReferenceXyz;
    }
    if (Is(message, a.referenceOrientation))
    {
        if (message.GetNumArguments() != 4 || !message.AllArgumentsAreNumbers())
            return -1;
        zsp::Quaternion const q = message.GetArgumentAsQuaternion();
        if (!q.CanBeNormalized())
            return -1;
        zsp::Quaternion const stored = Pan::ListenerOrientationAsReported(q);
        values = {stored.x, stored.y, stored.z, stored.w};
        return kReferenceOrientation;
    }
    struct NumberLine
    {
        zsp::OscAddress const& address;
        int kind;
    };
    for (NumberLine const& line :
         {NumberLine{a.headRadius, kHeadRadius}, NumberLine{a.neckHeight, kNeckHeight},
          NumberLine{a.torsoRadius, kTorsoRadius}, NumberLine{a.torsoReflection, kTorsoReflection},
          NumberLine{a.itdScaling, kItdScaling}, NumberLine{a.crossover, kCrossover},
          NumberLine{a.crossfadeDuration, kCrossfadeDuration}, NumberLine{a.rampTime, kRampTime},
          NumberLine{a.interpolationTime, kInterpolationTime}, NumberLine{a.nearfieldRadius, kNearfieldRadius}})
        if (Is(message, line.address))
        {
            if (!IsNumber(message))
                return -1;
            values = {Number(message), 0.0, 0.0, 0.0};
            return line.kind;
        }
    struct BooleanLine
    {
        zsp::OscAddress const& address;
        int kind;
    };
    for (BooleanLine const& line :
         {BooleanLine{a.nfcHighpass, kNfcHighpass}, BooleanLine{a.phantomZenith, kPhantomZenith},
          BooleanLine{a.phantomNadir, kPhantomNadir}, BooleanLine{a.nearfieldFilters, kNearfieldFilters},
          BooleanLine{a.nearfieldCrossEars, kNearfieldCrossEars},
          BooleanLine{a.nearfieldAttenuation, kNearfieldAttenuation},
          BooleanLine{a.nearfieldDelayCorrection, kNearfieldDelayCorrection},
          BooleanLine{a.nearfieldGainCorrection, kNearfieldGainCorrection}})
        if (Is(message, line.address))
        {
            if (!IsBoolean(message))
                return -1;
            values = {Boolean(message) ? 1.0 : 0.0, 0.0, 0.0, 0.0};
            return line.kind;
        }
    // Keywords, as the value their setters store.
    if (!IsString(message))
        return -1;
    zsp::String const& name = Text(message);
    auto const keyword = [&](int kind, bool found, auto value) {
        if (!found)
            return -1;
        values = {static_cast<double>(value), 0.0, 0.0, 0.0};
        return kind;
    };
    if (Is(message, a.itdType))
    {
        InterauralTimeDifference::Type v{};
        bool const found = Found(InterauralTimeDifference::FindType, name, v);
        return keyword(kItdType, found, static_cast<int>(v));
    }
    if (Is(message, a.itdLatencyMode))
    {
        InterauralTimeDifference::LatencyMode v{};
        bool const found = Found(InterauralTimeDifference::FindLatencyMode, name, v);
        return keyword(kItdLatencyMode, found, static_cast<int>(v));
    }
    if (Is(message, a.interpolationMode))
    {
        zsp::Delay::InterpolationMode v{};
        bool const found = Found(zsp::Delay::FindInterpolationMode, name, v);
        return keyword(kInterpolationMode, found, static_cast<int>(v));
    }
    if (Is(message, a.crossfadeType))
    {
        zsp::Crossfade::Type v{};
        bool const found = Found(zsp::Crossfade::FindType, name, v);
        return keyword(kCrossfadeType, found, static_cast<int>(v));
    }
    if (Is(message, a.spreadMode))
    {
        Spread::Mode v{};
        bool const found = Found(Spread::FindMode, name, v);
        return keyword(kSpreadMode, found, static_cast<int>(v));
    }
    if (Is(message, a.spreadLaw))
    {
        Spread::Law v{};
        bool const found = Found(Spread::FindLaw, name, v);
        return keyword(kSpreadLaw, found, static_cast<int>(v));
    }
    if (Is(message, a.panlaw))
    {
        PanningLaw::Type v{};
        bool const found = Found(PanningLaw::FindPanningLaw, name, v);
        return keyword(kPanlaw, found, static_cast<int>(v));
    }
    if (Is(message, a.norm))
    {
        bool const valid = zsp::SphericalHarmonic::IsValidNormalizationName(name);
        return keyword(kNorm, valid, valid ? static_cast<int>(zsp::SphericalHarmonic::GetNormalization(name)) : 0);
    }
    if (Is(message, a.triangulationMode))
    {
        long const index = zsp::VbapTriplets::getTriangulationModeMap().indexOf(name);
        return keyword(kTriangulationMode, index >= 0,
                       index >= 0 ? static_cast<int>(zsp::VbapTriplets::getTriangulationModeMap().GetValueAtIndex(index))
                                  : 0);
    }
    return -1;
}

bool ZorvoVerb::pannersHoldLine(int kind, std::array<double, 4> const& values) const
{
    // As the engine last gave it.
    GivenSetting const& given = givenSettings[static_cast<std::size_t>(kind)];
    if (given.known && given.values == values)
        return true;
    // Else as every panner reports it, where its getter reports what its setter stores (the
    // interpolation time is reported from the delays, which keep theirs at a time of 0).
    double const v = values[0];
    auto const all = [&](auto const& holds) {
        for (Pan const* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
            if (!holds(*panner))
                return false;
        return true;
    };
    auto const nearfield = [&](auto const& holds) {
        return all([&](Pan const& panner) {
            auto const* n = dynamic_cast<BinauralPanningNearfield const*>(&panner);
            return n == nullptr || holds(*n);
        });
    };
    switch (kind)
    {
    case kReferenceXyz:
        return all([&](Pan const& p) { return p.GetListenerPosition() == zsp::Point3(values[0], values[1], values[2]); });
    case kReferenceOrientation:
        return all([&](Pan const& p) {
            zsp::Quaternion const& q = p.GetListenerOrientation();
            return q.x == values[0] && q.y == values[1] && q.z == values[2] && q.w == values[3];
        });
    case kHeadRadius: return all([&](Pan const& p) { return p.GetListenerHeadRadius() == v; });
    case kNeckHeight: return all([&](Pan const& p) { return p.GetListenerNeckHeight() == v; });
    case kTorsoRadius: return all([&](Pan const& p) { return p.GetListenerTorsoRadius() == v; });
    case kTorsoReflection: return all([&](Pan const& p) { return p.GetTorsoReflectionCoefficient() == v; });
    case kItdScaling: return all([&](Pan const& p) { return p.GetItdAdaptation() == v; });
    case kCrossover: return all([&](Pan const& p) { return p.GetCrossoverFrequency() == v; });
    case kCrossfadeDuration: return all([&](Pan const& p) { return p.GetFilterCrossFadeTime().count() == v; });
    case kRampTime:
        return all([&](Pan const& p) { return p.GetType() != Pan::Type::Wfs && p.GetInterpolationTime().count() == v; });
    case kItdType: return all([&](Pan const& p) { return static_cast<int>(p.GetItdType()) == static_cast<int>(v); });
    case kItdLatencyMode:
        return all([&](Pan const& p) { return static_cast<int>(p.GetItdLatencyMode()) == static_cast<int>(v); });
    case kInterpolationMode:
        return all([&](Pan const& p) { return static_cast<int>(p.GetInterpolationMode()) == static_cast<int>(v); });
    case kCrossfadeType:
        return all([&](Pan const& p) { return static_cast<int>(p.GetCrossFadeType()) == static_cast<int>(v); });
    case kSpreadMode: return all([&](Pan const& p) { return static_cast<int>(p.GetSpreadMode()) == static_cast<int>(v); });
    case kSpreadLaw: return all([&](Pan const& p) { return static_cast<int>(p.GetSpreadLaw()) == static_cast<int>(v); });
    case kPanlaw: return all([&](Pan const& p) { return static_cast<int>(p.GetPanningLaw()) == static_cast<int>(v); });
    case kNorm:
        return all([&](Pan const& p) { return static_cast<int>(p.GetEncodingNormalization()) == static_cast<int>(v); });
    case kNfcHighpass: return all([&](Pan const& p) { return p.IsUsingHighPassFiltersForNFC() == (v != 0.0); });
    case kPhantomZenith:
    case kPhantomNadir:
    case kTriangulationMode:
        // What the tables are built from: the same settings build the same tables.
        return all([&](Pan const& p) {
            Pan::LayoutSettings const settings = p.GetLayoutSettings();
            if (kind == kPhantomZenith)
                return settings.phantomZenith == (v != 0.0) && p.HasPhantomZenith() == (v != 0.0);
            if (kind == kPhantomNadir)
                return settings.phantomNadir == (v != 0.0) && p.HasPhantomNadir() == (v != 0.0);
            return settings.triangulationMode == static_cast<std::int32_t>(v);
        });
    case kNearfieldFilters:
        return nearfield([&](BinauralPanningNearfield const& n) { return n.nearfieldFiltersEnabled == (v != 0.0); });
    case kNearfieldCrossEars:
        return nearfield([&](BinauralPanningNearfield const& n) { return n.crossEarsEnabled == (v != 0.0); });
    case kNearfieldAttenuation:
        return nearfield([&](BinauralPanningNearfield const& n) { return n.attenuationEnabled == (v != 0.0); });
    case kNearfieldDelayCorrection:
        return nearfield([&](BinauralPanningNearfield const& n) { return n.delayCorrectionEnabled == (v != 0.0); });
    case kNearfieldGainCorrection:
        return nearfield([&](BinauralPanningNearfield const& n) { return n.gainCorrectionEnabled == (v != 0.0); });
    case kNearfieldRadius:
        return nearfield([&](BinauralPanningNearfield const& n) { return n.GetNearfieldRadius() == v; });
    default: return false;
    }
}

void ZorvoVerb::forgetGivenSettings() noexcept
{
    for (GivenSetting& given : givenSettings)
        given.known = false;
}

void ZorvoVerb::noteGivenToPanners(zsp::OscMessage const& message, bool taken)
{
    std::array<double, 4> values{};
    int const kind = pannerLineOf(message, values);
    if (kind >= 0)
    {
        GivenSetting& given = givenSettings[static_cast<std::size_t>(kind)];
        given.known = taken;
        given.values = values;
        // Both set the panners' interpolation time.
        if (kind == kRampTime || kind == kInterpolationTime)
            givenSettings[kind == kRampTime ? kInterpolationTime : kRampTime].known = false;
        return;
    }
    // A source's own settings and moves leave the panners' settings as they are; anything else
    // may change one of them (another form, a wildcard, a turn of the listener).
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    bool const sourceOnly = !pattern.HasWildcards() && pattern.GetNumPatterns() >= 3 &&
                            pattern.GetPatterns().GetHash(0) == Lines().source;
    if (!sourceOnly)
    {
        forgetGivenSettings();
        forgetSetsInUse(); // a set loaded where the message runs ("/hrtf" without audio)
    }
}

bool ZorvoVerb::takePannerLineInUse(zsp::OscMessage const& message)
{
    // An empty compensation set name loads nothing (for the near-field panner, which takes it).
    if (Is(message, Lines().nearfieldFile))
        return IsString(message) && Text(message).IsEmpty() &&
               (dynamic_cast<BinauralPanningNearfield const*>(directPanner.get()) != nullptr ||
                dynamic_cast<BinauralPanningNearfield const*>(earlyPanner.get()) != nullptr ||
                dynamic_cast<BinauralPanningNearfield const*>(diffusePanner.get()) != nullptr);
    std::array<double, 4> values{};
    int const kind = pannerLineOf(message, values);
    if (kind < 0)
        return false;
    // The near-field lines are taken by the near-field panner only: elsewhere they are
    // reported as not handled.
    if (IsNearfieldLine(kind) && dynamic_cast<BinauralPanningNearfield const*>(directPanner.get()) == nullptr &&
        dynamic_cast<BinauralPanningNearfield const*>(earlyPanner.get()) == nullptr &&
        dynamic_cast<BinauralPanningNearfield const*>(diffusePanner.get()) == nullptr)
        return false;
    // The crossover filters of the dual-band type start again from silence at every crossover
    // given, the one they have too: the line runs as it is.
    if (kind == kCrossover || !pannersHoldLine(kind, values))
        return false;
    // Times and kinds of the cross-fades and of the delays' interpolation only set what later
    // changes take (in every panner); the other setters render every source again, or start a
    // ramp period again: every source and every panner's settings settled, and rendered again
    // as they are.
    bool const storedOnly = kind == kCrossfadeDuration || kind == kCrossfadeType || kind == kInterpolationMode;
    if (storedOnly)
        return true;
    // A ramp time given again starts the gains' ramp period again: every part at rest.
    if (kind == kRampTime || kind == kInterpolationTime)
    {
        for (Pan const* panner : {directPanner.get(), earlyPanner.get(), diffusePanner.get()})
            for (unsigned int i = 0; i < panner->GetNumInputs(); ++i)
                if (!panner->RendersSourceAgainAsItIs(i))
                    return false;
        return pannersAtRest();
    }
    return pannersRenderAgainAsTheyAre() && pannersSettled();
}

} // namespace Vorta
