/*
 * Cuts analysis frames for one channel out of an interleaved ring of input samples and works out
 * how far the next frame moves. A cut first fills the frame header from the step computed last
 * time, then computes the next step from the break-point functions for dilation, transposition and
 * window length, and finally tells the feeder how many new sample frames are needed. Ring, request
 * counter and break-point functions live in Globals and are shared by the channels, so channel 0
 * does the shared setup and the last channel the shared closing work. The channels must therefore
 * run in ascending order.
 */
#include "modules/canal.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <new>

#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

ModuleID Module_Canal_Base::mCanalBaseID;
ModuleID Module_Canal::mCanalID;

namespace {

// Tolerance for comparing transposition ratios with 1: a ratio a hair below 1 through rounding
// still counts as no upward transposition.
constexpr double kEpsSReal = 1.1920928955078125e-07;  // 2^-23
// mCursors[i] is the cursor for kCursorTypes[i]. The constructor and getNextBPFTime both rely on
// this pairing, so the order may change only for both together.
constexpr BPTypeE kCursorTypes[4] = {BP_DILATION, BP_TRANSPOSITION, BP_ENV_TRANSPOSITION, BP_TRANSPOSITION_NC};

double nearest(double x) {
    return std::nearbyint(x);  // ties to even in the default rounding mode
}

// A sample whose exponent bits are all set (NaN or an infinity) becomes +0.0: one such sample
// would spread over every bin of the frame, and from there into a window's length of output and
// into the analysis and synthesis phase state.
inline std::uint32_t finiteBits(std::uint32_t b) {
    return (b & 0x7f800000u) == 0x7f800000u ? 0u : b;
}

// Copies n samples, every stride-th of src, to dst, non-finite ones as 0. Returns the OR of their
// bits without the sign: 0 when every sample is 0.0 or -0.0. No branch per sample, so the loops
// vectorise.
std::uint32_t cutRun(const float* src, std::size_t stride, float* dst, std::size_t n) {
    std::uint32_t bits = 0;
    if (stride == 1) {
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t b;
            std::memcpy(&b, src + i, sizeof b);
            b = finiteBits(b);
            std::memcpy(dst + i, &b, sizeof b);
            // The shift drops the sign bit, so -0.0 (0x80000000) adds nothing and counts as
            // silence, while any other finite value leaves at least one bit set.
            bits |= b << 1;
        }
    } else {
        // One pass: the gather and the test together.
        for (std::size_t i = 0; i < n; ++i) {
            std::uint32_t b;
            std::memcpy(&b, src + i * stride, sizeof b);
            b = finiteBits(b);
            std::memcpy(dst + i, &b, sizeof b);
            bits |= b << 1;
        }
    }
    return bits;
}

}  // namespace

// Registers one cursor per break-point function. The modulation state exists only when pitch or
// envelope modulation has a positive minimum frequency, so the rest of the class tests the pointer
// before using it.
Module_Canal::Module_Canal(Globals* g, std::int32_t channel, std::int32_t track, std::int32_t kind)
    : Module_Canal_Base(g, "module icanal num-mem", kind, channel, track) {
    for (int i = 0; i < 4; ++i) mCursors[i] = g->breakPoints[kCursorTypes[i]].addCursor();
    const Parametres& p = g->params;
    if (p.pitchModulation.freqMin > 0 || p.envModulation.freqMin > 0)
        modulation = std::make_unique<ModulationState>(p.pitchModulation, p.envModulation);
}

Module_Canal::~Module_Canal() {
    delete_horloge(clock);
}

// Compares with the network's channel count, not with the channelCount member. Work that must wait
// until the other channels have read shared state hangs on this test.
bool Module_Canal::isLastChannel() const {
    return mChannel == mGlobals->channelCount - 1;
}

// Turns a break-point value in cents into a frequency factor: 1200 gives 2, 0 gives 1 and -1200
// gives 0.5. The segment code passes false for the start of a segment and true for its end, so the
// two sides of a jump can be told apart.
double Module_Canal::factorAt(BPTypeE type, double t, bool fromLeft) {
    return std::exp2(mGlobals->breakPoints[type](t, fromLeft) / 1200.0);
}

// Folds transposition into the dilation when it is to be done by resampling: in mode 0 regardless
// of direction, in mode 1 only when the mean factor is about 1 or lower. With factors 2 and 2 the
// ratio is 0.5, so in mode 0 a dilation of 1 becomes 2; mode 1 leaves it at 1. transposition must
// not be empty. Callers multiply in the NC factor afterwards, which keeps it out of the dilation.
void Module_Canal::applyTranspositionMode(std::vector<double>& dilation, const std::vector<double>& transposition) const {
    const double tf = transposition.front();
    const double tl = transposition.back();
    const double ratio = 2.0 / (tf + tl);
    const int mode = mGlobals->analysis1.transpositionMode;
    if (mode == 0 || (mode == 1 && ratio > 1.0 - kEpsSReal))
        for (double& d : dilation) d /= ratio;
}

// Picks the prepared window length closest to target. The strict comparison lets the earlier entry
// win a tie: with 512 and 1024 listed in that order, 768 gives 512. An empty list throws.
int Module_Canal::nearestPrepared(int target) const {
    const std::vector<int>& lengths = *mGlobals->windowLengths[mTrack == 0 ? 0 : 1];
    if (lengths.empty()) throw zorevi::error("min/max_elem called for empty expression \n");
    if (lengths.size() == 1) return lengths.front();
    int best = lengths.front();
    for (int l : lengths)
        if (std::abs(l - target) < std::abs(best - target)) best = l;
    return best;
}

// The window function is in seconds. At 44100 Hz a value of 0.05 asks for 2205 samples, and with
// prepared lengths 2048 and 4096 the result is 2048. Frames therefore only take lengths that have
// been prepared.
int Module_Canal::getWindowLength(double t) {
    const double s = mGlobals->breakPoints[windowBpfType](t, true);
    const std::vector<int>& lengths = *mGlobals->windowLengths[mTrack == 0 ? 0 : 1];
    if (lengths.empty()) throw zorevi::error("min/max_elem called for empty expression \n");
    if (lengths.size() == 1) return lengths.front();
    return nearestPrepared(static_cast<int>(nearest(s * sampleRate)));
}

