/*
 * Evaluates piecewise linear functions of time given by (time, value) points, read from a file or
 * appended one by one in non-decreasing time order. BPF keeps one such function and remembers the
 * segment of the last evaluation, so that calls with slowly moving times find their place quickly;
 * it evaluates from flat copies of its points, rebuilt after a change. BreakPointDesc holds one
 * BPF per parameter type and searches it for extremes. MBPF keeps a separate point list per
 * channel and reaches it through a channel map, with list 0 as the fallback.
 */
#include "brkpoint/bpf.h"

#include <cmath>
#include <cstdio>
#include <memory>

#include "globals/records.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

namespace {

struct FileCloser {
    void operator()(FILE* f) const {
        if (f) std::fclose(f);
    }
};
using FilePtr = std::unique_ptr<FILE, FileCloser>;

// Reads the (time, value) lines of a break-point file, in order, through add(time, value). A line
// is read as the two numbers it begins with, each the start of a word (stored files rely on that);
// what that leaves unread is told once for the file, after its points are read.
template <class Add>
void readBreakPointFile(const char* fileName, bool hasPoint, double lastTime, Add add) {
    FilePtr file(openParamFile(fileName, outside::formats::BreakPoints));
    SkippedText skipped;
    long lineNumber = 0;
    while (const char* line = next_line(file.get(), &lineNumber)) {
        double time = 0;
        double value = 0;
        const char* cursor = line;
        const char* timeEnd = nullptr;
        const char* valueEnd = nullptr;
        next_number(&cursor, &time, NUM_DOUBLE, true, &timeEnd);
        const char* const valueStart = cursor;
        next_number(&cursor, &value, NUM_DOUBLE, true, &valueEnd);
        skipped.note(lineNumber, line, {{line, timeEnd}, {valueStart, valueEnd}});
        // Equal times are accepted and form a jump: 1.0, 1.0 passes, and a following 0.5 ends the
        // run. hasPoint keeps the first line from being compared with a time that does not exist
        // yet.
        if (hasPoint && lastTime > time) {
            file.reset();
            MessageDie(LookupMessage("general:badtimeorder2"), fileName, lastTime, time);
        }
        add(time, value);
        hasPoint = true;
        lastTime = time;
    }
    skipped.warn(fileName);
}
}  // namespace

void BPF::init(const char* fileName) {
    // Clearing first also resets the cursors, which would otherwise refer to recycled points.
    clear();
    readBreakPointFile(fileName, false, 0.0, [this](double t, double v) { mPoints.push_back(Point_t{t, v}); });
    mDirty = true;
    if (mPoints.empty()) MessageDie("\n*** ERROR: %s\n", LookupMessage("brkpf:fileempty"));
}

// Copies the points into two contiguous arrays that operator() can index directly. This relies on
// mDirty being set after each change of mPoints; without it, evaluation would go on using the old
// arrays.
void BPF::sync() {
    if (!mDirty) return;
    mTimes.clear();
    mValues.clear();
    for (const Point_t& p : mPoints) {
        mTimes.push_back(p.time);
        mValues.push_back(p.value);
    }
    mDirty = false;
}

