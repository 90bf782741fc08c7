// The LPC analysis: per frame, the all-pole envelope of the (windowed) input by the
// autocorrelation method, delivered as linear amplitudes and phases on the N/2 + 1 bins of an
// N-point FFT ("lpc"), or the prediction-error filter that whitens it ("lpc_inv"). With an "-O"
// output option the coefficients also go into the frame header (kind 2: the gain, then a1 .. ap).
// One object per channel and track, run by the thread part that holds its module.
#pragma once

#include "analyser/analysis_module.h"
#include "envelope/envelope_processor.h"
#include "params/parameter_handler.h"

#include <zorevi/vector.h>

#include <memory>

class Lpc : public AnalysisMethod
{
public:
    Lpc(Module_Analyseur* module, int analysisIndex);
    ~Lpc() override;

    void init(ParametresAnalyseur* params) override;
    // ISACTIV, or ISZERO for a silent frame of the envelope without "-truelpc".
    int run_analysis(DataFrame* input, DataFrame* output) override;
    void fct_connect(Module_Analyseur* module, DataFrame* input) override;
    void fct_print(Module_Analyseur* module) override;
    void reset() override;

    // The envelope processor's envelope scaling applied to the output amplitudes (linear) and
    // phases; energyFactor: the window's energy normalisation.
    void scaleEnvelope(DataFrame* output, float energyFactor);

    int mDataCode = AMPPHASE;
    int mAnalysisIndex;
    int mSize = 0;         // N
    int mTrueLpc = 0;      // "-truelpc": the filter response without the prediction gain
    bool mParamOut = false;
    zorevi::Container::ZorEVIVectorDC<double> mLpcSignal;
    zorevi::Container::ZorEVIVectorDC<double> mLpcAutocorr;
    zorevi::Container::ZorEVIVectorDC<double> mLpcSpec; // (|A|, arg A) per bin, in double
    zorevi::Container::ZorEVIVectorDC<double> mLpcCoefs;
    float mNormFact = 1.0f;  // window normalisation of the current frame
    bool mInverse = false;   // "lpc_inv"
    bool mOwnWindow = true;  // false when the channel's FFT preprocessing delivers windowed frames
    std::unique_ptr<tmx_internal::EnvelopeProcessor> mEnvProc;
    tmx_2_99_122::ParameterHandler<false> mLpcOrder;
    zorevi::Container::ZorEVIVectorDC<float> mScaleWork;
};
