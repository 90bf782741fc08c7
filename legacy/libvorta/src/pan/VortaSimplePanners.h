/*
 * Declares panners that all share the Pan interface and differ in how far they use source and
 * speaker positions. XY and mid/side derive from AmplitudePanning and fill in a pair of gains per
 * source, while the others process audio themselves or through an object they own. Empty overrides
 * mark the events that a panner's result does not depend on. Sources are set by index, and the
 * audio calls then either replace or add to the output buffers.
 */
#pragma once
// Panners without a loudspeaker geometry of their own: the silent null panner (the factory's
// fallback), the reverb panner (fixed even spread of the diffuse channels), the stereo pairs
// (spaced AB with time and level differences, coincident XY, mid/side) and the subwoofer panner
// (low-pass at 125 Hz, then two-dimensional VBAP).

#include <memory>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "filters/ZorvoDspMultiEqualizer.h"
#include "pan/VortaPan.h"
#include "processing/ZorvoDspRamp.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace Vorta {

class NullPanning : public Pan {
public:
    NullPanning(int numSources, int numSpeakers);
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    // Adding silence changes nothing, so the outputs are left as they are; only Process has to
    // write zeros.
    void ProcessAdding(float* const*, const float* const*, uint32_t) override {}
    void SetSourcePosition(int, const zorvodsp::Point3&, bool, bool) override {}
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    bool Is2DPanner() const override { return false; }
};

// The gains follow from the channel counts alone, which is why source and speaker updates are
// ignored. All audio goes through the matrix, so its sample rate and block size must follow those
// of the panner.
class ReverbPanning : public Pan {
public:
    ReverbPanning(int numSources, int numSpeakers);
    ~ReverbPanning() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetSourcePosition(int, const zorvodsp::Point3&, bool, bool) override {}
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    bool Is2DPanner() const override { return false; }
    const zorvodsp::StaticSignalMatrix& GetMatrix() const { return *matrix_; }

private:
    // Created in the constructor and not replaced afterwards, so GetMatrix can dereference it
    // without a check.
    std::unique_ptr<zorvodsp::StaticSignalMatrix> matrix_;
};

// The reduction of a position shared by the stereo panners: navigational azimuth in radians and
// horizontal extent |p| cos(elevation) clamped to 0..1.
struct StereoPosition {
    float azimuth;
    // Scales the directional part of the gains: at 0 the direction has no influence, at 1 it has
    // its full effect.
    float extent;
};
StereoPosition ReduceStereoPosition(const zorvodsp::Point3& p);

// Convert writes exactly two gains, left then right, and ignores the source index. Speaker updates
// are ignored because the two directions are built into the formula.
class StereoXYPanning : public AmplitudePanning {
public:
    StereoXYPanning(int numSources) : AmplitudePanning(numSources, 2) {}
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    bool Is2DPanner() const override { return false; }
};

// Convert writes mid to output 0 and side to output 1. The side gain can be negative, so code that
// handles these gains must not assume they are positive.
class StereoMSPanning : public AmplitudePanning {
public:
    StereoMSPanning(int numSources) : AmplitudePanning(numSources, 2) {}
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    bool Is2DPanner() const override { return false; }
    zorvodsp::String GetOutputDescription(int index) const override;
};

// Each source is delayed and scaled separately for the two outputs. Position changes reach the
// delays and the gain ramps with the same immediate flag, and SetRampTime gives all four the same
// time, so level and delay move together.
class StereoABPanning : public Pan {
public:
    // The state of one source: a delay and a gain ramp per output. It carries history between
    // blocks, so voices must not be shared between sources.
    struct Voice {
        Voice();
        zorvodsp::Delay left;
        zorvodsp::Delay right;
        zorvodsp::Ramp leftGain;
        zorvodsp::Ramp rightGain;
    };

    explicit StereoABPanning(int numSources);
    ~StereoABPanning() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool force) override;
    void SetRampTime(float milliseconds) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void UpdateSpeakerPositions(const zorvodsp::Point3*) override {}
    bool Is2DPanner() const override { return false; }
    // The index is not checked, and the reference is valid only as long as the panner lives.
    const Voice& GetVoice(int index) const { return *voices_[static_cast<size_t>(index)]; }

private:
    // One entry per input, filled in the constructor and never null afterwards.
    std::vector<std::unique_ptr<Voice>> voices_;
    // Scratch for one delayed block and one block of gain values, reused for every source and
    // side. Nothing in them is carried over to the next block.
    std::vector<float> delayed_;
    std::vector<float> gains_;
};

// Filters every source and leaves the placement to an inner panner, so positions, speaker layout
// and ramp time are forwarded to it. Only the case of a single output is mixed without it.
class SubwoofersPanning : public Pan {
public:
    SubwoofersPanning(int numSources, int numSpeakers);
    ~SubwoofersPanning() override;
    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSourcePosition(int index, const zorvodsp::Point3& position, bool immediate, bool force) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    void SetRampTime(float milliseconds) override;
    bool Is2DPanner() const override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    // Every source's low-pass frequency, clamped to 10..1000 Hz (125 at construction).
    void SetCrossoverFrequency(float hertz);
    const Pan& GetInnerPanner() const { return *inner_; }

private:
    // Shared body of Process and ProcessAdding; adding tells whether the outputs keep their
    // previous content.
    void render(float* const* outputs, const float* const* inputs, uint32_t n, bool adding);

    std::unique_ptr<zorvodsp::Equalizer> equalizer_;
    // Owned and built with the same source and speaker counts. It sees the filtered signals, not
    // the original inputs.
    std::unique_ptr<Pan> inner_;
    // Filtered signals, one channel per input. Filtering into a separate buffer leaves the
    // caller's const inputs untouched.
    zorvodsp::AudioBuffer work_;
};

}  // namespace Vorta
}  // namespace legacy
