// Phase randomisation of the noise parts of a synthesis frame, and the table of amplitude gains
// that make up for the level incoherent overlap-add loses.
//
// A stretched frame's noise regions (valley to valley, mostly bins that belong to no sinusoid)
// get a random phase offset whose size grows from the voiced/unvoiced frequency to the
// full-randomisation frequency; their amplitudes are raised by the compensation gain of that
// amount at the current overlap. The gains are polynomials in the amount, one per overlap 2 ... 32
// (hanning window), and for larger overlaps the 32 curve scaled to that overlap's
// full-randomisation gain.

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <cstdio>

#include "globals/globals.h"
#include "synthesis/synthese.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace {
constexpr float kRandomTwoPi = 6.2831855f;
constexpr float kRandomMinAmount = 1.1920929e-7f;  // 2^-23
// Shared by all modules in the process; atomic because frames may be handled on several threads.
std::atomic<bool> gRandomOverflowReported{false};

// Argument scaling of the gain polynomials: x = (amount - centre) / scale.
constexpr double kCompPolyCentre = 0.5826446180624;
// An amount of 0 maps to about -1.79 and an amount of 1 to about 1.28, the range in which the
// polynomials are evaluated.
constexpr double kCompPolyScale = 0.3260694395169;
// Hanning window, overlaps 2, 4, 8, 16, 32; coefficients from the highest power (9) down.
constexpr double kCompPolyHanning[5][10] = {
    {-0.0004462351119251, -0.000717361916296, 0.002213934090363, 0.00318937161872, -0.004714355971355,
     -0.007850598443962, -0.0004894018439167, 0.04941447135402, 0.1643307769632, 1.144001673621},
    {0.0009531105631739, 0.003040326505364, 0.0008517085666907, -0.003139288793161, -0.0006259439695132,
     -0.0156731184157, -0.0569187895988, 0.02738948007453, 0.3103152782487, 1.303256342827},
    {-0.001333795062757, -0.001551122422946, 0.0134048494734, 0.0255809693434, -0.02778564260676,
     -0.1172027732531, -0.103727514306, 0.179114428712, 0.6310084546189, 1.513301146813},
    {0.00723436947438, 0.03108972156946, 0.02278536289782, -0.08043248725362, -0.1765985644987, -0.1216163795095,
     0.07759037498448, 0.483069871203, 0.9430274156625, 1.663576367331},
    {0.02122987679791, 0.06432221087156, -0.04319236719956, -0.3107147865754, -0.256952923888, 0.154658256249,
     0.4547641489946, 0.7968670290156, 1.183242582217, 1.763902770834},
};
}  // namespace

// Horner's rule, one coefficient at a time over the whole array: p = {2, 3, 4} at x = 2 goes 2,
// 2·2 + 3 = 7, 7·2 + 4 = 18. Since y is rewritten in every pass while x is still read, the two
// arrays must not overlap. The products are formed in float and the sums in double, which affects
// the last digits.
void polyvalCompensation(const double* p, int n, const float* x, float* y, int count) {
    if (n <= 0) ZOREVI_THROW("polyval:InvalidP -- P  must be a vector.\n");
    for (int i = 0; i < count; ++i) y[i] = static_cast<float>(p[0]);
    for (int k = 1; k < n; ++k)
        for (int i = 0; i < count; ++i) y[i] = static_cast<float>(static_cast<double>(y[i] * x[i]) + p[k]);
}

// Advances a 48-bit linear congruential state and returns its upper 31 bits divided by 2^31, so
// the result is at least 0 and below 1. Overflow of the 64-bit product does no harm because the
// mask keeps the low 48 bits. The state belongs to the module, so results depend on the number and
// order of draws.
double Module_Synthese::nextRandom() {
    mRandom = (mRandom * 0x5DEECE66Dull + 0xBull) & ((std::uint64_t(1) << 48) - 1);
    return static_cast<double>(mRandom >> 17) * (1.0 / 2147483648.0);
}

