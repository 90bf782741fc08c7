// The parametric room reverberator: N sources onto M loudspeakers. Each source takes a direct
// path (shelving filter, distance gain 1/d², vector-base panning) and feeds, weighted by 1/d, a
// mono room send that drives a serial room model on K internal channels: early reflections, a
// diffuse cluster and the feedback-delay-network tail. The early reflections are folded onto a
// pair panned on either side of the source; the cluster and the tail are spread over every
// loudspeaker. The engine derives each stage's delay set from its own time-structure parameters.
//
// The panning type ("/panning/type", "vbap" at creation) chooses the three panners: direct
// (N sources), early (the pair) and diffuse (K internal channels), all of that type. Messages the
// engine does not take are offered to the three panners.
//
// Threads: messages run between blocks (see zsp::AudioProcessorWithOscInAudioInterrupt), so no
// lock is taken; blocks allocate nothing. A panning type change sent while audio runs builds
// its panners on the thread that sends it; the audio thread swaps them in between blocks. So
// does a loudspeaker move: the new layout's tables are built on the sending thread in panners
// of the same type and settings, and the live panners take them over between blocks (keeping
// their sources, per-source settings and signal state); and so does a change of the phantom
// loudspeakers or the triangulation, which rebuilds those tables.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspHLShelf.h"
#include "dsp/ZspRamp.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspPoint3Array.h"
#include "osc/ZspOscMessage.h"
#include "pan/VortaPan.h"
#include "room/VortaCluster.h"
#include "room/VortaDelgen.h"
#include "room/VortaEarly.h"
#include "room/VortaReverb.h"

#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

namespace Vorta
{

class ZorvoVerb : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // Ramp time of every section-gain change.
    static constexpr Milliseconds DefaultRampTime{100.0};
    // Ramp time of the distance gains.
    static constexpr Milliseconds DistanceRampTime{30.0};
    // Sources nearer or farther are rendered at these distances (m).
    static constexpr double MinimumSourceDistance = 0.3;
    static constexpr double MaximumSourceDistance = 100.0;

    static constexpr unsigned int MinimumInternals = 2;
    static constexpr unsigned int MaximumInternals = 16;
    static constexpr unsigned int MaximumSources = 64;
    static constexpr unsigned int MaximumSpeakers = 64;

    explicit ZorvoVerb(unsigned int numInternals);
    ~ZorvoVerb() override;

    static bool SupportsConfiguration(unsigned int numSources, unsigned int numSpeakers, unsigned int numInternals);

    // A position as the state reports it: its azimuth, elevation and distance rounded to the
    // 32-bit floats of "/dump" and converted back. The engine keeps the sources and loudspeakers
    // that messages place so (and its defaults as they are), and a state sent back sets them
    // exactly again.
    // `aed`, when given, holds the azimuth, elevation and distance the position was made from
    // (zsp::CoordinatesConverter::Float2Coordinates in "aed", as a message sets it): when they
    // are the values reported, the position is what converting them back gives, and is taken as
    // it is (a move in "aed" costs one conversion, not two).
    static zsp::Point3 AsReported(zsp::Point3 const& position, double const* aed = nullptr);
    // A position given by a message as the engine keeps it: `byDefault` (exactly) where the
    // message gives the default's reported floats, as reported otherwise.
    static zsp::Point3 AsKept(zsp::Point3 const& position, zsp::Point3 const& byDefault);
    // The same with the floats "/dump" writes for `byDefault` found beforehand (a move computes
    // only its own), `aed` as for AsReported.
    static zsp::Point3 AsKept(zsp::Point3 const& position, zsp::Point3 const& byDefault,
                              std::array<float, 3> const& defaultFloats, double const* aed);
    // The floats "/dump" writes for a position (its azimuth, elevation and distance).
    static std::array<float, 3> ReportedFloats(zsp::Point3 const& position);

    // The first call fixes N and M and creates the panners; later calls change only the rate and
    // the block size (and clear the state).
    void Configure(double samplerate, unsigned int maxBlockSize, unsigned int numSources, unsigned int numSpeakers);
    // The base's form: rate and block size only (the host's audio configuration).
    using zsp::AudioProcessorWithOscInAudioInterrupt::Configure;
    bool IsConfigured() const noexcept { return configured; }

    unsigned int GetNumInternals() const noexcept { return numInternals; }
    unsigned int GetNumSources() const noexcept { return static_cast<unsigned int>(sourcePositions.Size()); }
    unsigned int GetNumSpeakers() const noexcept { return static_cast<unsigned int>(speakerPositions.Size()); }

    // Throws, changing nothing, when two positions coincide or when the panners' type refuses the
    // layout: the engine and its panners keep the layout they play. Only while a loaded state
    // names another type (see BeginLoadedState) is a layout the type refuses kept, without a
    // refusal, for that type to build on.
    void SetSpeakersPositions(zsp::Point3Array const& positions);
    // index below N; `aed` as for AsReported.
    void SetSourcePosition(unsigned int index, zsp::Point3 const& position, double const* aed = nullptr);

    // Replaces the three panners by panners of that type, with the speakers and sources applied
    // again. Throws, changing nothing, when the factory cannot make one of them ("invalid panning
    // type : "x"" for an unknown name). Runs where messages run (see the class comment).
    void SetPanningType(Pan::Type const& type);
    void SetPanningType(zsp::String const& name);
    Pan::Type GetPanningType() const noexcept;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    zsp::String GetInletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

    // A loaded state's panning type and layout are taken together, whatever the box's type and
    // layout: the layout's lines run before the type's line, and until that line a layout the
    // box's type refuses is kept for the state's type without a refusal; the type's line then
    // builds on it, or says why it does not. So is each state a preset loads ("/preset/load" in
    // its text).
    void BeginLoadedState(zsp::OscBundle& state) override;
    void EndLoadedState() noexcept override;

    // ---- read access, for tests and the state ----
    zsp::Point3Array const& GetSourcePositions() const noexcept { return sourcePositions; }
    zsp::Point3Array const& GetSpeakerPositions() const noexcept { return speakerPositions; }
    zsp::Ramp const& GetDirectDistanceGain(unsigned int source) const { return directDistanceGains[source]; }
    zsp::Ramp const& GetRoomSendDistanceGain(unsigned int source) const { return roomSendDistanceGains[source]; }
    zsp::Ramp const& GetDirectGain() const noexcept { return directGain; }
    zsp::Ramp const& GetEarlyGain() const noexcept { return earlyGain; }
    zsp::Ramp const& GetClusterGain() const noexcept { return clusterGain; }
    zsp::Ramp const& GetLateGain() const noexcept { return lateGain; }
    zsp::HLShelf::Parameters const& GetDirectFilterParameters() const noexcept { return directParameters; }
    zsp::HLShelf::Parameters const& GetRoomFilterParameters() const noexcept { return roomParameters; }
    zsp::HLShelf::Parameters const& GetEarlyFilterParameters() const noexcept { return earlyParameters; }
    zsp::HLShelf::Parameters const& GetClusterFilterParameters() const noexcept { return clusterParameters; }
    zsp::MultiFadedHLShelf const& GetDirectFilter() const noexcept { return directFilter; }
    zsp::MultiFadedHLShelf const& GetRoomFilter() const noexcept { return roomFilter; }
    zsp::MultiFadedHLShelf const& GetEarlyFilter() const noexcept { return earlyFilter; }
    zsp::MultiFadedHLShelf const& GetClusterFilter() const noexcept { return clusterFilter; }
    Early const& GetEarlyStage() const noexcept { return early; }
    Cluster const& GetClusterStage() const noexcept { return cluster; }
    Reverb const& GetLateStage() const noexcept { return late; }
    Pan const* GetDirectPanner() const noexcept { return directPanner.get(); }
    Pan const* GetEarlyPanner() const noexcept { return earlyPanner.get(); }
    Pan const* GetDiffusePanner() const noexcept { return diffusePanner.get(); }
    zsp::Vector<double> const& GetEarlyGains() const noexcept { return earlyGains; }
    double GetEarlyWidth() const noexcept { return earlyWidth; }
    double GetEarlyShape() const noexcept { return earlyShape; }
    // The sources whose own path (send, filter, gain, panning) the last block ran: the others
    // were held inactive by auto-mute or unconnected. Published by the block: any thread.
    unsigned int GetNumSourcesRendered() const noexcept { return sourcesRendered.load(std::memory_order_relaxed); }

    // A line that sets what the engine holds and renders already (a state sent back, a preset of
    // the same values) is taken without its handlers' work where that work would change nothing
    // (VortaZorvoVerbLinesInUse.cpp). Off: every line runs its handlers, for the tests that
    // compare both ways. Where messages run.
    void TakeLinesInUse(bool take) noexcept { linesInUseTaken = take; }
    // How many lines were so taken, for tests; where messages run.
    std::uint64_t GetNumLinesInUseTaken() const noexcept { return linesInUseCount; }

protected:
    // Runs the queued messages with the early pair's placements held back to the end of the
    // run (see SetSourcePosition), then places the pair once.
    void runQueuedMessages() override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;
    // A silent source's path settles within the direct filter's cross-fade and what the
    // direct panner needs (Pan::GetSourceSettlingTime): it is skipped only after that.
    unsigned long getSettlingSamples() const override;
    // And then only once its direct filter and its direct panner are at rest (their memories
    // silent: FadedFilters::IsAtRest, Pan::IsSourceAtRest).
    bool isInletAtRest(unsigned int inlet) override;

    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;
    // "/panning/type" with a name: the panners are built here, on the sending thread; so is the
    // HRTF set of "/hrtf" (or "/load") with a name while the panning type is "binaural", and so
    // are the layout tables of a loudspeaker move ("/speakers/...", "/speaker/N/...") and of a
    // phantom or triangulation change ("/phantom/zenith", "/phantom/nadir", "/triangulation/mode").
    std::unique_ptr<zsp::PreparedChange> prepareChange(zsp::OscMessage const& message,
                                                       zsp::MessageFlag const& flag) override;

