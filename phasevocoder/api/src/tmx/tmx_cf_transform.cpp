/*
 * Translates processing settings into the kernel's argument vector, starts the kernel and wraps it
 * as a configured processor. Settings given as flags are first turned into records, then take the
 * same path as records passed directly; the overload with an ICPSParams argument has its own
 * writer. While writing, the positions of values that can change during processing are noted in a
 * slot table, which the processor receives once the kernel runs. A refused argument vector becomes
 * the last error message and a null handle.
 */
#include "tmx/tmx_cf_transform.h"

#include "tmx/tmx_plain_call.h"

#include <algorithm>
#include <exception>
#include <memory>

#include "leccmd/leccmd.h"
#include "tmx/tmx_resample.h"

namespace tmx_2_99_122 {

// The inverse of the division in cfTransformOversamplingRefusal: the skip is the oversampling
// divided by the ratio, so the largest skip times the ratio is the limit.
double cfTransformMaxOversampling() { return kMaxSynthSkip * kCfTransformSkipRatio; }

// Returns an empty string when the value is accepted. The judgement is made on the printed digits,
// because near the limit rounding in the text can differ from the double passed in.
std::string cfTransformOversamplingRefusal(double oversampling) {
    // The skip as cfWriteOversampling writes it and the option parser reads it back.
    const double skip = leccmd_numbers::leadingReal(ArgWord().real(oversampling / kCfTransformSkipRatio).c_str());
    return synthSkipTaken(skip) ? std::string() : synthSkipRefusal(skip);
}

namespace {

// Written as one argument of the form A/B,,C, with the field between the two commas left empty.
// The plain functions below pass the same value for A and B and derive C from it.
void cfWriteOversampling(const OSControlParams& os, ArgVector& v) {
    v.add("-oversamp");
    v.add(ArgWord().real(os.oversampA).text("/").real(os.oversampB).text(",,").real(os.oversampC));
}

// max(10, trunc(x)), x finite and within the int range.
int cfScaledWindow(double x, const char* where) {
    // Written as a negated range test so that NaN is refused too; converting NaN or an
    // out-of-range double to int is undefined.
    if (!(x > -2147483648.0 && x < 2147483648.0)) throw ArgVectorRefused(where, "window size out of range\n");
    return std::max(10, static_cast<int>(x));
}

}  // namespace

// Decides where rate conversion happens and scales the window to keep its duration. With input
// 48000, kernel 44100, window 4096 and oversampA 8, the kernel window is 3763.2, cut to 3763, and
// the resampler window 470.4, cut to 470.
CfTransformRates cfTransformRates(const BasicProcessingParams& basic, const OSControlParams& os) {
    CfTransformRates r;
    // A kernel rate of zero means the kernel runs at the input rate, with no resampler ahead of
    // it.
    if (basic.kernelRate != 0 && basic.kernelRate != basic.inputRate) {
        // Must come before the window sizes, which divide by the input rate.
        if (basic.inputRate <= 0 || basic.kernelRate < 0)
            throw ArgVectorRefused("init_cf_transform::", "sample rates must be positive\n");
        r.inputResampler = true;
        r.resamplerWindow = cfScaledWindow(
            static_cast<double>(basic.kernelRate) * basic.windowSize / basic.inputRate / os.oversampA,
            "init_cf_transform::");
        r.kernelRate = basic.kernelRate;
        r.windowSize = cfScaledWindow(static_cast<double>(basic.windowSize) * basic.kernelRate / basic.inputRate,
                                      "init_cf_transform::");
    } else {
        r.kernelRate = basic.inputRate;
        r.windowSize = basic.windowSize;
    }
    // An explicit output rate wins, then the input rate if asked for or if no kernel rate is set,
    // and finally the kernel rate.
    if (basic.outputRate != 0)
        r.outputRate = basic.outputRate;
    else if (basic.outputAtInputRate || basic.kernelRate == 0)
        r.outputRate = basic.inputRate;
    else
        r.outputRate = basic.kernelRate;
    return r;
}

// The rates must come from cfTransformRates for the same records. A slot is assigned only where
// its option is written, so callers can tell from the table which controls exist, as
// init_cf_transform does with envWarpSlot.
void writeCfTransformArgs(const BasicProcessingParams& basic, const OSControlParams& os,
                          const TransposeParams* transpose, const TransDetectParams* transients,
                          const VufParams* vuf, const MA_EnvelopeParams* envelope, const CfTransformRates& rates,
                          ArgVector& v, RtSlotTable& slots) {
    v.add("-quiet");
    v.add(ArgWord().text("-M").integer(rates.windowSize));
    v.add(ArgWord().text("-N").integer(cfFftSize(rates.windowSize, basic.fftOversampling, v.where())));

    if (envelope) {
        v.add("-Afft");
        // Only types 2 and 0 are accepted here. The exception leaves v half written, so the caller
        // must discard it.
        if (envelope->type == 2)
            v.add("30");
        else if (envelope->type == 0)
            v.add(ArgWord().text("1t,").real(envelope->trueEnvParam));
        else
            throw ArgVectorRefused("", "envelope type is not suitable for SpectrumParams");
        addEnvelopeArgs(*envelope, ME_POWER, envelope->type == 0, v, slots.f0maxSlot, slots.lpcOrderSlot,
                        slots.envRescaleSlot, slots.envRescaleSlot2, slots.envWarpSlot, slots.rdSlot);
    } else {
        v.add("-A");
    }

    for (const char* word : {"-D1", "-Z", "-Imem", "-nmt", "-numC"}) v.add(word);
    v.addInt(basic.icps.numChannels);
    cfWriteOversampling(os, v);
    v.add("-synsub");
    v.add("4");

    v.add(transients || basic.transientRemix ? "-P1" : "-P0");
    v.add("-D1");

    addICPSArg(basic.icps, v, 512);

    v.add(ArgWord().text("-R").integer(rates.kernelRate));
    // Left out when the rates agree, so the option appears only when the kernel itself has to
    // convert its output.
    if (rates.outputRate != rates.kernelRate) v.add(ArgWord().text("-H").integer(rates.outputRate));

    if (transpose) {
        v.add("-resS");
        v.addReal(transpose->resamplerSetting);
        v.add("-resM");
        v.addReal(transpose->maxTransposition);
    }

    if (basic.transpositionMode != TM_NONE) {
        v.add("-trans");
        v.add("0");
        if (envelope) {
            v.add("-transke");
            v.add("0");
        }
        v.add("-transmo");
        const int mode = basic.transpositionMode;
        // A mode outside 0 to 2 is written as -1 here, not refused; settings that come from flags
        // have been checked earlier, in cfTransformRecords.
        v.addInt(mode >= 0 && mode <= 2 ? mode : -1);
        if (basic.shapeInvariance) {
            v.add("-tr_filt");
            v.add("50");
        }
    }

    // Shape invariance, remixing and a given vuf record share this one threshold slot, so it is
    // written once however many of them are on.
    if (vuf || basic.shapeInvariance || basic.remixMode != 0) {
        v.add("-vu_errlev");
        slots.noiseErrorSlot = v.addSlot();
        if (basic.shapeInvariance) {
            for (const char* word : {"-shape", "1", "-sh_ovmod", "1"}) v.add(word);
        }
    }
    if (basic.remixMode != 0) {
        v.add("-vu_remix");
        // addSlotPair returns the first of two neighbouring positions; the noise value is the one
        // after the sinusoidal value.
        slots.remixSinSlot = v.addSlotPair();
        slots.remixNoiseSlot = slots.remixSinSlot + 1;
        if (basic.remixMode == 2) {
            v.add("-vu_res");
            v.add("1");
        }
    }
    if (basic.transientRemix) {
        v.add("-td_ampfac");
        slots.trAmpFacSlot = v.addSlot();
        v.add("-td_relax");
        slots.trRelaxSlot = v.addSlot();
        v.add("-td_relaxto");
        slots.trRelaxToSlot = v.addSlot();
    }

    if (transients) addTransientArgs(*transients, v);
    if (vuf) addVufArgs(*vuf, v);
    // Ends the options, so new ones belong above this line.
    v.add("--");
}

// Turns the flag bits into records, with has... members telling which optional ones apply. It
// starts nothing and writes no arguments.
CfTransformRecords cfTransformRecords(int channels, int windowSize, int fftOversampling, int inputRate, int outputRate,
                                      double maxTransposition, int flags, Transposition_Mode_E mode,
                                      bool rateInKernel) {
    CfTransformRecords r;
    BasicProcessingParams& b = r.basic;
    b.windowType = 2;
    b.windowSize = windowSize;
    b.fftOversampling = fftOversampling;
    b.inputRate = inputRate;
    // Chooses who converts the rate. From 48000 to 44100, true gives a kernel at 48000 that puts
    // out 44100 through -H; false resamples the input first and runs the kernel at 44100 with no
    // -H.
    if (rateInKernel) {
        b.outputRate = outputRate;
        b.kernelRate = 0;
    } else {
        b.kernelRate = outputRate;
        b.outputRate = 0;
    }
    b.outputAtInputRate = false;
    b.icps.numChannels = channels;
    if (flags & CF_ICPS) {
        // Channels are numbered from 1, so two channels give the list 1, 2.
        for (int c = 1; c <= channels; ++c) b.icps.channelList.push_back(c);
    }
    b.transientRemix = (flags & CF_TRANSIENT_REMIX) != 0;
    // CF_VU_RES counts only together with CF_REMIX; on its own it leaves the mode at 0.
    b.remixMode = (flags & CF_REMIX) == 0 ? 0 : (flags & CF_VU_RES) != 0 ? 2 : 1;
    b.shapeInvariance = (flags & CF_SHAPE) != 0;
    if (flags & CF_TRANSPOSE) {
        // Mode is checked only when transposing. This TMXError is not an ArgVectorRefused, so
        // init_cf_transform does not turn it into a null result; it travels on to the caller.
        if (mode < 0 || mode > 2)
            throw TMXError("init_cf_transform::", "unknown transposition domain selection", eTMXError, -1);
        b.transpositionMode = mode;
        r.hasTranspose = true;
        r.transpose.maxTransposition = maxTransposition;
        r.transpose.resamplerSetting = 50;
    } else {
        b.transpositionMode = TM_NONE;
    }
    r.hasTransients = (flags & CF_TRANSIENTS) != 0;
    r.hasVuf = (flags & CF_SHAPE) != 0;
    if (cfAnalysesEnvelope(flags)) {
        r.hasEnvelope = true;
        r.envelope.trueEnvParam = 2;
        r.envelope.envmo = 513;
        r.envelope.type = (flags & CF_LPC_ENVELOPE) ? 2 : 0;
        r.envelope.envp = (flags & CF_ENVP) != 0;
        r.envelope.envScaling = (flags & CF_ENV_SCALING) != 0;
    }
    r.preroll = (flags & CF_PREROLL) != 0;
    return r;
}

// Unlike writeCfTransformArgs, takes the window and input rate as they are: no resampler is
// planned, and a rate change is left to -H alone.
void writeCfTransformArgsICPS(const ICPSParams& icps, int windowSize, int fftOversampling, int inputRate,
                              int outputRate, double maxTransposition, const OSControlParams& os, int flags,
                              Transposition_Mode_E mode, ArgVector& v, RtSlotTable& slots) {
    if (cfAnalysesEnvelope(flags)) {
        v.add("-Afft");
        if (flags & CF_LPC_ENVELOPE) {
            v.add("20");
            v.add("-lpcorder");
            slots.lpcOrderSlot = v.addSlot();
        } else {
            v.add("1t");
            v.add("-envf0max");
            slots.f0maxSlot = v.addSlot();
        }
        if (flags & CF_ENVP) {
            v.add("-envp");
            v.add("1");
        }
    } else {
        v.add("-A");
    }

    for (const char* word : {"-resS", "50", "-Z", "-Imem", "-nmt", "-quiet", "-numC"}) v.add(word);
    v.addInt(icps.numChannels);
    cfWriteOversampling(os, v);
    v.add("-synsub");
    v.add("4");
    v.add(ArgWord().text("-M").integer(windowSize));
    v.add(ArgWord().text("-N").integer(cfFftSize(windowSize, fftOversampling, v.where())));
    v.add(flags & (CF_TRANSIENTS | CF_TRANSIENT_REMIX) ? "-P1" : "-P0");
    v.add("-D1");

    // A single channel gets no -icps even with the flag set. With several channels, an empty list
    // selects the fixed argument and a filled one is written by addICPSArg.
    if ((flags & CF_ICPS) && icps.numChannels > 1) {
        if (icps.channelList.empty()) {
            v.add("-icps");
            v.add("1500");
        } else {
            addICPSArg(icps, v, 512, "tmx_cf_transform");
        }
    }

    v.add(ArgWord().text("-R").integer(inputRate));
    // Zero or a negative output rate means the output stays at the input rate.
    if (outputRate > 0 && outputRate != inputRate) v.add(ArgWord().text("-H").integer(outputRate));

    if (flags & CF_TRANSPOSE) {
        v.add("-resM");
        v.addReal(maxTransposition);
        v.add("-trans");
        v.add("0");
        if (flags & CF_KEEP_ENVELOPE) {
            for (const char* word : {"-transke", "0", "-envmo", "513"}) v.add(word);
        }
        v.add("-transmo");
        v.addInt(mode);
    }
    if (flags & CF_SHAPE) {
        for (const char* word : {"-shape", "1", "-Vuf", "-4", "-tr_filt", "50", "-sh_ovmod", "1"}) v.add(word);
    }
    if (flags & CF_REMIX) {
        v.add("-vu_remix");
        slots.remixSinSlot = v.addSlotPair();
        slots.remixNoiseSlot = slots.remixSinSlot + 1;
        if (flags & CF_VU_RES) {
            v.add("-vu_res");
            v.add("1");
        }
    }
    // Remix and shape invariance share the slot, so with both flags it is still added once.
    if (flags & (CF_REMIX | CF_SHAPE)) {
        v.add("-vu_errlev");
        slots.noiseErrorSlot = v.addSlot();
    }
    if (flags & CF_TRANSIENT_REMIX) {
        v.add("-td_ampfac");
        slots.trAmpFacSlot = v.addSlot();
        v.add("-td_relax");
        slots.trRelaxSlot = v.addSlot();
        v.add("-td_relaxto");
        slots.trRelaxToSlot = v.addSlot();
    }
    // The only place in this writer that sets envWarpSlot; its init function relies on that to
    // decide whether a warp curve must be installed.
    if (flags & CF_ENV_SCALING) {
        v.add("-envscal-pw");
        slots.envRescaleSlot = v.addSlotPair();
        slots.envRescaleSlot2 = slots.envRescaleSlot + 1;
        v.add("-envwarp");
        slots.envWarpSlot = v.addSlot();
    }
    v.add("--");
}

namespace {

// Lets a unique_ptr close a handle through deinit, so each early return after the resampler is
// created releases it.
struct CfDeinit {
    void operator()(TMX_handleS* h) const { deinit(h); }
};

// Starts the kernel from the vector and wraps it; null (last error set by the kernel start) on
// failure.
TMXConfigInfo* cfStart(const ArgVector& v, int bufferFrames, bool preroll) {
    P_handle* h = nullptr;
    // A non-zero result means the kernel did not start, and no wrapper is made. On success the
    // caller owns the new wrapper.
    if (tmxinit(v.argc(), v.argv(), &h, bufferFrames, preroll ? 10 : 0, nullptr)) return nullptr;
    return new TMXConfigInfo(h, 1);
}

}  // namespace

TMX_handleS* init_cf_transform(const BasicProcessingParams& basic, const OSControlParams& os,
                               const TransposeParams* transpose, const TransDetectParams* transients,
                               const VufParams* vuf, const MA_EnvelopeParams* envelope, int blockSize, bool preroll) {
    ArgVector v("init_cf_transform::");
    RtSlotTable slots;
    CfTransformRates rates;
    try {
        rates = cfTransformRates(basic, os);
        writeCfTransformArgs(basic, os, transpose, transients, vuf, envelope, rates, v, slots);
    } catch (const ArgVectorRefused& e) {
        setErrorMessage(e.what());
        return nullptr;
    }
    // Created before the kernel, so a failure here leaves no running kernel to close, and a failed
    // kernel start closes the resampler through the deleter.
    std::unique_ptr<TMX_handleS, CfDeinit> resampler;
    if (rates.inputResampler) {
        resampler.reset(initResample(basic.icps.numChannels, rates.resamplerWindow, basic.inputRate, rates.kernelRate, 50));
        if (!resampler) return nullptr;
    }
    // A block size of zero or less falls back to half the kernel window, after rate scaling: 3763
    // gives 1881.
    TMXConfigInfo* c = cfStart(v, blockSize > 0 ? blockSize : rates.windowSize / 2, preroll);
    if (!c) return nullptr;
    c->setSlots(slots);
    if (slots.envWarpSlot >= 0) {
        c->setEnvWarpRTCtrl(slots.envWarpSlot, 0, -1, -1);
        // The same two points serve as input and output of the curve, 0 to 0 and the kernel rate
        // to itself, so the envelope starts unwarped. It spans the kernel rate, not the input
        // rate, as the two may differ.
        const double identity[2] = {0, static_cast<double>(rates.kernelRate)};
        c->setEnvWarpControlArray<0>(2, identity, identity);
    }
    // Ownership passes to the processor here, after the last early return; the pointer is null
    // when no resampler was needed. The cast relies on initResample handing out a TMXConfigInfo.
    c->inputResampler = static_cast<TMXConfigInfo*>(resampler.release());
    return c;
}

TMX_handleS* init_cf_transform(int channels, int windowSize, int fftOversampling, int inputRate, int outputRate,
                               double maxTransposition, const OSControlParams& os, int blockSize, int flags,
                               Transposition_Mode_E mode, bool rateInKernel) {
    const CfTransformRecords r = cfTransformRecords(channels, windowSize, fftOversampling, inputRate, outputRate,
                                                    maxTransposition, flags, mode, rateInKernel);
    // A null pointer marks a part as absent. The pointers lead into the local r, which lives until
    // the call returns.
    return init_cf_transform(r.basic, os, r.hasTranspose ? &r.transpose : nullptr,
                             r.hasTransients ? &r.transients : nullptr, r.hasVuf ? &r.vuf : nullptr,
                             r.hasEnvelope ? &r.envelope : nullptr, blockSize, r.preroll);
}

TMX_handleS* init_cf_transform(const ICPSParams& icps, int windowSize, int fftOversampling, int inputRate,
                               int outputRate, double maxTransposition, const OSControlParams& os, int blockSize,
                               int flags, Transposition_Mode_E mode) {
    ArgVector v("tmx_cf_transform::");
    RtSlotTable slots;
    try {
        writeCfTransformArgsICPS(icps, windowSize, fftOversampling, inputRate, outputRate, maxTransposition, os, flags,
                                 mode, v, slots);
    } catch (const ArgVectorRefused& e) {
        setErrorMessage(e.what());
        return nullptr;
    }
    // The block size goes through unchanged; this overload has no fallback to half a window.
    TMXConfigInfo* c = cfStart(v, blockSize, (flags & CF_PREROLL) != 0);
    if (!c) return nullptr;
    c->setSlots(slots);
    if (slots.envWarpSlot >= 0) {
        c->setEnvWarpRTCtrl(slots.envWarpSlot, 0, -1, -1);
        // The curve ends at the input rate because this variant runs its kernel at that rate.
        const double identity[2] = {0, static_cast<double>(inputRate)};
        c->setEnvWarpControlArray<0>(2, identity, identity);
    }
    return c;
}

}  // namespace tmx_2_99_122

