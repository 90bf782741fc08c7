// Harmonics of a voiced frame and the instant of glottal closure.
//
// EstimHarmonicsData finds the spectral peaks of a frame (four-point interpolation), assigns the
// strongest peak to each harmonic of F0 and gives every harmonic's complex value. EstimGCIData
// estimates the glottal-closure delay (s, relative to the frame's time) from the phase of the
// first harmonic against the envelope phase, or from the most negative sample of the frame
// inverse-filtered by its envelope. Amplitudes and phases are per bin (N/2 + 1 values, strided
// views); frequencies in Hz. Each instance belongs to one analysis thread.
#pragma once

#include "window/tmx_window.h"

#include <zorevi/types.h>
#include <zorevi/vector.h>
#include <zorevi/views.h>

#include <cstdint>

namespace tmx_internal
{

using HarmSlice = zorevi::Container::VectorSlice<const float>;
using HarmMask = zorevi::Container::ZorEVIVectorDC<unsigned char>;

class EstimHarmonicsData
{
public:
    int mNumHarm = -1;
    zorevi::Container::ZorEVIVectorDC<float> mPeakAmp;
    zorevi::Container::ZorEVIVectorDC<float> mPeakPhase;
    zorevi::Container::ZorEVIVectorDC<float> mPeakFreq;
    zorevi::Container::ZorEVIVectorDC<signed char> mPeakMask;
    zorevi::Container::ZorEVIVectorDC<int> mHarmPeak;

    void reserve(int n);
    // Harmonics 0 .. H into out (H + 1 values); count: the harmonics 1 .. count all have a peak
    // with a non-zero mask byte.
    void getHarmonics(const HarmSlice& amp, const HarmSlice& pha, const HarmMask& mask, float sr, float f0, int& count,
                      zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& out);
    int detectSpectralPeaks(const HarmSlice& amp, const HarmSlice& pha, const HarmMask& mask, float sr, int n,
                            float threshold);
    // Peaks to harmonic slots 0 .. n - 1 within a tolerance (percent of F0); returns the count.
    int seeve(int n, float f0, float tolerancePercent);
    // The frequency of harmonic 1's peak (or f) times scale.
    float getBinFreqF0(float f, float scale) const;

private:
    void findPhase(const HarmSlice& pha, const HarmSlice& amp, float binWidth, int n);
};

class EstimGCIData
{
public:
    float mSearchPeriods = 1.33f;
    float mMaxResidualFreq = 4000.0f;
    zorevi::Container::ZorEVIVectorDC<float> mDetrended;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> mSpectrum;
    zorevi::Container::ZorEVIVectorDC<float> mSegment;
    EstimHarmonicsData mHarmonics;
    int mMethod = 0;  // 0 automatic, 1 first-harmonic phase, 2 residual peak
    bool mUnwindow = true;

    void reserve(int n);
    // Delay of the glottal closure (s) relative to the frame's time. envLog: log-amplitude
    // envelope, envPha: phase envelope (N/2 + 1 values each). When the residual span does not lie
    // inside the frame and the window, the phase method gives the delay.
    double getDelay(const HarmSlice& amp, const HarmSlice& pha, const HarmMask& mask,
                    const zorevi::Container::ZorEVIVectorDC<float>& envLog,
                    const zorevi::Container::ZorEVIVectorDC<float>& envPha, const SWindow& window, float sr, float f0,
                    float vufFreq, float modelDelay);

private:
    double phaseDelay(const zorevi::Container::ZorEVIVectorDC<float>& envPha, float f1Bin, float sr, float f0,
                      float modelDelay, int n);
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> mHarmValues;
};

// Offset (samples) of the maximum of the parabola through (-1, a), (0, b), (1, c), in the log
// domain when all three are positive; 0 for flat or degenerate triples.
float getMaxLoc(float a, float b, float c);

} // namespace tmx_internal
