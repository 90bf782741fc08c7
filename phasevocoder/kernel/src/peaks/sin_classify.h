#pragma once
// Sinusoid/noise classification of the peaks of an analysis frame.
//
// Class bytes, one per bin: the low six bits are a degree of sinusoidality (0 noise or no peak,
// 1..62 a peak in the fade zone below the threshold, 63 a fully sinusoidal peak); the two high
// bits are kinds set by later stages.

#include <cstdint>

#include "zorevi.h"

class DataFrameAna;

struct SNPeakClasses {
    enum : std::uint8_t {
        cNoise = 0,
        cSinusoid = 63,
        cSinusoidBeforeTransient = 128,
        cSyntheticSinusoid = 192,
        cSinusoidKindMask = 192,
    };
};

// Classifies every peak of the frame (maxima mPeakBins between minima mRegionBounds of mAmp) by
// its NBD against bthresh, grading those within fadeWidth of it, into classes (one byte per
// bin). bounds, the region boundaries (region j: bounds[j] .. bounds[j+1] - 1), are adjusted so
// that a minimum shared by a sinusoid and a noise peak belongs to the sinusoid. firstSinBin: the
// start of the lowest sinusoidal region (-1: none); sinEnergy: the sum of the squared amplitudes
// of the sinusoidal peaks. An end-of-stream frame is left as it is.
void classifySinusoidsNew(const DataFrameAna& frame, float bthresh, float fadeWidth,
                          zorevi::Container::ZorEVIVectorDC<std::uint8_t>& classes, int& firstSinBin, float& sinEnergy,
                          zorevi::Container::ZorEVIVectorDC<int>& bounds);

// The frame's sinusoid spectrum (header mvSinCplx): the bins of the complex spectrum (mvOriCplx)
// whose class is not noise, zero elsewhere, with its phase reference at the window start, and
// the highest such bin (mLastClassBin, unchanged when there is none). A frame without complex
// spectrum is left as it is.
void storeSinusoidSpectrum(DataFrameAna& frame);

const char* version_sin_classify();
