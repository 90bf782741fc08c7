/*
 * Combines two piecewise-linear functions, either into a new function or into one extreme value
 * over the run's span. The merge walks both point lists once, side by side, and relies on their
 * non-decreasing times; it overwrites points in place, so it carries the values from before the
 * change along for interpolation. The extremes leave both functions and their cursors alone, going
 * through valueAt.
 */
#pragma once
// Template members of the break-point functions.

#include <algorithm>
#include <cmath>
#include <iterator>

#include "tmx/exceptions.h"

template <class T>
T multWithCent<T>::operator()(T a, T b) const {
    // The constants are converted to T, so a float instance computes in float. A transposition of
    // 1200 doubles the factor and -1200 halves it.
    return a * std::pow(T(2), b / T(1200));
}

namespace bpf_detail {
// Mean of the two values weighted by distance: (0, 10) and (4, 30) at t = 1 give (3*10 + 1*30) / 4
// = 15. Equal times would divide by zero, so the later value is returned. A t outside the segment
// would extrapolate, which is why merge tests for that first.
inline double interpolate(const BPF::Point_t& lo, const BPF::Point_t& hi, double t) {
    if (hi.time == lo.time) return hi.value;
    return ((hi.time - t) * lo.value + (t - lo.time) * hi.value) / (hi.time - lo.time);
}
}  // namespace bpf_detail

// For example (0, 1), (2, 3) plus the single point (1, 10) gives (0, 11), (1, 12), (2, 13): the
// other function holds its end values outside its span, and the point at 1 is inserted with the
// interpolated value 2 + 10.
template <class OP>
bool BPF::merge(const BPF& other, const OP& op) {
    if (other.empty()) return true;
    if (empty()) {
        for (const Point_t& p : other.mPoints) mPoints.push_back(p);
        resetCursors();
        return true;
    }
    // Taken before the walk, which may overwrite the last point while later points of the other
    // function still need its old value.
    const double fLastValue = mPoints.back().value;
    iterator fc = mPoints.begin();
    Point_t fPrev = *fc;  // with its value from before the merge
    Point_t gPrev = other.mPoints.front();
    for (const Point_t& g : other.mPoints) {
        bool handled = false;
        while (fc != mPoints.end()) {
            const Point_t f = *fc;
            if (f.time < g.time) {
                const double gv = f.time < gPrev.time ? gPrev.value : bpf_detail::interpolate(gPrev, g, f.time);
                fc->value = op(f.value, gv);
                fPrev = f;
                ++fc;
                continue;
            }
            // One point is consumed from each side, so the two points of a jump present in both
            // functions pair up in order.
            if (f.time == g.time) {
                fc->value = op(f.value, g.value);
                fPrev = f;
                ++fc;
            } else {
                // fc still stands on f afterwards, so the next g is compared with the same point.
                const double fv = g.time < fPrev.time ? fPrev.value : bpf_detail::interpolate(fPrev, f, g.time);
                mPoints.insert(fc, Point_t{g.time, op(fv, g.value)});
            }
            handled = true;
            break;
        }
        if (!handled) mPoints.push_back(Point_t{g.time, op(fLastValue, g.value)});
        gPrev = g;
    }
    const double gLastValue = other.mPoints.back().value;
    for (; fc != mPoints.end(); ++fc) fc->value = op(fc->value, gLastValue);
    resetCursors();
    return true;
}

// The candidates are the start, each point of either function in [s, e), and the end. Where the
// other function jumps at a point's time the larger side is used: 2 against a jump from 3 to 5
// gives 7 for a sum. A jump exactly at the end counts with its earlier value only.
template <class OP>
double BreakPointDesc::readBPmaxval(BPTypeE type1, BPTypeE type2, const OP& op) const {
    const BPF& f1 = types[type1];
    const BPF& f2 = types[type2];
    const char* origin = "readBPmaxval(BPTypeE type1, BPTypeE type2, const OP& op)::";
    if (f1.empty()) throw tmx_2_99_122::InternalError(origin, "called for empty BPF type1", -1);
    if (f2.empty()) throw tmx_2_99_122::InternalError(origin, "called for empty BPF type2", -1);
    const double s = startTime;
    const double e = endTime;
    double best = op(f1.valueAt(s, true), f2.valueAt(s, true));
    auto both = [](const BPF& f, double t) { return std::max(f.valueAt(t, true), f.valueAt(t, false)); };
    for (const BPF::Point_t& p : f1.points())
        if (p.time >= s && p.time < e) best = std::max<double>(best, op(p.value, both(f2, p.time)));
    for (const BPF::Point_t& p : f2.points())
        if (p.time >= s && p.time < e) best = std::max<double>(best, op(both(f1, p.time), p.value));
    return std::max<double>(best, op(f1.valueAt(e, true), f2.valueAt(e, true)));
}

// Takes the same candidates as readBPmaxval, but the smaller side of a jump. An empty function has
// no value to combine and raises InternalError.
template <class OP>
double BreakPointDesc::readBPminval(BPTypeE type1, BPTypeE type2, const OP& op) const {
    const BPF& f1 = types[type1];
    const BPF& f2 = types[type2];
    const char* origin = "readBPminval(BPTypeE type1, BPTypeE type2, const OP& op)::";
    if (f1.empty()) throw tmx_2_99_122::InternalError(origin, "called for empty BPF type1", -1);
    if (f2.empty()) throw tmx_2_99_122::InternalError(origin, "called for empty BPF type2", -1);
    const double s = startTime;
    const double e = endTime;
    double best = op(f1.valueAt(s, true), f2.valueAt(s, true));
    auto both = [](const BPF& f, double t) { return std::min(f.valueAt(t, true), f.valueAt(t, false)); };
    for (const BPF::Point_t& p : f1.points())
        if (p.time >= s && p.time < e) best = std::min<double>(best, op(p.value, both(f2, p.time)));
    for (const BPF::Point_t& p : f2.points())
        if (p.time >= s && p.time < e) best = std::min<double>(best, op(both(f1, p.time), p.value));
    return std::min<double>(best, op(f1.valueAt(e, true), f2.valueAt(e, true)));
}
