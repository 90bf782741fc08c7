/*
 * Renders wave-field synthesis. Each source passes through a delay and gain block and, while a
 * directivity set is loaded, through a filter block; the results are summed into the loudspeaker
 * outputs. Sets are read into a PreparedLoad and InstallLoad swaps them in with their
 * nearest-point index, so the former ones leave with the load and are freed with it. Process cuts
 * a host block into chunks that fit the shared work buffers, and render handles one chunk, source
 * by source.
 */
#include "wfs/WFSProcessor.h"

#include "common/ZspExceptions.h"
#include "files/ZspOutsideFile.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "geometry/ZspPoint3Array.h"
#include "math/ZspArray.h"
#include "osc/ZspOscIndexMatching.h"
#include "sdif/ZspSdifUtils.h"

#include <algorithm>
#include <exception>
#include <utility>

namespace wfs
{

namespace
{

// Size of the work buffers until setMaxBlockSize gives them the real block size.
constexpr unsigned long kProcessorWorkFrames = 512;
// Added to a set's longest delay (ms) when the lines are made long enough for it: the taps'
// conversions to samples and back never find a delay beyond the maximum.
constexpr double kDelayHeadroom = 1e-6;
char const* const kWfsProcessorSource = "WFSProcessor";

zsp::SourceLineInfo wfsProcessorLine(unsigned long line) { return zsp::SourceLineInfo(kWfsProcessorSource, line); }

zsp::String quotedWfsPath(zsp::File const& file) { return file.GetFullPathName().Quoted('"'); }

// "/speaker/number" and "/source/number": one argument holding a whole number from 0 up.
bool readWfsCount(zsp::OscMessage const& m, double& value) noexcept
{
    if (m.GetNumArguments() != 1)
        return false;
    zsp::OscArgument const& a = m.GetArgument(0);
    switch (a.GetType())
    {
    case 'i': value = a.GetInt32(); return a.GetInt32() >= 0;
    case 'h': value = static_cast<double>(a.GetInt64()); return a.GetInt64() >= 0;
    case 'f':
    case 'd':
        value = a.GetValueAsDouble();
        // isfinite is needed beside the floor test, as infinity equals its own floor. The value is
        // written even when the result is false, so callers read it only after true.
        return std::isfinite(value) && value >= 0.0 && value == std::floor(value);
    default: return false;
    }
}

bool hasOneWfsString(zsp::OscMessage const& m) noexcept
{
    return m.GetNumArguments() == 1 && m.GetArgument(0).GetType() == 's';
}

} // namespace

// The installing half of a load read on the receiving thread.
class WFSProcessor::LoadChange : public zsp::PreparedChange
{
public:
    LoadChange(WFSProcessor& processor_, std::unique_ptr<PreparedLoad> load_)
        : processor(processor_), load(std::move(load_))
    {
    }
    void Install() override
    {
        try
        {
            processor.InstallLoad(*load);
        }
        catch (std::exception const& e)
        {
            // A failure while installing is reported as a message and does not leave Install as an
            // exception.
            processor.SendFailure(e);
        }
    }

private:
    // Held by reference, so the processor must outlive the change. The load stays a member after
    // installing because the swapped-out set, index and scratch buffer then live in it; they are
    // released when this object is destroyed.
    WFSProcessor& processor;
    std::unique_ptr<PreparedLoad> load;
};

WFSProcessor::WFSProcessor(unsigned int numSources, unsigned int numSpeakers)
    : zsp::AudioProcessorWithOscInAudioInterrupt(numSources, numSpeakers),
      filterIndex(std::make_unique<FilterIndex>()), directivityIndex(std::make_unique<FilterIndex>()),
      work(numSpeakers, kProcessorWorkFrames)
{
    // These three are views: their channels are pointed at the host's buffers or at work in
    // render, which also sets their length for each chunk.
    inputView.Resize(1, 0);
    workView.Resize(numSpeakers, 0);
    outputView.Resize(numSpeakers, 0);
    fadeWorkspace.SetCapacity(kProcessorWorkFrames);
    // Blocks are stored from 0 but numbered from 1, as in the OSC addresses: the block at position
    // 0 serves source 1.
    for (unsigned int i = 0; i < numSources; ++i)
    {
        directivityBlocks.PushBack(new DirectivityProcessing(*this, i + 1));
        addSubProcessor(directivityBlocks.Last());
        delayGainBlocks.PushBack(new DelayGainProcessing(*this, i + 1));
        addSubProcessor(delayGainBlocks.Last());
        // One cross-fade workspace serves every source. That holds only because render takes the
        // sources one after another; rendering them in parallel would need a workspace for each.
        delayGainBlocks.Last()->GetTapOut().GetCrossFadingTaps().ShareWorkspace(&fadeWorkspace);
    }
}

WFSProcessor::~WFSProcessor()
{
    // The vectors hold plain pointers, so the blocks made in the constructor have to be deleted
    // here.
    for (DirectivityProcessing* b : directivityBlocks)
        delete b;
    for (DelayGainProcessing* b : delayGainBlocks)
        delete b;
}

// ---- settings ----

void WFSProcessor::SetRampTime(Milliseconds const& time)
{
    // A NaN or infinite time is ignored and the blocks keep their current one.
    if (!std::isfinite(time.count()))
        return;
    for (DelayGainProcessing* b : delayGainBlocks)
        b->SetRampTime(time);
}

void WFSProcessor::SetDelayScaling(double percent)
{
    for (DelayGainProcessing* b : delayGainBlocks)
        b->SetDelayScaling(percent);
}

void WFSProcessor::SetInterpolationMode(zsp::Delay::InterpolationMode const& mode)
{
    for (DelayGainProcessing* b : delayGainBlocks)
        b->GetTapOut().SetInterpolationMode(mode);
}

void WFSProcessor::SetInterpolationTime(Milliseconds const& time)
{
    // Checked before the lower limit is applied: std::max(NaN, 0.0) returns the NaN and would also
    // let infinity through. Negative times become 0.
    if (!std::isfinite(time.count()))
        return;
    for (DelayGainProcessing* b : delayGainBlocks)
        b->GetTapOut().SetCrossFadeTime(zsp::GenericTapOut::Milliseconds(std::max(time.count(), 0.0)));
}

void WFSProcessor::SetDelayMode(zsp::GenericTapOut::Mode const& mode)
{
    for (DelayGainProcessing* b : delayGainBlocks)
        b->GetTapOut().SetMode(mode);
}

WFSProcessor::Milliseconds WFSProcessor::GetRampTime() const
{
    // The setters above give every block the same value, so the first block answers for the
    // processor, though a message to a single source may make others differ. Without sources the
    // default is returned. The three getters below follow the same rule.
    return delayGainBlocks.IsEmpty() ? Milliseconds(DelayGainProcessing::DefaultRampTime)
                                     : delayGainBlocks[0]->GetRampTime();
}

WFSProcessor::Milliseconds WFSProcessor::GetInterpolationTime() const
{
    return delayGainBlocks.IsEmpty() ? Milliseconds(DelayGainProcessing::DefaultDelayInterpolationTime)
                                     : Milliseconds(delayGainBlocks[0]->GetTapOut().GetInterpolationTime().count());
}

zsp::Delay::InterpolationMode WFSProcessor::GetInterpolationMode() const
{
    return delayGainBlocks.IsEmpty() ? DelayGainProcessing::DefaultDelayInterpolationMode
                                     : delayGainBlocks[0]->GetTapOut().GetInterpolationMode();
}

zsp::GenericTapOut::Mode WFSProcessor::GetDelayMode() const
{
    return delayGainBlocks.IsEmpty() ? DelayGainProcessing::DefaultDelayMode : delayGainBlocks[0]->GetTapOut().GetMode();
}

void WFSProcessor::SetSourcePosition(unsigned int index, zsp::Point3 const& position, bool force,
                                     zsp::Immediateness const& immediateness)
{
    WakeInlet(index); // its delays and gains change: a silent source renders the change
    delayGainBlocks[index]->SetSourcePosition(position, force, immediateness);
    directivityBlocks[index]->SetSourcePosition(position, force);
    // Comes last, so that the gains and delays sent are those the source has just taken.
    if (HasObserver())
        notifyObservers(index);
}

// ---- loading ----

std::unique_ptr<WFSProcessor::PreparedLoad> WFSProcessor::PrepareLoadFor(unsigned int numSpeakers,
                                                                          zsp::File const& file,
                                                                          PreparedLoad::Kind const* kind)
{
    using Kind = PreparedLoad::Kind;
    // Reads a set using nothing but the arguments, so the running processor is not touched. With a
    // null kind the file's content decides what it is. An unreadable file throws, but a wrong
    // loudspeaker count does not: the load is returned with an error text and without a set, and
    // installing it then removes the current set of that kind.
    auto load = std::make_unique<PreparedLoad>();
    zsp::String const quoted = quotedWfsPath(file);
    // A fifo, a device, a folder or a set beyond the limit is refused, naming its fault, before the
    // SDIF library reads a byte (its own opens go through the gate too).
    if (!file.Exists())
        throw zsp::exceptions::NoSuchFile(file, wfsProcessorLine(163));
    zsp::CheckOutsideFile(file, outside::formats::WfsSet);
    if (kind != nullptr)
        load->kind = *kind;
    else
    {
        if (!zsp::SdifUtils::IsValidSdifFile(file))
            throw zsp::Exception("File " + quoted + " is not a valid SDIF file", wfsProcessorLine(168), true, false);
        // Filters are looked for first, so a file holding both kinds of data is loaded as a filter
        // set.
        if (WfsSdifParser::ContainsThisTypeOfData(file, DataType::WfsFilters))
            load->kind = Kind::Filters;
        else if (WfsSdifParser::ContainsThisTypeOfData(file, DataType::WfsDirectivityFilters))
            load->kind = Kind::Directivity;
        else
            throw zsp::Exception("Unexpected data type while loading file " + quoted, wfsProcessorLine(181), true, false);
    }
    load->path = file.GetFullPathName();
    load->index = std::make_unique<FilterIndex>();
    unsigned int speakers = 0;
    if (load->kind == Kind::Filters)
    {
        auto set = std::make_shared<WfsFilterSet const>(file);
        speakers = set->GetNumSpeakers();
        if (speakers == numSpeakers)
        {
            load->index->SetVirtualSourcesPositions(set->GetPositions());
            // The longest delay over every grid point and loudspeaker, in milliseconds.
            // InstallLoad needs it to lengthen the delay lines before any source takes a delay
            // from the set.
            for (WfsFilterPoint const& point : set->GetPoints())
                for (double const d : point.delays)
                    load->maxDelay = std::max(load->maxDelay, d);
            load->filters = std::move(set);
        }
        load->errorLine = 200;
    }
    else
    {
        auto set = std::make_shared<WfsDirectivitySet const>(file);
        speakers = set->GetNumSpeakers();
        if (speakers == numSpeakers)
        {
            load->index->SetVirtualSourcesPositions(set->GetPositions());
            // Sized here so that InstallLoad only has to swap the storage in.
            load->scratch.Resize(set->GetFiltersLength());
            load->directivity = std::move(set);
        }
        load->errorLine = 232;
    }
    if (speakers == numSpeakers)
        load->notice = "file " + quoted + " properly loaded";
    else
        load->error = "invalid number of speakers in file " + quoted;
    return load;
}

std::unique_ptr<WFSProcessor::PreparedLoad> WFSProcessor::ShareLoad(PreparedLoad const& load)
{
    // Makes a second load from one that has been read, without reading the file again. The sets
    // are constant and can be shared, but the index and the scratch buffer are swapped away by
    // InstallLoad, so each load needs its own. Filter banks and rings are not copied:
    // PrepareStages makes them for one processor's source count, sample rate and block size.
    auto copy = std::make_unique<PreparedLoad>();
    copy->kind = load.kind;
    copy->path = load.path;
    copy->filters = load.filters;
    copy->directivity = load.directivity;
    copy->index = std::make_unique<FilterIndex>();
    if (load.filters != nullptr)
        copy->index->SetVirtualSourcesPositions(load.filters->GetPositions());
    if (load.directivity != nullptr)
        copy->index->SetVirtualSourcesPositions(load.directivity->GetPositions());
    copy->scratch = load.scratch;
    copy->maxDelay = load.maxDelay;
    copy->notice = load.notice;
    copy->error = load.error;
    copy->errorLine = load.errorLine;
    return copy;
}

void WFSProcessor::PrepareStages(PreparedLoad& load, unsigned int numSources, unsigned int numSpeakers,
                                 double samplerate, unsigned int blockSize)
{
    // Allocates ahead what InstallLoad would otherwise have to allocate while installing: one
    // filter bank for each source, in source order.
    if (load.directivity != nullptr)
        for (unsigned int i = 0; i < numSources; ++i)
            load.firs.push_back(DirectivityProcessing::MakeFilters(numSpeakers, load.directivity->GetFiltersLength(),
                                                                   samplerate, blockSize));
    // The lines start with room for InitialMaxDelay; a set within it grows none.
    if (load.filters != nullptr && load.maxDelay > DelayGainProcessing::InitialMaxDelay)
    {
        std::uint64_t const ring =
            zsp::Delay::RingSizeFor(zsp::Delay::Milliseconds(load.maxDelay + kDelayHeadroom), samplerate);
        // Two rings for each source, in the order InstallLoad takes them: source i gets rings 2i
        // and 2i + 1, so three sources need six.
        for (unsigned int i = 0; i < 2 * numSources; ++i)
            load.rings.push_back(zsp::Delay::MakeRingStorage(ring));
    }
}

void WFSProcessor::InstallLoad(PreparedLoad& load, Placement placement)
{
    zsp::Point3 const origin(0.0, 0.0, 0.0);
    if (load.kind == PreparedLoad::Kind::Filters)
    {
        double const maxDelay = load.maxDelay;
        // Swapping frees nothing here: the old set and index move into the load and live as long
        // as the caller keeps it.
        filterSet.swap(load.filters);
        filterIndex.swap(load.index);
        // A grid point number has meaning only within one set, so it is reset in each block before
        // positions are applied again. This comes before the early return because it is needed
        // when the set is removed, too.
        for (DelayGainProcessing* b : delayGainBlocks)
            b->ResetGridPoint();
        // No set means the file had the wrong number of loudspeakers. The processor is then left
        // without filters, and no source is placed.
        if (filterSet == nullptr)
            return;
        // The lines made long enough before the sources take the set's delays (which would
        // otherwise grow them in place); a source's delays are scaled as it takes them.
        zsp::Vector<float> none;
        for (unsigned int i = 0; i < GetNumSources(); ++i)
        {
            DelayGainProcessing& b = *delayGainBlocks[i];
            // A load that did not go through PrepareStages, such as one from loadNow, has no
            // rings; so has a set whose delays fit the initial lines. RaiseMaxDelay is then given
            // empty vectors.
            bool const prepared = load.rings.size() >= 2 * std::size_t(GetNumSources());
            // Each source scales delays by its own percentage: a longest delay of 200 ms at 50
            // percent needs 100 ms plus the headroom.
            DelayGainProcessing::Milliseconds const longest(maxDelay * (b.GetDelayScaling() / 100.0) +
                                                            kDelayHeadroom);
            b.RaiseMaxDelay(longest, prepared ? load.rings[2 * i] : none, prepared ? load.rings[2 * i + 1] : none);
        }
    }
    else
    {
        directivitySet.swap(load.directivity);
        directivityIndex.swap(load.index);
        directivityScratch.GetStorage().swap(load.scratch.GetStorage());
        for (DirectivityProcessing* b : directivityBlocks)
            b->ResetGridPoint();
        if (directivitySet == nullptr)
            return;
        unsigned int const length = directivitySet->GetFiltersLength();
        for (unsigned int i = 0; i < GetNumSources(); ++i)
        {
            DirectivityProcessing& b = *directivityBlocks[i];
            // A block whose filters already have the new length keeps them, and its prepared bank
            // stays unused in the load.
            if (b.GetFiltersLength() == length)
                continue;
            // A prepared bank is taken only if it exists, has channels and matches the new length.
            // If one of these fails, or the block does not take it, SetFiltersLength below changes
            // the length in place.
            if (i < load.firs.size() && load.firs[i] != nullptr &&
                load.firs[i]->GetNumChannels() > 0 && load.firs[i]->GetChannel(0).GetNumCoefficients() == length &&
                b.TakeFilters(load.firs[i]))
                continue;
            b.SetFiltersLength(length);
        }
    }
    for (unsigned int i = 0; i < GetNumSources(); ++i)
    {
        // AtOrigin goes through the processor's own SetSourcePosition, which also wakes the inlet
        // and informs observers. Otherwise only the directivity block is given the origin.
        if (placement == Placement::AtOrigin)
            SetSourcePosition(i, origin, true, zsp::Immediateness::Ramped);
        else
            directivityBlocks[i]->SetSourcePosition(origin, true);
    }
}

void WFSProcessor::loadNow(zsp::File const& file, PreparedLoad::Kind const* kind)
{
    // The order matters. If reading throws, nothing has been installed and the current set stays.
    // A wrong loudspeaker count is installed first and thrown afterwards, so the old set of that
    // kind is gone by the time the caller sees the error.
    std::unique_ptr<PreparedLoad> load = PrepareLoad(file, kind);
    InstallLoad(*load);
    if (!load->error.IsEmpty())
        throw zsp::Exception(load->error, wfsProcessorLine(load->errorLine), true, false);
    SendMessage(load->notice);
}

bool WFSProcessor::LoadFromFile(zsp::File const& file)
{
    loadNow(file, nullptr);
    return true;
}

void WFSProcessor::loadWFSFiltersFromFile(zsp::File const& file)
{
    PreparedLoad::Kind const kind = PreparedLoad::Kind::Filters;
    loadNow(file, &kind);
}

void WFSProcessor::loadDirectivityFiltersFromFile(zsp::File const& file)
{
    PreparedLoad::Kind const kind = PreparedLoad::Kind::Directivity;
    loadNow(file, &kind);
}

std::unique_ptr<zsp::PreparedChange> WFSProcessor::prepareChange(zsp::OscMessage const& message,
                                                                 zsp::MessageFlag const& /*flag*/)
{
    // Null means there is nothing to prepare: the message is not one of the three load addresses
    // or does not hold exactly one string.
    if (!hasOneWfsString(message))
        return nullptr;
    PreparedLoad::Kind kind = PreparedLoad::Kind::Filters;
    // Stays null for "/load", where the file's content decides the kind. Otherwise it points to
    // the local variable above, which is enough because it is used only during PrepareLoad.
    PreparedLoad::Kind const* chosen = nullptr;
    if (message.PatternMatches("/filters/file"))
        chosen = &kind;
    else if (message.PatternMatches("/directivity/file"))
    {
        kind = PreparedLoad::Kind::Directivity;
        chosen = &kind;
    }
    else if (!message.PatternMatches("/load"))
        return nullptr;
    zsp::File const file = zsp::File::LoadFilenameFromMaxMsp(message.GetArgument(0).GetValueAsString());
    std::unique_ptr<PreparedLoad> load = PrepareLoad(file, chosen);
    // The banks and rings are made for the source count, sample rate and block size of this
    // moment.
    PrepareStages(*load, GetNumSources(), GetNumSpeakers(), GetSamplerate(), GetMaxBlockSize());
    // A set of another speaker count still replaces the current one (the processor is left
    // without a set of that kind); its error is reported now.
    if (!load->error.IsEmpty())
        handleException(zsp::Exception(load->error, wfsProcessorLine(load->errorLine), true, false), message,
                        {zsp::MaxConsoleNotifier::Notification::kError});
    else
        SendMessage(load->notice);
    return std::make_unique<LoadChange>(*this, std::move(load));
}

// ---- processing ----

WFSProcessor::Milliseconds WFSProcessor::GetSettlingTime() const noexcept
{
    // Sources run side by side, so the longest time of each stage counts; the two stages follow
    // one another, so their times add. Delay stages of 30 and 80 ms with filters of 10 and 5 ms
    // give 90 ms, an upper bound for either source.
    Milliseconds longest(0.0);
    for (DelayGainProcessing const* b : delayGainBlocks)
        longest = std::max(longest, Milliseconds(b->GetSettlingTime()));
    Milliseconds filters(0.0);
    for (DirectivityProcessing const* b : directivityBlocks)
        filters = std::max(filters, Milliseconds(b->GetSettlingTime()));
    return longest + filters;
}

unsigned long WFSProcessor::getSettlingSamples() const
{
    double const samples = std::ceil(GetSettlingTime().count() * 0.001 * GetSamplerate());
    // The range is tested before the conversion, since NaN, infinity or a huge value has no valid
    // integer form; these give 0. At 48 kHz, 90 ms become 4320 samples.
    return samples > 0.0 && samples < 1e15 ? static_cast<unsigned long>(samples) : 0UL;
}

void WFSProcessor::setMaxBlockSize(unsigned int maxBlockSize)
{
    zsp::AudioProcessorWithOscInAudioInterrupt::setMaxBlockSize(maxBlockSize);
    // The buffer is resized only when the size differs. Process takes its chunk length from it, so
    // a longer host block is cut into pieces and never runs past its end.
    if (work.GetNumSamples() != maxBlockSize)
        work.Resize(work.GetNumChannels(), maxBlockSize);
    if (fadeWorkspace.a.Size() != std::max(maxBlockSize, 1u))
        fadeWorkspace.SetCapacity(maxBlockSize);
}

void WFSProcessor::Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const total = outputs.GetNumSamples();
    // The chunk is the smallest work size among the shared buffer and the delay blocks, with at
    // least one sample so that the loop advances. With a chunk of 512, a block of 1200 is rendered
    // as 512, 512 and 176.
    unsigned long chunk = std::max<unsigned long>(work.GetNumSamples(), 1);
    for (DelayGainProcessing const* b : delayGainBlocks)
        chunk = std::min(chunk, std::max<unsigned long>(b->GetWorkFrames(), 1));
    for (unsigned long offset = 0; offset < total; offset += chunk)
        render(outputs, inputs, offset, std::min(chunk, total - offset));
}

