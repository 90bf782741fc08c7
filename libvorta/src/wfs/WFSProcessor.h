// Wave-field synthesis onto a linear loudspeaker array from precomputed data: N source channels
// in, one channel per loudspeaker out. Each source takes the delays and gains of the grid point
// of a WFS filter set nearest to its (x, y) position, optionally followed by per-speaker FIRs of
// a directivity set. Nothing is computed here beyond the lookup and the mixing.
//
// Threads: Process runs on the audio thread and allocates nothing. Sets are read from SDIF files
// off the audio thread (PrepareLoad, or prepareChange while audio runs) and swapped in between
// blocks (InstallLoad); what they replace is released off the audio thread. With audio stopped,
// the loading messages read and install at once on the calling thread.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "files/ZspFile.h"
#include "geometry/ZspPoint3.h"
#include "wfs/WFSFilterIndex.h"
#include "wfs/WFSSdifParser.h"
#include "wfs/WFSSourceBlocks.h"

#include <chrono>
#include <memory>
#include <vector>

namespace wfs
{

class WFSProcessor : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // A set read and indexed off the audio thread, waiting to be installed between blocks. After
    // installing, it holds what it replaced (released with it, off the audio thread).
    struct PreparedLoad
    {
        enum class Kind
        {
            Filters,
            Directivity
        };
        Kind kind = Kind::Filters;
        zsp::String path;
        // Null when the set's speaker count did not match: installing leaves the processor
        // without a set of that kind.
        std::shared_ptr<WfsFilterSet const> filters;
        std::shared_ptr<WfsDirectivitySet const> directivity;
        std::unique_ptr<FilterIndex> index;
        zsp::Vector<double> scratch; // one directivity filter
        double maxDelay = 0.0;       // ms, the filter set's longest delay
        // What installing would otherwise allocate, made by PrepareStages for a processor of
        // that many sources at a rate and block size; what they replace comes back here. For a
        // directivity set, each source's FIRs of the set's length; for a filter set whose
        // delays go beyond the lines' initial maximum, each source's delay-line storage for its
        // longest delay (the gliding line's, then the cross-fading line's).
        std::vector<std::unique_ptr<zsp::MultiFirXfadingTaps>> firs;
        std::vector<zsp::Vector<float>> rings;
        // The console texts of the load: the success notice, or the speaker-count error.
        zsp::String notice;
        zsp::String error;
        unsigned long errorLine = 0;
    };

    WFSProcessor(unsigned int numSources, unsigned int numSpeakers);
    ~WFSProcessor() override;

    unsigned int GetNumSources() const noexcept { return GetNumInputs(); }
    unsigned int GetNumSpeakers() const noexcept { return GetNumOutputs(); }

