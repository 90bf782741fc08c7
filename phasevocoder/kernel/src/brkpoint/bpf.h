#pragma once
// Break-point functions: piecewise-linear functions of time (seconds) given by points in
// non-decreasing time order; equal times make a jump. BPF is one function, MBPF one per input
// channel, BreakPointDesc the seven parameter functions of a run.
//
// Evaluation keeps a cursor on the last segment used and searches from it by galloping over a
// contiguous copy of the points (rebuilt after a change), so successive nearby times cost nothing
// and far jumps cost a logarithm; a BPF is therefore evaluated from one thread at a time. Points
// are recycled through the queue's spare nodes: clearing and refilling allocates nothing once the
// nodes and the copy have their size.

#include <array>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "tmx/queue.h"

class BPF {
public:
    struct Point_t {
        double time = 0;
        double value = 0;
        bool operator==(const Point_t&) const = default;
    };
    using Queue = tmx_2_99_122::TMXQueue<Point_t>;
    using iterator = Queue::iterator;

    BPF() = default;
    BPF(const BPF&) = delete;
    BPF& operator=(const BPF&) = delete;

    // Replaces the points by those of a break-point file (time and value per line).
    void init(const char* fileName);
    // The value at t; fromLeft chooses the earlier point's value at a jump.
    double operator()(double t, bool fromLeft = false);
    // The same without touching the cursor (queries over the whole function).
    double valueAt(double t, bool fromLeft) const;

    // Pointwise combination: this = op(this, other) on the union of both functions' times.
    template <class OP>
    bool merge(const BPF& other, const OP& op);
    BPF& operator+=(const BPF& other) {
        merge(other, std::plus<double>());
        return *this;
    }
    BPF& operator-=(const BPF& other) {
        merge(other, std::minus<double>());
        return *this;
    }
    BPF& operator*=(const BPF& other) {
        merge(other, std::multiplies<double>());
        return *this;
    }

    // Appends a point; a time before the last point's raises InternalError.
    void push_back(const Point_t& point);
    void push_back(double time, double value) { push_back(Point_t{time, value}); }
    // Drops the points before time but the last of them, so values from time on are unchanged.
    void removeUpTo(double time);
    // Moves every point to the spare nodes and resets the cursors.
    void clear();
    void reserveSpare(int n) { mPoints.reserveSpare(n); }

    bool empty() const { return mPoints.empty(); }
    int size() const { return static_cast<int>(mPoints.size()); }
    const Point_t& front() const { return mPoints.front(); }
    const Point_t& back() const { return mPoints.back(); }
    std::vector<Point_t> points() const { return std::vector<Point_t>(mPoints.begin(), mPoints.end()); }
    // Direct access to the points; a change made through it is seen by the next evaluation.
    Queue& queue() {
        mDirty = true;
        return mPoints;
    }
    iterator begin() {
        mDirty = true;
        return mPoints.begin();
    }
    iterator end() { return mPoints.end(); }

    // Reader cursors: one per reader that keeps its own position (initially the end: "none").
    int addCursor();
    iterator& cursor(int index) { return mCursors[static_cast<std::size_t>(index)]; }
    // The upper point of the last evaluated segment (end: none).
    iterator lastSegment();
    void resetCursors();

    void setName(const std::string& name) { mName = name; }
    const std::string& name() const { return mName; }

private:
    // Rebuilds the contiguous copy of the points after a change.
    void sync();

    Queue mPoints;
    std::string mName;
    std::vector<iterator> mCursors;
    std::vector<double> mTimes;   // contiguous copy of the points, for the search
    std::vector<double> mValues;
    bool mDirty = true;
    std::size_t mLast = static_cast<std::size_t>(-1);  // upper point of the last segment; >= size(): none
};

// a * 2^(b / 1200): a factor and a transposition in cents.
template <class T>
struct multWithCent {
    T operator()(T a, T b) const;
};

enum BPTypeE {
    BP_TRANSPOSITION = 0,
    BP_TRANSPOSITION_NC = 1,
    BP_ENV_TRANSPOSITION = 2,
    BP_DILATION = 3,
    BP_WINDOW1 = 4,
    BP_WINDOW2 = 5,
    BP_TYPE6 = 6,
    BP_NUM_TYPES = 7
};

class BreakPointDesc {
public:
    BreakPointDesc();
    BreakPointDesc(const BreakPointDesc&) = delete;
    BreakPointDesc& operator=(const BreakPointDesc&) = delete;

    // Each function becomes the single point (0, its default); all cursors are reset.
    void initBPdefaults();
    // The function of a type becomes the single point (0, value).
    void initBP(BPTypeE type, double value);
    double readBPmaxval(BPTypeE type) const;
    double readBPminval(BPTypeE type) const;
    // The largest op(f1(t), f2(t)) over [startTime, endTime].
    template <class OP>
    double readBPmaxval(BPTypeE type1, BPTypeE type2, const OP& op) const;
    // The smallest op(f1(t), f2(t)) over [startTime, endTime].
    template <class OP>
    double readBPminval(BPTypeE type1, BPTypeE type2, const OP& op) const;
    // The smallest value met over the span the function's own value covers from t (value/divisor
    // seconds forward or backward).
    double readBPMinSegLen(BPTypeE type, double t, double divisor, bool forward) const;

    BPF& operator[](BPTypeE type) { return types[type]; }
    const BPF& operator[](BPTypeE type) const { return types[type]; }

    static double defaultValue(BPTypeE type);

    BPF aux1;  // two further functions, used by the input channels
    BPF aux2;
    double startTime;
    double endTime;
    std::unique_ptr<BPF[]> types;
};

// One break-point list per input channel, as parallel arrays of times and values.
class MBPF {
public:
    MBPF() = default;

    // Adds channel 0 and fills its list from a number (a constant) or a break-point file.
    void initFromFileOrConst(const char* source);
    // Maps a channel to its own list, or to list 0 when it has none.
    void addChannelToMap(int channel);
    void push_back(int channel, double time, double value);
    // The value of a list at a time: clamped to the ends, linear between points; with the zero
    // flag set, 0 between two points of which one is 0.
    double getVal(int listIndex, double time) const;
    // Estimate of the largest value over [t0, t1] from the non-zero points around it.
    double interpolate_max_nz(int channel, double t0, double t1) const;

    int listIndex(int channel) const;
    // The channel that owns a list.
    int listChannel(int list) const { return mChannels[static_cast<std::size_t>(list)]; }
    const std::vector<double>& times(int list) const { return mTimes[static_cast<std::size_t>(list)]; }
    const std::vector<double>& values(int list) const { return mValues[static_cast<std::size_t>(list)]; }
    int numLists() const { return static_cast<int>(mTimes.size()); }
    void setZeroFlag(bool flag) { mZeroFlag = flag; }

private:
    std::vector<int> mChannelMap;
    std::vector<int> mChannels;
    std::vector<std::vector<double>> mTimes;
    std::vector<std::vector<double>> mValues;
    bool mZeroFlag = false;
};

#include "brkpoint/bpf_impl.h"