void WFSProcessor::render(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs,
                          unsigned long offset, unsigned long n)
{
    unsigned int const numSpeakers = std::min(outputs.GetNumChannels(), GetNumOutputs());
    outputView.SetNumSamples(n);
    workView.SetNumSamples(n);
    inputView.SetNumSamples(n);
    for (unsigned int s = 0; s < numSpeakers; ++s)
    {
        // The output view moves through the host's buffer with the offset, while the work view
        // starts at the beginning of its buffer for every chunk.
        outputView.SetChannel(s, outputs.GetChannel(s) + offset);
        workView.SetChannel(s, work.GetChannel(s));
    }
    bool const withDirectivity = directivitySet != nullptr;
    // Tells whether the output already holds a source in this chunk. The first active source
    // overwrites what the host left there and later ones add to it, which saves clearing the
    // output beforehand.
    bool written = false;
    unsigned int const numSources = std::min(inputs.GetNumChannels(), GetNumSources());
    for (unsigned int i = 0; i < numSources; ++i)
    {
        if (!isInletActive(i))
        {
            // A sleeping source is not rendered, but its delay block is still told that n samples
            // have gone by.
            delayGainBlocks[i]->SkipSamples(n);
            continue;
        }
        // The view reads the host's channel; nothing writes through it.
        inputView.SetChannel(0, const_cast<float*>(inputs.GetChannel(i)) + offset);
        DelayGainProcessing& delayGain = *delayGainBlocks[i];
        // With directivity each source is rendered alone into the work buffer, because the filters
        // work on it in place; in the output they would also filter the sources already summed
        // there.
        if (withDirectivity)
        {
            if (delayGain.IsRendering())
                delayGain.Render(workView, inputView, false);
            else
                workView.Zero();
            DirectivityProcessing& directivity = *directivityBlocks[i];
            // Muting comes after the delay stage, which has therefore still taken in the source's
            // samples. A block that is neither muted nor filtering passes the work buffer on
            // unchanged.
            if (directivity.IsMuted())
                workView.Zero();
            else if (directivity.IsFiltering())
                directivity.Filter(workView);
            for (unsigned int s = 0; s < numSpeakers; ++s)
            {
                if (written)
                    zsp::Array::Add(outputView.GetChannel(s), workView.GetChannel(s), n);
                else
                    std::copy(workView.GetChannel(s), workView.GetChannel(s) + n, outputView.GetChannel(s));
            }
        }
        else if (delayGain.IsRendering())
            delayGain.Render(outputView, inputView, written);
        else if (!written)
            outputView.Zero();
        // Set for every active source, even one that gave silence, since the output has been
        // written or cleared by then.
        written = true;
    }
    // No active source: silence.
    if (!written)
        outputView.Zero();
}

