// The base of every panner: N source signals in, M channels out (loudspeakers, a binaural pair,
// ambisonic components, a wave-field array). It keeps the geometry all panners share (sources,
// speakers, listener position and orientation, with the positions relative to the listener),
// the per-source mute flags, the panning type and subtype and the OSC receiver.
//
// Every geometry change ends in one of two hooks: updateSourcePosition (one source) or
// updateSpeakerPositions (the layout). The long list of parameter operations below lets any
// panner be driven through one interface: their bodies here do nothing and their getters report
// neutral defaults; each concrete panner overrides the ones it supports.
//
// Threads: no lock. Setters run where the processor framework executes OSC messages (the audio
// thread at the start of a block while audio runs, the calling thread otherwise), so setters and
// Process never overlap.
#pragma once

#include "common/ZspImmediateness.h"
#include "common/ZspMaxConsoleNotifier.h"
#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "delays/ZspGenericTapOutMode.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspCrossfade.h"
#include "files/ZspFile.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"
#include "geometry/ZspQuaternion.h"
#include "hoa/VortaHoaEncodingInfos.h"
#include "pan/VortaInterauralTimeDifference.h"
#include "pan/VortaPanOsc.h"
#include "pan/VortaSpread.h"
#include "spherical/ZspSphericalHarmonics.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Vorta
{

class Hrtf;
class HrtfMetadata;

class Pan : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    enum class Type : std::int32_t
    {
        Binaural = 0,
        SphericalHeadModel = 1,
        SnowmanModel = 2,
        NearfieldBinaural = 3,
        StereoXY = 4,
        StereoMS = 5,
        StereoAB = 6,
        StereoPan = 7,
        Surround = 8,
        Panr = 9,
        Angular = 10,
        Vbap2D = 11,
        Vbip2D = 12,
        Vbap3D = 13,
        Vbip3D = 14,
        Vbap = 15,
        Vbip = 16,
        Dbap2D = 17,
        Dbap3D = 18,
        BFormat = 19,
        Hoa2D = 20,
        Hoa3D = 21,
        NfcHoa2D = 22,
        NfcHoa3D = 23,
        Spcap = 24,
        Knn = 25,
        Subwoofers = 26,
        Aep2D = 27,
        Aep3D = 28,
        Wfs = 29,
        DualBandVbp = 30,
        Lbap = 31,
        Laap = 32,
        Null = 33,
    };

    // The role a panner plays in the reverberator.
    enum class SubType : std::int32_t
    {
        Direct = 0,
        Early = 1,
        Diffuse = 2,
    };

    static constexpr SubType DefaultSubType = SubType::Direct;

    // Positions in the scene and the same positions relative to the listener. Invariant after
    // every public change: local[i] = Rotate3D(absolute[i] − listener position, orientation).
    struct Coordinates
    {
        zsp::Point3Array absolute;
        zsp::Point3Array local;
    };

    // Which array GetSpeakersPositions returns.
    enum class Positioning : std::int32_t
    {
        Absolute = 0,
        RelativeToListener = 1, // any other value reads as Absolute
    };

    Pan(unsigned int numInputs, unsigned int numOutputs, Type const& type);
    ~Pan() override;

    // ---- factory and type names (VortaPanFactory.cpp, VortaPanTypes.cpp) ----
    // Never returns null: a request that cannot be served yields a Vorta::NullPanning of the
    // requested counts. The caller owns the result.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs, Type const& type, SubType const& subType);

    // Makes a panner for (inputs, outputs), or returns null or throws when it cannot; the
    // factory then falls back to a null panner (and posts why).
    using Creator = Pan* (*)(unsigned int numInputs, unsigned int numOutputs);
    // The one registration point of the factory. Direct: the class of a type (also serves
    // Early for non-binaural types and subtypes without a name). Early: the binaural types'
    // early-reflection panner. Diffuse: the diffuse panner of the binaural and HOA types; the
    // diffuse panner of every other type is registered under Type::Null. A later registration
    // replaces an earlier one (returned, so that it can be restored); null removes it.
    // Callable from any thread.
    static Creator RegisterCreator(Type const& type, SubType const& role, Creator creator);
    static bool HasCreator(Type const& type, SubType const& role);
    // Where the factory reports what it could not make (a type without a creator, a panner whose
    // construction failed), besides the library's log: the host adds its console listener here.
    static zsp::MaxConsoleNotifier& GetFactoryNotifier();

    // "null" for Null; the first name of the type; empty for a value without a name.
    static zsp::String GetTypeName(Type const& type);
    zsp::String GetTypeAsString() const { return GetTypeName(type); }
    // The subtype's name; empty for a value without a name.
    static zsp::String GetSubTypeName(SubType const& subType);
    zsp::String GetSubTypeAsString() const { return GetSubTypeName(subType); }
    // The first name of every type in table order, lower case, joined by the separator.
    static zsp::String GetListOfAvailablePanType(zsp::String const& separator);
    // Filled once on first use (safe from any thread), then only read.
    static zsp::StringMap<Type> const& getPanTypeMap();
    static zsp::StringMap<SubType> const& getPanSubTypeMap();

    // Whether a panner of that type can render onto that many outputs; never throws. The reason
    // is emptied first and set when not supported (left empty for "surround", "panr" and
    // "bformat").
    static bool SupportsConfiguration(Type const& type, unsigned int numOutputs);
    static bool SupportsConfiguration(Type const& type, unsigned int numOutputs, zsp::String& reason);

    // Throws "invalid loudspeaker setup: speaker #i and #j are almost coincident" for the first
    // pair (ascending i, then j, from 1) closer than 3 cm.
    static void ThrowIfCoincident(zsp::Point3Array const& positions);

    Type GetType() const noexcept { return type; }
    SubType GetSubType() const noexcept { return subType; }

    // ---- geometry (indices below the counts; callers check) ----
    // Nothing when the position is unchanged and force is false.
    void SetSourcePosition(unsigned int index, zsp::Point3 const& position, zsp::Immediateness const& immediateness,
                           bool force = false);
    // One position per source (the caller checks the count); unchanged sources are skipped.
    void SetSourcePositions(zsp::Point3Array const& positions, zsp::Immediateness const& immediateness);
    // A count other than the number of outputs is ignored silently; coincident speakers throw
    // and leave the stored layout as it was.
    void SetLoudspeakerPositions(zsp::Point3Array const& positions, zsp::Immediateness const& immediateness);

    // ---- a layout built off the audio thread ----
    // What a layout's tables are built from besides the positions: the phantom loudspeakers and
    // the triangulation (a zsp::VbapTriplets::TriangulationMode; -1 for a name that is none) of
    // the vector-base types. Plain values: read where messages run, copied to a panner prepared
    // elsewhere.
    struct LayoutSettings
    {
        bool phantomZenith = false;
        bool phantomNadir = false;
        std::int32_t triangulationMode = 0;
        bool operator==(LayoutSettings const&) const = default;
        // In one word, for an atomic hand-over between threads.
        std::uint32_t Packed() const noexcept
        {
            return (phantomZenith ? 1u : 0u) | (phantomNadir ? 2u : 0u) |
                   (static_cast<std::uint32_t>(triangulationMode + 1) << 2);
        }
        static LayoutSettings FromPacked(std::uint32_t bits) noexcept
        {
            return {(bits & 1u) != 0, (bits & 2u) != 0, static_cast<std::int32_t>(bits >> 2) - 1};
        }
    };
    // The types whose panners keep tables built from the layout (triangulations, pairings,
    // hulls, trees, layers), which AdoptLayoutFrom hands over; the others apply a layout in
    // place without allocating.
    static bool KeepsLayoutTables(Type const& type) noexcept;
    // Never allocates. Default: all false, 0.
    virtual LayoutSettings GetLayoutSettings() const noexcept;
    // Through the setters (which may refuse the current layout and throw). Default: nothing.
    virtual void SetLayoutSettings(LayoutSettings const& settings);
    // Takes the layout of `prepared` with the tables built for it there: `prepared` is a panner
    // of the same class, counts, rate, block size, listener and layout settings that was given
    // its layout elsewhere (off the audio thread) and accepted it. The sources are then re-panned
    // as SetLoudspeakerPositions re-pans them, so gains and output are the same; the tables
    // replaced go to `prepared`. Allocates nothing. False, nothing changed, when `prepared` does
    // not qualify or the class builds its layout only in place (those that keep no tables).
    // withSettings: the layout settings may differ, and are taken with the tables (a phantom or
    // triangulation change prepared elsewhere).
    bool AdoptLayoutFrom(Pan& prepared, zsp::Immediateness const& immediateness, bool withSettings = false);
    // For the OSC receiver's loudspeaker, phantom and triangulation handlers: while a queued
    // change prepared off the audio thread runs (that very message), takes its layout, tables
    // and settings and returns true; false otherwise (the handler then applies the message in
    // place). Taken once: a message reaching two handlers ("/phantom/*") is prepared whole, and
    // the second handler finds its setting already made.
    bool TakePreparedLayout(zsp::OscMessage const& message);

    // A layout or layout-settings change of one message, prepared off the audio thread.
    struct PreparedLayout
    {
        zsp::Point3Array base;   // the layout it was prepared from
        zsp::Point3Array layout; // the layout it makes
        // A panner of the same class given the change; null for the types that keep no tables.
        std::unique_ptr<Pan> prepared;
        // The types that keep no tables, for a wildcard selecting several loudspeakers: the
        // layouts the receiver hands over one after the other (`layout` is the last).
        std::vector<zsp::Point3Array> steps;
        // Refused while preparing: the message runs in place at its turn and reports it there.
        bool refused = false;
        // The panner's reason, when it refused the change itself (a setting, or the layout seen
        // from a listener step): what an owner that reports the refusal without running the
        // message (the reverberator) reports.
        zsp::String refusal;
        // A phantom or triangulation change: the layout stays, the settings go from `before`
        // to those of `prepared`.
        bool settingsChange = false;
        LayoutSettings before;
        // A listener move ("/listener/ypr" makes three): each re-localisation of the layout
        // `base` the message makes, in order, with the tables a panner of the same class built
        // for it; the listener setters take them one after the other.
        struct ListenerStep
        {
            zsp::Point3 position;
            zsp::Quaternion orientation; // normalised, as stored
            std::unique_ptr<Pan> prepared;
        };
        std::vector<ListenerStep> listenerSteps;
        std::size_t nextListenerStep = 0;
    };
    // "/phantom/zenith", "/phantom/nadir", "/triangulation/mode", the first word spelt out (the
    // second may be a wildcard: "/phantom/*").
    static bool IsLayoutSettingsMessage(zsp::OscMessage const& message);
    // The types whose layout tables those settings shape (triangulations with or without the
    // phantom loudspeakers).
    static bool LayoutSettingsShapeTables(Type const& type) noexcept;
    // Off the audio thread, for a layout-settings message: `change.prepared` becomes a panner
    // of the type and role with those counts, rate, block size, listener, layout settings and
    // the layout `change.base`, and is then given the message through its own receiver (the
    // handlers' parsing, no copy of it). False, nothing to prepare (the message runs in place
    // as before): `change.base` refused as it is, the message not taken or changing no setting.
    // A refusal of the message itself (an unknown mode, the layout refused with the new
    // settings) sets `change.refused`. `after`: the settings the message leaves.
    static bool PrepareLayoutSettingsChange(Type const& type, SubType const& role, unsigned int numInputs,
                                            double samplerate, unsigned int blockSize,
                                            zsp::Point3 const& listener, zsp::Quaternion const& orientation,
                                            LayoutSettings const& settings, zsp::OscMessage const& message,
                                            PreparedLayout& change, LayoutSettings& after);
    // Off the audio thread, for a listener message ("/listener/..." or "/reference/..."): the
    // listener of each re-localisation the message makes from `listener`, `orientation` (as the
    // receiver computes it, on a null panner) and, in `change.listenerSteps`, a panner of the type
    // and role built for each with the settings and the layout `change.base`. A step refused (or
    // none) leaves no step and sets `change.refused` (the message then runs in place). `after...`:
    // the listener the message leaves. False when `change.base` cannot be taken as it is.
    // sameSteps: the steps prepared for another panner given the same message from the same
    // listener and layout (the reverberator's direct and early panners): their listeners are
    // taken (no second null panner) and `after...` left as they are.
    static bool PrepareListenerMove(Type const& type, SubType const& role, unsigned int numInputs, double samplerate,
                                    unsigned int blockSize, zsp::Point3 const& listener,
                                    zsp::Quaternion const& orientation, LayoutSettings const& settings,
                                    zsp::OscMessage const& message, PreparedLayout& change,
                                    zsp::Point3& afterPosition, zsp::Quaternion& afterOrientation,
                                    PreparedLayout const* sameSteps = nullptr);
    // ProcessMessage with `change` armed for TakePreparedLayout: for an owner that runs the
    // messages itself (the reverberator) and prepared `change` for `message`.
    bool ProcessMessageTaking(zsp::OscMessage const& message, zsp::MessageFlag const& flag,
                              PreparedLayout& change);

    // updateSpeakers re-checks and re-localises the layout, except for the fixed-output types
    // (binaural, stereo, B-format, HOA), whose rendering ignores where the speakers are. Every
    // source is then recomputed.
    void SetListenerPosition(zsp::Point3 const& position, zsp::Immediateness const& immediateness,
                             bool updateSpeakers);
    // The orientation is stored normalised.
    void SetListenerOrientation(zsp::Quaternion const& orientation, zsp::Immediateness const& immediateness,
                                bool updateSpeakers);

    // Off the audio thread: a panner of the type and role for `layout`, with those layout
    // settings and that listener (as the live panner reports it: AdoptLayoutFrom compares them
    // exactly). Null when the factory serves another class; throws when the type refuses the
    // layout.
    static std::unique_ptr<Pan> CreatePreparedForLayout(Type const& type, SubType const& role, unsigned int numInputs,
                                                        zsp::Point3Array const& layout,
                                                        LayoutSettings const& settings, double samplerate,
                                                        unsigned int blockSize, zsp::Point3 const& listener,
                                                        zsp::Quaternion const& orientation);

    zsp::Point3 const& GetListenerPosition() const noexcept { return listenerPosition; }
    zsp::Quaternion const& GetListenerOrientation() const noexcept { return listenerOrientation; }
    zsp::Point3Array const& GetSourcePositions() const noexcept { return sources.absolute; }
    // True when a source's rendering is a pure function of its last position and the panner's
    // settings: moving it several times with no block and no other change in between leaves
    // the panner exactly as the last move alone would (gains overwritten, nothing ramped or
    // filtered per move). Callers may then skip all but the last of such moves. Default false.
    virtual bool LastSourceMoveWins() const noexcept { return false; }
    // Off the audio thread, for a panner prepared there once it has its sources: what its first
    // block would otherwise gather from them (the cells of gain matrices set at once), gathered
    // now. Nothing by default.
    virtual void GatherForFirstBlock() noexcept {}
    zsp::Point3Array const& GetLocalSourcePositions() const noexcept { return sources.local; }
    zsp::Point3Array const& GetSpeakersPositions(Positioning const& positioning) const noexcept
    {
        return positioning == Positioning::RelativeToListener ? speakers.local : speakers.absolute;
    }
    // A position relative to the listener: Rotate3D(p − listener position, orientation).
    zsp::Point3 ToLocal(zsp::Point3 const& p) const;

    // Written by the OSC receiver (1 = muted); a source's rendering follows at its next update.
    bool IsSourceMuted(unsigned int index) const noexcept { return sourceMuted[index] == 1; }
    void SetSourceMuted(unsigned int index, bool muted) noexcept { sourceMuted[index] = muted ? 1 : 0; }

    // Throws "invalid normalization : " + the quoted name for an unknown name, and the
    // dimension check of Vorta::HoaHelper for the HOA and AEP types; then the typed setter.
    void SetEncodingNormalization(zsp::String const& name);
    // The same without throwing: false, the normalisation kept and the text written into `why`
    // where it throws. Allocates nothing for a refused name (the audio thread refuses them).
    bool SetEncodingNormalization(zsp::String const& name, zsp::BoundedText& why);

    // Lower-cased first names of GetSpreadMode and GetSpreadLaw (the defaults for a value
    // without a name).
    zsp::String GetSpreadModeAsString() const;
    zsp::String GetSpreadLawAsString() const;

    // How long a source's rendering can go on sounding or changing once its input fell silent,
    // or after its position or a setting changed: its ramps, cross-fades, filters' memory and
    // delay lines. Auto-mute renders a silent source (on its zeros) that long before it skips
    // it, so that what it skips is silence at rest and a source that sounds again starts as one
    // never skipped would. Here: the ramp, interpolation and filter cross-fade times with
    // kSourceSettlingMargin (the fixed fades, short delay lines and smoothing of the types).
    static constexpr Milliseconds kSourceSettlingMargin{100.0};
    virtual Milliseconds GetSourceSettlingTime() const;
    // Whether the source's rendering, fed silence, gives exact silence and keeps its state, so
    // that auto-mute may skip it once its settling time has passed: asked for a silent source
    // until it answers true. Here always (the types whose state the settling time covers); the
    // binaural panners ask their filters, whose memory may ring on longer (a long FIR set, a
    // recursive filter near the smallest normal numbers). Audio thread; allocates nothing.
    virtual bool IsSourceAtRest(unsigned int source);

    // ---- parameter operations: do nothing unless a panner supports them ----
    virtual void SetInterpolationTime(Milliseconds const& time);
    virtual Milliseconds GetInterpolationTime() const; // 0 ms
    virtual void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode);
    virtual zsp::Delay::InterpolationMode GetInterpolationMode() const; // allpass
    virtual void SetRampTime(Milliseconds const& time);
    virtual Milliseconds GetRampTime() const; // 0 ms

    virtual bool SupportsOmniSpread() const; // false
    virtual void SetSpreadMode(Spread::Mode const& mode);
    virtual Spread::Mode GetSpreadMode() const; // omni
    virtual void SetOmniSpreadFactor(unsigned int source, double factor, zsp::Immediateness const& immediateness);
    virtual double GetOmniSpreadFactor(unsigned int source) const; // 0
    // factors: one value per direction of the panner's directional spread.
    virtual void SetDirectionalSpreadFactor(unsigned int source, double const* factors);
    virtual void SetSpreadLaw(Spread::Law const& law, zsp::Immediateness const& immediateness);
    virtual Spread::Law GetSpreadLaw() const;        // default
    virtual PanningLaw::Type GetPanningLaw() const; // sin/cos -3 dB
    virtual void SetStereoPanLawType(PanningLaw::Type const& law);

    virtual bool SupportsDivergence() const; // false
    virtual void SetDivergence(unsigned int source, bool on, zsp::Immediateness const& immediateness);
    virtual bool GetDivergence(unsigned int source) const; // off
    virtual void SetRadiusForDivergence(unsigned int source, double radius, zsp::Immediateness const& immediateness);
    virtual double GetRadiusForDivergence(unsigned int source) const; // 1 m

    virtual zsp::SphericalHarmonic::Norm GetEncodingNormalization() const; // SN3D
    virtual HoaEncodingInfos GetHoaEncodingInfos() const;                  // order 0, SN3D, no NFC, 1 m, precise
    virtual void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm);
    virtual void UseHighPassFiltersForNFC(bool use);
    virtual bool IsUsingHighPassFiltersForNFC() const; // false
    virtual void SetSpeakersRadiusForNFCFilters(double metres);
    virtual void SetHoaComputationMode(HoaEncodingMode const& mode);
    virtual void SetHoaComputationMode(zsp::String const& mode);
    virtual unsigned int GetHoaOrder() const; // 0

    virtual bool LoadWfsFrom(zsp::File const& file); // false
    virtual void SetDelayMode(zsp::GenericTapOutMode const& mode);
    virtual void SetDelayScalingForWfs(double factor);
    virtual zsp::GenericTapOutMode GetDelayMode() const; // vdelay

    virtual bool LoadHrtfFromFile(zsp::File const& file); // false
    virtual bool LoadHrtfFrom(Hrtf const& hrtf);          // false
    virtual void SetItdAdaptation(double percent);
    virtual double GetItdAdaptation() const;              // 100
    virtual HrtfMetadata const& GetHrtfMetadata() const;  // HrtfMetadata::Empty()
    virtual void SetListenerHeadRadius(double centimetres);
    virtual void SetListenerTorsoRadius(double centimetres);
    virtual void SetListenerNeckHeight(double centimetres);
    virtual void SetTorsoReflectionCoefficient(double coefficient);
    virtual double GetListenerHeadRadius() const;         // 8.75 cm
    virtual double GetListenerNeckHeight() const;         // 5.3 cm
    virtual double GetListenerTorsoRadius() const;        // 16.9 cm
    virtual double GetTorsoReflectionCoefficient() const; // 0.3

    virtual void SetItdType(InterauralTimeDifference::Type const& type);
    // Looks the name up (throws for an unknown one) and calls the typed form.
    virtual void SetItdType(zsp::String const& name);
    virtual InterauralTimeDifference::Type GetItdType() const; // measurement
    virtual void SetItdLatencyMode(InterauralTimeDifference::LatencyMode const& mode);
    virtual void SetItdLatencyMode(zsp::String const& name);
    virtual InterauralTimeDifference::LatencyMode GetItdLatencyMode() const; // fixedlatency

    virtual void SetFilterCrossFadeTime(Milliseconds const& time);
    virtual Milliseconds GetFilterCrossFadeTime() const; // 0 ms
    virtual void SetCrossFadeType(zsp::Crossfade::Type const& type);
    virtual zsp::Crossfade::Type GetCrossFadeType() const; // linear

    virtual void SetNumNeighborsForKnn(unsigned int source, unsigned int count);
    virtual unsigned int GetNumNeighborsForKnn(unsigned int source) const; // 0
    virtual void InsertPhantomZenith(bool insert);
    virtual bool HasPhantomZenith() const; // false
    virtual void InsertPhantomNadir(bool insert);
    virtual bool HasPhantomNadir() const;               // false
    virtual zsp::String GetTriangulationModeName() const; // "delaunay"
    virtual void SetTriangulationMode(zsp::String const& mode);
    virtual bool ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const& overwrite); // false
    virtual double GetCrossoverFrequency() const; // 0 Hz
    virtual void SetCrossoverFrequency(double hertz);

    // By type: true for the planar types (stereo pan law, angular, the 2-D and combined
    // vector-base panners, 2-D HOA and AEP, ...) and for values above Null.
    virtual bool Is2DPanner() const;

    // Replaces the lines with "panning type : <name>" and "panning subtype : <name>"; concrete
    // panners call it first and append their own lines.
    virtual void PrintInfos(zsp::StringArray& infos) const;

    // Handed to the OSC receiver.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

    PanOscReceiver& GetOscReceiver() noexcept { return oscReceiver; }
    PanOscReceiver const& GetOscReceiver() const noexcept { return oscReceiver; }

