/*
 * Sets up and runs signal analyses (spectrum, transients, F0, voiced/unvoiced, envelope) behind
 * one processor handle. The write functions turn parameter structs into argument words and record
 * which real-time slot each adjustable value received. initMultiAnalyses starts a single network
 * when one analysis is requested; for several it starts one network per analysis plus a framing
 * master whose frames postProcessMulti hands to each of them. All networks of one processor share
 * a single slot numbering, so the networks must be built, the master's rtParams sized and the warp
 * slots set before setPostProcessors merges and checks the values. Results are read per kind, and
 * the setters at the end write into the slots recorded during set-up.
 */
#include "tmx/tmx_multi.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <mutex>
#include <memory>

#include "globals/globals.h"
#include "modules/ocanal_data.h"
#include "tmx/fpmode.h"
#include "tmx/tmx_cf_transform.h"
#include "frames/data_frame_ana.h"
#include "spectral/env_scaling.h"
#include "tmx/tmx_resample.h"
#include "window/tmx_window.h"

namespace tmx_2_99_122 {

namespace {

TMXConfigInfo* multiConfig(TMX_handleS* h) { return static_cast<TMXConfigInfo*>(h); }

// Stores a real-time value only if the slot exists, so a setter for a feature that was not
// configured (negative slot) or a processor without a kernel changes nothing and reports nothing.
void multiStore(TMXConfigInfo* c, int slot, double value) {
    if (c && c->handle && slot >= 0 && slot < c->handle->rtParams.size()) c->handle->rtParams[slot] = value;
}

// Frames per channel for the spectrum and envelope kinds, records for the others.
int multiLevel(P_handle* k, int kind) {
    // The queue counts one record per channel for kinds 2 and 4: 6 queued spectra of a 2-channel
    // network are 3 frames. A channel count of 0 skips the division.
    const int level = getOBufLevel(k);
    return (kind == 2 || kind == 4) && k->channelCount > 0 ? level / k->channelCount : level;
}

// Returns a reference so that getOBufLevels can add to the matching counter. A kind without a case
// of its own lands in transform.
int& multiSizeOfKind(BufferSizes& s, int kind) {
    switch (kind) {
    case 2: return s.spectrum;
    case 4: return s.envelope;
    case 8: return s.transients;
    case 16: return s.vuf;
    case 32: return s.f0;
    default: return s.transform;
    }
}

}  // namespace

// Writes the words that every analysis vector begins with. It throws ArgVectorRefused for a window
// type without a name, so callers need a handler around the write functions.
void writeAnalysisPrefix(const AnaSyntCommonParams& common, double oversampling, bool single, ArgVector& v) {
    const char* window = SWindow::getWindowName(static_cast<lf_WindowType>(common.windowType));
    if (!window) throw ArgVectorRefused(v.where(), "unknown window type\n");
    v.add("-nmt");
    v.add("-numC");
    v.addInt(common.icps.numChannels);
    v.add(ArgWord().text("-M").integer(common.windowSize));
    v.add(ArgWord().text("-Np").integer(common.fftOversampling));
    // A kernel rate of 0 means that the kernel runs at the input rate.
    v.add(ArgWord().text("-R").integer(common.kernelRate != 0 ? common.kernelRate : common.inputRate));
    v.add("-oversamp");
    v.addReal(oversampling);
    v.add(ArgWord().text("-W").text(window));
    // The last prefix word depends on where frames come from: a lone network or the master takes
    // samples, while a network behind the master is started with the full-FFT frame input.
    v.add(single ? "-Imem" : "-memfullfft");
}

// Builds the spectrum vector. Slots are numbered in the order addSlot and its relatives are
// called, so moving a block changes the slot numbers; the table stays right because each number is
// recorded as it is handed out.
void writeSpectrumAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single,
                               const SpectrumParams& spectrum, ArgVector& v, RtSlotTable& slots) {
    writeAnalysisPrefix(common, oversampling, single, v);
    if (common.syntr) v.add("-syntr");
    if (const MA_EnvelopeParams* e = spectrum.envelope) {
        // Types 0 and 2 are the only envelopes accepted alongside a spectrum. Type 0 writes "1t,"
        // followed by trueEnvParam, type 2 writes "30"; the same test passes e->type == 0 to
        // addEnvelopeArgs below.
        if (e->type != 0 && e->type != 2) throw ArgVectorRefused("", "envelope type is not suitable for SpectrumParams");
        v.add("-Afft");
        if (e->type == 2)
            v.add("30");
        else
            v.add(ArgWord().text("1t,").real(e->trueEnvParam));
        addEnvelopeArgs(*e, common.meanEnvMode, e->type == 0, v, slots.f0maxSlot, slots.lpcOrderSlot,
                        slots.envRescaleSlot, slots.envRescaleSlot2, slots.envWarpSlot, slots.rdSlot);
        v.add("-output_env");
    } else {
        v.add("-A");
    }
    v.add("-D1");
    addICPSArg(common.icps, v, 512);
    if (common.transpositionMode != TM_NONE) {
        v.add("-trans");
        v.add("0");
        // The envelope gets its own transposition word only if an envelope was requested above.
        if (spectrum.envelope) {
            v.add("-transke");
            v.add("0");
        }
        v.add("-transmo");
        const int mode = common.transpositionMode;
        // Modes 0 to 2 are passed through and every other value becomes -1, so a mode of 5 is
        // written as "-1".
        v.addInt(mode >= 0 && mode <= 2 ? mode : -1);
    }
    // Three features need the noise error level, hence one shared slot here. If none of them is
    // on, no slot is taken and noiseErrorSlot keeps its initial value.
    if (common.shapeInvariance || spectrum.vuf || common.remixMode != 0) {
        v.add("-vu_errlev");
        slots.noiseErrorSlot = v.addSlot();
        if (common.shapeInvariance) {
            v.add("-shape");
            v.add("1");
        }
    }
    if (common.remixMode != 0) {
        v.add("-vu_remix");
        if (common.syntr) {
            // With syntr the two remix factors are written as fixed values, so no slots are
            // reserved and the remix slots in the table stay as they were.
            v.add("1,1");
        } else {
            slots.remixSinSlot = v.addSlotPair();
            // addSlotPair returns the first of two consecutive slots: if it returns 4, the sine
            // factor is in slot 4 and the noise factor in slot 5.
            slots.remixNoiseSlot = slots.remixSinSlot + 1;
        }
        if (common.remixMode == 2) {
            v.add("-vu_res");
            v.add("1");
        }
    }
    // Transient processing is switched on by either request, but the detector arguments further
    // down are written only when transient parameters were given.
    v.add(spectrum.transients || common.transientRemix ? "-P1" : "-P0");
    if (common.transientRemix && !common.syntr) {
        v.add("-td_ampfac");
        slots.trAmpFacSlot = v.addSlot();
        v.add("-td_relax");
        slots.trRelaxSlot = v.addSlot();
        v.add("-td_relaxto");
        slots.trRelaxToSlot = v.addSlot();
    }
    if (spectrum.transients) addTransientArgs(*spectrum.transients, v);
    if (spectrum.vuf) {
        v.add("-output_vuf");
        addVufArgs(*spectrum.vuf, v);
    } else if (spectrum.vufValue >= 0) {
        // A full voiced/unvoiced analysis takes precedence over the fixed value, and a negative
        // vufValue means that none was given. Zero is a valid value and is written.
        v.add("-Vuf");
        v.addReal(spectrum.vufValue);
    }
    v.add("--data_frame");
}

void writeTransientAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single,
                                const TransDetectParams& transients, ArgVector& v) {
    writeAnalysisPrefix(common, oversampling, single, v);
    v.add("-A");
    v.add(transients.extendedOutput ? "-OTE" : "-OT");
    addTransientArgs(transients, v);
    v.add("--");
}

// Joins the F0 settings into one comma-separated word. The short form puts a single comma where M,
// E and cgn would stand, so with smooth 3 and appendC set the word ends in "smooth3,,C", whereas
// the long form ends in the cgn value and ",C".
std::string f0AnalysisText(const F0Params& f) {
    ArgWord w;
    w.text("fm").real(f.fm).text(",fM").real(f.fM).text(",F").real(f.F).text(",sn").real(f.sn).text(",smooth").integer(f.smooth);
    if (f.shortForm != 0)
        w.text(",").text(f.appendC ? ",C" : "");
    else
        w.text(",M").real(f.M).text(",E").real(f.E).text(",cgn").real(f.cgn).text(f.appendC ? ",C" : "");
    return w.c_str();
}

void writeF0AnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single, const F0Params& f0,
                         ArgVector& v) {
    writeAnalysisPrefix(common, oversampling, single, v);
    v.add("-Af0");
    v.add(ArgWord().text(f0AnalysisText(f0).c_str()));
    v.add("--");
}

void writeVufAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single, const VufParams& vuf,
                          ArgVector& v, RtSlotTable& slots) {
    writeAnalysisPrefix(common, oversampling, single, v);
    v.add("-A");
    v.add("-OV");
    v.add("-vu_errlev");
    // The level goes into vufNoiseErrorSlot rather than noiseErrorSlot, so setMVufNoiseErrorLevel
    // can change it independently of a spectrum network in the same processor.
    slots.vufNoiseErrorSlot = v.addSlot();
    addVufArgs(vuf, v);
    v.add("--");
}

void writeEnvelopeAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, bool single,
                               const MA_EnvelopeParams& e, ArgVector& v, RtSlotTable& slots) {
    static const char* const kinds[4] = {"-Atenv", "-Atenv_inv", "-Alpc", "-Alpc_inv"};
    // The type indexes the table above, so the range check must come first. Types 0 and 1 are the
    // true envelope and its inverse, 2 and 3 the LPC envelope and its inverse; the later tests for
    // e.type <= 1 rely on this order.
    if (e.type < 0 || e.type > 3) throw ArgVectorRefused("", "envelope type is not suitable for the envelope analysis");
    writeAnalysisPrefix(common, oversampling, single, v);
    v.add(kinds[e.type]);
    if (e.type <= 1)
        v.add(ArgWord().text("1,").real(e.trueEnvParam));
    else
        v.add("30");
    if (common.syntr) v.add("-syntr");
    // Slots are recorded in the env2 fields so that they do not overwrite those of an envelope
    // computed inside the spectrum network. rdSlot has no env2 counterpart.
    addEnvelopeArgs(e, common.meanEnvMode, e.type <= 1, v, slots.env2F0maxSlot, slots.env2LpcOrderSlot,
                    slots.env2RescaleSlot, slots.env2RescaleSlot2, slots.env2WarpSlot, slots.rdSlot);
    v.add("--data_frame");
}

// The mask is written as a decimal number: 0x1c becomes "28". The transposition mode is passed
// separately from common because the caller sends TM_NONE when no spectrum is among the analyses.
void writeMasterAnalysisArgs(const AnaSyntCommonParams& common, double oversampling, int mask,
                             Transposition_Mode_E spectrumMode, ArgVector& v) {
    writeAnalysisPrefix(common, oversampling, true, v);
    v.add("-Araw");
    v.addInt(mask);
    if (spectrumMode != TM_NONE) {
        v.add("-transmo");
        const int mode = spectrumMode;
        v.addInt(mode >= 0 && mode <= 2 ? mode : -1);
    }
    v.add("--");
}

namespace {

// Lets a unique_ptr shut down a whole processor through deinit when set-up is abandoned.
// unique_ptr does not call the deleter for a null pointer.
struct MultiDeinit {
    void operator()(TMX_handleS* h) const { deinit(h); }
};

}  // namespace

namespace {

// The analysis networks of a several-analyses processor while they are being started: shut down
// on failure unless the processor took them over.
struct MultiStarted {
    P_handle* spectrum = nullptr;
    P_handle* transients = nullptr;
    P_handle* f0 = nullptr;
    P_handle* vuf = nullptr;
    P_handle* envelope = nullptr;
    P_handle* master = nullptr;

