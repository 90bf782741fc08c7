/*
 * Keeps the state that panners share: the listener's pose, and the sources and loudspeakers both
 * as given and as seen from the listener. A setter stores the absolute position, ToLocal derives
 * the local one, and a virtual hook passes it to the derived type, which works out its gains or
 * tables. Layout and listener changes advance layoutGeneration, and ProcessMessage publishes the
 * layout once a message has run. The last part gives optional parameters a neutral default, so
 * that a type overrides just those it supports.
 */
#include "pan/VortaPan.h"

#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspVbapTriplets.h"
#include "hoa/VortaHoaEncodingVector.h"
#include "hoa/VortaHoaHelper.h"
#include "hrtf/VortaHrtfMetadata.h"
#include "pan/VortaPanOscSupport.h"
#include "utils/VortaDefault.h"
#include "utils/VortaSpeakers.h"

#include <cmath>
#include <typeinfo>

namespace Vorta
{

namespace
{

// Goes by the type alone because the base constructor needs the answer before the derived object
// exists. Types not listed start on a planar layout.
std::uint32_t defaultSpeakerDimension(Pan::Type const& type) noexcept
{
    switch (type)
    {
    case Pan::Type::Vbap3D:
    case Pan::Type::Vbip3D:
    case Pan::Type::Dbap3D:
    case Pan::Type::Aep3D:
        return 3;
    default:
        return 2;
    }
}

// The range tests on this number rely on the order of the enumerators: moving or inserting one
// changes the group a type falls into.
std::int32_t valueOf(Pan::Type const& type) noexcept
{
    return static_cast<std::int32_t>(type);
}

// Layout-fed types, whose speakers are seen from the listener: 8 to 18 and above 23.
bool followsTheListener(Pan::Type const& type) noexcept
{
    std::int32_t const v = valueOf(type);
    return (v >= 8 && v <= 18) || v > 23;
}

} // namespace

Pan::Pan(unsigned int numInputs, unsigned int numOutputs, Type const& type_)
    : zsp::AudioProcessorWithOscInAudioInterrupt(numInputs, numOutputs),
      sourceMuted(numInputs),
      type(type_),
      listenerPosition(zsp::Point3::Origin()),
      listenerOrientation(zsp::Quaternion::Identity()),
      oscReceiver(*this),
      published(std::make_unique<PublishedLayout>(numOutputs))
{
    // Written straight into the storage: SetSourcePosition would call the virtual
    // updateSourcePosition, which has no derived object to run on yet. Derived constructors have
    // to bring their own tables up to date.
    sources.absolute.GetStorage().assign(numInputs, Default::SourcePosition);
    // The listener is at the origin with the identity orientation here, so the local positions
    // start equal to the absolute ones.
    updateLocalPositions(sources);
    speakers.absolute = Speakers::GetDefaultPositionsForDimension(numOutputs, defaultSpeakerDimension(type));
    updateLocalPositions(speakers);
    // The tables the receiver reads, built here (they are built on first use), so that the audio
    // thread only reads them.
    (void)PanOsc::GetAddresses();
    (void)zsp::Coordinates::getCoordinatesFormatMap();
    (void)Spread::getModeMap();
    (void)Spread::getLawMap();
    (void)PanningLaw::getPanLawMap();
    (void)InterauralTimeDifference::getTypeMap();
    (void)InterauralTimeDifference::getLatencyModeMap();
    (void)zsp::Delay::getInterpolationModeMap();
    (void)zsp::Crossfade::getCrossFadeTypeMap();
    (void)zsp::SphericalHarmonicHelper::getNormalizationMap();
    (void)zsp::VbapTriplets::getTriangulationModeMap();
    (void)HoaEncodingVector::getModeMap();
}

Pan::~Pan() = default;

// ---- geometry ----

zsp::Point3 Pan::ToLocal(zsp::Point3 const& p) const
{
    // The shift must come before the rotation, so that the scene turns about the listener and not
    // about the origin. A listener at (1, 0, 0) sees the point (1, 2, 0) as (0, 2, 0) before any
    // turn.
    zsp::Point3 q = p - listenerPosition;
    q.Rotate3D(listenerOrientation);
    return q;
}

void Pan::updateLocalPositions(Coordinates& coordinates) const
{
    // In place: the array keeps its storage, so a listener move allocates nothing here.
    zsp::Point3Array& local = coordinates.local;
    local.Resize(coordinates.absolute.Size());
    for (unsigned long i = 0; i < local.Size(); ++i)
        local[i] = ToLocal(coordinates.absolute[i]);
}

void Pan::recomputeSource(unsigned int index, zsp::Immediateness const& immediateness)
{
    // The local position is stored before the hook runs, so both the argument and the stored value
    // are current in it. The index is not checked here and must be below the number of sources.
    sources.local[index] = ToLocal(sources.absolute[index]);
    updateSourcePosition(index, sources.local[index], immediateness);
}

// Recomputes every source even if none has moved, for changes that alter the result in another
// way: a new listener pose, a new loudspeaker line or an adopted layout.
void Pan::forceUpdate(zsp::Immediateness const& immediateness)
{
    for (unsigned int i = 0; i < sources.absolute.Size(); ++i)
        recomputeSource(i, immediateness);
}

void Pan::SetSourcePosition(unsigned int index, zsp::Point3 const& position, zsp::Immediateness const& immediateness,
                            bool force)
{
    // The comparison is exact, so a repeated position costs no recomputation. With force the hook
    // runs all the same.
    if (!force && sources.absolute[index] == position)
        return;
    sources.absolute[index] = position;
    recomputeSource(index, immediateness);
}

void Pan::SetSourcePositions(zsp::Point3Array const& positions, zsp::Immediateness const& immediateness)
{
    // Surplus positions are ignored and sources without one stay where they are: three positions
    // for five sources move sources 0 to 2.
    unsigned long const n = std::min(positions.Size(), sources.absolute.Size());
    for (unsigned long i = 0; i < n; ++i)
        SetSourcePosition(static_cast<unsigned int>(i), positions[i], immediateness, false);
}

void Pan::ThrowIfCoincident(zsp::Point3Array const& positions)
{
    // Each pair once, in ascending order: the first pair found is the one the full double loop
    // finds first (a listener's every turn checks the layout again).
    unsigned long const n = positions.Size();
    for (unsigned long i = 0; i < n; ++i)
        for (unsigned long j = i + 1; j < n; ++j)
        {
            // A distance of exactly 0.03 passes. Written as "at least" with a continue, the test
            // also refuses a distance that is not a number, since that comparison is false.
            if ((positions[i] - positions[j]).Length() >= 0.03)
                continue;
            // The message counts from 1: the pair i = 0, j = 2 is reported as speakers #1 and #3.
            throw zsp::Exception(zsp::String("invalid loudspeaker setup: ") + "speaker #" + zsp::String(i + 1) +
                                     " and #" + zsp::String(j + 1) + " are almost coincident",
                                 zsp::SourceLineInfo("VortaPan", 992));
        }
}

// For a moved listener: the absolute positions stay and only the local ones are derived again. The
// pose must already be stored, because ToLocal reads it.
void Pan::relocateSpeakers(zsp::Immediateness const& immediateness)
{
    ThrowIfCoincident(speakers.absolute);
    ++layoutGeneration;
    updateLocalPositions(speakers);
    updateSpeakerPositions(speakers.local, immediateness);
}

void Pan::SetLoudspeakerPositions(zsp::Point3Array const& positions, zsp::Immediateness const& immediateness)
{
    // The number of loudspeakers is fixed at construction. A set of another size is dropped
    // without an exception, so a caller that needs to know must compare the sizes itself.
    if (positions.Size() != speakers.absolute.Size())
        return;
    // Checked before anything is stored, so a set with two almost coincident loudspeakers leaves
    // the positions and the generation as they were.
    ThrowIfCoincident(positions);
    // A caller may pass the panner's own array to have its tables rebuilt; it then needs no copy.
    if (&positions != &speakers.absolute)
        speakers.absolute = positions;
    // Counted before the hook, which may throw, as LinearArrayPanning's does for a slanted line:
    // the stored positions have changed by then.
    ++layoutGeneration;
    updateLocalPositions(speakers);
    updateSpeakerPositions(speakers.local, immediateness);
}

// Answers for a type without needing an instance, while adoptsLayouts answers for an object; for
// Laap both say true. A type added to the enum counts as having no tables until it is listed here.
bool Pan::KeepsLayoutTables(Type const& type) noexcept
{
    switch (type)
    {
    case Type::Angular:
    case Type::Vbap2D:
    case Type::Vbip2D:
    case Type::Vbap3D:
    case Type::Vbip3D:
    case Type::Vbap:
    case Type::Vbip:
    case Type::Dbap2D:
    case Type::Knn:
    case Type::Subwoofers:
    case Type::DualBandVbp:
    case Type::Lbap:
    case Type::Laap:
        return true;
    default:
        return false;
    }
}

// Panners that keep this default report equal settings, so the comparison in AdoptLayoutFrom does
// not hold them back.
Pan::LayoutSettings Pan::GetLayoutSettings() const noexcept { return {}; }

void Pan::SetLayoutSettings(LayoutSettings const& /*settings*/) {}

void Pan::adoptLayoutState(Pan& /*prepared*/, zsp::Immediateness const& /*immediateness*/) {}

// Takes over the layout of a panner prepared with the same type, sizes, audio settings and
// listener, instead of computing it here. All conditions are tested before the first change, so
// false means that neither panner was touched. The listener must match because the local positions
// and the tables made from them depend on it. Without withSettings the layout settings must be
// equal too; with it they are adopted, which the type has to support.
bool Pan::AdoptLayoutFrom(Pan& prepared, zsp::Immediateness const& immediateness, bool withSettings)
{
    if (!adoptsLayouts() || typeid(*this) != typeid(prepared) || GetNumInputs() != prepared.GetNumInputs() ||
        GetNumOutputs() != prepared.GetNumOutputs() || GetSamplerate() != prepared.GetSamplerate() ||
        GetMaxBlockSize() != prepared.GetMaxBlockSize() || !(listenerPosition == prepared.listenerPosition) ||
        !(listenerOrientation == prepared.listenerOrientation) ||
        (!withSettings && !(GetLayoutSettings() == prepared.GetLayoutSettings())) ||
        (withSettings && !takesLayoutSettings()) ||
        speakers.absolute.Size() != prepared.speakers.absolute.Size() ||
        speakers.local.Size() != prepared.speakers.local.Size())
        return false;
    // Same sizes: the copies reuse the storage.
    speakers.absolute = prepared.speakers.absolute;
    speakers.local = prepared.speakers.local;
    // Advanced here because the positions are copied directly, without passing through
    // SetLoudspeakerPositions.
    ++layoutGeneration;
    if (withSettings)
        adoptLayoutSettings(prepared);
    // Comes last, when positions and settings are already the new ones, since an override may
    // recompute the sources at once, as LinearArrayPanning does. It may also take tables out of
    // prepared, which should not be used for rendering afterwards.
    adoptLayoutState(prepared, immediateness);
    return true;
}

void Pan::initializeWithDefaultSpeakersPositions(zsp::Immediateness const& immediateness)
{
    // Asks the object for its dimension, where the constructor has to go by the type. This takes
    // the full path of SetLoudspeakerPositions, so the derived tables are rebuilt too.
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(GetNumOutputs(), Is2DPanner() ? 2u : 3u),
                            immediateness);
}

