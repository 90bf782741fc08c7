// Dual-band vector-base panning ("dualbandvbp"): every source is split at a crossover frequency
// (700 Hz at first) into a low band, panned by vector-base amplitude panning, and a high band,
// panned by vector-base intensity panning; both are summed into the loudspeakers. The two band
// panners are complete combined vector-base panners, so each follows the layout between planar
// and three-dimensional by itself; this panner feeds them the positions relative to its
// listener (theirs stays at the origin) and uses only their gain matrices.
//
// Spread, divergence, phantom and triangulation settings go to both band panners and are read
// back from the low one. The interpolation time is not forwarded: both bands ramp their gains
// over the default 30 ms.
#pragma once

#include "hoa/VortaHoaShelvingFilter.h"
#include "pan/VortaPan.h"
#include "pan/VortaVbPanning.h"

#include <memory>

namespace Vorta
{

class DualBandVectorBasePanning final : public Pan
{
public:
    // Planar default layout, crossover 700 Hz.
    DualBandVectorBasePanning(unsigned int numInputs, unsigned int numOutputs);
    ~DualBandVectorBasePanning() override;

    // Split, the low band through the amplitude gains, the high band through the intensity
    // gains, summed. Blocks longer than the maximum block size are rendered in chunks.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    // Clamped to 100 … 16000 Hz.
    void SetCrossoverFrequency(double hertz) override;
    double GetCrossoverFrequency() const override;

    bool SupportsOmniSpread() const override { return true; }
    void SetOmniSpreadFactor(unsigned int source, double factor, zsp::Immediateness const& immediateness) override;
    double GetOmniSpreadFactor(unsigned int source) const override;
    void SetSpreadLaw(Spread::Law const& law, zsp::Immediateness const& immediateness) override;
    Spread::Law GetSpreadLaw() const override;
    bool SupportsDivergence() const override;
    void SetDivergence(unsigned int source, bool on, zsp::Immediateness const& immediateness) override;
    bool GetDivergence(unsigned int source) const override;
    void SetRadiusForDivergence(unsigned int source, double radius, zsp::Immediateness const& immediateness) override;
    double GetRadiusForDivergence(unsigned int source) const override;

    void InsertPhantomZenith(bool insert) override;
    bool HasPhantomZenith() const override;
    void InsertPhantomNadir(bool insert) override;
    bool HasPhantomNadir() const override;
    zsp::String GetTriangulationModeName() const override;
    void SetTriangulationMode(zsp::String const& mode) override;
    // The low band panner's (the settings go to both).
    LayoutSettings GetLayoutSettings() const noexcept override;
    void SetLayoutSettings(LayoutSettings const& settings) override;
    // The low band's three-dimensional triplets; false for a planar layout.
    bool ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const& overwrite) override;

    // The low band panner's answer.
    bool Is2DPanner() const override;

    VbapPanning const& GetLowBandPanner() const noexcept { return *lowBandPanner; }
    VbipPanning const& GetHighBandPanner() const noexcept { return *highBandPanner; }
    MultiHoaShelvingFilter const& GetCrossoverFilters() const noexcept { return crossoverFilters; }

protected:
    // Hands the position and the mute flag to each band panner whose copy differs, which then
    // re-pans the source (spread, divergence and mute of that band).
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    // The low band panner first: its refusal leaves the high band's layout as it was.
    void updateSpeakerPositions(zsp::Point3Array const& localSpeakers, zsp::Immediateness const& immediateness) override;
    // Each band panner takes the layout of its prepared counterpart, and its settings with it
    // when they are taken (adoptLayoutSettings comes first).
    bool adoptsLayouts() const noexcept override { return true; }
    void adoptLayoutState(Pan& prepared, zsp::Immediateness const& immediateness) override;
    void adoptLayoutSettings(Pan& /*prepared*/) noexcept override { bandsTakeSettings = true; }
    // Only while both bands have the same settings (a refusal by the low band leaves the high
    // band's as they were): GetLayoutSettings tells the low band's.
    bool takesLayoutSettings() const noexcept override;
    // Resizes the band buffers (the only allocation of processing).
    void setMaxBlockSize(unsigned int maxBlockSize) override;

private:
    // The block in pieces no longer than the band buffers.
    void renderInChunks(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs, bool adding);
    // Frames [offset, offset + n) of the block, n within the buffers.
    void render(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs, unsigned long offset,
                unsigned long n, bool adding);

    MultiHoaShelvingFilter crossoverFilters;
    std::unique_ptr<VbapPanning> lowBandPanner;
    std::unique_ptr<VbipPanning> highBandPanner;
    zsp::AudioBuffer<float> lowBand;
    zsp::AudioBuffer<float> highBand;
    zsp::AudioBuffer<float> highBandOutput;
    // Views of one chunk of the block and of the band buffers; sized once.
    zsp::AudioBufferReference<float> inView;
    zsp::AudioBufferReference<float> outView;
    zsp::AudioBufferReference<float> lowView;
    zsp::AudioBufferReference<float> highView;
    zsp::AudioBufferReference<float> scratchView;
    // Set by adoptLayoutSettings for the adoptLayoutState that follows it.
    bool bandsTakeSettings = false;
};

} // namespace Vorta