// Moves two positions that must stay apart: position is the centre the frame is cut around,
// analysisPosition is the unrounded running sum of hops. position has to move first, because the
// window length is looked up at the new centre. An uncentred channel has no window to look up, so
// its frame length is the displacement.
void Module_Canal::updatePosAndDis(double d, double hopSamples) {
    position += d;
    displacement = d;
    frameLength = centred() ? getWindowLength(position / sampleRate) : static_cast<std::int32_t>(nearest(d));
    analysisPosition += hopSamples;
}

// Returns the channel to its start state. It needs sampleRate, startTime, the window lengths and
// mOut to be set already, which is why the Canal_Num_Mem constructor calls it last.
void Module_Canal::reset() {
    Globals* g = mGlobals;
    const int t = mTrack == 0 ? 0 : 1;
    firstFrame = true;
    endGrace = true;
    const int w = getWindowLength(startTime);
    g->inputFrames = 0;
    g->sampleRate = sampleRate;
    endSample = kUnknownSample;
    endTime = kUnknownTime;
    frameLength = centred() ? w : 0;
    const double S = static_cast<double>(startSample);
    const int L = frameLength;
    if (centred() && centreOnStart) {
        analysisPosition = S;
        position = S + parityOffset(L);
    } else if (centred()) {
        // The first sample of the window falls on the start sample: with S = 0 and L = 1024 the
        // centre is 511.5, and the frame covers samples 0 to 1023.
        position = S + (L - 1) / 2.0;
        analysisPosition = position - parityOffset(L);
    } else {
        position = analysisPosition = S;
    }
    // The ring is shared by the channels of a track, so only channel 0 clears it. A later channel
    // doing the same would wipe the common state again.
    if (mChannel == 0) {
        // The ring holds the largest window centred on the frame; it starts as silence, so a
        // reset network never replays old samples.
        const int ringFrames = std::max(g->maxWindowLength[t], w);
        g->inputRing[t].assign(static_cast<std::size_t>(channelCount) * ringFrames, 0.0f);
        g->ringWriteIndex[t] = 0;
        g->ringLaps[t] = 0;
        const auto first = static_cast<std::int64_t>(nearest(position - (ringFrames - 1) / 2.0));
        // When the ring reaches back before sample 0, that part stays silent and only the rest is
        // requested. With 1024 ring frames and the centre at 0, first is -511.5 rounded to -512,
        // so 512 frames are requested.
        g->framesRequested[t] = first < 0 ? static_cast<std::int32_t>(ringFrames + first) : 0;
    }
    if (modulation) {
        modulation->pitch.restart();
        modulation->envelope.restart();
    }
    // The largest int means there is no previous frame, so adapt_segdisplacement does not limit
    // the first hop by an earlier frame length.
    lastFrameLength = 2147483647;
    double d = 0;
    // firstFrame is still set, so in Canal_Num_Mem this yields a displacement and hop of 0. The
    // update that follows then leaves both positions in place and only refreshes displacement and
    // frame length.
    get_depl(d);
    updatePosAndDis(d, hop);
    mOut->fhead.mEndOfStream = false;
}

// Reports the settings through the message table. The window function holds seconds, so its bounds
// are converted to samples first.
void Module_Canal::print() {
    Globals* g = mGlobals;
    ComplexParamMess(LookupMessage("ica:track"), mTrack + 1);
    const double minWindow = g->breakPoints.readBPminval(windowBpfType);
    const double maxWindow = g->breakPoints.readBPmaxval(windowBpfType);
    // A constant window has equal bounds and gets one line. A varying one gets its range and, if
    // they exist, the prepared lengths.
    if (minWindow != maxWindow) {
        ComplexParamMess(LookupMessage("ica:Mminmax"), static_cast<int>(nearest(minWindow * sampleRate)),
                         static_cast<int>(nearest(maxWindow * sampleRate)));
        if (const auto& lengths = g->windowLengths[mTrack == 0 ? 0 : 1])
            for (int length : *lengths) ComplexParamMess(LookupMessage("ica:M"), length);
    } else {
        ComplexParamMess(LookupMessage("ica:M"), static_cast<int>(nearest(maxWindow * sampleRate)));
    }
    const char* layout = channelCount == 4   ? "ocanal-son:quad"
                         : channelCount == 2 ? "ocanal-son:stereo"
                         : channelCount == 1 ? "ocanal-son:mono"
                                             : "ocanal-son:many";
    ComplexParamMess(LookupMessage("ocanal-son:nchans"), LookupMessage(layout));
    ComplexParamMess(LookupMessage("ocanal-son:packingformat"),
                     LookupMessage(samplePacking == 0 ? "ocanal-son:float" : "ocanal-son:short"), bytesPerSample * 8);
    ComplexParamMess(LookupMessage("icanal:samplerate"), sampleRate / 1000.0);
    // With an unknown total length, start, end and effective duration are left out as well.
    // Canal_Num_Mem sets the length to unknown when it is constructed.
    if (totalLength == kUnknownSample) {
        ComplexParamMess(LookupMessage("icanal:duration_unknown"));
    } else {
        ComplexParamMess(LookupMessage("icanal:duration"), static_cast<long long>(totalLength),
                         static_cast<double>(totalLength) / sampleRate);
        ComplexParamMess(LookupMessage("icanal:start"), static_cast<long long>(startSample), startTime);
        ComplexParamMess(LookupMessage("icanal:end"), static_cast<long long>(endSample), endTime);
        ComplexParamMess(LookupMessage("icanal:eduration"), static_cast<long long>(effectiveLength),
                         static_cast<double>(effectiveLength) / sampleRate);
    }
    if (oneChannel) {
        ComplexParamMess(LookupMessage("icanal:processchan"), processedChannel + 1);
        ComplexParamMess(LookupMessage(keepOthers ? "icanal:keepmultitrue" : "icanal:keepmultifalse"));
    } else {
        ComplexParamMess(LookupMessage("icanal:processall"));
    }
    const char* unset = LookupMessage("general:unset");
    ComplexParamMess(LookupMessage("icanal:f0file"), f0FileName.empty() ? unset : f0FileName.c_str());
    ComplexParamMess(LookupMessage("icanal:vuffile"), vufFileName.empty() ? unset : vufFileName.c_str());
    if (modulation) modulation->print();
}

// --- The segment displacement -------------------------------------------------------------

namespace {

// The mean of weight(factor, next factor) over the segments between the positions, weighted by
// their lengths: none without factors, single(factor) for one factor or all equal. A weight below
// the smallest normal double takes the later factor (warned once per kind of mean).
template <class Single, class PairWeight>
double meanOverSegments(const std::vector<double>& positions, const std::vector<double>& factors, double none,
                        Single single, PairWeight weight) {
    // Vectors of different length are read only up to the shorter one.
    const std::size_t n = std::min(positions.size(), factors.size());
    if (n < 2) return n == 1 ? single(factors[0]) : none;
    bool allEqual = true;
    for (std::size_t i = 1; i < n; ++i) allEqual = allEqual && factors[i] == factors[0];
    if (allEqual) return single(factors[0]);
    // Static in a template, so each kind of mean has its own flag. The atomic exchange lets
    // exactly one caller print the warning even if several threads get here together.
    static std::atomic<bool> warned{false};
    double sum = 0;
    for (std::size_t i = 1; i < n; ++i) {
        double w = weight(factors[i - 1], factors[i]);
        // Written as a negated comparison so that a NaN weight is caught too; a plain "less than"
        // would let it into the sum.
        if (!(w >= 2.2250738585072014e-308)) {
            w = factors[i];
            if (!warned.exchange(true)) ComplexWarning("extreme transposition settings deteced, output may be noisy\n");
        }
        sum += (positions[i] - positions[i - 1]) * w;
    }
    const double span = positions[n - 1] - positions[0];
    // Segments of no total length but unequal factors give the neutral value 1, which avoids a
    // division by zero.
    return std::fabs(span) > 2.220446049250313e-16 ? sum / span : 1.0;
}

}  // namespace

// Averages the reciprocal of the factor: positions 0 and 100 with factors 1 and 3 give 2 / 4 =
// 0.5. A result above 1 therefore means transposed down on average, which is what
// adapt_segdisplacement tests for.
double getMeanDilate(const std::vector<double>& positions, const std::vector<double>& factors) {
    return meanOverSegments(
        positions, factors, 1.0, [](double f) { return 1.0 / f; }, [](double a, double b) { return 2.0 / (a + b); });
}

// Length-weighted mean of the factor itself, taking it as linear within a segment: factors 1 and 3
// over one segment give 2.
double getMeanTransp(const std::vector<double>& positions, const std::vector<double>& factors) {
    return meanOverSegments(
        positions, factors, 0.0, [](double f) { return f; }, [](double a, double b) { return (a + b) / 2.0; });
}

double getMeanPC(const std::vector<double>& positions, const std::vector<double>& values) {
    return getMeanPC(std::span<const double>(positions), std::span<const double>(values));
}

// Treats values as steps, each holding from its position to the next. Positions 0, 10, 30 with
// values 1 and 4 give (10 * 1 + 20 * 4) / 30 = 3. If the span is zero or negative, the plain
// average of the values is returned.
double getMeanPC(std::span<const double> positions, std::span<const double> values) {
    if (positions.empty() || values.empty()) return 0;
    const double span = positions.back() - positions.front();
    if (span < 2.220446049250313e-16) {
        double s = 0;
        for (double v : values) s += v;
        return s / static_cast<double>(values.size());
    }
    double s = 0;
    for (std::size_t i = 1; i < positions.size() && i - 1 < values.size(); ++i)
        s += (positions[i] - positions[i - 1]) * values[i - 1];
    return s / span;
}

// Builds the next segment in automatic step mode: up to subSegments steps from time t, none meant
// to pass limit, with dilation and transposition sampled at each joint. It leaves the result in
// the seg vectors and hop, and does not move the channel. other, which may be null, is the other
// track's first channel; its window can shorten the step as well.
void Module_Canal::adapt_segdisplacement(Module_Canal* other, double t, double limit) {
    Globals* g = mGlobals;
    const double sr = sampleRate;
    const double a = g->breakPoints.readBPMinSegLen(windowBpfType, t, g->osControl.oversampling, true);
    int target = static_cast<int>(nearest(a * sr));
    if (other) {
        const double b = g->breakPoints.readBPMinSegLen(other->windowBpfType, t, g->osControl.oversampling, true);
        // The other track's wish is first rounded to a length that track has prepared, and the
        // smaller target wins, so the shared step suits the shorter of the two windows.
        target = std::min(target, other->nearestPrepared(static_cast<int>(nearest(b * sr))));
    }
    const int w = nearestPrepared(target);
    // The step is also held to the length of the frame cut last, so a window that has just grown
    // does not allow a step longer than the previous frame.
    const int maxHop = lastFrameLength >= 1 && lastFrameLength <= w ? lastFrameLength : w;

    // The modulation's bound stands in for the factor it will apply, because the actual factors
    // are only known once the step length is. Without modulation the bound is 1.
    double modulationBound = 1.0;
    if (modulation) {
        modulation->drawDue();
        modulationBound = modulation->pitchBound();
    }
    bool resampleCorrection = g->analysis1.transpositionMode == 0;
    for (int pass = 0; pass < 2; ++pass) {
        // Each pass starts the five vectors again with a single point. Otherwise the second pass
        // would append to the points of the first.
        segDilationPoints.assign(1, g->breakPoints[BP_DILATION](t, false));
        segTransposition.assign(1, factorAt(BP_TRANSPOSITION, t, false));
        segPositions.assign(1, sr * t);
        segNcTransposition.assign(1, factorAt(BP_TRANSPOSITION_NC, t, false));
        segEnvTransposition.assign(1, factorAt(BP_ENV_TRANSPOSITION, t, false));
        bool appended = false;
        for (int i = 1; i <= subSegments; ++i) {
            const double e = segPositions.back() / sr;
            // Steps stop once the limit is reached, but the last round adds one if none was added,
            // so there are always at least two points. The means and the hop below depend on that.
            if (e <= limit * (1.0 - 2.220446049250313e-16) || (i == subSegments && !appended)) {
                add_subsegdisplacement(maxHop, subSegments, limit, resampleCorrection, modulationBound);
                appended = true;
                const double u = std::min(segPositions.back() / sr, limit);
                segEnvTransposition.push_back(factorAt(BP_ENV_TRANSPOSITION, u, true));
                segNcTransposition.push_back(factorAt(BP_TRANSPOSITION_NC, u, true));
            }
        }
        // Automatic mode: a segment transposed on average down (or not at all) is done by
        // resampling, so its steps are recomputed with the resampling correction.
        if (pass == 0 && g->analysis1.transpositionMode == 1 && !resampleCorrection &&
            getMeanDilate(segPositions, segTransposition) > 1.0 - kEpsSReal) {
            // With the correction on, the shorter or longer steps follow from the resampled
            // dilation. The condition cannot hold a second time, so there is at most one repeat.
            resampleCorrection = true;
            continue;
        }
        break;
    }
    const std::size_t k = segPositions.size() - 1;
    if (modulation) {
        // The mean dilation over the segment sets the output time the modulation advances by.
        double m = segDilationPoints.front();
        if (k >= 1) {
            // The factor 2 belongs to the trapezoid rule and is moved into the span. One segment
            // of 100 samples with dilation going from 1 to 3 gives 100 * 4 / 200 = 2.
            const double span = 2.0 * (segPositions.back() - segPositions.front());
            double sum = 0;
            if (std::fabs(span) > 2.220446049250313e-16) {
                for (std::size_t i = 0; i < k; ++i)
                    sum += (segPositions[i + 1] - segPositions[i]) * (segDilationPoints[i] + segDilationPoints[i + 1]);
                m = sum / span;
            } else {
                // For a segment of zero length the weights vanish, so the joints are averaged
                // without them.
                for (std::size_t i = 0; i < k; ++i) sum += segDilationPoints[i] + segDilationPoints[i + 1];
                m = sum / (2.0 * static_cast<double>(k));
            }
        }
        modulation->adjustTransp(segPositions, sr, m, segTransposition, segEnvTransposition);
    }
    // k points apart give k dilations but k + 1 transpositions: a dilation belongs to a step, a
    // transposition to a joint.
    segDilation.resize(k);
    for (std::size_t i = 0; i < k; ++i) {
        segDilation[i] = (segDilationPoints[i] + segDilationPoints[i + 1]) / 2.0;
        // Divides by the reciprocal of the mean transposition: dilation 1 with transposition 2 at
        // both ends gives 1 / (2 / 4) = 2.
        if (resampleCorrection) segDilation[i] /= 2.0 / (segTransposition[i] + segTransposition[i + 1]);
    }
    for (std::size_t i = 0; i < segTransposition.size() && i < segNcTransposition.size(); ++i)
        segTransposition[i] *= segNcTransposition[i];
    hop = segPositions.back() - segPositions.front();
}

// Appends one step to the segment. The step length depends on the mean dilation over the step,
// which depends on where the step ends, so the end is found by iteration. It pushes to three
// vectors; the caller pushes the matching envelope and NC factors, which keeps all five equally
// long.
void Module_Canal::add_subsegdisplacement(int maxHop, int n, double limit, bool corr, double mb) {
    Globals* g = mGlobals;
    const double sr = sampleRate;
    const double p0 = segPositions.front();
    const double pe = segPositions.back();
    const double de = segDilationPoints.back();
    const double te = segTransposition.back() * mb;
    const double anaOS = g->osControl.analysisOversampling();
    const double synOS = g->osControl.synthesisOversampling(g->params.shape != 0);
    // Longest step that keeps both the analysis and the synthesis oversampling. With maxHop 1024,
    // n = 1 and both oversamplings 4, dilation 2 gives 1024 / 8 = 128, while dilation 0.5 is bound
    // by the analysis side and gives 256.
    auto lengthFor = [&](double d) { return maxHop / (n * std::max(anaOS, synOS * d)); };
    double room = sr * limit - p0;
    double o = std::min(room, lengthFor(de * (corr ? te : 1.0)));
    double dil = de;
    double tr = segTransposition.back();
    // The cap ends the search where a jump in the functions keeps the estimate from settling; the
    // last estimate is then used.
    for (int iteration = 0; iteration < 1000; ++iteration) {
        const double x = std::min(pe / sr + o / sr, limit);
        dil = g->breakPoints[BP_DILATION](x, true);
        tr = factorAt(BP_TRANSPOSITION, x, true);
        double dm = (de + dil) / 2.0;
        if (corr) dm *= (tr * mb + te) / 2.0;
        const double target = lengthFor(dm);
        // Accepts an error of a third of target / oversampling, but at most one sample: target 128
        // with oversampling 8 gives 5.33, so 1 applies.
        const double tol = std::min(target / (3.0 * g->osControl.oversampling), 1.0);
        if (target - o > tol && o < room) {
            // Moves a little more than halfway to the target: o = 79 and target = 100 give (110 +
            // 79) / 2.1 = 90.
            o = std::min((1.1 * target + o) / 2.1, room);
        } else if (o - target <= tol) {
            // Also reached when the target is longer but o already fills the room left, since the
            // step cannot grow further.
            break;
        } else {
            // The step was too long, so the upper bound is pulled in as well to stop the search
            // swinging back. With o = 200, target = 100 and room = 400, room becomes 175 and o
            // becomes 310 / 2.1 = 147.6.
            room = std::min((3.0 * o + target) / 4.0, room);
            o = std::min((1.1 * target + o) / 2.1, room);
            // The negated test also turns a NaN into 0.
            if (!(o > 0)) o = 0;
        }
    }
    double q = pe + o;
    // Two guards against rounding: first the end is set onto the limit, then, if dividing by sr
    // still lands above it, it is moved down by about one unit in the last place. A limit that is
    // not positive needs the factor above 1 to move down.
    if (q / sr > limit && q >= sr * limit) q = sr * limit;
    if (q / sr > limit) q *= limit > 0 ? 0.9999999999999998 : 1.0000000000000002;
    segPositions.push_back(q);
    segTransposition.push_back(tr);
    segDilationPoints.push_back(dil);
}

double Module_Canal::getNextBPFTime(double t, bool dropPassed) {
    double next = kUnknownTime;
    for (int i = 0; i < 4; ++i) {
        BPF& f = mGlobals->breakPoints[kCursorTypes[i]];
        BPF::iterator& c = f.cursor(mCursors[i]);
        c = f.begin();
        while (c != f.end() && !(c->time > t)) ++c;
        if (c != f.end()) next = std::min(next, c->time);
        // The functions are shared by the channels, so callers pass true only for the last
        // channel. Dropping points earlier would take them from channels that have yet to search.
        if (dropPassed) {
            if (c != f.end() && c->time < t) c = f.end();
            if (!f.empty()) f.removeUpTo(t);
        }
    }
    return next;
}