// ---- descriptions ----

zsp::String WFSProcessor::GetInletDescription(int index, zsp::PatchCordType const& cord) const
{
    if (cord.value == 1)
        return zsp::AudioProcessorWithOscInAudioInterrupt::GetInletDescription(index, cord);
    // Here each source has its own inlet, so an index past the last one gets no text.
    if (cord.value == 0 && index >= 0 && static_cast<unsigned int>(index) < GetNumSources())
        return "source #" + zsp::String(index + 1);
    return zsp::String();
}

zsp::String WFSProcessor::GetOutletDescription(int index, zsp::PatchCordType const& cord) const
{
    if (cord.value == 0)
    {
        // Outlets after the last loudspeaker carry messages, not audio.
        if (index >= 0 && static_cast<unsigned int>(index) < GetNumSpeakers())
            return "speaker #" + zsp::String(index + 1);
        return "dumpout";
    }
    if (cord.value == 1 && index == 0)
        return zsp::String("output") + " (" + zsp::String(GetNumSpeakers()) + " speaker" +
               (GetNumSpeakers() == 1 ? ")" : "s)");
    return "dumpout";
}

zsp::MaxMspDocumentation WFSProcessor::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Wavefield synthesis";
    doc.description = "The object performs wave-field synthesis for a linear uniform array of loudspeakers, from a "
                      "precomputed set of data filters stored in SDIF files. Such sets can be prepared with the "
                      "<o>vorta5.wfs.config</o> external.";
    doc.seeAlso = "vorta5.wfs.config, vorta5.pan~, vorta5.zorvoverb~, vorta5.viewer";
    return doc;
}

