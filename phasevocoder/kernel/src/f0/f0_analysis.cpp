// The F0 analysis module: option string, set-up, connection, the per-frame run with the
// estimator, presmoothing, confidence rating and post-smoothing, the printout and reset.

#include "f0/f0_analysis.h"

#include <algorithm>
#include <cfloat>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <new>

#include "f0/f0_confidence.h"
#include "frames/connexion.h"
#include "globals/globals.h"
#include "globals/records.h"
#include "modules/later_modules.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "zorevi/error.h"

using ZorvoF0::kF0ScoreRows;

namespace {

// The value of a token after its leading run of characters from skip.
const char* f0AnaValue(const std::string& token, const char* skip) {
    // The result points into token's own buffer, so it stays valid just as long as token is alive
    // and unchanged. The skip sets list the letters of an option's long name plus the equals sign,
    // so sm5, smooth=5 and sm=5 all leave "5". The test for the terminator is needed because
    // strchr also matches it.
    const char* s = token.c_str();
    while (*s && std::strchr(skip, *s)) ++s;
    return s;
}

bool f0AnaPrefix(const std::string& token, const char* prefix) { return token.compare(0, std::strlen(prefix), prefix) == 0; }

// Makes a window length odd so that it has one centre entry with the same number of neighbours on
// both sides: 4 becomes 5, 5 stays 5, 0 becomes 1.
int f0AnaOdd(int v) { return v | 1; }

}  // namespace

// Keeps centre as the index of the entry whose record goes out next, with before and after
// counting the entries on either side of it. Callers wait on after, so a push behind an existing
// centre must raise it.
void analyseurf0::SmoothQueue::push(const struct_resultats_op& r, double time) {
    entries.push_back(Entry{r, time});
    if (centre < 0 || centre >= static_cast<int>(entries.size()) - 1) {
        // An empty queue, or one whose centre stood past its end: the new entry is the centre.
        centre = static_cast<int>(entries.size()) - 1;
        // With the new entry as centre, everything already queued lies before it.
        before = centre;
        after = 0;
    } else {
        ++after;
    }
}

// Removes the oldest entry and shifts the indices so that centre keeps naming the same entry. A
// centre standing one past the end moves down too and is picked up again by the next push.
void analyseurf0::SmoothQueue::dropFront() {
    if (entries.empty()) return;
    entries.erase(entries.begin());
    if (centre > 0) {
        --centre;
        --before;
    } else if (centre == 0) {
        // The centre itself goes: the next entry becomes the centre.
        if (entries.empty()) {
            centre = -1;
            after = 0;
        } else {
            --after;
        }
    }
}

void analyseurf0::SmoothQueue::clear() {
    entries.clear();
    centre = -1;
    before = 0;
    after = 0;
}

void f0WeightedMedianWeights(const std::vector<float>& w, std::size_t& index, std::size_t& previous, float& a,
                             float& b) {
    double total = 0;
    for (float v : w) total += v;
    // Catches an empty list and a NaN total as well as zero weights; the smoothing stages turn
    // this exception into an all-zero record.
    if (!(total > 0)) throw zorevi::error("zorevi::wmedian::input weights are zero");
    const double half = total / 2;
    double running = 0;
    float prevMid = 0;
    for (std::size_t i = 0; i < w.size(); ++i) {
        running += w[i];
        const float mid = static_cast<float>(running - w[i] / 2.0);
        // The first midpoint at or beyond half the total ends the search. The second test
        // guarantees a result on the last entry even if rounding to float leaves its midpoint just
        // below half.
        if (mid >= half || i + 1 == w.size()) {
            index = i;
            previous = i == 0 ? 0 : i - 1;
            const float pm = i == 0 ? 0.0f : prevMid;
            a = static_cast<float>((mid - half) / (mid - pm));
            b = static_cast<float>((half - pm) / (mid - pm));
            return;
        }
        prevMid = mid;
    }
}

analyseurf0::analyseurf0(Module_Analyseur* owner, int ch) : Fft(owner, ch) {
    mF0 = new ZorvoF0::F0();
    mF0->initConfig();
}

// mAnaFrame is owned here because fct_connect takes it away from the module and puts another frame
// in its place.
analyseurf0::~analyseurf0() {
    delete mConfRater;
    delete mAnaFrame;
    delete mF0;
}

