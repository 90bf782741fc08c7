/*
 * Runs an audio processor over blocks of samples and passes its configuration down a tree of
 * sub-processors. Double samples from the host are cut into pieces, converted into float buffers,
 * handed to the float Perform through reference buffers, and converted back. That Perform chooses
 * between silence, bypass and Process. Channel counts, sample rate and block size are set
 * beforehand: they size the buffers and reach the hooks and sub-processors, and a Clear follows in
 * Configure. PrepareHostBuffers reserves the conversion memory that the later pieces reuse, so it
 * belongs after the channel counts are settled and before the first host block.
 */
#include "dsp/ZspAudioProcessorBase.h"
#include "common/ZspExceptions.h"
#include "math/ZspArray.h"
#include "math/ZspScopedNoDenormals.h"

#include <algorithm>
#include <cstdint>

namespace zsp
{

namespace
{

// True when each host channel starts exactly numSamples after the previous one.
template <typename Pointer>
bool AreHostChannelsContiguous(Pointer const* channels, unsigned int count, unsigned long numSamples) noexcept
{
    // The stride is in bytes because addresses are compared: 64 samples of double make 512.
    std::uintptr_t const stride = numSamples * sizeof(double);
    for (unsigned int i = 1; i < count; ++i)
        if (reinterpret_cast<std::uintptr_t>(channels[i]) != reinterpret_cast<std::uintptr_t>(channels[i - 1]) + stride)
            return false;
    // Also reached with no channel or a single one, where there is nothing to compare.
    return true;
}

// Silences the channels from first up to the last and leaves the ones below as they are. Null
// entries are skipped when the channels are cleared one by one.
template <typename T>
void ClearChannels(AudioBufferBase<T>& buffer, unsigned int first)
{
    unsigned int const total = buffer.GetNumChannels();
    unsigned long const numSamples = buffer.GetNumSamples();
    // Without this test, total - first would wrap to a huge unsigned count when first lies beyond
    // the last channel.
    if (first >= total || numSamples == 0)
        return;
    if (buffer.AreChannelsContiguous())
    {
        // One fill runs from the start of channel first to the end of the block: with 4 channels
        // of 64 samples and first = 2, it clears 128 samples.
        Array::Fill(buffer.GetChannel(first), T(0), static_cast<unsigned long>(total - first) * numSamples);
        return;
    }
    for (unsigned int i = first; i < total; ++i)
        if (buffer.GetChannel(i) != nullptr)
            Array::Fill(buffer.GetChannel(i), T(0), numSamples);
}

// Copies inputs to outputs channel by channel and silences the outputs that have no matching
// input.
template <typename T>
void BypassBlock(AudioBufferBase<T>& outputs, AudioBufferBase<T> const& inputs, unsigned int numInputs,
                 unsigned int numOutputs)
{
    // The configured counts and the counts of the buffers both limit n, so no table is read past
    // its end. With 2 inputs and 4 outputs, n is 2 and outputs 2 and 3 are cleared below.
    unsigned int const n = std::min({numInputs, numOutputs, inputs.GetNumChannels(), outputs.GetNumChannels()});
    unsigned long const length = std::min(outputs.GetNumSamples(), inputs.GetNumSamples());
    if (n != 0 && length != 0)
    {
        // A single flat copy needs equal lengths as well as contiguity: with different strides,
        // channel 1 of the input would not land at the start of channel 1 of the output.
        if (outputs.GetNumSamples() == inputs.GetNumSamples() && outputs.AreChannelsContiguous() &&
            inputs.AreChannelsContiguous())
        {
            Array::Mul(outputs.GetChannel(0), inputs.GetChannel(0), T(1), static_cast<unsigned long>(n) * length);
        }
        else
        {
            for (unsigned int k = 0; k < n; ++k)
                if (outputs.GetChannel(k) != nullptr && inputs.GetChannel(k) != nullptr)
                    Array::Mul(outputs.GetChannel(k), inputs.GetChannel(k), T(1), length);
        }
    }
    // Runs even when n is 0, so a processor without inputs gives silence in bypass.
    ClearChannels(outputs, n);
}

// Returns an empty text for an index that has no channel, which GetOutletDescription relies on. A
// multichannel cord carries all channels through index 0, giving for example "input (2 channels)";
// otherwise index 0 of 2 gives "input #1".
String DescribeCord(char const* word, int index, PatchCordType const& cord, unsigned int count)
{
    String text;
    if (cord.IsMultichannel())
    {
        if (index == 0)
            text << word << " (" << String(count) << " channel" << (count > 1 ? "s)" : ")");
        return text;
    }
    if (index >= 0 && static_cast<unsigned int>(index) < count)
        text << word << " #" << String(index + 1);
    return text;
}

} // namespace

// ---- construction and configuration ----

AudioProcessorBase::AudioProcessorBase(unsigned int numInputs_, unsigned int numOutputs_)
    : numInputs(numInputs_), numOutputs(numOutputs_)
{
    // Both counts are checked before the buffers are sized by them.
    if (numInputs > kMaxNumChannels)
        throw Exception(String("too many input channels : ") + String(numInputs), ZSP_HERE);
    if (numOutputs > kMaxNumChannels)
        throw Exception(String("too many output channels : ") + String(numOutputs), ZSP_HERE);
    // Only the counts and the pointer tables are set up here; the entries stay null until
    // performInternal fills them for a block.
    inputs.Resize(numInputs, maxBlockSize);
    outputs.Resize(numOutputs, maxBlockSize);
}

AudioProcessorBase::~AudioProcessorBase() = default;

// Does nothing when both values equal the present ones, unless forced. A rate that is zero,
// negative or NaN and a block size of 0 are replaced by the defaults. Clear comes last, so the
// state is reset only after this processor and its sub-processors know the new rate and size.
void AudioProcessorBase::Configure(double newSamplerate, unsigned int newMaxBlockSize, bool force)
{
    if (newSamplerate == samplerate && newMaxBlockSize == maxBlockSize && !force)
        return;
    SetSamplerate(newSamplerate > 0.0 ? newSamplerate : kDefaultSamplerate);
    SetMaxBlockSize(newMaxBlockSize != 0 ? newMaxBlockSize : kDefaultMaxBlockSize);
    Clear();
}

void AudioProcessorBase::SetSamplerate(double newSamplerate)
{
    previousSamplerate = samplerate;
    double clamped = newSamplerate;
    // The negated comparison also catches NaN, which fails every comparison and would otherwise
    // pass through unclamped.
    if (!(clamped >= kMinSamplerate))
        clamped = kMinSamplerate;
    else if (clamped > kMaxSamplerate)
        clamped = kMaxSamplerate;
    samplerate = clamped;
    // Sub-processors get the rate before this processor's own hook runs, so setSamplerate may rely
    // on them being up to date. SetMaxBlockSize works the other way round: its hook runs while
    // they still have the old size.
    for (AudioProcessorBase* sub : subProcessors)
        sub->SetSamplerate(clamped);
    setSamplerate(clamped);
}

void AudioProcessorBase::SetMaxBlockSize(unsigned int newMaxBlockSize)
{
    maxBlockSize = newMaxBlockSize;
    inputs.SetNumSamples(newMaxBlockSize);
    outputs.SetNumSamples(newMaxBlockSize);
    setMaxBlockSize(newMaxBlockSize);
    for (AudioProcessorBase* sub : subProcessors)
        sub->SetMaxBlockSize(newMaxBlockSize);
}

void AudioProcessorBase::Clear()
{
    clearState();
    for (AudioProcessorBase* sub : subProcessors)
        sub->Clear();
}

void AudioProcessorBase::SetNumInputs(unsigned int newNumInputs)
{
    if (newNumInputs == numInputs)
        return;
    // The hook and Configure follow the count, so both see the new channel number.
    inputs.SetNumChannels(newNumInputs); // first: a failed growth leaves the count as it was
    numInputs = newNumInputs;
    setNumInputs(newNumInputs);
    // Forced because rate and block size are the ones already held; without it Configure would
    // return at once and neither the hooks nor Clear would run.
    Configure(samplerate, maxBlockSize, true);
}

void AudioProcessorBase::SetNumOutputs(unsigned int newNumOutputs)
{
    if (newNumOutputs == numOutputs)
        return;
    outputs.SetNumChannels(newNumOutputs);
    numOutputs = newNumOutputs;
    setNumOutputs(newNumOutputs);
    Configure(samplerate, maxBlockSize, true);
}

// When both counts change, a full configuration runs after each. Going from 2/2 to 4/4, the hooks
// first see 4 inputs with 2 outputs, and must cope with that.
void AudioProcessorBase::SetNumInputsAndOutputs(unsigned int newNumInputs, unsigned int newNumOutputs)
{
    SetNumInputs(newNumInputs);
    SetNumOutputs(newNumOutputs);
}

void AudioProcessorBase::addSubProcessor(AudioProcessorBase* processor)
{
    // Registering a processor with itself would make every configuration call recurse without end;
    // a cycle through several processors would do the same.
    if (processor == nullptr || processor == this)
        return;
    // The list holds plain pointers and deletes nothing, so a registered processor must outlive
    // its use here. One already listed is not added twice, but is still configured and cleared
    // again.
    if (std::find(subProcessors.begin(), subProcessors.end(), processor) == subProcessors.end())
        subProcessors.PushBack(processor);
    // Defaults stand in while this processor has no rate or block size of its own yet.
    processor->SetSamplerate(samplerate > 0.0 ? samplerate : kDefaultSamplerate);
    processor->SetMaxBlockSize(maxBlockSize != 0 ? maxBlockSize : kDefaultMaxBlockSize);
    processor->Clear();
}

void AudioProcessorBase::addSubProcessor(AudioProcessorBase& processor) { addSubProcessor(&processor); }

// Swaps the pointer in place, keeping the order of the list. The replacement receives no rate,
// block size or Clear here, so the caller has to configure it.
void AudioProcessorBase::replaceSubProcessor(AudioProcessorBase& old, AudioProcessorBase& replacement) noexcept
{
    for (AudioProcessorBase*& sub : subProcessors)
        if (sub == &old)
            sub = &replacement;
}

// ---- mute, bypass and latency ----

void AudioProcessorBase::MuteDsp(bool mute)
{
    // The flag changes before the listeners are told, so one that asks for the latency in its
    // callback gets the new value.
    muted = mute;
    notifyLatencyChanged();
}

void AudioProcessorBase::BypassDsp(bool bypass)
{
    bypassed = bypass;
    notifyLatencyChanged();
}

unsigned int AudioProcessorBase::GetLatencyInSamples() const
{
    // Neither path runs Process, so the output is not delayed by it.
    if (muted || bypassed)
        return 0;
    return getLatencyInSamples();
}

void AudioProcessorBase::AddLatencyListener(LatencyListener* listener)
{
    if (listener == nullptr)
        return;
    // A listener is held once, so that it gets one call per change.
    if (std::find(latencyListeners.begin(), latencyListeners.end(), listener) != latencyListeners.end())
        return;
    latencyListeners.PushBack(listener);
}

void AudioProcessorBase::RemoveLatencyListener(LatencyListener* listener)
{
    if (listener == nullptr)
        return;
    auto const found = std::find(latencyListeners.begin(), latencyListeners.end(), listener);
    if (found != latencyListeners.end())
        latencyListeners.Remove(static_cast<unsigned long>(found - latencyListeners.begin()));
}

void AudioProcessorBase::notifyLatencyChanged()
{
    // By index: a listener may remove itself while it is told.
    for (unsigned long i = 0; i < latencyListeners.Size(); ++i)
        latencyListeners[i]->LatencyChanged(*this);
}

// ---- processing ----

void AudioProcessorBase::ProcessAdding(AudioBufferBase<float>& outputBuffer, AudioBufferBase<float> const&)
{
    outputBuffer.Zero();
}

void AudioProcessorBase::Bypass(AudioBufferBase<float>& outputBuffer, AudioBufferBase<float> const& inputBuffer)
{
    BypassBlock(outputBuffer, inputBuffer, numInputs, numOutputs);
}

void AudioProcessorBase::Bypass(AudioBufferBase<double>& outputBuffer, AudioBufferBase<double> const& inputBuffer)
{
    BypassBlock(outputBuffer, inputBuffer, numInputs, numOutputs);
}

void AudioProcessorBase::Mute(AudioBufferBase<float>& outputBuffer) { outputBuffer.Zero(); }

void AudioProcessorBase::Mute(AudioBufferBase<double>& outputBuffer) { outputBuffer.Zero(); }

void AudioProcessorBase::PrepareHostBuffers(unsigned int maxBlockSize)
{
    // Resize keeps the storage of a larger size: shorter blocks later only change the counts.
    inputConversion.Resize(numInputs, maxBlockSize);
    outputConversion.Resize(numOutputs, maxBlockSize);
    // Set last, so a failed allocation does not announce room that was never reserved. Zero means
    // not prepared.
    preparedHostFrames = maxBlockSize;
}

// Gives the longest piece that fits both the announced block size and the prepared room: 1024
// announced with 512 prepared gives 512. The result is at least 1, because a length of 0 would
// keep the loop in Perform from advancing.
unsigned int AudioProcessorBase::GetHostPieceLength() const noexcept
{
    unsigned int const announced = std::max(maxBlockSize, 1u);
    return preparedHostFrames != 0 ? std::min(announced, preparedHostFrames) : announced;
}

void AudioProcessorBase::Perform(double** hostOutputs, unsigned int numOutputChannels, double const** hostInputs,
                                 unsigned int numInputChannels, unsigned int numSamples)
{
    unsigned int const piece = GetHostPieceLength();
    if (numSamples <= piece)
    {
        // The last argument permits flat conversion over all channels. Pieces must pass false:
        // host channels lie a whole block apart, not a piece apart. With a piece length of 512, a
        // block of 1200 becomes pieces of 512, 512 and 176 samples.
        performHostPiece(hostOutputs, numOutputChannels, hostInputs, numInputChannels, 0, numSamples, true);
        return;
    }
    // Longer than announced: in pieces, as consecutive blocks.
    for (unsigned int offset = 0; offset < numSamples; offset += piece)
        performHostPiece(hostOutputs, numOutputChannels, hostInputs, numInputChannels, offset,
                         std::min(piece, numSamples - offset), false);
}

void AudioProcessorBase::performHostPiece(double** hostOutputs, unsigned int numOutputChannels,
                                          double const** hostInputs, unsigned int numInputChannels,
                                          unsigned int offset, unsigned int count, bool wholeBlock)
{
    // Within the room prepared: only the counts change.
    inputConversion.Resize(numInputs, count);
    // The output buffer is not cleared and may hold samples of an earlier block, so Process must
    // write every output sample.
    outputConversion.Resize(numOutputs, count);

    // Host channels beyond the processor's inputs are ignored.
    unsigned int const suppliedInputs = std::min(numInputs, numInputChannels);
    if (count != 0)
    {
        // A non-finite sample reads as 0: a NaN or an infinity from upstream would otherwise
        // circulate in a processor's feedback paths for good and silence it. A finite one is held
        // within kLargestInput, so that no gain or sum of the chain overflows.
        if (suppliedInputs != 0)
        {
            // No offset is added in the flat case, since a whole block starts at 0.
            if (wholeBlock && AreHostChannelsContiguous(hostInputs, suppliedInputs, count))
                Array::DoubleToSingleWithin(inputConversion.GetChannel(0), hostInputs[0],
                                            static_cast<unsigned long>(suppliedInputs) * count, kLargestInput);
            else
                for (unsigned int i = 0; i < suppliedInputs; ++i)
                    Array::DoubleToSingleWithin(inputConversion.GetChannel(i), hostInputs[i] + offset, count,
                                                kLargestInput);
        }
        // Inputs the host did not supply would otherwise replay what an earlier block left in the
        // buffer.
        ClearChannels(inputConversion, suppliedInputs);
    }

    // Called for an empty block too, so the callbacks still run, but no sample may then be read
    // through the tables. All inputs of the piece have been converted before any host output is
    // written, so a host may use the same channel memory for both.
    performInternal(outputConversion.GetArrayOfChannels(), inputConversion.GetArrayOfChannels(), count);

    if (count == 0)
        return;
    unsigned int const returnedOutputs = std::min(numOutputs, numOutputChannels);
    if (returnedOutputs != 0)
    {
        if (wholeBlock && AreHostChannelsContiguous(hostOutputs, returnedOutputs, count))
            Array::SingleToDouble(hostOutputs[0], outputConversion.GetChannel(0),
                                  static_cast<unsigned long>(returnedOutputs) * count);
        else
            for (unsigned int i = 0; i < returnedOutputs; ++i)
                Array::SingleToDouble(hostOutputs[i] + offset, outputConversion.GetChannel(i), count);
    }
    // Host channels beyond the processor's outputs are silenced: with 2 outputs and 4 host
    // channels, channels 2 and 3 are filled with 0.
    for (unsigned int i = numOutputs; i < numOutputChannels; ++i)
        Array::Fill(hostOutputs[i] + offset, 0.0, count);
}

void AudioProcessorBase::performInternal(float* const* outputChannels, float* const* inputChannels,
                                         unsigned int numSamples)
{
    // Resize must come before SetChannels, which copies as many pointers as the buffer has
    // channels. The pointers stay in the buffers after the call, but are only meaningful while the
    // caller's memory is.
    inputs.Resize(numInputs, numSamples);
    inputs.SetChannels(numInputs != 0 ? inputChannels : nullptr);
    outputs.Resize(numOutputs, numSamples);
    outputs.SetChannels(numOutputs != 0 ? outputChannels : nullptr);
    Perform(outputs, inputs);
}

void AudioProcessorBase::Perform(AudioBufferBase<float>& outputBuffer, AudioBufferBase<float> const& inputBuffer)
{
    // Both callbacks run for every block, even one that is then muted or bypassed.
    enterAudioCallback();
    aboutToProcess(inputBuffer);
    // A processor without outputs is exempt, since its work does not show in an outlet and must
    // still be done.
    if (numOutputs != 0 && !atLeastOneOutletConnected())
    {
        Mute(outputBuffer); // nobody listens: nothing is computed
        return;
    }
    // Tested before bypass, so mute wins when both are set.
    if (muted)
    {
        Mute(outputBuffer);
        return;
    }
    if (bypassed)
    {
        Bypass(outputBuffer, inputBuffer);
        return;
    }
    // Lives until the function returns and so covers the whole of Process.
    ScopedNoDenormals const noDenormals;
    Process(outputBuffer, inputBuffer);
}

// Goes straight to the processing methods: mute, bypass, the outlet test and the callbacks of
// Perform do not apply. Any other mode leaves the output untouched.
void AudioProcessorBase::DoProcess(AudioBufferBase<float>& outputBuffer, AudioBufferBase<float> const& inputBuffer,
                                   ProcessingMode const& mode)
{
    if (mode.value == ProcessingMode::kReplacing)
        Process(outputBuffer, inputBuffer);
    else if (mode.value == ProcessingMode::kAdding)
        ProcessAdding(outputBuffer, inputBuffer);
}

// ---- descriptions ----

String AudioProcessorBase::GetInletDescription(int index, PatchCordType const& cord) const
{
    return DescribeCord("input", index, cord, numInputs);
}

String AudioProcessorBase::GetOutletDescription(int index, PatchCordType const& cord) const
{
    String text = DescribeCord("output", index, cord, numOutputs);
    // An index past the signal outputs falls here: with 2 outputs on single-channel cords, index 2
    // gives "dumpout".
    if (text.IsEmpty())
        text = "dumpout";
    return text;
}

// ---- hooks ----

void AudioProcessorBase::setSamplerate(double) {}
void AudioProcessorBase::setMaxBlockSize(unsigned int) {}
void AudioProcessorBase::clearState() {}
bool AudioProcessorBase::isChannelConnected(unsigned int) const { return true; }
bool AudioProcessorBase::isOutletConnected(unsigned int) const { return true; }
bool AudioProcessorBase::isInletActive(unsigned int) const { return true; }
// With true as the default, Perform skips no work until a processor reports that its outlets are
// unconnected.
bool AudioProcessorBase::atLeastOneOutletConnected() const { return true; }
void AudioProcessorBase::setNumInputs(unsigned int) {}
void AudioProcessorBase::setNumOutputs(unsigned int) {}
void AudioProcessorBase::enterAudioCallback() {}
void AudioProcessorBase::aboutToProcess(AudioBufferBase<float> const&) {}

} // namespace zsp