// ---- messages ----

void WFSProcessor::notifyObservers(unsigned int index)
{
    // Addresses count from 1: index 0 sends "/source/1/gains" and "/source/1/delays". An empty
    // list leaves its message out, and nothing is sent when both are empty.
    zsp::String const prefix = "/source/" + zsp::String(index + 1);
    zsp::OscBundle bundle;
    zsp::Vector<double> const gains = delayGainBlocks[index]->GetCurrentGains();
    if (!gains.IsEmpty())
    {
        zsp::OscMessage m(zsp::OscAddressPattern(prefix + "/gains"));
        for (double g : gains)
            m.Add(static_cast<float>(g));
        bundle.Add(std::move(m));
    }
    zsp::Vector<double> const delays = delayGainBlocks[index]->GetCurrentDelays();
    if (!delays.IsEmpty())
    {
        zsp::OscMessage m(zsp::OscAddressPattern(prefix + "/delays"));
        for (double d : delays)
            m.Add(static_cast<float>(d));
        bundle.Add(std::move(m));
    }
    if (!bundle.IsEmpty())
        SendToObservers(bundle);
}

zsp::OscBundle WFSProcessor::GetVirtualGridAsOscBundle() const
{
    zsp::OscBundle bundle;
    // Without a filter set the bundle holds only a count of 0. Otherwise each point adds its
    // position and two visibility messages, so a set of three points gives 1 + 3 · 3 = 10
    // messages.
    unsigned int const count = filterSet == nullptr ? 0u : filterSet->GetNumPoints();
    zsp::OscMessage number(zsp::OscAddressPattern("/anchor/number"));
    number.Add(count);
    bundle.Add(std::move(number));
    if (filterSet == nullptr)
        return bundle;
    for (unsigned int k = 1; k <= count && k <= filterSet->GetPoints().size(); ++k)
    {
        zsp::Point2 const& p = filterSet->GetPoints()[k - 1].position;
        zsp::String const prefix = "/anchor/" + zsp::String(k);
        bundle.Add(zsp::Point3(p.x, p.y, 0.0).CreateOscMessage(zsp::Coordinates::Format::Xyz, prefix));
        zsp::OscMessage visible(zsp::OscAddressPattern(prefix + "/visible"));
        visible.Add(true);
        bundle.Add(std::move(visible));
        zsp::OscMessage label(zsp::OscAddressPattern(prefix + "/label/visible"));
        label.Add(false);
        bundle.Add(std::move(label));
    }
    return bundle;
}

