// tramel.trans~'s transposition beside Rubber Band's engines (librubberband: R2 "faster" and R3
// "finer"), in the same run, on 10 s of mono 48 kHz signals transposed up 7 semitones: the
// signals of scripts/generate/pvtransient_signals.py (a 196 Hz harmonic tone with a click every
// 0.5 s, espeak-ng speech with clicks at known times). The folder holding them is named by
// PV_TRANSIENT_SIGNALS; without it the benchmarks are skipped. The signals are read before any
// timing starts; nothing inside a timed loop touches a file.
//
// tramel.trans~ runs one set of settings everywhere: 1 channel, window 1024, FFT oversampling 0,
// overlap 4, transposition by resampling ("transmode time") of 700 cents, transient preservation
// on ("transients 1"), no envelope preservation (Rubber Band's engines shift the formants too).
// The external is loaded from build/externals and driven in process through the host runtime,
// 64 frames a block, as maxhost's renderer drives it (the reverberator's block benchmark drives
// vorta5.zorvoverb~ the same way).
//
// BM_TransOffline: the whole file, from the creation of the object or stretcher to the last
// output sample (tramel.trans~: 64-frame blocks, then the latency's worth of silence; Rubber
// Band: offline mode, study then process). Counters: xRealTime, and the transient sharpness (dB)
// of the input and of the output: the median over the clicks of the peak within +-1 ms over the
// RMS from 20 to 5 ms before the click, after removing the output's delay. The delay is the
// engine's, measured once on a probe of clicks in faint noise (delay_probe); beside it the delay
// the engine reports (delay_reported) and the lag that gathers the most energy at the signal's
// own clicks (delay_clicks), in samples. The speech's case also gives the medians over the clicks
// of both signals (sharp_in_both_dB, sharp_out_both_dB) when the tone's case ran before it.
// BM_TransRealTime: 64-sample blocks, every block timed on its own (tramel.trans~'s perform;
// Rubber Band R3 in real-time mode, process and retrieve), from DSP start (Rubber Band: after its
// preferred start pad). Counters, microseconds (transBenchBlockCounters): mean, p99 and worst
// block in wall-clock time and its index (worst_block), the blocks over the budget (64 samples at
// 48 kHz) and over the first 50 blocks (start_worst_us, start_over), the thread CPU time of the
// worst block (worst_cpu_us: what the block cost when the shared machine preempted it) and the
// largest thread CPU time of any block (max_cpu_us). With ZORVO_BENCH_FIFO=1 the blocks run under
// SCHED_FIFO on one core (fifo = 1 when granted).
// BM_TransAutomation: the same timing, at 1 and 8 channels of the speech, while the transposition
// holds +700 cents, jumps to a random value over +-4800 cents before every block, or follows a
// 5 Hz +-100 cent vibrato (tramel.trans~ alone also: +700 held with the range +-4800, the random
// jumps transposed in the frequency domain, "transmode freq", and random jumps within the default
// range, +-1200 cents), R3 in the same conditions.
// Three runs per case, each from DSP start; a block's time is its least over the runs (the
// shared machine's preemptions of one run fall out), the raw worst beside it.
// BM_TransChannels: tramel.trans~ alone at 8, 64 and 256 channels of the speech, +700 cents held,
// per feature set (the transposition alone, transients, envelope preservation, wave-form and
// stereo preservation, the frequency domain, several at once), every block timed as above from
// DSP start: median, p99 and worst block against the budget, the blocks over it, and the thread
// CPU time per second of audio. BM_TransChannelsPerCore: per feature set the most channels one
// core carries in real time (no block over the budget), found by doubling and halving the count.
// BM_TransPitch: the F0 after the transposition of a 110 Hz band-limited sawtooth, by aubio's
// yinfft (window 2048, hop 512), over the steady part: error of the median F0 and mean absolute
// error, in cents from 110 Hz * 2^(7/12), and the estimator's median error on the input itself
// (from 110 Hz). Not a timing (one iteration).
//
// Engines (first argument): 0 tramel.trans~, 1 Rubber Band R3, 2 Rubber Band R2. Run:
//   PV_TRANSIENT_SIGNALS=build-rel/pvtransient ZORVO_BENCH_FIFO=1 taskset -c 5
//     build-rel/bin/pvmax_bench --benchmark_filter=Trans
#include "AudioFiles.h"
#include "BlockTiming.h"
#include "maxtmx/maxtmx.h"

#include "tmx/tmx_transform_interface.h"

#include <aubio/aubio.h>
#include <benchmark/benchmark.h>
#include <maxsdk_host.h>
#include <rubberband/RubberBandStretcher.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <locale>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

constexpr double kTransBenchRate = 48000.0;
constexpr int kTransBenchBlock = 64;
constexpr double kTransBenchCents = 700.0;
constexpr long kTransBenchLength = 480000;  // 10 s
constexpr int kTransBenchWindow = 1024;

enum TransBenchEngine { kTransTramel = 0, kTransR3 = 1, kTransR2 = 2 };

const char* const kTransBenchEngineNames[] = {"tramel.trans~", "RubberBand-R3", "RubberBand-R2"};

struct TransBenchSignal {
    std::string name;
    std::vector<float> samples;  // kTransBenchLength samples
    std::vector<long> clicks;  // sample indices
};

// One of the benchmark signals, cut or padded with zeros to 10 s; empty on failure.
TransBenchSignal transBenchLoad(const std::string& folder, const std::string& name)
{
    TransBenchSignal s;
    s.name = name;
    std::string error;
    const std::unique_ptr<maxhost::AudioReader> reader =
        maxhost::AudioReader::open(folder + "/" + name + ".wav", error);
    if (reader == nullptr)
        return s;
    if (reader->channels() == 1 && reader->sampleRate() == kTransBenchRate) {
        s.samples.assign(size_t(kTransBenchLength), 0.0f);
        reader->read(s.samples.data(), kTransBenchLength);
    }
    std::ifstream in(folder + "/" + name + ".txt");
    in.imbue(std::locale::classic());
    for (double t; in >> t;) {
        const long c = std::lround(t * kTransBenchRate);
        if (c < kTransBenchLength)
            s.clicks.push_back(c);
    }
    return s;
}

