// Transient hand-over: of the transient frames that lie closer to each other than the minimum
// offset, only the dominant one is kept; the attacks that led to the dropped ones are cleared;
// every kept transient writes its record (start and end relative to the frame, strength, largest
// amplitude) into its frame header; and frames are released to the later stages once the
// selection delay has passed. One analysis at a time, or the analyses of all channels slot by
// slot so that every channel keeps or drops a transient together. Runs on the analyser's thread.
#include <algorithm>
#include <cmath>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "tmx/exceptions.h"

namespace {

constexpr double kHandEps = 2.220446049250313e-16;  // 2^-52

double handVtime(const AnaFrame* f) { return f->fhead.mSegEndTime; }
bool handIsTransient(const AnaFrame* f) { return f->transOnset || f->transRestart; }

// Whether the transient frame d beats the frame u (mode: the dominance bits of "-td_evstre").
bool handBeats(const AnaFrame* d, const AnaFrame* u, int mode) {
    if (!handIsTransient(d)) return false;
    if (u->transRestart) return !d->transRestart || handVtime(d) > handVtime(u);
    if (!u->transOnset) return false;
    if (d->transRestart) return false;
    const bool silence = d->transCode != 0 || u->transCode != 0;
    if ((mode & 32) || !silence) {
        if ((mode & 24) == 16) return d->transRefAmp * d->transMaxAmp > u->transRefAmp * u->transMaxAmp;
        if ((mode & 24) == 8) return d->transMaxAmp > u->transMaxAmp;
        return d->transRefAmp > u->transRefAmp;
    }
    return d->transMaxAmp > u->transMaxAmp;
}

// The record of a kept transient (coefficient kind 1, read by the data output channel) ...
void handRecord(AnaFrame* f, double start, double end, float s, float a) {
    f->fhead.mEnvCoefKind = 1;
    auto& info = f->fhead.mvEnvCoefs;
    const double vt = handVtime(f);
    info.resize(4);
    info[0] = static_cast<float>(start - vt);
    info[1] = static_cast<float>(end - vt);
    info[2] = s;
    info[3] = a;
}

// ... and the empty record of any other frame.
void handNoRecord(AnaFrame* f) {
    f->fhead.mEnvCoefKind = 1;
    f->fhead.mvEnvCoefs.clear();
}

// Clears the attack that led to a dropped marker at u, back to the frame that marks the previous
// transient or to the released position.
void handClearAttack(Fft::Position u, Fft::Position released, Fft::Position begin) {
    Fft::Position q = u;
    while (q != released && q != begin) {
        --q;
        AnaFrame* f = *q;
        if (!f->transAttack && !f->transHold) return;
        f->transAttack = f->transHold = false;
        if (f->transOnset) return;
    }
}

}  // namespace

void Fft::levelThresholds(AnaFrame* f, float& minRel, float& minAmp) {
    minRel = minAmp = 0;
    if (!(globals()->extraDelay > 0)) return;
    if (tdMinRelLevGiven) minRel = tdMinRelLev(f->fhead.mInTime, f->fhead.mvRtParams);
    if (tdMinAmpLevelGiven) minAmp = tdMinAmpLevel(f->fhead.mInTime, f->fhead.mvRtParams);
}

bool Fft::qualifies(AnaFrame* f, float minRel, float minAmp) const {
    return minRel <= f->transRefAmp && minAmp <= f->transMaxAmp;
}

void Fft::releaseHandedOver(double lastVtime, bool eofPassed) {
    const double D = globals()->extraDelay;
    Position& released = stageIter[kCurrTransEnd];
    const Position handed = stageIter[kCurrTrans];
    for (int i = 0; i < 2 && released != handed && released != endPos(); ++i) {
        if (!(D < kHandEps || eofPassed) && !(lastVtime - D - handVtime(*released) > kHandEps)) break;
        ++released;
    }
}

Fft::Position Fft::afpMoveCurrFrameTransDet() {
    Position& handed = stageIter[kCurrTrans];
    Position& released = stageIter[kCurrTransEnd];
    const Position decided = stageIter[kTransDetectCopy];
    if (!detectTrans) {
        handed = released = decided;
        return decided;
    }
    const double m = std::max(0.0f, tdMinOffset);
    const int mode = trEvalStrength;
    bool eofPassed = false;
    const bool bounded = decided != endPos() && !(*decided)->fhead.mEndOfStream;
    while (handed != decided && handed != endPos()) {
        AnaFrame* u = *handed;
        if (u->fhead.mEndOfStream) {
            eofPassed = true;
            ++handed;
            continue;
        }
        const double vt = handVtime(u);
        if (bounded && handVtime(*decided) - m - vt < kHandEps) break;
        float minRel, minAmp;
        levelThresholds(u, minRel, minAmp);
        if (handIsTransient(u)) {
            bool keep = qualifies(u, minRel, minAmp);
            for (Position d = released; keep && d != decided; ++d) {
                AnaFrame* D = *d;
                if (D == u || D->fhead.mEndOfStream) continue;
                const double t = handVtime(D);
                if (t < vt - m - kHandEps || t >= vt + m + kHandEps) continue;
                if (qualifies(D, minRel, minAmp) && handBeats(D, u, mode)) keep = false;
            }
            if (!keep) {
                const bool restart = u->transRestart;
                u->transOnset = u->transRestart = false;
                if (!restart) handClearAttack(handed, released, frameQueue.begin());
            }
        }
        if (handIsTransient(u)) handRecord(u, u->transStartTime, u->transEndTime, u->transRefAmp, u->transMaxAmp);
        else handNoRecord(u);
        ++handed;
    }
    double last = -kNoTime;
    if (handed != frameQueue.begin()) {
        const AnaFrame* newest = *std::prev(handed);
        last = handVtime(newest);
        // Once the end has been handed over, every frame goes (the selection delay has no end).
        eofPassed = eofPassed || newest->fhead.mEndOfStream;
    }
    releaseHandedOver(last, eofPassed);
    return released;
}

