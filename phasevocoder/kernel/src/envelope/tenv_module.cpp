/*
 * Runs the FFT analysis and replaces the amplitude spectrum of each delivered frame with its true
 * envelope. new_tenv builds the module and its TEnv, init creates the envelope processor and
 * configures the stages, and fct_connect gives them the sizes and the sample rate. For each frame,
 * run_analysis copies the amplitudes into the envelope input, lets mEnvelope work on the frame and
 * has mOutput turn the result into amplitudes, phases and header coefficients.
 */
#include "envelope/tenv_module.h"

#include "globals/globals.h"
#include "globals/records.h"
#include "modules/later_modules.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

#include <new>

TEnv::TEnv(Module_Analyseur* module, int ch) : Fft(module, ch) { mIsTEnvModule = true; }

TEnv::~TEnv() = default;

// Expects vufOn to be set already, because the processor is built with it. The envelope choice is
// written to params before the base reads them, and the coding check follows the base call.
void TEnv::init(ParametresAnalyseur* params)
{
    // The analysis runs the true envelope of its amplitude spectrum.
    params->envType = eTENV;
    params->trueEnvelope = true;
    Fft::init(params);
    // Amplitude/frequency frames are what whole-frame output ("--data_frame") asks for.
    const int coding = dataType & eMULTI_REP;
    if (coding != AMPPHASE && coding != AMPFREQ)
        throw tmx_2_99_122::InternalError(
            "TEnv::init::", "the true-envelope analysis runs on amplitudes with phases or frequencies only (no "
                            "transient, voicing or spectral-domain transposition options)\n",
            -1);
    // The processor has to exist before mEnvelope.init, which receives a plain pointer to it; TEnv
    // keeps the ownership.
    mEnvProc = std::make_unique<tmx_internal::EnvelopeProcessor>(globals(), *params, vufOn, track(), channel);
    mEnvelope.init(*params, globals(), mEnvProc.get(), track(), fftSize, dataType, true);
    mEnvelope.mVufOn = vufOn;
    mOutput.init(*params);
    // The order may not exceed half the FFT size, for example 512 at 1024 points.
    if (mEnvelope.mEnvOrder > fftSize / 2)
        MessageDie(LookupMessage("analyse-tenv:ordertolarge"), mEnvelope.mEnvOrder, fftSize / 2);
}

void TEnv::fct_connect(Module_Analyseur* m, DataFrame* input)
{
    Fft::fct_connect(m, input);
    if (!mEnvProc)
        throw tmx_2_99_122::InternalError("TEnv::fct_connect::", "Fft envelope processor is not initialized!", -1);
    mEnvProc->setSize(fftSize, m->sampleRate);
    mEnvelope.connect(m->sampleRate);
    mOutput.connect(m->mOut, fftSize);
}

int TEnv::run_analysis(DataFrame* input, DataFrame* output)
{
    const int st = Fft::run_analysis(input, output);
    // With another status the output is left as the base made it and the status goes back
    // unchanged.
    if (st != ISZERO && st != ISACTIV && st != ISLOOP)
        return st;
    auto* frame = static_cast<DataFrameAna*>(output);
    // The estimator's input: the linear amplitude spectrum (zeros for a silent frame).
    auto& env = frame->mEnv;
    const int bins = frame->mAmp.size();
    env.mvValues.resize(bins);
    for (int k = 0; k < bins; ++k)
        env.mvValues[k] = frame->mIsZero ? 0.0f : frame->mAmp[k];
    env.mLog = 0;
    env.mCont = 15;
    env.enerNormFact = frame->mEnerNormFact;
    frame->mEnvPha.mCont = 0;
    mEnvelope.modifyFrame(frame, nullptr, module->specNorm(), nullptr);
    // Either kind of scaling can make the frame's envelope differ from the estimator's, so convert
    // then derives the cepstrum from the frame instead of copying it.
    const bool scaled = mEnvProc->mStaticEnvScale.isInitialised() || mEnvProc->mEnvLevelScaling.isInitialised();
    mOutput.convert(frame, mEnvelope, mEnvProc->mNeedEnvPhase, scaled, globals()->sseSimple);
    return st;
}

void TEnv::fct_print(Module_Analyseur* m)
{
    Fft::fct_print(m);
}

Module* new_tenv(Globals* g, ParametresAnalyseur* a, int channel, int track)
{
    Module_Analyseur* m = new_analyseur(a, g, channel, track, eTENV);
    TEnv* tenv = nullptr;
    try
    {
        tenv = new TEnv(m, channel);
    }
    catch (const std::bad_alloc& e)
    {
        delete m;
        MessageDie(LookupMessage("analyse:modallocerror"), "new_tenv", e.what());
    }
    m->mName = "True Envelope analysis module";
    m->runName = "run_tenv";
    m->algorithm = tenv;
    // init accepts amplitudes with phases or frequencies, so a complex request is changed to
    // AMPPHASE in the caller's record, with the other dataType bits kept.
    if ((a->dataType & eMULTI_REP) == TMX_COMPLEX)
        a->dataType = (a->dataType & ~eMULTI_REP) | AMPPHASE;
    // Has to come before init, which hands the flag to the processor and to mEnvelope.
    tenv->vufOn = g->params.shape != 0;
    try
    {
        tenv->init(a);
        // The base's absent stages but the envelope, which this module provides.
        const bool envelope = tenv->envRequested;
        // Cleared just for the check, which would otherwise see a request for an envelope stage;
        // the saved value is put back afterwards.
        tenv->envRequested = false;
        tenv->refuseAbsentStages();
        tenv->envRequested = envelope;
    }
    catch (...)
    {
        delete m;
        throw;
    }
    return m;
}