// Both signals, loaded once: 0 the tone, 1 the speech.
const TransBenchSignal* transBenchSignal(int which, std::string& error)
{
    static const std::vector<TransBenchSignal> signals = [] {
        std::vector<TransBenchSignal> v;
        if (const char* folder = std::getenv("PV_TRANSIENT_SIGNALS")) {
            v.push_back(transBenchLoad(folder, "tone_clicks"));
            v.push_back(transBenchLoad(folder, "speech_clicks"));
        }
        return v;
    }();
    if (signals.empty()) {
        error = "PV_TRANSIENT_SIGNALS names no folder (scripts/generate/pvtransient_signals.py)";
        return nullptr;
    }
    const TransBenchSignal& s = signals[size_t(which)];
    if (s.samples.empty() || s.clicks.empty()) {
        error = s.name + ": signal or click list missing";
        return nullptr;
    }
    return &s;
}

// ---- tramel.trans~ through the host runtime.

// The box: 1 channel, window 1024, FFT oversampling 0, overlap 4, transient preservation on,
// +700 cents (transposition by resampling, the default "transmode", no envelope preservation).
std::string transBenchBoxText()
{
    return "1 " + std::to_string(kTransBenchWindow) + " 0 4 @transients 1 @transpose " +
           std::to_string(int(kTransBenchCents));
}

std::string& transBenchLastLine()
{
    static std::string line;
    return line;
}

// The external's class, loaded once from build/externals; the host runtime is configured first
// (48 kHz, 64-frame vectors) and keeps the last console line for the errors.
t_class* transBenchTramelClass()
{
    static t_class* const cls = [] {
        maxsdk::host::Settings settings;
        settings.sampleRate = kTransBenchRate;
        settings.blockSize = kTransBenchBlock;
        maxsdk::host::configure(settings);
        maxsdk::host::setLineSink([](std::string_view line) { transBenchLastLine() = std::string(line); });
        const maxsdk::host::LoadedClass loaded =
            maxsdk::host::loadExternal("tramel.trans~", ZORVO_BINARY_DIR "/externals");
        if (loaded.cls == nullptr)
            throw std::runtime_error(loaded.error);
        return loaded.cls;
    }();
    return cls;
}

// tramel.trans~ as maxhost loads it: the external's shared object from build/externals, created
// from the box text, its DSP chain started at 48 kHz and 64-frame vectors, blocks run as maxhost's
// renderer runs them (perform on the thread marked as the audio thread, then the main thread's due
// work). The external's object begins with the layer's record, which is read for the checks.
class TransBenchTramel {
public:
    // The box text, with its channel count and transposition (cents) for the check.
    explicit TransBenchTramel(const std::string& box = transBenchBoxText(), int channels = 1,
                              double cents = kTransBenchCents)
        : in_(size_t(channels) * kTransBenchBlock), out_(in_.size())
    {
        std::string error;
        std::vector<t_atom> atoms;
        if (!maxsdk::host::parseText(box, atoms, error))
            throw std::runtime_error(error);
        object_ = maxsdk::host::newObject(transBenchTramelClass(), atoms, error);
        if (object_ == nullptr)
            throw std::runtime_error(error);
        const _maxtmx* const t = record();
        const long transients = box.find("@transients 1") != std::string::npos ? 1 : 0;
        if (t->channels != channels || t->transients != transients ||
            ((t->flags & tmx_2_99_122::CF_TRANSIENTS) != 0) != (transients != 0) || t->enable_transpose != 1 ||
            double(t->transpose) != cents) {
            maxsdk::host::freeObject(object_);
            throw std::runtime_error("the box's settings did not reach the object: " + transBenchLastLine());
        }
        maxsdk::host::DspRequest request;
        request.inletCordChannels.assign(size_t(maxsdk::host::dspLayout(object_).signalInlets), 1);
        request.outletsConnected = true;
        chain_ = maxsdk::host::startDsp(object_, request, error);
        if (!chain_ || chain_->numInputs() != channels || chain_->numOutputs() != channels ||
            t->handle.load() == nullptr) {
            chain_.reset();
            maxsdk::host::stopDsp(object_);
            maxsdk::host::freeObject(object_);
            throw std::runtime_error("no running kernel: " + (error.empty() ? transBenchLastLine() : error));
        }
        for (int c = 0; c < channels; ++c) {
            ins_.push_back(in_.data() + c * kTransBenchBlock);
            outs_.push_back(out_.data() + c * kTransBenchBlock);
        }
    }
    ~TransBenchTramel()
    {
        chain_.reset();
        maxsdk::host::stopDsp(object_);
        maxsdk::host::freeObject(object_);
    }
    TransBenchTramel(const TransBenchTramel&) = delete;
    TransBenchTramel& operator=(const TransBenchTramel&) = delete;