// --- The memory input channel ---------------------------------------------------------------

Canal_Num_Mem::Canal_Num_Mem(Globals* g, ParametresCanal* p, std::int32_t channel, std::int32_t track)
    : Module_Canal(g, channel, track, kModuleInputNumMem) {
    const int t = track == 0 ? 0 : 1;
    autoIncrement = p->autoIncrement;
    syncParamChanges = p->syncParamChanges;
    centredFrames = p->centredFrames;
    centreOnStart = p->centreOnStart;
    oneChannel = p->oneChannel;
    keepOthers = p->keepOthers;
    // At least one sub-segment: the count is a divisor in the step length, and the step loop has
    // to run once.
    subSegments = std::max(1, p->subSegments);
    channelCount = std::max(1, g->channelCount);
    if (syncParamChanges && !autoIncrement)
        throw tmx_2_99_122::ParameterError(
            "Canal_Num_Mem::Canal_Num_Mem",
            "Parameter change locking '-sync_pc' cannot be combined with a fixed analysis step '-I'", -1);
    if (track != p->track)
        MessageDie("bug in Canal_Num_Mem::Canal_Num_Mem track numbers track %d mTrack %d params->mTrack %d does not match\n",
                   track, mTrack, p->track);
    // With keepOthers each channel handles itself, and those other than the chosen one are marked
    // passive: if channel 1 is chosen, channel 0 is passive. Without keepOthers the chosen channel
    // is the processed one.
    if (oneChannel) {
        processedChannel = keepOthers ? channel : p->processedChannel;
        passive = keepOthers && channel != p->processedChannel;
    } else {
        processedChannel = channel;
        passive = false;
    }
    windowBpfType = track != 0 ? BP_WINDOW2 : BP_WINDOW1;
    firstFrame = true;
    sampleRate = p->sampleRate;
    totalLength = kUnknownSample;
    if (!(sampleRate > 0))
        throw tmx_2_99_122::ParameterError("Canal_Num_Mem::Canal_Num_Mem", "the input needs a sample rate above 0", -1);
    // The window function is in seconds, so a length in samples is converted: 2400 samples at
    // 48000 Hz become 0.05.
    if (p->windowSamples > 0) g->breakPoints.initBP(windowBpfType, p->windowSamples / sampleRate);
    g->initWindows(t, sampleRate);
    // A step in seconds replaces one in samples: 0.01 at 48000 Hz gives 480. The value is written
    // back to the parameters.
    if (p->stepSeconds > 0) p->stepSamples = p->stepSeconds * sampleRate;
    fixedIncrement = p->stepSamples;
    // With a fixed step the oversampling is a result, not a setting: a largest window of 2048 and
    // a step of 512 give 4.
    if (!autoIncrement && fixedIncrement > 0) g->osControl.oversampling = g->maxWindowLength[t] / fixedIncrement;

    ParametresAnalyseur& ana = t == 0 ? g->analysis1 : g->analysis2;
    const double need = std::max(std::nearbyint(p->maxWindowSeconds * sampleRate), p->maxWindowSamples);
    // Grows an FFT that cannot hold the largest window to the next power of two: 3000 needs 4096.
    // A positive fftOversampling doubles that per unit, so 1 gives 8192, and is then zeroed
    // because the size now includes it.
    if (ana.fftSize < need) {
        int n = 1;
        while (n < need) n *= 2;
        if (ana.fftOversampling > 0) {
            n <<= ana.fftOversampling;
            ana.fftOversampling = 0;
        } else if (ana.fftOversampling < 0) {
            ComplexWarning(LookupMessage("leccmd:Mtoobig"), static_cast<int>(need), ana.fftSize, n);
        }
        ana.fftSize = n;
    }

    ParametresOcanalSon& out = g->outSoundDefaults;
    out.samplePacking = 0;
    out.sampleSize = 4;
    const int networkChannels = g->channelCount;
    // Channel counts other than 1, 2 and 4 share the setting 5; a single processed channel always
    // counts as mono.
    out.channelSetting = oneChannel ? 1 : networkChannels == 4 ? 4 : networkChannels == 2 ? 2 : networkChannels == 1 ? 1 : 5;
    p->channelCount = oneChannel ? 1 : networkChannels;
    out.outputName = "-";

    // From here on the channel is visible through Globals. When a constructor throws, its own
    // destructor does not run, so the catch block below has to take back what was published.
    trackChannels = &g->soundInputs[t];
    trackChannels->push_back(this);
    ++g->soundInputCount;
    try {
        if (!p->vufText.empty()) {
            vufFileName = p->vufText;
            MBPF& vuf = g->vufFunction[t];
            // The function is shared by the channels of the track: channel 0 loads it, every
            // channel adds itself to the map. Channel 0 must therefore be constructed first.
            if (channel == 0) {
                vuf.initFromFileOrConst(vufFileName.c_str());
                if (vuf.numLists() == 0 || vuf.times(0).empty())
                    MessageDie(LookupMessage("icanal:vuffilereaderror"), vufFileName.c_str(), -1);
            }
            vuf.addChannelToMap(channel);
            // A single constant below 0 is a special setting and raises a network-wide flag.
            if (vuf.numLists() == 1 && vuf.values(0).size() == 1 && vuf.values(0).front() < 0) g->negativeVuf = true;
        }
        // The f0 function ("-F0" / "-f0"): a value or a break-point file in Hz, read by channel 0.
        if (!p->f0File.empty()) {
            f0FileName = p->f0File;
            MBPF& f0 = g->f0Function[t];
            if (channel == 0) {
                f0.initFromFileOrConst(f0FileName.c_str());
                if (f0.numLists() == 0 || f0.times(0).empty())
                    MessageDie(LookupMessage("icanal:f0filereaderror"), f0FileName.c_str(), -1);
            }
            f0.addChannelToMap(channel);
        }
        startTime = 0;
        startSample = 0;
        if (channel == 0 && t == 0) g->inputStartEnd = &mStartEnd;

        mOut = new_connexion(std::max(g->maxWindowLength[t], 1), SIGNAL, true, FloatAllocator());
        // The time map of a frame: a point per sub-segment and the segment's ends.
        mOut->fhead.reserveTimeMap(2 * subSegments + 6, g->rtParams.size());
        mOut->mOwner = this;
        mOut->fhead.mSampleRate = sampleRate;
        mOut->mIsZero = false;
        mSex = kRoleSource;
        mConnected = 1;
        if (channel == 0) g->memoryInput[t] = true;
        // The progress clock belongs to the channel that runs last for the processed channels.
        if (t == 0 && p->clockValue != 0 && ((keepOthers && !passive) || (!keepOthers && isLastChannel())))
            clock = new_horloge(startTime, static_cast<double>(effectiveLength) / sampleRate, 0, p->clockValue);
        reset();
    } catch (...) {
        // Undone in reverse order: the channel is no longer published nor counted.
        if (g->inputStartEnd == &mStartEnd) g->inputStartEnd = nullptr;
        trackChannels->erase(std::remove(trackChannels->begin(), trackChannels->end(), this), trackChannels->end());
        --g->soundInputCount;
        throw;
    }
}