namespace
{

// The listener as the state reports it ("/reference/xyz", "/reference/orientation": 32-bit
// floats), so that the state sent back sets it exactly again. A position keeps the floats of its
// coordinates (one beyond the float range stays as given).
zsp::Point3 ListenerPositionAsReported(zsp::Point3 const& p)
{
    float const x = static_cast<float>(p.x), y = static_cast<float>(p.y), z = static_cast<float>(p.z);
    // A coordinate such as 1e39 has no finite float. One such coordinate is enough to keep all
    // three unrounded.
    if (!std::isfinite(x) || !std::isfinite(y) || !std::isfinite(z))
        return p;
    // Adding 0.0 turns -0 into 0 and changes no other value; it also widens the floats back to
    // double.
    return {x + 0.0, y + 0.0, z + 0.0};
}

// An orientation is normalised, then moved to the nearest one whose four floats, normalised,
// give it back (a step or two of float rounding; within about 1e-7 of the one asked for).
zsp::Quaternion ListenerOrientationAsReported(zsp::Quaternion const& orientation)
{
    zsp::Quaternion n = orientation.Normalized();
    // Looks for a value that survives the round trip to float and back. The rounds are limited, so
    // that two values alternating through rounding cannot loop forever; after the fourth the
    // latest one is taken.
    for (int step = 0; step < 4; ++step)
    {
        // Repeats what happens to a reported orientation when it is sent back: four floats,
        // normalised again.
        zsp::Quaternion const back = zsp::Quaternion(static_cast<float>(n.x), static_cast<float>(n.y),
                                                     static_cast<float>(n.z), static_cast<float>(n.w))
                                         .Normalized();
        if (back == n)
            break;
        n = back;
    }
    // No -0 (the text of a preset reads "-0" as 0).
    return {n.x + 0.0, n.y + 0.0, n.z + 0.0, n.w + 0.0};
}

} // namespace

void Pan::SetListenerPosition(zsp::Point3 const& position, zsp::Immediateness const& immediateness,
                              bool updateSpeakers)
{
    // Stored first, because everything below derives local positions from it.
    listenerPosition = ListenerPositionAsReported(position);
    ++layoutGeneration;
    // A recorded step holds the whole pose, not just the part that changed, so each entry can be
    // used without the ones before it.
    if (updateSpeakers && recordedListenerSteps != nullptr)
        recordedListenerSteps->push_back({listenerPosition, listenerOrientation, nullptr});
    // A step prepared in advance is preferred; only if there is none to take are the loudspeakers
    // relocated here. The order of the tests matters: a panner whose loudspeakers do not follow
    // the listener must not use up a step. With updateSpeakers false the local loudspeaker
    // positions stay at the former pose, so a caller changing position and orientation can
    // relocate once, with the second call.
    if (updateSpeakers && followsTheListener(type) && !takePreparedListenerStep(immediateness))
        relocateSpeakers(immediateness);
    // Sources are seen from the listener for every type, so they are recomputed whether or not the
    // loudspeakers followed.
    forceUpdate(immediateness);
}

void Pan::SetListenerOrientation(zsp::Quaternion const& orientation, zsp::Immediateness const& immediateness,
                                 bool updateSpeakers)
{
    // The same sequence as for the position: pose, generation, record, loudspeakers, then sources.
    listenerOrientation = ListenerOrientationAsReported(orientation);
    ++layoutGeneration;
    if (updateSpeakers && recordedListenerSteps != nullptr)
        recordedListenerSteps->push_back({listenerPosition, listenerOrientation, nullptr});
    if (updateSpeakers && followsTheListener(type) && !takePreparedListenerStep(immediateness))
        relocateSpeakers(immediateness);
    forceUpdate(immediateness);
}