// Creates the confidence rater the first time an option needs it. A rater left from an earlier
// set-up is moved out of kept, and kept is nulled so that init's later delete does not free the
// one now in use.
ConfidenceRater* analyseurf0::rater(ConfidenceRater*& kept) {
    if (!mConfRater) {
        if (kept) {
            mConfRater = kept;
            kept = nullptr;
        } else {
            mConfRater = new ConfidenceRater(this);
        }
    }
    return mConfRater;
}

// Splits the text into tokens and matches each by prefix, so the order of the tests is part of the
// grammar: Fl must come before the bare F, erb before e, max before m, and sn before n. A new
// option has to be placed ahead of any shorter prefix that would swallow it.
void analyseurf0::parseOptions(const std::string& text, ConfidenceRater*& kept) {
    static const char* const kSeparators = ",;/ ";
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < text.size();) {
        const std::size_t start = text.find_first_not_of(kSeparators, i);
        if (start == std::string::npos) break;
        std::size_t end = text.find_first_of(kSeparators, start);
        if (end == std::string::npos) end = text.size();
        tokens.push_back(text.substr(start, end - start));
        i = end;
    }
    // An empty string is valid and keeps the defaults; a string made up of separators alone, such
    // as ",;", is an error.
    if (!text.empty() && tokens.empty()) {
        std::string message;
        CreateMessageString(message, LookupMessage("analyse-f0:badparam"), text.c_str());
        throw tmx_2_99_122::ParameterError("analyseurf0::init\n", message, -1);
    }
    Options& o = opt;
    for (const std::string& t : tokens) {
        const char c0 = t[0];
        auto real = [&](const char* skip) { return std::atof(f0AnaValue(t, skip)); };
        auto integer = [&](const char* skip) { return std::atoi(f0AnaValue(t, skip)); };
        if (f0AnaPrefix(t, "Fl")) {
            o.fLow = real("Fl= ");
        } else if (c0 == 'F') {
            o.fHigh = real("F= ");
        } else if (f0AnaPrefix(t, "erb")) {
            o.erb = real("erbfreq= ");
        } else if (f0AnaPrefix(t, "anti")) {
            o.anti = real("anti_harmonic_peak_weight= ");
        } else if (f0AnaPrefix(t, "dip")) {
            // Options that belong to the candidate scan switch the histogram method off, which
            // later makes init choose one of the scoring set-ups.
            o.dip = true;
            mF0->setUseHistoFlag(false);
        } else if (f0AnaPrefix(t, "vi")) {
            o.vi = true;
            mF0->setUseHistoFlag(false);
        } else if (f0AnaPrefix(t, "pre")) {
            o.pre = real("pre_process_exp= ");
            // Remembered separately because the plain scoring set-up uses 0.5 when no exponent was
            // given, while the DIP set-up takes o.pre as it stands.
            o.preGiven = true;
        } else if (f0AnaPrefix(t, "ip")) {
            o.ip = real("iprimes_weight= ");
        } else if (f0AnaPrefix(t, "dif")) {
            o.dif = real("diff_stat_weight= ");
        } else if (f0AnaPrefix(t, "max")) {
            o.maxAbs = real("max_abs_freq_dif= ");
        } else if (f0AnaPrefix(t, "df")) {
            o.dfStd = real("df_std= ");
        } else if (c0 == 'E' || c0 == 'e') {
            // A letter without digits keeps the default weight but still selects the candidate
            // scan.
            if (t.find_first_of("0123456789", 1) != std::string::npos) o.envWeight = real("Ee= ");
            mF0->setUseHistoFlag(false);
        } else if (c0 == 'm' || c0 == 'M') {
            if (t.find_first_of("0123456789.", 1) != std::string::npos) o.specWeight = real("mM= ");
            mF0->setUseHistoFlag(false);
        } else if (f0AnaPrefix(t, "fm")) {
            o.f0Min = real("fm= ");
        } else if (f0AnaPrefix(t, "sm") || f0AnaPrefix(t, "wsm")) {
            const bool weighted = t[0] == 'w';
            // smooth and wsmooth share one length and one flag, so a second presmoothing option
            // would silently replace the first.
            if (o.presmoothGiven)
                throw tmx_2_99_122::ParameterError(
                    "analyseurf0::init:: cannot set presmoothing twice, please use a single presmoothing option "
                    "(smooth or wsmooth)",
                    -1);
            o.presmoothGiven = true;
            mSmoothLen = f0AnaOdd(integer(weighted ? "wsmoth= " : "smoth= "));
            mSmoothWeighted = weighted ? 1 : 0;
        } else if (f0AnaPrefix(t, "Csm")) {
            mConfSmoothLen = f0AnaOdd(integer("Csmoth= "));
            // Post-smoothing works on rated records, so asking for it also brings in the rater.
            rater(kept);
        } else if (f0AnaPrefix(t, "cgn")) {
            o.cgn = real("cgn= ");
            mF0->setUseHistoFlag(false);
        } else if (f0AnaPrefix(t, "fM")) {
            o.f0Max = real("fM= ");
        } else if (f0AnaPrefix(t, "sn")) {
            float v = static_cast<float>(real("sn= "));
            // A negative threshold is ignored and leaves the 50 set by init. Zero is raised to
            // FLT_EPSILON so that the threshold stays above zero.
            if (v >= 0) {
                if (v < FLT_EPSILON) v = FLT_EPSILON;
                o.ampThresh = v;
                mF0->setAmpThreshParam(v);
            }
        } else if (f0AnaPrefix(t, "n")) {
            mNumF0 = integer("n= ");
        } else if (f0AnaPrefix(t, "sub")) {
            mSubDiv = integer("sub= ");
        } else if (t == "C") {
            rater(kept);
        } else if (f0AnaPrefix(t, "wf")) {
            o.wf = real("wfexp= ");
            mF0->setUseHistoFlag(false);
        } else if (f0AnaPrefix(t, "ps")) {
            o.psGiven = true;
            o.ps = integer("psalience= ") != 0;
        } else if (t == "Cdem") {
            rater(kept)->mDemodulate = true;
        } else if (f0AnaPrefix(t, "Cnp")) {
            ConfidenceRater* r = rater(kept);
            // Giving a partial number implies demodulation, so Cdem need not be given as well.
            r->mDemodulate = true;
            r->mPartialNum = integer("Cnp= ");
        } else if (f0AnaPrefix(t, "Cwf")) {
            rater(kept)->mWindowFactor = integer("Cwf= ");
        } else if (f0AnaPrefix(t, "Cws")) {
            rater(kept)->mQuantStep = static_cast<float>(real("Cws= "));
        } else if (f0AnaPrefix(t, "Cfil")) {
            rater(kept);
            mConfThresh = real("Cfil= ");
        } else {
            // An unknown token is reported and skipped, and the remaining tokens still take
            // effect.
            ComplexWarning(LookupMessage("analyse-f0:unknownpar"), t.c_str());
        }
    }
}

