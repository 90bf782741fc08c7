/*
 * Runs the FFT analysis of one channel as a queue of frames through which several stages move,
 * each with its own position in stageIter. init reads the options, and fct_connect then needs them
 * to size buffers, turn frequencies into bins and request the spectra. Each run_analysis call may
 * add an input frame through InitProcessing, advances the stages in order, copies out a finished
 * frame and recycles those at the front that no stage holds. Set-ups that need no neighbouring
 * frames skip the queue and work on the output frame directly. Where channels run together, their
 * transient and phase stages are driven from afpSyncAllChannels.
 */
#include "analyser/fft.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <mutex>
#include <new>

#include <emmintrin.h>

#include "analysis/erf.h"
#include "fft_interface.h"
#include "globals/globals.h"
#include "analyser/raw_fft.h"
#include "modules/later_modules.h"
#include "spectral/minmax.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {


// The once-per-process band message of the window set-up.
std::atomic<bool> bandMessageShown{false};

// nearbyint follows the current rounding mode; in the default one, halves go to the even number:
// 2.5 gives 2 and 3.5 gives 4.
int nearestInt(double x) { return static_cast<int>(std::nearbyint(x)); }

// |fre[k] nt - k| for k < n (fre in Hz, nt the FFT length in seconds: bins), the product in
// double and rounded to single precision; four bins at a time in SSE2 lanes, each the one-bin
// expression.
void binDeviations(const float* fre, int n, double nt, float* out) {
    const __m128d t = _mm_set1_pd(nt);
    // Masking out the sign bit gives the absolute value of four floats at once.
    const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7fffffff));
    // The bin numbers as floats, exact (a spectrum has far fewer than 2^24 bins).
    __m128 bins = _mm_setr_ps(0.0f, 1.0f, 2.0f, 3.0f);
    const __m128 four = _mm_set1_ps(4.0f);
    int k = 0;
    for (; k + 4 <= n; k += 4) {
        const __m128 x = _mm_loadu_ps(fre + k);
        // Two floats are widened to double, multiplied and narrowed again, which rounds the same
        // way as the scalar expression in the tail loop.
        const __m128 lo = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(x), t));
        const __m128 hi = _mm_cvtpd_ps(_mm_mul_pd(_mm_cvtps_pd(_mm_movehl_ps(x, x)), t));
        _mm_storeu_ps(out + k, _mm_and_ps(_mm_sub_ps(_mm_movelh_ps(lo, hi), bins), magnitude));
        bins = _mm_add_ps(bins, four);
    }
    // The up to three bins left over: n = 1025 takes 256 rounds of four and leaves one bin here.
    for (; k < n; ++k) out[k] = std::fabs(static_cast<float>(fre[k] * nt) - static_cast<float>(k));
}

}  // namespace

Fft::Fft(Module_Analyseur* owner, int ch) : AnalysisMethod(owner), channel(ch) {
    stageIter.fill(frameQueue.end());
}

Fft::~Fft() = default;

Globals* Fft::globals() const { return module->mGlobals; }
int Fft::track() const { return module->mTrack == 0 ? 0 : 1; }

// Takes over the options and settles the data coding. Values that depend on the sample rate or the
// window wait for fct_connect; until then tdBandLimitLow and tdBandLimitHigh are in Hz, and
// afterwards in bins.
void Fft::init(ParametresAnalyseur* p) {
    Globals* g = globals();
    dataType = p->dataType;
    envType = p->envType;
    transpositionMode = p->transpositionMode;
    sinClassA = p->sinClassA;
    sinClassB = p->sinClassB;
    envRequested = p->envRequested;
    synTrans = p->synTrans;

    const int n = fftSizeFor(p->fftSize);
    if (n != p->fftSize) ComplexWarning(LookupMessage("analyse-fft:notpower"), p->fftSize, n);
    vuDemod = p->vuDemod;
    initSinClassification(p);
    initVuDemod();
    fftSize = n;
    tenvOrder = std::min(fftSize - 1, 30);
    tenvF0Max = p->tenvF0Max;

    preserveTrans = p->preserveTrans;
    // Preserving transients implies detecting them, so later code can test detectTrans alone for
    // the detector.
    detectTrans = p->preserveTrans || p->detectTrans;
    tdNoSync = p->tdNoSync;
    const ParametresCanal& canal = track() == 0 ? g->canal1 : g->canal2;
    preserveTransActive = preserveTrans && canal.autoIncrement;
    rndForce = g->params.rndForce;
    minMaxFactor = p->minMaxFactor;
    tdMinOffset = p->tdMinOffset;
    tdMaxKeepTime = p->tdMaxKeep;
    psFactor = p->psFactor;
    initPeakStage(p);
    if (envType == eCED) MessageDie("ERROR preserve envelope using discrete cepstre not yet implemented \n");

    detectionAlgorithm = p->tdInt;
    tdActFactor = std::fabs(p->tdAct);
    tdHistFactor = p->tdHistFactor;
    tdExtra = p->tdExtra;
    // The hold-off may be negative, but not below minus the size of tdAct: with tdAct = 2, a
    // tdHoff of -3 becomes -2.
    tdHoldOff = std::max(-std::fabs(p->tdAct), p->tdHoff);
    // Kept squared; printTransientSettings takes the root before showing it. A value of 0 or less
    // leaves the member as it was.
    if (p->tdG > 0) trConfidence = p->tdG * p->tdG;
    trThreshFac = p->trThreshFac;
    trBandEnt = p->tdNumEnt;
    trEvalStrength = p->trEvalStrength;
    harmTrBandsNumParts = p->harmTrBandsNumParts;
    harmTrBandsBw = p->harmTrBandsBw;
    harmCoverCrit = p->harmCoverCrit;
    harmTrThreshFac = p->harmTrThreshFac;
    harmTrCoverLimit = p->harmTrCoverLimit;
    tdBandLimitLow = p->tdBand[0];
    tdBandLimitHigh = p->tdBand[1];
    tdDurFactor = p->tdDurFactor;
    tdEvalExp = p->tdEvalExp;
    trClickLen = p->trClickLen;
    tdKsc = p->tdKsc;
    {
        auto& rt = g->rtParams;
        const int t = track();
        tdMinRelLev.text = p->tdMinRen;
        tdMinRelLevGiven = tdMinRelLev.init_nosc_from_local(rt, t, 0.0f);
        tdMinAmpLevel.text = p->tdMinA;
        tdMinAmpLevelGiven = tdMinAmpLevel.init_nosc_from_local(rt, t, 0.0f);
        trAmpFacGiven = !p->tdAmpFac.empty();
        trRelaxToGiven = !p->tdRelaxTo.empty();
    }
    peakProcessor = std::make_unique<PeakProcessor>(g, *p, channel, track());
    transParamFile = p->transParamFile;
    tdFileParam1 = p->tdBeatPosValues[0];
    tdFileParam2 = p->tdBeatPosValues[1];
    tdFileParam3 = p->tdBeatPosValues[2];
    if (detectTrans) readBeatTimes();

    // Coding: phase locking whenever a stage needs bin frequencies and locked phases.
    const int channels = g->channelCount;
    // Coding between channels needs at least two channels that are not reduced to one; the second
    // track must also meet this with its own channel settings.
    bool icpsPossible = g->params.icpsFrequency > 0 && !g->canal1.oneChannel && channels >= 2;
    if (track() == 1) icpsPossible = icpsPossible && !g->canal2.oneChannel && g->canal2.channelCount >= 2;
    // This has to be settled before any frame is made, because newQueueFrame and fct_connect pass
    // dataType to the frames they create.
    if (p->detectTrans || p->preserveTrans || vufOn || (vuSinMixActive && vuMixUseResidual) || transpositionMode != 0 ||
        (synTrans && (vuSinMixActive || vufOn || rndForce || sinClassA || sinClassB)) || icpsPossible)
        dataType = AMPFREQPS;
    else if (synTrans && (dataType & eMULTI_REP) == TMX_COMPLEX)
        dataType = AMPPHASE;

    icpsFreq = g->params.icpsFrequency;
    icpsChannels.assign(g->params.icpsChannels.begin(), g->params.icpsChannels.end());
    // With a frequency limit but no list, all channels take part.
    if (icpsChannels.empty() && icpsFreq > 0) {
        icpsOptA = icpsOptB = false;
        for (int c = 0; c < channels; ++c) icpsChannels.push_back(c);
    } else if (!icpsChannels.empty()) {
        const int largest = *std::max_element(icpsChannels.begin(), icpsChannels.end());
        // Channel numbers count from 0 here and from 1 in the message: a largest entry of 2 with
        // two channels is reported as 3, outside 1 to 2.
        if (largest >= channels) {
            std::string text;
            CreateMessageString(text, LookupMessage("leccmd:parameterrangei"), 1, channels, "-icps channel list",
                                largest + 1);
            throw tmx_2_99_122::ParameterError("leccmd::\n", text, -1);
        }
    }
    // Reserved here so that codeChannelSlot can refill the list for each slot without allocating.
    channelFrames.reserve(static_cast<std::size_t>(std::max(channels, 0)));
    initEnvelope(p);
}