void moveSyncFrameTransDet(std::vector<Fft*>& analyses) {
    if (analyses.empty()) return;
    Fft* lead = analyses.front();
    using P = Fft::Position;
    P& handed0 = lead->stageIter[Fft::kCurrTrans];
    const P decided0 = lead->stageIter[Fft::kTransDetectCopy];
    const double m = std::max(0.0f, lead->tdMinOffset);
    const int mode = lead->trEvalStrength;
    const bool bounded = decided0 != lead->frameQueue.end() && !(*decided0)->fhead.mEndOfStream;
    bool eofPassed = false;
    double lastVtime = -Fft::kNoTime;
    auto neighbourhood = [&](Fft* a, AnaFrame* e, float minRel, float minAmp, AnaFrame*& competitor) {
        const double vt = handVtime(e);
        for (P d = a->stageIter[Fft::kCurrTransEnd]; d != a->stageIter[Fft::kTransDetectCopy] && d != a->frameQueue.end();
             ++d) {
            AnaFrame* D = *d;
            if (D == e || D->fhead.mEndOfStream) continue;
            const double t = handVtime(D);
            if (t < vt - m - kHandEps || t >= vt + m + kHandEps) continue;
            if (!a->qualifies(D, minRel, minAmp)) continue;
            if (!competitor || (handIsTransient(D) && handBeats(D, competitor, mode))) competitor = D;
        }
    };
    while (handed0 != decided0 && handed0 != lead->frameQueue.end()) {
        AnaFrame* q0 = *handed0;
        if (q0->fhead.mEndOfStream) {
            eofPassed = true;
        } else {
            const double vt = handVtime(q0);
            if (bounded && handVtime(*decided0) - m - vt < kHandEps) break;
            lastVtime = vt;
            float minRel, minAmp;
            lead->levelThresholds(q0, minRel, minAmp);
            bool decision = false;
            double slotStart = Fft::kNoTime, slotEnd = -Fft::kNoTime;
            if (handIsTransient(q0)) {
                AnaFrame* competitor = nullptr;
                AnaFrame* leader = nullptr;
                for (Fft* a : analyses) {
                    AnaFrame* e = *a->stageIter[Fft::kCurrTrans];
                    if (e->transOnset) {
                        slotStart = e->transStartTime;
                        slotEnd = e->transEndTime;
                    }
                    neighbourhood(a, e, minRel, minAmp, competitor);
                    if (a->qualifies(e, minRel, minAmp) &&
                        (!leader || (handIsTransient(e) && handBeats(e, leader, mode))))
                        leader = e;
                }
                decision = leader && !(competitor && handBeats(competitor, leader, mode));
            }
            for (Fft* a : analyses) {
                P pos = a->stageIter[Fft::kCurrTrans];
                AnaFrame* e = *pos;
                if (handIsTransient(e) && !decision) {
                    const bool restart = e->transRestart;
                    e->transOnset = e->transRestart = false;
                    if (!restart) handClearAttack(pos, a->stageIter[Fft::kCurrTransEnd], a->frameQueue.begin());
                }
                if (!e->fhead.mHasExt) e->fhead.throwError("moveSyncFrameTransDet", "cannot retrieve extended header info\n");
                if (e->transOnset) handRecord(e, e->transStartTime, e->transEndTime, e->transRefAmp, e->transMaxAmp);
                else if (e->transRestart) handRecord(e, slotStart, slotEnd, 0.0f, 0.0f);
                else handNoRecord(e);
            }
        }
        for (Fft* a : analyses) {
            P& pos = a->stageIter[Fft::kCurrTrans];
            if (pos != a->frameQueue.end()) ++pos;
        }
    }
    if (lastVtime == -Fft::kNoTime && handed0 != lead->frameQueue.begin()) lastVtime = handVtime(*std::prev(handed0));
    for (Fft* a : analyses) {
        const P h = a->stageIter[Fft::kCurrTrans];
        const bool ended = h != a->frameQueue.begin() && (*std::prev(h))->fhead.mEndOfStream;
        a->releaseHandedOver(lastVtime, eofPassed || ended);
    }
}
