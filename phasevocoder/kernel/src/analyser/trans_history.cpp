// The transient history: for every classified frame one column holding, per detection band, the
// number of onset bins of the frame (divided by mtdBWSing), with the column's vtime; the band
// sizes in the same units in tdHist2. Columns are kept oldest first in actPastQueue and recycled
// once older than the oldest time a decision still reads. Runs on the analyser's thread.
#include <algorithm>
#include <cmath>
#include <string>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "tmx/exceptions.h"

// Fills one column from prefix sums over sub-bands of d bins, so a band costs one subtraction
// whatever its width. With totals the sums count all bins and go to tdHist2, and column is unused.
// A null frame without totals leaves the sums at zero and gives a zero column.
void Fft::evaluateTDBands(AnaFrame* frame, bool totals, int column) {
    const int first = tdBinLow, last = tdBinHigh;
    const int nb = last - first + 1;
    // A band of level 1 spans tdBandCount sub-bands, so 30 wanted bins over 8 counts give 3.75,
    // rounded to d = 4. The lower limit of 1 keeps nb / d from dividing by zero.
    const int d = std::max(1, static_cast<int>(std::nearbyint(std::min(static_cast<float>(nb), trBandEnt * mtdBWSing) /
                                                               static_cast<float>(tdBandCount))));
    const int ns = nb / d;
    // The onset bins (totals: all bins) of the sub-bands of d bins before each sub-band: a band of
    // level k (k sub-bands a count) over 8 counts from count m holds sums[(m + 8) k] - sums[m k].
    tdSubBandSums.assign(static_cast<std::size_t>(ns) + 1, 0);
    int* const sums = tdSubBandSums.data();
    if (totals) {
        for (int i = 0; i < ns; ++i) sums[i + 1] = sums[i] + d;
    } else if (frame) {
        const std::uint8_t* const onsets = frame->transBinsStrong.data();
        const int size = frame->transBinsStrong.size();
        int count = 0;
        for (int i = 0; i < ns; ++i) {
            const int end = std::min(first + (i + 1) * d, size);
            for (int k = first + i * d; k < end; ++k) count += onsets[k] != 0 ? 1 : 0;
            sums[i + 1] = count;
        }
    }
    float* col = totals ? tdHist2.data() : tdHist.data() + static_cast<std::ptrdiff_t>(column) * histNumBands;
    const float scale = 1.0f / mtdBWSing;
    const int sub = tdBandCount;
    int row = 0;
    for (int k = 1;; ++k) {
        // With 100 bins, d = 2 and 8 counts, k = 1 has 50 counts and 43 overlapping bands, k = 2
        // has 25 and 18, and k = 7 has 7 counts, too few for a band, which ends the loop. As
        // counts * k never exceeds ns, (m + sub) * k stays inside sums.
        const int counts = nb / (k * d);
        const int n = counts - sub + 1;
        if (n <= 0) break;
        // Checked before the write, so a column never runs into the next one.
        if (row + n > histNumBands) {
            char detail[128];
            std::snprintf(detail, sizeof detail, "offset knumbands %d off %d tot %d\n", n, row, row + n);
            throw tmx_2_99_122::InternalError(
                std::string("Fft::evaluateTDBands::HistTrMaxN/HistTrN array size too small") + detail, -1);
        }
        for (int m = 0; m < n; ++m) col[row + m] = static_cast<float>(sums[(m + sub) * k] - sums[m * k]) * scale;
        row += n;
    }
    // Turns the totals back into bins and compares them with tdBandRanges, so the row order above
    // must match the order of those ranges.
    if (totals)
        for (int j = 0; j < histNumBands && j < static_cast<int>(tdBandRanges.size()); ++j) {
            const Range<int>& b = tdBandRanges[static_cast<std::size_t>(j)];
            if (b.last < b.first) continue;
            if (std::nearbyint(col[j] * mtdBWSing) != static_cast<float>(b.last - b.first + 1))
                throw tmx_2_99_122::InternalError("evaluateTDBands", "band count mistmatch", -1);
        }
}