Canal_Num_Mem::~Canal_Num_Mem() {
    mGlobals->soundInputCount = 0;
    if (mGlobals->inputStartEnd == &mStartEnd) mGlobals->inputStartEnd = nullptr;
    auto& list = *trackChannels;
    // get_depl reads the first entry of the other track's list, so a destroyed channel must not
    // stay in it.
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// A failed allocation ends in MessageDie; other exceptions from the constructor pass through to
// the caller.
Canal_Num_Mem* new_canal_num_mem(Globals* g, ParametresCanal* p, std::int32_t channel, std::int32_t track) {
    if (p->kind != "num-mem") MessageDie("%s", LookupMessage(track == 0 ? "tmx:badchantype1" : "tmx:badchantype2"));
    try {
        return new Canal_Num_Mem(g, p, channel, track);
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("general:bad_alloc"), "new_canal_num_mem", e.what());
    }
}

// Takes a plain Module pointer and checks the type at run time: null or a module that is not an
// input channel ends in MessageDie and deletes nothing.
void delete_canal_num_mem(Module* m) {
    Module* canal = m ? m->matchesType(Module_Canal::mCanalID) : nullptr;
    if (!canal) MessageDie(LookupMessage("general:dynamiccast"), "delete_canal_num_mem", "This");
    canal->mGlobals->soundInputCount = 0;
    delete canal;
}

// Computes the step to the next frame: d is the move of the frame centre, hop the move of the
// analysis position, and the seg vectors describe the stretch between. Neither position changes
// here; updatePosAndDis applies the result. There are four cases: first frame, fixed step, second
// track following the first, and automatic step.
void Canal_Num_Mem::get_depl(double& d) {
    Globals* g = mGlobals;
    const double sr = sampleRate;
    if (firstFrame) {
        const double t = analysisPosition / sr;
        segDilation.assign(1, g->breakPoints[BP_DILATION](t, false));
        // Two equal entries form a segment without slope, so later code can read a start and an
        // end value as for any other frame.
        segTransposition.assign(2, factorAt(BP_TRANSPOSITION, t, false));
        segEnvTransposition.assign(2, factorAt(BP_ENV_TRANSPOSITION, t, false));
        segNcTransposition.assign(2, factorAt(BP_TRANSPOSITION_NC, t, false));
        // When centred on the start, the stretch from startTime to t is empty and there is nothing
        // for the modulation to cover.
        if (modulation && !centreOnStart) {
            modulation->drawDue();
            modulation->adjustTransp(startTime, t, segDilation[0], segTransposition[0], segTransposition[1],
                                     segEnvTransposition[0], segEnvTransposition[1]);
        }
        applyTranspositionMode(segDilation, segTransposition);
        for (std::size_t i = 0; i < 2; ++i) segTransposition[i] *= segNcTransposition[i];
        segPositions.assign({startTime * sr, centreOnStart ? startTime * sr : analysisPosition});
        if (syncParamChanges) {
            breakpointTime = getNextBPFTime(t, isLastChannel());
            atBreakpoint = t * 2.220446049250313e-16 >= std::fabs(breakpointTime - t);
        }
        d = 0;
        hop = 0;
        return;
    }
    const double m = nearest(analysisPosition) + parityOffset(frameLength);
    // The offset between where the centre belongs by the analysis position and where it is. Up to
    // half a sample is rounding; more means the centre was set from outside, and U follows it.
    // With a parity offset of 0, analysis position 1000 and centre 1010, dev is -10 and U lies at
    // sample 1010.
    const double dev = m - position;
    const double U = std::fabs(dev) > 0.5 ? (analysisPosition - dev) / sr : analysisPosition / sr;
    Module_Canal* master = mTrack != 0 && !g->soundInputs[0].empty() ? g->soundInputs[0].front() : nullptr;
    if (!autoIncrement) {
        hop = fixedIncrement;
        const double t1 = U + hop / sr;
        segDilation.assign(1, (g->breakPoints[BP_DILATION](U, false) + g->breakPoints[BP_DILATION](t1, true)) / 2.0);
        segTransposition.assign({factorAt(BP_TRANSPOSITION, U, false), factorAt(BP_TRANSPOSITION, t1, true)});
        segEnvTransposition.assign({factorAt(BP_ENV_TRANSPOSITION, U, false), factorAt(BP_ENV_TRANSPOSITION, t1, true)});
        segNcTransposition.assign({factorAt(BP_TRANSPOSITION_NC, U, false), factorAt(BP_TRANSPOSITION_NC, t1, true)});
        if (modulation) {
            modulation->drawDue();
            modulation->adjustTransp(analysisPosition / sr, (analysisPosition + hop) / sr, segDilation[0],
                                     segTransposition[0], segTransposition[1], segEnvTransposition[0],
                                     segEnvTransposition[1]);
        }
        applyTranspositionMode(segDilation, segTransposition);
        for (std::size_t i = 0; i < 2; ++i) segTransposition[i] *= segNcTransposition[i];
        segPositions.assign({analysisPosition, analysisPosition + hop});
    } else if (master) {
        // The second track takes the hop of the first track's first channel, so both stay in step.
        // It is copied as it stands, so that channel must have computed its step before.
        hop = master->hop;
        if ((g->params.mixerKind & 0xF0F) != 0x302) {
            segDilation = master->segDilation;
            segTransposition = master->segTransposition;
            segEnvTransposition = master->segEnvTransposition;
            segNcTransposition = master->segNcTransposition;
            segPositions = master->segPositions;
        }
    } else {
        Module_Canal* other = mTrack == 0 && !g->soundInputs[1].empty() ? g->soundInputs[1].front() : nullptr;
        if (!syncParamChanges) {
            adapt_segdisplacement(other, U, kUnknownTime);
            if (std::fabs(dev) > 0.5) {
                d = nearest(U * sr + hop) + parityOffset(frameLength) - position;
                // The segment was built around the moved centre, so it is shifted back to the
                // analysis position. In the case above with hop 256, the points 1010 and 1266
                // become 1000 and 1256, while the centre still moves by 256.
                for (double& p : segPositions) p += dev;
                return;
            }
        } else {
            // Starting on a break point, t is nudged just past it. The strict search then finds
            // the following point, and the functions are read behind the jump.
            const double t = atBreakpoint ? breakpointTime * (1.0 + 2.220446049250313e-16) : analysisPosition / sr;
            const double next = getNextBPFTime(t, isLastChannel());
            adapt_segdisplacement(other, t, next);
            // Measured from the analysis position and not from the nudged start, so the tiny
            // offset does not build up.
            hop = segPositions.back() - analysisPosition;
            // Remembers whether this segment ends on the break point, so that the next one starts
            // behind it.
            atBreakpoint = next * 2.220446049250313e-16 >= std::fabs(next - segPositions.back() / sr);
            breakpointTime = next;
        }
    }
    // Rounds the target position, not the hop, so rounding errors do not add up. With offset 0 and
    // hops of 100.4 the centres are 100, 201 and 301, and d is 100, 101 and 100.
    d = nearest(analysisPosition + hop) + parityOffset(frameLength) - position;
}

