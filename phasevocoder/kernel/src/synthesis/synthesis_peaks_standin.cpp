// Stand-ins for the peak code the synthesis module calls (synthesis_peaks.h), for builds without
// the peak processor: synthesis-side peak processing is refused when the module is made, and no
// peak slope estimator is made (nothing in such a build reads one).

#include "synthesis/synthesis_peaks.h"

#include "tmx/exceptions.h"

PeakProcessor* newSynthesisPeakProcessor(Globals*, ParametresAnalyseur*, int, int) {
    throw tmx_2_99_122::InternalError("Module_Synthese::Module_Synthese",
                                      "peak processing in the synthesis (-syntr) is not part of this build\n", -1);
}
void deleteSynthesisPeakProcessor(PeakProcessor*) {}
void setSynthesisPeakProcessorSize(PeakProcessor*, int, double) {}
void resetSynthesisPeakProcessor(PeakProcessor*) {}
void synthesisProcessPeaks(Module_Synthese&, DataFrameAna&) {}
PeakSLInfo2<float>* newPeakSlopeEstimator(const float*, int, int, int, int, double) { return nullptr; }
