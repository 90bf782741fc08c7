// Detection quality of the analysis's transients beside aubio's onset detector (the aubioonset
// command, "complex" and its default method, same window and hop), in the same run, on the
// signals of scripts/generate/pvtransient_signals.py (a harmonic tone and speech with clicks at
// known times). The folder holding them is named by PV_TRANSIENT_SIGNALS; without it the
// benchmark is skipped. Counters per signal: clicks, clicks marked within one hop (hits),
// clicks marked more than once (dup) and markers near no click (other; for the tone: markers in
// the steady tone). Runs one iteration: the figures are counts, not times.
#include <benchmark/benchmark.h>
#include <sndfile.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "analyser/fft.h"
#include "analyser/raw_fft.h"
#include "globals/globals.h"

// Passed to posix_spawnp below, so that aubioonset inherits the environment of this process.
extern char** environ;

namespace {

constexpr double kQualityRate = 48000.0;
constexpr int kQualityWindow = 1024;
// One hop is 256 / 48000 s, about 5.3 ms. It is also the tolerance of qualityScore, so changing it
// changes what counts as a hit.
constexpr int kQualityHop = 256;

// Returns an empty vector if the file can't be opened or isn't mono at 48 kHz, which the benchmark
// reports as a missing signal. The second resize cuts the vector to the frames really read.
std::vector<float> qualityRead(const std::string& path) {
    SF_INFO info{};
    SNDFILE* f = sf_open(path.c_str(), SFM_READ, &info);
    std::vector<float> x;
    if (!f) return x;
    if (info.channels == 1 && info.samplerate == static_cast<int>(kQualityRate)) {
        x.resize(static_cast<std::size_t>(info.frames));
        x.resize(static_cast<std::size_t>(sf_readf_float(f, x.data(), info.frames)));
    }
    sf_close(f);
    return x;
}

// Reads numbers up to the first text that isn't one; a missing file gives an empty list. The
// classic locale fixes the decimal point whatever the global locale is.
std::vector<double> qualityTimes(const std::string& path) {
    std::ifstream in(path);
    in.imbue(std::locale::classic());
    std::vector<double> t;
    for (double v; in >> v;) t.push_back(v);
    return t;
}

// The attack-end times of the transients the analysis reports (detection, no preservation).
std::vector<double> qualityAnalyse(const std::vector<float>& x) {
    // The chain is wired by hand: src feeds raw, and raw.mOut feeds the analyser module. g and src
    // are declared before the modules that point to them, so they are destroyed after them.
    Globals g(0, nullptr);
    g.breakPoints[BP_WINDOW1].clear();
    g.breakPoints[BP_WINDOW1].push_back(0.0, kQualityWindow / kQualityRate);
    g.analysis1.fftSize = kQualityWindow;
    g.analysis1.detectTrans = true;
    g.channelCount = 1;
    g.ffts1.assign(1, nullptr);
    DataFrame src(kQualityWindow, SIGNAL, true, FloatAllocator());
    src.fhead.mSampleRate = kQualityRate;
    src.fhead.mWindowLength = kQualityWindow;
    std::unique_ptr<Module_Analyseur> m(new_analyseur(&g.analysis1, &g, 0, 0, eFFT));
    auto* fft = new Fft(m.get(), 0);
    m->algorithm = fft;
    fft->init(&g.analysis1);
    Fft_Module raw(&g, 0, 0, kQualityWindow, false);
    raw.connect(&src);
    m->connect(raw.mOut);
    std::vector<double> times;
    // One input window can yield several output frames, so the module is run again without new
    // input as long as it answers kRunMore; the guard bounds a module that never stops.
    auto take = [&](std::int32_t r) {
        for (int guard = 0; guard < 1000; ++guard) {
            if (r == kRunDelivered || r == kRunMore) {
                const FrameHeader& h = m->mOut->fhead;
                // Four coefficients mean a kept transient, none an ordinary frame. The second one
                // is the attack end relative to the frame, so adding the frame's vtime gives the
                // time in the signal.
                if (h.mvEnvCoefs.size() == 4) times.push_back(h.mSegEndTime + h.mvEnvCoefs[1]);
            }
            if (r != kRunMore) return;
            r = m->run(false);
        }
    };
    // The first window is centred on the signal's start, as the kernel's input channel cuts it.
    const long half = kQualityWindow / 2;
    // Positions run from -512 to at most the signal length minus 512, with zeros outside the
    // signal. For 48000 samples that makes 188 windows.
    for (long pos = -half; pos + kQualityWindow <= static_cast<long>(x.size()) + half; pos += kQualityHop) {
        bool zero = true;
        for (int n = 0; n < kQualityWindow; ++n) {
            const long i = pos + n;
            src.mBD[n] = i >= 0 && i < static_cast<long>(x.size()) ? x[static_cast<std::size_t>(i)] : 0.0f;
            zero = zero && src.mBD[n] == 0.0f;
        }
        // src is reused for each window, so its flag and header must be set again before raw runs,
        // and raw must run before m, which reads its output.
        src.mIsZero = zero;
        src.fhead.mHop = src.fhead.mDisplacement = kQualityHop;
        src.fhead.mInTime = pos / kQualityRate;
        src.fhead.mSegEndTime = (pos + (kQualityWindow - 1) / 2.0) / kQualityRate;
        src.fhead.mLength = kQualityWindow;
        raw.run(true);
        take(m->run(true));
    }
    // The end goes through the same two modules, because the hand-over then releases frames
    // without waiting for the selection delay.
    src.fhead.mEndOfStream = true;
    raw.run(true);
    take(m->run(true));
    for (int guard = 0; guard < 1000 && m->run(false) != kRunEnd; ++guard) {
    }
    return times;
}

// Onset times (s) printed by aubioonset, run without a shell.
std::vector<double> qualityAubio(const std::string& wav, const char* method) {
    std::vector<double> times;
    int out[2];
    if (pipe(out) != 0) return times;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    const std::string buf = std::to_string(kQualityWindow), hop = std::to_string(kQualityHop);
    std::vector<std::string> words = {"aubioonset", "-i", wav, "-B", buf, "-H", hop};
    if (method) {
        words.push_back("-O");
        words.push_back(method);
    }
    std::vector<char*> argv;
    // These pointers lead into the strings of words, which must not change until the program has
    // been started.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);
    pid_t pid;
    const int spawned = posix_spawnp(&pid, "aubioonset", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // The parent has to close its write end, or read would never see the end of the output.
    close(out[1]);
    std::string text;
    char chunk[4096];
    // The output is read to its end before waitpid; waiting first could hang, with the child
    // blocked on a full pipe.
    for (ssize_t n; (n = read(out[0], chunk, sizeof chunk)) > 0;) text.append(chunk, static_cast<std::size_t>(n));
    close(out[0]);
    // Without a child there is nothing to wait for, and pid holds no usable value.
    if (spawned != 0) return times;
    int status = 0;
    waitpid(pid, &status, 0);
    std::istringstream in(text);
    in.imbue(std::locale::classic());
    for (double v; in >> v;) times.push_back(v);
    return times;
}

struct QualityScore {
    int hits = 0, dup = 0, other = 0;
};

// Clicks and marks are matched by distance alone, not paired off. A click at 1.000 s with marks at
// 1.002, 1.004 and 1.500 s gives one hit, one dup and one other; a click counted in dup is counted
// in hits too.
QualityScore qualityScore(const std::vector<double>& clicks, const std::vector<double>& marks) {
    const double tolerance = kQualityHop / kQualityRate;
    QualityScore s;
    for (double c : clicks) {
        int n = 0;
        for (double t : marks) n += std::fabs(t - c) <= tolerance ? 1 : 0;
        s.hits += n > 0 ? 1 : 0;
        s.dup += n > 1 ? 1 : 0;
    }
    for (double t : marks) {
        bool near = false;
        for (double c : clicks) near = near || std::fabs(t - c) <= tolerance;
        s.other += near ? 0 : 1;
    }
    return s;
}

void BM_TransientQuality(benchmark::State& state) {
    const char* folder = std::getenv("PV_TRANSIENT_SIGNALS");
    if (!folder) {
        state.SkipWithError("PV_TRANSIENT_SIGNALS names no folder (scripts/generate/pvtransient_signals.py)");
        return;
    }
    const char* names[] = {"tone_clicks", "speech_clicks"};
    // The benchmark argument is an index into names, so a new signal needs both an entry there and
    // an Arg in the registration below.
    const std::string name = names[state.range(0)];
    const std::string wav = std::string(folder) + "/" + name + ".wav";
    const std::vector<float> x = qualityRead(wav);
    const std::vector<double> clicks = qualityTimes(std::string(folder) + "/" + name + ".txt");
    if (x.empty() || clicks.empty()) {
        state.SkipWithError("signal or click list missing");
        return;
    }
    std::vector<double> ours;
    // Only the analysis is inside the timed loop; reading the files and both aubioonset runs stay
    // outside it.
    for (auto _ : state) ours = qualityAnalyse(x);
    const QualityScore a = qualityScore(clicks, ours);
    const QualityScore c = qualityScore(clicks, qualityAubio(wav, "complex"));
    const QualityScore d = qualityScore(clicks, qualityAubio(wav, nullptr));
    state.SetLabel(name);
    state.counters["clicks"] = static_cast<double>(clicks.size());
    state.counters["hits"] = a.hits;
    state.counters["dup"] = a.dup;
    state.counters["other"] = a.other;
    state.counters["aubioComplexHits"] = c.hits;
    state.counters["aubioComplexOther"] = c.other;
    state.counters["aubioDefaultHits"] = d.hits;
    state.counters["aubioDefaultOther"] = d.other;
}
BENCHMARK(BM_TransientQuality)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace
