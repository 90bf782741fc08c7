/*
 * Reads and edits one spectral frame at a time, in its header, its transposition curve and its
 * spectral parts. A null frame is refused with an exception, and the parts that belong to an
 * analysis frame are reached only behind a hasAnaPart check. The transposition functions share one
 * quantity, the curve's mean reciprocal factor: the setter measures it before rewriting the curve
 * and folds the ratio of old to new mean into mEnvTransp, which getEnvTransposition later combines
 * with the mean again. A frame must be sized by allocateFrameContent before filterFrame can accept
 * a filter for it, since the filter length is compared with the amplitude bins.
 */
#include "tmx/tmx_frame_access.h"

#include <algorithm>
#include <atomic>
#include <cfloat>
#include <cmath>
#include <cstdio>

#include "globals/globals.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

namespace tmx_2_99_122 {

namespace {

constexpr int kFrameUserDataCapacity = 5;
constexpr float kFrameEnvFloor = 1.17549435e-36f;  // 100 times the smallest normal float
// About -82.73: the same floor for envelopes stored as natural logarithms, so linear and log
// envelopes bottom out at the same level.
const float kFrameLogEnvFloor = std::log(kFrameEnvFloor);
// The double machine epsilon; a time span no longer than this counts as no span and is not divided
// by.
constexpr double kFrameTimeEps = 2.220446049250313e-16;
// The float machine epsilon; a mean must exceed 1 by at least this much to count as a downward
// transposition in setFramePitchTransposition, so rounding noise around 1 has no effect.
constexpr double kFrameUnityEps = 1.1920929e-07;

// Process-wide once-only flags of the "extreme transposition" warning: one for the curve's
// mean, one for the new straight line.
std::atomic<bool> frameCurveWarned{false};
std::atomic<bool> frameLineWarned{false};

// exchange sets the flag and returns its former value in one atomic step, so of several threads
// arriving together just one prints.
void frameWarnExtreme(std::atomic<bool>& flag) {
    if (!flag.exchange(true)) ComplexWarning("extreme transposition settings deteced, output may be noisy\n");
}

// Turns a pointer argument into a reference or throws with the caller's name as location. The
// const and non-const overloads let getters and setters share the check without casting constness
// away.
const DataFrame& frameChecked(const DataFrame* frame, const char* where) {
    if (!frame) throw TMXError(where, "called with uninitialized DataFrame\n", eTMXError, -1);
    return *frame;
}
DataFrame& frameChecked(DataFrame* frame, const char* where) {
    if (!frame) throw TMXError(where, "called with uninitialized DataFrame\n", eTMXError, -1);
    return *frame;
}

// The static_cast is valid only for an object that really is a DataFrameAna, which hasAnaPart
// tells; callers take the null result as "no analysis parts" and skip them.
DataFrameAna* frameAna(DataFrame* frame) { return frame->hasAnaPart() ? static_cast<DataFrameAna*>(frame) : nullptr; }

// The curve's mean reciprocal factor, its times scaled by the frame's (the header keeps times in
// seconds: scale 1).
double frameCurveMean(const FrameHeader& h, const char* where) {
    // The mean walks both arrays with one index, so unequal lengths would read past the shorter
    // one. Two empty arrays pass and give a mean of 1.
    if (h.mvTransp.size() != h.origTimes.size())
        throw TMXError(where, "transposition factors and times differ in number\n", eTMXError, -1);
    return meanReciprocalFactor(h.mvTransp.data(), h.origTimes.data(), h.mvTransp.size(), 1.0);
}

// Factor 2 gives 1200 cents, 1 gives 0 and 0.5 gives -1200.
double frameCents(double factor) { return 1200.0 * std::log2(factor); }

}  // namespace

DataFrame* createDataFrame(void*) { return new DataFrameAna(FloatAllocator()); }

void allocateFrameContent(DataFrame* frame, int size) {
    DataFrame& f = frameChecked(frame, "allocateFrameContent::");
    if (size < 0) throw TMXError("allocateFrameContent::", "negative frame size\n", eTMXError, -1);
    // The base part is sized first and the analysis parts after it, from the same size. The
    // amplitude spectrum does not get size values but half as many: the tests allocate 10 to
    // obtain 5 bins.
    f.mCode = 0;
    f.resize(size, true);
    if (DataFrameAna* a = frameAna(&f)) a->resizeAna(size);
}

void destroyDataFrame(DataFrame* frame) { delete frame; }

DataFrame* copyDataFrame(const DataFrame* from, DataFrame* to) {
    // Both pointers are checked before assignTo runs, so a null source leaves the destination as
    // it was.
    frameChecked(to, "copyDataFrame::").assignTo(frameChecked(from, "copyDataFrame::"));
    return to;
}

double getInTime(const DataFrame* frame) { return frameChecked(frame, "getInTime::").fhead.mInTime; }

int getWindowSize(const DataFrame* frame) {
    const FrameHeader& h = frameChecked(frame, "getWindowSize::").fhead;
    return h.mHasExt ? h.mWindowLength : 0;
}

double getFrameStep(const DataFrame* frame) { return frameChecked(frame, "getFrameStep::").fhead.mHop; }

double getInFrameStep(const DataFrame* frame) {
    return frameChecked(frame, "getInFrameStep::").fhead.mDisplacement;
}

bool isTransientFrame(const DataFrame* frame) {
    const DataFrame& f = frameChecked(frame, "isTransientFrame::");
    // The mask exists only in analysis frames, so the hasAnaPart test must come before the cast; a
    // frame without analysis parts counts as not transient.
    return f.hasAnaPart() && !static_cast<const DataFrameAna&>(f).mTransMask.empty();
}

bool isZeroFrame(const DataFrame* frame) { return frameChecked(frame, "isZeroFrame::").mIsZero; }

double getVUFreq(const DataFrame* frame) {
    const FrameHeader& h = frameChecked(frame, "getVUFreq::").fhead;
    if (!h.mHasExt)
        h.throwError("getVUFreq:: DataFrame does not contain a vuf analysis\n", "cannot retrieve extended header info\n");
    return h.mVUF;
}

double getRd(const DataFrame* frame) {
    const FrameHeader& h = frameChecked(frame, "getRd::").fhead;
    if (!h.mHasExt)
        h.throwError("getRd:: DataFrame does not contain a Rd analysis\n", "cannot retrieve extended header info\n");
    return h.mRd;
}

double getGCI(const DataFrame* frame) {
    const FrameHeader& h = frameChecked(frame, "getGCI::").fhead;
    if (!h.mHasExt)
        h.throwError("getGCI:: DataFrame does not contain a GCI analysis\n", "cannot retrieve extended header info\n");
    return h.mGCI;
}

// Each interval contributes the reciprocal of its average factor, weighted by its duration.
// Factors 1, 2, 1 at times 0, 1, 3 give 2/3 x 1 + 2/3 x 2 = 2, and over the span of 3 a mean of
// 2/3. timeScale multiplies both the sum and the span, so it cancels out of the quotient and
// matters just for the comparison with kFrameTimeEps.
double meanReciprocalFactor(const double* f, const double* t, int n, double timeScale) {
    // A curve of one point is that point's transposition; without points there is none.
    if (n <= 0) return 1.0;
    if (n == 1) return 1.0 / f[0];
    double sum = 0;
    double smallest = f[0], largest = f[0];
    for (int i = 1; i < n; ++i) {
        double w = 2.0 / (f[i - 1] + f[i]);
        // w falls below the smallest normal double once the two factors add up to more than about
        // 9e307, or to infinity. The later factor then takes the place of w and the warning is
        // printed once.
        if (w < DBL_MIN) {
            w = f[i];
            frameWarnExtreme(frameCurveWarned);
        }
        sum += w * (t[i] * timeScale - t[i - 1] * timeScale);
        smallest = std::min(smallest, f[i]);
        largest = std::max(largest, f[i]);
    }
    // A constant curve is answered before the time span is looked at, so factors 2, 2 at one and
    // the same time still give 0.5 and not the 1 of a curve without span. It also keeps the result
    // free of summation rounding.
    if (smallest == largest) return 1.0 / smallest;
    const double span = t[n - 1] * timeScale - t[0] * timeScale;
    return std::fabs(span) > kFrameTimeEps ? sum / span : 1.0;
}

double getPitchTransposition(const DataFrame* frame, double* first) {
    const FrameHeader& h = frameChecked(frame, "getPitchTransposition::").fhead;
    const int n = h.mvTransp.size();
    // first is written for an empty curve too, so the caller's variable holds a defined value
    // after every successful call.
    if (first) *first = n > 0 ? frameCents(h.mvTransp[0]) : 0.0;
    return n > 0 ? frameCents(h.mvTransp[n - 1]) : 0.0;
}

double getEnvTransposition(const DataFrame* frame) {
    const FrameHeader& h = frameChecked(frame, "getEnvTransposition::").fhead;
    // The mean is a reciprocal factor, hence the minus sign. With a curve at factor 2 the mean is
    // 0.5; an envelope factor of 2 makes the product 1 and the result 0 cents, an envelope factor
    // of 1 gives +1200.
    return -frameCents(frameCurveMean(h, "getEnvTransposition::") * h.mEnvTransp);
}

double getEnvTransposition(const DataFrame* frame, double* startval) {
    // The pointer itself is refused, whatever value it points to; a null pointer falls through to
    // the one-argument form.
    if (startval) throw TMXError("getEnvTransposition", "startval argument no longer supported", eTMXError, -1);
    return getEnvTransposition(frame);
}

// R is the mean of the curve as it stands and N that of the line replacing it. Between equal ends
// the product of mean and mEnvTransp comes out unchanged: from factor 1 to 1200 cents, R = 1 and N
// = 0.5, so mEnvTransp doubles while the mean halves.
void setFramePitchTransposition(DataFrame* frame, int transpositionMode, double startCents, double endCents) {
    const char* where = "tmx::setPitchTransposition::";
    FrameHeader& h = frameChecked(frame, where).fhead;
    // Must be taken before the loop below overwrites mvTransp, the data it is computed from.
    const double R = frameCurveMean(h, where);
    const int n = h.mvTransp.size();
    // An empty curve gets through frameCurveMean with a mean of 1, so it has to be stopped here,
    // before the first and last times are read.
    if (n == 0) throw TMXError(where, "interp1m: nothing to interpolate, input containers xin is empty!\n", eTMXError, -1);

    const double fS = std::pow(2.0, startCents / 1200.0);
    const double fE = std::pow(2.0, endCents / 1200.0);
    const double t0 = h.origTimes[0], t1 = h.origTimes[n - 1];
    double N;
    // N comes from the two ends alone, by the same rules as a two-point curve in
    // meanReciprocalFactor. From 0 to 1200 cents the factors are 1 and 2 and N = 2 / 3; without a
    // time span N is 1.
    if (fS == fE) {
        N = 1.0 / fS;
    } else {
        double w = 2.0 / (fS + fE);
        if (w < DBL_MIN) {
            w = fE;
            frameWarnExtreme(frameLineWarned);
        }
        N = std::fabs(t1 - t0) > kFrameTimeEps ? w : 1.0;
    }

    h.mEnvTransp *= R / N;
    // The line is straight in factors, not in cents: halfway from 0 to 1200 cents the factor is
    // 1.5. The division is reached only for t strictly between t0 and t1, so t1 - t0 cannot be
    // zero there; a single point takes the start factor.
    for (int i = 0; i < n; ++i) {
        const double t = h.origTimes[i];
        if (t <= t0)
            h.mvTransp[i] = fS;
        else if (t >= t1)
            h.mvTransp[i] = fE;
        else
            h.mvTransp[i] = fS + (fE - fS) * (t - t0) / (t1 - t0);
    }

    // Mode 0 scales the dilation by R / N and mode 2 leaves it alone. The remaining modes count
    // downward transposition only: replacing -1200 cents by 0 gives R = 2, N = 1 and A = 2, the
    // reverse gives 0.5, and going from 0 up to 1200 gives R = 1, N = 0.5 and A = 1.
    double A = 1.0;
    if (transpositionMode == 0)
        A = R / N;
    else if (transpositionMode != 2)
        A = (R >= 1.0 + kFrameUnityEps ? R : 1.0) * (N >= 1.0 + kFrameUnityEps ? 1.0 / N : 1.0);
    if (transpositionMode != 2) {
        for (int i = 0; i < h.mvDilation.size(); ++i) h.mvDilation[i] *= A;
    }
}

void setPitchTransposition(TMX_handleS* h, DataFrame* frame, double startCents, double endCents) {
    const TMXConfigInfo* c = static_cast<const TMXConfigInfo*>(h);
    // A static_cast keeps a null pointer null, so testing c also covers a null h.
    if (!c || !c->handle)
        throw TMXError("tmx::setPitchTransposition::", "called with uninitialized tmx handle", eTMXError, -1);
    setFramePitchTransposition(frame, static_cast<const Globals*>(c->handle)->analysis1.transpositionMode, startCents,
                               endCents);
}

int getUserDataCapacity() { return kFrameUserDataCapacity; }

void setUserData(TMX_handleS* h, const double* data, int count) {
    const TMXConfigInfo* c = static_cast<const TMXConfigInfo*>(h);
    if (!c || !c->handle) throw TMXError("tmx::setUserData::", "called with uninitialized tmx handle", eTMXError, -1);
    // All arguments are checked before the kernel is touched, so a refused call keeps the values
    // stored earlier. A count of 0 is accepted without data and empties the list.
    if (count > kFrameUserDataCapacity)
        throw TMXError("tmx::setUserData::", "size exceeds internal UserData capacity", eTMXError, -1);
    if (count < 0 || (count > 0 && !data))
        throw TMXError("tmx::setUserData::", "called with a negative size or without data", eTMXError, -1);
    Globals* g = static_cast<Globals*>(c->handle);
    g->userDataFlags[0] = g->userDataFlags[1] = false;
    g->userData.resize(count);
    for (int i = 0; i < count; ++i) g->userData[i] = data[i];
}

int getUserData(const DataFrame* frame, double* out, int count) {
    if (!frame) throw TMXError("tmx::getUserData::", "called with uninitialized frame handle", eTMXError, -1);
    const FrameHeader& h = frame->fhead;
    if (!h.mHasExt) throw TMXError("tmx::getUserData::", "called with incompatible frame type", eTMXError, -1);
    // The outer max turns a negative count into 0, so out is not written and may then be null.
    const int n = std::max(0, std::min(count, h.mvUserData.size()));
    for (int i = 0; i < n; ++i) out[i] = h.mvUserData[i];
    return n;
}

void setToZero(DataFrame* frame) {
    DataFrame& f = frameChecked(frame, "setToZero::");
    // The flag alone decides: amplitudes written after the frame was marked silent are not cleared
    // by a second call.
    if (f.mIsZero) return;
    for (int k = 0; k < f.mAmp.size(); ++k) f.mAmp[k] = 0.0f;
    if (DataFrameAna* a = frameAna(&f)) {
        // No peaks: the frame's peak parameters are emptied.
        for (auto* v : {&a->mvPeakPar1, &a->mvPeakPar2, &a->mvPeakPar3, &a->mvPeakPar4}) v->resize(0);
        for (auto* c : {&a->mvOriCplx, &a->mvOriCplx_Sin, &a->mvCplxAux}) c->fill(zorevi::cplx<float>());
        // The envelope gets its neutral value, not zero; for a linear envelope that is 1, so a
        // later multiplication by it changes nothing.
        a->mEnv.mvValues.fill(a->mEnv.neutral());
        if (!a->mEnvPha.mvValues.empty()) a->mEnvPha.mvValues.fill(0.0f);
    }
    f.mIsZero = true;
}

template <class T>
void filterFrame(DataFrame* frame, const T* filter, int size) {
    DataFrame& f = frameChecked(frame, "filterFrame::");
    char text[160];
    // A filter needs a value at DC and at the Nyquist frequency.
    if (size < 2 || !filter) {
        std::snprintf(text, sizeof text, "filter of %d values refused: at least 2 are needed\n", filter ? size : 0);
        throw TMXError("filterFrame::", text, eTMXError, -1);
    }
    // Both refusals come before the first write, so a frame whose filter is rejected keeps its
    // contents.
    if (size != f.mAmp.size()) {
        std::snprintf(text, sizeof text, "filter size %d does not match internal dataframe size %d\n", size,
                      f.mAmp.size());
        throw TMXError("filterFrame::", text, eTMXError, -1);
    }
    for (int k = 0; k < size; ++k) f.mAmp[k] = static_cast<float>(f.mAmp[k] * filter[k]);

    DataFrameAna* a = frameAna(&f);
    if (!a) return;
    auto& env = a->mEnv;
    if (!env.mvValues.empty()) {
        // The envelope may be shorter than the spectrum. It is brought to the filter's length, and
        // added bins start neutral: a linear envelope of 4 values under a 5-value filter ending in
        // 5 gets a fifth value of 1 x 5 = 5. An empty envelope stays empty.
        const int old = env.mvValues.size();
        env.mvValues.resize(size);
        for (int k = old; k < size; ++k) env.mvValues[k] = env.neutral();
        for (int k = 0; k < size; ++k) {
            const float v = env.mvValues[k];
            // A filter value of 0 would store minus infinity in a log envelope and 0 in a linear
            // one; the floor keeps both finite and positive. With the floor as first argument,
            // std::max returns it for a NaN as well, which the logarithm of a negative filter
            // value gives.
            env.mvValues[k] = env.isLog()
                                  ? std::max(kFrameLogEnvFloor, static_cast<float>(v + std::log(filter[k])))
                                  : std::max(kFrameEnvFloor, static_cast<float>(v * filter[k]));
        }
    }

    // One index runs through three loops, so the peaks must be in ascending order of mvPeakPar1:
    // first those below 0, then those up to 0.5, then the rest. The shorter of the two lists sets
    // the count.
    const int peaks = std::min(a->mvPeakPar1.size(), a->mvPeakPar2.size());
    int i = 0;
    for (; i < peaks && a->mvPeakPar1[i] < 0; ++i) a->mvPeakPar2[i] *= filter[0];
    for (; i < peaks && a->mvPeakPar1[i] < 0.5; ++i) {
        if (a->mvPeakPar2[i] <= 0) continue;
        // mvPeakPar1 is a fraction of the sample rate, with 0.5 at the last bin. For 5 bins, 0.3
        // maps to 0.3 x 8 = 2.4, so the gain is 0.4 x filter[3] + 0.6 x filter[2].
        const float p = static_cast<float>(a->mvPeakPar1[i] * (2.0 * size - 2.0));
        // Just below 0.5 the float p can round up to size - 1; the limit keeps k + 1 inside the
        // filter, and the weights then select the last value in full.
        const int k = std::min(static_cast<int>(p), size - 2);
        a->mvPeakPar2[i] *= (p - k) * filter[k + 1] + (k + 1 - p) * filter[k];
    }
    for (; i < peaks; ++i) a->mvPeakPar2[i] *= filter[size - 1];

    // These spectra are packed: element 0 holds DC in its real part and Nyquist in its imaginary
    // part, so its two parts take different filter values. Each spectrum may have its own length,
    // and empty ones are skipped.
    for (auto* c : {&a->mvOriCplx, &a->mvOriCplx_Sin, &a->mvCplxAux}) {
        const int count = std::min(c->size(), size);
        if (count == 0) continue;
        const int shift = size < 3 ? 1 : 0;
        for (int j = 1; j < count; ++j) {
            const T g = filter[j - shift];
            (*c)[j] = zorevi::cplx<float>(static_cast<float>((*c)[j].real() * g), static_cast<float>((*c)[j].imag() * g));
        }
        (*c)[0] = zorevi::cplx<float>(static_cast<float>((*c)[0].real() * filter[0]),
                                      static_cast<float>((*c)[0].imag() * filter[size - 1]));
    }
}

// The template bodies are defined in this source file, so other sources can link only against the
// types instantiated here.
template void filterFrame<float>(DataFrame*, const float*, int);
template void filterFrame<double>(DataFrame*, const double*, int);

template <class T>
T* scalePhaEnv(T* env, int n, double factor) {
    const float g = static_cast<float>(factor);
    for (int i = 0; i < n; ++i) env[i] *= g;
    return env;
}

template float* scalePhaEnv<float>(float*, int, double);

// Returns a reference to the envelope inside the frame, not a copy: it ends with the frame and
// shows later changes such as those of filterFrame or setToZero.
template <class T>
const EnvComponent<T, false>& getEnvAmp(const DataFrame* frame) {
    if (!frame) throw TMXError("getEnvAmp:: called with uninitialized DataFrame\n", "", eTMXError, -1);
    if (!frame->hasAnaPart()) throw TMXError("getEnvAmp:: DataFrame does not contain an Envelope\n", "", eTMXError, -1);
    return static_cast<const DataFrameAna*>(frame)->mEnv;
}

template <class T>
const EnvComponent<T, true>& getEnvPha(const DataFrame* frame) {
    if (!frame) throw TMXError("getEnvPha:: called with uninitialized DataFrame\n", "", eTMXError, -1);
    if (!frame->hasAnaPart()) throw TMXError("getEnvPha:: DataFrame does not contain an Envelope\n", "", eTMXError, -1);
    return static_cast<const DataFrameAna*>(frame)->mEnvPha;
}

template <class T>
const zorevi::Container::VectorSlice<T>& getAmp(const DataFrame* frame) {
    if (!frame) throw TMXError("getAmp:: called with uninitialized DataFrame\n", "", eTMXError, -1);
    return frame->mAmp;
}

template <class T>
const zorevi::Container::VectorSlice<T>& getPha(const DataFrame* frame) {
    if (!frame) throw TMXError("getPha:: called with uninitialized DataFrame\n", "", eTMXError, -1);
    return frame->mPha;
}

template <class T>
const zorevi::Container::ZorEVIVectorDC<T>& getFre(const DataFrame* frame) {
    if (!frame) throw TMXError("getFre:: called with uninitialized DataFrame\n", "", eTMXError, -1);
    return frame->mFre;
}

template const EnvComponent<float, false>& getEnvAmp<float>(const DataFrame*);
template const EnvComponent<float, true>& getEnvPha<float>(const DataFrame*);
template const zorevi::Container::VectorSlice<float>& getAmp<float>(const DataFrame*);
template const zorevi::Container::VectorSlice<float>& getPha<float>(const DataFrame*);
template const zorevi::Container::ZorEVIVectorDC<float>& getFre<float>(const DataFrame*);

}  // namespace tmx_2_99_122