TMX_handleS* tmx_init_cf_transform_sr(int channels, int windowSize, int fftOversampling, int inputRate, int outputRate,
                                      int blockSize, double maxTransposition, double oversampling, int flags, int mode,
                                      int rateInKernel) {
    return tmx_2_99_122::plainCall<TMX_handleS*>(nullptr, [&] {
        // C is the oversampling over the skip ratio, the same quotient that
        // cfTransformOversamplingRefusal tests, so that function can check a value beforehand.
        const tmx_2_99_122::OSControlParams os{oversampling, oversampling,
                                               oversampling / tmx_2_99_122::kCfTransformSkipRatio};
        return tmx_2_99_122::init_cf_transform(channels, windowSize, fftOversampling, inputRate, outputRate,
                                               maxTransposition, os, blockSize, flags,
                                               static_cast<tmx_2_99_122::Transposition_Mode_E>(mode),
                                               rateInKernel != 0);
    });
}

TMX_handleS* tmx_init_cf_transform(int channels, int windowSize, int fftOversampling, int inputRate, int outputRate,
                                   int blockSize, double maxTransposition, double oversampling, int flags, int mode) {
    // The final 0 selects conversion ahead of the kernel: when the rates differ, the input is
    // resampled to the output rate first.
    return tmx_init_cf_transform_sr(channels, windowSize, fftOversampling, inputRate, outputRate, blockSize,
                                    maxTransposition, oversampling, flags, mode, 0);
}