    // Gives up ownership without shutting anything down; to be called once the processor or a
    // cleanup path has taken responsibility for the networks.
    void release() { spectrum = transients = f0 = vuf = envelope = master = nullptr; }
    // Runs on each early return and exception in multiInitSeveral. The networks are shut down in
    // the reverse of the order in which they were started, apart from the master, which was
    // started last and goes last.
    ~MultiStarted() {
        for (P_handle* h : {envelope, vuf, f0, transients, spectrum, master}) shutdown(h);
    }
};

// Starts one analysis network from its vector; false (error text stored) on failure.
bool multiStart(const ArgVector& v, P_handle*& h) {
    return !tmxinit(v.argc(), v.argv(), &h, 0, 0, nullptr);
}

// Several analyses: one network per analysis, fed with the frames of a master network that
// only frames the input ("-Araw" with every frame content the analyses need). The master's
// processor runs the analysis networks as its post-processors on the processing thread.
TMX_handleS* multiInitSeveral(const AnaSyntCommonParams& common, double oversampling, const SpectrumParams* spectrum,
                              const TransDetectParams* transients, const F0Params* f0, const VufParams* vuf,
                              const MA_EnvelopeParams* envelope) {
    // Declared before the processor's owner further down, so on failure the processor is destroyed
    // first and whatever this struct still holds afterwards.
    MultiStarted started;
    RtSlotTable spectrumSlots, vufSlots, envelopeSlots;
    int slotCount = 0;
    try {
        // One slot counter across the networks, in the order they are built.
        auto next = [&](ArgVector& v) { v.startSlotsAt(slotCount); };
        // Each block continues the numbering where the previous one stopped. If the spectrum uses
        // slots 0 to 2, slotsUsed gives 3 and the next vector starts at 3, so one rtParams array
        // can serve every network without collisions.
        if (spectrum) {
            ArgVector v("initMultiAnalyses::");
            next(v);
            writeSpectrumAnalysisArgs(common, oversampling, false, *spectrum, v, spectrumSlots);
            slotCount = v.slotsUsed();
            // A failed start leaves the error text stored, and the destructor of started shuts
            // down the networks that already run.
            if (!multiStart(v, started.spectrum)) return nullptr;
        }
        if (transients) {
            ArgVector v("initMultiAnalyses::");
            next(v);
            writeTransientAnalysisArgs(common, oversampling, false, *transients, v);
            slotCount = v.slotsUsed();
            if (!multiStart(v, started.transients)) return nullptr;
        }
        if (f0) {
            ArgVector v("initMultiAnalyses::");
            next(v);
            writeF0AnalysisArgs(common, oversampling, false, *f0, v);
            slotCount = v.slotsUsed();
            if (!multiStart(v, started.f0)) return nullptr;
        }
        if (vuf) {
            ArgVector v("initMultiAnalyses::");
            next(v);
            writeVufAnalysisArgs(common, oversampling, false, *vuf, v, vufSlots);
            slotCount = v.slotsUsed();
            if (!multiStart(v, started.vuf)) return nullptr;
        }
        if (envelope) {
            ArgVector v("initMultiAnalyses::");
            next(v);
            writeEnvelopeAnalysisArgs(common, oversampling, false, *envelope, v, envelopeSlots);
            slotCount = v.slotsUsed();
            if (!multiStart(v, started.envelope)) return nullptr;
        }
        // The master frames the input with everything the analyses read from their frames; the
        // spectrum's frames always carry amplitudes, phases and frequencies (0x1c).
        std::uint32_t mask = spectrum ? 0x1cu : 0u;
        // The master must be built after the analyses, because only the started networks can say
        // which frame contents they read. Their masks are combined with OR: 0x1c with a network
        // that needs 0x3 gives 0x1f.
        for (P_handle* h : {started.spectrum, started.transients, started.f0, started.vuf, started.envelope})
            if (h) mask |= h->frameContentMask(0);
        ArgVector m("initMultiAnalyses::");
        writeMasterAnalysisArgs(common, oversampling, static_cast<int>(mask),
                                spectrum ? common.transpositionMode : TM_NONE, m);
        if (!multiStart(m, started.master)) return nullptr;
    } catch (const ArgVectorRefused& e) {
        setErrorMessage(e.what());
        return nullptr;
    }
    // NaN marks a slot that nobody has set yet. setPostProcessors throws if one is left after
    // merging the values of the analysis networks.
    if (slotCount > 0) {
        started.master->rtParams.resize(slotCount);
        started.master->rtParams.fill(std::numeric_limits<double>::quiet_NaN());
    }
    // Kind 64 marks the framing master. getOBufLevels uses it to leave the master's own queue out
    // of the reported sizes.
    auto* c = new TMXConfigInfo(started.master, 64);
    std::unique_ptr<TMX_handleS, MultiDeinit> owner(c);
    // This order follows the parameters of setPostProcessors, with the envelope third and F0 last,
    // and differs from the order in which the networks were built.
    P_handle* analyses[5] = {started.spectrum, started.transients, started.envelope, started.vuf, started.f0};
    started.master = nullptr;  // the processor's now

    const double rate = common.kernelRate != 0 ? common.kernelRate : common.inputRate;
    const double identity[2] = {0, rate};
    const int warp1 = spectrumSlots.envWarpSlot;
    const int warp2 = envelopeSlots.env2WarpSlot;
    if (warp1 >= 0 || warp2 >= 0) {
        // Warp tables are numbered without gaps: with both warps the spectrum uses table 0 and the
        // envelope table 1, while an envelope warp alone uses table 0.
        c->setEnvWarpRTCtrl(warp1, warp1 >= 0 ? 0 : -1, warp2, warp2 < 0 ? -1 : (warp1 >= 0 ? 1 : 0));
        // Two points, 0 to 0 and rate to rate, describe a warp that changes nothing. This has to
        // precede setPostProcessors, since it replaces the NaN in the warp slots that the check
        // there would reject.
        if (warp1 >= 0) c->setEnvWarpControlArray<0>(2, identity, identity);
        if (warp2 >= 0) c->setEnvWarpControlArray<1>(2, identity, identity);
    }
    try {
        c->setPostProcessors(analyses[0], analyses[1], analyses[2], analyses[3], analyses[4]);
    } catch (...) {
        // Those the list holds go with the processor, the others here.
        for (P_handle*& h : analyses)
            for (const TMXConfigInfo::PostProcessor& p : c->postProcessors)
                if (p.handle == h) h = nullptr;
        // The struct must let go before the loop below shuts down the remaining networks;
        // otherwise its destructor would shut them down a second time.
        started.release();
        for (P_handle* h : analyses) shutdown(h);
        throw;
    }
    started.release();

    // Plain copies from the tables filled during writing. They are valid for the master's rtParams
    // because all networks share one numbering.
    c->f0maxSlot = spectrumSlots.f0maxSlot;
    c->lpcOrderSlot = spectrumSlots.lpcOrderSlot;
    c->envRescaleSlot = spectrumSlots.envRescaleSlot;
    c->envRescaleSlot2 = spectrumSlots.envRescaleSlot2;
    c->noiseErrorSlot = spectrumSlots.noiseErrorSlot;
    c->remixSinSlot = spectrumSlots.remixSinSlot;
    c->remixNoiseSlot = spectrumSlots.remixNoiseSlot;
    c->trAmpFacSlot = spectrumSlots.trAmpFacSlot;
    c->trRelaxSlot = spectrumSlots.trRelaxSlot;
    c->trRelaxToSlot = spectrumSlots.trRelaxToSlot;
    c->rdSlot = spectrumSlots.rdSlot;  // the envelope network's own is left out
    c->env2F0maxSlot = envelopeSlots.env2F0maxSlot;
    c->env2LpcOrderSlot = envelopeSlots.env2LpcOrderSlot;
    c->env2RescaleSlot = envelopeSlots.env2RescaleSlot;
    c->env2RescaleSlot2 = envelopeSlots.env2RescaleSlot2;
    c->vufNoiseErrorSlot = vufSlots.vufNoiseErrorSlot;
    return owner.release();
}

}  // namespace

