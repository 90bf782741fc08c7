/*
 * Renders a set of sources to a set of speakers as four layers: direct sound, early reflections,
 * cluster and late reverberation. The filtered sources go to the direct panner and are also summed
 * into one room bus, which runs through the early taps, the cluster and the late reverberation in
 * series, and each stage is also heard through its own gain. The early taps are folded into a pair
 * with its own panner, while cluster and late share the diffuse panner. The panners exist only
 * after Initialize has succeeded, so positions must be set after it, and until then Process gives
 * silence. The structure setters store the value as given and derive bounded delays from it, since
 * the cluster is timed relative to the early range and the late part relative to the cluster.
 */
#include "reverb/VortaZorvoVerb.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanningTypes.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

// The ranges are tested first, so the cast and the panner query see only 1 to 64 speakers.
// Initialize makes its three panners with the same type that is asked about here.
bool ZorvoVerb::SupportsConfiguration(unsigned numSources, unsigned numSpeakers, unsigned numInternals) {
    if (numSources < 1 || numSources > 64 || numSpeakers < 1 || numSpeakers > 64) return false;
    if (numInternals < 2 || numInternals > 16) return false;
    return Pan::SupportsConfiguration(DirectPanningType(static_cast<int>(numSpeakers)), numSpeakers);
}

// One or two speakers do not surround the listener, so they use the angular law; from three on,
// panning works between neighbouring speakers.
int ZorvoVerb::DirectPanningType(int numSpeakers) { return numSpeakers <= 2 ? kPanAngular : kPanVbap2D; }

// Starts with 6 sources and 6 speakers, which Initialize replaces; the number of internal channels
// stays as given here, because the lines and delay distributions are built for it. Throws when the
// late reverberation cannot be made for that number.
ZorvoVerb::ZorvoVerb(int numInternals)
    : zorvodsp::SignalProcessing(6, 6),
      numInternals_(numInternals),
      directBank_(6),
      roomBank_(1),
      earlyBank_(2),
      clusterBank_(static_cast<uint32_t>(numInternals)),
      directBuffer_(6, 512, true),
      roomBus_(1, 512, true),
      earlyOut_(static_cast<uint32_t>(numInternals), 512, true),
      clusterOut_(static_cast<uint32_t>(numInternals), 512, true),
      lateOut_(static_cast<uint32_t>(numInternals), 512, true),
      earlyPair_(2, 512, true),
      diffuseMix_(static_cast<uint32_t>(numInternals), 512, true),
      earlyDelays_(static_cast<unsigned>(numInternals), 20.0f, 40.0f),
      clusterDelayDistribution_(static_cast<unsigned>(numInternals), 20.0f, 40.0f) {
    // updateClusterStructure copies numInternals_ delays into this vector without resizing it, so
    // its size has to be right from the start.
    zorvodsp::ResizeOrThrow(clusterDelays_, static_cast<size_t>(numInternals));
    zorvodsp::ResizeOrThrow(directDistance_, 6);
    zorvodsp::ResizeOrThrow(roomSend_, 6);
    zorvodsp::ResizeOrThrow(sourcePositions_, 6);
    earlyGains_.assign(static_cast<size_t>(numInternals), 1.0f);
    directBank_.FollowInputsActivityOf(this);  // a source auto-mute holds inactive skips its filter
    // The layer gains move over 100 ms, slower than the 30 ms of the distance ramps of each
    // source.
    for (zorvodsp::Ramp* ramp : {&directGain_, &earlyGain_, &clusterGain_, &lateGain_}) ramp->SetRampTime(100.0f);
    // One input is enough, since the early taps are fed by the mono room bus.
    early_ = std::make_unique<Early>(numInternals, 1, 44100.0f);
    cluster_ = std::make_unique<Cluster>(numInternals, 44100.0f);
    late_.reset(Reverb::Create(static_cast<unsigned>(numInternals), samplerate_));
    if (!late_) throw zorvodsp::Exception(zorvodsp::String("unsupported number of internal channels"), __FILE__, __LINE__, false, false);
    late_->SetAirAbsorption(true);
}