// Can run again on the same object: it restores defaults, parses the options, sets up the STFT,
// checks the frequencies, then configures the estimator and the smoothing storage. Parsing comes
// first because the later steps depend on the method, the candidate count and the window lengths
// it finds.
void analyseurf0::init(ParametresAnalyseur* p) {
    // 1. Defaults; a rater from an earlier set-up is kept aside for reuse.
    ConfidenceRater* kept = mConfRater;
    mConfRater = nullptr;
    // A reused rater must not carry over options from the previous set-up.
    if (kept) kept->resetOptions();
    mSmoothLen = 1;
    mSmoothWeighted = 0;
    mConfSmoothLen = 1;
    mNumF0 = 1;
    opt = Options();
    mF0->resetParams();
    mF0->setAmpThreshParam(50);
    mF0->setUseHistoFlag(true);
    try {
        // 2. The option string.
        parseOptions(p->f0Params, kept);
        // The result table has three score rows.
        mNumF0 = std::clamp(mNumF0, 1, kF0ScoreRows);
        // 3. The STFT stage delivers linear amplitudes and phases.
        p->dataType = AMPPHASE;
        p->detectTrans = false;
        p->preserveTrans = false;
        Fft::init(p);
        // 4. Frequency checks.
        const Options& o = opt;
        // The conditions are written as negated comparisons so that a NaN frequency is refused
        // too.
        if (!(o.fHigh > 0 && o.f0Max > 0 && o.f0Min > 0))
            MessageDie(LookupMessage("analyse-f0:f0paramerror"), o.f0Max, o.f0Min, o.fHigh);
        // A lower limit of zero or less counts as not set and is left out of the comparison. The
        // upper limit must still lie above the lowest f0.
        if ((o.fLow > 0 && !(o.fHigh > o.fLow)) || !(o.fHigh > o.f0Min))
            MessageDie(LookupMessage("analyse-f0:fmaxtoosmall"), o.fHigh);
        if (!(o.f0Min < o.f0Max)) MessageDie(LookupMessage("analyse-f0:f0maxtoosmall"), o.f0Max);
        // 5. Estimator set-up.
        mF0->setHarmThreshParam(0.3);
        mF0->setDelta_f0Param(0.4f);
        mF0->setSubDivParam(mSubDiv);
        mF0->setFreqParams(o.fHigh, o.f0Min, o.f0Max, o.fLow);
        // 6. Scoring of the candidate scan.
        const unsigned count = static_cast<unsigned>(mNumF0);
        if (!mF0->getUseHistoFlag()) {
            // When both vi and dip were given, vi wins.
            if (o.vi)
                mF0->setViterbiparams(o.dfStd, o.maxAbs, 0, o.wf, count);
            else if (o.dip)
                mF0->setDIPParams(o.ip, o.dif, o.pre, o.anti, o.wf, o.erb, count);
            else
                mF0->setScoreParams(o.specWeight, o.envWeight, o.cgn, count, o.preGiven ? o.pre : 0.5);
        }
        // 7. Peak salience.
        mF0->setUsePeakSalience(o.psGiven ? o.ps : o.dip);
        // 8. Several candidates per frame exclude presmoothing and the rating of the histogram
        // method's single best.
        if (mNumF0 >= 2) {
            // The presmoothing queue holds one record per frame, taken from the single selected
            // row, so it has no way to smooth several candidates.
            if (mSmoothLen >= 2) {
                ComplexWarning(LookupMessage("analyse-f0:smoothdisabled"), mNumF0, mSmoothLen);
                mSmoothLen = 1;
            }
            if (mConfRater && !mF0->getUseHistoFlag()) ComplexWarning(LookupMessage("analyse-f0:confdisabled"), mNumF0);
        }
        // 9. Smoothing storage.
        // (Reserved up to 2^16 entries: a longer smoothing grows its queue as frames come.)
        auto reserved = [](int n) { return std::min<std::size_t>(std::size_t(1) << 16, static_cast<std::size_t>(n)); };
        // A length of 1 means no smoothing and needs no storage. For length 5 the queue reserves
        // 10 entries and the work arrays 6. mWeights serves both smoothing stages, which clear it
        // before use and run one after the other.
        if (mSmoothLen >= 2) {
            mPreQueue.entries.reserve(2 * reserved(mSmoothLen));
            mPreWork.reserve(reserved(mSmoothLen) + 1);
            mWeights.reserve(reserved(mSmoothLen) + 1);
        }
        if (mConfSmoothLen >= 2) {
            mPostQueue.entries.reserve(2 * reserved(mConfSmoothLen));
            mPostWork.reserve(reserved(mConfSmoothLen) + 1);
            mWeights.reserve(reserved(mConfSmoothLen) + 1);
        }
    } catch (...) {
        // At this point kept is either null, because an option claimed the rater, or the only
        // pointer to it, since mConfRater was cleared at the start.
        delete kept;
        throw;
    }
    delete kept;
    // 10., 11. The rater's checks, window bank and resampler.
    if (mConfRater) mConfRater->setUp(opt.f0Min, opt.f0Max);
}