// Returns a processor that the caller owns, or nullptr with an error text if arguments are
// refused, a network does not start or no analysis is requested. Other problems are thrown, such
// as a positive poolSize. If the kernel rate requires it, a resampler is started first and
// attached to the finished processor at the end.
TMX_handleS* initMultiAnalyses(const AnaSyntCommonParams& commonIn, double oversampling, const SpectrumParams* spectrum,
                               const TransDetectParams* transients, const F0Params* f0, const VufParams* vuf,
                               const MA_EnvelopeParams* envelope, double poolSize) {
    // Input resampler in front when the kernel runs at another rate.
    AnaSyntCommonParams common = commonIn;
    std::unique_ptr<TMX_handleS, MultiDeinit> resampler;
    try {
        BasicProcessingParams basic;
        basic.windowSize = common.windowSize;
        basic.inputRate = common.inputRate;
        basic.kernelRate = common.kernelRate;
        OSControlParams os;
        os.oversampA = oversampling;
        const CfTransformRates rates = cfTransformRates(basic, os);
        if (rates.inputResampler) {
            resampler.reset(
                initResample(common.icps.numChannels, rates.resamplerWindow, common.inputRate, rates.kernelRate, 50));
            if (!resampler) return nullptr;
            // The kernel behind the resampler works at another rate, so the window size computed
            // together with the resampler replaces the caller's. Only the local copy of the
            // parameters changes.
            common.windowSize = rates.windowSize;
        }
    } catch (const ArgVectorRefused& e) {
        setErrorMessage(e.what());
        return nullptr;
    }
    // Throwing here loses nothing: a resampler started above belongs to its unique_ptr and is shut
    // down with it.
    if (poolSize > 0) throw TMXError("initMultiAnalyses::", "fixed pool_allocator not available", eTMXError, -1);
    setquiet(true);
    const int requested = (spectrum ? 1 : 0) + (transients ? 1 : 0) + (f0 ? 1 : 0) + (vuf ? 1 : 0) + (envelope ? 1 : 0);
    if (requested == 0) {
        setErrorMessage("initMultiAnalyses::no analysis requested\n");
        return nullptr;
    }
    if (requested > 1) {
        TMX_handleS* master = multiInitSeveral(common, oversampling, spectrum, transients, f0, vuf, envelope);
        // The resampler changes owner only if the master exists; on failure it stays with the
        // unique_ptr and is shut down on return.
        if (master) static_cast<TMXConfigInfo*>(master)->inputResampler = static_cast<TMXConfigInfo*>(resampler.release());
        return master;
    }

    ArgVector v("initMultiAnalyses::");
    RtSlotTable slots;
    // The kind is a single bit that names the analysis: 2 spectrum, 4 envelope, 8 transients, 16
    // voiced/unvoiced, 32 F0. The output functions select by it.
    int kind = 0;
    try {
        if (spectrum) {
            writeSpectrumAnalysisArgs(common, oversampling, true, *spectrum, v, slots);
            kind = 2;
        } else if (transients) {
            writeTransientAnalysisArgs(common, oversampling, true, *transients, v);
            kind = 8;
        } else if (f0) {
            writeF0AnalysisArgs(common, oversampling, true, *f0, v);
            kind = 32;
        } else if (vuf) {
            writeVufAnalysisArgs(common, oversampling, true, *vuf, v, slots);
            kind = 16;
        } else {
            writeEnvelopeAnalysisArgs(common, oversampling, true, *envelope, v, slots);
            kind = 4;
        }
    } catch (const ArgVectorRefused& e) {
        setErrorMessage(e.what());
        return nullptr;
    }
    P_handle* h = nullptr;
    if (tmxinit(v.argc(), v.argv(), &h, 0, 0, nullptr)) return nullptr;
    // From here on the processor owns the network, so an exception during the slot set-up shuts
    // both down.
    std::unique_ptr<TMX_handleS, MultiDeinit> owner(new TMXConfigInfo(h, kind));
    TMXConfigInfo* c = static_cast<TMXConfigInfo*>(owner.get());
    const double rate = common.kernelRate != 0 ? common.kernelRate : common.inputRate;
    const double identity[2] = {0, rate};
    // Only the slots of the analysis that was built are copied; the processor's other slots keep
    // their initial values, and multiStore ignores them while they are negative.
    if (kind == 2) {
        c->f0maxSlot = slots.f0maxSlot;
        c->lpcOrderSlot = slots.lpcOrderSlot;
        c->envRescaleSlot = slots.envRescaleSlot;
        c->envRescaleSlot2 = slots.envRescaleSlot2;
        c->rdSlot = slots.rdSlot;
        c->noiseErrorSlot = slots.noiseErrorSlot;
        c->remixSinSlot = slots.remixSinSlot;
        c->remixNoiseSlot = slots.remixNoiseSlot;
        c->trAmpFacSlot = slots.trAmpFacSlot;
        c->trRelaxSlot = slots.trRelaxSlot;
        c->trRelaxToSlot = slots.trRelaxToSlot;
        if (slots.envWarpSlot >= 0) {
            c->setEnvWarpRTCtrl(slots.envWarpSlot, 0, -1, -1);
            c->setEnvWarpControlArray<0>(2, identity, identity);
        }
    } else if (kind == 16) {
        c->vufNoiseErrorSlot = slots.vufNoiseErrorSlot;
    } else if (kind == 4) {
        c->env2F0maxSlot = slots.env2F0maxSlot;
        c->env2LpcOrderSlot = slots.env2LpcOrderSlot;
        c->env2RescaleSlot = slots.env2RescaleSlot;
        c->env2RescaleSlot2 = slots.env2RescaleSlot2;
        c->rdSlot = slots.rdSlot;
        if (slots.env2WarpSlot >= 0) {
            // A lone envelope analysis still goes through the second warp control, so setMEnvWarp
            // works the same whether the processor holds one analysis or several. With no spectrum
            // warp present it uses table 0.
            c->setEnvWarpRTCtrl(-1, -1, slots.env2WarpSlot, 0);
            c->setEnvWarpControlArray<1>(2, identity, identity);
        }
    }
    c->inputResampler = static_cast<TMXConfigInfo*>(resampler.release());
    return owner.release();
}