// Value at time t, held constant before the first and after the last point. At a jump fromLeft
// picks the value before it, otherwise the one after. There must be at least one point. The call
// moves mLast, which lastSegment() reads afterwards.
double BPF::operator()(double t, bool fromLeft) {
    sync();
    const std::size_t n = mTimes.size();
    const double* T = mTimes.data();
    // Times do not decrease, so "t is beyond point i" holds for a prefix of the points; k is the
    // first point it does not hold for. Walking point by point from the cursor would stop at k
    // going forward, and at max(k, 1) going backward (the backward step never looks at the first
    // point): the same index is found here by galloping from the cursor.
    auto beyond = [fromLeft, t, T](std::size_t i) { return fromLeft ? t > T[i] : t >= T[i]; };
    // A reset cursor, or one past the end, restarts the search at the first point.
    std::size_t c = mLast < n ? mLast : 0;
    std::size_t k;
    if (c < n && beyond(c)) {
        // A few points one by one (times usually move little), then galloping.
        std::size_t lo = c;
        std::size_t hi = c + 1;
        // From here on lo is a point t is beyond, while hi is either not such a point or still to
        // be tested. Both loops and the bisection keep to this.
        for (int i = 0; i < 8 && hi < n && beyond(hi); ++i) lo = hi++;
        std::size_t step = 1;
        while (hi < n && beyond(hi)) {
            lo = hi;
            // The stride doubles, so a jump over m points takes about log2(m) tests and then a
            // bisection of the last stride. hi may overshoot n and is pulled back before
            // bisecting.
            step *= 2;
            hi = lo + step;
        }
        if (hi > n) hi = n;
        while (hi - lo > 1) {
            const std::size_t mid = lo + (hi - lo) / 2;
            (beyond(mid) ? lo : hi) = mid;
        }
        k = hi;
    } else if (c > 1 && !beyond(c - 1)) {
        std::size_t hi = c - 1;  // not beyond
        std::size_t step = 1;
        // The index is unsigned, so the subtraction is stopped at 0 and not allowed to wrap
        // around.
        std::size_t lo = hi > step ? hi - step : 0;
        while (lo > 0 && !beyond(lo)) {
            hi = lo;
            step *= 2;
            lo = hi > step ? hi - step : 0;
        }
        if (!beyond(lo)) {
            k = lo;
        } else {
            while (hi - lo > 1) {
                const std::size_t mid = lo + (hi - lo) / 2;
                (beyond(mid) ? lo : hi) = mid;
            }
            k = hi;
        }
        // Keeps a backward move from ending on index 0. A time before the first point is still
        // answered correctly, by the t < T[0] test below.
        if (k < 1) k = 1;
    } else {
        k = c;
    }
    mLast = k;
    if (k >= n) return mValues[n - 1];
    if (k == 0 || t < T[0]) return mValues[0];
    // Guards the division below. With k held at 1, t may equal the time of two coinciding first
    // points: for (1, 5) and (1, 9), t = 1 from the left gives 5.
    if (T[k - 1] == T[k]) return fromLeft ? mValues[k - 1] : mValues[k];
    // Between (0, 10) and (2, 20) at t = 0.5 this is (1.5 * 10 + 0.5 * 20) / 2 = 12.5.
    return ((T[k] - t) * mValues[k - 1] + (t - T[k - 1]) * mValues[k]) / (T[k] - T[k - 1]);
}

// The point that closes the segment used by the last operator() call, or end() after a reset or
// for a time beyond the last point.
BPF::iterator BPF::lastSegment() {
    if (mLast >= static_cast<std::size_t>(mPoints.size())) return mPoints.end();
    return std::next(mPoints.begin(), static_cast<long>(mLast));
}

// Same value as operator(), found by a linear scan from the first point. It leaves mLast and the
// flat arrays alone, which is why it can be const.
double BPF::valueAt(double t, bool fromLeft) const {
    auto c = mPoints.begin();
    while (c != mPoints.end() && (fromLeft ? t > c->time : t >= c->time)) ++c;
    if (c == mPoints.end()) return mPoints.back().value;
    if (c == mPoints.begin()) return c->value;
    const Point_t& lo = *std::prev(c);
    if (lo.time == c->time) return fromLeft ? lo.value : c->value;
    return bpf_detail::interpolate(lo, *c, t);
}

void BPF::push_back(const Point_t& point) {
    if (!mPoints.empty() && point.time < mPoints.back().time) {
        std::string text;
        CreateMessageString(text, "BPF:push_back:: try to add a breakpoint at x=%f before the end x=%f\n", point.time,
                            mPoints.back().time);
        throw tmx_2_99_122::InternalError(text, -1);
    }
    mPoints.push_back(point);
    mDirty = true;
}

// Drops leading points as long as the following one is still before time, so the segment that
// contains time stays complete. With points at 0, 1, 2, 3 and time 2 only the point at 0 goes. One
// point always remains.
void BPF::removeUpTo(double time) {
    std::size_t removed = 0;
    while (mPoints.size() >= 2 && std::next(mPoints.begin())->time < time) {
        const iterator first = mPoints.begin();
        // Has to happen before recycleFront: a cursor on the removed point would otherwise refer
        // to recycled storage.
        for (iterator& c : mCursors)
            if (c == first) c = mPoints.end();
        mPoints.recycleFront();
        ++removed;
    }
    if (removed == 0) return;
    // The last segment keeps its point unless that point was removed.
    const std::size_t none = static_cast<std::size_t>(mPoints.size()) + removed;
    mLast = (mLast < removed || mLast >= none) ? static_cast<std::size_t>(mPoints.size()) : mLast - removed;
    mDirty = true;
}

void BPF::clear() {
    mPoints.recycleAll();
    mDirty = true;
    resetCursors();
}

int BPF::addCursor() {
    // Reserving once lets the first seven cursors be added without the vector growing step by
    // step. Callers get an index, which stays valid even if it does grow.
    if (mCursors.capacity() < 7) mCursors.reserve(7);
    mCursors.push_back(mPoints.end());
    return static_cast<int>(mCursors.size()) - 1;
}

void BPF::resetCursors() {
    // The largest index value, beyond any size: operator() then starts from the first point and
    // lastSegment() returns end().
    mLast = static_cast<std::size_t>(-1);
    for (iterator& c : mCursors) c = mPoints.end();
}

