#pragma once
// Base of every block-processing unit of the older library: channel counts, per-channel connection
// and auto-mute state, samplerate and block size, and the optional half-rate path (decimator,
// the block at half rate, interpolator; 10 host-rate samples of extra delay).
// Threads: Perform on the audio thread; Prepare, SetConnections and the count setters on the main
// thread while audio is stopped; EnableAutoMute/SetAutoMuteThreshold may run while audio runs, and
// the status (PrintStatus, GetInfoLines) may be read then. The auto-mute setting (on or off and
// its threshold) is one atomic value, read whole at the start of each block, and the status shows
// the inlets' activity from the count each block publishes, so neither side ever sees half of a
// change or of a block.

#include <atomic>
#include <cstdint>
#include <iosfwd>
#include <memory>
#include <vector>

#include "processing/ZorvoDspHalfRate.h"
#include "text/ZorvoDspString.h"
#include "utils/ZorvoDspAudioBuffer.h"

namespace legacy {
namespace zorvodsp {

struct ConnectionStatus {
    ConnectionStatus(uint32_t numInputs, uint32_t numOutputs);

    void SetNumChannels(uint32_t numInputs, uint32_t numOutputs);
    void MarkAllConnected();
    void ResetSilence();
    // flags: the host's per-inlet then per-outlet signal connection counts.
    void SetConnections(const int16_t* flags);
    void SetSamplerate(float rate);
    // Seconds <= 0 (or NaN) switch auto-mute off; otherwise on, clamped to [1, 500] s.
    void SetThreshold(float seconds);
    void UpdateActivity(const float* const* inputs, uint32_t n);
    bool AllConnected() const;
    void Print(std::ostream& stream) const;

    std::vector<int16_t> inputsConnected;
    std::vector<int16_t> outputsConnected;
    // Written by UpdateActivity on the audio thread; read elsewhere through IsActive.
    std::vector<int16_t> inputsActive;
    std::vector<uint32_t> silentSamples;
    float samplerate = 44100.0f;

    // Auto-mute: on or off, and the silence (seconds, 1 to 500) after which an inlet is inactive.
    // Eight bytes aligned as a word, so that the atomic is lock-free (clang calls libatomic for
    // an atomic of a less aligned struct).
    struct alignas(8) AutoMute {
        float seconds = 20.0f;
        uint32_t on = 0;
    };
    std::atomic<AutoMute> autoMute{AutoMute{}};
    static_assert(std::atomic<AutoMute>::is_always_lock_free, "perform reads it without a lock");
    // The number of active inlets after the last block (or the reset), published by the block.
    std::atomic<uint32_t> activeInputs{0};

    // The activity flag of inlet i, read atomically (any thread).
    bool IsActive(size_t i) const;
    // The threshold of the current setting in samples at the current samplerate.
    uint32_t ThresholdSamples() const;

private:
    void setActive(size_t i, int16_t active);
};

class SignalProcessing {
public:
    SignalProcessing(uint32_t numInputs, uint32_t numOutputs);
    SignalProcessing(const SignalProcessing&) = delete;
    SignalProcessing& operator=(const SignalProcessing&) = delete;
    virtual ~SignalProcessing();

    virtual void Process(float* const* outputs, const float* const* inputs, uint32_t n) = 0;
    virtual void Bypass(float* const* outputs, const float* const* inputs, uint32_t n);
    virtual void Mute(float* const* outputs, uint32_t n);
    virtual void Prepare(float samplerate, uint32_t blockSize, bool force);
    virtual void SetSamplerate(float samplerate);
    virtual void SetBlockSize(int blockSize);
    virtual void Reset() {}
    virtual void SetNumInputs(uint32_t count);
    virtual String GetInputDescription(int index) const;
    virtual String GetOutputDescription(int index) const;
    // The per-block entry point: mute, bypass and the host's disable flag around Process.
    virtual void Perform(float* const* outputs, const float* const* inputs, uint32_t n, int mute, int bypass,
                         int hostDisabled);
    virtual void SetConnections(const int16_t* flags) { connectionStatus_.SetConnections(flags); }
    virtual void EnableAutoMute(int on);
    virtual void SetAutoMuteThreshold(float seconds) { connectionStatus_.SetThreshold(seconds); }