bool Fft::classifiesSinusoids() const {
    return vuSinMixActive || transpositionMode != 0 || vufOn || rndForce || sinClassA || sinClassB;
}

void Fft::refuseAbsentStages() const {
    // Every stage of the analysis is part of this build: nothing is refused here.
}

// The estimate falls as trThreshFac rises. At 2 the exponential is about 0.98, the sum 1.88 and
// the result 0.094 sample periods. It counts per sample of the window: for a window of 1000
// samples it stands for about 94 samples.
double Fft::estimateAVTransTimeNW() const {
    return (std::exp(1.4 - 0.7087 * static_cast<double>(trThreshFac)) + 0.9) * 0.05 * samplePeriod;
}

// Derives from the last window of the bank what the later stages need: time spread, main-lobe
// width, detection band and transient times. It expects the band limits already in bins, so
// fct_connect converts them first; reset calls it again. With an empty bank nothing is changed.
void Fft::initWindowDependencies() {
    Globals* g = globals();
    const int t = track();
    if (g->windowBank[t].empty()) return;
    const SWindow& window = g->windowBank[t].back();
    const int M = window.size();
    // At least 1, because the lobe width is divided by it below.
    const int S = std::max(g->minWindowLength[t], 1);
    const int N = fftSize;
    const float* w = window.mWindow.data();

    // Normalised RMS time spread of the window.
    {
        // n counts from 1 here, so the centre is (M + 1) / 2, which is 3 for M = 5. Dividing the
        // spread by M makes it independent of the window length, and a window of zeros yields 0.
        const float c = static_cast<float>(M + 1) * 0.5f;
        float num = 0, den = 0;
        for (int n = 1; n <= M; ++n) {
            const float v = (static_cast<float>(n) - c) * w[n - 1];
            num += v * v;
            den += w[n - 1] * w[n - 1];
        }
        windowTimeSpread = den > 0 ? static_cast<float>(std::sqrt(static_cast<double>(num) / den) / M) : 0.0f;
    }

    // Window spectrum, zero padded to N (2N for a window longer than N/2), unpacked.
    const int N2 = 2 * M > N ? 2 * N : N;
    // M = 600 with N = 1024 is longer than N / 2, so the transform has 2048 points and 1025 bins.
    // The buffer holds N2 + 2 floats, two more than the input, to leave room for the last bin.
    windowSpectrum.resize(N2 / 2 + 1);
    float* ws = reinterpret_cast<float*>(windowSpectrum.data());
    std::fill(ws, ws + N2 + 2, 0.0f);
    std::copy(w, w + std::min(M, N2), ws);
    if (!libfft::realfft(ws, ws, N2, 1)) ZOREVI_THROW("realfft_vec:: Error in realfft");
    // The in-place transform leaves the real value of the last bin in ws[1], the imaginary place
    // of bin 0. It is moved to its own entry and that place is zeroed.
    windowSpectrum[N2 / 2] = zorevi::cplx<float>(ws[1], 0.0f);
    ws[1] = 0.0f;
    windowAmpSpectrum.resize(windowSpectrum.size());
    for (int k = 0; k < windowSpectrum.size(); ++k) {
        // The larger part is factored out before squaring, so very large or small values do not
        // overflow or vanish; the test for 0 avoids dividing 0 by 0.
        float a = std::fabs(windowSpectrum[k].real()), b = std::fabs(windowSpectrum[k].imag());
        if (a < b) std::swap(a, b);
        windowAmpSpectrum[k] = a == 0.0f ? 0.0f : a * std::sqrt(1.0f + (b / a) * (b / a));
    }

    // Main-lobe width in bins, scaled from the largest window to the smallest.
    const int L = windowAmpSpectrum.size();
    // Used when the search finds no minimum: the last possible position, or 0 for a spectrum too
    // short to have one.
    int k = L < 3 ? 0 : L - 2;
    for (int i = 0; i + 2 < L; ++i)
        if (windowAmpSpectrum[i] > windowAmpSpectrum[i + 1] && windowAmpSpectrum[i + 2] >= windowAmpSpectrum[i + 1]) {
            k = i;
            break;
        }
    // The factor f evens out the grids, as bins of the 2N transform are half as wide. With k = 3,
    // f = 2, M = 1000 and S = 500, the width is 5 * 2 * 2 = 20 bins.
    const float f = 2 * M <= N ? 2.0f : 1.0f;
    mtdBWSing = static_cast<float>(k + 2) * f * static_cast<float>(M) / static_cast<float>(S);
    // Undoes the scaling to the smallest window, so the thresholds are measured with the lobe
    // width of this window itself.
    measureSinThresholds(window, static_cast<float>(S) * mtdBWSing / static_cast<float>(M));

    if (!detectTrans && !vufOn) return;
    // exchange returns the old value in one atomic step, so the message appears once even if
    // several threads connect together.
    if (!bandMessageShown.exchange(true))
        ComplexMessage(" mtdBWSing %f Band in Hz %f \n", static_cast<double>(mtdBWSing),
                       static_cast<double>(mtdBWSing * binWidth));
    if (!detectTrans) return;

    // Energy centroid of the time-weighted window.
    float E = 0;
    // Each sample is weighted by the energy of n * w[n] and its distance from the window's middle.
    // Dividing by E * M expresses the centroid as a fraction of the window length.
    double D = 0;
    for (int n = 0; n < M; ++n) {
        const float rw = static_cast<float>(n) * w[n];
        E += rw * rw;
        D += static_cast<double>((static_cast<float>(n) - static_cast<float>(M - 1) * 0.5f) * (rw * rw));
    }
    windowCentroid = E > 0 ? static_cast<float>(D / (static_cast<double>(E) * M)) : 0.0f;
    trThreshScaled = trThreshFac * windowCentroid;

    // The band stays within bins 1 to N / 2 - 1, leaving out the first and last bin; for N = 1024
    // that is 1 to 511. If the limits leave no bin between them, the whole range is used.
    tdBinLow = nearestInt(tdBandLimitLow);
    if (tdBinLow <= 0) tdBinLow = 1;
    tdBinHigh = std::min(nearestInt(tdBandLimitHigh), N / 2 - 1);
    if (tdBinHigh < tdBinLow) {
        tdBinLow = 1;
        tdBinHigh = N / 2 - 1;
    }
    tdBandsReady = false;
    getTDBands();
    if (harmTrBandsNumParts > 0 && harmTrBandsBw > 0) getTDHarmBands();

    // actTime and histTime build on this estimate, so it comes first. Without a history factor the
    // history takes what the transition leaves of one window length: about 0.906 sample periods
    // per window sample when the estimate is 0.094.
    avTransTime = estimateAVTransTimeNW();
    actTime = tdActFactor * avTransTime;
    histTime = tdHistFactor > 0 ? tdHistFactor * avTransTime : samplePeriod - avTransTime;
}