protected:
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;
    // Loudspeaker moves (every type) and the 3-D vector-base types' phantom and triangulation
    // changes: the layout, and the tables of the types that keep some, are built on the sending
    // thread (VortaPanLayoutMoves.cpp).
    std::unique_ptr<zsp::PreparedChange> prepareChange(zsp::OscMessage const& message,
                                                       zsp::MessageFlag const& flag) override;
    // Publishes what a sending thread prepares those changes from (when it changed) before the
    // queue runs: so the first move queued once audio runs is prepared too, before any message
    // ran (and a rate or block size set by the host is seen).
    void enterAudioCallback() override;

    // ---- hooks of the concrete panners ----
    // The rendering of one source from its position relative to the listener.
    virtual void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                      zsp::Immediateness const& immediateness) = 0;
    // The layout changed (positions relative to the listener); nothing here.
    virtual void updateSpeakerPositions(zsp::Point3Array const& localPositions, zsp::Immediateness const& immediateness);

    // The classes that keep layout tables: true, and adoptLayoutState swaps the tables with
    // those of `prepared` (of the same class; the speakers are already taken) and re-pans the
    // sources as updateSpeakerPositions does.
    virtual bool adoptsLayouts() const noexcept { return false; }
    virtual void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness);
    // The layout settings kept beside the tables (exchanged with `prepared`, never allocates);
    // called before adoptLayoutState when they are taken too. Nothing here.
    virtual void adoptLayoutSettings(Pan& /*prepared*/) noexcept {}
    // Whether the settings may be taken with the tables: false when GetLayoutSettings does not
    // tell all of them (AdoptLayoutFrom then refuses, and the change is applied in place).
    virtual bool takesLayoutSettings() const noexcept { return true; }

    // Recomputes every source's local position and calls updateSourcePosition, in index order.
    void forceUpdate(zsp::Immediateness const& immediateness);
    // Recomputes source i's local position and calls updateSourcePosition.
    void recomputeSource(unsigned int index, zsp::Immediateness const& immediateness);
    // SetLoudspeakerPositions with the default layout of the panner's dimension (the virtual
    // Is2DPanner decides).
    void initializeWithDefaultSpeakersPositions(zsp::Immediateness const& immediateness);
    // Rebuilds the local array of the pair from its absolute array.
    void updateLocalPositions(Coordinates& coordinates) const;

    // Is2DPanner by type, for constructors (which may not call virtual operations).
    static bool isPlanarType(Type const& type) noexcept;
    // Types whose outputs are not fed through a loudspeaker layout (binaural, stereo, B-format,
    // HOA, NFC-HOA).
    static bool isFixedOutputType(Type const& type) noexcept;

    Coordinates sources;
    Coordinates speakers;
    zsp::Vector<std::int16_t> sourceMuted;
    Type type;
    SubType subType = DefaultSubType;
    zsp::Point3 listenerPosition;
    zsp::Quaternion listenerOrientation;
    PanOscReceiver oscReceiver;

private:
    // Steps shared by the layout and the listener setters: check, re-localise, hook.
    void relocateSpeakers(zsp::Immediateness const& immediateness);

    // ---- loudspeaker moves prepared off the audio thread (VortaPanLayoutMoves.cpp) ----
    class LayoutMove;
    // What a sending thread builds a layout's tables from, copied by the thread that runs the
    // messages after each message that changed it (a sequence lock: readers retry).
    struct PublishedLayout
    {
        explicit PublishedLayout(unsigned int numSpeakers);
        std::atomic<std::uint32_t> sequence{0};
        std::atomic<bool> valid{false};
        std::unique_ptr<std::atomic<double>[]> layout; // x, y, z per loudspeaker
        std::array<std::atomic<double>, 7> listener{}; // position, then orientation x, y, z, w
        std::atomic<double> samplerate{0.0};
        std::atomic<std::uint32_t> blockSize{0};
        std::atomic<std::uint32_t> settings{0}; // LayoutSettings, packed
    };
    // Publishes when the layout, the listener, the rate, the block size or the layout settings
    // changed since the last publication; never allocates.
    void publishLayoutIfChanged() noexcept;
    // False while nothing was published.
    bool readPublishedLayout(zsp::Point3Array& layout, zsp::Point3& position, zsp::Quaternion& orientation,
                             double& samplerate, unsigned int& blockSize, LayoutSettings& settings) const;
    void installLayoutMove(LayoutMove& move) noexcept;
    // A panner of the type for a change prepared off the audio thread; null when the factory
    // serves another class.
    static std::unique_ptr<Pan> createPrepared(Type const& type, SubType const& role, unsigned int numInputs,
                                               unsigned int numOutputs, double samplerate, unsigned int blockSize,
                                               zsp::Point3 const& listener, zsp::Quaternion const& orientation);
    // "/speaker/<wildcard>/<coordinates>" selecting several loudspeakers, for the types that keep
    // layout tables: the tables the moves one after the other leave.
    std::unique_ptr<zsp::PreparedChange> prepareSeveralMoves(std::unique_ptr<LayoutMove> move,
                                                             zsp::OscMessage const& message,
                                                             zsp::Point3 const& position,
                                                             zsp::Quaternion const& orientation, double samplerate,
                                                             unsigned int blockSize, LayoutSettings const& settings);
    // "/listener/..." and "/reference/..." for the types with layout tables: the listener of
    // each re-localisation the message makes is computed here, and the tables for it built;
    // the listener it leaves is kept for the moves queued after it.
    std::unique_ptr<zsp::PreparedChange> prepareListenerMove(std::unique_ptr<LayoutMove> move,
                                                             zsp::OscMessage const& message,
                                                             zsp::Point3 const& position,
                                                             zsp::Quaternion const& orientation, double samplerate,
                                                             unsigned int blockSize, LayoutSettings const& settings);
    // For the listener setters while a prepared listener move runs: the next step's tables,
    // when they were built for the listener just set and the present layout and settings.
    bool takePreparedListenerStep(zsp::Immediateness const& immediateness);
    // The sending side's state after `move` (while moves are in flight), and `move` counted.
    void recordRequested(LayoutMove& move, zsp::Point3Array const& layout, LayoutSettings const& settings,
                         zsp::Point3 const& position, zsp::Quaternion const& orientation);
    // "/phantom/..." and "/triangulation/mode" for the 3-D vector-base types.
    std::unique_ptr<zsp::PreparedChange> prepareSettingsChange(std::unique_ptr<LayoutMove> move,
                                                               zsp::OscMessage const& message,
                                                               zsp::Point3 const& position,
                                                               zsp::Quaternion const& orientation, double samplerate,
                                                               unsigned int blockSize, LayoutSettings const& settings);

    std::unique_ptr<PublishedLayout> published;
    // Bumped by every change of the layout or the listener (the thread running the messages).
    std::uint64_t layoutGeneration = 1;
    std::uint64_t publishedGeneration = 0;
    std::uint32_t publishedSettings = 0;
    double publishedSamplerate = 0.0;
    std::uint32_t publishedBlockSize = 0;
    // The sending threads' side: the layout the last prepared move makes, while moves are in
    // flight (the publication does not show them yet).
    std::mutex layoutSenders;
    zsp::Point3Array requestedLayout;
    LayoutSettings requestedSettings;
    zsp::Point3 requestedListenerPosition;
    zsp::Quaternion requestedListenerOrientation = zsp::Quaternion::Identity();
    std::atomic<std::uint32_t> layoutMovesInFlight{0};
    // The change the handlers may take while its message runs (taken once).
    zsp::OscMessage const* installingMessage = nullptr;
    PreparedLayout* installing = nullptr;
    // Set on a panner that computes a listener move off the audio thread: its listener setters
    // record each listener they set (the tables are built after).
    std::vector<PreparedLayout::ListenerStep>* recordedListenerSteps = nullptr;
};

} // namespace Vorta