ZorvoVerb::~ZorvoVerb() = default;

// The first successful call sizes everything and makes the panners. Later calls renew only the
// rate, the block size and the running state: the numbers of sources and speakers passed to them
// are not applied. A failure is not passed on; it shows as silence from Process.
void ZorvoVerb::Initialize(float samplerate, int blockSize, int numSources, int numSpeakers) {
    if (initialized_) {
        SetSamplerate(samplerate);
        SetBlockSize(blockSize);
        Reset();
        return;
    }
    try {
        // Comes first, because SetSpeakerPositions below copies numOutputs_ points.
        SetNumInputsAndOutputs(static_cast<uint32_t>(numSources), static_cast<uint32_t>(numSpeakers));
        zorvodsp::ResizeOrThrow(sourcePositions_, static_cast<size_t>(numSources));
        zorvodsp::ResizeOrThrow(directDistance_, static_cast<size_t>(numSources));
        zorvodsp::ResizeOrThrow(roomSend_, static_cast<size_t>(numSources));
        for (size_t i = 0; i < static_cast<size_t>(numSources); ++i) {
            // Set again here because the resize may have added ramps for new sources.
            directDistance_[i].SetRampTime(30.0f);
            roomSend_[i].SetRampTime(30.0f);
        }
        zorvodsp::ResizeOrThrow(speakerPositions_, static_cast<size_t>(numSpeakers));
        earlyGains_.assign(static_cast<size_t>(numInternals_), 1.0f);
        const int type = DirectPanningType(numSpeakers);
        // The panners have to exist before the default positions are set, since both position
        // setters use them without a check.
        direct_.reset(Pan::Create(numSources, numSpeakers, type, kSubtypeDirect));
        // Two inputs, for the left and right image that Process folds the early taps into.
        earlyPanner_.reset(Pan::Create(2, numSpeakers, type, kSubtypeEarly));
        diffuse_.reset(Pan::Create(numInternals_, numSpeakers, type, kSubtypeDiffuse));
        std::vector<Point3> defaults;
        // The sources start spread out like a speaker layout of the same number; the speakers then
        // get theirs from the same function.
        DefaultSpeakerPositions(defaults, numSources);
        for (int i = 0; i < numSources; ++i) SetSourcePosition(i, defaults[static_cast<size_t>(i)]);
        DefaultSpeakerPositions(defaults, numSpeakers);
        SetSpeakerPositions(defaults.data());
        directBank_.SetNumChannels(static_cast<uint32_t>(numSources));
        roomBank_.SetNumChannels(1);
        earlyBank_.SetNumChannels(2);
        clusterBank_.SetNumChannels(static_cast<uint32_t>(numInternals_));
        ComputeEarlyGains(earlyGains_, static_cast<unsigned>(numInternals_), earlyShape_, early_->GetTapSpan(), true);
        // Set before SetSamplerate, which recomputes the late delays only once this flag is on.
        initialized_ = true;
        SetSamplerate(samplerate);
        SetBlockSize(blockSize);
        Reset();
    } catch (...) {
        // With the panners dropped and the flag off, Process writes silence and a later Initialize
        // starts again from the beginning.
        direct_.reset();
        earlyPanner_.reset();
        diffuse_.reset();
        initialized_ = false;
    }
}

void ZorvoVerb::Prepare(float samplerate, uint32_t blockSize, bool force) {
    if (IsDownsampling()) {
        // The base runs the engine at half rate: delays and filters must be computed for it.
        SetDownsampling(true, samplerate, blockSize);
        return;
    }
    // Without force an unchanged rate and block size do nothing, so the reverberation tail is not
    // cut by the Reset.
    if (force || samplerate != samplerate_ || static_cast<int>(blockSize) != blockSize_) {
        SetSamplerate(samplerate);
        SetBlockSize(static_cast<int>(blockSize));
        Reset();
    }
}