BreakPointDesc::BreakPointDesc() : startTime(-kTwoTo62), endTime(kTwoTo62), types(new BPF[BP_NUM_TYPES]) {
    for (int i = 0; i < BP_NUM_TYPES; ++i) types[i].reserveSpare(20);
}

double BreakPointDesc::defaultValue(BPTypeE type) {
    // Indexed by the enumerator, so the order must follow BPTypeE. A type added without an entry
    // here would silently default to 0.
    static const double defaults[BP_NUM_TYPES] = {0.0, 0.0, 0.0, 1.0, -1.0, -1.0, 512.0};
    return defaults[type];
}

void BreakPointDesc::initBPdefaults() {
    for (int i = 0; i < BP_NUM_TYPES; ++i) initBP(static_cast<BPTypeE>(i), defaultValue(static_cast<BPTypeE>(i)));
}

void BreakPointDesc::initBP(BPTypeE type, double value) {
    BPF& f = types[type];
    f.clear();
    // A single point makes a constant function, because evaluation holds the end values on both
    // sides.
    f.push_back(0.0, value);
}

namespace {
template <class Better>
double extremeOver(const BPF& f, double s, double e, const char* origin, Better better) {
    if (f.empty()) throw tmx_2_99_122::InternalError(origin, "called for empty BPF type", -1);
    // A piecewise linear function has its extremes at its points or at the ends of the range, so
    // these are all that is tested. Both ends are taken from the left: for (0, 1), (2, 3), (2, 9)
    // and a range of 0 to 2 the maximum is 3, not 9.
    double result = f.valueAt(s, true);
    for (const BPF::Point_t& p : f.points())
        if (p.time >= s && p.time < e && better(p.value, result)) result = p.value;
    const double atEnd = f.valueAt(e, true);
    return better(atEnd, result) ? atEnd : result;
}
}  // namespace

double BreakPointDesc::readBPmaxval(BPTypeE type) const {
    return extremeOver(types[type], startTime, endTime, "readBPmaxval(BPTypeE type)",
                       [](double a, double b) { return a > b; });
}

double BreakPointDesc::readBPminval(BPTypeE type) const {
    return extremeOver(types[type], startTime, endTime, "readBPminval(BPTypeE type)",
                       [](double a, double b) { return a < b; });
}

double BreakPointDesc::readBPMinSegLen(BPTypeE type, double t, double divisor, bool forward) const {
    BPF& f = types[type];
    if (f.empty()) throw tmx_2_99_122::InternalError("readBPMinSegLen(BPTypeE type)", "called for empty BPF type", -1);
    // This evaluation must come before lastSegment(), as it is what places the cursor on the
    // segment around t.
    const double v = f(t, true);
    double m = v;
    double n = v;
    BPF::iterator c = f.lastSegment();
    if (forward) {
        // The reach grows with the largest value met. With 500 at t and divisor 1000 it is 0.5; a
        // point of 800 at t + 0.4 extends it to 0.8, so a point of 200 at t + 0.7 is included and
        // the result is 200.
        for (; c != f.end() && c->time <= t + m / divisor; ++c) {
            m = std::max(m, c->value);
            n = std::min(n, c->value);
        }
    } else {
        if (c == f.end()) c = std::prev(f.end());
        while (c->time >= t - m / divisor) {
            m = std::max(m, c->value);
            n = std::min(n, c->value);
            // The test comes before the step back, since the first point has no predecessor.
            if (c == f.begin()) break;
            --c;
        }
    }
    return n;
}

void MBPF::initFromFileOrConst(const char* source) {
    mChannels.push_back(0);
    mTimes.resize(mChannels.size());
    mValues.resize(mChannels.size());
    char* end = nullptr;
    const double number = source ? tmx_internal::strtod_c(source, &end) : 0.0;
    // Only a string that is a number to its last character counts as a constant: "512" is one,
    // while "512.txt" stops the parse at the dot's suffix and is opened as a file.
    if (!source || end == source || *end != '\0') {
        std::vector<double>& times = mTimes[0];
        std::vector<double>& values = mValues[0];
        readBreakPointFile(source, !times.empty(), times.empty() ? 0.0 : times.back(), [&](double t, double v) {
            times.push_back(t);
            values.push_back(v);
        });
    } else {
        mTimes[0].push_back(0.0);
        mValues[0].push_back(number);
    }
    if (mTimes.empty() || mTimes[0].empty()) MessageDie("\n*** ERROR: %s\n", LookupMessage("brkpf:fileempty"));
}