void Module_Synthese::initVUFCompensation(const char* windowName, int fftSize) {
    SynthesisShared& s = shared();
    // Double-checked locking: this acquire load pairs with the release store at the end, so a
    // thread that sees the flag set also sees complete tables. The second test, under the mutex,
    // catches a thread that waited while another filled them.
    if (s.compReady.load(std::memory_order_acquire)) return;
    std::lock_guard<std::mutex> lock(s.compMutex);
    if (s.compReady.load(std::memory_order_relaxed)) return;
    (void)windowName;  // the compensation window is always a hanning window
    if (mGlobals->params.rndCalcPoly)
        MessageDie("Module_Synthese::initVUFCompensationNum unavailabe in distributed targets.\n");
    const int rows = SynthesisShared::kCompRows;
    // Stored column by column: the gain of overlap column c at amount i · mCompStep is at c · rows
    // + i.
    s.compTable.assign(static_cast<std::size_t>(rows * SynthesisShared::kCompColumns), 0.0f);
    s.compOverlaps.clear();
    s.compFullGains.clear();
    std::vector<float> grid(static_cast<std::size_t>(rows));
    for (int i = 0; i < rows; ++i) {
        const float a = static_cast<float>(i) * mCompStep;
        grid[static_cast<std::size_t>(i)] = static_cast<float>((static_cast<double>(a) - kCompPolyCentre) / kCompPolyScale);
    }
    SWindow window;
    window.init("hanning");
    int column = 0;
    // Overlaps double from 2 up to the FFT size. For 1024 points that makes ten entries, of which
    // the first five, up to 32, also get a table column; the larger ones have just their full
    // gain.
    for (int H = 2; fftSize >= 2 && H <= fftSize; H *= 2) {
        // The window is made two points longer than the overlap and its two end points are left
        // out of the sums.
        window.init(H + 2, 0.0f);
        float s2 = 0, s4 = 0;
        for (int k = 1; k <= H; ++k) {
            const float w2 = window.mWindow[k] * window.mWindow[k];
            s2 += w2;
            s4 += w2 * w2;
        }
        s.compOverlaps.push_back(static_cast<float>(H));
        // The ratio of H contributions added in phase to their root-sum-square when they are
        // incoherent. For H = 2 both squares are equal and the gain is the square root of 2, which
        // the first polynomial also reaches at amount 1.
        s.compFullGains.push_back(s2 / std::sqrt(s4));
        if (H <= 32) {
            polyvalCompensation(kCompPolyHanning[column], 10, grid.data(), &s.compTable[static_cast<std::size_t>(column * rows)], rows);
            ++column;
        }
    }
    // Must remain the last step: other threads read the tables without the lock once the flag is
    // set.
    s.compReady.store(true, std::memory_order_release);
}

// A displacement counts as stretched when it differs from the hop by more than a tenth: for a hop
// of 256, 282 does and 281 does not. A scale below 1 does not count by itself. Without shape
// invariance only mRndForce leads to randomisation.
bool SynthFrame::needPhaseRandomization(double x, const DataFrame& in) const {
    const Module_Synthese& m = *mSynthese;
    const double step = in.fhead.mHop;
    const bool stretched = x > 1.1 || std::fabs(in.fhead.mDisplacement - step) > 0.1 * step;
    return m.mRndForce || (m.mShapeInv != 0 && (stretched || (m.mRndVufKe && in.fhead.mEnvTransp > 1.1)));
}