// fct_connect requests this spectrum and InitProcessing copies it on the same answer, so the
// condition must stay the same for both.
bool Fft::needCplxWithTrend() const {
    if (vufOn || vuSinMixActive || transpositionMode != 0 || ((sinClassA || sinClassB) && (vuDemod & 1))) return true;
    if (!synTrans) return false;
    return vuSinMixActive || transpositionMode != 0 || vufOn || rndForce || sinClassA || sinClassB;
}

// fftSize + 2 floats hold the pairs of fftSize / 2 + 1 bins.
AnaFrame* Fft::newQueueFrame() {
    return new AnaFrame(fftSize + 2, dataType, detectTrans || preserveTrans);
}

void Fft::reserveQueue() {
    // The analysis hop is the window over the larger of the analysis oversampling and the
    // synthesis oversampling times the dilation, and, in resampling mode, times the transposition
    // factor. The frames in flight at that hop: those of the transient look-ahead (actTime
    // seconds per sample of the window), those the voiced/unvoiced estimate reads on either side
    // of a frame (|Vuf| / 8 windows each way, half a window when "-Vuf" is not a number), and the
    // few that the later stages hold around the current one.
    Globals* g = globals();
    const int t = track();
    const BreakPointDesc& bp = g->breakPoints;
    // At least 1, so a dilation below 1 cannot reduce the number of frames reserved.
    double factor = std::max(1.0, bp.readBPmaxval(BP_DILATION));
    if (transpositionMode == 0) {
        // 1200 cents double the frequency: a dilation of 2 with 1200 cents gives a factor of 4,
        // and so a hop up to four times smaller.
        double cents = std::max(bp.readBPmaxval(BP_TRANSPOSITION), g->params.resM);
        if (g->params.modulationOn) cents += std::max(0.0, g->params.pitchModulation.ampMax);
        factor *= std::exp2(std::max(0.0, cents) / 1200.0);
    }
    const double rate =
        std::max(g->osControl.analysisOversampling(), g->osControl.synthesisOversampling(g->params.shape != 0) * factor);
    const double longest = static_cast<double>(std::max(1, g->maxWindowLength[t]));
    const double hop = std::max(1.0, std::max(1, g->minWindowLength[t]) / rate);
    // actTime counts seconds per window sample, so multiplying by the window length and the sample
    // rate gives samples.
    double span = actTime * longest * sampleRate;
    if (estimatesVuf()) {
        const std::string& text = t == 0 ? g->canal1.vufText : g->canal2.vufText;
        char* end = nullptr;
        // An empty text stands for 4, which adds 2 * 4 / 8 = 1 window length. The text counts as a
        // number only when strtod uses all of it.
        const double v = text.empty() ? 4.0 : std::strtod(text.c_str(), &end);
        const bool number = text.empty() || (end != text.c_str() && *end == '\0');
        span += 2.0 * (number ? std::fabs(v) / 8.0 : 0.5) * longest;
    }
    // A span of 1000 samples at a hop of 125 gives 8 + 4 = 12 frames. The cap keeps extreme
    // settings from reserving without limit.
    const int wanted = static_cast<int>(std::min(std::ceil(span / hop) + 4.0, 4096.0));
    // Queued and spare frames are both counted, so a repeated call adds only what is lacking.
    for (auto have = frameQueue.size() + frameQueue.spareCount(); have < wanted; ++have)
        frameQueue.addSpare(newQueueFrame());
    vufValues.reserve(static_cast<std::size_t>(wanted));
    if (!detectTrans || histNumBands <= 0) return;
    tdActiveBands.reserve(static_cast<std::size_t>(histNumBands));
    // A history column per classified frame, kept while younger than the past and actual windows
    // and the hold-off behind the newest decision, which lags the newest frame by the look-ahead.
    const double kept = (2.0 * actTime + histTime + tdHoldOff * avTransTime) * longest * sampleRate;
    const int columns = static_cast<int>(std::min(std::ceil(kept / hop) + 8.0, 65536.0));
    tdWork.colTimes.reserve(static_cast<std::size_t>(columns));
    tdHist.reserve(columns * histNumBands);
    actPastQueue.reserveSpare(columns - static_cast<int>(actPastQueue.size() + actPastQueue.spareCount()));
}

// Spare frames may be overwritten with the model to gain its storage. Queued frames hold live
// data, so for them room is merely reserved.
void Fft::shapeSpares() {
    frameQueue.forEachSpare([&](AnaFrame*& f) {
        if (f) shapeFrame(f, true);
    });
    for (AnaFrame* f : frameQueue) shapeFrame(f, false);
}

void Fft::shapeFrame(AnaFrame* f, bool copyModel) {
    // The module's output frame has been through every stage: a copy of it has the storage
    // of each stage. The peak lists are sized for the most peaks a spectrum can hold.
    const auto* model = module->mOut ? dynamic_cast<const AnaFrame*>(module->mOut) : nullptr;
    if (copyModel && model && f != model) f->assignTo(*model);
    // One more than the number of bins, since a list of regions has one bound more than it has
    // regions.
    const int regions = fftSize / 2 + 2;
    f->mPeakBins.reserve(regions);
    f->mRegionBounds.reserve(regions);
    f->mRegionBounds2.reserve(regions);
    // The per-bin copies some frames only take (the transient detector's stationary copy, the
    // envelope stage's original phases and frequencies): room for every bin where they are made.
    if (detectTrans) {
        f->savedFreq.reserve(regions);
        f->savedClass.reserve(regions);
    }
    if (detectTrans && keepsSinusoidData()) {
        f->savedCplx.reserve(regions);
        f->savedPhase.reserve(regions);
    }
    if (mEnvStage) {
        f->mOriPha.reserve(regions);
        f->mOriFreq.reserve(regions);
    }
}

// Puts one empty frame with time -kNoTime into the queue, so a frame stands before the first real
// one. A recycled frame is cleared because it still holds data of its earlier use; an empty spare
// node is given the new frame so that the queue owns it.
void Fft::primeQueue() {
    AnaFrame** spare = frameQueue.lockFirstSpare();
    AnaFrame* f = spare ? *spare : nullptr;
    if (f) {
        f->clearData();
    } else {
        f = newQueueFrame();
        if (spare) *spare = f;
    }
    f->fhead.mInTime = -kNoTime;
    f->fhead.mSegEndTime = -kNoTime;
    // The primed frame's one time, as in a new frame: a recycled frame's old times are dropped
    // (their storage stays, so a reset allocates nothing here).
    f->fhead.origTimes.clear();
    f->fhead.origTimes.push_back(-kNoTime);
    frameQueue.push_back(f);
}