void MBPF::addChannelToMap(int channel) {
    if (channel < 0) return;
    // Channels skipped by the growth are mapped to list 0: adding channel 3 to an empty map
    // creates entries 0 to 3.
    if (static_cast<int>(mChannelMap.size()) <= channel) mChannelMap.resize(static_cast<std::size_t>(channel) + 1, 0);
    int index = 0;
    for (std::size_t i = 0; i < mChannels.size(); ++i)
        if (mChannels[i] == channel) index = static_cast<int>(i);
    mChannelMap[static_cast<std::size_t>(channel)] = index;
}

void MBPF::push_back(int channel, double time, double value) {
    std::size_t list = 0;
    bool found = false;
    // Searches mChannels and not the map, so points can be added before the channel is mapped.
    // mChannels, mTimes and mValues grow together and share their index.
    for (std::size_t i = 0; i < mChannels.size(); ++i)
        if (mChannels[i] == channel) {
            list = i;
            found = true;
        }
    if (!found) {
        mChannels.push_back(channel);
        mTimes.emplace_back();
        mValues.emplace_back();
        list = mChannels.size() - 1;
    }
    if (!mTimes[list].empty() && time < mTimes[list].back()) {
        std::string text;
        CreateMessageString(text, "MBPF:push_back:: try to add a breakpoint at x=%f before the end x=%f\n", time,
                            mTimes[list].back());
        throw tmx_2_99_122::InternalError(text, -1);
    }
    mTimes[list].push_back(time);
    mValues[list].push_back(value);
}

int MBPF::listIndex(int channel) const {
    if (channel >= 0 && channel < static_cast<int>(mChannelMap.size())) return mChannelMap[static_cast<std::size_t>(channel)];
    return 0;
}

double MBPF::getVal(int listIndex, double time) const {
    const std::vector<double>& T = mTimes.at(static_cast<std::size_t>(listIndex));
    const std::vector<double>& V = mValues.at(static_cast<std::size_t>(listIndex));
    if (T.empty()) return 0.0;
    if (time <= T.front()) return V.front();
    if (time >= T.back()) return V.back();
    // time lies strictly between the first and last times here, so hi is at least 1 and a valid
    // index.
    const std::size_t hi = static_cast<std::size_t>(std::upper_bound(T.begin(), T.end(), time) - T.begin());
    const std::size_t lo = hi - 1;
    // With the flag set, a segment with a zero at either end gives 0 instead of a ramp: between
    // (1, 0) and (2, 200), time 1.5 yields 0 and not 100.
    if (mZeroFlag && (V[lo] == 0.0 || V[hi] == 0.0)) return 0.0;
    if (T[hi] == T[lo]) return V[hi];
    return ((T[hi] - time) * V[lo] + (time - T[lo]) * V[hi]) / (T[hi] - T[lo]);
}

double MBPF::interpolate_max_nz(int channel, double t0, double t1) const {
    const int list = listIndex(channel);
    if (list < 0 || list >= numLists()) return 0.0;
    const std::vector<double>& T = mTimes[static_cast<std::size_t>(list)];
    const std::vector<double>& V = mValues[static_cast<std::size_t>(list)];
    double f = 0.0;
    double g = 0.0;
    const long i0 = std::lower_bound(T.begin(), T.end(), t0) - T.begin();
    if (i0 > 0) {
        // Steps back over zeros and NaNs to the nearest usable value before t0. The walk stops at
        // index 0 whatever is stored there, so f is tested again below.
        long j = i0 - 1;
        while (j > 0 && (V[static_cast<std::size_t>(j)] == 0.0 || std::isnan(V[static_cast<std::size_t>(j)]))) --j;
        f = V[static_cast<std::size_t>(j)];
        if (f > 0) g = T[static_cast<std::size_t>(j)];
    }
    double d = 0.0;
    double c = 0.0;
    // Looks for the first positive value after t1. Points from t0 to t1 themselves are not
    // consulted.
    for (std::size_t k = static_cast<std::size_t>(std::upper_bound(T.begin(), T.end(), t1) - T.begin()); k < T.size();
         ++k)
        if (V[k] > 0) {
            d = V[k];
            c = T[k];
            break;
        }
    // Written as a negation so that a NaN also counts as having no value on the left.
    if (!(f > 0)) return d > 0 ? d : 0.0;
    if (d > 0 && c - g > 2.220446049250313e-16) {
        // On a straight line the larger value lies at t1 if it rises and at t0 if it falls. From
        // 100 at time 1 to 200 at time 3, with t0 = 1.5 and t1 = 2, the result is 100 + 100 * 1 /
        // 2 = 150.
        const double at = f < d ? t1 : t0;
        return f + (d - f) * (at - g) / (c - g);
    }
    return f;
}
