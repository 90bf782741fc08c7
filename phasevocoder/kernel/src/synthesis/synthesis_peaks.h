#pragma once
// What the synthesis module needs of the sinusoidal-peak code: its own peak processor (made only
// with synthesis-side peak processing, "-syntr"), the peak slope estimators of a track, and the
// synthesis-side peak stage. Defined with the peak processor; until that code is linked,
// synthesis_peaks_standin.cpp defines them (the processor cannot be made, no estimator is made).

class DataFrameAna;
class Globals;
class Module_Synthese;
class PeakProcessor;
class ParametresAnalyseur;
template <class T>
class PeakSLInfo2;

PeakProcessor* newSynthesisPeakProcessor(Globals* g, ParametresAnalyseur* params, int channel, int track);
void deleteSynthesisPeakProcessor(PeakProcessor* p);
void setSynthesisPeakProcessorSize(PeakProcessor* p, int fftSize, double sampleRate);
void resetSynthesisPeakProcessor(PeakProcessor* p);
// The peak stage of a frame before it is synthesised.
void synthesisProcessPeaks(Module_Synthese& synth, DataFrameAna& frame);

// A peak slope estimator for window samples w of length n in an FFT of n * oversampling points,
// or null when the estimator is not part of the build.
PeakSLInfo2<float>* newPeakSlopeEstimator(const float* w, int n, int oversampling, int windowType, int slopeCount,
                                          double maxSlope);
