// Layout of the transient detection bands: a multi-resolution set of overlapping bands over the
// detection bin range, each band 8 sub-bands wide and one sub-band from its neighbour, the
// sub-bands growing by one finest width per level; and the harmonic bands. Built at set-up.
#include <algorithm>
#include <cmath>

#include "analyser/fft.h"
#include "globals/globals.h"
#include "tmx/exceptions.h"

// Lays out the bin ranges in which transients are looked for. getTDBands fills tdBandRanges level
// by level and picks tdEvalBands for the strength; getTDHarmBands fills tdBandSets with combs of
// harmonics and gives each harmonic a zeroed weight. Both read the range from tdBinLow and
// tdBinHigh, which must be set first, and both round their number of entries up to a multiple of
// four.
void Fft::getTDBands() {
    const int first = tdBinLow, last = tdBinHigh;
    if (last < first) throw tmx_2_99_122::InternalError("getTDBands", "mTransDetBand not allowed to be empty\n", -1);
    const int nb = last - first + 1;
    const int sub = tdBandCount;
    const int d = std::max(1, static_cast<int>(std::nearbyint(std::min(static_cast<float>(nb), trBandEnt * mtdBWSing) /
                                                               static_cast<float>(sub))));
    tdBandRanges.clear();
    auto appendLevel = [&](int k) {
        const int w = k * d;
        // Integer division keeps the highest band inside the range. With nb = 100, sub = 8 and d =
        // 2, level 1 has 50 - 7 = 43 bands and level 6 (w = 12) has 8 - 7 = 1; level 7 gives 0,
        // which ends the loop below.
        const int n = nb / w - sub + 1;
        for (int i = 0; i < n; ++i) {
            const Range<int> band{first + w * i, first + w * (sub + i) - 1};
            if (band.last > last) throw tmx_2_99_122::InternalError("getTDBands::", "mTransDetBand overrun\n", -1);
            tdBandRanges.push_back(band);
        }
        return n;
    };
    appendLevel(1);
    switch (trEvalStrength & 3) {
        // Copied before the wider levels and the padding are appended, so it holds the finest
        // bands alone.
        case 0: tdEvalBands = tdBandRanges; break;
        case 1: tdEvalBands.assign(1, Range<int>{first, last}); break;
        case 2: tdEvalBands.assign(1, Range<int>{0, fftSize / 2}); break;
        default: tdEvalBands.clear(); break;
    }
    if (!tdBandRanges.empty())
        for (int k = 2; appendLevel(k) > 0; ++k) {
        }
    while (tdBandRanges.size() % 4 != 0) tdBandRanges.push_back(Range<int>{});
    histNumBands = static_cast<int>(tdBandRanges.size());
    tdBandsReady = true;
}

void Fft::getTDHarmBands() {
    const int L = std::max(globals()->maxWindowLength[track()], 1);
    const int c = std::max(fftSize / L, 1);
    const int P = harmTrBandsNumParts;
    const int u = static_cast<int>(std::nearbyint(std::max(harmTrBandsBw, 0.9f) * mtdBWSing * 0.5f));
    const int first = tdBinLow, last = tdBinHigh;
    tdBandSets.clear();
    tdBandWeights.clear();
    std::vector<int> taken;
    // F starts at the first multiple of c above 2u + 1, so neighbouring harmonics of half-width u
    // cannot overlap (c = 2, u = 3 gives 8), and stops when fewer than P harmonics fit.
    for (int F = std::max((c + 2 * u + 1) / c * c, c); static_cast<long>(P) * F + u <= last; F += c) {
        if (F - u < first) continue;
        if (std::any_of(taken.begin(), taken.end(), [F](int t) { return F % t == 0; })) continue;
        taken.push_back(F);
        std::vector<Range<int>> bands;
        for (int h = 1; h <= (last - u) / F; ++h) bands.push_back(Range<int>{h * F - u, h * F + u});
        tdBandWeights.emplace_back(bands.size(), 0.0f);
        tdBandSets.push_back(std::move(bands));
    }
    harmTrBands = (static_cast<int>(taken.size()) + 3) / 4 * 4;
    tdBandSets.resize(static_cast<std::size_t>(harmTrBands));
    tdBandWeights.resize(static_cast<std::size_t>(harmTrBands));
}
