// The true-envelope analysis ("tenv", "tenv_inv"): an STFT analysis whose frames leave as the
// spectral envelope of the analysed spectrum (linear amplitudes, envelope phases or zeros), with
// the envelope's cepstral coefficients or the LSF of an all-pole model of it in the frame header
// when an "-O" output option asks for them. The inverse form describes 1/E. One object per
// channel and track, run by the thread part that holds its module.
#pragma once

#include "analyser/fft.h"
#include "envelope/analysis_envelope.h"
#include "envelope/envelope_processor.h"
#include "envelope/tenv_output.h"

#include <memory>

class TEnv : public Fft
{
public:
    TEnv(Module_Analyseur* module, int channel);
    ~TEnv() override;

    void init(ParametresAnalyseur* params) override;
    void fct_connect(Module_Analyseur* module, DataFrame* input) override;
    // The base analysis' status, unchanged; on a delivered frame the frame holds the envelope.
    int run_analysis(DataFrame* input, DataFrame* output) override;
    void fct_print(Module_Analyseur* module) override;

    // The envelope processor and the envelope work are the analyser's (mEnvProc, mEnvelope).
    tmx_internal::TEnvOutput mOutput;
};
