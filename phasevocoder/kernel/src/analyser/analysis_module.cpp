/*
 * Runs an analysis algorithm as a module of the network. For a new frame, run copies the input's
 * header to the output and prepares the buffer, then calls the algorithm and turns its status into
 * a module result; without a new frame it goes straight to the algorithm. The algorithm must be
 * attached before run, which uses it unchecked, while connect, reset and print accept a module
 * without one.
 */
#include "analyser/analysis_module.h"

#include <new>

#include "globals/globals.h"
#include "tmx/messages.h"

// windowName points into the string held by params, so params must outlive the module and keep
// that string unchanged.
Module_Analyseur::Module_Analyseur(ParametresAnalyseur* params, Globals* g, int channel, int track, ModuleTypesE kind)
    : Module(g, nullptr, kind, channel, track),
      windowName(params->windowName.c_str()),
      specNormA(params->noSync),
      specNormB(params->outputData) {
    mSex = kRoleBi;
    mOutCode = SIGNAL;
}

Module_Analyseur::~Module_Analyseur() {
    delete algorithm;
    algorithm = nullptr;
}

DataFrame* Module_Analyseur::connect(DataFrame* input) {
    sampleRate = input->fhead.mSampleRate;
    // Track 0 uses window set 0, and every other track shares set 1.
    const int t = mTrack == 0 ? 0 : 1;
    if (!mGlobals->windowsReady[t].load(std::memory_order_acquire)) mGlobals->initWindows(t, sampleRate);
    if (algorithm) algorithm->fct_connect(this, input);
    return Module::connect(input);
}

void Module_Analyseur::reset() {
    firstFrame = true;
    if (algorithm) algorithm->reset();
}

void Module_Analyseur::print() {
    if (algorithm) algorithm->fct_print(this);
    ComplexParamMess(LookupMessage("analyse:specnorm"), LookupMessage(specNorm() ? "general:on" : "general:off"));
}

std::int32_t Module_Analyseur::run(bool newFrame) {
    DataFrame* out = mOut;
    if (newFrame) {
        static_cast<FrameHeaderBase&>(out->fhead) = static_cast<const FrameHeaderBase&>(mIn->fhead);
        // mHasExt has just been copied from the input, so it tells whether the input carries the
        // extended part.
        if (out->fhead.mHasExt)
            static_cast<FrameHeaderExt&>(out->fhead) = static_cast<const FrameHeaderExt&>(mIn->fhead);
        out->fhead.mAmpScale = 1.0f;
        const bool keepsRunning =
            mType == eFFT || mType == eF0 || mType == eNEWFREEZE || mType == eTENV || mType == eF0P;
        if (out->fhead.mEndOfStream && !keepsRunning) {
            if (mHeaderSink) mHeaderSink->origTimes.clear();
            return kRunEnd;
        }
        out->mCode = algorithm->dataType;
        out->mSourceType = mType;
        // The kinds that keep running see an unmarked output at the end of the input; ISEOF sets
        // the mark again below.
        out->fhead.mEndOfStream = false;
        const bool keepsBuffer =
            mType == eFFT || mType == eCED || mType == eLPC || mType == eNEWFREEZE || mType == eTENV;
        if (!keepsBuffer) out->mBD.fill(0.0f);
    }
    const int r = algorithm->run_analysis(newFrame ? mIn : nullptr, out);
    firstFrame = false;
    // Done after the algorithm, so the sink receives the header as the algorithm left it.
    if (mHeaderSink) {
        if (out->fhead.mEndOfStream)
            mHeaderSink->origTimes.clear();
        else
            *mHeaderSink = static_cast<const FrameHeaderBase&>(out->fhead);
    }
    switch (r) {
        case ISEOF:
            out->fhead.mEndOfStream = true;
            return kRunEnd;
        case ISSKIP:
            return kRunNothing;
        case ISLOOP:
            return kRunMore;
        case ISSYNC:
            return kRunResume;
        default:
            return kRunDelivered;
    }
}

Module_Analyseur* new_analyseur(ParametresAnalyseur* params, Globals* g, int channel, int track, ModuleTypesE kind) {
    try {
        return new Module_Analyseur(params, g, channel, track, kind);
    } catch (const std::bad_alloc& e) {
        MessageDie(LookupMessage("analyse:modallocerror"), "new_analyseur", e.what());
    }
}

const char* version_analyse() { return "analyse 2.99.122"; }
