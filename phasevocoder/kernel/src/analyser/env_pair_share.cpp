// Envelope corrections kept for the other channel of a pair.

#include "analyser/env_pair_share.h"

#include <algorithm>

// With a depth of 0 there are no slots: nothing is published and partnerFor finds nothing.
void EnvelopePairShare::init(int bins, int depth) {
    mSlots.resize(static_cast<std::size_t>(depth));
    for (Slot& s : mSlots) {
        s.freqChange.reserve(bins);
        s.state.reserve(bins);
        s.used = false;
    }
    mBefore.reserve(bins);
    mNext = 0;
}

void EnvelopePairShare::clear() {
    for (Slot& s : mSlots) s.used = false;
    mNext = 0;
}

void EnvelopePairShare::beforeCorrection(const DataFrameAna& frame) {
    if (!mSlots.empty()) mBefore = frame.mFre;
}

void EnvelopePairShare::publish(const DataFrameAna& frame, const Values& phaseState) {
    if (mSlots.empty()) return;
    Slot& s = mSlots[mNext];
    // The slots form a ring, so the oldest entry is overwritten first.
    mNext = (mNext + 1) % mSlots.size();
    const int n = std::min(frame.mFre.size(), mBefore.size());
    s.freqChange.resize(n);
    // A bin corrected from 440 to 443 Hz stores +3, which partnerFor adds to the second channel's
    // own frequency.
    for (int k = 0; k < n; ++k) s.freqChange[k] = frame.mFre[k] - mBefore[k];
    s.state = phaseState;
    s.time = frame.fhead.mInTime;
    s.used = true;
}

const DataFrameAna* EnvelopePairShare::partnerFor(const DataFrameAna& frame, DataFrameAna& scratch,
                                                  const Values** phaseState) const {
    for (const Slot& s : mSlots) {
        // Times are compared for exact equality, so both channels must give matching frames the
        // identical time.
        if (!s.used || s.time != frame.fhead.mInTime) continue;
        scratch.fhead.mInTime = s.time;
        scratch.mFre = frame.mFre;
        const int n = std::min(scratch.mFre.size(), s.freqChange.size());
        for (int k = 0; k < n; ++k) scratch.mFre[k] += s.freqChange[k];
        *phaseState = &s.state;
        // The state pointer refers into the slot and holds until publish reuses it.
        return &scratch;
    }
    return nullptr;
}