    // ---- settings forwarded to every source's delay-gain block ----
    void SetRampTime(Milliseconds const& time);
    void SetDelayScaling(double percent);
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& mode);
    void SetInterpolationTime(Milliseconds const& time);
    void SetDelayMode(zsp::GenericTapOut::Mode const& mode);
    // The first source's values; the blocks' defaults without any source.
    Milliseconds GetRampTime() const;
    Milliseconds GetInterpolationTime() const;
    zsp::Delay::InterpolationMode GetInterpolationMode() const;
    zsp::GenericTapOut::Mode GetDelayMode() const;

    // index below the number of sources (not checked).
    void SetSourcePosition(unsigned int index, zsp::Point3 const& position, bool force,
                           zsp::Immediateness const& immediateness);

    // ---- loading (the calling thread: DSP off, or the processor's message thread) ----
    // Throws NoSuchFile, "File "… " is not a valid SDIF file", "Unexpected data type while
    // loading file "… and the loaders' errors; the speaker-count error after dropping the set.
    bool LoadFromFile(zsp::File const& file);
    void loadWFSFiltersFromFile(zsp::File const& file);
    void loadDirectivityFiltersFromFile(zsp::File const& file);

    // Any thread, does not touch the processor's state: reads and indexes the set. Throws what
    // the loads above throw, except the speaker-count error, which is returned in the load.
    // Kind: the file's own type (LoadFromFile's checks) when `kind` is null.
    std::unique_ptr<PreparedLoad> PrepareLoad(zsp::File const& file, PreparedLoad::Kind const* kind) const
    {
        return PrepareLoadFor(GetNumSpeakers(), file, kind);
    }
    // The same for a processor of that many speakers.
    static std::unique_ptr<PreparedLoad> PrepareLoadFor(unsigned int numSpeakers, zsp::File const& file,
                                                        PreparedLoad::Kind const* kind);
    // A second load of the same set for another processor: the set is shared, the index rebuilt
    // (the stages are not: PrepareStages for that processor).
    static std::unique_ptr<PreparedLoad> ShareLoad(PreparedLoad const& load);
    // Any thread: the FIRs or delay-line storage that installing the load into a processor of
    // that many sources and speakers, at that rate and block size, would allocate (see
    // PreparedLoad). Nothing for a load without a set.
    static void PrepareStages(PreparedLoad& load, unsigned int numSources, unsigned int numSpeakers,
                              double samplerate, unsigned int blockSize);
    // Who places the sources once a set is installed: the processor, at the origin (forced and
    // ramped), or its caller, which places every source itself right after (a panner, with its
    // sources' positions): the delay-gain blocks then wait for that placement, which is what
    // they would take after the origin's (its delays and gains replace those of the origin's
    // before any block runs), and so do the work once.
    enum class Placement
    {
        AtOrigin,
        ByCaller
    };
    // The processor's message thread, between blocks: swaps the set in and places the sources.
    // Directivity FIRs of another length and delay lines that grow take the load's prepared
    // stages, keeping their signal (the FIRs glide from their taps, the delayed copies
    // cross-fade from the samples the lines held), and allocate nothing; without prepared stages
    // that fit they are resized in place (allocating; a line grown beyond its storage restarts
    // silent).
    void InstallLoad(PreparedLoad& load, Placement placement = Placement::AtOrigin);

    // ---- what the blocks read ----
    WfsFilterSet const* GetFilterSet() const noexcept { return filterSet.get(); }
    WfsDirectivitySet const* GetDirectivitySet() const noexcept { return directivitySet.get(); }
    FilterIndex const& GetFilterIndex() const noexcept { return *filterIndex; }
    FilterIndex const& GetDirectivityIndex() const noexcept { return *directivityIndex; }
    // Scratch of one directivity filter for the blocks' filter updates (message thread only).
    zsp::Vector<double>& GetDirectivityScratch() const noexcept { return directivityScratch; }

    DelayGainProcessing& GetDelayGainBlock(unsigned int index) noexcept { return *delayGainBlocks[index]; }
    DelayGainProcessing const& GetDelayGainBlock(unsigned int index) const noexcept { return *delayGainBlocks[index]; }
    DirectivityProcessing& GetDirectivityBlock(unsigned int index) noexcept { return *directivityBlocks[index]; }
    DirectivityProcessing const& GetDirectivityBlock(unsigned int index) const noexcept
    {
        return *directivityBlocks[index];
    }

    // "/anchor/number", then per grid point "/anchor/<k>/xyz", "/visible" and "/label/visible".
    zsp::OscBundle GetVirtualGridAsOscBundle() const;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    zsp::String GetInletDescription(int index, zsp::PatchCordType const& cord) const override;
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::MaxMspDocumentation GetMaxMspDocumentation() const override;

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    zsp::OscDocumentation getOscDocumentation() const override;
    zsp::OscBundle getCurrentStateAsOscBundle() const override;
    // "/load", "/filters/file" and "/directivity/file" with a name: read here, installed later.
    std::unique_ptr<zsp::PreparedChange> prepareChange(zsp::OscMessage const& message,
                                                       zsp::MessageFlag const& flag) override;

private:
    class LoadChange;

    // Reads and installs at once; posts the notice, throws the speaker-count error.
    void loadNow(zsp::File const& file, PreparedLoad::Kind const* kind);
    void notifyObservers(unsigned int index);
    // Renders frames [offset, offset + n) of every active source.
    void render(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs,
                unsigned long offset, unsigned long n);

    std::shared_ptr<WfsFilterSet const> filterSet;
    std::unique_ptr<FilterIndex> filterIndex;
    std::unique_ptr<FilterIndex> directivityIndex;
    zsp::Vector<DirectivityProcessing*> directivityBlocks; // owned
    zsp::Vector<DelayGainProcessing*> delayGainBlocks;     // owned
    std::shared_ptr<WfsDirectivitySet const> directivitySet;
    zsp::AudioBuffer<float> work;
    zsp::AudioBufferReference<float> inputView;
    zsp::AudioBufferReference<float> workView;
    zsp::AudioBufferReference<float> outputView;
    mutable zsp::Vector<double> directivityScratch;
    // The fade workspace of every source's cross-fading taps (sources render one at a time): the
    // fades of sources moved together compute their weights once.
    zsp::CrossFadingTapOut::Workspace fadeWorkspace;
};

} // namespace wfs