// Takes over the given networks in a fixed order, skipping null ones, and merges their real-time
// values into the master's. A network belongs to the processor as soon as it is in the list, which
// is what the caller's cleanup relies on if this throws part-way.
void TMXConfigInfo::setPostProcessors(P_handle* spectrum, P_handle* transients, P_handle* envelope, P_handle* vuf,
                                      P_handle* f0) {
    const struct {
        P_handle* h;
        int kind;
        int* index;
    } given[5] = {{spectrum, 2, &spectrumIndex},
                  {transients, 8, &transientIndex},
                  {envelope, 4, &envelopeIndex},
                  {vuf, 16, &vufIndex},
                  {f0, 32, &f0Index}};
    for (const auto& g : given) {
        if (!g.h) continue;
        *g.index = static_cast<int>(postProcessors.size());
        postProcessors.push_back({g.h, g.kind});
        handle->mergeRtParams(g.h->rtParams);
    }
    // Runs after all merges, since a slot may get its value from any one of the networks.
    for (int i = 0; i < handle->rtParams.size(); ++i)
        if (std::isnan(handle->rtParams[i])) throw InternalError("Uninitialized real-time parameter\n", -1);
}

// Passes the master's finished frames to the analyses, one group of K records (one per channel) at
// a time, until less than a full group is queued. Returns the processor's output level afterwards.
int TMXConfigInfo::postProcessMulti() {
    const int K = std::max(1, channelCount());
    if (static_cast<int>(frameList.size()) != K) frameList.assign(static_cast<std::size_t>(K), nullptr);
    for (;;) {
        {
            std::lock_guard<std::mutex> lock(handle->outputQueueMutex);
            // An incomplete group waits for the next call: with 2 channels and 3 queued records,
            // one group is processed and one record stays.
            if (handle->outputQueue.size() < K) break;
            auto record = handle->outputQueue.begin();
            for (int k = 0; k < K; ++k, ++record) {
                // The tag must be tested before the cast below, which does not check the type
                // itself.
                if (!*record || (*record)->tag != 9)
                    throw InternalError("postProcessMulti::the framing network put out a record that is no FFT frame\n", -1);
                // These pointers lead into records that are still in the queue. The mutex is
                // released while the analyses run, and the records stay at the front until recycle
                // removes them.
                frameList[static_cast<std::size_t>(k)] = &static_cast<FftFrameTagged*>(*record)->frame;
            }
        }
        // The group leaves the queue whatever happens to it: a failing analysis does not make
        // the others see it twice.
        auto recycle = [&] {
            std::lock_guard<std::mutex> lock(handle->outputQueueMutex);
            for (int k = 0; k < K; ++k) handle->outputQueue.recycleFront();
            std::fill(frameList.begin(), frameList.end(), nullptr);
        };
        try {
            postProcessFftFrames();
        } catch (...) {
            recycle();
            throw;
        }
        recycle();
    }
    return getOBufLevel();
}

