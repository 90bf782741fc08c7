// Measurement of the sinusoid/noise thresholds from windowed white noise, and their refresh.

#include "peaks/sin_thresholds.h"

#include <algorithm>
#include <vector>

#include "analysis/spectrum_conversion.h"
#include "fft_interface.h"
#include "spectral/minmax.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

// Derives the sinusoid/noise thresholds from generated white noise and keeps them in step with
// run-time settings. measure() collects the NBD values of noise peaks in a histogram, turns it
// into the cumulative table prob/edges, and lets quantile() read the threshold for an error level
// from it; a second pass over fresh noise gives noisthresh. bind() has to come first, because
// measure() and refresh() evaluate the level and fade it sets up. Results go into a record that
// several analyses may share, so it is accessed under its mutex.
const char* version_sin_thresholds() { return "sin_thresholds 1.0"; }

// Adds to the existing counts unless reset is set. Bin k takes values from edge k up to but not
// including edge k + 1, and the last bin only values equal to the last edge. Values outside the
// edges, and NaN, are dropped. With edges k / 400, 0.006 goes to bin 2.
void histcAdd(const zorevi::Container::ZorEVIVectorDC<float>& values, const zorevi::Container::ZorEVIVectorDC<float>& edges,
              zorevi::Container::ZorEVIVectorDC<int>& counts, bool reset) {
    if (edges.size() != counts.size())
        ZOREVI_THROW("histc:: edge and output array must have the same number of elements!");
    if (reset) counts.fill(0);
    const int n = edges.size();
    if (n == 0) return;
    const float* e = edges.data();
    for (const float v : values) {
        if (v == e[n - 1]) {
            ++counts[n - 1];
        } else if (v >= e[0] && v < e[n - 1]) {
            const int k = static_cast<int>(std::upper_bound(e, e + n, v) - e) - 1;
            ++counts[k];
        }
    }
}

// "0.2,0.1" sets the level to 0.2 and the fade to 0.1. Without a comma the fade stays unbound, and
// fadeBound keeps the other methods from evaluating it.
void SinusoidThresholds::bind(const std::string& errLevText, RtVector& rt, int channel) {
    const std::size_t comma = errLevText.find(',');
    level.text = errLevText.substr(0, comma);
    level.init_from_local(rt, channel, 0.1f);
    fadeBound = comma != std::string::npos;
    if (fadeBound) {
        fade.text = errLevText.substr(comma + 1);
        fade.init_from_local(rt, channel, 0.0f);
    }
}

// Reads the table backwards, from probability to edge, with linear interpolation; prob must be
// ascending. Between (0.08, 0.1) and (0.12, 0.1025), p = 0.1 gives 0.10125.
float SinusoidThresholds::quantile(float p) const {
    const int n = prob.size();
    if (n != edges.size()) ZOREVI_THROW("interp1m: sizes of input containers xin and yin do not match!\n");
    if (n == 0) ZOREVI_THROW("interp1m: nothing to interpolate, input container xin is empty!\n");
    if (!(p > prob[0])) return edges[0];
    if (!(p < prob[n - 1])) return edges[n - 1];
    // p lies strictly inside the table here, so k + 1 is a valid index.
    const int k = static_cast<int>(std::upper_bound(prob.begin(), prob.end(), p) - prob.begin()) - 1;
    const float p0 = prob[k], p1 = prob[k + 1];
    if (p1 - p0 <= 1.1920929e-7f) return edges[k];
    return edges[k] + (edges[k + 1] - edges[k]) * ((p - p0) / (p1 - p0));
}

