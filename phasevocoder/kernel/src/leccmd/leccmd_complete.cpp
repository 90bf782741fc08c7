// The steps that complete the parameters after the last word of the vector: defaults that depend
// on several options, and the analysis encodings the other settings need.

#include <algorithm>

#include "leccmd/leccmd_internal.h"
#include "tmx/exceptions.h"

namespace leccmd_internal {

namespace {

constexpr int kEncComplex = 256;
constexpr int kEncAmpPhase = 512;
constexpr int kEncAmpFreq = 1024;
constexpr int kEncAmpFreqPhase = 2048;

bool isFreeze(const std::string& method) { return method == "freeze" || method == "newfreeze"; }

// The mixers "mul", "amul" and "pmul".
bool isMultiplyingMixer(int kind) { return kind == 0x302 || kind == 0x312 || kind == 0x322; }

}  // namespace

// GCC 12 warns (-Wrestrict) that std::string's inlined copy may overlap itself when a string
// is assigned from a literal; a known false positive of that compiler's optimiser (its bug 105329),
// fatal in a Release build with -Werror. Silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
void completeParameters(ParseState& s) {
    Globals& g = *s.g;
    ParametresAnalyseur& a1 = g.analysis1;
    ParametresAnalyseur& a2 = g.analysis2;
    const bool cross = g.params.mixerKind == kMixerCross;

    // 1. Envelope-scaling defaults.
    for (int i = 0; i < 2; ++i) {
        ParametresAnalyseur& a = i == 0 ? a1 : a2;
        const bool envType = i == 0 ? s.envTypeGiven1 : s.envTypeGiven2;
        if (!a.envScale2.empty()) continue;
        if (s.envScaleGiven) a.envScale2 = envType ? "0" : "1";
        else if (s.envScaleNoGiven) a.envScale2 = envType ? "1" : "0";
    }
    // 2. Position inputs.
    if (g.canal1.source == "pos" && (g.synthesisOn || g.wholeFrameOutput)) g.canal1.posOutput = true;
    if (g.canal2.source == "pos" && g.synthesisOn) g.canal2.posOutput = true;
    // 3. Encoding of analysis 1.
    const bool phaseRule = g.params.transform || g.canal1.posOutput || !a1.vuRemix.empty() ||
                           g.params.rndForce || isFreeze(a1.method) || (g.secondInputOn && cross) ||
                           (a1.outputData && g.gabaritMode == 7);
    if (phaseRule) {
        if (s.transientOption1 == -1) a1.dataType = kEncAmpFreq;
        else if (s.transientOption1 == 1) a1.dataType = kEncAmpFreqPhase;
        else a1.dataType = g.secondInputOn && cross && g.params.transform == 0 ? kEncAmpFreq : kEncAmpFreqPhase;
    } else if (a1.outputData && g.gabaritMode == 4) {
        a1.dataType = s.transientOption1 == 1 ? kEncAmpFreqPhase : kEncAmpFreq;
    }
    // 4. Encoding of analysis 2.
    if (isFreeze(a2.method) || (g.secondInputOn && cross)) {
        if (s.transientOption2 == 0 || s.transientOption2 == 1)
            a2.dataType = kEncAmpFreqPhase;
        else
            a2.dataType = g.secondInputOn && cross && (a1.dataType & 0x1f00) == kEncAmpFreqPhase ? kEncAmpFreqPhase
                                                                                                : kEncAmpFreq;
    }
    if (s.transientOption2 == 0 && s.transientOption1 != -1 && cross) a2.preserveTrans = a1.preserveTrans;
    // 4b. Two inputs combined by a multiplying mixer (mul, amul, pmul: source and filter): the
    // mixer works on amplitudes and phases, and the envelopes of source and filter cannot be
    // estimated from complex spectra, so an analysis left complex delivers amplitude and phase.
    if (g.secondInputOn && isMultiplyingMixer(g.params.mixerKind)) {
        for (ParametresAnalyseur* a : {&a1, &a2})
            if ((a->dataType & 0x1f00) == kEncComplex) a->dataType = (a->dataType & ~0x1f00) | kEncAmpPhase;
    }
    // 5, 6. Transposition mode.
    a1.transpositionMode = s.transposeModeOption;
    if (s.transposeModeOption == 2) {
        if (!s.dilationGiven) g.params.transform = 0;
        if (!s.transncGiven && !g.resampleRequested) g.resampleOn = false;
    }
    // 7, 8, 9. Window sizes.
    BreakPointDesc& bp = g.breakPoints;
    if (!s.windowBpfGiven2) bp.initBP(BP_WINDOW2, g.canal2.windowSeconds);
    if (!s.windowBpfGiven1) bp.initBP(BP_WINDOW1, g.canal1.windowSeconds);
    const double max1 = bp.readBPmaxval(BP_WINDOW1);
    const double max2 = bp.readBPmaxval(BP_WINDOW2);
    if (max1 > 0) g.canal1.windowSamples = 0;
    if (max2 > 0) g.canal2.windowSamples = 0;
    const double maxSamples = std::max(g.canal1.windowSamples, g.canal2.windowSamples);
    const double maxSeconds = std::max(max1, max2);
    for (ParametresCanal* c : {&g.canal1, &g.canal2}) {
        c->maxWindowSamples = maxSamples;
        c->maxWindowSeconds = maxSeconds;
    }
    if (a2.requested && g.canal2.windowSamples == 0 && g.canal2.windowSeconds == 0) {
        g.canal2.windowSamples = g.canal1.windowSamples;
        g.canal2.windowSeconds = g.canal1.windowSeconds;
    }
    // 10. FFT sizes of data inputs.
    if (!s.fftSizeGiven1 && g.inputIsData) a1.fftSize = -1;
    if (!s.fftSizeGiven2 && g.secondInputIsData) a2.fftSize = -1;
    if (!s.fftSizeGiven2 && s.fftSizeGiven1 && g.secondInputOn) a2.fftSize = a1.fftSize;
    // 11. Sample rate of a memory second input.
    if (g.secondInputOn && g.input1RateGiven && g.canal2.source == "mem" && !g.input2RateGiven)
        g.canal2.sampleRate = g.canal1.sampleRate;
    // 12. Shift files span the whole input.
    for (ParametresCanal* c : {&g.canal1, &g.canal2}) {
        if (c->shiftFile.empty()) continue;
        c->beginSeconds = 0;
        c->beginSamples = 0;
        c->endSeconds = kTwoTo62;
        c->endSamples = kTwoTo62Int;
    }
    // 13. Averaging values into every filter.
    for (std::vector<ParametresFiltre>* filters : {&g.filters1, &g.filters2}) {
        for (ParametresFiltre& f : *filters) {
            if (s.avSFacArg) f.avSFac = s.avSFacArg;
            if (s.avAlphaArg) f.avAlpha = s.avAlphaArg;
            if (s.avBetaArg) f.avBeta = s.avBetaArg;
            if (s.avRelaxArg) f.avRelax = s.avRelaxArg;
            if (s.avDetArg) f.avDet = s.avDetArg;
            f.avGamma = s.avGammaArg;
        }
    }
    // 14. Synthesis oversampling defaults.
    if (g.osControl.synthOversampling < 0) g.osControl.synthOversampling = g.params.shape != 0 ? 6.0 : 7.0;
    if (g.synthSkipOversampling < 0) g.synthSkipOversampling = 10.0;
    // 15. The envelope transposition is part of the main transposition.
    bp[BP_TRANSPOSITION] += bp[BP_ENV_TRANSPOSITION];
    // 16. Envelope with phase of the second analysis.
    if (s.envpGiven1 && !s.envpGiven2 && g.secondInputOn) {
        const int mixer = g.params.mixerKind;
        a2.envP = mixer == 0x302 || mixer == 0x322 ? true : mixer == 0x312 ? false : a1.envP;
    }
    // 17. Memory frame output.
    if (g.wholeFrameOutput) {
        g.resampleOn = false;
        g.synthesisOn = 0;
        if (a1.dataType != kEncAmpFreqPhase) a1.dataType = kEncAmpFreq;
    }
    // 18. Glottis data.
    if (g.outputFormat == 10) {
        if (g.canal1.f0File.empty())
            throw tmx_2_99_122::ParameterError("leccmd::\n", "f0 file is necessary for any glottis analysis", -1);
        if (a1.gciEstimation && !a1.trueEnvelope)
            throw tmx_2_99_122::ParameterError("leccmd::\n", "True-env analysis is necessary for GCI detection", -1);
    }
}

}  // namespace leccmd_internal
#pragma GCC diagnostic pop