    void SetNumOutputs(uint32_t count);
    void SetNumInputsAndOutputs(uint32_t numInputs, uint32_t numOutputs);
    // Active, or inactive but not yet settled (settlingSamples): the block renders it.
    bool IsInputActive(uint32_t index) const {
        return activitySource_ != nullptr ? activitySource_->IsInputActive(index)
                                          : (index < rendered_.size() ? rendered_[index] != 0
                                                                      : connectionStatus_.inputsActive[index] > 0);
    }
    // What an input's path renders changed (its source moved, a filter): an inactive input is
    // rendered, on its silence, for the settling time again, so that the ramps and cross-fades
    // the change started run as they would without auto-mute. The thread that runs the block.
    void WakeInput(uint32_t index) {
        if (index < settled_.size()) settled_[index] = 0;
    }
    void WakeAllInputs();
    // For a unit that a parent runs on the signals of the parent's own inputs, input for input
    // (the bank of per-source filters, the panner of the sources): the parent's input activity
    // stands for this unit's own, so that the silence of an input is found once and every stage
    // of its path skips it alike. nullptr: its own analysis again. The parent outlives the link.
    void FollowInputsActivityOf(const SignalProcessing* parent) { activitySource_ = parent; }
    bool IsChannelConnected(uint32_t index) const;
    void SetDownsampling(bool enable, float samplerate, uint32_t blockSize);
    void PrintStatus(std::ostream& stream) const;
    void GetInfoLines(std::vector<String>& lines) const;

    uint32_t GetNumInputs() const { return numInputs_; }
    uint32_t GetNumOutputs() const { return numOutputs_; }
    float GetSamplerate() const { return samplerate_; }
    int GetBlockSize() const { return blockSize_; }
    bool IsDownsampling() const { return downsampling_; }
    const ConnectionStatus& GetConnectionStatus() const { return connectionStatus_; }

protected:
    // How long (samples) an input's path can still sound or change once its input fell silent
    // or its settings changed (delays, ramps, cross-fades): an input auto-mute finds inactive is
    // rendered that long more before IsInputActive turns false, so that what is then skipped is
    // silence at rest. 0 here; asked once a block.
    virtual uint32_t settlingSamples() const { return 0; }

    uint32_t numInputs_;
    uint32_t numOutputs_;
    ConnectionStatus connectionStatus_;
    float samplerate_ = 44100.0f;
    int blockSize_ = 512;

private:
    void muteOutputs(float* const* outputs, uint32_t n);
    void applyDownsampling(float samplerate, uint32_t blockSize, bool enable);
    void prepareHalfRate(float samplerate, uint32_t blockSize);
    void resizeScratch();
    void runPieces(float* const* outputs, const float* const* inputs, uint32_t n, bool halfRate);
    void processDownsampled(float* const* outputs, const float* const* inputs, uint32_t n);
    void processDownsampledPairs(float* const* outputs, const float* const* inputs, uint32_t n);
    // The half-rate banks and buffers fit the channel counts and `frames` host samples (sized on
    // the main thread while DSP is off; checked at each block all the same).
    bool halfRateReady(uint32_t frames) const;
    void sizeHalfRateInputs();
    void sizeHalfRateOutputs();

    // The inputs this block renders, from the activity and the settling (see IsInputActive).
    void updateRendering(uint32_t n);

    const SignalProcessing* activitySource_ = nullptr;
    // Per input: the samples of silence rendered since it fell inactive or woke (up to the
    // settling time), and whether this block renders it.
    std::vector<uint32_t> settled_;
    std::vector<uint8_t> rendered_;
    bool downsampling_ = false;
    float hostSamplerate_ = 44100.0f;
    uint32_t hostBlockSize_ = 512;
    std::unique_ptr<DownsamplerBank> inputDownsampler_;
    std::unique_ptr<UpsamplerBank> outputUpsampler_;
    AudioBuffer halfRateInputs_{0, 0, true};
    AudioBuffer halfRateOutputs_{0, 0, true};
    // The half-rate path runs on the stream's pairs of samples, whatever the host's blocks: a
    // block of odd length leaves a sample waiting for its pair in the next block, and from the
    // first such block on the output is one sample later, so that every block has its samples
    // (blocks of 1 and 3 frames give the signal of blocks of 64, one sample later). Sized off the
    // audio thread.
    AudioBuffer pairInputs_{0, 0, true};   // the waiting sample, then the block's
    AudioBuffer pairOutputs_{0, 0, true};  // the block's pairs at the host rate
    std::vector<float> waitingInput_;      // per input: the first sample of an unfinished pair
    std::vector<float> waitingOutput_;     // per output: a sample made but not yet sent
    bool hasWaitingInput_ = false;
    bool hasWaitingOutput_ = false;
    // Channel pointers offset into the host's buffers for blocks run in pieces (sized off the
    // audio thread).
    std::vector<const float*> pieceInputs_;
    std::vector<float*> pieceOutputs_;
};

}  // namespace zorvodsp
}  // namespace legacy