// Builds the gain table that the channels share, once. The first test avoids the lock when the
// table is ready; the second, under the lock, catches a thread that finished it in the meantime.
void Fft::fillOverlapTable() {
    Globals* g = globals();
    if (g->transOverlapReady.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(g->transOverlapMutex);
    if (g->transOverlapReady.load(std::memory_order_relaxed)) return;
    const std::vector<SWindow>& bank = g->windowBank[track()];
    if (bank.empty() || bank.back().size() == 0) ZOREVI_THROW("min/max_elem called for empty vector \n");
    const SWindow& window = bank.back();
    const int n = window.size();
    const float* w = window.mWindow.data();
    // The sums start at the loudest window sample and run towards its end, so p is the energy of
    // that sample.
    const int k = static_cast<int>(std::max_element(w, w + n) - w);
    const float p = w[k] * w[k];
    zorevi::Container::ZorEVIVectorDC<float> index, gain;
    index.reserve(24);
    gain.reserve(24);
    index.push_back(0.0f);
    gain.push_back(1.0f);
    for (int i = 1; i <= 23; ++i) {
        // For i overlaps the window is read at steps of n / i after its peak: n = 1000, i = 4 and
        // a peak at 500 read sample 750 and stop before 1000.
        const int step = n / i;
        float s = 0;
        // A window shorter than 23 samples gives steps of 0: such entries take no overlap.
        if (step > 0)
            for (int j = 1; k + j * step <= n - 1; ++j) s += w[k + j * step] * w[k + j * step];
        index.push_back(static_cast<float>(i));
        // The gain runs from 1 without overlap towards 2. With p = 1 and s = 0.25 it is 1.5 / 1.25
        // = 1.2.
        gain.push_back((2 * s + p) / (p + s));
    }
    g->transOverlapGain = gain;
    g->transOverlapIndex = index;
    // Set after both tables are stored: the release pairs with the acquire above, so a thread that
    // sees true also sees complete tables.
    g->transOverlapReady.store(true, std::memory_order_release);
}

// Prepares the buffers and derived values once the sample rate is known. The order matters: the
// rate comes before all conversions, the bin limits before initWindowDependencies, and that before
// reserveQueue, which needs actTime. Standard exceptions raised in here end in MessageDie.
void Fft::fct_connect(Module_Analyseur* m, DataFrame*) {
    Globals* g = globals();
    const int N = fftSize;
    const int t = track();
    try {
        // An output frame from an earlier connection is kept.
        if (!m->mOut) {
            auto* out = new AnaFrame(N + 2, dataType, detectTrans || preserveTrans);
            out->mOwner = m;
            m->mOut = out;
        }
        sampleRate = m->sampleRate;
        samplePeriod = 1.0 / sampleRate;
        binWidth = static_cast<float>(sampleRate / N);
        deviation.reserve(N / 2 + 1);
        minMaxPeaks.reserve(N / 2 + 2);
        minMaxStarts.reserve(N / 2 + 2);
        minMaxEnds.reserve(N / 2 + 2);
        transSignal.reserve(N + 2);
        if (dataType == AMPFREQPS) zeroAmpMask.reserve((N + 2) / 2);
        if (detectTrans || preserveTrans) {
            psyncTransLabel.reserve((N + 2) / 2);
            psyncTimes.fill(-kNoTime);
            psyncTimesCount = 16;
        }
        // A given frequency is limited to the range from sampleRate / (N - 2) to half the rate and
        // sets the order: 441 Hz at 44100 Hz gives 50. Otherwise the order sets the frequency: 30
        // gives 735 Hz.
        if (tenvF0Max >= 0) {
            const double f = std::max(std::min(tenvF0Max, sampleRate / 2), sampleRate / (N - 2));
            tenvOrder = nearestInt(sampleRate / (2 * f));
        } else {
            const int n = std::min(tenvOrder, (N - 2) / 2);
            tenvF0Max = n < 2 ? sampleRate / 2 : sampleRate / (2.0 * n);
        }
        const float half = static_cast<float>(N / 2);
        // Computed before the lower limit is converted, as the comparison needs both in Hz. At N =
        // 1024 and 44100 Hz, 4000 Hz falls on bin 93. An upper limit not above the lower one means
        // up to the last bin.
        const float high = tdBandLimitHigh > tdBandLimitLow
                               ? std::min(static_cast<float>(nearestInt(tdBandLimitHigh * N / sampleRate)), half)
                               : half;
        tdBandLimitLow = std::clamp(static_cast<float>(nearestInt(tdBandLimitLow * N / sampleRate)), 0.0f, half);
        tdBandLimitHigh = high;
        initWindowDependencies();
        if (!synTrans || classifiesSinusoids() || (vuSinMixActive && vuMixUseResidual))
            peakProcessor->setSize(N, sampleRate);
        connectPeakStage();

        // A count of bins, with 0 for no coding between channels: a limit of 5000 Hz at N = 1024
        // and 44100 Hz is bin 116, hence 117 bins.
        icpsBins = icpsFreq > 0 && g->channelCount >= 2 && !g->canal1.oneChannel
                       ? std::min(nearestInt(N * icpsFreq / sampleRate), N / 2) + 1
                       : 0;
        const int coding = dataType & eMULTI_REP;
        // The queue is needed where a stage looks at neighbouring frames or the channels have to
        // be brought together.
        useQueue = mEnvStage || detectTrans || classifiesSinusoids() || ((coding == AMPFREQ || coding == AMPFREQPS) && icpsBins != 0);
        if (useQueue) {
            // The spares are made first, so that primeQueue can take one of them.
            reserveQueue();
            primeQueue();
        } else {
            // Here run_analysis queues the module's own output frame, which the queue must not
            // delete.
            frameQueue.setOwning(false);
        }
        if (detectTrans || preserveTrans) {
            // A level matters if it was given and either varies or is above 0 at time 0.
            auto levelUsed = [&](ParameterHandler<false>& h, bool given) {
                return given && (h.getSlot() >= 0 || h.getCount() > 1 || h(0.0, g->rtParams) > 0);
            };
            if (tdMinOffset > 0 || levelUsed(tdMinAmpLevel, tdMinAmpLevelGiven) || levelUsed(tdMinRelLev, tdMinRelLevGiven)) {
                // The delay is shared, so it is only raised to this channel's need, one longest
                // window plus the offset; a keep time of 0 or more then caps it.
                g->extraDelay = std::max(g->extraDelay, g->maxWindowLength[t] * samplePeriod + tdMinOffset);
                if (tdMaxKeepTime >= 0) g->extraDelay = std::min(g->extraDelay, tdMaxKeepTime);
            }
        }
        if (preserveTrans) fillOverlapTable();
        if (detectTrans) m->mOut->fhead.mEnvCoefKind = 1;

        // Channels of a track share this word, so bits are added and not assigned, or one channel
        // would cancel another's request.
        std::uint32_t& req = g->preFftRequest[t];
        if (coding == TMX_COMPLEX) req |= 0x002;
        if (coding == AMPPHASE) req |= 0x004 | 0x008;
        if (coding == AMPFREQ || coding == AMPFREQPS) req |= 0x004 | 0x008 | 0x010;
        if (needCplxWithTrend()) req |= 0x100;
        if (vuDemod != 0) req |= 0x001;
        connectVuDemod();
        // The same condition as wantReassT in InitProcessing, which copies the data requested
        // here; algorithm 5 also needs the second set.
        if (vuSinMixActive || detectTrans) {
            req |= 0x020;
            if (detectionAlgorithm == 5) req |= 0x040;
        }
        connectEnvelope();
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "fft::fct_connect", e.what());
    } catch (const std::exception& e) {
        MessageDie("Fft::fct_connect failed: error:: %s", e.what());
    }
}

