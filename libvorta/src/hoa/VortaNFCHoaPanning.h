// Near-field compensated HOA encoders: N mono sources into the M components of order L (2-D:
// M = 2L+1, 3-D: M = (L+1)²). Each source is scaled by 1/4, split into one signal per order by
// the near-field filters of its distance (loudspeakers on a circle or sphere of radius 1 m
// unless set otherwise), optionally blended with a high-passed copy (the weight w = 1 − d/R of
// sources inside the loudspeakers goes through Butterworth high-passes), scaled back by 4 and
// spread over the components of each order by a gain matrix holding the source direction's
// spherical harmonics.
//
// A normalisation or computation-mode change re-encodes every source at once (ramped). An order-0
// panner reports a loudspeaker radius of 1 m and uses the high-pass weight 0.
//
// Threads: as every panner (see Vorta::Pan).
#pragma once

#include "dsp/ZspRampSignal.h"
#include "dsp/ZspSignalMatrix.h"
#include "hoa/VortaHoaPanning.h"
#include "hoa/VortaNFCHoaFilters.h"
#include "pan/VortaPan.h"

#include <memory>
#include <vector>

namespace Vorta
{

class NFCHoaPanningOneSource : public zsp::AudioProcessorWithOscInAudioInterrupt
{
public:
    NFCHoaPanningOneSource(unsigned int order, unsigned int dimension);
    ~NFCHoaPanningOneSource() override;

    // Position relative to the listener, metres.
    void SetSourcePosition(zsp::Point3 const& position, zsp::Immediateness const& immediateness);
    void SetSpeakerRadius(double radius);

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    unsigned int GetOrder() const noexcept { return order; }
    HoaPanning& GetEncoder() noexcept { return *encoder; }
    HoaPanning const& GetEncoder() const noexcept { return *encoder; }
    NFCHoaFilterBank const& GetFilterBank() const noexcept { return *filterBank; }
    zsp::SignalMatrix const& GetMatrix() const noexcept { return matrix; }
    zsp::SignalMatrix& GetMatrix() noexcept { return matrix; }
    zsp::MultiRampSignal& GetHighPassWeight() noexcept { return highPassWeight; }
    zsp::MultiRampSignal& GetDirectWeight() noexcept { return directWeight; }
    // The order-1 model's values (1 m for the radius of an order-0 source).
    double GetSourceDistance() const noexcept;
    double GetSpeakerRadius() const noexcept;
    // w = 1 − d/R inside the loudspeakers, else 0 (0 at order 0).
    double GetHighPassWeightTarget() const noexcept;

    // Off: the high-passes are neither run nor redesigned on moves; switching them on designs
    // them for the current distance (as the last move asked: ramped or at once).
    void SetUseHighPass(bool use);
    bool IsUsingHighPass() const noexcept { return useHighPass; }
    // The near-field filters (and the high-passes in use) at rest: silence in gives silence out.
    bool IsAtRest() noexcept { return filterBank->IsAtRest() && (!useHighPass || highPassBank->IsAtRest()); }

protected:
    void setMaxBlockSize(unsigned int maxBlockSize) override;

private:
    void process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs, bool adding);
    void updateWeights(zsp::Immediateness const& immediateness);
    // Each order's high-pass redesigned when the distance changed.
    void updateHighPasses(double distance, zsp::Immediateness const& immediateness);

    unsigned int const order;
    unsigned int const dimension;
    zsp::AudioBuffer<float> scaledInput;
    std::unique_ptr<NFCHoaFilterBank> filterBank;
    std::unique_ptr<NFCHoaHighPassFilterBank> highPassBank;
    std::unique_ptr<HoaPanning> encoder;
    zsp::SignalMatrix matrix;
    zsp::Vector<double> encodingGains;
    zsp::AudioBuffer<float> filtered;
    zsp::AudioBuffer<float> highPassInput;
    zsp::AudioBuffer<float> highPassOutput;
    zsp::MultiRampSignal highPassWeight;
    zsp::MultiRampSignal directWeight;
    bool useHighPass = false;
    zsp::Immediateness highPassChange = zsp::Immediateness::Ramped;
};

class NFCHoaPanning : public Pan
{
public:
    ~NFCHoaPanning() override;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;
    zsp::SphericalHarmonic::Norm GetEncodingNormalization() const override;
    HoaEncodingInfos GetHoaEncodingInfos() const override;
    void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm) override;
    void UseHighPassFiltersForNFC(bool use) override;
    bool IsUsingHighPassFiltersForNFC() const override;
    void SetSpeakersRadiusForNFCFilters(double metres) override;
    void SetHoaComputationMode(HoaEncodingMode const& mode) override;
    void SetHoaComputationMode(zsp::String const& mode) override;
    unsigned int GetHoaOrder() const override;
    // Every source's matrix cells.
    void GatherForFirstBlock() noexcept override;
    void PrintInfos(zsp::StringArray& infos) const override;
    zsp::String GetOutletDescription(int index, zsp::PatchCordType const& cord) const override;

    // The source's near-field filters at rest (their recursion may ring long after the settling
    // time for a distant source, whose poles lie near 1).
    bool IsSourceAtRest(unsigned int source) override
    {
        return source >= sources.size() || sources[source]->IsAtRest();
    }

    unsigned int GetNumSourceProcessors() const noexcept { return static_cast<unsigned int>(sources.size()); }
    NFCHoaPanningOneSource& GetSource(unsigned int index) { return *sources[index]; }

protected:
    NFCHoaPanning(unsigned int numSources, unsigned int numSpeakers, unsigned int order, unsigned int dimension);

    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    // Every source encoded again from its stored position (ramped).
    void reencodeSources();

    unsigned int const dimension;
    std::vector<std::unique_ptr<NFCHoaPanningOneSource>> sources;
    zsp::AudioBufferReference<float> sourceInput;
};

class NFCHoaPanning3D : public NFCHoaPanning
{
public:
    NFCHoaPanning3D(unsigned int numSources, unsigned int numSpeakers);
    ~NFCHoaPanning3D() override;
    // A null panner when the count is not (L+1)².
    static Pan* Create(unsigned int numSources, unsigned int numSpeakers);
    bool Is2DPanner() const override { return false; }
};

class NFCHoaPanning2D : public NFCHoaPanning
{
public:
    NFCHoaPanning2D(unsigned int numSources, unsigned int numSpeakers);
    ~NFCHoaPanning2D() override;
    // A null panner when the count is not 2L+1.
    static Pan* Create(unsigned int numSources, unsigned int numSpeakers);
    bool Is2DPanner() const override { return true; }
};

} // namespace Vorta
