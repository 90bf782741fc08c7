#pragma once
// The per-peak helpers of the sinusoidal peak operations (parameter extraction, shifting and
// scaling): the estimate of one peak and the synthesised spectrum of a sinusoid of given slope.
// They run on the thread of the module that owns the frame.

#include "zorevi.h"

class DataFrameAna;
template <class T>
class PeakSLInfo2;

// Frequency (cycles per sample), linear amplitude, phase and slope of peak i of the frame from the
// three bins around its maximum; a maximum that is too weak or not a strict maximum of its two
// neighbours (within 20 dB) falls back to the bin's frequency and phase and to the amplitude of
// the energy between the peak's two minima, with slope 0.
void estimateSinusoidalParams(const DataFrameAna& frame, const PeakSLInfo2<float>& estimator, int i, double& freq,
                              double& amp, double& phase, double& slope);

// The spectrum of a sinusoid of amplitude amp, phase phase (radians at the window centre) and
// slope slope (bins per window) at fractional bin binPos, over bins first..last (out gets
// last - first + 1 values; bins beyond the estimator's tables are 0). Its energy is normalised by
// the analysis window's factors (norm: 2 / sum(w); the frame's energy factor 4 / sum(w^2)) so that
// a peak of the frame's spectrum is rebuilt at its own level. L: the window length.
void getCplxPeakForSlope(const DataFrameAna& frame, const PeakSLInfo2<float>& estimator, double phase, double slope,
                         double binPos, int first, int last, zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>>& out,
                         float amp, double L, float norm);
