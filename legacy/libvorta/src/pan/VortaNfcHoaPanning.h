/*
 * Splits the work between a per-source processor and a panner that owns one of them for each
 * source. NFCHOAPanningOneSource holds the filter banks, the gain matrix and the buffers between
 * them; NFCHOAPanning translates the Pan interface into calls on its sources and lets each add
 * into the shared outputs. The order is fixed at construction and sizes the matrix and the
 * buffers. The 2D and 3D classes differ in the dimension they pass down and, for the panners, in
 * what Is2DPanner returns.
 */
#pragma once
// Near-field-compensated ambisonic encoders: every source is encoded like the HOA panners and
// each of its orders is filtered by the compensation filter of its distance and the loudspeaker
// radius, optionally blended with a distance-following high-pass for sources inside the radius.
// One encoder per source; their outputs are summed. Threads: setters between blocks, serialised
// with processing by the owner; a block-size change reallocates (as every processor here).

#include <memory>
#include <string>
#include <vector>

#include "pan/VortaAmbisonicPanning.h"
#include "pan/VortaNfcFilters.h"
#include "pan/VortaPan.h"
#include "processing/ZorvoDspRampSignal.h"
#include "processing/ZorvoDspSignalMatrix.h"

namespace legacy {
namespace Vorta {

class NFCHOAPanningOneSource : public zorvodsp::SignalProcessing {
public:
    NFCHOAPanningOneSource(unsigned order, unsigned dimension);
    ~NFCHOAPanningOneSource() override;

    void SetSourcePosition(const zorvodsp::Point3& position, bool immediate);
    void process(float* const* outputs, const float* const* inputs, uint32_t n, bool adding);
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override {
        process(outputs, inputs, n, false);
    }
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds);
    // Takes effect at the next block, since process reads the flag once per call; the switch has
    // no fade of its own.
    void SetHighPass(bool on) { highPass_ = on; }
    void SetSpeakerRadius(float radius);
    void GetHoaEncodingInfos(HoaEncodingInfos& infos) const;

    // Gives access to the encoder's settings; its gains enter the matrix only in
    // SetSourcePosition.
    HOAPanning& GetEncoder() { return *encoder_; }
    // The blend weight w of the high-pass (0 outside the loudspeaker radius).
    float GetBlendWeight() const { return weight_; }
    const std::vector<float>& GetGains() const { return gains_; }

private:
    void updateBlend(bool immediate);
    void resizeBuffers(int blockSize);

    unsigned order_;
    unsigned channels_;
    std::vector<float> inputWork_;
    // Also the reference for the clamped distance and radius, which updateBlend reads back from
    // the order-1 model.
    std::unique_ptr<NFCHOAFilterBank> filterBank_;
    std::unique_ptr<NFCHOAHighPassFilterBank> highPassBank_;
    std::unique_ptr<HOAPanning> encoder_;
    std::unique_ptr<zorvodsp::SignalMatrix> matrix_;
    std::vector<float> gains_;
    // Each set has order_ + 1 channels of one block length.
    std::vector<std::vector<float>> filtered_, highPassIn_, highPassOut_;
    // Point into the three sets above and stay valid only until the next resizeBuffers.
    std::vector<float*> filteredPtrs_, highPassInPtrs_, highPassOutPtrs_;
    // rampA_ applies w to the signal entering the high-pass, rampB_ applies 1 - w to the direct
    // one; updateBlend sets both together.
    std::unique_ptr<zorvodsp::MultiRampSignal> rampA_, rampB_;
    bool highPass_ = false;
    float weight_ = 0.0f;
};

class NFCHOAPanning2DOneSource : public NFCHOAPanningOneSource {
public:
    explicit NFCHOAPanning2DOneSource(unsigned order) : NFCHOAPanningOneSource(order, 2) {}
};

class NFCHOAPanning3DOneSource : public NFCHOAPanningOneSource {
public:
    explicit NFCHOAPanning3DOneSource(unsigned order) : NFCHOAPanningOneSource(order, 3) {}
};

class NFCHOAPanning : public Pan {
public:
    NFCHOAPanning(int numSources, int numSpeakers, unsigned dimension);
    ~NFCHOAPanning() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool force) override;
    // Empty because the outputs are ambisonic channels, whose gains follow the source position and
    // not the places of the loudspeakers.
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    void SetEncodingNormalization(const std::string& name) override;
    void SetEncodingNormalization(const int& code) override;
    void UseHighPassFiltersForNFC(int on) override;
    void SetSpeakersRadiusForNFCFilters(float radius) override;
    void SetHoaComputationMode(const std::string& name) override;
    void SetHoaComputationMode(const int& mode) override;
    void PrintInfos(std::vector<std::string>& lines) override;
    zorvodsp::String GetOutputDescription(int index) const override;

    unsigned GetOrder() const { return order_; }
    // The index is not checked: it has to lie between 0 and the number of sources minus 1.
    NFCHOAPanningOneSource& GetEncoder(int index) { return *sources_[static_cast<size_t>(index)]; }

private:
    void render(float* const* outputs, const float* const* inputs, uint32_t n);

    unsigned dimension_;
    unsigned order_;
    std::vector<std::unique_ptr<NFCHOAPanningOneSource>> sources_;
};

class NFCHOAPanning2D : public NFCHOAPanning {
public:
    NFCHOAPanning2D(int numSources, int numSpeakers) : NFCHOAPanning(numSources, numSpeakers, 2) {}
    bool Is2DPanner() const override { return true; }
};

class NFCHOAPanning3D : public NFCHOAPanning {
public:
    NFCHOAPanning3D(int numSources, int numSpeakers) : NFCHOAPanning(numSources, numSpeakers, 3) {}
    bool Is2DPanner() const override { return false; }
};

}  // namespace Vorta
}  // namespace legacy
