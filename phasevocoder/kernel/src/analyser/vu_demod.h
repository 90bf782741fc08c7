#pragma once
// Demodulated re-analysis for the voiced/unvoiced cut-off ("-vu_dem"). A voiced sound whose pitch
// glides or whose level changes within the window smears its harmonics, which the classification
// then takes for noise. The analysis therefore keeps a copy of each window's samples, resamples
// it along the frame's f0 contour so that the pitch becomes constant (bit 1) and/or divides it by
// a straight-line amplitude envelope (bit 2), analyses the copy with its FFT size and classifies
// its peaks with the same thresholds; the raw cut-off is taken from the copy. The frame's own
// classes are left alone. Owned by the analysis (Fft), used by its thread only.

#include <memory>
#include <vector>

#include "analyser/ana_frame.h"

class DataFrame;
class Module_Resampler;

struct VuDemodulation {
    VuDemodulation();
    ~VuDemodulation();
    std::unique_ptr<DataFrame> inFrame;            // copy of the analysis input of the step
    std::unique_ptr<Module_Resampler> resampler;   // private (own kernels); destroyed first
    std::vector<float> signal;                     // the demodulated window
    std::unique_ptr<AnaFrame> frame;               // its re-analysis
    std::vector<double> positions, ratios;         // scratch of the time map (samples, factors)
};

// Bits of "-vu_dem".
enum VuDemodBits : int { kVuDemodFreq = 1, kVuDemodAmp = 2, kVuDemodNoForcedPartials = 8 };

// Divides the n samples of x by their straight-line amplitude envelope mu + beta (k - c), with mu
// the mean of |x|, c = (n - 1) / 2 and beta the least-squares slope of |x| limited to
// |beta| <= 0.9 mu / c, so that the line stays at or above mu / 10. Returns beta (0 when n < 2 or
// x is silent, which leaves x alone).
double vuDemodAmplitude(float* x, int n);

// Continues a window whose last n of l samples are missing (the end of the input): x[k] = w[k] q
// for k = n .. lw - 1 with q = x[n - 1] / w[n - 1] (0 where w[n - 1] is 0), zeros from lw to the end
// of the buffer (size values).
void vuDemodComplete(float* x, int n, int size, const float* w, int lw);
