// The resampler's processing: cutting the input into segments along the blocks' time maps and
// interpolating each segment's output samples with the polyphase kernels.

#include <algorithm>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstring>

#include "globals/globals.h"
#include "resampler/resampler.h"
#include "tmx/messages.h"

namespace {
// Four single-precision lanes; lane j sums the taps j, j + 4, j + 8, ... of a dot product.
typedef float ResamplerLanes __attribute__((vector_size(16)));

inline ResamplerLanes resamplerLoad(const float* p) {
    ResamplerLanes v;
    std::memcpy(&v, p, sizeof v);
    return v;
}

// The four lanes added as (s0 + s1) + (s2 + s3), then the taps past the last multiple of four.
inline float resamplerFold(ResamplerLanes s, const float* x, const float* k, int from, int n) {
    float sum = (s[0] + s[1]) + (s[2] + s[3]);
    for (int i = from; i < n; ++i) sum += x[i] * k[i];
    return sum;
}

// Dot product of n taps in single precision; the fast form keeps four partial sums.
inline float resamplerDot(const float* x, const float* k, int n, bool fast) {
    if (!fast) {
        float s = 0;
        for (int i = 0; i < n; ++i) s += x[i] * k[i];
        return s;
    }
    ResamplerLanes s = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= n; i += 4) s += resamplerLoad(x + i) * resamplerLoad(k + i);
    return resamplerFold(s, x, k, i, n);
}

// The dot products of the same n samples with two kernel rows, each summed exactly as
// resamplerDot sums it; in one pass, so that the two sums run side by side.
inline void resamplerDotPair(const float* x, const float* kA, const float* kB, int n, bool fast, float& yA,
                             float& yB) {
    if (!fast) {
        yA = resamplerDot(x, kA, n, false);
        yB = resamplerDot(x, kB, n, false);
        return;
    }
    ResamplerLanes sA = {0, 0, 0, 0}, sB = {0, 0, 0, 0};
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const ResamplerLanes v = resamplerLoad(x + i);
        sA += v * resamplerLoad(kA + i);
        sB += v * resamplerLoad(kB + i);
    }
    yA = resamplerFold(sA, x, kA, i, n);
    yB = resamplerFold(sB, x, kB, i, n);
}

// Two output samples' pairs of dot products (x1 with kA1 and kB1, x2 with kA2 and kB2), each
// summed exactly as resamplerDotPair sums it (fast form); in one pass, so that the four sums run
// side by side (a lone pair waits on its two sums' additions).
inline void resamplerDotPairs(const float* x1, const float* kA1, const float* kB1, const float* x2, const float* kA2,
                              const float* kB2, int n, float* y) {
    ResamplerLanes sA1 = {0, 0, 0, 0}, sB1 = sA1, sA2 = sA1, sB2 = sA1;
    int i = 0;
    for (; i + 4 <= n; i += 4) {
        const ResamplerLanes v1 = resamplerLoad(x1 + i), v2 = resamplerLoad(x2 + i);
        sA1 += v1 * resamplerLoad(kA1 + i);
        sB1 += v1 * resamplerLoad(kB1 + i);
        sA2 += v2 * resamplerLoad(kA2 + i);
        sB2 += v2 * resamplerLoad(kB2 + i);
    }
    y[0] = resamplerFold(sA1, x1, kA1, i, n);
    y[1] = resamplerFold(sB1, x1, kB1, i, n);
    y[2] = resamplerFold(sA2, x2, kA2, i, n);
    y[3] = resamplerFold(sB2, x2, kB2, i, n);
}

// A header trimmed to one break-point interval: its two times, their resampling factors, every
// dilation entry D; sample count -1 and scale -1 mark it as a segment's header.
void resamplerTrimHeader(FrameHeaderBase& out, const FrameHeaderBase& in, double D, int j0, int j1) {
    out = in;
    out.mLength = -1;
    out.mEnvTransp = -1.0;
    out.mvDilation.fill(D);
    out.origTimes.resize(2);
    out.origTimes[0] = in.origTimes[j0];
    out.origTimes[1] = in.origTimes[j1];
    if (in.mvTransp.size() > std::max(j0, j1)) {
        out.mvTransp.resize(2);
        out.mvTransp[0] = in.mvTransp[j0];
        out.mvTransp[1] = in.mvTransp[j1];
    } else {
        out.mvTransp.clear();
    }
}

// Dilation of interval j (the last one given when the list is shorter; 1 without any).
double resamplerDilation(const FrameHeaderBase& h, int j) {
    const auto& d = h.mvDilation;
    if (d.empty()) return 1.0;
    return d[std::min(j, d.size() - 1)];
}
}  // namespace