// Puts a second frame behind the STFT's one. The frame made by Fft::fct_connect becomes the
// private mAnaFrame holding the spectrum, and a new frame without sample data becomes the module's
// output, carrying the f0 records in its header.
void analyseurf0::fct_connect(Module_Analyseur* m, DataFrame* input) {
    Fft::fct_connect(m, input);
    mAnaFrame = m->mOut;
    // Reserves room for the per-frame copy of the spectrum, so that run_analysis need not allocate
    // while frames are flowing.
    mSpectrum.reserve(mAnaFrame->mBD.capacity());
    DataFrame* out = new_connexion(0, 0, true, FloatAllocator());
    out->mOwner = m;
    out->mCode = 0;
    out->fhead.mSampleRate = mAnaFrame->fhead.mSampleRate;
    m->mOut = out;
    if (!out->fhead.mHasExt) out->fhead.throwError("analyseurf0::fct_connect", "cannot retrieve extended header info\n");
    if (!mAnaFrame->fhead.mHasExt)
        mAnaFrame->fhead.throwError("analyseurf0::fct_connect", "cannot retrieve extended header info\n");
    out->fhead.mEnvCoefKind = 6;
    // One record takes four floats, in the order f0, score, amplitude, confidence.
    out->fhead.mvEnvCoefs.reserve(4 * mNumF0);
    mAnaFrame->fhead.mvEnvCoefs.reserve(4 * mNumF0);

    const double sr = m->sampleRate;
    // The limits can be checked against half the sample rate only here, where the rate is known.
    // The f0 limits must lie below it, whereas fHigh is merely lowered: at 8000 Hz a limit of 6000
    // becomes 4000.
    if (!(opt.f0Min < sr / 2) || !(opt.f0Max < sr / 2) || !(opt.f0Min < opt.f0Max))
        MessageDie(LookupMessage("analyse-f0:badf0limits"), opt.f0Min, opt.f0Max);
    if (opt.fHigh >= sr / 2) {
        opt.fHigh = sr / 2;
        opt.fLow = -1;
        mF0->setFreqParams(opt.fHigh, opt.f0Min, opt.f0Max, -1);
    }
    // Cannot push f0Max down to f0Min: fHigh was checked to lie above f0Min in init, and if it was
    // lowered above, it equals half the sample rate, which f0Min is below.
    if (opt.f0Max > opt.fHigh) {
        opt.f0Max = opt.fHigh;
        opt.fLow = -1;
        mF0->setFreqParams(opt.fHigh, opt.f0Min, opt.f0Max, -1);
    }
    // The histogram has fHigh × subdivision / f0Min bands of N / 4 cells: refuse what cannot be
    // held (a tiny lowest f0 or a subdivision of 0 or less).
    const double bands = opt.fHigh * mSubDiv / opt.f0Min + 0.5;
    // With fHigh 4000, subdivision 5 and f0Min 0.01 there would be about two million bands, more
    // than the 2^20 allowed. The second limit bounds bands times cells, so a large transform
    // lowers the number of bands accepted.
    if (!(mSubDiv > 0) || !(bands < double(1 << 20)) || bands * (fftSize / 4 + 1) > double(1 << 26))
        MessageDie(LookupMessage("analyse-f0:histotoobig"), opt.f0Min, mSubDiv);
    // The sample rate and transform size go in before the initialisation is completed and the
    // arrays are adjusted.
    mF0->setSRateParam(sr);
    mF0->setFFTSizeParam(fftSize, fftSize / 2 + 1);
    mF0->completeInitialisations();
    mF0->adjustArrays();
    if (mConfRater) mConfRater->connect(m, input);
}