    // The next block's 64 input frames of channel c into its inlet's vector.
    void input(const float* in, int c = 0) { std::copy(in, in + kTransBenchBlock, ins_[size_t(c)]); }
    // The next block's input of channel c: 64 frames of `signal` from `at` on, circularly.
    void input(const std::vector<float>& signal, size_t at, int c)
    {
        double* v = ins_[size_t(c)];
        for (int j = 0; j < kTransBenchBlock; ++j)
            v[j] = signal[(at + size_t(j)) % signal.size()];
    }
    // A message to the left inlet, as the main thread delivers it between blocks.
    void message(const char* selector, double value)
    {
        t_atom a;
        atom_setfloat(&a, value);
        maxsdk::host::sendMessage(object_, 0, gensym(selector), 1, &a);
    }
    // The audio thread's part of a block: the external's perform routine.
    void perform()
    {
        maxsdk::host::setAudioThread(true);
        chain_->perform(ins_.data(), outs_.data());
        maxsdk::host::setAudioThread(false);
    }
    // The block's 64 output frames of channel c.
    void output(float* out, int c = 0) const
    {
        const double* v = outs_[size_t(c)];
        for (int j = 0; j < kTransBenchBlock; ++j)
            out[j] = float(v[j]);
    }
    // Audio time moves on; main-thread work the block left due runs before the next one.
    static void advance()
    {
        maxsdk::host::advanceSamples(kTransBenchBlock);
        if (maxsdk::host::mainThreadWorkDue())
            maxsdk::host::serviceMainThread();
    }
    // Delay the object reports (samples), as "getlatency" answers it.
    int latency() const { return record()->latency.load(); }

private:
    const _maxtmx* record() const { return reinterpret_cast<const _maxtmx*>(object_); }

    t_object* object_ = nullptr;
    std::unique_ptr<maxsdk::host::DspChain> chain_;
    std::vector<double> in_, out_;  // channel-major, 64 frames each
    std::vector<double*> ins_, outs_;
};

// The whole signal through a new object, followed by the latency's worth of zeros (whole blocks):
// the raw output, the signal at `latency` samples.
std::vector<float> transBenchTramelRender(const std::vector<float>& x, int& latency)
{
    TransBenchTramel tramel;
    latency = tramel.latency();
    const long blocks = (long(x.size()) + latency + kTransBenchBlock - 1) / kTransBenchBlock;
    std::vector<float> in(size_t(blocks * kTransBenchBlock), 0.0f), out(in.size(), 0.0f);
    std::copy(x.begin(), x.end(), in.begin());
    for (long b = 0; b < blocks; ++b) {
        tramel.input(in.data() + b * kTransBenchBlock);
        tramel.perform();
        tramel.output(out.data() + b * kTransBenchBlock);
        TransBenchTramel::advance();
    }
    return out;
}

// ---- Rubber Band.

RubberBand::RubberBandStretcher::Options transBenchEngineOption(int engine)
{
    return engine == kTransR3 ? RubberBand::RubberBandStretcher::OptionEngineFiner
                              : RubberBand::RubberBandStretcher::OptionEngineFaster;
}

double transBenchPitchScale() { return std::pow(2.0, kTransBenchCents / 1200.0); }

// The whole signal in offline mode (study, then process), chunks of 1024 samples as its
// command-line tool feeds them; the output is aligned with the input (reported delay 0).
std::vector<float> transBenchRubberBandOffline(const std::vector<float>& x, int engine)
{
    using RubberBand::RubberBandStretcher;
    RubberBandStretcher s(size_t(kTransBenchRate), 1,
                          RubberBandStretcher::OptionProcessOffline | transBenchEngineOption(engine), 1.0,
                          transBenchPitchScale());
    constexpr size_t chunk = 1024;
    s.setExpectedInputDuration(x.size());
    s.setMaxProcessSize(chunk);
    for (size_t i = 0; i < x.size(); i += chunk) {
        const float* p = x.data() + i;
        s.study(&p, std::min(chunk, x.size() - i), i + chunk >= x.size());
    }
    std::vector<float> out;
    out.reserve(x.size() + 4096);
    std::vector<float> got(8192);
    auto drain = [&] {
        for (int a; (a = s.available()) > 0;) {
            float* q = got.data();
            const size_t n = s.retrieve(&q, std::min(size_t(a), got.size()));
            out.insert(out.end(), got.begin(), got.begin() + long(n));
        }
    };
    for (size_t i = 0; i < x.size(); i += chunk) {
        const float* p = x.data() + i;
        s.process(&p, std::min(chunk, x.size() - i), i + chunk >= x.size());
        drain();
    }
    drain();
    return out;
}

// ---- Measures (outside the timed loops).

// The lag in [from, to] at which the output gathers the most energy at the clicks.
long transBenchFindDelay(const std::vector<float>& y, const std::vector<long>& clicks, long from, long to)
{
    long best = from;
    double bestEnergy = -1.0;
    for (long lag = std::max(0L, from); lag <= to; ++lag) {
        double e = 0.0;
        for (long c : clicks) {
            const long i = c + lag;
            if (i >= 0 && i < long(y.size()))
                e += double(y[size_t(i)]) * double(y[size_t(i)]);
        }
        if (e > bestEnergy) {
            bestEnergy = e;
            best = lag;
        }
    }
    return best;
}

// For each click, the peak within +-1 ms over the RMS from 20 to 5 ms before the click (dB), the
// clicks taken `delay` samples later in y.
std::vector<double> transBenchClickRatios(const std::vector<float>& y, const std::vector<long>& clicks, long delay)
{
    const long ms = long(kTransBenchRate / 1000.0);
    std::vector<double> db;
    for (long c0 : clicks) {
        const long c = c0 + delay;
        if (c - 20 * ms < 0 || c + ms >= long(y.size()))
            continue;
        double peak = 0.0;
        for (long i = c - ms; i <= c + ms; ++i)
            peak = std::max(peak, double(std::fabs(y[size_t(i)])));
        double sum = 0.0;
        for (long i = c - 20 * ms; i < c - 5 * ms; ++i)
            sum += double(y[size_t(i)]) * double(y[size_t(i)]);
        const double rms = std::sqrt(sum / double(15 * ms));
        db.push_back(20.0 * std::log10(std::max(peak, 1e-12) / std::max(rms, 1e-12)));
    }
    return db;
}

double transBenchMedian(std::vector<double> v)
{
    if (v.empty())
        return NAN;
    std::sort(v.begin(), v.end());
    const size_t n = v.size();
    return n % 2 == 1 ? v[n / 2] : 0.5 * (v[n / 2 - 1] + v[n / 2]);
}