// Prepares for a new stream while keeping the storage: frames go back to the spares and one is
// primed again. The stage positions, except kModEnvInternal, are placed anew by run_analysis at
// its first frame.
void Fft::reset() {
    while (frameQueue.size() > 0) frameQueue.recycleFront();
    // Set by hand, because the loops that place the other positions leave this one out.
    stageIter[kModEnvInternal] = frameQueue.end();
    resetEnvelope();
    if (useQueue) primeQueue();
    zeroAmpMask.fill(false);
    if (peakProcessor) peakProcessor->reset();
    // A new stream: no phase change carries over from the old one.
    peakPhaseScratch.fill(0.0f);
    peakPhaseOffsets.fill(0.0f);
    psyncTransLabel.clear();
    psyncTimes.fill(-kNoTime);
    psyncTimesCount = 16;
    transHistoryPos = 0;
    lastTransTime = -kNoTime;
    transPending = false;
    eofReached = false;
    mVufKeepSet = false;
    mPaceCall = -1;
    mPaceGrants = 0;
    mPaceHolding = false;
    tdEofSeen = false;
    tdCurrTime = -kNoTime;
    actPastQueue.recycleAll();
    tdHist.clear();
    tdHist2.clear();
    tdWork.colTimes.clear();
    beatIndex = 0;
    initWindowDependencies();
}

// A stage that had used up the queue stands at its end and would miss a frame appended since.
// Called after each append, this puts it on the new frame; stages still behind keep their places.
void Fft::fixFrameIteratorsFromEnd() {
    if (frameQueue.empty()) return;
    const Position last = std::prev(frameQueue.end());
    for (int i = 0; i < kStageCount; ++i)
        if (i != kModEnvInternal && stageIter[i] == frameQueue.end()) stageIter[i] = last;
}

// Without envelope preservation the envelope stage only follows the voiced/unvoiced stage.
Fft::Position Fft::afpModifyEnv() {
    if (mEnvStage) return runEnvelopeStage();
    stageIter[kModEnv] = stageIter[kModEnvEnd] = stageIter[kVuf];
    return endPos();
}

// Locks bins to peaks for the frames whose transient decision is final, that is up to
// kCurrTransEnd. Other codings have nothing to lock, and the position simply follows. The returned
// position also tells run_analysis which frame must stay queued.
Fft::Position Fft::afpPhaseSync() {
    Position& pos = stageIter[kPhaseSync];
    const Position limit = stageIter[kCurrTransEnd];
    if ((dataType & eMULTI_REP) != AMPFREQPS) {
        pos = limit;
        return pos;
    }
    const double nt = static_cast<double>(fftSize) * samplePeriod;
    const int minWindow = std::max(globals()->minWindowLength[track()], 1);
    for (; pos != limit && pos != frameQueue.end(); ++pos) {
        AnaFrame* f = *pos;
        // Silent and end frames are passed over, but the position still moves beyond them.
        if (f->mIsZero || f->fhead.mEndOfStream) continue;
        const int bins = f->mAmp.size();
        f->mPhaseLock.resize(bins);
        // 0 means that a bin is locked to no other; codeChannelSlot and syncPhaseStereoPeaks read
        // it that way.
        f->mPhaseLock.fill(0);
        const int nf = std::min(f->mFre.size(), bins);
        deviation.resize(nf);
        binDeviations(f->mFre.data(), nf, nt, deviation.data());
        if (nf > 0 && globals()->sse2Support) deviation[nf - 1] = 0.0f;
        const double t = f->fhead.mInTime;
        PeakProcessor& pp = *peakProcessor;
        const float ampFac = pp.mRestartAmpFac(t, f->fhead.mvRtParams);
        // A negative time means no relaxation and switches off the test on relax below.
        float relax = -1.0f, relaxTo = 0.0f;
        if (pp.mRelaxTime.isInitialised()) {
            relax = pp.mRelaxTime(t, f->fhead.mvRtParams);
            relaxTo = pp.mRelaxTo(t, f->fhead.mvRtParams);
        }
        const int W = std::max(f->fhead.mWindowLength, 1);
        // mtdBWSing belongs to the smallest window, and a longer one has a narrower lobe: 20 bins
        // at 500 samples become 10 at 1000, before psFactor. The next line turns bins into radians
        // per sample.
        const float share = static_cast<float>(minWindow) * mtdBWSing / static_cast<float>(W) * psFactor;
        const float d = static_cast<float>(share * (2 * 3.14159265358979323846 / fftSize));
        const bool attackLike = f->transAttack || f->transHold;
        const bool marker = f->transOnset;
        if (preserveTrans && (attackLike || marker) && !f->mTransMask.empty())
            phase_sync_with_transients(f, marker, ampFac, relax, relaxTo, d, deviation);
        else
            phase_sync_no_transients(f, d, deviation);
        if (preserveTrans) {
            // The marker's mask is passed on unless relaxation is active and the amplitude factor
            // is at most a tenth of relaxTo, as with 0.05 against 1.0. A restart frame without
            // marker gets an all-false mask of full size, and other frames get none.
            if (!marker || (relax > 0 && static_cast<double>(ampFac) <= 0.1 * static_cast<double>(relaxTo))) {
                if (f->transRestart) {
                    f->mTransBins.assign(f->mTransMask.size(), false);
                    f->mTransBins.setColumn(f->mTransMask.isColumn());
                } else {
                    f->mTransBins.clear();
                }
            } else {
                f->mTransBins = f->mTransMask;
            }
        }
    }
    return pos;
}

