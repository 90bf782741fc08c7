/*
 * Renders a block by splitting the inputs into a low and a high band, panning each with its own
 * panner and summing both results into the outputs. The two processing calls share one path, which
 * cuts long blocks to the length of the band buffers and works through views that are only
 * repointed. Positions, layouts and settings take another path: they are passed on to both band
 * panners, while the getters for panning settings ask the low one alone. That holds only as long
 * as both are kept in step, so a setter has to write to both.
 */
#include "pan/VortaDualBandVectorBasePanning.h"

#include "math/ZspArray.h"
#include "utils/VortaSpeakers.h"

#include <algorithm>

namespace Vorta
{

namespace
{

// Length of the band buffers, and so of a rendering chunk, until setMaxBlockSize resizes them.
constexpr unsigned long kInitialBandFrames = 512;

// Points the view at frames [offset, offset + n) of the buffer's channels.
void pointInto(zsp::AudioBufferReference<float>& view, float* const* channels, unsigned int numChannels,
               unsigned long offset, unsigned long n) noexcept
{
    // No samples are copied. The view needs numChannels channels beforehand, which is why the
    // constructor sizes the views by the input and output counts.
    view.SetNumSamples(n);
    for (unsigned int c = 0; c < numChannels; ++c)
        view.SetChannel(c, channels[c] + offset);
}

} // namespace

DualBandVectorBasePanning::DualBandVectorBasePanning(unsigned int numInputs, unsigned int numOutputs)
    : Pan(numInputs, numOutputs, Type::DualBandVbp), crossoverFilters(numInputs), lowBand(numInputs, kInitialBandFrames),
      highBand(numInputs, kInitialBandFrames), highBandOutput(numOutputs, kInitialBandFrames)
{
    // Zero frames are enough here, since render sets the length and the channel pointers of each
    // view for every chunk.
    inView.Resize(numInputs, 0);
    outView.Resize(numOutputs, 0);
    lowView.Resize(numInputs, 0);
    highView.Resize(numInputs, 0);
    scratchView.Resize(numOutputs, 0);

    lowBandPanner = std::make_unique<VbapPanning>(numInputs, numOutputs);
    highBandPanner = std::make_unique<VbipPanning>(numInputs, numOutputs);
    addSubProcessor(crossoverFilters);
    addSubProcessor(*lowBandPanner);
    addSubProcessor(*highBandPanner);
    crossoverFilters.SetCrossover(HoaShelvingFilter::DefaultCrossover);
    // Is2DPanner asks the low band panner, so both band panners have to be created before the
    // default layout is chosen.
    SetLoudspeakerPositions(Speakers::GetDefaultPositionsForDimension(numOutputs, Is2DPanner() ? 2 : 3),
                            zsp::Immediateness::Immediate);
}

DualBandVectorBasePanning::~DualBandVectorBasePanning() = default;

// ---- processing ----

void DualBandVectorBasePanning::setMaxBlockSize(unsigned int maxBlockSize)
{
    Pan::setMaxBlockSize(maxBlockSize);
    // The three buffers must keep the same length: renderInChunks takes the chunk length from
    // lowBand alone, and render then uses it for all of them. A buffer that already has the right
    // length is not reallocated.
    for (zsp::AudioBuffer<float>* b : {&lowBand, &highBand, &highBandOutput})
        if (b->GetNumSamples() != maxBlockSize)
            b->Resize(b->GetNumChannels(), maxBlockSize);
}

void DualBandVectorBasePanning::Process(zsp::AudioBufferBase<float>& outputs,
                                        zsp::AudioBufferBase<float> const& inputs)
{
    renderInChunks(outputs, inputs, false);
}

void DualBandVectorBasePanning::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                              zsp::AudioBufferBase<float> const& inputs)
{
    renderInChunks(outputs, inputs, true);
}

void DualBandVectorBasePanning::renderInChunks(zsp::AudioBufferBase<float>& outputs,
                                               zsp::AudioBufferBase<float> const& inputs, bool adding)
{
    unsigned long const total = inputs.GetNumSamples();
    unsigned long const chunk = std::max<unsigned long>(lowBand.GetNumSamples(), 1);
    // With buffers of 512 frames, a block of 1200 is rendered as 512, 512 and 176. The length
    // comes from the inputs, so the outputs must hold at least as many frames.
    for (unsigned long offset = 0; offset < total; offset += chunk)
        render(outputs, inputs, offset, std::min(chunk, total - offset), adding);
}