void Module_Resampler::growCache(int need, const char* key) {
    ComplexWarning("\n*** WARNING: %s\n", LookupMessage(key));
    mCache.resize(std::max(need, 2 * mCache.size()));
}

std::int64_t Module_Resampler::paceLimit(std::int64_t& due) {
    const Globals* g = mGlobals;
    due = g->inputFrames - g->paceLag;
    if (g->paceLag < 0) return INT64_MAX;
    if (mPaceCall != g->paceCall) {
        mPaceCall = g->paceCall;
        mPaceStart = mOutCount;
    }
    return mPaceStart + g->paceCap;
}

bool Module_Resampler::paceCanHold(int fill, int next) const {
    const int kept = fill - std::clamp(next, 0, fill);
    return kept + mInLimit + mHalfLength + 2 <= mCache.size() && mSegments.spareCount() >= 16;
}

std::int32_t Module_Resampler::run(bool newInput) {
    DataFrame* in = mIn;
    DataFrame* out = mOut;
    const FrameHeader& ih = in->fhead;
    FrameHeader& oh = out->fhead;
    static_cast<FrameHeaderBase&>(oh) = static_cast<const FrameHeaderBase&>(ih);
    out->mCode = in->mCode;
    out->mSourceType = in->mSourceType;
    mInRate = ih.mSampleRate;
    const int h = mHalfLength;
    const int L = mPhases;
    const bool eos = newInput && ih.mEndOfStream;

    if (newInput && !eos) {
        const int n = std::max(0, std::min(ih.mLength, in->mBD.size()));
        const float* x = in->mBD.data();
        if (mFirstBlock) {
            if (ih.origTimes.size() > 0 && mInOffset == kUnknownOffset) {
                mInOffset = static_cast<std::int64_t>(std::trunc(mInRate * ih.mSegEndTime - ih.mHop));
                mPosBase = mInOffset;
                mEmitted = mInOffset;
                mLastInPos = mSegEnd = static_cast<double>(mInOffset);
            }
            if (n > 0) {
                mFirstBlock = false;
                if (mCache.size() < h + 1 + n) growCache(h + 1 + n, "resampler:cacheoverflow");
                mCacheFill = h + 1;
                std::fill(mCache.begin(), mCache.begin() + h + 1, x[0]);
            }
        }

        const int nb = ih.origTimes.size();
        if (nb >= 1) {
            const auto& t = ih.origTimes;
            const double span = t[nb - 1] - t[0];
            const double J = ih.mSegEndTime * mInRate;
            const double delta = std::max(J - mLastInPos, 0.0);
            mLastInPos = std::max(mLastInPos, J);
            auto pushSegment = [&](double length, double factor, double D, int j0, int j1) {
                SegInfo** spare = mSegments.lockFirstSpare();
                if (spare && !*spare) *spare = new SegInfo;
                SegInfo* s = spare ? *spare : new SegInfo;
                s->start = mSegEnd;
                s->end = mSegEnd + length;
                s->factor = factor;
                resamplerTrimHeader(s->header, ih, D, j0, j1);
                mSegEnd += length;
                mSegments.push_back(s);
            };
            if (std::fabs(span) > 1.1920929e-07) {
                const auto& counts = ih.mvNumOriToVSegFactors;
                const auto& factors = ih.mvOriToVSegFactors;
                int total = 0;
                for (int c : counts) total += c;
                const bool usable = !counts.empty() && total == nb - 1 && factors.size() >= counts.size();
                int left[TMX_ORI_TO_VSEC_CAPACITY] = {};
                for (int i = 0; i < counts.size(); ++i) left[i] = counts[i];
                int i = 0;
                for (int j = 0; j + 1 < nb; ++j) {
                    if (usable) {
                        while (left[i] == 0 && i + 1 < counts.size()) ++i;
                        --left[i];
                    }
                    if (t[j] == t[j + 1]) continue;
                    const double D = resamplerDilation(ih, j);
                    const double len = usable ? (t[j + 1] - t[j]) * mInRate * factors[i]
                                              : (t[j + 1] - t[j]) * delta / span;
                    pushSegment(D * len, usable ? factors[i] : 1.0, D, j, j + 1);
                }
            } else if (delta > 0) {
                const double D = ih.mvDilation.empty() ? 1.0 : ih.mvDilation[ih.mvDilation.size() - 1];
                pushSegment(delta * D, 1.0, D, 0, nb - 1);
            }
        }

        if (n > 0) {
            if (mCacheFill + n > mCache.size()) growCache(mCacheFill + n, "resampler: cacheoverflow");
            std::memcpy(mCache.data() + mCacheFill, x, sizeof(float) * static_cast<std::size_t>(n));
            mCacheFill += n;
        }
    }

    oh.mLength = 0;
    oh.origTimes.clear();
    oh.mvTransp.clear();
    oh.mvDilation.clear();
    oh.mEndOfStream = false;

    if (mSegments.empty()) {
        oh.mEndOfStream = eos;
        return oh.mEndOfStream ? kRunEnd : kRunNothing;
    }

    SegInfo* s = mSegments.front();
    oh.mInTime = s->header.mInTime;
    set_resampling_parameters_abc();
    if (mLinCoef > 0) mOutRate = mInRate / mLinCoef;

    if (eos && !mEndFilled) {
        mEndFilled = true;
        const double b = mLinCoef;
        const int P = static_cast<int>(h + (b > 1 ? 10 * b : 10));
        const float last = mCacheFill > 0 ? mCache[mCacheFill - 1] : 0.0f;
        if (mCacheFill + P > mCache.size()) {
            ComplexWarning("\n*** WARNING: %s\n", LookupMessage("resampler: cacheoverflowatend"));
            std::fill(mCache.begin() + mCacheFill, mCache.end(), last);
            const int old = mCache.size();
            mCache.resize(mCacheFill + P);
            std::fill(mCache.begin() + old, mCache.end(), last);
        } else {
            std::fill(mCache.begin() + mCacheFill, mCache.begin() + mCacheFill + P, last);
        }
        mCacheFill += P;
    }

    // The current kernel, and the columns of its rows that hold taps (a shorter kernel is centred
    // in rows of the longest one's length).
    int kernel = get_antialiasing_filter(mFilterRate);
    const float* H = mKernels[kernel];
    int first = h - mKernelHalf[kernel];
    int span = 2 * mKernelHalf[kernel] + 3;
    oh.origTimes.push_back(s->header.origTimes.empty() ? 0.0 : s->header.origTimes[0]);
    if (!s->header.mvTransp.empty()) oh.mvTransp.push_back(s->header.mvTransp[0]);

    const int taps = 2 * h + 3;
    const int margin = 5 / L + 2 * h + 3;
    const bool fast = mGlobals->sse2Support;
    const float* cache = mCache.data();
    // The cache entry of the whole input position at or below x (before the cache's first: its
    // first entry) and, in `frac`, x's fraction past it; from mPosBase, never from the cache's
    // offset, which moves wherever a run stops.
    auto cacheAt = [&](double x, double& frac) {
        const double whole = std::floor(x);
        frac = x - whole;
        const std::int64_t at = mPosBase + static_cast<std::int64_t>(whole) - mInOffset;
        if (at < 0) {
            frac = 0;
            return 0;
        }
        return static_cast<int>(std::min<std::int64_t>(at, INT_MAX));
    };
    double p = mPos;
    double f = 0;
    int v = cacheAt(p, f);
    int q = mPending;
    double a = mQuadCoef;
    double b = mLinCoef;
    double step = mStepDue ? b + a * (2 * mSegIndex + 1) : mStep;
    mStepDue = false;
    int complete = 0;
    bool waitForRoom = false;
    // Paced: once this call has computed its share and the output due is complete, the rest
    // waits for the next call (which resumes within the segment as after a short input).
    std::int64_t due = 0;
    const std::int64_t limit = eos ? INT64_MAX : paceLimit(due);
    bool held = false;
    // The row pair of the current kernel for an input position frac past a sample, and the
    // weight of the second row.
    auto rowsAt = [&](double frac, const float*& rowA, const float*& rowB) {
        const double phi = frac < 1 ? L * (1 - frac) : 0.0;
        const int r = static_cast<int>(std::floor(phi));
        rowA = H + r * taps;
        rowB = r + 1 == L ? H + 1 : H + (r + 1) * taps;
        return phi - r;
    };
    while (!mSegments.empty() && !waitForRoom && v + margin < mCacheFill) {
        if (mOutCount + q >= limit && mOutCount + complete >= due && paceCanHold(mCacheFill, v)) {
            held = true;
            break;
        }
        // The next sample in the same pass when it is computed exactly as the loop's next turn
        // would compute it: inside the segment (no segment change between them), between two
        // rows, with its input in the cache, room in the buffer, and not held by pacing.
        bool paired = false;
        if (fast && f >= DBL_EPSILON && mSegIndex + 1 < mSegOutLength && q + 1 < mOutBuf.size()) {
            const double p2 = p + step;
            double f2 = 0;
            const int v2 = cacheAt(p2, f2);
            paired = v2 + margin < mCacheFill && f2 >= DBL_EPSILON &&
                     !(mOutCount + q + 1 >= limit && mOutCount + complete >= due && paceCanHold(mCacheFill, v2));
            if (paired) {
                const float *rowA1, *rowB1, *rowA2, *rowB2;
                const double alpha1 = rowsAt(f, rowA1, rowB1);
                const double alpha2 = rowsAt(f2, rowA2, rowB2);
                float y4[4];
                resamplerDotPairs(cache + v + 1 + first, rowA1 + first, rowB1 + first, cache + v2 + 1 + first,
                                  rowA2 + first, rowB2 + first, span, y4);
                mOutBuf[q++] = static_cast<float>((1 - alpha1) * y4[0] + alpha1 * y4[1]);
                mOutBuf[q++] = static_cast<float>((1 - alpha2) * y4[2] + alpha2 * y4[3]);
                mSegIndex += 1;
                p += step;
                step += 2 * a;
                mSegIndex += 1;
                p += step;
                step += 2 * a;
            }
        }
        if (!paired) {
            float y;
            if (f < DBL_EPSILON) {
                y = resamplerDot(cache + v + first, H + first, span, fast);
            } else {
                const float *rowA, *rowB;
                const double alpha = rowsAt(f, rowA, rowB);
                float yA, yB;
                resamplerDotPair(cache + v + 1 + first, rowA + first, rowB + first, span, fast, yA, yB);
                y = static_cast<float>((1 - alpha) * yA + alpha * yB);
            }
            if (q >= mOutBuf.size()) MessageDie("\n*** ERROR: %s\n", LookupMessage("resampler:bufsize"));
            mOutBuf[q++] = y;
            mSegIndex += 1;
            p += step;
            step += 2 * a;
        }
        while (!mSegments.empty() && mSegIndex >= mSegOutLength) {
            const FrameHeaderBase& sh = s->header;
            oh.origTimes.push_back(sh.origTimes.empty() ? 0.0 : sh.origTimes[sh.origTimes.size() - 1]);
            oh.mvDilation.push_back(sh.mvDilation.empty() ? 1.0 : sh.mvDilation[0]);
            if (!sh.mvTransp.empty()) oh.mvTransp.push_back(sh.mvTransp[sh.mvTransp.size() - 1]);
            oh.mInTime = sh.mInTime;
            oh.mSegEndTime = sh.mSegEndTime;
            const double n0 = mSegIndex;
            const double N = mSegOutLength;
            const double e = n0 - N;
            mSegIndex = e;
            mSegments.recycleFront();
            if (!mSegments.empty()) {
                s = mSegments.front();
                set_resampling_parameters_abc();
                a = mQuadCoef;
                b = mLinCoef;
                mPosBase = static_cast<std::int64_t>(std::floor(s->start));
                p = (s->start - static_cast<double>(mPosBase)) + b * e + a * e * e;
                step = b + a * (2 * e + 1);
                const auto& F = s->header.mvTransp;
                const double rate = F.empty() ? 2 * b : F[0] + F[F.size() - 1];
                if (rate > 0 && q + std::ceil(2 * (s->end - s->start) / rate) > mOutBuf.size()) waitForRoom = true;
            } else {
                // The position runs on from the segment's end; the next segment's step is taken
                // when it comes.
                p += b * (N - n0) + a * (N - n0) * (N + n0);
                mStepDue = true;
                if (e >= 0.5) q -= 1;
            }
            complete = q;
            kernel = get_antialiasing_filter(mFilterRate);
            H = mKernels[kernel];
            first = h - mKernelHalf[kernel];
            span = 2 * mKernelHalf[kernel] + 3;
        }
        v = cacheAt(p, f);
    }

    if (complete > 0) {
        if (out->mLimit < complete) MessageDie("\n*** ERROR: %s\n", LookupMessage("resampler:bufsize"));
        out->resize(complete, false);
        std::memcpy(out->mBD.data(), mOutBuf.data(), sizeof(float) * static_cast<std::size_t>(complete));
        std::memmove(mOutBuf.data(), mOutBuf.data() + complete, sizeof(float) * static_cast<std::size_t>(q - complete));
        oh.mLength = complete;
        mEmitted += complete;
        mOutCount += complete;
    } else {
        oh.origTimes.clear();
        oh.mvTransp.clear();
        oh.mvDilation.clear();
    }
    mPending = q - complete;
    mHeldBack = held;
    // The cache keeps everything from the next output position on (never more is dropped than
    // it holds).
    v = std::min(v, mCacheFill);
    mInOffset += v;
    mPos = p;
    mStep = step;
    std::memmove(mCache.data(), mCache.data() + v, sizeof(float) * static_cast<std::size_t>(mCacheFill - v));
    mCacheFill -= v;
    return kRunDelivered;
}