// Shows the same group of frames to every analysis in turn. The frames are lent for the duration
// of the call, so each input list is cleared again on both the normal and the exception path. An
// exception ends the loop, and the analyses later in the list do not get this group.
void TMXConfigInfo::postProcessFftFrames() {
    tmx_internal::TMXFloatingPointMode guard("postProcessFftFrames");
    const int K = static_cast<int>(frameList.size());
    for (const PostProcessor& p : postProcessors) {
        PartPatch& head = p.handle->parts[0];
        if (head.status == -1 || head.status == 2) continue;  // ended or stopped
        auto& input = p.handle->inputFrameLists[0];
        if (input.size() != K) input.resize(K);
        for (int k = 0; k < K; ++k) input[k] = frameList[static_cast<std::size_t>(k)];
        try {
            // One run may not finish the work on a frame, so the first part is run at least once
            // and then again for as long as its status remains 1.
            do {
                head.run(1);
            } while (head.status == 1);
        } catch (...) {
            for (int k = 0; k < K; ++k) input[k] = nullptr;
            throw;
        }
        // A frame the network did not take is not left pointing into the master's queue.
        for (int k = 0; k < K; ++k) input[k] = nullptr;
    }
}

// Drains the analyses in list order and stops at the first failure with -1, leaving those after it
// undrained by this call.
int TMXConfigInfo::postProcessMultiToEof(int minFrames) {
    for (const PostProcessor& p : postProcessors)
        if (tmx_2_99_122::processToEOF(p.handle, minFrames) < 0) return -1;
    return getOBufLevel();
}

void TMXConfigInfo::getOBufLevels(BufferSizes& sizes) const {
    sizes = BufferSizes{};
    // Adds rather than assigns, so entries of equal kind sum up. Spectrum and envelope levels are
    // frames per channel, the others records.
    for (const PostProcessor& p : postProcessors) multiSizeOfKind(sizes, p.kind) += multiLevel(p.handle, p.kind);
    if (kind != 64) multiSizeOfKind(sizes, kind) += multiLevel(handle, kind);
}

void getOBufSizes(TMX_handleS* h, BufferSizes& sizes) {
    if (!h) throw TMXError("getOBufSizes", "tmx_handle supplied is not configured", eTMXError, -1);
    multiConfig(h)->getOBufLevels(sizes);
}

namespace {

// Frames of the analysis network of one kind (the own kernel without post-processors), taken
// for count frame times of the master's channel count.
int multiFrameOutput(TMX_handleS* h, DataFrame** frames, int count, int wanted) {
    TMXConfigInfo* c = multiConfig(h);
    if (!c || !c->handle || count <= 0) return 0;
    P_handle* k = nullptr;
    // With post-processors, the output sits in the analysis networks, not in the master. Without
    // them, the own kernel answers only for its own kind, and a kind that is not present gives 0.
    if (!c->postProcessors.empty()) {
        for (const TMXConfigInfo::PostProcessor& p : c->postProcessors)
            if (p.kind == wanted) k = p.handle;
    } else if ((c->kind & wanted) != 0) {
        k = c->handle;
    }
    if (!k) return 0;
    const int K = std::max(1, c->handle->channelCount);
    const int queued = getOBufLevel(k);
    // Only whole groups of channels are taken. With 2 channels, 5 queued records and count 3 the
    // limit is min(6, 4) = 4 records, so a full read returns 2.
    const int n = std::min(count * K, queued - queued % K);
    if (n <= 0) return 0;
    const int got = getOutput(k, frames, n, nullptr);
    return got / std::max(1, k->channelCount);
}

}  // namespace

int getSpectralOutput(TMX_handleS* h, DataFrame** frames, int count) { return multiFrameOutput(h, frames, count, 2); }

int getEnvelopeOutput(TMX_handleS* h, DataFrame** frames, int count) { return multiFrameOutput(h, frames, count, 4); }

