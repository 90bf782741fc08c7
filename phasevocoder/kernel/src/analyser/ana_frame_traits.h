#pragma once
// What the envelope stage reads of an analysis frame beyond the analysis part of the frame: its
// transient marker, its transient bins, and where it keeps the phases and frequencies from before
// the envelope correction.

#include "analyser/ana_frame.h"

struct AnaFrameTraits {
    // The frame represents the attack of a transient.
    static bool strongAttackCandidate(const AnaFrame& f) { return f.transOnset; }
    // 1 for a bin of the frame's transient, else 0.
    static float transientWeight(const AnaFrame& f, int k) {
        return k < f.transBins.size() && f.transBins[k] != 0 ? 1.0f : 0.0f;
    }
    // Copies the phases (read with their stride) and the bin frequencies (with their orientation).
    static void keepOriginals(AnaFrame& f) {
        const int n = f.mPha.size();
        f.mOriPha.resize(n);
        for (int k = 0; k < n; ++k) f.mOriPha[k] = f.mPha[k];
        f.mOriFreq = f.mFre;
    }
};