// Fills a queue or output frame from the input spectra and returns its status: ISEOF with just the
// header copied, ISZERO for a silent frame, ISACTIV otherwise. Frames are reused, so each optional
// part is either filled or released, lest data of an earlier use be read.
int Fft::InitProcessing(const FftFrame& input, AnaFrame* frame) {
    static_cast<FrameHeaderBase&>(frame->fhead) = static_cast<const FrameHeaderBase&>(input.fhead);
    // The extended part is copied only if both headers have it.
    if (frame->fhead.mHasExt && input.fhead.mHasExt)
        static_cast<FrameHeaderExt&>(frame->fhead) = static_cast<const FrameHeaderExt&>(input.fhead);
    if (input.fhead.mEndOfStream) return ISEOF;
    const int coding = dataType & eMULTI_REP;
    // The amplitude/phase pairs and the bin frequencies of an active frame are copied below over
    // all of the frame's: they need no zeroing first. A silent frame is cleared whole below.
    const bool pairCoding = coding == AMPPHASE || coding == AMPFREQ || coding == AMPFREQPS;
    const bool freqCoding = coding == AMPFREQ || coding == AMPFREQPS;
    if (!input.mIsZero)
        frame->clearDataKeeping(pairCoding && input.mAmpPha.size() >= frame->mBD.size(),
                                freqCoding && frame->mFreSized && input.mFre.size() >= frame->mFre.size());
    const int N = fftSize;
    if (input.fhead.mWindowLength > N) MessageDie(LookupMessage("analyse-fft:windowtoobig"), input.fhead.mWindowLength, N);
    const bool wantReassT = vuSinMixActive || detectTrans;
    const bool normalise = module->specNorm();
    const float g = frame->fhead.mAmpScale;
    auto releaseReassT = [&] {
        if (frame->reassTimeReady) {
            frame->reassTime.clear();
            frame->reassTimeSq.clear();
            frame->reassTimeReady = false;
        }
    };
    auto releaseReassF = [&] {
        if (frame->reassFreqReady) {
            frame->reassFreq.clear();
            frame->reassFreqReady = false;
        }
    };
    auto sizeFre = [&] {
        if (!frame->mFreSized) {
            frame->mFre.resize(frame->mAmp.size());
            frame->mFreSized = true;
        }
    };

    if (input.mIsZero) {
        if (coding == AMPFREQ || coding == AMPFREQPS) sizeFre();  // zeroed by clearData below
        // The optional buffers are sized even for silence, so later stages find the same layout as
        // in a sounding frame.
        if (wantReassT) {
            frame->initReassT(detectionAlgorithm == 5);
            frame->reassTime.fill(0.0f);
            if (detectionAlgorithm == 5) frame->reassTimeSq.fill(0.0f);
        } else {
            releaseReassT();
        }
        releaseReassF();
        frame->clearData();
        frame->mEnerNormFact = input.mWinEnergyNorm;
        frame->fhead.mEnvCoefKind = 0;
        frame->fhead.mvEnvCoefs.clear();
        frame->fhead.mvBinShift.clear();
        // Without peaks or regions, codeChannelSlot finds nothing to match in this frame.
        frame->mRegionBounds.clear();
        frame->mRegionBounds2.clear();
        frame->mPeakBins.clear();
        if (needCplxWithTrend()) {
            frame->mvOriCplx.resize(frame->mCplx.size());
            frame->mvOriCplx.fill(zorevi::cplx<float>());
            frame->mOriCplxRefPos = -1;
        }
        prepareEnvelopeWarp(input, frame);
        return ISZERO;
    }

    frame->mEnerNormFact = input.mWinEnergyNorm;
    frame->mIsZero = false;
    frame->specNorm = normalise;
    // One factor serves the spectra below; 1 leaves them unchanged when no normalisation is
    // wanted.
    const float scale = normalise ? g : 1.0f;
    if (needCplxWithTrend()) {
        frame->mvOriCplx = input.mCplxWithTrend;
        if (normalise)
            for (auto& c : frame->mvOriCplx) c *= scale;
        frame->mOriCplxRefPos = -1;
    }
    if (wantReassT) {
        frame->initReassT(detectionAlgorithm == 5);
        frame->reassTime = input.mTimeReass;
        if (normalise)
            for (float& v : frame->reassTime) v *= scale;
        if (detectionAlgorithm == 5) frame->reassTimeSq = input.mTimeCrossPower;
    } else {
        releaseReassT();
    }
    releaseReassF();

    bool extrema = false;
    // mAmp reads the amplitudes from the pairs stored in mBD, so after the plain copy they alone
    // are scaled and the phases stay as they are.
    auto copyPairs = [&] {
        const int n = std::min(input.mAmpPha.size(), frame->mBD.size());
        std::copy(input.mAmpPha.data(), input.mAmpPha.data() + n, frame->mBD.data());
        if (normalise)
            for (int k = 0; k < frame->mAmp.size(); ++k) frame->mAmp[k] *= scale;
    };
    switch (coding) {
        case TMX_COMPLEX: {
            const int n = std::min(frame->mCplx.size(), input.mCplx.size());
            for (int k = 0; k < n; ++k) frame->mCplx[k] = input.mCplx[k] * scale;
            break;
        }
        case AMPPHASE:
            copyPairs();
            // Finding peaks costs time, so this coding does it only for stages that use them; the
            // frequency codings below need them in any case.
            extrema = detectTrans || vuSinMixActive || rndForce;
            break;
        case AMPFREQ:
        case AMPFREQPS:
            sizeFre();
            copyPairs();
            std::copy(input.mFre.data(), input.mFre.data() + std::min(input.mFre.size(), frame->mFre.size()),
                      frame->mFre.data());
            extrema = true;
            break;
        default:
            MessageDie("\n*** ERROR: %s\n", LookupMessage("analyse-fft:badffttype"));
    }
    if (extrema) {
        // adjustMinPos works on both lists, so it has to follow.
        tmx_internal::getMinMaxLists(frame->mAmp, frame->mRegionBounds, frame->mPeakBins);
        adjustMinPos(frame);
    }
    prepareEnvelopeWarp(input, frame);
    return ISACTIV;
}

// Decides for each minimum between two peaks to which side it belongs. With frequencies, a minimum
// whose frequency lies below its bin centre goes to the lower peak: bin 20 at 19.7 moves the bound
// to 21. Without them it goes to the louder peak. A bound does not move if its upper peak is not
// above it, so no region starts beyond its peak.
void Fft::adjustMinPos(AnaFrame* frame) {
    const auto& b = frame->mRegionBounds;
    const auto& pk = frame->mPeakBins;
    auto& a = frame->mRegionBounds2;
    a = b;
    const int m = pk.size();
    if (a.empty()) return;
    if (!frame->mFre.empty()) {
        // Without branches (the outcome is data-dependent and mispredicted half the time): a
        // bound past the frequencies reads the first one and takes no step.
        const float scale = static_cast<float>(fftSize * samplePeriod);
        const float* const fre = frame->mFre.data();
        const int nFre = frame->mFre.size();
        const int* const bounds = b.data();
        const int* const peaks = pk.data();
        int* const moved = a.data();
        for (int i = 1; i <= m - 1; ++i) {
            const int bi = bounds[i];
            const bool inside = bi < nFre;
            const float fb = fre[inside ? bi : 0];
            moved[i] += static_cast<int>(inside & (static_cast<float>(bi) > fb * scale) & (peaks[i] > bi));
        }
    } else {
        for (int i = 0; i <= m - 2; ++i)
            if (b[i + 1] < pk[i + 1] && frame->mAmp[pk[i]] > frame->mAmp[pk[i + 1]]) a[i + 1] += 1;
    }
    // The last bound is made exclusive like the others, so the last region includes its final bin.
    a[a.size() - 1] += 1;
}