// Any engine's whole render: tramel.trans~ (raw output, `reported` its latency) or Rubber Band
// offline (aligned, `reported` 0).
std::vector<float> transBenchRender(int engine, const std::vector<float>& x, int& reported)
{
    reported = 0;
    return engine == kTransTramel ? transBenchTramelRender(x, reported) : transBenchRubberBandOffline(x, engine);
}

// The engine's delay at +700 cents (samples), measured once on a probe where nothing but the
// clicks can gather energy: 10 s of faint noise (+-0.01) with a click of 0.9 every 0.5 s. The
// sharpness of both signals is read at this delay, the same for every click.
long transBenchEngineDelay(int engine)
{
    static long delays[3] = {-1, -1, -1};
    if (delays[engine] < 0) {
        std::vector<float> probe(static_cast<size_t>(kTransBenchLength));
        unsigned seed = 12345u;
        for (float& v : probe) {
            seed = seed * 1664525u + 1013904223u;
            v = 0.01f * (float(seed >> 8) / float(1u << 24) * 2.0f - 1.0f);
        }
        std::vector<long> clicks;
        for (long c = long(kTransBenchRate / 4); c < kTransBenchLength; c += long(kTransBenchRate / 2)) {
            probe[size_t(c)] += 0.9f;
            clicks.push_back(c);
        }
        int reported = 0;
        const std::vector<float> y = transBenchRender(engine, probe, reported);
        delays[engine] = transBenchFindDelay(y, clicks, reported - 2048, reported + 2048);
    }
    return delays[engine];
}

// ---- Benchmarks.

// The signal of range(1); null, the benchmark skipped with the reason, when it cannot be loaded.
const TransBenchSignal* transBenchSignalOf(benchmark::State& state)
{
    std::string error;
    const TransBenchSignal* s = transBenchSignal(int(state.range(1)), error);
    if (s == nullptr)
        state.SkipWithError(error.c_str());
    return s;
}

// The speech; null, the benchmark skipped with the reason, when it cannot be loaded.
const TransBenchSignal* transBenchSpeechOf(benchmark::State& state)
{
    std::string error;
    const TransBenchSignal* s = transBenchSignal(1, error);
    if (s == nullptr)
        state.SkipWithError(error.c_str());
    return s;
}