// ---- type groups ----

bool Pan::isFixedOutputType(Type const& type) noexcept
{
    std::int32_t const v = valueOf(type);
    // For values from 0 up this is the exact complement of followsTheListener: 7 is fixed and 8
    // follows, 23 is fixed and 24 follows. A change to one range needs the same change in the
    // other.
    return (v >= 0 && v <= 7) || (v >= 19 && v <= 23);
}

bool Pan::isPlanarType(Type const& type) noexcept
{
    switch (type)
    {
    case Type::StereoPan:
    case Type::Angular:
    case Type::Vbap2D:
    case Type::Vbip2D:
    case Type::Vbap:
    case Type::Vbip:
    case Type::Dbap2D:
    case Type::BFormat:
    case Type::Hoa2D:
    case Type::NfcHoa2D:
    case Type::Spcap:
    case Type::Knn:
    case Type::Subwoofers:
    case Type::Aep2D:
    case Type::Wfs:
    case Type::DualBandVbp:
    case Type::Lbap:
    case Type::Laap:
        return true;
    default:
        // Numbers beyond the last known type count as planar, negative ones do not.
        return valueOf(type) > valueOf(Type::Null);
    }
}

bool Pan::Is2DPanner() const
{
    return isPlanarType(type);
}

// ---- configuration check ----