// Rows that no level reaches keep the fill value, 1 in tdHist2 and 0 in tdHist. A column index
// past the end appends one column, so a caller that stores the index must pass colTimes.size().
void Fft::updateHistCol(AnaFrame* frame, bool totals, int column, double time) {
    const float fill = totals ? 1.0f : 0.0f;
    if (totals) {
        tdHist2.resize(histNumBands);
        std::fill(tdHist2.begin(), tdHist2.end(), fill);
        if (column < static_cast<int>(tdWork.colTimes.size())) tdWork.colTimes[static_cast<std::size_t>(column)] = time;
        else tdWork.colTimes.push_back(time);
    } else if (column < static_cast<int>(tdWork.colTimes.size())) {
        tdWork.colTimes[static_cast<std::size_t>(column)] = time;
        std::fill(tdHist.data() + static_cast<std::ptrdiff_t>(column) * histNumBands,
                  tdHist.data() + static_cast<std::ptrdiff_t>(column + 1) * histNumBands, fill);
    } else {
        tdWork.colTimes.push_back(time);
        tdHist.resize(static_cast<int>(tdWork.colTimes.size()) * histNumBands);
        column = static_cast<int>(tdWork.colTimes.size()) - 1;
        std::fill(tdHist.data() + static_cast<std::ptrdiff_t>(column) * histNumBands,
                  tdHist.data() + static_cast<std::ptrdiff_t>(column + 1) * histNumBands, fill);
    }
    if (histNumBands > 0) evaluateTDBands(frame, totals, column);
}

void Fft::updateActAndPast(AnaFrame* frame) {
    if (histNumBands == 0) return;
    Globals* g = globals();
    const double T = samplePeriod;
    const double t = frame->fhead.mSegEndTime;
    const int Lf = frame->fhead.mWindowLength;
    const double La = std::max(g->maxWindowLength[track()], 1);
    // The complement marks the column of an incomplete frame; unlike a minus sign it also works
    // for column 0, which becomes -1.
    auto columnOf = [](int entry) { return entry < 0 ? ~entry : entry; };
    bool first = false;
    if (tdHist2.empty()) {
        first = true;
        updateHistCol(nullptr, true, 0, 0.0);
        // The totals call pushed a time as well. If it stayed, column 0 would count as existing
        // while tdHist has no room for it.
        tdWork.colTimes.clear();
        tdHist.clear();
        // The past before the first frame: zero columns a quarter window apart, oldest first.
        const double q = Lf * T / 4;
        const double v = t - (tdHoldOff * avTransTime + histTime) * La;
        int made = 0;
        for (double u = t - q; u > v; u -= q) {
            updateHistCol(nullptr, false, made, u);
            ++made;
        }
        // Column 0 is the newest, so three columns enter the queue as 2, 1, 0.
        for (int c = made - 1; c >= 0; --c) actPastQueue.push_back(c);
    }
    if (actPastQueue.empty())
        throw tmx_2_99_122::InternalError("Fft::updateActAndPast::",
                                          "mdHistOrderedColIndices empty - this should never happen", -1);
    if (!first) {
        const int newest = actPastQueue.back();
        if (newest < 0) return;
        const double os = g->osControl.oversampling;
        // Frames at most Lf / (2 os) samples after the newest column are left out here: 128
        // samples for a window of 1024 and an oversampling of 4.
        if (!g->osControl.useStandardOversampling && preserveTrans &&
            t <= tdWork.colTimes[static_cast<std::size_t>(newest)] + Lf * T / (2 * os))
            return;
    }
    const double oldest = tdCurrTime - La * (actTime + histTime + tdHoldOff * avTransTime);
    int column;
    const int front = actPastQueue.front();
    // At most one column is reused per call; storage grows only while the oldest one is still
    // needed.
    if (oldest > tdWork.colTimes[static_cast<std::size_t>(columnOf(front))]) {
        column = columnOf(front);
        actPastQueue.recycleFront();
    } else {
        column = static_cast<int>(tdWork.colTimes.size());
    }
    // A frame shorter than its window gives a zero column, and while its complemented entry is the
    // newest, the check above adds no further columns.
    const bool incomplete = frame->fhead.mLength < Lf;
    updateHistCol(incomplete ? nullptr : frame, false, column, t);
    actPastQueue.push_back(incomplete ? ~column : column);
}
