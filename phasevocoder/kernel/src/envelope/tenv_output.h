// What the true-envelope analysis ("tenv", "tenv_inv") makes of a frame whose amplitudes hold the
// envelope in natural-log amplitudes and whose phases hold the envelope phase: linear amplitudes,
// wrapped phases (or zeros), and, with an "-O" output option, the envelope parameters in the frame
// header: its cepstral coefficients (kind 3) or the line spectral frequencies of an all-pole
// model fitted to its power spectrum, followed by the model's gain (kind 4, "-OL"). The inverse
// form describes 1/E. Used by the analysis' thread only.
#pragma once

#include "envelope/analysis_envelope.h"

#include <zorevi/types.h>
#include <zorevi/vector.h>

class DataFrame;

namespace tmx_internal
{

class TEnvOutput
{
public:
    // From the analysis parameters: the output switches, the LSF order and method (Newton start
    // values spread over (-2, 2)), the inverse form ("tenv_inv").
    void init(const ParametresAnalyseur& params);
    // Sets the output's coefficient kind and reserves the work; throws the frame's error without
    // the extended header when parameters are written.
    void connect(DataFrame* out, int N);
    // Converts one frame in place. env: the analysis' envelope estimation (order controls,
    // cepstrum); needPhase: the envelope processor processes phases; envScaled: the processor
    // scales the envelope (the cepstrum is recomputed from the frame); vectorised: the kernel's
    // vectorisation switch. Throws zorevi::error for an LSF order not below the window length or a
    // failing transform, the frame's error without the extended header.
    void convert(DataFrame* out, AnalysisEnvelope& env, bool needPhase, bool envScaled, bool vectorised);

    int mInverse = 0;
    bool mParamOut = false;
    bool mLsfOut = false;
    int mLsfOrder = 44;
    int mLsfMethod = 1;
    zorevi::Container::ZorEVIVectorDC<float> mPowSpec;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<double>> mPackedSpec;
    zorevi::Container::ZorEVIVectorDC<double> mAutocorr;
    zorevi::Container::ZorEVIVectorDC<double> mArCoefs;
    zorevi::Container::ZorEVIVectorDC<double> mLsf;
    zorevi::Container::ZorEVIVectorDC<double> mStartSum;
    zorevi::Container::ZorEVIVectorDC<double> mStartDiff;
    zorevi::Container::ZorEVIVectorDC<zorevi::cplx<float>> mLogSpec;

private:
    void writeLsf(DataFrame* out, bool vectorised);
};

} // namespace tmx_internal
