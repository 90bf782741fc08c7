/*
 * Copies, clears and checks the per-frame transient, reassignment and saved-spectrum state that
 * the analyser adds to an analysis frame. Copying runs through assignTo, which both copy
 * constructors share and which chooses a full copy or a reset from the source's class tag. The
 * transient methods work on the candidates in transBins and the mask in mTransMask: the mask comes
 * from the candidates or from a given mask, and extendTransient widens it to whole peak regions.
 * That widening reads mPeakBins and mRegionBounds2, so both must be filled in before it.
 */
#include "analyser/ana_frame.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tmx/exceptions.h"
#include "tmx/messages.h"

AnaFrame::AnaFrame(const FloatAllocator& a) : DataFrameAna(a) { mFrameClass = eFrameAnaFrame; }

AnaFrame::AnaFrame(int n, int code, bool, const FloatAllocator& a) : DataFrameAna(n, code, a) {
    mFrameClass = eFrameAnaFrame;
}

AnaFrame::AnaFrame(const AnaFrame& f) : DataFrameAna(FloatAllocator()) {
    mFrameClass = eFrameAnaFrame;
    assignTo(f);
}

// The tag in mFrameClass, not the static type, decides what is copied, so an AnaFrame passed as a
// DataFrame still brings its transient state along.
AnaFrame::AnaFrame(const DataFrame& f) : DataFrameAna(FloatAllocator()) {
    mFrameClass = eFrameAnaFrame;
    assignTo(f);
}

AnaFrame::~AnaFrame() = default;

AnaFrame* AnaFrame::clone() const { return new AnaFrame(*this); }

AnaFrame& AnaFrame::assignTo(const DataFrame& source) {
    if (&source == this) return *this;
    DataFrameAna::assignTo(source);
    // The class never changes: a thread junction taking from this frame's writer reads it
    // without the writer's thread, so it is not rewritten.
    if (mFrameClass != eFrameAnaFrame) mFrameClass = eFrameAnaFrame;
    // The static_cast below is valid only for a source with this tag. Another kind of frame has no
    // such fields, so the target's own are reset instead.
    if (source.mFrameClass != eFrameAnaFrame) {
        clearAnaFrame();
        return *this;
    }
    const auto& s = static_cast<const AnaFrame&>(source);
    if (s.reassTimeReady) {
        initReassT(!s.reassTimeSq.empty());
        reassTime = s.reassTime;
        if (!s.reassTimeSq.empty()) reassTimeSq = s.reassTimeSq;
    } else if (reassTimeReady) {
        reassTime.clear();
        reassTimeSq.clear();
        reassTimeReady = false;
    }
    if (s.reassFreqReady) {
        reassFreq = s.reassFreq;
        reassFreqReady = true;
    } else if (reassFreqReady) {
        reassFreq.clear();
        reassFreqReady = false;
    }
    // vufFreq, vufAux, harmTransBins, transRefAmp and transMaxAmp are not copied, so a target
    // already in use keeps its own values on this path. extendState carries the two amplitudes
    // over.
    transBinsStrong = s.transBinsStrong;
    transBins = s.transBins;
    specNorm = s.specNorm;
    transAttack = s.transAttack;
    transOnset = s.transOnset;
    transRestart = s.transRestart;
    transHold = s.transHold;
    transCode = s.transCode;
    savedFreq = s.savedFreq;
    savedPhase = s.savedPhase;
    savedAmp = s.savedAmp;
    savedCplx = s.savedCplx;
    savedClass = s.savedClass;
    mOriPha = s.mOriPha;
    mOriFreq = s.mOriFreq;
    transStartTime = s.transStartTime;
    transRefTime = s.transRefTime;
    transEndTime = s.transEndTime;
    return *this;
}

void AnaFrame::clearAnaFrame() {
    transRefAmp = 0;
    transMaxAmp = 0;
    transStartTime = 0;
    transEndTime = kNoTime;
    transRefTime = -kNoTime;
    // Filled rather than emptied, because resetTransient and transMaskFromCandidates take the
    // length of mTransMask from transBins.
    transBinsStrong.fill(0);
    transBins.fill(0);
    specNorm = transAttack = transOnset = transRestart = transHold = false;
    transCode = 0;
    savedAmp.clear();
    savedCplx.clear();
    savedFreq.clear();
    savedPhase.clear();
    savedClass.clear();
    mOriPha.clear();
    mOriFreq.clear();
}

void AnaFrame::clearData() { clearDataKeeping(false, false); }

void AnaFrame::clearDataKeeping(bool keepBuffer, bool keepFrequencies) {
    // The qualified name is needed: this method hides the base one, and an unqualified call would
    // recurse.
    DataFrame::clearDataKeeping(keepBuffer, keepFrequencies);
    clearDataAna();
    clearAnaFrame();
}

// The ready flag fixes the length of reassTime at the first call, yet a later call can still add
// reassTimeSq. With 18 values both get 9 entries; with 0 or 1 they stay empty although the flag is
// set.
void AnaFrame::initReassT(bool withSq) {
    const int n = mBD.size();
    if (!reassTimeReady) {
        reassTime.resize(n / 2);
        reassTimeReady = true;
    }
    if (withSq && reassTimeSq.empty() && n >= 2) reassTimeSq.resize(n / 2);
}