void ZorvoVerb::SetSamplerate(float samplerate) {
    zorvodsp::SignalProcessing::SetSamplerate(samplerate);
    for (auto& ramp : directDistance_) ramp.SetSamplerate(samplerate);
    for (auto& ramp : roomSend_) ramp.SetSamplerate(samplerate);
    for (zorvodsp::Ramp* ramp : {&directGain_, &earlyGain_, &clusterGain_, &lateGain_}) ramp->SetSamplerate(samplerate);
    early_->SetSamplerate(samplerate);
    cluster_->SetSamplerate(samplerate);
    // Must come before updateLateStructure below, because the lower bound of 64 samples depends on
    // the rate: 1.45 ms at 44100 Hz but 0.67 ms at 96000 Hz.
    late_->SetSamplerate(samplerate);
    // The late delays are at least 64 samples of the rate that runs: a structure set at another
    // rate (a new box's, before DSP starts) is bounded again, so that the delays do not depend on
    // the rate at which it was set.
    if (initialized_) updateLateStructure(true);
    directBank_.SetSamplerate(samplerate);
    roomBank_.SetSamplerate(samplerate);
    earlyBank_.SetSamplerate(samplerate);
    clusterBank_.SetSamplerate(samplerate);
    for (Pan* panner : {direct_.get(), earlyPanner_.get(), diffuse_.get()}) {
        // The panners are null until Initialize has made them, yet the rate may be set earlier.
        if (panner != nullptr) panner->SetSamplerate(samplerate);
    }
}

void ZorvoVerb::SetBlockSize(int blockSize) {
    zorvodsp::SignalProcessing::SetBlockSize(blockSize);
    // At least one frame is kept, so a block size of zero or less does not leave the buffers
    // empty.
    const uint32_t frames = static_cast<uint32_t>(std::max(blockSize, 1));
    directBank_.SetBlockSize(blockSize);
    roomBank_.SetBlockSize(blockSize);
    earlyBank_.SetBlockSize(blockSize);
    clusterBank_.SetBlockSize(blockSize);
    early_->SetBlockSize(blockSize);
    cluster_->SetBlockSize(blockSize);
    late_->SetBlockSize(blockSize);
    for (Pan* panner : {direct_.get(), earlyPanner_.get(), diffuse_.get()}) {
        if (panner != nullptr) panner->SetBlockSize(blockSize);
    }
    const uint32_t internals = static_cast<uint32_t>(numInternals_);
    // Process writes n frames into these buffers without checking, so n must not exceed the block
    // size last set here.
    earlyOut_.Resize(internals, frames);
    clusterOut_.Resize(internals, frames);
    lateOut_.Resize(internals, frames);
    diffuseMix_.Resize(internals, frames);
    directBuffer_.Resize(numInputs_, frames);
    roomBus_.Resize(1, frames);
    earlyPair_.Resize(2, frames);
}

// Clears the lines, panners and filter banks. The gain and distance ramps are not touched, so a
// gain still on its way continues from where it was.
void ZorvoVerb::Reset() {
    early_->Reset();
    cluster_->Reset();
    late_->Reset();
    for (Pan* panner : {direct_.get(), earlyPanner_.get(), diffuse_.get()}) {
        if (panner != nullptr) panner->Reset();
    }
    directBank_.Reset();
    roomBank_.Reset();
    earlyBank_.Reset();
    clusterBank_.Reset();
}

zorvodsp::String ZorvoVerb::GetInputDescription(int index) const {
    if (index >= 0 && index < static_cast<int>(numInputs_)) return zorvodsp::String("source #") + zorvodsp::String(index + 1);
    return zorvodsp::String();
}

zorvodsp::String ZorvoVerb::GetOutputDescription(int index) const {
    if (index >= 0 && index < static_cast<int>(numOutputs_)) return zorvodsp::String("speaker #") + zorvodsp::String(index + 1);
    return "dumpout";
}

uint32_t ZorvoVerb::settlingSamples() const {
    // The direct filters' fade (channel 0's time) and kSourceSettlingMs for the panners' gain
    // ramps (30 ms), delays and near-field filters; in host samples (twice the rate at half rate).
    const float fade = directBank_.GetFadeTime();
    // Samples are counted at the host's rate: 100 ms is 4410 samples at 44100 Hz, and still 4410
    // when the engine runs at 22050 Hz.
    const float rate = GetSamplerate() * (IsDownsampling() ? 2.0f : 1.0f);
    const float samples = std::ceil((std::max(fade, 0.0f) + kSourceSettlingMs) * 0.001f * rate);
    // The test comes before the cast because a float outside the range of uint32_t has no defined
    // conversion; NaN fails both comparisons and gives 0 as well.
    return samples > 0.0f && samples < 4e9f ? static_cast<uint32_t>(samples) : 0u;
}

// Renders n frames and overwrites the outputs. Each ramp is advanced once per block and its value
// holds for the whole block. The order of the steps matters, because several buffers are scaled or
// filtered in place after another stage has read them.
void ZorvoVerb::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (!initialized_) {
        for (uint32_t j = 0; j < numOutputs_; ++j) std::fill(outputs[j], outputs[j] + n, 0.0f);
        return;
    }
    const uint32_t internals = static_cast<uint32_t>(numInternals_);
    // The level of each layer is divided by the root of the number of internal channels, and the
    // direct layer also grows with the root of the number of sources: 16 channels and 4 sources
    // give e = 0.25, f = 2 and a direct factor of 0.5.
    const float e = std::sqrt(1.0f / static_cast<float>(internals));
    const float f = std::sqrt(static_cast<float>(numInputs_));
    const float direct = directGain_.Advance(n) * e * f;
    const float earlyGain = earlyGain_.Advance(n) * e;
    const float cluster = clusterGain_.Advance(n) * e;
    const float late = lateGain_.Advance(n) * e;

    float* const* directChannels = directBuffer_.GetChannels();
    directBank_.Process(directChannels, inputs, n);
    float* room = roomBus_.GetChannel(0);
    std::fill(room, room + n, 0.0f);
    // A source that auto-mute holds inactive (only zeros for the attack time) costs nothing on
    // its own path: no filter, no send, no gain, no panning. Its ramps still move, so that its
    // first sound plays at the gains of a source never muted.
    for (uint32_t i = 0; i < numInputs_; ++i) {
        const float send = roomSend_[i].Advance(n);
        if (!IsInputActive(i)) continue;
        const float* x = directChannels[i];
        // The send is taken after the direct filter but before the direct gain is applied in place
        // further down. The shelf of the direct filter therefore colours the room too, while its
        // overall gain does not reach it.
        for (uint32_t k = 0; k < n; ++k) room[k] += x[k] * send;
    }
    roomBank_.Process(roomBus_.GetChannels(), roomBus_.GetChannels(), n);
    // The three stages feed each other with their raw outputs. The layer gains and filters act
    // later on what is heard, so turning the early layer down leaves cluster and late as they
    // were.
    early_->Process(earlyOut_.GetChannels(), roomBus_.GetChannels(), n);
    cluster_->Process(clusterOut_.GetChannels(), earlyOut_.GetChannels(), n);
    late_->Process(lateOut_.GetChannels(), clusterOut_.GetChannels(), n);

    // The inputs were last read by the direct filters above, so clearing here also works when an
    // output shares its memory with an input. From here on the panners add to the outputs.
    for (uint32_t j = 0; j < numOutputs_; ++j) std::fill(outputs[j], outputs[j] + n, 0.0f);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        const float g = directDistance_[i].Advance(n) * direct;
        if (!IsInputActive(i)) continue;
        float* x = directChannels[i];
        for (uint32_t k = 0; k < n; ++k) x[k] *= g;
    }
    direct_->FollowInputsActivityOf(this);  // whichever panner Initialize made
    direct_->ProcessAdding(outputs, directChannels, n);

    for (uint32_t c = 0; c < internals; ++c) {
        const float g = earlyGains_[c] * earlyGain;
        // Even taps go to the first side and odd ones to the second: with 8 channels, taps 0, 2, 4
        // and 6 against 1, 3, 5 and 7.
        float* pair = earlyPair_.GetChannel(c % 2);
        const float* tap = earlyOut_.GetChannel(c);
        if (c < 2) {
            // The first two taps overwrite the pair, which is never cleared, so both sides are
            // fresh only with at least two internal channels.
            for (uint32_t k = 0; k < n; ++k) pair[k] = tap[k] * g;
        } else {
            for (uint32_t k = 0; k < n; ++k) pair[k] += tap[k] * g;
        }
    }
    // Filtering after the fold takes two filter channels, however many taps there are.
    earlyBank_.Process(earlyPair_.GetChannels(), earlyPair_.GetChannels(), n);
    earlyPanner_->ProcessAdding(outputs, earlyPair_.GetChannels(), n);

    for (uint32_t c = 0; c < internals; ++c) {
        float* mix = diffuseMix_.GetChannel(c);
        const float* x = clusterOut_.GetChannel(c);
        for (uint32_t k = 0; k < n; ++k) mix[k] = x[k] * cluster;
    }
    // The cluster filter runs before the late signal is added to the same buffer; the other way
    // round it would colour the late reverberation too.
    clusterBank_.Process(diffuseMix_.GetChannels(), diffuseMix_.GetChannels(), n);
    for (uint32_t c = 0; c < internals; ++c) {
        float* mix = diffuseMix_.GetChannel(c);
        const float* x = lateOut_.GetChannel(c);
        for (uint32_t k = 0; k < n; ++k) mix[k] += x[k] * late;
    }
    // Cluster and late have the same number of channels, so a single panner spreads their sum.
    diffuse_->ProcessAdding(outputs, diffuseMix_.GetChannels(), n);
}

