// The peak code the synthesis module calls (synthesis/synthesis_peaks.h): its peak slope
// estimators, and its peak processor's sizing and reset. The synthesis-side peak stage (moving or
// rescaling the peaks of a frame before it is synthesised) is not part of this build, so
// synthesis-side peak processing ("-syntr") is refused when the module is made.

#include "synthesis/synthesis_peaks.h"

#include <memory>

#include "peaks/peak_estimator.h"
#include "peaks/peak_processor.h"
#include "tmx/exceptions.h"
#include "zorevi.h"

PeakProcessor* newSynthesisPeakProcessor(Globals*, ParametresAnalyseur*, int, int) {
    throw tmx_2_99_122::InternalError("Module_Synthese::Module_Synthese",
                                      "peak processing in the synthesis (-syntr) is not part of this build\n", -1);
}

void deleteSynthesisPeakProcessor(PeakProcessor* p) { delete p; }

void setSynthesisPeakProcessorSize(PeakProcessor* p, int fftSize, double sampleRate) {
    if (p) p->setSize(fftSize, sampleRate);
}

void resetSynthesisPeakProcessor(PeakProcessor* p) {
    if (p) p->reset();
}

// Unreachable while the processor is refused above.
void synthesisProcessPeaks(Module_Synthese&, DataFrameAna&) {}

PeakSLInfo2<float>* newPeakSlopeEstimator(const float* w, int n, int oversampling, int windowType, int slopeCount,
                                          double maxSlope) {
    zorevi::Container::ZorEVIVectorDC<float> window;
    window.assign(w, w + n);
    auto estimator = std::make_unique<PeakSLInfo2<float>>();
    estimator->init(window, n * oversampling, oversampling, static_cast<lf_WindowType>(windowType), slopeCount,
                    maxSlope, 0.0, nullptr);
    return estimator.release();
}