// Looks in the processor's own kernel first, then in the analyses in list order, and returns the
// first base found or nullptr. Each pointer is read under its network's mutex, which is released
// again before the function returns.
const tmx_internal::EnvScalingBase* getEnvScalingBase(TMX_handleS* h) {
    TMXConfigInfo* c = multiConfig(h);
    if (!c) throw TMXError("getEnvScalingBase", "tmx_handle supplied is not configured", eTMXError, -1);
    auto baseOf = [](P_handle* k) -> const tmx_internal::EnvScalingBase* {
        if (!k) return nullptr;
        Globals* g = static_cast<Globals*>(k);
        std::lock_guard<std::mutex> lock(g->equalLoudnessMutex);
        return g->envScalingBase;
    };
    if (const tmx_internal::EnvScalingBase* b = baseOf(c->handle)) return b;
    for (const TMXConfigInfo::PostProcessor& p : c->postProcessors)
        if (const tmx_internal::EnvScalingBase* b = baseOf(p.handle)) return b;
    return nullptr;
}

template <>
float* scaleAmpEnv<float>(TMX_handleS* h, float* env, int n, bool isLog, double a, double b) {
    static const char* const notConfigured =
        "tmx_handle supplied is not configured for envelope scaling, you need to add envelope parameters when "
        "calling  initMultiAnalyses";
    if (!h) throw TMXError("scaleAmpEnv", notConfigured, eTMXError, -1);
    // The bins of the processor's spectra: from its FFT size, or, for a network without its own
    // framing FFT (the LPC analysis computes its spectrum inside), from the base's bin count.
    const tmx_internal::EnvScalingBase* base = getEnvScalingBase(h);
    const int fftSize = getFFTSize(h, 0);
    // An FFT size of 1024 gives 513 bins. With neither an FFT size nor a base, n is compared with
    // itself, so the call gets past this test and ends in the missing-base error instead.
    const int bins = fftSize > 0 ? fftSize / 2 + 1 : (base ? base->mSize : n);
    if (bins != n) {
        char text[160];
        std::snprintf(text, sizeof text,
                      "tmx_handle internal size of spectral data %d does not fit size of envelope to be scaled %d\n",
                      bins, n);
        throw TMXError("scaleAmpEnv::", text, eTMXError, -1);
    }
    if (!base) throw TMXError("scaleAmpEnv", notConfigured, eTMXError, -1);
    EnvComponent<float, false> scaler;
    // Scales in place; the returned pointer is the caller's own array.
    scaler.scaleAmpEnv(base, env, n, isLog, a, b);
    return env;
}

template <>
int TMXConfigInfo::setEnvWarpControlArray<1>(int n, const double* from, const double* to) {
    // All refusals come before the first write, so a result of -1 leaves both the table and the
    // slot as they were.
    if (!handle || n < 0) return -1;
    Globals* g = static_cast<Globals*>(handle);
    if (env2WarpSlot < 0 || env2WarpTable < 0 || env2WarpSlot >= g->rtParams.size() ||
        env2WarpTable >= g->envWarpControl.size())
        return -1;
    // The table holds all n source frequencies followed by all n target frequencies. For n = 2
    // with {0, 48000} mapped to itself it contains 0, 48000, 0, 48000. With n = 0 it is emptied
    // but still selected below.
    g->envWarpControl.init(env2WarpTable, 2 * n);
    auto table = g->envWarpControl[env2WarpTable];
    for (int i = 0; i < n; ++i) {
        table[i] = static_cast<float>(from[i]);
        table[n + i] = static_cast<float>(to[i]);
    }
    // The slot holds the number of the table, not a frequency; storing it is what selects the
    // table that was just filled.
    g->rtParams[env2WarpSlot] = env2WarpTable;
    return 0;
}

// Sets the two rescale values of the separate envelope analysis; an envelope inside the spectrum
// network has slots of its own and is not affected.
void setMEnvRescale(TMX_handleS* h, double a, double b) {
    TMXConfigInfo* c = multiConfig(h);
    if (!c) return;
    multiStore(c, c->env2RescaleSlot, a);
    multiStore(c, c->env2RescaleSlot2, b);
}

void setMEnvF0Max(TMX_handleS* h, double f0max) {
    TMXConfigInfo* c = multiConfig(h);
    if (c) multiStore(c, c->env2F0maxSlot, f0max);
}

void setMEnvLPCOrder(TMX_handleS* h, int order) {
    TMXConfigInfo* c = multiConfig(h);
    // The slots hold doubles, so the integer order is converted when it is stored.
    if (c) multiStore(c, c->env2LpcOrderSlot, order);
}

int setMEnvWarp(TMX_handleS* h, int n, const double* from, const double* to) {
    TMXConfigInfo* c = multiConfig(h);
    return c ? c->setEnvWarpControlArray<1>(n, from, to) : -1;
}

void setMVufNoiseErrorLevel(TMX_handleS* h, double level) {
    TMXConfigInfo* c = multiConfig(h);
    if (!c) return;
    // Limits the level to 0 to 1: 1.5 is stored as 1, -0.2 as 0, and NaN as 0.
    multiStore(c, c->vufNoiseErrorSlot, std::isnan(level) ? 0.0 : std::min(1.0, std::max(0.0, level)));
}

}  // namespace tmx_2_99_122