void DualBandVectorBasePanning::render(zsp::AudioBufferBase<float>& outputs,
                                       zsp::AudioBufferBase<float> const& inputs, unsigned long offset,
                                       unsigned long n, bool adding)
{
    unsigned int const numIn = GetNumInputs();
    unsigned int const numOut = GetNumOutputs();
    // The host's buffers are read-only through `inputs`; the view only reads them.
    pointInto(inView, const_cast<float* const*>(inputs.GetArrayOfChannels()), numIn, offset, n);
    pointInto(outView, outputs.GetArrayOfChannels(), numOut, offset, n);
    // Only the host's buffers are read and written at the offset; the band buffers are reused from
    // frame 0 for every chunk.
    pointInto(lowView, lowBand.GetArrayOfChannels(), numIn, 0, n);
    pointInto(highView, highBand.GetArrayOfChannels(), numIn, 0, n);
    pointInto(scratchView, highBandOutput.GetArrayOfChannels(), numOut, 0, n);

    crossoverFilters.Process(inView.GetArrayOfChannels(), lowView.GetArrayOfChannels(), highView.GetArrayOfChannels(),
                             n);
    if (adding)
    {
        // A band panner's Process replaces its target, so when adding, the low band goes through
        // the scratch buffer to keep what the outputs already hold.
        lowBandPanner->Process(scratchView, lowView);
        for (unsigned int c = 0; c < numOut; ++c)
            zsp::Array::Add(outView.GetChannel(c), scratchView.GetChannel(c), n);
    }
    else
    {
        // Writing straight to the outputs discards their old content, so this has to come before
        // the high band is added.
        lowBandPanner->Process(outView, lowView);
    }
    // The scratch buffer is free again here, as the low band has already been added. With 0.5 in
    // an output, 0.2 from the low band and 0.1 from the high one, the result is 0.3 when replacing
    // and 0.8 when adding.
    highBandPanner->Process(scratchView, highView);
    for (unsigned int c = 0; c < numOut; ++c)
        zsp::Array::Add(outView.GetChannel(c), scratchView.GetChannel(c), n);
}

// ---- geometry ----

void DualBandVectorBasePanning::updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                                                     zsp::Immediateness const& immediateness)
{
    bool const muted = IsSourceMuted(index);
    for (Pan* band : {static_cast<Pan*>(lowBandPanner.get()), static_cast<Pan*>(highBandPanner.get())})
    {
        // A NaN coordinate compares unequal: such a position is always handed over.
        bool const moved = !(band->GetSourcePositions()[index] == localPosition);
        // The bands are compared one by one, so a band that is already up to date is not panned
        // again. A change of the mute flag alone is enough to go on.
        if (!moved && band->IsSourceMuted(index) == muted)
            continue;
        // The flag goes first, so that the panning done for the position already sees it.
        band->SetSourceMuted(index, muted);
        band->SetSourcePosition(index, localPosition, immediateness, true);
    }
}

void DualBandVectorBasePanning::updateSpeakerPositions(zsp::Point3Array const& localSpeakers,
                                                       zsp::Immediateness const& immediateness)
{
    lowBandPanner->SetLoudspeakerPositions(localSpeakers, immediateness);
    highBandPanner->SetLoudspeakerPositions(localSpeakers, immediateness);
}

void DualBandVectorBasePanning::adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness)
{
    // The cast is unchecked: prepared must be a panner of this same class.
    auto& other = static_cast<DualBandVectorBasePanning&>(prepared);
    // The request is copied and cleared at once, so it holds for this adoption only and a later
    // one without adoptLayoutSettings leaves the settings alone.
    bool const withSettings = bandsTakeSettings;
    bandsTakeSettings = false;
    // The two arrays are matched by index, low with low and high with high.
    Pan* const bands[] = {lowBandPanner.get(), highBandPanner.get()};
    Pan* const preparedBands[] = {other.lowBandPanner.get(), other.highBandPanner.get()};
    for (int i = 0; i < 2; ++i)
    {
        if (bands[i]->AdoptLayoutFrom(*preparedBands[i], immediateness, withSettings))
            continue;
        // Not taken (not expected: the bands are made and configured like the outer panner):
        // the same settings and layout applied in place.
        if (withSettings)
            bands[i]->SetLayoutSettings(preparedBands[i]->GetLayoutSettings());
        // The settings were applied just before, so the layout is set up under them. The positions
        // are this panner's own, already relative to its listener.
        bands[i]->SetLoudspeakerPositions(speakers.local, immediateness);
    }
}