// Chooses the bins that may be randomised, brings the gain curve up to date for the current
// overlap and hands both to randomize_phase_in_amppha_frame. Amplitudes and phases of the frame
// can change on the way, so it should run once per frame.
void SynthFrame::post_process_unmapped_phases(const DataFrame& in, FloatVec& phases, FloatVec& aux,
                                              FloatVec& outPhase) {
    Module_Synthese& m = *mSynthese;
    // Frames that are passed through still record their phases, because the next frame's
    // prediction starts from them.
    if (in.mFre.empty() || mVuf < 0 || m.mFirstFrame || !needPhaseRandomization(mScale, in)) {
        outPhase = phases;
        m.mPrevPhases = phases;
        return;
    }
    if (!in.fhead.mHasExt) in.fhead.throwError("Module_Synthese::postProcessVUFShape", "cannot retrieve extended header info\n");
    const int N = m.mFftSize;
    const int n = N / 2 + 1;
    const double binHz = m.mSampleRate / N;
    float v = static_cast<float>(mVuf);
    if (m.mRndVufKe) {
        const float scaled = static_cast<float>(v / in.fhead.mEnvTransp);
        v = m.mPrewarpVuf ? std::max(static_cast<float>(in.fhead.mVufAux), scaled) : scaled;
    }
    // The voiced/unvoiced frequency as a bin: 4000 Hz at 46.875 Hz per bin is 85.33, so bin 85.
    // The clamp keeps it off bin 0 and within the spectrum.
    const int w = std::clamp(static_cast<int>(std::nearbyint(v / binHz)), 1, n - 1);
    const int d = m.getLastSinBin(in, true);

    const int o = in.mBinClass.size();
    std::vector<std::uint8_t>& mask = m.mUnmappedMask;
    mask.assign(static_cast<std::size_t>(o), 0);
    const int T = in.mTransBins.size();
    auto transient = [&](int k) { return k < T && in.mTransBins[k]; };
    // Below L a bin is marked if its class is 0 and it is not transient; from L on the class no
    // longer matters. With w = 85, d = 60 and 513 classes, bins 1 to 59 need class 0 and bins 60
    // to 512 are marked unless transient. Bin 0 is not marked.
    const int L = std::min({w + 1, d, o});
    for (int k = 1; k < L; ++k) mask[static_cast<std::size_t>(k)] = !in.mBinClass[k] && !transient(k);
    for (int k = std::max(L, 1); k < o; ++k) mask[static_cast<std::size_t>(k)] = T > 0 ? !transient(k) : 1;

    // The compensation curve for the current overlap.
    m.initVUFCompensation("hanning", N);
    // A hop of 0 gives infinity here, which the cap of twice the window size below turns into a
    // finite overlap.
    const double ratio = m.mRndHop != 0 ? static_cast<double>(mWinSize) / m.mRndHop : HUGE_VAL;
    const float ov = static_cast<float>(std::min(std::nearbyint(ratio), 2.0 * mWinSize));
    // The curve is rebuilt only when the overlap changes. It starts as all ones, so gains are
    // neutral if there are no overlaps to choose from.
    if (ov != m.mRndCurveOverlap) {
        m.mRndCurveOverlap = ov;
        const SynthesisShared& s = m.shared();
        const int rows = SynthesisShared::kCompRows;
        const int count = static_cast<int>(s.compOverlaps.size());
        m.mCompCurve.assign(static_cast<std::size_t>(rows), 1.0f);
        if (count > 0) {
            int r = count - 1;
            // Takes the first overlap that is not more than about 5 % below the wanted one, or the
            // largest if none is.
            for (int i = 0; i < count; ++i)
                if (s.compOverlaps[static_cast<std::size_t>(i)] > 0.95f * ov) {
                    r = i;
                    break;
                }
            auto col = [&](int c, int i) { return s.compTable[static_cast<std::size_t>(c * rows + i)]; };
            if (r < SynthesisShared::kCompColumns) {
                const float hr = s.compOverlaps[static_cast<std::size_t>(r)];
                for (int i = 0; i < rows; ++i) m.mCompCurve[static_cast<std::size_t>(i)] = col(r, i);
                // Linear blend of the two neighbouring columns when the chosen overlap is clearly
                // too large. An overlap of 3 lies between 2 and 4, so each column gets half the
                // weight.
                if (r > 0 && hr > 1.05f * ov) {
                    const float hp = s.compOverlaps[static_cast<std::size_t>(r - 1)];
                    for (int i = 0; i < rows; ++i)
                        m.mCompCurve[static_cast<std::size_t>(i)] = (col(r, i) * (ov - hp) + col(r - 1, i) * (hr - ov)) / (hr - hp);
                }
            } else {
                const int last = SynthesisShared::kCompColumns - 1;
                // Makes the curve end exactly at the full gain of the chosen overlap.
                const float scale = s.compFullGains[static_cast<std::size_t>(r)] / col(last, rows - 1);
                for (int i = 0; i < rows; ++i) m.mCompCurve[static_cast<std::size_t>(i)] = col(last, i) * scale;
            }
        }
    }

    // The prediction is written after the phases have been copied to outPhase; with one vector for
    // both, regions that are left alone would return predictions instead of their phases.
    if (&outPhase == &m.mPredicted)
        throw tmx_2_99_122::InternalError("post_process_unmapped_phases",
                                          "outPhase and tmp phhase vectors cannot be the same", -1);
    // Capped so that the conversion to int below stays in range.
    const double full = std::min(static_cast<double>(m.mRndParams[1]) / binHz, static_cast<double>(INT_MAX));
    const int fullBin = std::max(2 * N / mWinSize + w, static_cast<int>(std::nearbyint(full)));
    randomize_phase_in_amppha_frame(phases, aux, outPhase, m.mPredicted, w, m.mRndParams[0], m.mRndParams[2],
                                    m.mRndParams[3], fullBin, m.mPrevPhases, in, m.mCompCurve, mask, m.mRndHop,
                                    m.mShapeInv != 0);
    // Stored after the call, which reads the old values for its prediction. It may have shifted
    // phases, and those shifts are kept, but the random offsets went to outPhase alone and so do
    // not build up from frame to frame.
    m.mPrevPhases = phases;
}