void AnaFrame::checkTransEncoding(const char*, const Range<int>& band) const {
    if (mTransMask.empty()) return;
    const int n = band.last - band.first + 1;
    if (n <= 0) return;
    int c = 0;
    for (int i = band.first; i <= band.last; ++i) c += mTransMask[i] ? 1 : 0;
    const float eps = 1.1920929e-07f;
    // The share must be 0 or 1 within rounding. One bin set out of 5 gives 0.2, which lies between
    // the two limits and throws.
    const float share = static_cast<float>(c) / static_cast<float>(n);
    if (share > eps && share < 1.0f - static_cast<float>(n) * eps)
        throw tmx_2_99_122::InternalError("checkTransEncoding::ende\n", -1);
}

void AnaFrame::checkTransEncoding(const char* label) const {
    if (mTransMask.empty()) return;
    // Region j runs from its bound to the bin before the next one: bounds 0, 4, 9 give bins 0 to 3
    // and 4 to 8.
    for (int j = 0; j < mPeakBins.size() && j + 1 < mRegionBounds2.size(); ++j)
        checkTransEncoding(label, Range<int>{mRegionBounds2[j], mRegionBounds2[j + 1] - 1});
}

void AnaFrame::check_phase_coding(const char* label, const Vec<std::int8_t>& codes, const Vec<zorevi::BoolEl>& mask) {
    bool masked = false, centre = false, negativeRun = false;
    for (int i = 0; i < codes.size(); ++i) {
        if (!mask.empty() && i < mask.size() && mask[i]) {
            masked = true;
            centre = negativeRun = false;
            continue;
        }
        const int c = codes[i];
        if (c >= 0) {
            centre = c == 0;
            // A negative code is accepted after a masked bin, a 0 or another accepted negative
            // code. Thus 2, 1, 0, -1 passes, while 2, 1, -1 ends at index 2.
            negativeRun = false;
        } else if (masked || centre || negativeRun) {
            negativeRun = true;
            centre = false;
        } else {
            std::fprintf(stderr, "Coding error center missing: %d %s \n", i, label ? label : "");
            MessageDie("%s", "Test analyse-fft phaseSync");
        }
        masked = false;
    }
}

void AnaFrame::extendTransient(const Vec<zorevi::BoolEl>& mask, bool merge, bool) {
    if (merge) {
        if (&mask == &mTransMask) {
            for (int k = 0; k < mask.size() && k < transBins.size(); ++k)
                if (transBins[k]) mTransMask[k] = true;
        }
        // mask may be mTransMask itself: the resize then changes nothing, and each element is read
        // before it is written.
        mTransMask.resize(mask.size());
        for (int k = 0; k < mask.size(); ++k)
            mTransMask[k] = static_cast<bool>(mask[k]) || (k < transBins.size() && transBins[k] != 0);
    } else if (&mask != &mTransMask) {
        mTransMask = mask;
    }
    const auto& minima = mRegionBounds2;
    const int n = mTransMask.size();
    for (int i = 0; i < mPeakBins.size() && i + 1 < minima.size(); ++i) {
        const int peak = mPeakBins[i];
        if (peak < 0 || peak >= n || !mTransMask[peak]) continue;
        // The range is stretched to hold the peak bin and cut to the mask. Bounds 4 and 9 with the
        // peak at 6 set bins 4 to 8. A region whose peak bin is not set is left as it is.
        const int from = std::max(0, std::min(minima[i], peak));
        const int to = std::min(n - 1, std::max(peak, minima[i + 1] - 1));
        for (int k = from; k <= to; ++k) mTransMask[k] = true;
    }
}

void AnaFrame::extendState(const AnaFrame& other, const Range<int>& band, bool merge, bool) {
    transAttack = other.transAttack;
    transOnset = other.transOnset;
    transHold = other.transHold;
    transRestart = other.transRestart;
    transCode = other.transCode;
    transStartTime = other.transStartTime;
    transEndTime = other.transEndTime;
    transRefTime = other.transRefTime;
    transMaxAmp = other.transMaxAmp;
    transRefAmp = other.transRefAmp;
    // The mask comes from other, but the candidates, peaks and region bounds used to widen it are
    // this frame's.
    if (&other != this) extendTransient(other.mTransMask, merge);
    if (band.last < band.first)
        throw tmx_2_99_122::InternalError("extendState", "transDetBand not allowed to be empty\n", -1);
    // Stored amplitudes are multiplied by the frame's scale before the comparison. With a scale of
    // 0.5 and a largest bin of 1.0, a carried 0.7 stays; without transient bins in the band, m is
    // 0 and the carried value stays too.
    const float g = fhead.mAmpScale;
    float m = 0;
    for (int k = band.first; k <= band.last && k < mTransMask.size() && k < mAmp.size(); ++k)
        if (mTransMask[k]) m = std::max(m, std::fabs(mAmp[k]));
    transMaxAmp = std::max(transMaxAmp, g * m);
}

// Unlike clearAnaFrame, this keeps the candidates and the saved copies.
void AnaFrame::resetTransient() {
    transStartTime = 0;
    transAttack = transOnset = transHold = transRestart = false;
    transCode = 0;
    transEndTime = kNoTime;
    transRefTime = -kNoTime;
    mTransMask.resize(transBins.size());
    mTransMask.fill(false);
    transRefAmp = transMaxAmp = 0;
}

void AnaFrame::transMaskFromCandidates() {
    mTransMask.resize(transBins.size());
    for (int k = 0; k < transBins.size(); ++k) mTransMask[k] = transBins[k] != 0;
}
