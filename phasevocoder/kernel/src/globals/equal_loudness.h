#pragma once
// The parameters of the normal equal-loudness-level contours (ISO 226:2003), and the per-bin
// weights derived from them for loudness-weighted mean levels of spectral envelopes. The
// constructor fills the four parameter tables; the weights are computed later, once per kernel
// instance, by the envelope code.

#include "zorevi.h"

template <class T>
class EqualLoudness {
public:
    using Vector = zorevi::Container::ZorEVIVectorDC<T>;
    static constexpr int kTablePoints = 30;

    EqualLoudness();

    // The contour at `level` phon (clamped to 0 .. 90) and the weights of binCount bins at 0,
    // binWidth, 2·binWidth … Hz: amplitude weights 10^((-c(k) - max(-c))/20) (1 at the most
    // sensitive bin), power weights their squares; with normalise each set sums to 1. Throws
    // zorevi::error "min/max_elem called for empty expression \n" for binCount 0.
    void setWeights(int binCount, float binWidth, float level, bool normalise);

    Vector frequencies;  // Hz, ascending: the 29 preferred frequencies and 18 kHz
    Vector alphaF;       // exponent of loudness perception
    Vector lU;           // linear transfer function normalised at 1 kHz, dB
    Vector tF;           // threshold of hearing, dB
    Vector aF;           // loudness term at each table frequency for the last level
    Vector lP;           // the contour: sound pressure level (dB) at each table frequency
    T phon = 0;          // the last loudness level
    Vector amplitudeWeights;  // one per FFT bin
    Vector powerWeights;      // one per FFT bin
};

extern template class EqualLoudness<float>;