bool Pan::SupportsConfiguration(Type const& type, unsigned int numOutputs)
{
    zsp::String ignored;
    return SupportsConfiguration(type, numOutputs, ignored);
}

bool Pan::SupportsConfiguration(Type const& type, unsigned int numOutputs, zsp::String& reason)
{
    // Cleared first, so that a supported configuration does not leave the text of an earlier
    // refusal behind.
    reason = zsp::String();
    std::int32_t const v = valueOf(type);
    // Rejects numbers outside the enum before a name is looked up for them. This relies on Null
    // having the highest value.
    if (v < 0 || v > valueOf(Type::Null))
    {
        reason = "Unknown panning type";
        return false;
    }
    zsp::String const name = GetTypeName(type).Quoted('"');
    // The minimum is passed as a number for the test and as text for the message; the two must be
    // kept equal.
    auto const atLeast = [&](unsigned int minimum, char const* count) {
        if (numOutputs >= minimum)
            return true;
        reason = zsp::String("The ") + name + " panning type requires at least " + count + " output channels.";
        return false;
    };
    switch (type)
    {
    case Type::Binaural:
    case Type::SphericalHeadModel:
    case Type::SnowmanModel:
    case Type::NearfieldBinaural:
    case Type::StereoXY:
    case Type::StereoMS:
    case Type::StereoAB:
    case Type::StereoPan:
        if (numOutputs == 2)
            return true;
        reason = zsp::String("The ") + name + " panning type requires 2 output channels.";
        return false;
    case Type::Surround:
    case Type::BFormat:
        return numOutputs == 3 || numOutputs == 4;
    case Type::Panr:
        // 4 to 8 or 12 outputs: 9, 10 and 11 are refused.
        return (numOutputs >= 4 && numOutputs <= 8) || numOutputs == 12;
    case Type::Vbap3D:
    case Type::Vbip3D:
    case Type::Dbap2D:
    case Type::Dbap3D:
        return atLeast(3, "3");
    case Type::Hoa2D:
    case Type::NfcHoa2D:
        // Order 3 needs 2 · 3 + 1 = 7 outputs, so an even count does not fit.
        if (HoaHelper::FitsOrder2D(numOutputs))
            return true;
        reason = zsp::String("Invalid number of outputs. Should be in the form (2N+1) for ") + name +
                 " (where N is the Ambisonic order).";
        return false;
    case Type::Hoa3D:
    case Type::NfcHoa3D:
        // Order 2 needs (2 + 1)^2 = 9 outputs and order 3 needs 16; 10 to 15 fit no order.
        if (HoaHelper::FitsOrder3D(numOutputs))
            return true;
        reason = zsp::String("Invalid number of outputs. Should be in the form (N+1)^2 for ") + name +
                 " (where N is the Ambisonic order).";
        return false;
    case Type::Aep2D:
    case Type::Aep3D:
        return atLeast(5, "5");
    case Type::Wfs:
        return atLeast(8, "8");
    case Type::Null:
        return true;
    default:
        // The remaining types are refused only for zero outputs.
        return atLeast(1, "1");
    }
}