// range(0): engine; range(1): 0 tone, 1 speech.
void BM_TransOffline(benchmark::State& state)
{
    const int engine = int(state.range(0));
    const TransBenchSignal* s = transBenchSignalOf(state);
    if (s == nullptr)
        return;
    std::vector<float> y;
    int reported = 0;
    long delay = 0;
    try {
        // Measured first, so that the engine's one-time costs of the process (its first plans and
        // tables) are behind it when timing starts.
        delay = transBenchEngineDelay(engine);
        for (auto _ : state) {
            y = transBenchRender(engine, s->samples, reported);
            benchmark::DoNotOptimize(y.data());
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel(std::string(kTransBenchEngineNames[engine]) + " " + s->name);
    state.counters["xRealTime"] = benchmark::Counter(double(kTransBenchLength) / kTransBenchRate,
                                                     benchmark::Counter::kIsIterationInvariantRate);
    const std::vector<double> in = transBenchClickRatios(s->samples, s->clicks, 0);
    const std::vector<double> out = transBenchClickRatios(y, s->clicks, delay);
    state.counters["sharp_in_dB"] = transBenchMedian(in);
    state.counters["sharp_out_dB"] = transBenchMedian(out);
    // Once the engine has run both signals: the median over the clicks of both.
    static std::vector<double> firstIn[3], firstOut[3];
    if (state.range(1) == 0) {
        firstIn[engine] = in;
        firstOut[engine] = out;
    } else if (!firstOut[engine].empty()) {
        std::vector<double> bothIn = firstIn[engine], bothOut = firstOut[engine];
        bothIn.insert(bothIn.end(), in.begin(), in.end());
        bothOut.insert(bothOut.end(), out.begin(), out.end());
        state.counters["sharp_in_both_dB"] = transBenchMedian(bothIn);
        state.counters["sharp_out_both_dB"] = transBenchMedian(bothOut);
    }
    state.counters["delay_reported"] = reported;
    state.counters["delay_probe"] = double(delay);
    // The lag that gathers the most energy at this signal's own clicks, for comparison.
    state.counters["delay_clicks"] = double(transBenchFindDelay(y, s->clicks, reported - 2048, reported + 2048));
}
BENCHMARK(BM_TransOffline)
    ->ArgNames({"engine", "signal"})
    ->ArgsProduct({{kTransTramel, kTransR3, kTransR2}, {0, 1}})
    ->Iterations(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The per-block counters of real-time runs of one case (microseconds). Each run is the same
// deterministic sequence of blocks from DSP start; a block's time is its least wall-clock time
// over the runs (the block's own work: the shared machine's preemptions of one run fall out).
// From these: mean, p99 and worst block, its index (worst_block), the blocks over the budget,
// and over the first kTransBenchStartBlocks blocks after DSP start their worst block and the
// blocks over the budget. Of the raw runs: the worst wall-clock block (raw_worst_us), the blocks
// over the budget per run (raw_over_budget), the largest thread CPU time of a block (max_cpu_us)
// and the thread CPU time of the raw worst block (worst_cpu_us).
constexpr int kTransBenchStartBlocks = 50;

void transBenchBlockCounters(benchmark::State& state, const std::vector<std::vector<double>>& runs,
                             const std::vector<std::vector<double>>& cpuRuns, bool fifo)
{
    const double budget = double(kTransBenchBlock) / kTransBenchRate;
    std::vector<double> times = runs.front();
    double rawWorst = 0.0, rawWorstCpu = 0.0, maxCpu = 0.0, rawOver = 0.0;
    for (size_t r = 0; r < runs.size(); ++r)
        for (size_t b = 0; b < runs[r].size(); ++b) {
            times[b] = std::min(times[b], runs[r][b]);
            rawOver += runs[r][b] > budget ? 1.0 : 0.0;
            maxCpu = std::max(maxCpu, cpuRuns[r][b]);
            if (runs[r][b] > rawWorst) {
                rawWorst = runs[r][b];
                rawWorstCpu = cpuRuns[r][b];
            }
        }
    double sum = 0.0, startWorst = 0.0;
    long over = 0, startOver = 0;
    for (size_t b = 0; b < times.size(); ++b) {
        sum += times[b];
        over += times[b] > budget ? 1 : 0;
        if (b < size_t(kTransBenchStartBlocks)) {
            startOver += times[b] > budget ? 1 : 0;
            startWorst = std::max(startWorst, times[b]);
        }
    }
    state.counters["worst_block"] = double(std::max_element(times.begin(), times.end()) - times.begin());
    state.counters["over_budget"] = double(over);
    state.counters["start_worst_us"] = 1e6 * startWorst;
    state.counters["start_over"] = double(startOver);
    state.counters["raw_worst_us"] = 1e6 * rawWorst;
    state.counters["raw_over_budget"] = rawOver / double(runs.size());
    state.counters["worst_cpu_us"] = 1e6 * rawWorstCpu;
    state.counters["max_cpu_us"] = 1e6 * maxCpu;
    std::sort(times.begin(), times.end());
    state.counters["mean_us"] = 1e6 * sum / double(times.size());
    state.counters["p99_us"] = 1e6 * maxhostbench::quantile(times, 0.99);
    state.counters["worst_us"] = 1e6 * times.back();
    state.counters["budget_us"] = 1e6 * budget;
    state.counters["fifo"] = fifo ? 1.0 : 0.0;
}

// Rubber Band R3 in real-time mode for `channels` channels at a pitch scale, fed its preferred
// start pad of silence (untimed), as its documentation starts it.
std::unique_ptr<RubberBand::RubberBandStretcher> transBenchR3RealTime(int channels, double scale)
{
    using RubberBand::RubberBandStretcher;
    auto rb = std::make_unique<RubberBandStretcher>(
        size_t(kTransBenchRate), size_t(channels),
        RubberBandStretcher::OptionProcessRealTime | RubberBandStretcher::OptionEngineFiner, 1.0, scale);
    rb->setMaxProcessSize(kTransBenchBlock);
    std::vector<float> pad(rb->getPreferredStartPad(), 0.0f), out(size_t(kTransBenchBlock) * 4);
    std::vector<const float*> in(static_cast<size_t>(channels));
    std::vector<float*> outs(size_t(channels), out.data());
    for (size_t i = 0; i < pad.size(); i += kTransBenchBlock) {
        std::fill(in.begin(), in.end(), pad.data() + i);
        rb->process(in.data(), std::min(size_t(kTransBenchBlock), pad.size() - i), false);
        while (rb->available() > 0)
            rb->retrieve(outs.data(), std::min(size_t(rb->available()), out.size()));
    }
    return rb;
}

// One block of R3: process, then retrieve what is ready into `out` (every channel shares it).
void transBenchR3Block(RubberBand::RubberBandStretcher& rb, const float* const* in, std::vector<float>& out,
                       std::vector<float*>& outs)
{
    rb.process(in, kTransBenchBlock, false);
    while (rb.available() > 0)
        rb.retrieve(outs.data(), std::min(size_t(rb.available()), out.size()));
}

// One block through the engine, its wall-clock and thread CPU times appended to times and cpu:
// for tramel.trans~ (its inputs already given) the message "transpose" with `cents` when
// `moving`, then perform; for R3 the pitch scale of `cents` when `moving`, then process and
// retrieve. Afterwards, untimed, tramel.trans~'s output is read and the host's time moves on.
void transBenchTimedBlock(TransBenchTramel* tramel, RubberBand::RubberBandStretcher* rb, const float* const* in,
                          bool moving, double cents, std::vector<float>& out, std::vector<float*>& outs,
                          std::vector<double>& times, std::vector<double>& cpu)
{
    const double cpuStart = maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID);
    const auto start = std::chrono::steady_clock::now();
    if (tramel) {
        if (moving)
            tramel->message("transpose", cents);
        tramel->perform();
    } else {
        if (moving)
            rb->setPitchScale(std::exp2(cents / 1200.0));
        transBenchR3Block(*rb, in, out, outs);
    }
    times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
    cpu.push_back(maxhostbench::clockSeconds(CLOCK_THREAD_CPUTIME_ID) - cpuStart);
    if (tramel) {
        tramel->output(out.data());
        TransBenchTramel::advance();
    }
    benchmark::DoNotOptimize(out.data());
}

// range(0): engine (tramel.trans~ or R3 in real-time mode); range(1): 0 tone, 1 speech.
void BM_TransRealTime(benchmark::State& state)
{
    const int engine = int(state.range(0));
    const TransBenchSignal* s = transBenchSignalOf(state);
    if (s == nullptr)
        return;
    const long blocks = kTransBenchLength / kTransBenchBlock;
    bool fifo = false;
    std::vector<double> times, cpu;
    times.reserve(size_t(blocks));
    cpu.reserve(size_t(blocks));
    std::vector<float> out(size_t(kTransBenchBlock) * 4);
    std::vector<float*> outs(1, out.data());
    try {
        for (auto _ : state) {
            times.clear();
            cpu.clear();
            std::unique_ptr<TransBenchTramel> tramel;
            std::unique_ptr<RubberBand::RubberBandStretcher> rb;
            if (engine == kTransTramel)
                tramel = std::make_unique<TransBenchTramel>();
            else
                rb = transBenchR3RealTime(1, transBenchPitchScale());
            fifo = maxhostbench::enterFifoIfAsked();
            for (long b = 0; b < blocks; ++b) {
                const float* in = s->samples.data() + b * kTransBenchBlock;
                if (tramel)
                    tramel->input(in);
                transBenchTimedBlock(tramel.get(), rb.get(), &in, false, 0.0, out, outs, times, cpu);
            }
            if (fifo)
                maxhostbench::leaveFifo();
        }
    } catch (const std::exception& e) {
        if (fifo)
            maxhostbench::leaveFifo();
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel(std::string(kTransBenchEngineNames[engine]) + " " + s->name);
    transBenchBlockCounters(state, {times}, {cpu}, fifo);
}
BENCHMARK(BM_TransRealTime)
    ->ArgNames({"engine", "signal"})
    ->ArgsProduct({{kTransTramel, kTransR3}, {0, 1}})
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- The transposition moving while blocks run.

enum TransBenchMotion {
    kTransHeld = 0,
    kTransRandom = 1,
    kTransVibrato = 2,
    kTransHeldWide = 3,
    kTransRandomFreq = 4,
    kTransRandomNarrow = 5
};

const char* const kTransBenchMotionNames[] = {"+700 held", "random every block", "vibrato 5 Hz +-100 cents",
                                              "+700 held, range +-4800", "random every block, transmode freq",
                                              "random every block over +-1200"};

// The box of a motion: `channels` channels, window 1024, FFT oversampling 0, overlap 4,
// transients on; the wide random motions and the wide hold with the range +-4800 cents (the
// second random one transposing in the frequency domain), the narrow random one with the default
// range; the vibrato starts at 0 cents, the others at +700.
std::string transBenchMotionBox(int motion, int channels)
{
    std::string box = std::to_string(channels) + " " + std::to_string(kTransBenchWindow) + " 0 4 @transients 1";
    if (motion == kTransRandom || motion == kTransHeldWide || motion == kTransRandomFreq)
        box += " @mintrans -4800 @maxtrans 4800";
    if (motion == kTransRandomFreq)
        box += " @transmode freq";
    return box + (motion == kTransVibrato ? " @transpose 0" : " @transpose 700");
}

// The transposition (cents) before block b: random values uniform over +-4800 cents (+-1200 for
// the narrow motion; one fixed sequence), the vibrato 100 sin(2 pi 5 t) at the block's start time t.
double transBenchMotionCents(int motion, long b, unsigned& seed)
{
    if (motion == kTransRandom || motion == kTransRandomFreq || motion == kTransRandomNarrow) {
        seed = seed * 1664525u + 1013904223u;
        const double range = motion == kTransRandomNarrow ? 1200.0 : 4800.0;
        return range * (2.0 * double(seed >> 8) / double(1u << 24) - 1.0);
    }
    if (motion == kTransVibrato)
        return 100.0 * std::sin(2.0 * M_PI * 5.0 * double(b * kTransBenchBlock) / kTransBenchRate);
    return kTransBenchCents;
}

constexpr int kTransBenchRuns = 3;

// range(0): engine (tramel.trans~ or R3 in real-time mode); range(1): channels; range(2): motion.
// The speech on every channel, channel c starting c x 0.37 s later (circularly), 10 s of 64-frame
// blocks from DSP start (Rubber Band: after its start pad), kTransBenchRuns runs, each with a
// new object or stretcher. A moving transposition is set before every block, inside the block's
// timing: tramel.trans~ receives the message "transpose" (the host delivers it on the main thread
// between blocks), R3 setPitchScale. Counters: transBenchBlockCounters.
void BM_TransAutomation(benchmark::State& state)
{
    const int engine = int(state.range(0));
    const int channels = int(state.range(1));
    const int motion = int(state.range(2));
    const TransBenchSignal* s = transBenchSpeechOf(state);
    if (s == nullptr)
        return;
    std::vector<std::vector<float>> signals(size_t(channels), s->samples);
    for (int c = 1; c < channels; ++c) {
        const long shift = long(0.37 * kTransBenchRate * c) % kTransBenchLength;
        std::rotate(signals[size_t(c)].begin(), signals[size_t(c)].end() - shift, signals[size_t(c)].end());
    }
    const long blocks = kTransBenchLength / kTransBenchBlock;
    bool fifo = false;
    std::vector<std::vector<double>> runs, cpuRuns;
    std::vector<float> out(size_t(kTransBenchBlock) * 4);
    std::vector<float*> outs(size_t(channels), out.data());
    std::vector<const float*> ins(static_cast<size_t>(channels));
    const bool moving = motion != kTransHeld && motion != kTransHeldWide;
    const double first = motion == kTransVibrato ? 0.0 : kTransBenchCents;
    try {
        for (auto _ : state) {
            std::vector<double> times, cpu;
            times.reserve(size_t(blocks));
            cpu.reserve(size_t(blocks));
            unsigned seed = 2024u;
            std::unique_ptr<TransBenchTramel> tramel;
            std::unique_ptr<RubberBand::RubberBandStretcher> rb;
            if (engine == kTransTramel)
                tramel = std::make_unique<TransBenchTramel>(transBenchMotionBox(motion, channels), channels, first);
            else
                rb = transBenchR3RealTime(channels, std::exp2(first / 1200.0));
            fifo = maxhostbench::enterFifoIfAsked();
            for (long b = 0; b < blocks; ++b) {
                for (int c = 0; c < channels; ++c) {
                    ins[size_t(c)] = signals[size_t(c)].data() + b * kTransBenchBlock;
                    if (tramel)
                        tramel->input(ins[size_t(c)], c);
                }
                const double cents = transBenchMotionCents(motion, b, seed);
                transBenchTimedBlock(tramel.get(), rb.get(), ins.data(), moving, cents, out, outs, times, cpu);
            }
            if (fifo)
                maxhostbench::leaveFifo();
            runs.push_back(std::move(times));
            cpuRuns.push_back(std::move(cpu));
        }
    } catch (const std::exception& e) {
        if (fifo)
            maxhostbench::leaveFifo();
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel(std::string(kTransBenchEngineNames[engine]) + " " + std::to_string(channels) + " ch, " +
                   kTransBenchMotionNames[motion]);
    transBenchBlockCounters(state, runs, cpuRuns, fifo);
}
BENCHMARK(BM_TransAutomation)
    ->ArgNames({"engine", "channels", "motion"})
    ->ArgsProduct({{kTransTramel, kTransR3}, {1, 8}, {kTransHeld, kTransRandom, kTransVibrato}})
    ->ArgsProduct({{kTransTramel}, {1, 8}, {kTransHeldWide, kTransRandomFreq, kTransRandomNarrow}})
    ->Iterations(kTransBenchRuns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// ---- Many channels on one core.

// The feature sets of the channel benchmarks, each with +700 cents held (window 1024, overlap 4).
const char* const kTransBenchFeatures[] = {
    "",                  // the transposition alone
    " @transients 1",    // transient preservation (the channels' attacks detected together)
    " @envpres 1",       // the spectral envelope kept (true envelope)
    " @shapeinv 1",      // wave-form preservation
    " @stereopres 1",    // stereo preservation (the channels analysed together)
    " @transmode freq",  // transposition in the frequency domain
    " @transients 1 @envpres 1 @enable-remix 1",
};
constexpr int kTransBenchFeatureCount = int(std::size(kTransBenchFeatures));

// The speech on every channel, channel c starting c x 0.37 s later (circularly), from DSP start:
// `blocks` 64-frame blocks through a new object, each timed on its own (wall clock and thread CPU
// time) into times and cpu. True when the blocks ran under SCHED_FIFO.
bool transBenchChannelRun(const TransBenchSignal& s, int channels, int features, long blocks, std::vector<double>& times,
                          std::vector<double>& cpu)
{
    TransBenchTramel tramel(std::to_string(channels) + " @transpose 700" + kTransBenchFeatures[features], channels);
    std::vector<size_t> offsets;
    for (int c = 0; c < channels; ++c)
        offsets.push_back(size_t(long(0.37 * kTransBenchRate * c) % kTransBenchLength));
    std::vector<float> out(static_cast<size_t>(kTransBenchBlock));
    std::vector<float*> outs(1, out.data());
    times.clear();
    cpu.clear();
    times.reserve(size_t(blocks));
    cpu.reserve(size_t(blocks));
    const bool fifo = maxhostbench::enterFifoIfAsked();
    for (long b = 0; b < blocks; ++b) {
        for (int c = 0; c < channels; ++c)
            tramel.input(s.samples, size_t(b * kTransBenchBlock) + offsets[size_t(c)], c);
        transBenchTimedBlock(&tramel, nullptr, nullptr, false, 0.0, out, outs, times, cpu);
    }
    if (fifo)
        maxhostbench::leaveFifo();
    return fifo;
}

// Of runs of one case: per block its least wall-clock time over the runs, and the blocks of that
// over the budget.
std::vector<double> transBenchLeastTimes(const std::vector<std::vector<double>>& runs, long& over)
{
    std::vector<double> least = runs.front();
    for (const std::vector<double>& run : runs)
        for (size_t b = 0; b < least.size(); ++b)
            least[b] = std::min(least[b], run[b]);
    const double budget = double(kTransBenchBlock) / kTransBenchRate;
    over = long(std::count_if(least.begin(), least.end(), [budget](double t) { return t > budget; }));
    return least;
}

constexpr long kTransChannelBlocks = 3000;  // 4 s

// range(0): feature set (kTransBenchFeatures); range(1): channels. 3000 blocks (4 s) from DSP
// start, kTransBenchRuns runs, each with a new object. Counters (microseconds): of the per-block
// least times over the runs the mean, median, p99 and worst block, the blocks over the budget
// (over_budget) and over the first 50 blocks (start_over); raw_over_budget the blocks over per
// run; cpu_s_per_s the thread CPU time a second of audio takes (its least over the runs).
void BM_TransChannels(benchmark::State& state)
{
    const int features = int(state.range(0));
    const int channels = int(state.range(1));
    const TransBenchSignal* s = transBenchSpeechOf(state);
    if (s == nullptr)
        return;
    std::vector<std::vector<double>> runs, cpuRuns;
    double cpuPerSecond = INFINITY;
    bool fifo = false;
    try {
        for (auto _ : state) {
            std::vector<double> times, cpu;
            fifo = transBenchChannelRun(*s, channels, features, kTransChannelBlocks, times, cpu);
            double total = 0.0;
            for (double t : cpu)
                total += t;
            cpuPerSecond = std::min(cpuPerSecond, total / (double(kTransChannelBlocks * kTransBenchBlock) / kTransBenchRate));
            runs.push_back(std::move(times));
            cpuRuns.push_back(std::move(cpu));
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel("tramel.trans~ " + std::to_string(channels) + " @transpose 700" + kTransBenchFeatures[features]);
    transBenchBlockCounters(state, runs, cpuRuns, fifo);
    long over = 0;
    std::vector<double> least = transBenchLeastTimes(runs, over);
    std::sort(least.begin(), least.end());
    state.counters["median_us"] = 1e6 * maxhostbench::quantile(least, 0.5);
    state.counters["cpu_s_per_s"] = cpuPerSecond;
}
BENCHMARK(BM_TransChannels)
    ->ArgNames({"features", "channels"})
    ->ArgsProduct({{0, 1}, {8, 64, 256}})
    ->ArgsProduct({{2, 3, 4, 5, 6}, {8, 64}})
    ->Iterations(kTransBenchRuns)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// Whether `channels` channels of a feature set run in real time on this core: two runs of 1500
// blocks (2 s) from DSP start, no block's least time over the budget. The mean and worst of the
// least times (microseconds) and the blocks over are given back.
bool transBenchRealTime(const TransBenchSignal& s, int features, int channels, double& mean, double& worst, long& over)
{
    constexpr long kBlocks = 1500;
    std::vector<std::vector<double>> runs(2);
    std::vector<double> cpu;
    for (std::vector<double>& run : runs)
        transBenchChannelRun(s, channels, features, kBlocks, run, cpu);
    const std::vector<double> least = transBenchLeastTimes(runs, over);
    double sum = 0.0;
    for (double t : least)
        sum += t;
    mean = 1e6 * sum / double(least.size());
    worst = 1e6 * *std::max_element(least.begin(), least.end());
    return over == 0;
}

// range(0): feature set. The most channels (1 to 1024) that one core carries in real time: counts
// doubled from 8 while they run in real time, then the interval between the last that did and the
// first that did not halved down to 1/16 of it (at least one channel). Counters: channels_per_core,
// its mean and worst block (least over two runs, microseconds), the next count tried above it
// (channels_over, 0 when 1024 ran) with its worst block and blocks over the budget.
void BM_TransChannelsPerCore(benchmark::State& state)
{
    const int features = int(state.range(0));
    const TransBenchSignal* s = transBenchSpeechOf(state);
    if (s == nullptr)
        return;
    int good = 0, bad = 0;
    double goodMean = 0, goodWorst = 0, badWorst = 0;
    long badOver = 0;
    try {
        for (auto _ : state) {
            good = 0;
            bad = 0;
            auto trial = [&](int channels) {
                double mean = 0, worst = 0;
                long over = 0;
                if (transBenchRealTime(*s, features, channels, mean, worst, over)) {
                    good = channels;
                    goodMean = mean;
                    goodWorst = worst;
                } else {
                    bad = channels;
                    badWorst = worst;
                    badOver = over;
                }
            };
            for (int channels = 8; bad == 0 && channels <= 1024; channels *= 2)
                trial(channels);
            if (good == 0 && bad > 1)
                for (int channels = bad / 2; bad > 1 && good == 0; channels = bad / 2)
                    trial(channels);
            while (bad > 0 && bad - good > std::max(1, good / 16))
                trial((good + bad) / 2);
        }
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    state.SetLabel(std::string("tramel.trans~ N @transpose 700") + kTransBenchFeatures[features]);
    state.counters["channels_per_core"] = good;
    state.counters["mean_us"] = goodMean;
    state.counters["worst_us"] = goodWorst;
    state.counters["channels_over"] = bad;
    state.counters["over_worst_us"] = badWorst;
    state.counters["over_blocks"] = double(badOver);
}
BENCHMARK(BM_TransChannelsPerCore)
    ->ArgName("features")
    ->DenseRange(0, kTransBenchFeatureCount - 1)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// F0 (Hz) of each hop of y by aubio's yinfft, from `from` to `to` samples; 0 where none.
std::vector<double> transBenchYinFft(const std::vector<float>& y, long from, long to)
{
    constexpr uint_t window = 2048, hop = 512;
    aubio_pitch_t* pitch = new_aubio_pitch("yinfft", window, hop, uint_t(kTransBenchRate));
    aubio_pitch_set_unit(pitch, "Hz");
    fvec_t* in = new_fvec(hop);
    fvec_t* out = new_fvec(1);
    std::vector<double> f0;
    for (long i = 0; i + long(hop) <= long(y.size()); i += long(hop)) {
        for (uint_t k = 0; k < hop; ++k)
            in->data[k] = y[size_t(i) + k];
        aubio_pitch_do(pitch, in, out);
        // The estimate covers the window that ends with this hop.
        if (i + long(hop) - long(window) >= from && i + long(hop) <= to)
            f0.push_back(double(out->data[0]));
    }
    del_fvec(out);
    del_fvec(in);
    del_aubio_pitch(pitch);
    return f0;
}

// Each F0 (Hz) in cents from `expected`; a hop without an estimate counts as an octave off.
std::vector<double> transBenchCents(const std::vector<double>& f0, double expected)
{
    std::vector<double> cents;
    for (double f : f0)
        cents.push_back(f > 0.0 ? 1200.0 * std::log2(f / expected) : 1200.0);
    return cents;
}

// range(0): engine.
void BM_TransPitch(benchmark::State& state)
{
    const int engine = int(state.range(0));
    // 3 s of a band-limited 110 Hz sawtooth (harmonics 1/h below 20 kHz), amplitude 0.3.
    const long n = 3 * long(kTransBenchRate);
    std::vector<float> x(static_cast<size_t>(n));
    for (long i = 0; i < n; ++i) {
        double v = 0.0;
        for (int h = 1; 110.0 * h < 20000.0; ++h)
            v += std::sin(2.0 * M_PI * 110.0 * h * double(i) / kTransBenchRate) / h;
        x[size_t(i)] = float(0.3 * 2.0 / M_PI * v);
    }
    std::vector<float> y;
    int latency = 0;
    try {
        for (auto _ : state)
            y = transBenchRender(engine, x, latency);
    } catch (const std::exception& e) {
        state.SkipWithError(e.what());
        return;
    }
    const double expected = 110.0 * transBenchPitchScale();
    // The steady part: 0.5 s after the start to 0.5 s before the end, in the aligned output.
    const long half = long(kTransBenchRate / 2);
    const std::vector<double> out = transBenchCents(transBenchYinFft(y, latency + half, latency + n - half), expected);
    // The estimator's own error, on the untransposed input.
    const std::vector<double> in = transBenchCents(transBenchYinFft(x, half, n - half), 110.0);
    double absSum = 0.0;
    for (double c : out)
        absSum += std::fabs(c);
    state.SetLabel(kTransBenchEngineNames[engine]);
    state.counters["f0_median_err_cents"] = transBenchMedian(out);
    state.counters["f0_mean_abs_err_cents"] = out.empty() ? NAN : absSum / double(out.size());
    state.counters["f0_input_median_err_cents"] = transBenchMedian(in);
    state.counters["frames"] = double(out.size());
}
BENCHMARK(BM_TransPitch)
    ->ArgName("engine")
    ->Arg(kTransTramel)
    ->Arg(kTransR3)
    ->Arg(kTransR2)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace
