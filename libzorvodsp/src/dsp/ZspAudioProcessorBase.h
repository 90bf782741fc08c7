// The abstract base of every audio processing block, and the audio entry of the host: the host
// hands 64-bit blocks to Perform, which converts them to float buffers, decides per block
// between silence, bypass and Process, and converts the result back.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"

#include <atomic>
#include <cstdint>

namespace zsp
{

// How the host lays out the object's signal cords; decides the inlet and outlet texts.
struct PatchCordType
{
    static constexpr std::int32_t kOneCordPerChannel = 0;
    static constexpr std::int32_t kMultichannelCord = 1;

    constexpr PatchCordType(std::int32_t v = kOneCordPerChannel) noexcept : value(v) {}
    bool IsMultichannel() const noexcept { return value == kMultichannelCord; }

    std::int32_t value;
};

class AudioProcessorBase
{
public:
    // Told when the processor's latency may have changed (mute, bypass, a derived processor's
    // own change); the host wrapper reports it to the patch.
    class LatencyListener
    {
    public:
        virtual ~LatencyListener() = default;
        virtual void LatencyChanged(AudioProcessorBase const& processor) = 0;
    };

    // 0 replaces the outputs, 1 adds to them, anything else processes nothing.
    struct ProcessingMode
    {
        static constexpr std::int32_t kReplacing = 0;
        static constexpr std::int32_t kAdding = 1;

        constexpr ProcessingMode(std::int32_t v = kReplacing) noexcept : value(v) {}
        std::int32_t value;
    };

    // Largest channel counts accepted at construction.
    static constexpr unsigned int kMaxNumChannels = 8192;
    static constexpr double kDefaultSamplerate = 44100.0;
    static constexpr unsigned int kDefaultMaxBlockSize = 512;
    static constexpr double kMinSamplerate = 8000.0;
    static constexpr double kMaxSamplerate = 384000.0;
    // Host input samples are held within ±kLargestInput (120 dB above full scale, the bound of
    // the older generation's reverberator) before any processing. The largest gains of a chain
    // (the reverberator's: 64 sources at 0.3 m, +30 dB sections and bands, a +60 dB room filter,
    // the near-field filters of close sources) multiply to about 1e12: what they give stays some
    // twenty orders of magnitude below the float range, so no finite input overflows.
    static constexpr double kLargestInput = 1e6;

    // Throws "too many input channels : N" (tested first) or "too many output channels : N"
    // past kMaxNumChannels.
    AudioProcessorBase(unsigned int numInputs, unsigned int numOutputs);
    virtual ~AudioProcessorBase();
    AudioProcessorBase(AudioProcessorBase const&) = delete;
    AudioProcessorBase& operator=(AudioProcessorBase const&) = delete;

    // ---- processing ----
    virtual void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) = 0;
    // Adds to the outputs; the base clears them.
    virtual void ProcessAdding(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs);
    // Copies input k to output k for k below min(inputs, outputs) and silences the rest.
    virtual void Bypass(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs);
    virtual void Bypass(AudioBufferBase<double>& outputs, AudioBufferBase<double> const& inputs);
    virtual void Mute(AudioBufferBase<float>& outputs);
    virtual void Mute(AudioBufferBase<double>& outputs);
    virtual bool SupportsInplaceProcessing() const { return true; }

    // ---- texts shown by the host ----
    // "input #N" per channel, or "input (N channels)" for a multichannel cord; empty past the end.
    virtual String GetInletDescription(int index, PatchCordType const& cord) const;
    // As the inlet form with "output"; where that is empty, "dumpout" (the host's last outlet).
    virtual String GetOutletDescription(int index, PatchCordType const& cord) const;
    // Lines the host wrapper posts to the console; none here.
    virtual StringArray GetTextInfos() const { return StringArray(); }

    // ---- configuration (main thread, or the audio thread at a block boundary) ----
    // Nothing when rate and size are the present ones and force is false; otherwise sets both
    // (0 gives the defaults) and clears the state of the whole tree.
    void Configure(double samplerate, unsigned int maxBlockSize, bool force);
    // Clamped to 8000-384000 Hz (a NaN takes the lower bound); sub-processors first, then this
    // processor's hook, so a parent sees its sub-processors at the new rate.
    void SetSamplerate(double samplerate);
    // This processor's hook first, then the sub-processors.
    void SetMaxBlockSize(unsigned int maxBlockSize);
    // This processor's state, then each sub-processor's, depth first.
    void Clear();
    // A changed count re-runs the sample-rate and block-size hooks and clears the whole tree.
    void SetNumInputs(unsigned int numInputs);
    void SetNumOutputs(unsigned int numOutputs);
    void SetNumInputsAndOutputs(unsigned int numInputs, unsigned int numOutputs);

    unsigned int GetNumInputs() const noexcept { return numInputs; }
    unsigned int GetNumOutputs() const noexcept { return numOutputs; }
    double GetSamplerate() const noexcept { return samplerate; }
    // The rate before the last SetSamplerate.
    double GetPreviousSamplerate() const noexcept { return previousSamplerate; }
    unsigned int GetMaxBlockSize() const noexcept { return maxBlockSize; }

    // ---- mute, bypass and latency ----
    // Store the flag and tell every latency listener, in order.
    void MuteDsp(bool mute);
    void BypassDsp(bool bypass);
    bool IsMuted() const noexcept { return muted; }
    bool IsBypassed() const noexcept { return bypassed; }
    // 0 while muted or bypassed.
    unsigned int GetLatencyInSamples() const;
    // Null and listeners already present are ignored; not owned.
    void AddLatencyListener(LatencyListener* listener);
    void RemoveLatencyListener(LatencyListener* listener);

    // ---- audio thread ----
    // The host entry: host channels beyond the processor's are ignored (inputs) or silenced
    // (outputs); processor inputs the host does not supply are silent; input samples that are
    // NaN or infinite read as 0, finite ones are held within ±kLargestInput. Blocks of at
    // most the length PrepareHostBuffers was given allocate nothing, the first one included. A
    // block longer than announced (longer than that length or the maximum block size, a host
    // fault) is processed in pieces of the announced length, one after the other, as that many
    // blocks would be: nothing grows on the audio thread, and the output and the latency are
    // those of the same signal in announced blocks.
    void Perform(double** outputs, unsigned int numOutputChannels, double const** inputs,
                 unsigned int numInputChannels, unsigned int numSamples);
    // The host's configuration (its thread, before the audio runs): sizes the float buffers of
    // the host entry for blocks of up to that many frames and the present channel counts.
    void PrepareHostBuffers(unsigned int maxBlockSize);
    // The longest piece the host entry hands on at once: the maximum block size, within what
    // PrepareHostBuffers made room for (when it was called), at least 1.
    unsigned int GetHostPieceLength() const noexcept;
    // The per-block decision: queued work, inlet activity, then silence for unheard or muted
    // blocks, Bypass, or Process under the denormal guard. Exceptions leave to the caller.
    void Perform(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs);
    // Process or ProcessAdding without the per-block decisions; parents run sub-processors
    // into their own buffers with it.
    void DoProcess(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs,
                   ProcessingMode const& mode);

protected:
    // ---- hooks; empty unless noted ----
    virtual void setSamplerate(double samplerate);
    virtual void setMaxBlockSize(unsigned int maxBlockSize);
    virtual void clearState();
    // 0 here.
    virtual unsigned int getLatencyInSamples() const { return 0; }
    // Connection and activity queries; true here (answered by the auto-mute layer).
    virtual bool isChannelConnected(unsigned int channel) const;
    virtual bool isOutletConnected(unsigned int outlet) const;
    virtual bool isInletActive(unsigned int inlet) const;
    virtual bool atLeastOneOutletConnected() const;
    // Run by SetNumInputs/SetNumOutputs after the count changed.
    virtual void setNumInputs(unsigned int numInputs);
    virtual void setNumOutputs(unsigned int numOutputs);
    // First step of every block: the OSC layer runs its queued messages here.
    virtual void enterAudioCallback();
    // Second step of every block: the auto-mute layer updates the inlet activity here.
    virtual void aboutToProcess(AudioBufferBase<float> const& inputs);

    // Appends the processor unless present, then configures it from this one. Not owned; it
    // must outlive this processor's list (members do).
    void addSubProcessor(AudioProcessorBase* processor);
    void addSubProcessor(AudioProcessorBase& processor);
    // Puts `replacement` (configured by the caller) in the place of `old` in the list; nothing
    // when `old` is not in it. Allocates nothing (a processor's parts swapped between blocks).
    void replaceSubProcessor(AudioProcessorBase& old, AudioProcessorBase& replacement) noexcept;
    void notifyLatencyChanged();

    // The float path of the host entry: points the reference buffers at the given tables (a
    // null table for a side without channels) and runs the per-block decision.
    void performInternal(float* const* outputChannels, float* const* inputChannels, unsigned int numSamples);
    // Frames [offset, offset + count) of the host's block through the float buffers;
    // `wholeBlock` when they are the whole block (its channels may then convert as one run).
    void performHostPiece(double** hostOutputs, unsigned int numOutputChannels, double const** hostInputs,
                          unsigned int numInputChannels, unsigned int offset, unsigned int count, bool wholeBlock);

    unsigned int numInputs;
    unsigned int numOutputs;
    double samplerate = kDefaultSamplerate;
    double previousSamplerate = kDefaultSamplerate;
    unsigned int maxBlockSize = kDefaultMaxBlockSize;
    // Atomic so that a plain store from the main thread is seen by the next block.
    std::atomic<bool> muted{false};
    std::atomic<bool> bypassed{false};
    AudioBufferReference<float> inputs;
    AudioBufferReference<float> outputs;
    AudioBuffer<float> inputConversion;
    AudioBuffer<float> outputConversion;
    // The frames PrepareHostBuffers made room for; 0 before it was called.
    unsigned int preparedHostFrames = 0;
    Vector<AudioProcessorBase*> subProcessors;
    Vector<LatencyListener*> latencyListeners;
};

} // namespace zsp
