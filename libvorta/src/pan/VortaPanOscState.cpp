// The panner's state as OSC messages of its own vocabulary, and the documentation of the
// addresses its type understands.
#include "delays/ZspDelayLine.h"
#include "dsp/ZspCrossfade.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"
#include "hrtf/VortaHrtfMetadata.h"
#include "pan/VortaBinauralPanningNearfield.h"
#include "pan/VortaInterauralTimeDifference.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanOsc.h"
#include "pan/VortaPanOscSupport.h"
#include "pan/VortaSpread.h"
#include "spherical/ZspSphericalHarmonics.h"

namespace Vorta
{

using namespace PanOsc;

namespace
{

// "/source/3" + the rest.
zsp::String sourceAddress(unsigned int index, char const* rest)
{
    // Callers count sources from 0 while the addresses count from 1, so index 2 with "/mute" gives
    // "/source/3/mute". An empty rest gives the bare "/source/3", to which the point's own message
    // is attached.
    zsp::String address("/source/");
    address << zsp::String(index + 1) << rest;
    return address;
}

} // namespace

// ---- state ----

zsp::OscBundle PanOscReceiver::GetSourcePositionsAsOscBundle() const
{
    unsigned int const numSources = pan.GetNumInputs();
    zsp::Point3Array const& positions = pan.GetSourcePositions();
    zsp::OscBundle bundle;
    // The count goes first. The receiver takes "/source/number" back only when it equals the
    // panner's own number of sources, so a state sent to a panner of another size is refused here.
    bundle.AddNewMessage("/source/number", numSources);
    for (unsigned int i = 0; i < numSources; ++i)
        bundle.Add(positions[i].CreateOscMessage(zsp::Coordinates::DefaultFormat, sourceAddress(i, "")));
    // The mutes get a loop of their own, so the bundle holds the count, then the positions, then
    // the mutes. Merging the loops would interleave them and break the order the state tests
    // expect.
    for (unsigned int i = 0; i < numSources; ++i)
        bundle.AddNewMessage(sourceAddress(i, "/mute"), pan.IsSourceMuted(i));
    return bundle;
}

zsp::OscBundle PanOscReceiver::GetSpeakerPositionsAsOscBundle() const
{
    zsp::OscBundle bundle;
    // For a type without a loudspeaker layout the bundle stays empty, not even the count is in it.
    // GetCurrentStateAsOscBundle adds the count itself for the stereo types.
    if (IsFixedOutputType(pan.GetType()))
        return bundle;
    bundle.AddNewMessage("/speaker/number", pan.GetNumOutputs());
    // An empty list would be refused when sent back: without outputs there is no layout to
    // report.
    zsp::Point3Array const& positions = pan.GetSpeakersPositions(Pan::Positioning::Absolute);
    if (!positions.IsEmpty())
        bundle.Add(positions.CreateOscMessage(zsp::Coordinates::DefaultFormat, "/speakers"));
    return bundle;
}

// Builds the state as one flat list of messages that the same receiver can take back. Each group
// of entries depends on the panner's type or on what the panner says it supports, so a setting
// that does not apply is left out. The order of the groups is fixed, and the tests compare it
// entry by entry.
zsp::OscBundle PanOscReceiver::GetCurrentStateAsOscBundle() const
{
    Pan::Type const type = pan.GetType();
    std::int32_t const value = ValueOf(type);
    unsigned int const numSources = pan.GetNumInputs();

    zsp::OscBundle state;
    // Flattening puts the messages of the inner bundle directly into the state, so that a reader
    // meets messages and no nested bundle.
    state.AddFlattening(GetSourcePositionsAsOscBundle());

    if (LoadsHrtfSets(type))
        state.AddNewMessage("/hrtf", pan.GetHrtfMetadata().name);

    if (IsBinauralType(type))
    {
        state.AddNewMessage("/itd/type", InterauralTimeDifference::GetTypeName(pan.GetItdType()));
        state.AddNewMessage("/itd/scaling", pan.GetItdAdaptation());
        state.AddNewMessage("/itd/latencymode", InterauralTimeDifference::GetLatencyModeName(pan.GetItdLatencyMode()));
        // The binaural types report this time under "/interpolation/time"; the types with a gain
        // ramp report the same getter under "/ramp/time" at the end.
        state.AddNewMessage("/interpolation/time", pan.GetInterpolationTime());
        state.AddNewMessage("/interpolation/mode", zsp::Delay::GetInterpolationModeName(pan.GetInterpolationMode()));
        state.AddNewMessage("/crossfade/duration", pan.GetFilterCrossFadeTime());
        state.AddNewMessage("/crossfade/type", zsp::Crossfade::GetTypeName(pan.GetCrossFadeType()));
        state.AddNewMessage("/listener/orientation", pan.GetListenerOrientation());
    }

    // This is a range over the numeric values of Pan::Type, so it depends on the order of that
    // enumeration. SphericalHeadModel and SnowmanModel fall inside it and Binaural outside;
    // renumbering the types would move the entry to others.
    if (value >= 1 && value <= 3)
        state.AddNewMessage("/listener/head/radius", pan.GetListenerHeadRadius());

    if (type == Pan::Type::SnowmanModel)
    {
        state.AddNewMessage("/listener/neck/height", pan.GetListenerNeckHeight());
        state.AddNewMessage("/listener/torso/radius", pan.GetListenerTorsoRadius());
        state.AddNewMessage("/listener/torso/reflection", pan.GetTorsoReflectionCoefficient());
    }
    // The class is tested here, not the type value, because these getters and flags belong to
    // BinauralPanningNearfield and not to Pan. A panner that merely carries the nearfield type but
    // is of another class reports none of them.
    if (auto const* nearfield = dynamic_cast<BinauralPanningNearfield const*>(&pan))
    {
        state.AddNewMessage("/nearfield/file", nearfield->GetCompensationMetadata().name);
        state.AddNewMessage("/nearfield/filters", nearfield->nearfieldFiltersEnabled);
        state.AddNewMessage("/nearfield/crossears", nearfield->crossEarsEnabled);
        state.AddNewMessage("/nearfield/attenuation", nearfield->attenuationEnabled);
        state.AddNewMessage("/nearfield/delay/correction", nearfield->delayCorrectionEnabled);
        state.AddNewMessage("/nearfield/gain/correction", nearfield->gainCorrectionEnabled);
        state.AddNewMessage("/nearfield/radius", nearfield->GetNearfieldRadius());
    }

    // The group also covers the aep2d and aep3d types, so these report a normalization, a
    // dimension and an order as well.
    if (IsHoaType(type))
    {
        state.AddNewMessage("/norm", zsp::SphericalHarmonic::GetNormalizationName(pan.GetEncodingNormalization()));
        state.AddNewMessage("/nfc/highpass", pan.IsUsingHighPassFiltersForNFC());
        // Both branches are unsigned, so the dimension goes out as a count like the order below
        // it. The receiver refuses a dimension other than the panner's own.
        state.AddNewMessage("/dimension", pan.Is2DPanner() ? 2u : 3u);
        state.AddNewMessage("/order", pan.GetHoaOrder());
    }

    if (type == Pan::Type::Knn)
        for (unsigned int i = 0; i < numSources; ++i)
            state.AddNewMessage(sourceAddress(i, "/neighbors"), pan.GetNumNeighborsForKnn(i));

    // The panner is asked instead of its type, because panners of one type can differ: a Vbap
    // panner of the Diffuse subtype has no spread, while the Direct one has.
    if (pan.SupportsOmniSpread())
    {
        state.AddNewMessage("/spread/mode", pan.GetSpreadModeAsString());
        state.AddNewMessage("/spread/law", pan.GetSpreadLawAsString());
        for (unsigned int i = 0; i < numSources; ++i)
            state.AddNewMessage(sourceAddress(i, "/spread/omni"), pan.GetOmniSpreadFactor(i));
    }

    if (pan.SupportsDivergence())
        for (unsigned int i = 0; i < numSources; ++i)
        {
            state.AddNewMessage(sourceAddress(i, "/divergence"), pan.GetDivergence(i));
            state.AddNewMessage(sourceAddress(i, "/divergence/radius"), pan.GetRadiusForDivergence(i));
        }

    // The law's name is sent in lower case, for example "sin/cos -3 db".
    if (type == Pan::Type::StereoPan)
        state.AddNewMessage("/panlaw", PanningLaw::GetPanningLawName(pan.GetPanningLaw()).ToLowerCase());

    // Adds nothing for the types with a fixed output. For the others the layout comes before the
    // phantom and triangulation entries that concern it.
    state.AddFlattening(GetSpeakerPositionsAsOscBundle());

    if (IsTriangulatingType(type))
    {
        state.AddNewMessage("/phantom/zenith", pan.HasPhantomZenith());
        state.AddNewMessage("/phantom/nadir", pan.HasPhantomNadir());
        state.AddNewMessage("/triangulation/mode", pan.GetTriangulationModeName());
        // The crossover is nested here because DualBandVbp is itself one of the triangulating
        // types.
        if (type == Pan::Type::DualBandVbp)
            state.AddNewMessage("/crossover", pan.GetCrossoverFrequency());
    }
    else if (IsStereoType(type))
        state.AddNewMessage("/speaker/number", pan.GetNumOutputs());

    // Kept last and tested apart from the triangulation, since the two groups only overlap: Vbap
    // has both, DualBandVbp has no ramp time, and Angular or Knn ramp without a triangulation.
    if (HasRampTime(type))
        state.AddNewMessage("/ramp/time", pan.GetInterpolationTime());
    return state;
}

// ---- documentation ----

zsp::OscDocumentation PanOscReceiver::GetOscDocumentation(bool /*withCommonMessages*/) const
{
    Pan::Type const type = pan.GetType();
    std::int32_t const value = ValueOf(type);
    zsp::String const none;

    // The entries that apply to every type come first, and the tests read "/panning/type" as entry
    // 0. The conditions further down use the same type groups as the state.
    zsp::OscDocumentation doc;
    // The last argument lists the accepted values, which the entry appends to its description as
    // "Possible values: ...".
    doc.Add("/panning/type", 's', "set panning type", "set panning type", Pan::GetListOfAvailablePanType(", "));
    doc.Add("/panning/subtype", 's', "set panning subtype", none);
    doc.Add("/source/[index]/mute", 'b', "mute/unmute the i-th source", none);
    doc.Add(zsp::OscDocumentation::GetSourcePositionDoc());
    if (!IsFixedOutputType(type))
        doc.Add(zsp::OscDocumentation::GetSpeakerPositionDoc());

    if (LoadsHrtfSets(type))
        doc.Add("/hrtf", 's', "load hrtf from file or url (sofa format)", none);
    if (IsBinauralType(type))
    {
        doc.Add("/itd/scaling", 'n', "set ITD scaling factor (in %)", none);
        doc.Add("/itd/type", 's', "set ITD type", none, InterauralTimeDifference::GetListOfAvailableITDType(", "));
        doc.Add("/itd/latencymode", 's', "set ITD processing mode", none,
                InterauralTimeDifference::GetListOfAvailableITDLatencyMode(", "));
        doc.Add("/interpolation/mode", 's', "set interpolation mode for fractional delay", none,
                zsp::Delay::GetListOfInterpolationMode(", "));
        doc.Add("/interpolation/time", 'n', "set interpolation duration for fractional delay (in msec)", none);
        doc.Add("/crossfade/duration", 'n', "set filter crossfade duration (in msec)", none);
        doc.Add("/crossfade/type", 's', "set type of filter crossfade", none,
                zsp::Crossfade::GetListOfCrossfadeType(", "));
        doc.Add("/listener/orientation", "nnnn", "set listener orientation from quaternion (xyzw)", none);
        // The angle forms are other ways to set the one orientation. The state reports it only as
        // the quaternion, so these addresses have no entry of their own there.
        doc.Add("/listener/ypr", "nnn", "set listener yaw, pitch and roll (in deg), using Euler zyx convention", none);
        doc.Add("/listener/yaw", 'n', "set listener yaw angle (in deg), using Euler zyx convention", none);
        doc.Add("/listener/pitch", 'n', "set listener pitch angle (in deg), using Euler zyx convention", none);
        doc.Add("/listener/roll", 'n', "set listener roll angle (in deg), using Euler zyx convention", none);
    }
    // The same numeric range as in GetCurrentStateAsOscBundle; the two must change together, or
    // the documentation and the state would disagree on which types have a head radius.
    if (value >= 1 && value <= 3)
        doc.Add("/listener/head/radius", 'n', "set listener head radius (in cm)", none);
    if (type == Pan::Type::SnowmanModel)
    {
        doc.Add("/listener/torso/radius", 'n', "set listener torso radius (in cm)", none);
        doc.Add("/listener/neck/height", 'n', "set listener neck height (in cm)", none);
        doc.Add("/listener/torso/reflection", 'n', "set listener torso reflection coefficient", none);
    }
    if (IsHoaType(type))
    {
        doc.Add("/norm", 's', "set HOA normalization", none, zsp::SphericalHarmonic::GetListOfNormalization(", "));
        doc.Add("/order", 'u', "set HOA order", none);
        doc.Add("/dimension", 'u', "set HOA dimension", none, "2, 3");
    }
    if (pan.SupportsOmniSpread())
    {
        doc.Add("/spread/mode", 's', "set spread mode", none);
        doc.Add("/spread/law", 's', "set spread law", none);
        doc.Add("/source/[index]/spread/omni", 'n', "set omni spread (in %) for the i-th source", none);
    }
    if (pan.SupportsDivergence())
    {
        doc.Add("/source/[index]/divergence", 'b', "enable/disable divergence for the i-th source", none);
        doc.Add("/source/[index]/divergence/radius", 'n',
                "set minimum radius (in meters) for divergence for the i-th source", none);
    }
    if (HasRampTime(type))
        doc.Add("/ramp/time", 'n', "set ramp time (in msec) for gain smoothing", none);
    if (IsTriangulatingType(type))
    {
        // A command and not a setting, which is why it is documented here but does not appear in
        // the state.
        doc.Add("/export/triplets", 's', "export loudspeaker triplets to matlab file (for vector-base panning)", none);
        doc.Add("/phantom/zenith", 'b', "insert a phantom speaker at the zenith (for vector-base panning)", none);
        doc.Add("/phantom/nadir", 'b', "insert a phantom speaker at the nadir (for vector-base panning)", none);
        doc.Add("/triangulation/mode", 's', "set triangulation mode (for vector-base panning)", none,
                "delaunay, legacy");
    }
    return doc;
}

} // namespace Vorta