    // Each stage's delay set from the time structure, ramped.
    void updateEarlyDelays();
    void updateClusterDelays();
    void updateReverbDelays();

private:
    // ---- message groups (VortaZorvoVerbOsc.cpp), each true when it handled the message ----
    bool processFilterMessage(zsp::OscMessage const& message);
    bool processTimeStructureMessage(zsp::OscMessage const& message);
    bool processReverbMessage(zsp::OscMessage const& message);
    bool processInternalsMessage(zsp::OscMessage const& message);
    bool processAllSourcesMessage(zsp::OscMessage const& message);
    bool processSourceNumberMessage(zsp::OscMessage const& message);
    bool processSourceMessage(zsp::OscMessage const& message);
    bool processSpeakerNumberMessage(zsp::OscMessage const& message);
    bool processSpeakerMessage(zsp::OscMessage const& message);
    bool processStateReportMessage(zsp::OscMessage const& message);

    bool processPanningTypeMessage(zsp::OscMessage const& message);

    // ---- lines that set what is in use (VortaZorvoVerbLinesInUse.cpp) ----
    // When a part of the rendering last changed and whether its ramps, fades and glides are over,
    // in the samples and blocks the engine has processed. A part is settled when it is at rest,
    // or when it was at rest before the block still to be processed and every change it had
    // since came in that block: a handler that sets again the values in use then starts its
    // ramps, fades and ramp periods from where those changes left them (no sample in between),
    // as they are. Only a settled part lets a line in use go without its handler.
    struct Settling
    {
        std::uint64_t restFrom = 0;     // samples from which the part is at rest
        std::uint64_t changedBlock = 0; // the block its changes since its rest came in, plus one
        bool fromRest = false;          // those changes all came in that block, from rest

