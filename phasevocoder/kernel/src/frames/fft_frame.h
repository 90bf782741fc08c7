// The spectrum frame of the raw FFT module: a connection frame with the complex spectrum (with and
// without the window's phase trend), amplitude/phase pairs, three reassignment terms per bin
// and the window's energy normalisation. The frame's complex, amplitude and phase views point
// into its own vectors.
#pragma once

#include "frames/connexion.h"

class FftFrame : public DataFrame
{
public:
    Vec<zorevi::cplx<float>> mCplx;          // N/2 + 1 bins (hides the frame's view of mBD)
    Vec<zorevi::cplx<float>> mCplxWithTrend; // N/2 bins
    Vec<float> mAmpPha;                      // N + 2: amplitude 2k, phase 2k + 1
    Vec<float> mFreqReass;                   // N/2 + 1
    Vec<float> mTimeReass;                   // N/2 + 1
    Vec<float> mTimeCrossPower;              // N/2 + 1
    float mWinEnergyNorm = -1.0f;            // -1 when not set

    explicit FftFrame(const FloatAllocator& a);
    FftFrame(int limit, const FloatAllocator& a);
    explicit FftFrame(const DataFrame& f);
    FftFrame(const FftFrame& f);
    FftFrame* clone() const override;
    ~FftFrame() override;
    FftFrame& assignTo(const DataFrame& f) override;

    // Sizes mAmpPha to n + 2 values (new values 0) and points the amplitude view (when amp) and
    // the phase view (when pha) into it; a view not wanted gets count 0 and stride 1.
    void initAmpPha(unsigned long n, bool amp, bool pha);

    // The frame's complex view (DataFrame::mCplx), pointing into mCplx's storage.
    zorevi::Container::VectorRange<zorevi::cplx<float>>& spectrumView() { return DataFrame::mCplx; }
    const zorevi::Container::VectorRange<zorevi::cplx<float>>& spectrumView() const { return DataFrame::mCplx; }
};