// Splits the spectrum into regions around amplitude peaks, classifies each by its
// amplitude-weighted share of marked bins and gives it one random offset. For noise regions phases
// and aux are also moved towards the prediction when predict is set; mAmp is scaled in place.
void SynthFrame::randomize_phase_in_amppha_frame(FloatVec& phases, FloatVec& aux, FloatVec& outPhase,
                                                 FloatVec& predicted, int vufBin, float aSt, float aSin, float aVoi,
                                                 int fullBin, const FloatVec& prev, const DataFrame& in,
                                                 const FloatVec& curve, const std::vector<std::uint8_t>& mask,
                                                 double hop, bool predict) {
    Module_Synthese& m = *mSynthese;
    const int K = std::min({static_cast<int>(prev.size()), static_cast<int>(phases.size()), mAmp.size()});
    // Bins beyond K and regions that are skipped keep this copy.
    outPhase.assign(phases.begin(), phases.end());
    const double sr = m.mSampleRate;
    if (predict) {
        predicted.resize(static_cast<std::size_t>(K));
        // Radians per Hz over one hop: 256 samples at 48000 Hz and a frequency of 1000 Hz advance
        // the phase by about 33.5. Bins without a frequency keep their previous phase.
        const float f = static_cast<float>(hop * 2.0 * M_PI / sr);
        for (int k = 0; k < K; ++k)
            predicted[static_cast<std::size_t>(k)] = prev[static_cast<std::size_t>(k)] + (k < in.mFre.size() ? in.mFre[k] : 0.0f) * f;
    }
    const int o = static_cast<int>(mask.size());
    const int lastCurve = static_cast<int>(curve.size()) - 1;
    for (int i = 0; i < K;) {
        // A region climbs to a peak and descends to the next valley, equal neighbours included.
        // Amplitudes 1, 3, 2, 1, 4, 2 split into bins 0 to 3 and 4 to 5, the valley bin going to
        // the left region. Since j starts at i + 1, the loop advances even if both scans stop at
        // once.
        int j = i + 1;
        while (j < K && mAmp[j] >= mAmp[j - 1]) ++j;
        while (j < K && mAmp[j] <= mAmp[j - 1]) ++j;
        float sum = 0, unmapped = 0, dev = 0;
        for (int k = i; k < j; ++k) {
            const float a = mAmp[k];
            sum += a;
            if (k < o && mask[static_cast<std::size_t>(k)]) unmapped += a;
            if (predict) dev += synthWrap(predicted[static_cast<std::size_t>(k)] - phases[static_cast<std::size_t>(k)]) * a;
        }
        // A region whose amplitudes are all zero fails this strict comparison and is handled as
        // sinusoidal.
        const bool noise = unmapped > 0.5f * sum;
        float alpha = aSin;
        if (noise) {
            // The middle bin decides the amount for the whole region. With vufBin = 85, fullBin =
            // 185 and aSt = 0.2, a middle at 135 gives 0.2 + 50 · 0.8 / 100 = 0.6. The ramp is
            // reached only with c strictly between the two bins, so its divisor cannot be zero.
            const int c = i + (j - i) / 2;
            if (c <= vufBin)
                alpha = aVoi;
            else if (c >= fullBin)
                alpha = 1.0f;
            else
                alpha = std::min(1.0f, aSt + static_cast<float>(c - vufBin) * (1.0f - aSt) / static_cast<float>(fullBin - vufBin));
        }
        // Leaves phases and amplitudes alone and draws no random number, so skipped regions do not
        // advance the generator.
        if (alpha <= kRandomMinAmount) {
            i = j;
            continue;
        }
        int g = static_cast<int>(std::nearbyint(alpha / m.mCompStep));
        // An amount past the end of the table uses the last step; the exchange lets one thread
        // print the message, once per process.
        if (g > m.mCompSteps) {
            if (!gRandomOverflowReported.exchange(true))
                std::fprintf(stderr, "ampcompensation overflow alpha = %f alind %d \n", static_cast<double>(alpha), g);
            g = m.mCompSteps;
        }
        const float gain = lastCurve >= 0 ? curve[static_cast<std::size_t>(std::min(g, lastCurve))] : 1.0f;
        // Uniform within ±pi·alpha: a draw of 0.75 with alpha 0.5 gives pi / 4. One value serves
        // the whole region, so the random part does not alter the phase relations between its
        // bins.
        const float R = static_cast<float>((m.nextRandom() - 0.5) * kRandomTwoPi * alpha);
        // The fraction alpha of the amplitude-weighted mean deviation from the prediction. The
        // test on sum avoids dividing by zero or a denormal.
        const float shift = noise && predict && std::fabs(sum) > 1.1754944e-38f ? alpha * dev / sum : 0.0f;
        // aux is shifted for a whole region or not at all.
        const bool auxCovers = static_cast<int>(aux.size()) >= j;
        for (int k = i; k < j; ++k) {
            const std::size_t u = static_cast<std::size_t>(k);
            if (noise) {
                if (auxCovers) aux[u] = synthWrap(aux[u] + shift);
                phases[u] = synthWrap(phases[u] + shift);
            }
            // R is added after the shift and kept out of phases, which the caller stores as
            // history.
            outPhase[u] = phases[u] + R;
            mAmp[k] = mAmp[k] * gain;
        }
        i = j;
    }
}