        bool Settled(std::uint64_t samples, std::uint64_t block) const noexcept
        {
            return samples >= restFrom || (fromRest && changedBlock == block + 1);
        }
        void Changed(std::uint64_t samples, std::uint64_t block, std::uint64_t settling) noexcept
        {
            fromRest = Settled(samples, block);
            changedBlock = block + 1;
            restFrom = std::max(restFrom, samples + settling);
        }
        // Replaced whole, at rest at once (new panners with every source placed at once).
        void Renewed(std::uint64_t samples) noexcept
        {
            restFrom = samples;
            changedBlock = 0;
            fromRest = false;
        }
    };
    struct RenderSettling
    {
        // The panners' settings and listener, every input of the diffuse panner among them.
        Settling panners;
        // Each source in the direct panner, the early pair in the early panner.
        std::array<Settling, MaximumSources> sources{};
        Settling earlyPair;
        // The room: each section's filter and gain, the early, cluster and late stages.
        std::array<Settling, 4> sections{};
        Settling earlyStage;
        Settling clusterStage;
        Settling lateStage;
        Settling lateGain;
    };
    enum class RoomSection
    {
        Direct = 0,
        Room = 1,
        Early = 2,
        Cluster = 3,
    };
    // A line in use whose handlers would change nothing: taken here (true), nothing done beyond
    // what the message's run does before its handlers. False: it runs its handlers.
    bool takeLineInUse(zsp::OscMessage const& message);
    // Builds the addresses takeLineInUse compares with (once for the process).
    static void prepareLinesInUse();
    bool takeRoomLineInUse(zsp::OscMessage const& message);
    bool takePannerLineInUse(zsp::OscMessage const& message);
    bool takeSourceLineInUse(zsp::OscMessage const& message, unsigned int source);
    // Whether the panners' settings, every source and the early pair are settled.
    bool pannersSettled() const noexcept;
    // Whether a panner renders an input of its own again exactly as it is: at rest where it was
    // rendered (Pan::RendersSourceAgainAsItIs), or rendered in the block still to be processed.
    bool inputRendersAgainAsItIs(Pan const& panner, unsigned int input) const noexcept;
    // The same for every input of every panner.
    bool pannersRenderAgainAsTheyAre() const noexcept;
    // Every part of the panners at rest (no change in the block still to be processed either).
    bool pannersAtRest() const noexcept;
    bool sourceSettled(unsigned int source) const noexcept;
    bool settled(Settling const& part) const noexcept { return part.Settled(samplesProcessed, blocksProcessed); }
    // Marks a part changed (its ramps and fades run again from now).
    void changed(Settling& part, std::uint64_t settlingSamples) noexcept
    {
        part.Changed(samplesProcessed, blocksProcessed, settlingSamples);
    }
    void pannersChanged() noexcept;
    void sourceChanged(unsigned int source) noexcept;
    void earlyPairChanged() noexcept;
    void sectionChanged(RoomSection const& section) noexcept;
    void stagesChanged(bool earlyStage, bool clusterStage, bool lateStage) noexcept;
    void lateGainChanged() noexcept;
    // Every part changed (a rate, a block size, a clear).
    void allChanged() noexcept;
    // The longest a panner's rendering takes to settle after a change (its ramps, fades,
    // glides), in samples at the engine's rate.
    std::uint64_t pannerSettlingSamples() const noexcept;
    std::uint64_t samplesOf(double milliseconds) const noexcept;
    RenderSettling renderSettling;
    // The panners' settings as the engine last gave them (a line of one of the forms
    // takePannerLineInUse knows, taken by the panners without a refusal), since they were
    // built: a line giving the same again sets what they hold, whatever their getters report.
    // Forgotten at anything else given to them that may change a setting.
    static constexpr std::size_t kPannerLineKinds = 30;
    struct GivenSetting
    {
        bool known = false;
        std::array<double, 4> values{};
    };
    std::array<GivenSetting, kPannerLineKinds> givenSettings{};
    // The kind of a panner line (its address and argument form) and its values as the setters
    // store them; -1 for any other message.
    int pannerLineOf(zsp::OscMessage const& message, std::array<double, 4>& values) const;
    bool pannersHoldLine(int kind, std::array<double, 4> const& values) const;
    // After the panners were offered a message: what it gave them, remembered or forgotten.
    void noteGivenToPanners(zsp::OscMessage const& message, bool taken);
    void forgetGivenSettings() noexcept;
    // The HRTF set and the WFS filter and directivity sets the panners took last, by content
    // (made where they were read): the same set loaded again is taken without installing it.
    struct SetInUse
    {
        bool known = false;
        std::uint64_t content = 0;
    };
    SetInUse hrtfSetInUse;
    std::array<SetInUse, 2> wfsSetsInUse{};
    void forgetSetsInUse() noexcept
    {
        hrtfSetInUse.known = false;
        for (SetInUse& set : wfsSetsInUse)
            set.known = false;
    }
    // The delays the engine last gave each stage (early, cluster, late), and whether they are
    // those its time structure gives for the parameters in use (no list given since, or a list
    // of the same delays).
    struct StageDelays
    {
        zsp::Vector<double> set;
        zsp::Vector<double> structure;
        bool derived = false;
    };
    std::array<StageDelays, 3> stageDelays;
    // Where a stage's delays are given: from its time structure, or as a list.
    void stageDelaysDerived(std::size_t stage, zsp::Vector<double> const& delays) noexcept;
    void stageDelaysGiven(std::size_t stage, zsp::Vector<double> const& delays) noexcept;
    // Counted by the audio thread at the end of each block; read wherever messages run, also on
    // the main thread beside the audio (a post or preset message offered on), hence atomic.
    std::atomic<std::uint64_t> samplesProcessed{0};
    std::atomic<std::uint64_t> blocksProcessed{0};
    bool linesInUseTaken = true;
    std::uint64_t linesInUseCount = 0;

    // Offers the message to the direct, early and diffuse panners; true when one took it.
    bool offerToPanners(zsp::OscMessage const& message, zsp::MessageFlag const& flag);
    bool offerToPannersNow(zsp::OscMessage const& message, zsp::MessageFlag const& flag);
    // One panner's part: the direct and early panners take what a layout-settings change
    // prepared for them while its message runs (installLayout).
    bool offerToPanner(Pan& panner, zsp::OscMessage const& message, zsp::MessageFlag const& flag);

    void updateRecommendedEarlyGains();
    void deletePanners() noexcept;
    // Each position of a layout given by a message as the engine keeps it (AsKept, against the
    // default layout).
    void keepAsReported(zsp::Point3Array& layout) const;
    // True when the engine and its direct and early panners hold this layout already.
    bool layoutInUse(zsp::Point3Array const& layout) const;
    // The panners' part of the state (VortaZorvoVerbState.cpp).
    void appendPannerSettings(zsp::OscBundle& state) const;