void ZorvoVerb::setGainRamp(zorvodsp::Ramp& ramp, float db) {
    // Decibels become an amplitude factor: -20 dB gives 0.1 and 0 dB gives 1.
    ramp.SetValue(std::pow(10.0f, db / 20.0f), false);
}

void ZorvoVerb::SetDirectFilter(const zorvodsp::HLShelfParameters& p) {
    directFilter_ = p;
    WakeAllInputs();  // every source's filter fades to the new one, silent or not
    setGainRamp(directGain_, p.gain);
    // The overall gain is already in the ramp, so the filter gets 0 dB in its place; passing
    // p.gain here too would apply it twice.
    directBank_.SetParameters(0.0f, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency);
}

void ZorvoVerb::SetRoomFilter(const zorvodsp::HLShelfParameters& p) {
    roomFilter_ = p;
    // The room has no gain ramp, so its overall gain goes into the filter. As the room bus feeds
    // the early taps and what follows them, this gain moves early, cluster and late together.
    roomBank_.SetParameters(p.gain, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency);
}

void ZorvoVerb::SetEarlyFilter(const zorvodsp::HLShelfParameters& p) {
    earlyFilter_ = p;
    setGainRamp(earlyGain_, p.gain);
    earlyBank_.SetParameters(0.0f, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency);
}

void ZorvoVerb::SetClusterFilter(const zorvodsp::HLShelfParameters& p) {
    clusterFilter_ = p;
    setGainRamp(clusterGain_, p.gain);
    // This filter shapes only the cluster that is heard; the late reverberation is fed from the
    // cluster before it.
    clusterBank_.SetParameters(0.0f, p.lowGain, p.midGain, p.highGain, p.lowFrequency, p.highFrequency);
}

void ZorvoVerb::SetReverbParameters(const ReverbDecayParameters& p, float lateGainDb) {
    lateGainDb_ = lateGainDb;
    // Changes the level at which the late part is heard, separately from the decay settings passed
    // on below.
    setGainRamp(lateGain_, lateGainDb);
    decay_ = p;
    late_->SetDecayTime(p.tr0);
    late_->SetLowDecayRatio(p.trl);
    late_->SetMidDecayRatio(p.trm);
    late_->SetHighDecayRatio(p.trh);
    late_->SetLowCrossover(p.fl);
    late_->SetHighCrossover(p.fh);
}