// Factor that convert applies to the square root of the estimator's ampl_reelle. Without spectrum
// normalisation it includes the scale from the analysis frame's header, so fct_connect must have
// set mAnaFrame.
float analyseurf0::amplitudeGain() const {
    if (module->specNorm()) return 2.0f;
    return 2.0f * mAnaFrame->fhead.mAmpScale;
}

// Runs the STFT into mAnaFrame, estimates f0 there and writes records of four floats to out's
// header. Presmoothing, rating and post-smoothing then work on that header in turn, and each may
// change the status. Smoothing delays the output, so a frame may give ISSKIP first and its record
// may leave during a later call.
int analyseurf0::run_analysis(DataFrame* in, DataFrame* out) {
    using Op = struct_resultats_op;
    // 1. The analysis frame takes the header the module copied into out.
    static_cast<FrameHeaderBase&>(mAnaFrame->fhead) = static_cast<const FrameHeaderBase&>(out->fhead);
    if (mAnaFrame->fhead.mHasExt && out->fhead.mHasExt)
        static_cast<FrameHeaderExt&>(mAnaFrame->fhead) = static_cast<const FrameHeaderExt&>(out->fhead);
    if (!out->fhead.mHasExt) out->fhead.throwError("analyseurf0::run_analysis", "cannot retrieve extended header info\n");
    // Starts without records, so a call that yields no frame does not repeat those of the previous
    // one.
    out->fhead.mvEnvCoefs.clear();
    out->fhead.mEnvCoefKind = 6;
    // 2. The untransposed signal is analysed.
    if (in) {
        // This changes the caller's input frame, not a copy.
        for (double& f : in->fhead.mvTransp) f = 1.0;
        in->fhead.mEnvTransp = 1.0;
    }
    // 3. The STFT.
    int st = Fft::run_analysis(in, mAnaFrame);
    // These three statuses mean that a frame came out, be it silent; only then is a record made or
    // queued.
    const bool produced = st == ISZERO || st == ISACTIV || st == ISLOOP;
    const float g = amplitudeGain();
    auto convert = [&](const ZorvoF0::struct_resultats& r) {
        return Op{r.f0, r.score, std::sqrt(r.ampl_reelle) * g, r.coeff_bon_pitch};
    };
    // 4. Estimation.
    int sel = 0;
    if (st == ISACTIV || st == ISLOOP) {
        // The estimator gets a copy through a non-const pointer, so whatever it does to the values
        // leaves mAnaFrame untouched. The cast requires struct_fft to match the layout of the
        // spectrum data.
        mSpectrum = mAnaFrame->mBD;
        mF0->f0_sur_un_spectre(0.0, reinterpret_cast<ZorvoF0::struct_fft*>(mSpectrum.data()), mResults, mResults2);
        if (mNumF0 == 1 && mF0->getUseHistoFlag()) {
            // Picks the row with the highest score. The comparisons are strict, so on a tie the
            // lower row stays selected.
            if (mResults[1][0].score > mResults[0][0].score) sel = 1;
            if (mResults[2][0].score > mResults[sel][0].score) sel = 2;
        }
    } else if (st == ISZERO) {
        // Silence skips the estimator, so the rows must be zeroed or the previous frame's results
        // would go out again.
        for (int r = 0; r < mNumF0; ++r) mResults[r][0] = ZorvoF0::struct_resultats{};
    }
    if (mSmoothLen >= 2 && produced) mPreQueue.push(convert(mResults[sel][0]), mAnaFrame->fhead.mInTime);

    auto emit = [&](const Op& r) {
        out->fhead.mvEnvCoefs.push_back(r.f0);
        out->fhead.mvEnvCoefs.push_back(r.score);
        out->fhead.mvEnvCoefs.push_back(r.ampl);
        out->fhead.mvEnvCoefs.push_back(r.conf);
    };
    if (mSmoothLen < 2) {
        // 5. Without presmoothing.
        if (produced) {
            out->fhead.mInTime = mAnaFrame->fhead.mInTime;
            if (mNumF0 == 1) {
                emit(convert(mResults[sel][0]));
            } else if (mF0->getUseHistoFlag()) {
                int order[kF0ScoreRows] = {0, 1, 2};
                // Ranks the rows by falling score: scores 0.2, 0.9, 0.5 give the order 1, 2, 0,
                // and with two candidates rows 1 and 2 are written. The scan's results below are
                // taken in row order instead.
                std::stable_sort(order, order + kF0ScoreRows,
                                 [&](int a, int b) { return mResults[a][0].score > mResults[b][0].score; });
                for (int i = 0; i < mNumF0; ++i) emit(convert(mResults[order[i]][0]));
            } else {
                for (int i = 0; i < mNumF0; ++i) emit(convert(mResults[i][0]));
            }
        }
    } else if (st != ISSYNC) {
        // 6. Presmoothing: the weighted median around the centre.
        SmoothQueue& q = mPreQueue;
        const int L = mSmoothLen, h = L / 2;
        const int queued = q.centre < 0 ? 0 : q.before + q.after + 1;
        // With L = 5 the first four frames are skipped. The fifth releases the record of the
        // first, so output runs four frames behind input. At the end of input the queue no longer
        // fills up, so this wait must not apply.
        if (st != ISEOF && queued < L) {
            st = ISSKIP;
        } else {
            // One record, all zeros until the centre has h entries after it.
            emit(Op{});
            if (q.centre >= 0 && q.after >= h) {
                while (q.before > h) q.dropFront();
                mPreWork.clear();
                // The window reaches h entries past the centre and is shorter at the start of the
                // stream. For L = 5 the first centre sees entries 0 to 2, the next 0 to 3, and the
                // third the full five.
                const int last = std::min(static_cast<int>(q.entries.size()), q.centre + h + 1);
                for (int i = 0; i < last; ++i) {
                    const SmoothQueue::Entry& e = q.entries[static_cast<std::size_t>(i)];
                    // Weighted smoothing counts each entry by its amplitude; equal weights give
                    // the plain median. For f0 values 100, 101, 202, 100, 99 the sorted middle is
                    // 100, and the stray 202 has no effect on the value.
                    mPreWork.emplace_back(e.r, mSmoothWeighted ? e.r.ampl : 1.0f);
                }
                std::stable_sort(mPreWork.begin(), mPreWork.end(),
                                 [](const auto& a, const auto& b) { return a.first.f0 < b.first.f0; });
                mWeights.clear();
                for (const auto& e : mPreWork) mWeights.push_back(e.second);
                const double centreTime = q.entries[static_cast<std::size_t>(q.centre)].time;
                Op result{};
                try {
                    std::size_t i = 0, pi = 0;
                    float a = 0, b = 0;
                    f0WeightedMedianWeights(mWeights, i, pi, a, b);
                    const Op& x = mPreWork[i].first;
                    const Op& y = mPreWork[pi].first;
                    // All four fields are mixed with the same factors, so score, amplitude and
                    // confidence belong to the frames that supplied the median f0, not to the
                    // centre frame.
                    result = Op{b * x.f0 + a * y.f0, b * x.score + a * y.score, b * x.ampl + a * y.ampl,
                                b * x.conf + a * y.conf};
                } catch (const zorevi::error&) {
                    ComplexWarning("analysef0::wmedian::weights are zero at position %f\n", centreTime);
                }
                // Replaces the zero record written above, so that exactly one record remains.
                out->fhead.mvEnvCoefs.clear();
                emit(result);
                // Stamps the record with the centre's time, not that of the newest frame, which
                // cancels the smoothing delay.
                out->fhead.mInTime = centreTime;
                if (q.centre + 1 < static_cast<int>(q.entries.size())) {
                    ++q.centre;
                    ++q.before;
                    --q.after;
                }
                if (st == ISEOF) {
                    // While entries remain after the centre, the end of input is reported as an
                    // active frame, so this record counts as output.
                    if (q.after != 0) st = ISACTIV;
                } else if (st != ISLOOP) {
                    st = ISACTIV;
                }
            }
        }
    }
    // 7. Rating.
    if (mConfRater) st = mConfRater->run(in, out, st);
    // 8. Post-smoothing.
    if (mConfSmoothLen >= 2) {
        SmoothQueue& q = mPostQueue;
        const int h = mConfSmoothLen / 2;
        // Takes in the first record only. It is queued after rating, so its fourth value is the
        // confidence compared with the threshold below.
        if ((st == ISZERO || st == ISACTIV || st == ISLOOP) && out->fhead.mvEnvCoefs.size() >= 4) {
            const float* v = out->fhead.mvEnvCoefs.data();
            q.push(Op{v[0], v[1], v[2], v[3]}, out->fhead.mInTime);
        }
        // Half a window of look-ahead is enough here: with length 5 the third record releases the
        // first. At the end of input the centre is processed with whatever follows it.
        if (st != ISEOF && q.after < h) return ISSKIP;
        // Every entry has had its record: the end of input passes.
        if (q.centre < 0 || q.centre >= static_cast<int>(q.entries.size())) return st;
        while (q.before > h) q.dropFront();
        mPostWork.clear();
        const int last = std::min(static_cast<int>(q.entries.size()), q.centre + h + 1);
        for (int i = 0; i < last; ++i)
            mPostWork.emplace_back(q.entries[static_cast<std::size_t>(i)].r.f0,
                                   q.entries[static_cast<std::size_t>(i)].r.ampl);
        std::stable_sort(mPostWork.begin(), mPostWork.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
        const auto& c = q.entries[static_cast<std::size_t>(q.centre)];
        // Unlike presmoothing, this stage replaces f0 alone and keeps the centre's own score,
        // amplitude and confidence.
        Op result{0, c.r.score, c.r.ampl, c.r.conf};
        // A centre rated below the threshold goes out with f0 0, while a confidence equal to the
        // threshold passes. Its f0 still takes part in its neighbours' medians, since the test
        // looks at the centre alone.
        if (!(mConfThresh > c.r.conf)) {
            std::vector<float>& w = mWeights;
            w.clear();
            for (const auto& e : mPostWork) w.push_back(e.second);
            try {
                std::size_t i = 0, pi = 0;
                float a = 0, b = 0;
                f0WeightedMedianWeights(w, i, pi, a, b);
                result.f0 = b * mPostWork[i].first + a * mPostWork[pi].first;
            } catch (const zorevi::error&) {
                ComplexWarning("analysef0::wmedian::weights are zero at position %f\n", c.time);
                // With no amplitude anywhere in the window there is no median, so the whole record
                // becomes zero.
                result = Op{};
            }
        }
        out->fhead.mvEnvCoefs.clear();
        emit(result);
        out->fhead.mInTime = c.time;
        // The centre moves on, past the last entry too, so that the queue drains completely at
        // the end of input: the last record goes out, the call after it ends the stream.
        ++q.centre;
        ++q.before;
        // During the final drain no entries are added, so the count must stop at zero.
        if (q.after > 0) --q.after;
        // Turns the end of input into an active status, since a record was written. Only a call
        // that finds the centre past the last entry passes the end on.
        if (st != ISLOOP) st = ISACTIV;
    } else if ((st == ISZERO || st == ISACTIV || st == ISLOOP) && out->fhead.mvEnvCoefs.size() == 4) {
        // Without post-smoothing the threshold is applied directly, and only to a single record;
        // several candidates go out unfiltered.
        if (mConfThresh > out->fhead.mvEnvCoefs[3]) out->fhead.mvEnvCoefs[0] = 0;
    }
    return st;
}

// Frequencies are read back from the estimator, not from opt, so the printout shows the values it
// holds, including limits lowered by fct_connect.
void analyseurf0::fct_print(Module_Analyseur* m) {
    Fft::fct_print(m);
    ComplexMessage("\n%s\n", LookupMessage("analyse-f0:moduletype"));
    auto onOff = [](bool b) { return LookupMessage(b ? "general:on" : "general:off"); };
    ComplexParamMess(LookupMessage("analyse-f0:f0min"), mF0->getF0Min());
    ComplexParamMess(LookupMessage("analyse-f0:f0max"), mF0->getF0Max());
    ComplexParamMess(LookupMessage("analyse-f0:Fmax"), mF0->getF0AnaMax());
    ComplexParamMess(LookupMessage("analyse-f0:normthres"), mF0->getAmpThreshParam());
    ComplexParamMess(LookupMessage("analyse-f0:Smooth"), mSmoothLen);
    ComplexParamMess(LookupMessage("analyse-f0:SmoothWithWeights"), mSmoothWeighted);
    ComplexParamMess(LookupMessage("analyse-f0:PostSmooth"), mConfSmoothLen);
    ComplexParamMess(LookupMessage("analyse-f0:freqcount"), mNumF0);
    ComplexParamMess(LookupMessage("analyse-f0:usehisto"), onOff(mF0->getUseHistoFlag()));
    if (!mF0->getUseHistoFlag()) {
        if (mF0->getIsDIP()) {
            ComplexParamMess(LookupMessage("analyse-f0:dip"));
            ComplexParamMess(LookupMessage("analyse-f0:wfexp"), mF0->getPrimesWeightExp());
            ComplexParamMess(LookupMessage("analyse-f0:iprimes_weight"), mF0->getIPrimesWeight());
            ComplexParamMess(LookupMessage("analyse-f0:diff_stat_weight"), mF0->getDiffStatWeight());
        } else {
            ComplexParamMess(LookupMessage("analyse-f0:specma"), mF0->getSpecMatchWeight());
            ComplexParamMess(LookupMessage("analyse-f0:envwei"), mF0->getEnvDifWeight());
            ComplexParamMess(LookupMessage("analyse-f0:cgnorm"), mF0->getCentroidPosNorm());
        }
        if (mF0->getUsePeakSalience()) {
            ComplexParamMess(LookupMessage("analyse-f0:use_peak_salience"));
            ComplexParamMess(LookupMessage("analyse-f0:erb_freq_ctrl"), mF0->getPrimesErbFreqCtrl());
        }
    }
    ComplexParamMess(LookupMessage("analyse-f0:confidence"), onOff(mConfRater != nullptr));
    if (mConfRater) {
        ComplexParamMess(LookupMessage("analyse-f0:windowfactor"), mConfRater->mWindowFactor);
        ComplexParamMess(LookupMessage("analyse-f0:quantstep"), static_cast<double>(mConfRater->mQuantStep));
        ComplexParamMess(LookupMessage("analyse-f0:demodulate"), onOff(mConfRater->mDemodulate));
        if (mConfRater->mDemodulate) ComplexParamMess(LookupMessage("analyse-f0:partialnum"), mConfRater->mPartialNum);
    }
}

void analyseurf0::reset() {
    if (mConfRater) mConfRater->reset();
    mNumF0 = 1;
    // Both queues must be emptied, or frames from before the reset would enter the first medians
    // after it and go out with their old times.
    mPreQueue.clear();
    mPostQueue.clear();
    Fft::reset();
}

// Builds the module first, since the algorithm's constructor needs it as owner, then attaches the
// algorithm and initialises it.
Module* new_f0(Globals* g, ParametresAnalyseur* a, int channel, int track) {
    Module_Analyseur* m = new_analyseur(a, g, channel, track, eF0);
    analyseurf0* f0 = nullptr;
    try {
        f0 = new analyseurf0(m, channel);
    } catch (const std::bad_alloc& e) {
        delete m;
        MessageDie(LookupMessage("analyse:modallocerror"), "new_f0", e.what());
    }
    m->mName = "f0 analysis module";
    m->runName = "run_f0";
    m->mSex = kRoleHetero;
    // Attached before init, so a failing init is handled by deleting m alone, which relies on the
    // module's destructor to release f0.
    m->algorithm = f0;
    try {
        f0->init(a);
    } catch (...) {
        delete m;
        throw;
    }
    return m;
}

const char* version_f0() { return "analyse-f0 2.99.122"; }