bool DualBandVectorBasePanning::takesLayoutSettings() const noexcept
{
    // GetLayoutSettings tells only the low band's settings, so a high band that differs would
    // otherwise go unnoticed.
    return lowBandPanner->GetLayoutSettings() == highBandPanner->GetLayoutSettings();
}

Pan::LayoutSettings DualBandVectorBasePanning::GetLayoutSettings() const noexcept
{
    return lowBandPanner->GetLayoutSettings();
}

void DualBandVectorBasePanning::SetLayoutSettings(LayoutSettings const& settings)
{
    lowBandPanner->SetLayoutSettings(settings);
    highBandPanner->SetLayoutSettings(settings);
}

// ---- settings ----

void DualBandVectorBasePanning::SetCrossoverFrequency(double hertz) { crossoverFilters.SetCrossover(hertz); }

// This panner keeps no copy of the frequency: the request goes to the filters unchanged, and what
// they hold is read back.
double DualBandVectorBasePanning::GetCrossoverFrequency() const { return crossoverFilters.GetCrossover(); }

void DualBandVectorBasePanning::SetOmniSpreadFactor(unsigned int source, double factor,
                                                    zsp::Immediateness const& immediateness)
{
    lowBandPanner->SetOmniSpreadFactor(source, factor, immediateness);
    highBandPanner->SetOmniSpreadFactor(source, factor, immediateness);
}

double DualBandVectorBasePanning::GetOmniSpreadFactor(unsigned int source) const
{
    // The low band can answer for both because SetOmniSpreadFactor gives them the same factor; the
    // getters below rely on the same rule.
    return lowBandPanner->GetOmniSpreadFactor(source);
}

void DualBandVectorBasePanning::SetSpreadLaw(Spread::Law const& law, zsp::Immediateness const& immediateness)
{
    lowBandPanner->SetSpreadLaw(law, immediateness);
    highBandPanner->SetSpreadLaw(law, immediateness);
}

Spread::Law DualBandVectorBasePanning::GetSpreadLaw() const { return lowBandPanner->GetSpreadLaw(); }

bool DualBandVectorBasePanning::SupportsDivergence() const { return lowBandPanner->SupportsDivergence(); }

void DualBandVectorBasePanning::SetDivergence(unsigned int source, bool on, zsp::Immediateness const& immediateness)
{
    lowBandPanner->SetDivergence(source, on, immediateness);
    highBandPanner->SetDivergence(source, on, immediateness);
}

bool DualBandVectorBasePanning::GetDivergence(unsigned int source) const
{
    return lowBandPanner->GetDivergence(source);
}

void DualBandVectorBasePanning::SetRadiusForDivergence(unsigned int source, double radius,
                                                       zsp::Immediateness const& immediateness)
{
    lowBandPanner->SetRadiusForDivergence(source, radius, immediateness);
    highBandPanner->SetRadiusForDivergence(source, radius, immediateness);
}

double DualBandVectorBasePanning::GetRadiusForDivergence(unsigned int source) const
{
    return lowBandPanner->GetRadiusForDivergence(source);
}

void DualBandVectorBasePanning::InsertPhantomZenith(bool insert)
{
    lowBandPanner->InsertPhantomZenith(insert);
    highBandPanner->InsertPhantomZenith(insert);
}

bool DualBandVectorBasePanning::HasPhantomZenith() const { return lowBandPanner->HasPhantomZenith(); }

void DualBandVectorBasePanning::InsertPhantomNadir(bool insert)
{
    lowBandPanner->InsertPhantomNadir(insert);
    highBandPanner->InsertPhantomNadir(insert);
}

bool DualBandVectorBasePanning::HasPhantomNadir() const { return lowBandPanner->HasPhantomNadir(); }

zsp::String DualBandVectorBasePanning::GetTriangulationModeName() const
{
    return lowBandPanner->GetTriangulationModeName();
}

void DualBandVectorBasePanning::SetTriangulationMode(zsp::String const& mode)
{
    lowBandPanner->SetTriangulationMode(mode);
    highBandPanner->SetTriangulationMode(mode);
}

bool DualBandVectorBasePanning::ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const& overwrite)
{
    // One export stands for both bands, since they receive the same positions and triangulation
    // settings.
    return lowBandPanner->ExportTripletsAsMatlabScript(file, overwrite);
}

bool DualBandVectorBasePanning::Is2DPanner() const { return lowBandPanner->Is2DPanner(); }

} // namespace Vorta