// Cutting advances the channel, so without new input a held frame is handed on instead of cutting
// another. Pacing applies only once mHold has been given capacity.
std::int32_t Canal_Num_Mem::run(bool newInput) {
    if (!newInput && !mHold.empty()) return handOnHeld();
    const std::int32_t cut = cutFrame();
    return mHold.capacity() > 0 ? paceCut(cut) : cut;
}

void Canal_Num_Mem::reset() {
    // Held frames go first, otherwise run could hand on a frame from before the reset.
    mHold.clear();
    Module_Canal::reset();
}

// Delivers the frame for the current position, then prepares the next one. The order matters: the
// header has to be filled from hop, displacement and the seg vectors before get_depl overwrites
// them.
std::int32_t Canal_Num_Mem::cutFrame() {
    Globals* g = mGlobals;
    const int t = mTrack == 0 ? 0 : 1;
    DataFrame* F = mOut;
    std::vector<float>& ring = g->inputRing[t];
    const int ringFrames = static_cast<int>(ring.size() / static_cast<std::size_t>(channelCount));

    if (g->inputEnded) {
        if (endSample == kUnknownSample) {
            // The end is fixed once, at the first cut after the input ended: start of the ring
            // plus its length less the frames that never came. With centre 2047.5, 1024 ring
            // frames and 256 missing, it is 1536 + 1024 - 256 = 2304.
            endSample = static_cast<std::int64_t>(nearest(position - (ringFrames - 1) / 2.0)) + ringFrames -
                        g->framesRequested[t];
            endTime = static_cast<double>(endSample) / sampleRate;
        }
        // Channel 0 fills the missing frames with silence for all channels at once, since the ring
        // is interleaved.
        if (mChannel == 0) {
            const std::size_t zeros = static_cast<std::size_t>(g->framesRequested[t]) * channelCount;
            for (std::size_t i = 0; i < zeros; ++i) {
                ring[static_cast<std::size_t>(g->ringWriteIndex[t])] = 0.0f;
                if (++g->ringWriteIndex[t] >= static_cast<int>(ring.size())) {
                    g->ringWriteIndex[t] = 0;
                    ++g->ringLaps[t];
                }
            }
        } else if (isLastChannel()) {
            // Cleared by the last channel only, because the others still need the count to find
            // their own endSample.
            g->framesRequested[t] = 0;
        }
        // The first frame beyond the end is still delivered; the next one ends the stream with
        // length 0. reset arms this allowance again.
        if (analysisPosition > static_cast<double>(endSample)) {
            if (!endGrace) {
                F->fhead.mLength = 0;
                F->mIsZero = true;
                F->fhead.mEndOfStream = true;
                return kRunEnd;
            }
            endGrace = false;
        }
    }

    // The frame is the middle of the ring (which holds the largest window centred on it).
    if (F->mBD.size() < frameLength) F->resize(frameLength, true);
    // During startup the ring does not hold usable input yet, so the frame is silent.
    if (g->inputStartup[t]) {
        std::fill(&F->mBD[0], &F->mBD[0] + F->mBD.size(), 0.0f);
        F->mIsZero = true;
    } else {
        F->mIsZero = true;
        if (frameLength >= 1 && ringFrames > 0) {
            // Skips the part of the ring that only longer windows need: a ring of 4096 and a frame
            // of 1024 skip 1536 frames.
            const int skip = centred() ? (ringFrames - frameLength) / 2 : 0;
            const std::size_t stride = static_cast<std::size_t>(channelCount);
            // The write index points at the oldest sample. idx counts single floats: for channel 1
            // of a stereo ring with write index 0 and a skip of 1536 it is 3073.
            std::size_t idx = (static_cast<std::size_t>(g->ringWriteIndex[t]) + static_cast<std::size_t>(skip) * stride +
                               static_cast<std::size_t>(mChannel)) % ring.size();
            // At most two runs: up to the end of the ring, then from its start.
            std::uint32_t bits = 0;
            for (std::size_t done = 0, n = static_cast<std::size_t>(frameLength); done < n;) {
                // Samples of this channel left before the ring wraps: size 8, stride 2 and idx 5
                // give 2, at 5 and 7. idx then becomes 9 and wraps to 1, the same channel, because
                // the ring size is a multiple of the stride.
                const std::size_t run = std::min(n - done, (ring.size() - 1 - idx) / stride + 1);
                bits |= cutRun(ring.data() + idx, stride, &F->mBD[0] + done, run);
                done += run;
                idx += run * stride;
                if (idx >= ring.size()) idx -= ring.size();
            }
            F->mIsZero = bits == 0;
        }
    }

    if (g->frameTimeGiven[t]) {
        // A centre given from outside replaces the computed one, and the displacement is measured
        // again from the previous centre. With centre 1100, displacement 100 and a given 1110, the
        // previous centre is 1000 and the displacement becomes 110.
        const double previous = position - nearest(2.0 * displacement) / 2.0;
        position = g->frameTime[t];
        displacement = position - previous;
    }

    FrameHeader& h = F->fhead;
    // Copies into storage the frame keeps: no allocation once the sizes have settled.
    h.mvRtParams = g->rtParams;
    h.mRtParamVectors = g->envWarpControl;
    h.mEndOfStream = false;
    h.mInTime = position / sampleRate;
    h.mWindowLength = frameLength;
    h.mLength = frameLength;
    if (frameLength > 0)
        lastFrameLength = frameLength;
    else if (F->mIsZero)
        lastFrameLength = 2147483647;

    // The first frame has no step behind it, so its factors are read afresh at its own position.
    // Separate vectors are used so that the seg vectors stay as get_depl left them.
    if (firstFrame) {
        const double at = analysisPosition / sampleRate;
        std::vector<double>& dil = firstDilation;
        std::vector<double>& tr = firstTransposition;
        dil.assign(1, g->breakPoints[BP_DILATION](at, true));
        tr.assign(2, factorAt(BP_TRANSPOSITION, at, true));
        applyTranspositionMode(dil, tr);
        h.mvDilation.resize(1);
        h.mvDilation[0] = dil[0];
        h.mEnvTransp = factorAt(BP_ENV_TRANSPOSITION, at, true);
        const double nc = factorAt(BP_TRANSPOSITION_NC, at, true);
        h.mvTransp.resize(2);
        for (int i = 0; i < 2; ++i) h.mvTransp[i] = tr[static_cast<std::size_t>(i)] * nc;
    } else {
        h.mvDilation.resize(static_cast<int>(segDilation.size()));
        for (std::size_t i = 0; i < segDilation.size(); ++i) h.mvDilation[static_cast<int>(i)] = segDilation[i];
        h.mvTransp.resize(static_cast<int>(segTransposition.size()));
        for (std::size_t i = 0; i < segTransposition.size(); ++i) h.mvTransp[static_cast<int>(i)] = segTransposition[i];
        // The reciprocal of the mean reciprocal: factors 1, 1, 3 over two equal steps give a mean
        // of 0.75 and a result of 1.33.
        h.mEnvTransp = 1.0 / getMeanDilate(segPositions, segEnvTransposition);
    }
    // These values were copied at the end of the previous cut, so a frame carries the user data
    // that stood when its position was computed. At most five are passed on.
    const int userCount = std::min(static_cast<int>(userDataCopy.size()), 5);
    h.mvUserData.resize(userCount);
    for (int i = 0; i < userCount; ++i) h.mvUserData[i] = userDataCopy[static_cast<std::size_t>(i)];
    h.mvF0Contour.clear();
    if (g->f0Function[t].numLists() > 0) {
        const int list = g->f0Function[t].listIndex(mChannel);
        h.mF0 = g->f0Function[t].getVal(list, h.mInTime);
        // The f0 at eight equal steps across the window (the analysis demodulates along it).
        if (frameLength > 1)
            for (int k = 0; k <= 8; ++k)
                h.mvF0Contour.push_back(
                    g->f0Function[t].getVal(list, h.mInTime + (k / 8.0 - 0.5) * frameLength / sampleRate));
    }

    h.origTimes.resize(static_cast<int>(segPositions.size()));
    for (std::size_t i = 0; i < segPositions.size(); ++i)
        h.origTimes[static_cast<int>(i)] = std::min(segPositions[i] / sampleRate, endTime);
    if (firstFrame) {
        // No step leads to the first frame, so an eighth of its length stands in: 128 for 1024
        // samples.
        h.mHop = h.mDisplacement = frameLength * 0.125;
        segEndTime = h.origTimes.size() > 0 ? h.origTimes[h.origTimes.size() - 1] : 0.0;
    } else {
        h.mHop = hop;
        h.mDisplacement = displacement;
        // Adds up the hops but stops at the end of the input, once that is known.
        segEndTime = std::min(endTime, segEndTime + hop / sampleRate);
    }
    h.mSegEndTime = segEndTime;
    // Marks a move backwards by less than a third of the window: at 1024 samples, -100 qualifies
    // and -400 does not.
    h.mSmallBackStep = h.mDisplacement < 0 && h.mDisplacement > -(h.mWindowLength / 3);

    // Must be cleared before get_depl, which would otherwise return a step of 0 again.
    firstFrame = false;
    double d = 0;
    get_depl(d);
    updatePosAndDis(d, hop);

    userDataCopy.assign(static_cast<std::size_t>(g->userData.size()), 0.0);
    for (int i = 0; i < g->userData.size(); ++i) userDataCopy[static_cast<std::size_t>(i)] = g->userData[i];
    // Requests as many new frames as the centre will move. Only the last channel writes this,
    // after the others have read the old count and computed the same move.
    if (isLastChannel()) g->framesRequested[t] = static_cast<std::int32_t>(displacement);
    return kRunDelivered;
}

// In automatic mode the increment shown is the one for the smallest window: 2048 with oversampling
// 4 prints 512.
void Canal_Num_Mem::print() {
    Globals* g = mGlobals;
    ComplexMessage("\n%s\n", LookupMessage(mTrack != 0 ? "ica-num-mem:moduletype-slave" : "ica-num-mem:moduletype"));
    const int t = mTrack == 0 ? 0 : 1;
    if (autoIncrement) {
        ComplexParamMess(LookupMessage("ica-num-mem:oversampling_ana"), g->osControl.oversampling);
        ComplexParamMess(LookupMessage("ica-num-mem:oversampling_synth_skip"), g->synthSkipOversampling);
        ComplexParamMess(LookupMessage("ica-num-mem:increment-auto"),
                         static_cast<float>(g->minWindowLength[t] / g->osControl.oversampling));
    } else {
        ComplexParamMess(LookupMessage("ica-num-num:increment"), static_cast<float>(fixedIncrement));
    }
    Module_Canal::print();
}