bool WFSProcessor::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // A source's settings ("/source/N/...") or anything else may start fades and ramps on the
    // path of a silent source: those it names (every one) render their silence for the settling
    // time again.
    if (message.GetPattern().GetNumPatterns() >= 3 && message.PatternStartsWith("/source"))
        zsp::OscIndexMatching::ForEachMatchingIndex(message.GetPattern(), 1, GetNumSources(), [this](unsigned long i) {
            WakeInlet(static_cast<unsigned int>(i));
        });
    else
        WakeAllInlets();
    if (processCommonAndDspMessage(message, flag))
        return true;
    double count = 0.0;
    if (message.PatternMatches("/speaker/number") && readWfsCount(message, count))
    {
        // The counts are fixed at construction: repeating the current number is accepted, a
        // different one throws.
        if (count != static_cast<double>(GetNumSpeakers()))
            throw zsp::Exception("cannot change the number of speakers", wfsProcessorLine(667), true, false);
        return true;
    }
    if (message.PatternMatches("/source/number") && readWfsCount(message, count))
    {
        if (count != static_cast<double>(GetNumSources()))
            throw zsp::Exception("cannot change the number of sources", wfsProcessorLine(679), true, false);
        return true;
    }
    if (message.PatternMatches("/dump/grid") && message.GetNumArguments() == 0)
    {
        zsp::OscBundle const grid = GetVirtualGridAsOscBundle();
        if (!grid.IsEmpty() && HasObserver())
            SendToObservers(grid);
        return true;
    }
    // These are reported as handled without any effect. The test for "/speaker/number" has to come
    // before, or a differing count would be swallowed here instead of being refused.
    if (message.PatternStartsWith("/anchor") || message.PatternStartsWith("/speaker") ||
        message.PatternStartsWith("/speakers"))
        return true;
    if (message.PatternStartsWith("/sources"))
    {
        zsp::Point3Array const positions = zsp::Point3Array::FromOscMessage(message);
        zsp::ThrowIfNumberOfPositionDoesNotMatch(positions, GetNumSources());
        // Every position is checked before the first is applied, so one bad coordinate leaves all
        // sources where they were.
        for (unsigned int i = 0; i < GetNumSources(); ++i)
            if (!std::isfinite(positions[i].x) || !std::isfinite(positions[i].y) || !std::isfinite(positions[i].z))
                throw zsp::Exception("invalid source position: not a finite number", ZSP_HERE);
        for (unsigned int i = 0; i < GetNumSources(); ++i)
            SetSourcePosition(i, positions[i], false, zsp::Immediateness::Ramped);
        return true;
    }
    // The same three addresses that prepareChange knows, but here the file is read and installed
    // within this call.
    if (hasOneWfsString(message))
    {
        zsp::String const& name = message.GetArgument(0).GetValueAsString();
        if (message.PatternMatches("/filters/file"))
        {
            loadWFSFiltersFromFile(zsp::File::LoadFilenameFromMaxMsp(name));
            return true;
        }
        if (message.PatternMatches("/directivity/file"))
        {
            loadDirectivityFiltersFromFile(zsp::File::LoadFilenameFromMaxMsp(name));
            return true;
        }
        if (message.PatternMatches("/load"))
        {
            LoadFromFile(zsp::File::LoadFilenameFromMaxMsp(name));
            return true;
        }
    }
    bool const oneNumber = message.GetNumArguments() == 1 && message.GetArgument(0).IsNumber();
    if (message.PatternMatches("/interpolation/time") && oneNumber)
    {
        SetInterpolationTime(Milliseconds(message.GetArgument(0).GetValueAsDouble()));
        return true;
    }
    if (message.PatternMatches("/interpolation/mode") && hasOneWfsString(message))
    {
        zsp::Delay::InterpolationMode const mode =
            zsp::Delay::GetInterpolationMode(message.GetArgument(0).GetValueAsString());
        SetInterpolationMode(mode);
        return true;
    }
    if (message.PatternMatches("/delay/mode") && hasOneWfsString(message))
    {
        SetDelayMode(zsp::GenericTapOut::GetMode(message.GetArgument(0).GetValueAsString()));
        return true;
    }
    bool handled = false;
    // What is left is offered to both blocks of every source, as one address may name several of
    // them. The |= keeps making each call after the first success, where || would skip the rest.
    for (unsigned int i = 0; i < GetNumSources(); ++i)
    {
        handled |= delayGainBlocks[i]->ProcessMessage(message, flag);
        handled |= directivityBlocks[i]->ProcessMessage(message, flag);
        if (handled && HasObserver())
            notifyObservers(i);
    }
    return handled;
}