    // ---- the panning type (VortaZorvoVerbPanning.cpp) ----
    class PanningChange;
    class WfsLoadChange;
    class LayoutChange;
    // A loudspeaker move ("/speakers/...", "/speaker/N/..." spelt out): the layout it makes
    // (from the layout the moves queued before it make), and the direct and early panners'
    // tables for it when the type keeps tables. Null (the message then runs at its turn, as
    // without audio) for a message that is no move or that the engine refuses (the layout
    // kept). A refused layout is found here and reported at its turn, the panners' layout and
    // tables left as they are: coincident loudspeakers change nothing (the moves after it
    // start from the layout before it); a layout the type cannot build tables for is stored
    // by the engine, as SetSpeakersPositions stores it.
    // `sent` is the message as it was sent, when the move is what it runs ("/set/speakers/...",
    // which the common vocabulary runs as "/speakers/..."): it is what runs at its turn when
    // the layout changed unforeseen, and what the refusal's line names; `message` then runs
    // silently at its turn where a message runs whole.
    std::unique_ptr<zsp::PreparedChange> prepareLayout(zsp::OscMessage const& message,
                                                       zsp::OscMessage const* sent = nullptr);
    // "/phantom/zenith", "/phantom/nadir", "/triangulation/mode" for the types whose tables they
    // shape: the direct and early panners given the change on the sending thread (re-triangulated
    // there); null when there is nothing to prepare (the message runs at its turn, as before).
    // `sent`: the message as it was sent, when it is "/set/<address>" and `message` the address.
    std::unique_ptr<zsp::PreparedChange> prepareLayoutSettings(zsp::OscMessage const& message,
                                                               zsp::OscMessage const* sent = nullptr);
    // "/reference/..." (offered to the panners, which re-localise the layout) for the types with
    // layout tables: the direct and early panners' tables for each re-localisation built on the
    // sending thread, taken in turn by their listener setters; null when there is nothing to
    // prepare (the message runs at its turn, as before).
    std::unique_ptr<zsp::PreparedChange> prepareReferenceMove(zsp::OscMessage const& message,
                                                              zsp::OscMessage const* sent = nullptr);
    // The change of a settings message or reference move (`sent` as above).
    std::unique_ptr<LayoutChange> makeSettingsChange(zsp::OscMessage const& message, zsp::OscMessage const* sent);
    // A settings change or reference move that the direct or early panner refuses where it is
    // prepared, for the reason given (empty: null, the message then runs in place at its turn):
    // at its turn the refusal is reported with the text made here, nothing else changes, and
    // the changes after it are prepared from the settings and listener before it.
    std::unique_ptr<zsp::PreparedChange> refusedHere(std::unique_ptr<LayoutChange> change, zsp::String const& reason);
    // Where a message runs as it arrives (not from the queue): throws the refusal a phantom,
    // triangulation or "/reference/..." message meets on panners built aside for the live
    // panners' layout, settings and listener, before the live ones are touched, as when the
    // message is prepared. Nothing for any other message.
    void refuseLayoutSettingsInPlace(zsp::OscMessage const& message) const;
    // "/export/triplets" for the types that triangulate: the file is written here, on the
    // sending thread, from a direct panner built for the layout, settings and listener the
    // changes queued so far leave; nothing is left for the audio thread. Null otherwise.
    std::unique_ptr<zsp::PreparedChange> prepareTripletsExport(zsp::OscMessage const& message);
    // The layout and the direct and early panners' layout settings the changes queued so far
    // make: the published ones, or those of the last change prepared while changes are in flight.
    void readRequestedLayout(zsp::Point3Array& layout, std::array<Pan::LayoutSettings, 2>& settings,
                             double& samplerate, unsigned int& blockSize) const;
    // The direct and early panners' listener the changes queued so far leave (published, or as
    // the last change prepared while changes are in flight left it).
    void readRequestedListener(zsp::Point3& position, zsp::Quaternion& orientation) const noexcept;
    // What a layout change is prepared from: the direct and early panners' layout settings, the
    // published rate and block size, and their listener, as the changes queued so far leave them.
    struct RequestedSetup
    {
        std::array<Pan::LayoutSettings, 2> settings;
        double samplerate = 0.0;
        unsigned int blockSize = 0;
        zsp::Point3 listener;
        zsp::Quaternion orientation = zsp::Quaternion::Identity();
    };
    // readRequestedLayout into `layout`, then readRequestedListener. Under layoutSenders.
    RequestedSetup readRequestedSetup(zsp::Point3Array& layout) const;
    // The same, as the live direct and early panners hold it (where a message runs in place).
    RequestedSetup livePannersSetup() const;
    // A layout's tables for the direct and early panners (null where the type keeps none: the
    // panners are then given the layout in place).
    struct LayoutTables
    {
        std::unique_ptr<Pan> direct;
        std::unique_ptr<Pan> early;
        // Refused by the type, and kept for the type a loaded state names next: no tables, the
        // panners go on with the layout they render until that type is built on it.
        bool keptForState = false;
    };
    // What a layout meets, where it runs in place and where a move is prepared alike: coincident
    // loudspeakers, or a layout the panners of `type` refuse, throw the refusal (the layout then
    // enters nothing: neither the state nor what the moves after it start from). Only while a
    // loaded state names another type is a layout that `type` refuses kept (keptForState).
    LayoutTables judgeLayout(Pan::Type const& type, zsp::Point3Array const& layout, RequestedSetup const& setup) const;
    // The one place a layout enters the engine's state, once judgeLayout took it: the direct and
    // early panners take its tables (or the layout in place; the tables they had are left in
    // `tables`), then the engine stores and publishes it; a layout kept for a loaded state's
    // type is stored alone.
    void acceptLayout(zsp::Point3Array const& layout, LayoutTables& tables);
    // Records what a prepared change leaves (layout, layout settings, listener) as what the
    // next changes are prepared from, and counts the change as in flight. Under layoutSenders.
    void recordRequested(zsp::Point3Array const& layout, std::array<Pan::LayoutSettings, 2> const& settings,
                         zsp::Point3 const& listener, zsp::Quaternion const& orientation, bool& counted);
    // The layout and the tables swapped in, the sources re-panned; for a refused layout, or
    // when the layout changed in a way the sending thread could not foresee, the message runs
    // here instead.
    void installLayout(LayoutChange& change) noexcept;
    // The layout and tables of the change swapped in, the sources re-panned (a panner that
    // cannot take the tables is given the layout in place; its refusal throws).
    void adoptPreparedLayout(LayoutChange& change);
    // A move refused where it was prepared, at its turn: reported; the layout, the panners and
    // the state stay as they are.
    void refuseLayout(LayoutChange const& change);
    // While a change runs its message whole: true, the prepared layout taken, when `message` is
    // that message and the layout is still the one it was prepared from.
    bool takePreparedLayout(zsp::OscMessage const& message);
    // Whether `message` is the one a layout change installing now runs whole.
    bool isInstallingLayoutOf(zsp::OscMessage const& message) const noexcept;
    LayoutChange* installingLayout = nullptr;
    // "/load" of a WFS set while the panning type is "wfs": the set is read here, on the
    // sending thread, and installed into the direct and early panners between blocks. Its notice
    // ("properly loaded") or refusal is posted here, for a message queued while audio runs and
    // for one run as it arrives alike (the latter installs the change at once); null for any
    // other message (and for an empty name, which loads nothing).
    std::unique_ptr<zsp::PreparedChange> prepareWfsLoad(zsp::OscMessage const& message);
    // Builds the three panners of a type for the published rate and block size and the
    // published layout, or `layout` when given (of the same size).
    std::unique_ptr<PanningChange> preparePanning(Pan::Type const& type, zsp::Point3Array const* layout = nullptr);
    // Swaps the change's panners in (its old ones stay in the change) and places the current
    // speakers and sources in them.
    void installPanning(PanningChange& change) noexcept;
    // The HRTF set of a "/hrtf" message (or, with `compensation`, the near-field compensation
    // set of "/nearfield/file"), read off the audio thread; the direct panner takes it between
    // blocks (the set it replaces stays in the change).
    class HrtfChange;
    std::unique_ptr<HrtfChange> prepareHrtf(zsp::String const& name, bool compensation = false);
    void installHrtf(HrtfChange& change) noexcept;
    // The source's direction in the direct panner and its pair in the early panner.
    void placeSourceInPanners(unsigned int index, zsp::Immediateness const& immediateness, bool force);
    void placeEarlyPair(zsp::Point3 const& position, zsp::Immediateness const& immediateness, bool force);
    // The pair around the source positioned last, at the early width of now ("/early/width").
    void placeEarlyPairAroundLastSource();
    // The source positioned last, which the early pair follows (the state places it last again).
    unsigned int lastPlacedSource = 0;
    // The early pair of a source at that position: rotated by plus and minus half the early width
    // (the cosines and sines kept while the width stays).
    void earlyPairOf(zsp::Point3 const& position, zsp::Point3& plus, zsp::Point3& minus) noexcept;
    struct EarlyPairRotation
    {
        double width = -1.0; // the early width they were computed for (it is never negative)
        double halfWidth = 0.0;
        double cosPlus = 1.0, sinPlus = 0.0, cosMinus = 1.0, sinMinus = 0.0;