void ZorvoVerb::SetModalDensity(float seconds) {
    modalDensity_ = seconds;
    updateLateStructure();
}

void ZorvoVerb::SetReverbStart(float milliseconds) {
    reverbStart_ = milliseconds;
    updateLateStructure();
}

void ZorvoVerb::SetEarlyStart(float milliseconds) {
    earlyStart_ = milliseconds;
    updateEarlyStructure();
    // The cluster delays are measured from the early range, so moving that range changes them even
    // when the cluster's own times stay the same.
    updateClusterStructure();
}

void ZorvoVerb::SetEarlyEnd(float milliseconds) {
    earlyEnd_ = milliseconds;
    updateEarlyStructure();
    updateClusterStructure();
}

void ZorvoVerb::SetEarlyDistribution(float centroid) {
    earlyDistribution_ = centroid;
    updateEarlyStructure();
    updateClusterStructure();
}

void ZorvoVerb::SetClusterStart(float milliseconds) {
    clusterStart_ = milliseconds;
    updateClusterStructure();
    // The late start is measured from the cluster start, so it has to be derived again.
    updateLateStructure();
}

void ZorvoVerb::SetClusterEnd(float milliseconds) {
    clusterEnd_ = milliseconds;
    updateClusterStructure();
    updateLateStructure();
}

void ZorvoVerb::SetClusterDistribution(float centroid) {
    clusterDistribution_ = centroid;
    updateClusterStructure();
    updateLateStructure();
}

void ZorvoVerb::SetEarlyWidth(float degrees) {
    earlyWidth_ = degrees;
    for (size_t i = 0; i < sourcePositions_.size(); ++i) {
        const Point3 p = sourcePositions_[i];
        // Setting each stored position again rebuilds the early pair with the new width; it also
        // wakes every source and needs the panners that Initialize makes.
        SetSourcePosition(static_cast<int>(i), p);
    }
}

void ZorvoVerb::SetEarlyShape(float shape) {
    earlyShape_ = shape;
    // The tap span is passed along because the gains depend on it as well as on the shape.
    ComputeEarlyGains(earlyGains_, static_cast<unsigned>(numInternals_), earlyShape_, early_->GetTapSpan(), true);
}

void ZorvoVerb::SetAirAbsorption(bool on) {
    air_ = on;
    late_->SetAirAbsorption(on);
}

void ZorvoVerb::SetAirFrequency(float hertz) { late_->SetAirFrequency(hertz); }
void ZorvoVerb::SetInfinite(bool on) { late_->SetInfinite(on); }

// The early range in use: an inverted range (start after end) is taken in order, and the range
// stays within the tap line's reach with at least the smallest span of the delay distribution.
// Taps asked beyond the line would all be read at its last sample: summed in phase through the
// cluster's mixing matrix they would sound louder than the source.
void ZorvoVerb::earlyRange(float& first, float& last) const {
    const float reach = Early::kMaxTapDelay;
    first = std::min(earlyStart_, earlyEnd_);
    last = std::max(earlyStart_, earlyEnd_);
    // The end is bounded first, as the start is then held below it. With both times at 0 the range
    // becomes 1 to 1 plus the smallest span.
    last = std::min(std::max(last, 1.0f + DelayDistribution::kSmallestSpan), reach);
    first = std::min(std::max(first, 1.0f), last - DelayDistribution::kSmallestSpan);
}

void ZorvoVerb::updateEarlyStructure() {
    float first = 0.0f, last = 0.0f;
    earlyRange(first, last);
    const float centroid = zorvodsp::Clip(earlyDistribution_, 0.1f, 0.9f);
    early_->SetTapDelays(earlyDelays_.SetRange(first, last, centroid), false);
    // Has to follow SetTapDelays, because the gains read the span of the new taps.
    ComputeEarlyGains(earlyGains_, static_cast<unsigned>(numInternals_), earlyShape_, early_->GetTapSpan(), true);
}