// One step of the analysis. With an input frame it queues and classifies it first; without one it
// only moves the stages on. ISLOOP tells that more finished frames wait, ISACTIV that this was the
// last one for now, ISSKIP that none is ready, and ISSYNC that the remaining stages are left to a
// later call without input.
int Fft::run_analysis(DataFrame* input, DataFrame* output) {
    auto* out = static_cast<AnaFrame*>(output);
    // Once the end has been delivered, each further call repeats it until reset.
    if (eofReached) {
        out->fhead.mEndOfStream = true;
        return ISEOF;
    }
    Globals* g = globals();
    const int t = track();
    if (input) {
        if (vuDemodState) copyVuDemodInput(*input);
        if (input->fhead.mWindowLength > fftSize)
            MessageDie(LookupMessage("analyse-fft:windowtoobig"), input->fhead.mWindowLength, fftSize);
        // The class is checked first because the cast below does not check it.
        if (input->mFrameClass != eFrameFftFrame)
            throw tmx_2_99_122::InternalError("Fft::run_analysis::", "input frame without spectra\n", -1);
        const auto& in = static_cast<const FftFrame&>(*input);
        // Without a queue the output frame is inserted for the length of the call, so that the
        // same stage functions can work on it, and is taken out again before returning.
        if (!useQueue) {
            const int status = InitProcessing(in, out);
            if (status == ISEOF) {
                eofReached = true;
                return ISEOF;
            }
            frameQueue.push_back(out);
            stageIter[kSinClass] = frameQueue.begin();
            afpClassifySinusoids();
            // Stages not wanted here are set to the end; those that run are then put on the single
            // frame one by one.
            for (int i = 0; i < kStageCount; ++i)
                if (i != kModEnvInternal) stageIter[i] = frameQueue.end();
            if ((dataType & eMULTI_REP) == AMPFREQPS) {
                stageIter[kPhaseSync] = frameQueue.begin();
                afpPhaseSync();
                stageIter[kPhaseSyncCopy] = stageIter[kPhaseSync];
            }
            stageIter[kPeaks] = frameQueue.begin();
            afpProcessPeaks();
            frameQueue.recycleFront();
            if (out->fhead.mEndOfStream) {
                eofReached = true;
                return ISEOF;
            }
            return status;
        }
        // The frame to fill: the first spare's, or a new one (kept by the spare node when it
        // holds none, so that it is owned by the queue either way).
        AnaFrame** spare = frameQueue.lockFirstSpare();
        AnaFrame* frame = spare ? *spare : nullptr;
        if (!frame) {
            frame = newQueueFrame();
            if (spare) *spare = frame;
        }
        // With no spare node the frame belongs to this function until push_back, so the error path
        // and the dropped end frame must delete it.
        const bool ownedHere = spare == nullptr;
        frame->mSourceType = out->mSourceType;
        frame->mOwner = out->mOwner;
        if (frame != out) frame->mReaders = out->mReaders;
        frame->mLimit = out->mLimit;
        int status;
        try {
            status = InitProcessing(in, frame);
        } catch (...) {
            if (ownedHere) delete frame;
            throw;
        }
        countPacedInput();
        if (status == ISEOF && !frameQueue.empty() && frameQueue.back()->fhead.mEndOfStream) {
            // Only the first end frame travels through the stages.
            if (ownedHere) delete frame;
        } else {
            frameQueue.push_back(frame);
            if (mEnvStage) mEnvStage->newFrameQueued(std::prev(frameQueue.end()));
        }
        if (module->firstFrame) {
            // All stages start at the first real frame, with the primed one before it. Entering
            // the channel in the table is what afpSyncAllChannels waits for before it works on all
            // channels.
            const Position last = std::prev(frameQueue.end());
            for (int i = 0; i < kStageCount; ++i)
                if (i != kModEnvInternal) stageIter[i] = last;
            std::vector<Fft*>& table = t == 0 ? g->ffts1 : g->ffts2;
            if (channel < 0 || channel >= static_cast<int>(table.size()))
                MessageDie("fft analysis connect: global transinfo not properly initialized %d >= %d \n", channel,
                           static_cast<int>(table.size()));
            table[static_cast<std::size_t>(channel)] = this;
        } else {
            fixFrameIteratorsFromEnd();
        }
        afpClassifySinusoids();
        afpClassifyTransPeaks();
    }

    mPaceRunTaken = 0;
    const bool sync = runsChannelsTogether() && stageIter[kPhaseSync] != frameQueue.end() &&
                      !(*stageIter[kPhaseSync])->fhead.mEndOfStream;
    Position tp, mp, sp;
    // The order is fixed by the data: detection, then the move of the current frame up to which
    // phases may be locked, then the locking. Each returned position marks a frame its stage still
    // needs.
    if (!sync) {
        tp = afpTransdetect(false);
        stageIter[kTransDetectCopy] = stageIter[kTransDetect];
        mp = afpMoveCurrFrameTransDet();
        sp = afpPhaseSync();
        stageIter[kPhaseSyncCopy] = stageIter[kPhaseSync];
    } else {
        mp = frameQueue.end();
        sp = afpSyncAllChannels(mp);
        // The frame before the detection position stays queued: the next decision reads it.
        const Position d = stageIter[kTransDetect];
        tp = d == frameQueue.begin() || frameQueue.empty() ? d : std::prev(d);
        // The other channels may not have reached this slot yet, so the later stages wait for a
        // call without input.
        if (input) return ISSYNC;
    }
    const Position vp = afpFinalizeVUF();
    const Position ep = afpModifyEnv();
    const Position pp = afpProcessPeaks();

    Position& o = stageIter[kOutput];
    if (o == frameQueue.end())
        throw tmx_2_99_122::InternalError("Fft::run_analysis::error", "output iterator reached end of frame store", -1);
    AnaFrame* f = *o;
    int status;
    if (f->fhead.mEndOfStream) {
        if (o != stageIter[kPeaks]) ++o;
        out->fhead.mEndOfStream = true;
        status = ISEOF;
    } else if (o == stageIter[kPeaks]) {
        status = ISSKIP;
    } else {
        // Advanced before the status is formed, so the comparison with kPeaks tells whether
        // another frame is ready. The frame is copied out because it stays in the queue until no
        // stage needs it.
        ++o;
        out->assignTo(*f);
        status = out->fhead.mEndOfStream ? ISEOF : (o != stageIter[kPeaks] ? ISLOOP : ISACTIV);
    }
    mPaceHolding = status != ISEOF && paceOn() && peaksReady();
    // Recycling stops at the first frame that is the output position or one returned by a stage;
    // going further would take a frame away from under that stage.
    while (!frameQueue.empty()) {
        const Position front = frameQueue.begin();
        if (front == stageIter[kOutput] || front == tp || front == mp || front == sp || front == vp || front == ep ||
            front == pp)
            break;
        frameQueue.recycleFront();
    }
    if (status == ISEOF) eofReached = true;
    return status;
}

void Fft::fct_print(Module_Analyseur*) {
    Globals* g = globals();
    const int t = track();
    auto onOff = [](bool on) { return LookupMessage(on ? "general:on" : "general:off"); };
    ComplexMessage("\n%s\n", LookupMessage("analyse-fft:moduletype"));
    const char* name = g->windowBank[t].empty() ? nullptr : g->windowBank[t].back().mName;
    ComplexParamMess(LookupMessage("window:windowtype"), name ? name : "");
    ComplexParamMess(LookupMessage("analyse-fft:fftsize"), fftSize);
    ComplexParamMess(LookupMessage("analyse-fft:nchans"), fftSize / 2 + 1);
    ComplexParamMess(LookupMessage("analyse-fft:specdef"), static_cast<double>(binWidth));
    ComplexParamMess(LookupMessage("analyse-fft:specres"), static_cast<double>(mtdBWSing * binWidth));
    ComplexParamMess(LookupMessage("analyse-fft:transientmode"),
                     LookupMessage(preserveTrans ? "analyse-fft:preservetrans"
                                                 : detectTrans ? "analyse-fft:detecttrans" : "general:off"));
    if (detectTrans) printTransientSettings(g->maxWindowLength[t]);
    if (g->channelCount > 1) {
        ComplexParamMess(LookupMessage("analyse-fft:icps_state"), onOff(icpsFreq > 0));
        if (icpsFreq > 0) {
            ComplexParamMess(LookupMessage("analyse-fft:icps_freq"), icpsFreq);
            std::string list;
            char item[32];
            for (std::size_t i = 0; i < icpsChannels.size(); ++i) {
                std::snprintf(item, sizeof item, i == 0 ? " %d" : ", %d", icpsChannels[i]);
                list += item;
            }
            ComplexParamMess(LookupMessage("analyse-fft:icps_chan"), list.c_str());
        }
    }
    ComplexParamMess(LookupMessage("analyse-fft:vufon_off"), onOff(vufOn));
    static const char* const kVuDemodKeys[] = {"general:off", "analyse-fft:freq_demod", "analyse-fft:amp_demod",
                                                "analyse-fft:all_demod"};
    ComplexParamMess(LookupMessage("analyse-fft:vu_demod"), LookupMessage(kVuDemodKeys[vuDemod & 3]));
    if (!synTrans && peakParams)
        printRemixGains(vuSinMix, vuNoiseMix, vuMixBelowVuf, vuMixBelowNF0, vuMixUseResidual,
                        peakParams->vuPeakSlNumSlopes, peakParams->vuPeakSlMaxSlope);
    ComplexParamMess(LookupMessage("analyse-fft:keepenv"), onOff(g->transEnvelope));
    if (envRequested || g->transEnvelope) ComplexParamMess(LookupMessage("analyse-fft:lpcorder"), "30");
    ComplexParamMess(LookupMessage("analyse-fft:analdatatype"), getCodeName(dataType));
}