// ---- normalisation by name ----

void Pan::SetEncodingNormalization(zsp::String const& name)
{
    std::string reason; // grows only for a refusal
    zsp::BoundedText why(reason, true);
    // Wraps the reporting overload for callers that expect an exception. The text is written to
    // reason through why, so it must be read after the call.
    if (!SetEncodingNormalization(name, why))
        throw zsp::Exception(zsp::String(reason), zsp::SourceLineInfo("VortaPan", 1486));
}

bool Pan::SetEncodingNormalization(zsp::String const& name, zsp::BoundedText& why)
{
    // The name is checked before it is converted. Each refusal returns before the setter below, so
    // the current normalisation stays.
    if (!zsp::SphericalHarmonic::IsValidNormalizationName(name))
    {
        why << "invalid normalization : ";
        why.Quoted(name.ToStringView());
        return false;
    }
    zsp::SphericalHarmonic::Norm const norm = zsp::SphericalHarmonic::GetNormalization(name);
    switch (type)
    {
    case Type::Hoa2D:
    case Type::Hoa3D:
    case Type::NfcHoa2D:
    case Type::NfcHoa3D:
    case Type::Aep2D:
    case Type::Aep3D:
        // The type's dimension, not the panner's geometry: the diffuse panner of "aep2d" mixes
        // over the whole layout (Is2DPanner false) and takes the type's normalisations too.
        if (!HoaHelper::IsValidNormalization(norm, isPlanarType(type) ? 2u : 3u, why))
            return false;
        break;
    default:
        break;
    }
    // Picks the overload taking the enum value. In types that do not override it the call has no
    // effect, and a valid name is still answered with true.
    SetEncodingNormalization(norm);
    return true;
}

zsp::String Pan::GetSpreadModeAsString() const
{
    Spread::Mode mode = GetSpreadMode();
    // A mode without a name would be reported as empty text, so the default mode's name is
    // reported instead.
    if (Spread::GetModeName(mode).IsEmpty())
        mode = Spread::DefaultMode;
    return Spread::GetModeName(mode).ToLowerCase();
}

zsp::String Pan::GetSpreadLawAsString() const
{
    Spread::Law law = GetSpreadLaw();
    if (Spread::GetLawName(law).IsEmpty())
        law = Spread::DefaultLaw;
    return Spread::GetLawName(law).ToLowerCase();
}

// ---- information and OSC ----

void Pan::PrintInfos(zsp::StringArray& infos) const
{
    infos.Clear();
    infos.PushBack(zsp::String("panning type : ") + GetTypeAsString());
    infos.PushBack(zsp::String("panning subtype : ") + GetSubTypeAsString());
}

bool Pan::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    bool handled = false;
    // A reason noted for an earlier message (one run by an owner that reads it) is not this one's.
    noteRefusalReason(std::string_view());
    try
    {
        handled = oscReceiver.ProcessMessage(message, flag);
        // The receiver's refusal is the panner's (it is reported with the panner's line).
        if (std::string_view const reason = oscReceiver.GetNotedRefusalReason(); !reason.empty())
        {
            noteRefusalReason(reason, oscReceiver.GetNotedRefusalKind());
            // A noted reason outweighs the receiver's own answer: the message counts as not
            // handled even if the receiver returned true.
            handled = false;
        }
    }
    catch (...)
    {
        // What the message changed before it failed stays: it is published all the same.
        publishLayoutIfChanged();
        // Passes the original exception on once the layout has been published.
        throw;
    }
    publishLayoutIfChanged();
    return handled;
}

zsp::OscDocumentation Pan::getOscDocumentation() const
{
    return oscReceiver.GetOscDocumentation(false);
}

zsp::OscBundle Pan::getCurrentStateAsOscBundle() const
{
    return oscReceiver.GetCurrentStateAsOscBundle();
}