void ZorvoVerb::updateClusterStructure() {
    // Relative to the early range, taken in order as the early taps take it.
    const float earlyFirst = std::min(earlyStart_, earlyEnd_), earlyLast = std::max(earlyStart_, earlyEnd_);
    // An early range of 20 to 40 ms and a cluster from 40 to 80 ms give delays from 40 - 20 = 20
    // to 80 - 40 = 40 ms. Both ends stay within 1 to 300 ms and the upper one does not fall below
    // the lower; if they meet, the distribution widens the range by its smallest span.
    float a = std::min(std::max(clusterStart_ - earlyFirst, 1.0f), 300.0f);
    float b = std::min(std::max(clusterEnd_ - earlyLast, a), 300.0f);
    if (b < a) std::swap(a, b);
    const float centroid = zorvodsp::Clip(clusterDistribution_, 0.1f, 0.9f);
    const float* delays = clusterDelayDistribution_.SetRange(a, b, centroid);
    std::copy(delays, delays + numInternals_, clusterDelays_.begin());
    cluster_->SetDelays(delays, false);
}

void ZorvoVerb::updateLateStructure(bool immediate) {
    // A reverberation set to start at 100 ms with the cluster at 40 ms gives 60 ms; a start before
    // the cluster gives 0.
    const float start = zorvodsp::Clip(reverbStart_ - clusterStart_, 0.0f, 500.0f);
    // Seconds become milliseconds after the clip, so the total lies between 200 and 4000 ms.
    const float total = zorvodsp::Clip(modalDensity_, 0.2f, 4.0f) * 1000.0f;
    late_->SetDelayDistribution(start, total, numInternals_ > 8 ? 0.3f : 0.5f, immediate);
}

// Index must name an existing source, as it is not checked. The panner gets the full position,
// while the level follows the distance through two ramps, one for the direct sound and one for the
// room send.
void ZorvoVerb::SetSourcePosition(int index, const Point3& xyz) {
    sourcePositions_[static_cast<size_t>(index)] = xyz;
    WakeInput(static_cast<uint32_t>(index));  // its panning and distance ramps run on its silence
    direct_->SetSourcePosition(index, xyz, false, false);
    const float half = earlyWidth_ * 0.5f * 0.0174533f;
    const float c = std::cos(half), s = std::sin(half);
    // The two images are the source turned about the vertical axis by half the width to either
    // side, so height and distance stay the same. A width of 60 degrees turns (1, 0) into (0.866,
    // 0.5) and (0.866, -0.5).
    const Point3 left = Point3::Cartesian(xyz.x * c - xyz.y * s, xyz.x * s + xyz.y * c, xyz.z);
    const Point3 right = Point3::Cartesian(xyz.x * c + xyz.y * s, -xyz.x * s + xyz.y * c, xyz.z);
    // The early panner has one pair for all sources, so the pair stands around the source placed
    // last.
    earlyPanner_->SetSourcePosition(0, left, false, false);
    earlyPanner_->SetSourcePosition(1, right, false, false);
    // The lower bound keeps the gains finite for a source at the centre: at 0.3 the direct factor
    // stops at 11.1 and the room send at 3.33.
    const float d = zorvodsp::Clip(zorvodsp::GetNorm(xyz), 0.3f, 100.0f);
    // The direct sound falls faster than the room send, so a source sounds more reverberant as it
    // moves away: at distance 2 the factors are 0.25 and 0.5.
    directDistance_[static_cast<size_t>(index)].SetTarget(1.0f / (d * d), 30.0f);
    roomSend_[static_cast<size_t>(index)].SetTarget(1.0f / d, 30.0f);
}

// Expects numOutputs_ points and keeps its own copy, so the caller's array is not needed
// afterwards.
void ZorvoVerb::SetSpeakerPositions(const Point3* xyz) {
    std::copy(xyz, xyz + numOutputs_, speakerPositions_.begin());
    // Gains towards the speakers change for silent sources too, so these must run until their
    // ramps have settled.
    WakeAllInputs();
    direct_->UpdateSpeakerPositions(speakerPositions_.data());
    earlyPanner_->UpdateSpeakerPositions(speakerPositions_.data());
}

}  // namespace Vorta
}  // namespace legacy