namespace {
// One block of windowed white noise: its amplitude spectrum (pairs in buf, amplitudes at even
// indices) and its peaks.
void sinThreshNoiseBlock(NoiseRand48& rand, const float* window, int L, int N, std::vector<float>& buf,
                         zorevi::Container::ZorEVIVectorDC<int>& minima, zorevi::Container::ZorEVIVectorDC<int>& maxima) {
    // The transform works in place, so the previous block's spectrum must be cleared; this also
    // zero-pads when L is below N.
    std::fill(buf.begin(), buf.end(), 0.0f);
    for (int k = 0; k < L; ++k) buf[static_cast<std::size_t>(k)] = (2.0f * rand.next() - 1.0f) * window[k];
    if (!libfft::realfft(buf.data(), buf.data(), N, 1)) ZOREVI_THROW("realfft_vec:: Error in realfft");
    tmx_internal::carToAmpP0(N, buf.data(), buf.data(), zorevi::false_tag());
    const zorevi::Container::VectorSlice<float> amp(buf.data(), N / 2 + 1, 2);
    tmx_internal::getMinMaxLists(amp, minima, maxima);
}
}  // namespace

void SinusoidThresholds::measure(SinusoidThresholdRecord& record, const float* window, int L, int N, float lobeBins,
                                 float bandFactor, double now, const RtVector& rt, float baseRatio, float f1,
                                 float f2) {
    // Band width in bins: 6 lobes of 4 bins give 24. From N / 2 on, a band would not fit the
    // spectrum.
    const int B = static_cast<int>(std::nearbyint(bandFactor * lobeBins));
    if (B >= N / 2)
        throw tmx_2_99_122::ParameterError("Fft::adaptSinThresholds\n", LookupMessage("analyse-fft:vu_nument_too_small"),
                                           -1);
    constexpr int kEdges = 201;
    edges.resize(kEdges);
    // Steps of 0.0025 up to 0.4975; the last edge at 1 makes one wide bin of the rest.
    for (int k = 0; k < kEdges - 1; ++k) edges[k] = static_cast<float>(k) / 400.0f;
    edges[kEdges - 1] = 1.0f;
    hist.assign(kEdges, 0);

    std::vector<float> buf(static_cast<std::size_t>(N) + 2);
    zorevi::Container::ZorEVIVectorDC<int> minima, maxima;
    const zorevi::Container::VectorSlice<float> amp(buf.data(), N / 2 + 1, 2);
    long collected = 0;
    while (collected <= 39999) {
        sinThreshNoiseBlock(rand, window, L, N, buf, minima, maxima);
        nbds.resize(maxima.size());
        for (int j = 0; j < maxima.size(); ++j) nbds[j] = peakNBD(amp, minima[j], minima[j + 1], amp[maxima[j]]);
        histcAdd(nbds, edges, hist, false);
        collected += maxima.size();
        if (maxima.empty()) break;  // a spectrum without peaks would never fill the histogram
    }

    // Normalised by the histogram's own sum and not by collected, which also counts peaks that
    // fell outside the edges.
    long total = 0;
    for (const int c : hist) total += c;
    prob.resize(kEdges);
    long below = 0;
    for (int k = 0; k < kEdges; ++k) {
        // The share strictly below edge k, since the bin's own count is added afterwards. Counts
        // of 100 and 300 out of 40000 give 0, 0.0025 and 0.01.
        prob[k] = total > 0 ? static_cast<float>(static_cast<double>(below) / static_cast<double>(total)) : 0.0f;
        below += hist[k];
    }
    int i = 0;
    while (i < kEdges && prob[i] == 0.0f) ++i;
    if (i == kEdges)
        throw tmx_2_99_122::InternalError("Fft::adaptSinThresholds\n", "all elements of mvNoiseNBDProb are zero\n", -1);
    int j = 0;
    while (j < kEdges && prob[j] != 1.0f) ++j;
    // Keeps one entry of probability 0 and one of 1, dropping the repeats, so that levels of 0 and
    // 1 map to the ends of the values actually seen.
    const int from = std::max(i - 1, 0), to = std::min(j, kEdges - 1);
    Vec<float> keptProb, keptEdges;
    keptProb.assign(prob.begin() + from, prob.begin() + to + 1);
    keptEdges.assign(edges.begin() + from, edges.begin() + to + 1);
    prob = keptProb;
    edges = keptEdges;

    float bthresh;
    {
        std::lock_guard<std::mutex> lock(record.mutex);
        const float lv = level(now, rt);
        record.level = lv;
        // The local copy lets the second pass run without the lock, on one fixed threshold.
        record.bthresh = bthresh = quantile(lv);
        if (fadeBound) {
            // The fade reaches down to a lower error level, not below 0: level 0.2 with fade 0.1
            // gives the distance between the 20 % and 10 % quantiles.
            const float t = std::max(0.0f, lv - std::max(fade(now, rt), 0.0f));
            record.fadeWidth = bthresh - quantile(t);
        } else {
            record.fadeWidth = 0.0f;
        }
    }
    ComplexMessage("adaptSinThresholds: bthresh %f \n", static_cast<double>(bthresh));

    // The noise floor of the band test: the sinusoidal share of bands of white noise.
    const int bins = N / 2 + 1;
    sinAmp.resize(bins);
    std::vector<float> ratios;
    ratios.reserve(2000);
    // Bands advance by half their width, but by at least two lobes: a factor of 6 with 4-bin lobes
    // gives 12 bins.
    const int step = std::max(1, static_cast<int>(std::nearbyint(std::max(0.5f * bandFactor, 2.0f) * lobeBins)));
    while (ratios.size() < 2000) {
        sinThreshNoiseBlock(rand, window, L, N, buf, minima, maxima);
        sinAmp.fill(0.0f);
        for (int m = 0; m < maxima.size(); ++m)
            if (peakNBD(amp, minima[m], minima[m + 1], amp[maxima[m]]) < bthresh)
                for (int k = minima[m]; k <= minima[m + 1]; ++k) sinAmp[k] = amp[k];
        if (minima.empty()) break;
        // Starts at the second minimum when the first coincides with the first maximum.
        int s = !maxima.empty() && minima[0] == maxima[0] && minima.size() > 1 ? minima[1] : minima[0];
        int e = s + B;
        // Without this exit the outer loop would never end, as no ratio would be added.
        if (e >= bins) break;  // no band fits: nothing more to gather
        for (; e < bins; s += step, e += step) {
            float T = 0, S = 0;
            for (int k = s; k <= e; ++k) {
                T += amp[k];
                S += sinAmp[k];
            }
            ratios.push_back(T > 1.1754944e-38f ? S / T : 0.0f);
        }
    }
    const int n = static_cast<int>(ratios.size());
    float noisthresh = 0.0f;
    if (n > 0) {
        // The m-th largest ratio, so about a tenth of the noise bands reach it: 2000 ratios give m
        // = 200.
        const int m = std::clamp(static_cast<int>(std::nearbyint(n * 0.1)), 1, n);
        std::nth_element(ratios.begin(), ratios.begin() + (m - 1), ratios.end(), std::greater<float>());
        noisthresh = ratios[static_cast<std::size_t>(m - 1)];
    }
    {
        std::lock_guard<std::mutex> lock(record.mutex);
        record.noisthresh = noisthresh;
    }
    ComplexMessage("noisthresh %f (<%f) all noise above %f\n", static_cast<double>(noisthresh),
                   static_cast<double>(noisthresh + (1.0f - noisthresh) * baseRatio), static_cast<double>(f2));
    (void)f1;
}

// Compares with the level in the shared record, not a private copy, so a level written by another
// analysis is replaced by this one's. An analysis that has not measured just reads the record.
void SinusoidThresholds::refresh(SinusoidThresholdRecord& record, double t, const RtVector& rt, float& bthresh,
                                 float& fadeWidth) {
    std::lock_guard<std::mutex> lock(record.mutex);
    if (measured()) {
        const float lv = level(t, rt);
        // -1 marks that no fade is bound; a bound fade gives 0 or more.
        float lower = -1.0f;
        if (fadeBound) lower = std::max(0.0f, lv - std::max(fade(t, rt), 0.0f));
        if (!(lv == record.level)) {
            record.level = lv;
            record.bthresh = quantile(lv);
            record.fadeWidth = lower >= 0 ? record.bthresh - quantile(lower) : 0.0f;
        }
    }
    // Copied under the lock, so that the two values belong to the same update.
    bthresh = record.bthresh;
    fadeWidth = record.fadeWidth;
}