// Empty for types that keep nothing derived from the loudspeaker positions; the base has stored
// them before this call.
void Pan::updateSpeakerPositions(zsp::Point3Array const& /*localPositions*/, zsp::Immediateness const& /*immediateness*/)
{
}

Pan::Milliseconds Pan::GetSourceSettlingTime() const
{
    // The times are added as if the stages followed one another. With the defaults below, all
    // three are zero and the margin alone remains.
    return GetRampTime() + GetInterpolationTime() + GetFilterCrossFadeTime() + kSourceSettlingMargin;
}

// A panner without ramps or fades of its own has nothing left to finish; a type that has them
// needs to override this.
bool Pan::IsSourceAtRest(unsigned int /*source*/) { return true; }

// ---- default parameter operations ----

void Pan::SetInterpolationTime(Milliseconds const& /*time*/) {}
Pan::Milliseconds Pan::GetInterpolationTime() const { return Milliseconds(0.0); }
void Pan::SetInterpolationMode(zsp::Delay::InterpolationMode const& /*mode*/) {}
zsp::Delay::InterpolationMode Pan::GetInterpolationMode() const { return zsp::Delay::InterpolationMode::Allpass; }
void Pan::SetRampTime(Milliseconds const& /*time*/) {}
Pan::Milliseconds Pan::GetRampTime() const { return Milliseconds(0.0); }

// Answers false together with setters that ignore their values, so a caller can ask before
// offering the parameter. A type that overrides the setters has to override this as well.
bool Pan::SupportsOmniSpread() const { return false; }
void Pan::SetSpreadMode(Spread::Mode const& /*mode*/) {}
Spread::Mode Pan::GetSpreadMode() const { return Spread::Mode::Omni; }
void Pan::SetOmniSpreadFactor(unsigned int /*source*/, double /*factor*/, zsp::Immediateness const& /*immediateness*/) {}
double Pan::GetOmniSpreadFactor(unsigned int /*source*/) const { return 0.0; }
void Pan::SetDirectionalSpreadFactor(unsigned int /*source*/, double const* /*factors*/) {}
void Pan::SetSpreadLaw(Spread::Law const& /*law*/, zsp::Immediateness const& /*immediateness*/) {}
Spread::Law Pan::GetSpreadLaw() const { return Spread::Law::Default; }
PanningLaw::Type Pan::GetPanningLaw() const { return PanningLaw::Type::SinCos3dB; }
void Pan::SetStereoPanLawType(PanningLaw::Type const& /*law*/) {}

bool Pan::SupportsDivergence() const { return false; }
void Pan::SetDivergence(unsigned int /*source*/, bool /*on*/, zsp::Immediateness const& /*immediateness*/) {}
bool Pan::GetDivergence(unsigned int /*source*/) const { return false; }
void Pan::SetRadiusForDivergence(unsigned int /*source*/, double /*radius*/, zsp::Immediateness const& /*immediateness*/) {}
double Pan::GetRadiusForDivergence(unsigned int /*source*/) const { return 1.0; }

zsp::SphericalHarmonic::Norm Pan::GetEncodingNormalization() const { return zsp::SphericalHarmonic::Norm::SN3D; }
HoaEncodingInfos Pan::GetHoaEncodingInfos() const { return HoaEncodingInfos(); }
void Pan::SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& /*norm*/) {}
void Pan::UseHighPassFiltersForNFC(bool /*use*/) {}
bool Pan::IsUsingHighPassFiltersForNFC() const { return false; }
void Pan::SetSpeakersRadiusForNFCFilters(double /*metres*/) {}
void Pan::SetHoaComputationMode(HoaEncodingMode const& /*mode*/) {}
void Pan::SetHoaComputationMode(zsp::String const& /*mode*/) {}
unsigned int Pan::GetHoaOrder() const { return 0; }

