/*
 * Runs a block of audio for a derived processor and decides whether it is processed, muted or
 * bypassed. Each block first updates which inputs carry signal, from their connection flags and a
 * count of silent samples. Blocks longer than the prepared size are split, and in half-rate mode
 * each piece is downsampled, processed and upsampled again. Preparing sets rate, block size and
 * buffers and has to come before half-rate processing, which mutes the outputs when banks or
 * buffers don't fit.
 */
#include "processing/ZorvoDspSignalProcessing.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <ostream>
#include <sstream>
#include <string>

#include "math/ZorvoDspVectorImplementation.h"
#include "text/ZorvoDspTimeStamp.h"

namespace legacy {
namespace zorvodsp {

// ---------------------------------------------------------------- connection status

ConnectionStatus::ConnectionStatus(uint32_t numInputs, uint32_t numOutputs) { SetNumChannels(numInputs, numOutputs); }

void ConnectionStatus::SetNumChannels(uint32_t numInputs, uint32_t numOutputs) {
    ResizeOrThrow(inputsConnected, numInputs);
    ResizeOrThrow(inputsActive, numInputs);
    ResizeOrThrow(silentSamples, numInputs);
    ResizeOrThrow(outputsConnected, numOutputs);
    // This covers the inputs alone, so the output flags are set separately below.
    MarkAllConnected();
    std::fill(outputsConnected.begin(), outputsConnected.end(), int16_t(1));
}

void ConnectionStatus::MarkAllConnected() {
    std::fill(inputsConnected.begin(), inputsConnected.end(), int16_t(1));
    ResetSilence();
}

void ConnectionStatus::ResetSilence() {
    std::fill(silentSamples.begin(), silentSamples.end(), 0u);
    // All inputs count as active until the next UpdateActivity, including unconnected ones.
    for (size_t i = 0; i < inputsActive.size(); ++i) setActive(i, 1);
    activeInputs.store(static_cast<uint32_t>(inputsActive.size()), std::memory_order_relaxed);
}

void ConnectionStatus::setActive(size_t i, int16_t active) {
    // Single flags are stored atomically so that another thread can read one while audio runs.
    // Relaxed order promises nothing about other data written around the same time.
    std::atomic_ref<int16_t>(inputsActive[i]).store(active, std::memory_order_relaxed);
}

bool ConnectionStatus::IsActive(size_t i) const {
    // atomic_ref needs a non-const object, hence the cast; the flag is only loaded.
    return std::atomic_ref<int16_t>(const_cast<int16_t&>(inputsActive[i])).load(std::memory_order_relaxed) > 0;
}

void ConnectionStatus::SetConnections(const int16_t* flags) {
    if (flags == nullptr) return;
    // The flags hold all inputs first, then all outputs: with 2 inputs and 3 outputs, flags[2] is
    // the first output and five values must be readable. The activity flags follow at the next
    // UpdateActivity.
    std::copy(flags, flags + inputsConnected.size(), inputsConnected.begin());
    std::copy(flags + inputsConnected.size(), flags + inputsConnected.size() + outputsConnected.size(),
              outputsConnected.begin());
}

namespace {

// Single-precision steps: (t * 1000) * 0.001f * samplerate, truncated; saturated so that a huge
// rate cannot overflow the counter type.
uint32_t thresholdSamplesAt(float seconds, float samplerate) {
    const float milliseconds = seconds * 1000.0f;
    const float product = milliseconds * 0.001f * samplerate;
    // The negated test also catches NaN, which must not reach the integer cast.
    if (!(product > 0.0f)) return 0;
    // 4294967040 is the largest float below 2^32; casting anything larger to uint32_t is
    // undefined.
    if (product >= 4294967040.0f) return 4294967040u;
    return static_cast<uint32_t>(product);
}

}  // namespace

uint32_t ConnectionStatus::ThresholdSamples() const {
    return thresholdSamplesAt(autoMute.load(std::memory_order_relaxed).seconds, samplerate);
}

void ConnectionStatus::SetSamplerate(float rate) {
    // Silence is counted in samples, so a new rate makes old counts mean another time and they
    // start over. An unchanged rate returns early and keeps them, so preparing again doesn't wake
    // muted inputs.
    if (rate == samplerate) return;
    samplerate = rate;
    ResetSilence();
}

void ConnectionStatus::SetThreshold(float seconds) {
    // Seconds and switch are stored together as one atomic value, so a reader never combines one
    // setting's time with another's switch. Switching off keeps the earlier time.
    AutoMute setting = autoMute.load(std::memory_order_relaxed);
    if (!(seconds > 0.0f)) {  // also NaN: switch off rather than store a meaningless threshold
        setting.on = 0;
    } else {
        // Times are held between 1 and 500 seconds: 0.2 becomes 1 and 900 becomes 500.
        setting.seconds = std::min(std::max(seconds, 1.0f), 500.0f);
        setting.on = 1;
    }
    autoMute.store(setting, std::memory_order_relaxed);
}

void ConnectionStatus::UpdateActivity(const float* const* inputs, uint32_t n) {
    const size_t count = inputsConnected.size();
    // Read once, so the whole block is judged by the same setting even if another thread changes
    // it meanwhile.
    const AutoMute setting = autoMute.load(std::memory_order_relaxed);
    uint32_t active = 0;
    if (setting.on == 0) {
        for (size_t i = 0; i < count; ++i) {
            // Without auto-mute, activity is just the connection flag, and the silence counters
            // stay as they are.
            setActive(i, inputsConnected[i]);
            active += inputsConnected[i] > 0 ? 1 : 0;
        }
        activeInputs.store(active, std::memory_order_relaxed);
        return;
    }
    const uint32_t threshold = thresholdSamplesAt(setting.seconds, samplerate);
    for (size_t i = 0; i < count; ++i) {
        // The samples of an unconnected input are not read here, and its silence counter stays as
        // it is.
        if (inputsConnected[i] <= 0) {
            setActive(i, 0);
            continue;
        }
        const float* x = inputs[i];
        bool heard = false;
        for (uint32_t k = 0; k < n; ++k) {
            if (!(x[k] == 0.0f)) {  // NaN counts as signal
                heard = true;
                break;
            }
        }
        if (heard) {
            // One non-zero sample wakes an input at once, while muting takes the full threshold. A
            // silent input below the threshold keeps its flag, so one that was inactive stays so
            // until it is heard.
            silentSamples[i] = 0;
            setActive(i, 1);
        } else {
            // Saturating add: the counter never wraps back below the threshold.
            silentSamples[i] = silentSamples[i] > UINT32_MAX - n ? UINT32_MAX : silentSamples[i] + n;
        }
        if (silentSamples[i] >= threshold) {
            // Held at the threshold, the counter still meets it in the next silent block. At 44100
            // samples and blocks of 512, the 86th silent block reaches 44032 and the 87th mutes
            // the input.
            silentSamples[i] = threshold;
            setActive(i, 0);
        }
        active += IsActive(i) ? 1 : 0;
    }
    activeInputs.store(active, std::memory_order_relaxed);
}

bool ConnectionStatus::AllConnected() const {
    const auto connected = [](int16_t flag) { return flag >= 1; };
    return std::all_of(inputsConnected.begin(), inputsConnected.end(), connected) &&
           std::all_of(outputsConnected.begin(), outputsConnected.end(), connected);
}

void ConnectionStatus::Print(std::ostream& stream) const {
    const auto positive = [](int16_t flag) { return flag > 0; };
    const size_t numInputs = inputsConnected.size();
    stream << "numinputs connected  : " << std::count_if(inputsConnected.begin(), inputsConnected.end(), positive)
           << " / " << numInputs << "\n";
    const AutoMute setting = autoMute.load(std::memory_order_relaxed);
    if (setting.on == 1) {
        stream << "numinputs active     : " << activeInputs.load(std::memory_order_relaxed) << " / " << numInputs
               << "\n";
        stream << "auto-mute threshold  : " << setting.seconds << " sec\n";
    } else {
        stream << "auto-mute is disabled\n";
    }
    stream << "numoutputs connected : " << std::count_if(outputsConnected.begin(), outputsConnected.end(), positive)
           << " / " << outputsConnected.size() << "\n";
}

// ---------------------------------------------------------------- processing base

SignalProcessing::SignalProcessing(uint32_t numInputs, uint32_t numOutputs)
    : numInputs_(numInputs), numOutputs_(numOutputs), connectionStatus_(numInputs, numOutputs) {
    resizeScratch();
    ResizeOrThrow(settled_, numInputs);
    rendered_.assign(numInputs, 1);
}

void SignalProcessing::WakeAllInputs() { std::fill(settled_.begin(), settled_.end(), 0u); }

// An input that falls inactive is still rendered until the settling time has passed, so that what
// is left in the processor's state can run out. With 1000 settling samples and blocks of 512, two
// inactive blocks are rendered and the third is not. A settling time of 0 stops rendering in the
// first inactive block.
void SignalProcessing::updateRendering(uint32_t n) {
    const uint32_t settling = settlingSamples();
    const size_t count = std::min({settled_.size(), rendered_.size(), connectionStatus_.inputsActive.size()});
    for (size_t i = 0; i < count; ++i) {
        uint32_t& settled = settled_[i];
        if (connectionStatus_.IsActive(i)) {
            settled = 0;
            rendered_[i] = 1;
            continue;
        }
        rendered_[i] = settled < settling ? 1 : 0;
        // Comparing the remainder with n instead of adding first keeps the sum from overflowing
        // and ends the count exactly at the settling time.
        settled = settled < settling && settling - settled > n ? settled + n : settling;
    }
}

SignalProcessing::~SignalProcessing() = default;

void SignalProcessing::resizeScratch() {
    ResizeOrThrow(pieceInputs_, numInputs_);
    ResizeOrThrow(pieceOutputs_, numOutputs_);
}

void SignalProcessing::muteOutputs(float* const* outputs, uint32_t n) {
    for (uint32_t j = 0; j < numOutputs_ && j < connectionStatus_.outputsConnected.size(); ++j)
        if (connectionStatus_.outputsConnected[j] > 0) std::fill(outputs[j], outputs[j] + n, 0.0f);
}

void SignalProcessing::Mute(float* const* outputs, uint32_t n) { muteOutputs(outputs, n); }

void SignalProcessing::EnableAutoMute(int on) {
    ConnectionStatus::AutoMute setting = connectionStatus_.autoMute.load(std::memory_order_relaxed);
    // Only the switch changes; the threshold time stays for when it is turned on again.
    setting.on = on != 0 ? 1 : 0;
    connectionStatus_.autoMute.store(setting, std::memory_order_relaxed);
}

void SignalProcessing::Bypass(float* const* outputs, const float* const* inputs, uint32_t n) {
    const auto& status = connectionStatus_;
    const uint32_t common = std::min(numInputs_, numOutputs_);
    for (uint32_t j = 0; j < numOutputs_; ++j) {
        if (status.outputsConnected[j] <= 0) continue;
        // Input j goes to output j. With 2 inputs and 4 outputs, outputs 2 and 3 get silence, as
        // does an output whose input is unconnected.
        if (j < common && status.inputsConnected[j] > 0)
            std::copy(inputs[j], inputs[j] + n, outputs[j]);
        else
            std::fill(outputs[j], outputs[j] + n, 0.0f);
    }
}

void SignalProcessing::SetSamplerate(float samplerate) {
    samplerate_ = samplerate;
    connectionStatus_.SetSamplerate(samplerate);
}

void SignalProcessing::SetBlockSize(int blockSize) { blockSize_ = blockSize; }

// Keeps the host's rate and block size apart from those the processor sees: 44100 and 512 become
// 22050 and 256, while a block of 63 becomes 32.
void SignalProcessing::prepareHalfRate(float samplerate, uint32_t blockSize) {
    hostSamplerate_ = samplerate;
    hostBlockSize_ = blockSize;
    SetSamplerate(samplerate * 0.5f);
    // An odd block holds one pair more than its half with the sample left by the block before.
    SetBlockSize(static_cast<int>((blockSize + 1) / 2));
    // Runs after both setters, so a reset that depends on rate or block size finds the new values.
    Reset();
    // Existing banks are kept here; SetNumInputs and SetNumOutputs replace them when the channel
    // count changes.
    if (!inputDownsampler_) inputDownsampler_ = std::make_unique<DownsamplerBank>(numInputs_, 9);
    if (!outputUpsampler_) outputUpsampler_ = std::make_unique<UpsamplerBank>(numOutputs_);
    sizeHalfRateInputs();
    sizeHalfRateOutputs();
}

void SignalProcessing::sizeHalfRateInputs() {
    halfRateInputs_.Resize(numInputs_, (hostBlockSize_ + 1) / 2);
    // One frame longer than the host block, to hold the sample left by the block before ahead of a
    // full one.
    pairInputs_.Resize(numInputs_, hostBlockSize_ + 1);
    ResizeOrThrow(waitingInput_, numInputs_);
    // A sample stored before the resize belongs to the old stream or channel count and must not be
    // joined to new input.
    hasWaitingInput_ = false;
}

void SignalProcessing::sizeHalfRateOutputs() {
    halfRateOutputs_.Resize(numOutputs_, (hostBlockSize_ + 1) / 2);
    pairOutputs_.Resize(numOutputs_, hostBlockSize_ + 1);
    ResizeOrThrow(waitingOutput_, numOutputs_);
    hasWaitingOutput_ = false;
}

void SignalProcessing::Prepare(float samplerate, uint32_t blockSize, bool force) {
    // In half-rate mode the work is always done, whatever force says, because samplerate_ and
    // blockSize_ hold the halved values and can't be compared with the host's.
    if (downsampling_) {
        prepareHalfRate(samplerate, blockSize);
        return;
    }
    // The comparison uses the values as given, before 0 is replaced by 44100 or 512, so a call
    // with zeros always prepares again.
    if (samplerate == samplerate_ && static_cast<int>(blockSize) == blockSize_ && !force) return;
    SetSamplerate(samplerate == 0.0f ? 44100.0f : samplerate);
    SetBlockSize(blockSize == 0 ? 512 : static_cast<int>(blockSize));
    Reset();
}

void SignalProcessing::applyDownsampling(float samplerate, uint32_t blockSize, bool enable) {
    if (enable) {
        prepareHalfRate(samplerate, blockSize);
        return;
    }
    hostSamplerate_ = samplerate;
    hostBlockSize_ = blockSize;
    SetSamplerate(samplerate);
    SetBlockSize(static_cast<int>(blockSize));
    Reset();
}

void SignalProcessing::SetDownsampling(bool enable, float samplerate, uint32_t blockSize) {
    // The mode flag follows last: if preparing throws, the previous mode stays selected, and
    // Perform takes the half-rate path only once banks and buffers have been made.
    applyDownsampling(samplerate, blockSize, enable);
    downsampling_ = enable;
}

void SignalProcessing::SetNumInputs(uint32_t count) {
    ResizeOrThrow(connectionStatus_.inputsConnected, count);
    ResizeOrThrow(connectionStatus_.inputsActive, count);
    ResizeOrThrow(connectionStatus_.silentSamples, count);
    ResizeOrThrow(pieceInputs_, count);
    ResizeOrThrow(settled_, count);
    ResizeOrThrow(rendered_, count);
    // Set after the resizes, so if one of them throws, the old count still stands and no loop runs
    // past a table that was not enlarged.
    numInputs_ = count;
    connectionStatus_.MarkAllConnected();
    WakeAllInputs();
    std::fill(rendered_.begin(), rendered_.end(), uint8_t(1));
    // Banks and buffers follow the new count so that a running half-rate path never pairs a
    // bank with buffers of another width.
    if (inputDownsampler_ && inputDownsampler_->GetNumChannels() != count) {
        inputDownsampler_ = std::make_unique<DownsamplerBank>(count, 9);
        sizeHalfRateInputs();
    }
}

void SignalProcessing::SetNumOutputs(uint32_t count) {
    ResizeOrThrow(connectionStatus_.outputsConnected, count);
    ResizeOrThrow(pieceOutputs_, count);
    numOutputs_ = count;
    // New and old outputs alike count as connected until SetConnections is called again.
    std::fill(connectionStatus_.outputsConnected.begin(), connectionStatus_.outputsConnected.end(), int16_t(1));
    if (outputUpsampler_ && outputUpsampler_->GetNumChannels() != count) {
        outputUpsampler_ = std::make_unique<UpsamplerBank>(count);
        sizeHalfRateOutputs();
    }
}

void SignalProcessing::SetNumInputsAndOutputs(uint32_t numInputs, uint32_t numOutputs) {
    SetNumInputs(numInputs);
    SetNumOutputs(numOutputs);
}

// The index must be below both the input and the output count; it is not checked here.
bool SignalProcessing::IsChannelConnected(uint32_t index) const {
    return connectionStatus_.inputsConnected[index] >= 1 && connectionStatus_.outputsConnected[index] >= 1;
}

String SignalProcessing::GetInputDescription(int index) const {
    if (index < 0 || static_cast<uint32_t>(index) >= numInputs_) return String();
    return String("input #") + (index + 1);
}

String SignalProcessing::GetOutputDescription(int index) const {
    // Unlike for inputs, an index out of range gives a name here, not an empty string. Valid
    // indices start at 0 and are shown from 1.
    if (index < 0 || static_cast<uint32_t>(index) >= numOutputs_) return String("dumpout");
    return String("output #") + (index + 1);
}

// Activity is updated first, even for blocks that end up muted, so the silence counters follow the
// real input. After that mute comes before hostDisabled, and hostDisabled before bypass.
void SignalProcessing::Perform(float* const* outputs, const float* const* inputs, uint32_t n, int mute, int bypass,
                               int hostDisabled) {
    if (activitySource_ == nullptr) {  // else read by the parent
        connectionStatus_.UpdateActivity(inputs, n);
        updateRendering(n);
    }
    const auto& connected = connectionStatus_.outputsConnected;
    // none_of is true for an empty list, so the count is tested too: a processor without outputs
    // must still run.
    if (numOutputs_ > 0 && std::none_of(connected.begin(), connected.end(), [](int16_t f) { return f > 0; })) {
        Mute(outputs, n);
        return;
    }
    if (mute == 1) {
        Mute(outputs, n);
        return;
    }
    if (mute == 0 && bypass == 0 && hostDisabled == 0) {
        runPieces(outputs, inputs, n, downsampling_);
        return;
    }
    if (hostDisabled == 1) {
        Mute(outputs, n);
        return;
    }
    if (bypass == 1) Bypass(outputs, inputs, n);
}

void SignalProcessing::runPieces(float* const* outputs, const float* const* inputs, uint32_t n, bool halfRate) {
    // A host block longer than the prepared one runs in pieces of at most the prepared size.
    const uint32_t limit = halfRate ? hostBlockSize_ : static_cast<uint32_t>(std::max(blockSize_, 0));
    const auto run = [&](float* const* out, const float* const* in, uint32_t count) {
        if (halfRate)
            processDownsampled(out, in, count);
        else
            Process(out, in, count);
    };
    // A limit of 0 means no size has been prepared, and the block runs whole, as the loop below
    // could not advance.
    if (limit == 0 || n <= limit) {
        run(outputs, inputs, n);
        return;
    }
    // With a limit of 512, a block of 1200 runs as 512, 512 and 176 frames. The shifted pointers
    // go into member tables sized with the channel counts, so nothing is allocated here.
    for (uint32_t start = 0; start < n; start += limit) {
        const uint32_t count = std::min(limit, n - start);
        for (uint32_t i = 0; i < numInputs_; ++i) pieceInputs_[i] = inputs[i] + start;
        for (uint32_t j = 0; j < numOutputs_; ++j) pieceOutputs_[j] = outputs[j] + start;
        run(pieceOutputs_.data(), pieceInputs_.data(), count);
    }
}

// Here frames includes a waiting input sample. Banks, buffers and waiting samples are each
// compared with the current channel counts, since these can change without a new Prepare.
bool SignalProcessing::halfRateReady(uint32_t frames) const {
    const uint32_t pairs = frames / 2;
    return inputDownsampler_ && outputUpsampler_ && inputDownsampler_->GetNumChannels() == numInputs_ &&
           outputUpsampler_->GetNumChannels() == numOutputs_ && halfRateInputs_.GetNumChannels() == numInputs_ &&
           halfRateOutputs_.GetNumChannels() == numOutputs_ && halfRateInputs_.GetNumFrames() >= pairs &&
           halfRateOutputs_.GetNumFrames() >= pairs && pairInputs_.GetNumChannels() == numInputs_ &&
           pairInputs_.GetNumFrames() >= frames && pairOutputs_.GetNumChannels() == numOutputs_ &&
           pairOutputs_.GetNumFrames() >= 2 * pairs && waitingInput_.size() == numInputs_ &&
           waitingOutput_.size() == numOutputs_;
}

void SignalProcessing::processDownsampled(float* const* outputs, const float* const* inputs, uint32_t n) {
    // The direct path needs an even block and nothing waiting on either side. After the first odd
    // block one sample waits at the input or the output from then on, so even blocks also take the
    // pair path until the buffers are sized again.
    if (hasWaitingInput_ || hasWaitingOutput_ || n % 2 != 0) {
        processDownsampledPairs(outputs, inputs, n);
        return;
    }
    const uint32_t h = n / 2;
    if (!halfRateReady(n)) {
        muteOutputs(outputs, n);
        return;
    }
    inputDownsampler_->Process(halfRateInputs_.GetChannels(), inputs, h);
    Process(halfRateOutputs_.GetChannels(), halfRateInputs_.GetChannels(), h);
    outputUpsampler_->Process(outputs, halfRateOutputs_.GetChannels(), n);
}

void SignalProcessing::processDownsampledPairs(float* const* outputs, const float* const* inputs, uint32_t n) {
    const uint32_t waitingIn = hasWaitingInput_ ? 1 : 0;
    const uint32_t frames = waitingIn + n;
    const uint32_t pairs = frames / 2;
    if (!halfRateReady(frames)) {
        muteOutputs(outputs, n);
        return;
    }
    for (uint32_t i = 0; i < numInputs_; ++i) {
        float* to = pairInputs_.GetChannel(i);
        // The waiting sample must be used before the line that stores this block's last one
        // overwrites it. Of 1 waiting and 64 new samples, 32 pairs are processed and the 65th
        // waits.
        if (waitingIn != 0) to[0] = waitingInput_[i];
        std::copy(inputs[i], inputs[i] + n, to + waitingIn);
        if (frames % 2 != 0) waitingInput_[i] = to[frames - 1];
    }
    hasWaitingInput_ = frames % 2 != 0;
    // A first block of one frame makes no pair; then nothing is copied from the pair outputs below
    // either.
    if (pairs > 0) {
        inputDownsampler_->Process(halfRateInputs_.GetChannels(), pairInputs_.GetChannels(), pairs);
        Process(halfRateOutputs_.GetChannels(), halfRateInputs_.GetChannels(), pairs);
        outputUpsampler_->Process(pairOutputs_.GetChannels(), halfRateOutputs_.GetChannels(), 2 * pairs);
    }
    // Sent: the sample made by the block before, then this block's. The first odd block after
    // even ones (or after the start) has one sample fewer than it sends: a silent one goes first,
    // and from then on the output is one sample later. One sample at most is left for the next.
    const uint32_t waitingOut = hasWaitingOutput_ ? 1 : 0;
    // Traced with blocks of 63: the first makes 62 samples and sends a silent one ahead; the
    // second has 64 input samples, sends 63 and keeps one; the third sends that one and its own
    // 62.
    const uint32_t lead = waitingOut + 2 * pairs < n ? 1 : 0;
    const uint32_t fromPairs = n - lead - waitingOut;
    for (uint32_t j = 0; j < numOutputs_; ++j) {
        float* out = outputs[j];
        const float* made = pairOutputs_.GetChannel(j);
        uint32_t k = 0;
        if (lead != 0) out[k++] = 0.0f;
        if (waitingOut != 0) out[k++] = waitingOutput_[j];
        std::copy(made, made + fromPairs, out + k);
        if (2 * pairs > fromPairs) waitingOutput_[j] = made[fromPairs];
    }
    hasWaitingOutput_ = 2 * pairs > fromPairs;
}

void SignalProcessing::PrintStatus(std::ostream& stream) const {
    // At half rate this and the block size below are the processor's own values, such as 22050 for
    // a host at 44100.
    stream << "samplerate           : " << FormatFrequency(samplerate_) << "\n";
    stream << "buffersize           : " << blockSize_ << "\n";
    stream << "downsampling         : " << (downsampling_ ? "true" : "false") << "\n";
    connectionStatus_.Print(stream);
}

void SignalProcessing::GetInfoLines(std::vector<String>& lines) const {
    lines.clear();
    std::ostringstream stream;
    // The classic locale keeps the number format the same whatever global locale the program has
    // set.
    stream.imbue(std::locale::classic());
    PrintStatus(stream);
    std::string text = stream.str();
    Tokenize(lines, text.data(), "\n");
}

}  // namespace zorvodsp
}  // namespace legacy