// Prints the detector's settings. The transient times are stored per window sample, so w, the
// longest window, turns them into seconds; the band limits are bins by now and are multiplied by
// the bin width.
void Fft::printTransientSettings(int w) {
    const double bw = binWidth;
    const double sing = static_cast<double>(mtdBWSing) * bw;
    auto& rt = globals()->rtParams;
    // Constant parameters print their value under key, varying ones (and, with range, all) their
    // range under key2.
    auto valueRule = [&](ParameterHandler<false>& h, const char* key, const char* key2, bool range = false) {
        // Constant means at most one value and no slot; it is read at time 0.
        if (!range && h.getCount() <= 1 && h.getSlot() < 0) {
            ComplexParamMess(LookupMessage(key), static_cast<double>(h(0.0, rt)));
        } else {
            float lo, hi;
            h.valueRange(lo, hi);
            ComplexParamMess(LookupMessage(key2), static_cast<double>(lo), static_cast<double>(hi));
        }
    };
    ComplexParamMess(LookupMessage("analyse-fft:trpars"));
    ComplexParamMess(LookupMessage("analyse-fft:trbandent"), static_cast<double>(trBandEnt), sing * trBandEnt);
    ComplexParamMess(LookupMessage("analyse-fft:bandwsing"), sing);
    ComplexParamMess(LookupMessage("analyse-fft:histnumbands"), histNumBands);
    // The root gives back the confidence in standard deviations, and 1 - erf(root / sqrt(2)) is
    // the share of a normal distribution beyond it on both sides: 2 gives about 0.046.
    const float root = std::sqrt(trConfidence);
    ComplexParamMess(LookupMessage("analyse-fft:trconfidence"), static_cast<double>(1.0f - f_erf(root / 1.4142135f)),
                     std::sqrt(static_cast<double>(trConfidence)));
    ComplexParamMess(LookupMessage("analyse-fft:trthreshfac"), static_cast<double>(trThreshFac));
    ComplexParamMess(LookupMessage("analyse-fft:trevalstrength"), trEvalStrength);
    ComplexParamMess(LookupMessage("analyse-fft:tdbandlimits"), tdBandLimitLow * bw,
                     tdBandLimitHigh > tdBandLimitLow ? tdBandLimitHigh * bw : module->sampleRate / 2);
    ComplexParamMess(LookupMessage("analyse-fft:minmaxfactor"), static_cast<double>(minMaxFactor));
    if (tdMinAmpLevelGiven) valueRule(tdMinAmpLevel, "analyse-fft:tdminamplevel", "analyse-fft:tdminamplevel2");
    else ComplexParamMess(LookupMessage("analyse-fft:tdminamplevel"), 0.0);
    if (tdMinRelLevGiven) valueRule(tdMinRelLev, "analyse-fft:tdminrellev", "analyse-fft:tdminrellev2");
    else ComplexParamMess(LookupMessage("analyse-fft:tdminrellev"), 0.0);
    ComplexParamMess(LookupMessage("analyse-fft:tdminoffset"), static_cast<double>(tdMinOffset));
    if (tdMaxKeepTime >= 0 && (tdMinOffset > 0 || tdMinRelLevGiven || tdMinAmpLevelGiven))
        ComplexParamMess(LookupMessage("analyse-fft:tdmaxkeeptime"), tdMaxKeepTime);
    ComplexParamMess(LookupMessage("analyse-fft:tdevalexp"), static_cast<double>(tdEvalExp));
    ComplexParamMess(LookupMessage("analyse-fft:avtranstime"), avTransTime * w);
    ComplexParamMess(LookupMessage("analyse-fft:acttime"), actTime * w);
    ComplexParamMess(LookupMessage("analyse-fft:histtime"), histTime * w);
    ComplexParamMess(LookupMessage("analyse-fft:harmtrbands"), LookupMessage(harmTrBands != 0 ? "general:on" : "general:off"));
    if (harmTrBandsNumParts != 0) {
        ComplexParamMess(LookupMessage("analyse-fft:harmcovercrit"), harmCoverCrit != 0 ? "energy coverage" : "bin coverage");
        ComplexParamMess(LookupMessage("analyse-fft:harmtrbands_numparts"), harmTrBandsNumParts);
        ComplexParamMess(LookupMessage("analyse-fft:harmtrbands_bw"), sing);
        ComplexParamMess(LookupMessage("analyse-fft:harmtrthreshfac"), static_cast<double>(harmTrThreshFac));
        ComplexParamMess(LookupMessage("analyse-fft:harmtrcoverlimit"), static_cast<double>(harmTrCoverLimit));
    }
    if (preserveTrans) {
        PeakProcessor& pp = *peakProcessor;
        valueRule(pp.mRestartAmpFac, "analyse-fft:trampfac", "analyse-fft:trampfac2", !trAmpFacGiven);
        if (pp.mRelaxTime.isInitialised()) {
            valueRule(pp.mRelaxTime, "analyse-fft:trrelax", "analyse-fft:trrelax2");
            valueRule(pp.mRelaxTo, "analyse-fft:trrelaxto", "analyse-fft:trrelaxto2", !trRelaxToGiven);
        }
        if (trClickLen > 0) ComplexParamMess(LookupMessage("analyse-fft:trclicklen"), static_cast<double>(trClickLen));
    }
    ComplexParamMess("detection algorithm : %d \n", detectionAlgorithm);
}

// Bits outside the coding mask are ignored, so flags in the code do not affect the name.
const char* getCodeName(std::int32_t code) {
    switch (code & eMULTI_REP) {
        case TMX_COMPLEX: return LookupMessage("analyse-fft:complex");
        case AMPPHASE: return LookupMessage("analyse-fft:linampphase");
        case AMPFREQ: return LookupMessage("analyse-fft:linampfreq");
        case AMPFREQPS: return LookupMessage("analyse-fft:linampfreqps");
        default: return LookupMessage("analyse-fft:unknown");
    }
}

// Creates the module and its FFT method and joins them. The module is deleted on failure, and
// errors from init are passed on to the caller.
Module* new_fft(Globals* g, ParametresAnalyseur* a, int channel, int track) {
    Module_Analyseur* m = new_analyseur(a, g, channel, track, eFFT);
    Fft* fft = nullptr;
    try {
        fft = new Fft(m, channel);
    } catch (const std::bad_alloc& e) {
        delete m;
        MessageDie(LookupMessage("analyse:modallocerror"), "new_fft", e.what());
    } catch (const std::exception& e) {
        delete m;
        MessageDie("new_fft::failed\nerror message:: %s\n", e.what());
    }
    m->mName = "FFT analysis module";
    m->algorithm = fft;
    m->runName = "run_fft";
    // Must be set before init, which consults it when choosing the data coding.
    fft->vufOn = g->params.shape != 0;
    try {
        fft->init(a);
        fft->refuseAbsentStages();
    } catch (...) {
        delete m;
        throw;
    }
    return m;
}

// Returns the default settings for a module that is not an FFT analysis. actTime is computed
// during connection, so the answer is complete only after that. The classification test here
// leaves out the transposition mode, unlike classifiesSinusoids.
AnalyserDelaySettings analyser_delay_settings(Module* analysis) {
    AnalyserDelaySettings s;
    auto* m = dynamic_cast<Module_Analyseur*>(analysis);
    auto* fft = m ? dynamic_cast<Fft*>(m->algorithm) : nullptr;
    if (!fft) return s;
    s.preserveTransients = fft->preserveTrans;
    s.actTime = fft->actTime;
    s.classifiesSinusoids = fft->vuSinMixActive || fft->vufOn || fft->rndForce || fft->sinClassA || fft->sinClassB;
    return s;
}

const char* version_fft() { return "analyse-fft 2.99.122"; }