        static EarlyPairRotation For(double width) noexcept;
        void Apply(zsp::Point3 const& position, zsp::Point3& plus, zsp::Point3& minus) const noexcept;
    };
    EarlyPairRotation earlyPairRotation;
    // Every source placed at once in a direct and an early panner that are not in use, as
    // installPanning places them in the panners it installs: off the audio thread.
    static void placeSourcesInNewPanners(Pan& direct, Pan& early, zsp::Point3Array const& positions,
                                         double earlyWidth, unsigned int lastPlaced);

    // While the audio thread runs the queue, a source move places the early pair only when the
    // early panner's rendering depends on the last move alone (LastSourceMoveWins): the pair
    // follows the source positioned last, so the placements of one run collapse into one, made
    // before any message that is not a source move ("/source/..." spelt out) and at the end of
    // the run. A moved flag keeps the skipping of an unchanged position exact: the pair is
    // recomputed when any held-back placement moved it, as the placements one by one would have.
    struct HeldEarlyPair
    {
        bool holding = false; // the audio thread is running the queue
        bool pending = false;
        zsp::Point3 plus;
        zsp::Point3 minus;
        bool plusMoved = false;
        bool minusMoved = false;
    };
    // "/source/N/..." without its first two words, where messages run.
    zsp::OscMessage sourceRest{zsp::OscAddressPattern("/")};
    // The coordinate format a three-part "/source/N/<format>" names (false: none), looked up
    // once for every message with the same third part.
    bool findSourceFormat(zsp::OscMessage const& message, zsp::Coordinates::Format& format);
    struct SourceFormatCache
    {
        bool valid = false;
        unsigned long hash = 0; // of the third part
        bool found = false;
        zsp::Coordinates::Format format = zsp::Coordinates::Format::Xyz;
    };
    SourceFormatCache sourceFormatCache;
    void holdEarlyPair(zsp::Point3 const& position) noexcept;
    void placeHeldEarlyPair() noexcept;
    HeldEarlyPair heldEarlyPair;
    // What a preparing thread reads of the audio thread's state: written where messages run,
    // read anywhere without a lock (a sequence counter: odd while a write is under way).
    struct PublishedSetup
    {
        std::atomic<std::uint32_t> sequence{0};
        std::atomic<std::uint32_t> numSpeakers{0};
        std::array<std::atomic<double>, 3 * MaximumSpeakers> layout{};
        std::atomic<double> samplerate{44100.0};
        std::atomic<std::uint32_t> blockSize{512};
        // The direct and early panners' layout settings (phantoms, triangulation), packed.
        std::array<std::atomic<std::uint32_t>, 2> layoutSettings{};
        // The panners' listener ("/reference/..." offered to them moves it): position, then
        // orientation x, y, z, w. Stored one by one: a torn read only costs a preparation (the
        // adoption compares the listener exactly and the move then runs in place).
        std::array<std::atomic<double>, 7> listener{0.0, 0.0, 0.0, 0.0, 0.0, 0.0, 1.0};
        // The source positions and the early width, under a sequence of their own (moves come
        // far more often than layouts).
        std::atomic<std::uint32_t> sourcesSequence{0};
        std::array<std::atomic<double>, 3 * MaximumSources> sources{};
        std::atomic<double> earlyWidth{30.0};
        std::atomic<std::uint32_t> lastPlacedSource{0};
    };
    void publishSetup() noexcept;
    void publishLayoutSettings() noexcept;
    Pan::LayoutSettings readPublishedLayoutSettings(Pan::SubType const& role) const noexcept;
    void readPublishedSetup(zsp::Point3Array& layout, double& samplerate, unsigned int& blockSize) const;
    // Where messages run, after a source moves or the early width changes.
    void publishSources(unsigned int index) noexcept;
    void publishEarlyWidth() noexcept;
    // The positions of every source and the early width, as the published state holds them.
    void readPublishedSources(zsp::Point3Array& positions, double& width, unsigned int& lastPlaced) const;
    PublishedSetup published;
    // The last type asked for (prepared or installed), so that a repeated name is recognised
    // before the change it repeats is installed.
    std::atomic<std::int32_t> requestedPanningType{static_cast<std::int32_t>(Pan::Type::Vbap)};
    // The types that the states being loaded name, one bit per Pan::Type (0: none; see
    // BeginLoadedState, which arranges each state a preset loads); read where their messages
    // run or are prepared.
    std::atomic<std::uint64_t> loadedStateTypes{0};
    static void arrangeLoadedState(zsp::OscBundle& state, std::uint64_t& types);
    // Whether a layout that `type` refuses is kept for the loaded state's own type.
    bool keptForLoadedState(Pan::Type const& type) const noexcept;
    // Where the type a layout was kept for refuses it: the layout the panners play becomes the
    // engine's again (stored and published), so that the state reports what plays.
    void dropLayoutNotPlayed() noexcept;
    // The sending threads' side of the loudspeaker moves and layout-settings changes: the
    // layout the last prepared change makes, used while changes are prepared and not yet
    // installed (the published layout does not show them yet).
    std::mutex layoutSenders;
    zsp::Point3Array requestedLayout;
    // The direct and early panners' layout settings after the last prepared change.
    std::array<Pan::LayoutSettings, 2> requestedSettings{};
    // Their listener after it (new panners start at the origin).
    zsp::Point3 requestedListenerPosition;
    zsp::Quaternion requestedListenerOrientation = zsp::Quaternion::Identity();
    std::atomic<std::uint32_t> layoutChangesInFlight{0};
    std::atomic<unsigned int> sourcesRendered{0};

    unsigned int const numInternals;
    double roomOffset = 0.0; // ms

    zsp::HLShelf::Parameters directParameters;
    zsp::HLShelf::Parameters roomParameters;
    // The time structure and decay time of a new engine (ms, s). A message that carries one as
    // its 32-bit float sets it exactly (DefaultWhereSentAsFloat): "/early/min 22.22" sets 22.22.
    static constexpr double kDefaultEarlyStart = 22.22;
    static constexpr double kDefaultEarlyEnd = 39.71;
    static constexpr double kDefaultClusterStart = 42.47;
    static constexpr double kDefaultClusterEnd = 105.64;
    static constexpr double kDefaultReverberationTime = 1.995;
    static constexpr double kDefaultLateStart = 95.37;
    static constexpr double kDefaultModalDensity = 0.86;
    static constexpr double kDefaultDistribution = 0.5;
    double earlyStart = kDefaultEarlyStart; // ms
    double earlyEnd = kDefaultEarlyEnd;     // ms
    double earlyDistribution = kDefaultDistribution;
    double earlyWidth = 30.0; // degrees between the two virtual sources of the early pair
    double earlyShape = 0.5;
    zsp::HLShelf::Parameters earlyParameters;
    double clusterStart = kDefaultClusterStart; // ms
    double clusterEnd = kDefaultClusterEnd;     // ms
    double clusterDistribution = kDefaultDistribution;
    zsp::HLShelf::Parameters clusterParameters;
    double reverberationTime = kDefaultReverberationTime; // s
    double lateStart = kDefaultLateStart;                 // ms
    double modalDensity = kDefaultModalDensity;
    double lateGainDb = 0.0;
    double relativeDecayLow = 1.0;
    double relativeDecayMedium = 1.0;
    double relativeDecayHigh = 0.5;
    double lowCrossover = 250.0;   // Hz
    double highCrossover = 8000.0; // Hz
    bool airAbsorption = true;