zsp::OscBundle WFSProcessor::getCurrentStateAsOscBundle() const
{
    zsp::OscBundle bundle;
    for (unsigned int i = 0; i < GetNumSources(); ++i)
    {
        bundle.AddBundle(delayGainBlocks[i]->GetCurrentStateAsOscBundle(false));
        bundle.AddBundle(directivityBlocks[i]->GetCurrentStateAsOscBundle(false));
    }
    // Both file messages are present whether or not a set is loaded; without one the path is an
    // empty string.
    zsp::OscMessage filters(zsp::OscAddressPattern("/filters/file"));
    filters.Add(filterSet == nullptr ? zsp::String() : filterSet->GetPath());
    bundle.Add(std::move(filters));
    zsp::OscMessage directivity(zsp::OscAddressPattern("/directivity/file"));
    directivity.Add(directivitySet == nullptr ? zsp::String() : directivitySet->GetPath());
    bundle.Add(std::move(directivity));
    return bundle;
}

zsp::OscDocumentation WFSProcessor::getOscDocumentation() const
{
    zsp::OscDocumentation doc;
    doc.Add(zsp::OscAddressPattern("/load"), 's', "load WFS data from sdif file", "");
    doc.Add(zsp::OscAddressPattern("/filters/file"), 's', "load WFS delay/gain data from sdif file", "");
    doc.Add(zsp::OscAddressPattern("/directivity/file"), 's', "load WFS directivity data from sdif file", "");
    // Puts the per-source prefix before a suffix. These entries only describe addresses: a new one
    // also has to be handled in ProcessMessage or in the source's blocks.
    auto source = [](char const* suffix) { return zsp::OscAddressPattern(zsp::String("/source/[index]") + suffix); };
    doc.Add(source("/ramp/time"), 'n', "set ramp time (in msec) for gain processing", "");
    doc.Add(source("/interpolation/time"), 'n', "set interpolation time (in msec) for delay processing", "");
    doc.Add(source("/interpolation/mode"), 's', "set interpolation mode for delay processing", "",
            zsp::Delay::GetListOfInterpolationMode(", "));
    doc.Add(source("/delay/mode"), 's', "set mode for delay processing", "");
    doc.Add(source("/mute"), 'b', "mute/unmute the i-th source", "");
    doc.Add(zsp::OscDocumentation::GetSourcePositionDoc());
    doc.Add(source("/directivity/enable"), 'b', "enable/disable directivity rendering for the i-th source", "");
    doc.Add(source("/crossfade/time"), 'n', "set crossfade time (in msec) for directivity processing", "");
    return doc;
}

} // namespace wfs