// The base takes nothing from the file, and false tells the caller so.
bool Pan::LoadWfsFrom(zsp::File const& /*file*/) { return false; }
void Pan::SetDelayMode(zsp::GenericTapOutMode const& /*mode*/) {}
void Pan::SetDelayScalingForWfs(double /*factor*/) {}
zsp::GenericTapOutMode Pan::GetDelayMode() const { return zsp::GenericTapOutMode::VDelay; }

bool Pan::LoadHrtfFromFile(zsp::File const& /*file*/) { return false; }
bool Pan::LoadHrtfFrom(Hrtf const& /*hrtf*/) { return false; }
void Pan::SetItdAdaptation(double /*percent*/) {}
double Pan::GetItdAdaptation() const { return 100.0; }
// Returns a reference, so the empty metadata must outlive the call and cannot be a local object.
HrtfMetadata const& Pan::GetHrtfMetadata() const { return HrtfMetadata::Empty(); }
void Pan::SetListenerHeadRadius(double /*centimetres*/) {}
void Pan::SetListenerTorsoRadius(double /*centimetres*/) {}
void Pan::SetListenerNeckHeight(double /*centimetres*/) {}
void Pan::SetTorsoReflectionCoefficient(double /*coefficient*/) {}
// In centimetres, the unit the setters take. The setters above store nothing, so these four
// getters keep returning their constants until a type overrides them.
double Pan::GetListenerHeadRadius() const { return 8.75; }
double Pan::GetListenerNeckHeight() const { return 5.3; }
double Pan::GetListenerTorsoRadius() const { return 16.9; }
double Pan::GetTorsoReflectionCoefficient() const { return 0.3; }

void Pan::SetItdType(InterauralTimeDifference::Type const& /*type*/) {}
void Pan::SetItdType(zsp::String const& name)
{
    // Forwards to the enum overload, so a type that overrides that one is also reached by name.
    SetItdType(InterauralTimeDifference::GetType(name));
}
InterauralTimeDifference::Type Pan::GetItdType() const { return InterauralTimeDifference::Type::Measurement; }
void Pan::SetItdLatencyMode(InterauralTimeDifference::LatencyMode const& /*mode*/) {}
void Pan::SetItdLatencyMode(zsp::String const& name)
{
    SetItdLatencyMode(InterauralTimeDifference::GetLatencyMode(name));
}
InterauralTimeDifference::LatencyMode Pan::GetItdLatencyMode() const
{
    return InterauralTimeDifference::LatencyMode::FixedLatency;
}

void Pan::SetFilterCrossFadeTime(Milliseconds const& /*time*/) {}
Pan::Milliseconds Pan::GetFilterCrossFadeTime() const { return Milliseconds(0.0); }
void Pan::SetCrossFadeType(zsp::Crossfade::Type const& /*type*/) {}
zsp::Crossfade::Type Pan::GetCrossFadeType() const { return zsp::Crossfade::Type::Linear; }

void Pan::SetNumNeighborsForKnn(unsigned int /*source*/, unsigned int /*count*/) {}
unsigned int Pan::GetNumNeighborsForKnn(unsigned int /*source*/) const { return 0; }
void Pan::InsertPhantomZenith(bool /*insert*/) {}
bool Pan::HasPhantomZenith() const { return false; }
void Pan::InsertPhantomNadir(bool /*insert*/) {}
bool Pan::HasPhantomNadir() const { return false; }
zsp::String Pan::GetTriangulationModeName() const
{
    // Reports the default mode's name instead of empty text, although the setter below ignores
    // what it is given.
    return zsp::VbapTriplets::GetTriangulationModeName(zsp::VbapTriplets::DefaultTriangulationMode);
}
void Pan::SetTriangulationMode(zsp::String const& /*mode*/) {}
bool Pan::ExportTripletsAsMatlabScript(zsp::File const& /*file*/, zsp::Overwrite const& /*overwrite*/) { return false; }
double Pan::GetCrossoverFrequency() const { return 0.0; }
void Pan::SetCrossoverFrequency(double /*hertz*/) {}

} // namespace Vorta