    Early early;
    Cluster cluster;
    Reverb late;

    // Passes the panners' console posts (an HRTF set loaded, a rate warning) on as the engine's.
    struct PannerPosts : zsp::MaxConsoleNotifier::Listener
    {
        explicit PannerPosts(ZorvoVerb& engine_) : engine(engine_) {}
        void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
                  zsp::String const& text) override
        {
            engine.Send(kind, text);
        }
        ZorvoVerb& engine;
    };
    PannerPosts pannerPosts{*this};

    std::unique_ptr<Pan> directPanner;
    std::unique_ptr<Pan> earlyPanner;
    std::unique_ptr<Pan> diffusePanner;

    zsp::MultiFadedHLShelf directFilter;
    zsp::MultiFadedHLShelf roomFilter;
    zsp::MultiFadedHLShelf earlyFilter;
    zsp::MultiFadedHLShelf clusterFilter;

    zsp::Ramp directGain;
    zsp::Ramp earlyGain;
    zsp::Ramp clusterGain;
    zsp::Ramp lateGain;

    zsp::AudioBuffer<float> directBuffer;
    zsp::AudioBuffer<float> roomSend;
    zsp::AudioBuffer<float> earlyPair;
    zsp::AudioBuffer<float> tailBuffer;
    zsp::AudioBuffer<float> earlyOutput;
    zsp::AudioBuffer<float> clusterOutput;
    zsp::AudioBuffer<float> lateOutput;

    Delgen earlyDelays;
    Delgen clusterDelays;
    Delgen lateDelays;

    bool configured = false;

    std::vector<zsp::Ramp> directDistanceGains;
    std::vector<zsp::Ramp> roomSendDistanceGains;
    zsp::Point3Array sourcePositions;
    zsp::Point3Array speakerPositions;
    // A configured engine's first source positions and layout (read by the sending threads too:
    // set once, before any message).
    zsp::Point3Array defaultSourcePositions;
    // The floats "/dump" writes for each of them (a move compares its own with them).
    std::vector<std::array<float, 3>> defaultSourceFloats;
    zsp::Point3Array defaultLayout;
    zsp::Vector<double> earlyGains;
    // The delays being recomputed (early, cluster or late) or read from a list message, and the
    // numbers and positions of a "/sources/..." message: kept so that no list is allocated.
    zsp::Vector<double> delayScratch;
    zsp::Vector<double> sourceValuesScratch;
    zsp::Point3Array sourcesScratch;
    // The layout a loudspeaker message run in place moves (sized when the engine is configured).
    zsp::Point3Array speakersScratch;
    // "/panning/type" without one name: the reason, made with the engine.
    zsp::String panningTypeUsage;
};

} // namespace Vorta
