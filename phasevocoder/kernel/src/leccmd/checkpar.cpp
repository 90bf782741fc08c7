// The parameter check after the parse: refuses combinations the kernel cannot run and completes
// the records with values that depend on several options.

#include "leccmd/checkpar.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>

#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

namespace {

// Ends the check with a ParameterError, so callers need no return after it. The catalogue text
// under key serves as the format, which means the number and types of args have to match its
// conversions.
template <class... Args>
[[noreturn]] void refuse(const char* key, Args... args) {
    std::string text;
    // With no arguments the text goes through "%s", so a percent sign inside it is printed rather
    // than read as a conversion.
    if constexpr (sizeof...(Args) == 0) CreateMessageString(text, "%s", LookupMessage(key));
    else CreateMessageString(text, LookupMessage(key), args...);
    throw tmx_2_99_122::ParameterError("checkpar::\n", text, -1);
}

// Unlike refuse this returns, and the caller goes on with whatever record it adjusts itself.
void warn(const char* key) { ComplexWarning("\n*** WARNING: %s\n", LookupMessage(key)); }

// Only the exact name "-" counts; a null name is not a memory name.
bool isMemoryName(const char* name) { return name && std::strcmp(name, "-") == 0; }

// Validates the pair valueType and source of one input and joins it into kind, for example "num"
// and "sync" into "num-sync". The two keys let the refusal name the input concerned.
void moduleType(ParametresCanal& c, const char* badWindow, const char* badShift) {
    static const char* const kShifts[] = {"num", "dep", "sync", "pos", "mem"};
    if (c.valueType != "num" && c.valueType != "pos") refuse(badWindow);
    // "mem" stands last in kShifts, so searching four names instead of five excludes it: "num"
    // with "mem" gives "num-mem", while "pos" with "mem" is refused. A new name has to keep that
    // order.
    const int allowed = c.valueType == "num" ? 5 : 4;
    if (std::find(kShifts, kShifts + allowed, c.source) == kShifts + allowed) refuse(badShift);
    c.kind = c.valueType + "-" + c.source;
}

bool isOneOf(const std::string& s, std::initializer_list<const char*> names) {
    for (const char* n : names)
        if (s == n) return true;
    return false;
}

// Forces the analysis types that the mixer kind needs. A warning appears only for a type the user
// gave explicitly; a default is replaced silently.
void mixerRules(Globals& g) {
    std::string& type1 = g.analysis1.method;
    std::string& type2 = g.analysis2.method;
    const int mixer = g.params.mixerKind;
    const auto envelopeTypes = {"lpc", "lpc_inv", "fft", "ced", "ced_inv", "tenv", "tenv_inv"};
    // The mask drops bits 4 to 7, so 0x312 is handled like 0x302. The two kinds below are compared
    // whole.
    if ((mixer & 0xF0F) == 0x302) {
        // Tested before the assignments below, which overwrite the types the user gave.
        if ((g.analysisType1Given && type1 != "fft") || (g.analysisType2Given && !isOneOf(type2, envelopeTypes)))
            warn("leccmd:mixmullpc");
        type1 = "fft";
        // A type 2 that was not given stays as it is; a given one outside the list becomes "lpc".
        if (g.analysisType2Given && !isOneOf(type2, envelopeTypes)) type2 = "lpc";
    } else if (mixer == 0x301) {
        if ((g.analysisType1Given && type1 != "fft") || (g.analysisType2Given && type2 != "fft")) warn("leccmd:mixaddlpc");
        type1 = type2 = "fft";
    } else if (mixer == 0x300) {
        if (g.analysisType1Given && type1 != "fft") warn("leccmd:mixcrosslpc");
        type1 = "fft";
        if (g.analysisType2Given && type2 != "fft") {
            // "lpc" is kept for input 2 but resets both values; any other given type is kept too,
            // with a warning alone.
            if (type2 == "lpc") {
                warn("leccmd:mixcrosslpc2");
                g.params.xValue = 0;
                g.params.yValue = 0;
            } else {
                warn("leccmd:mixcrosslpc3");
            }
        } else {
            type2 = "fft";
        }
    } else {
        refuse("leccmd:badmixtype");
    }
}

}  // namespace

// The steps run in a fixed order because later ones read fields that earlier ones completed. The
// first refusal throws, and the records then keep the changes made so far.
void checkpar(Globals* globals) {
    Globals& g = *globals;
    ParametresCanal& in1 = g.canal1;
    ParametresCanal& in2 = g.canal2;
    ParametresAnalyseur& a1 = g.analysis1;
    ParametresAnalyseur& a2 = g.analysis2;
    BreakPointDesc& bp = g.breakPoints;

    // 1-3. Output in place, memory inputs.
    if (g.outSound.inplace && std::strcmp(g.params.outputName, "stdout") != 0)
        refuse("leccmd:inplaceandoutputfile", g.params.outputName);
    // Has to precede the next loop: afterwards "mem" as source and "-" as name imply each other
    // for both inputs.
    for (ParametresCanal* c : {&in1, &in2})
        if (isMemoryName(c->name)) c->source = "mem";
    for (ParametresCanal* c : {&in1, &in2})
        if (c->source == "mem" && !isMemoryName(c->name)) refuse("leccmd:callbackiowfile");
    // 4, 5. Input module types.
    if (!g.inputIsData) moduleType(in1, "leccmd:badwindowtype1", "leccmd:badshifttype1");
    // Runs even when no second input is on, so the defaults of input 2 must form a valid pair as
    // well.
    if (!g.secondInputIsData) moduleType(in2, "leccmd:badwindowtype2", "leccmd:badshifttype2");
    // 6. Steps from the oversampling (input 2 from input 1's window).
    const double os = g.osControl.oversampling;
    // A window of 1024 samples with an oversampling of 8 gives a step of 128.
    if (in1.autoIncrement) {
        in1.stepSamples = in1.windowSamples / os;
        in1.stepSeconds = in1.windowSeconds / os;
    }
    // Taking input 1's window gives both inputs the same step when both are automatic, whatever
    // the window of input 2.
    if (in2.autoIncrement) {
        in2.stepSamples = in1.windowSamples / os;
        in2.stepSeconds = in1.windowSeconds / os;
    }
    // True when the input supplies analysis data, either computed in this run or read as data.
    const bool used1 = a1.requested || g.inputIsData;
    const bool used2 = a2.requested || g.secondInputIsData;
    // 7. Synthesis: a fixed step must fit the window at the largest stretch (step x stretch below
    // the window), so the refusal names the longest step that fits: the window over the stretch.
    // A stretch of the window's length or more leaves no step of one sample.
    if (g.synthesisOn) {
        // The largest combined factor is the worst case: if the step fits here, it fits at every
        // other point.
        const double f = bp.readBPmaxval(BP_DILATION, BP_TRANSPOSITION, multWithCent<double>());
        if (!in1.autoIncrement) {
            // A stretch beyond any double (a transposition of some million cents) is named by
            // what was given: the transposition and the dilation.
            if (!std::isfinite(f))
                refuse("leccmd:stretchbeyond", bp.readBPmaxval(BP_TRANSPOSITION), bp.readBPmaxval(BP_DILATION));
            // A length of zero skips the test in that unit. With a window of 1024, a step of 256
            // and a stretch of 4 the product equals the window and is refused, naming 256; a
            // stretch of 3.9 gives 998.4 and passes.
            if (in1.stepSamples > 0 && in1.windowSamples > 0 && in1.stepSamples * f >= in1.windowSamples) {
                // Clamped first, because converting a double beyond the int range is undefined.
                const int window = static_cast<int>(std::min<double>(in1.windowSamples, INT_MAX));
                if (!(in1.windowSamples / f > 1)) refuse("leccmd:stretch>windowsize", window, f);
                refuse("leccmd:shift>windowsize", window, in1.stepSamples, f, in1.windowSamples / f);
            }
            // The same test in seconds, reported in milliseconds: window 0.05, step 0.02 and
            // stretch 3 give 0.06, which is refused with about 16.7 ms as the limit.
            if (in1.stepSeconds > 0 && in1.windowSeconds > 0 && in1.stepSeconds * f >= in1.windowSeconds)
                refuse("leccmd:shifts>windowsizes", in1.stepSeconds * 1000, f, in1.windowSeconds * 1000,
                       in1.windowSeconds * 1000 / f);
        }
        if (!used1) refuse("leccmd:synthfromsnd1");
        if (g.secondInputOn && !used2) refuse("leccmd:synthfromsnd2");
    }
    // 8-11.
    if (a1.requested && g.inputIsData) refuse("leccmd:analysiswithdataU");
    if (a2.requested && g.secondInputIsData) refuse("leccmd:analysiswithdataD");
    auto glottal = [](const ParametresAnalyseur& a) {
        return !a.glottalParam1.empty() || !a.glottalParam2.empty() || !a.glottalParam3.empty();
    };
    // Glottal parameters without an f0 file do not stop the run; they only raise this warning.
    if (glottal(a1) && in1.f0File.empty()) ComplexWarning("%s", LookupMessage("leccmd:envgl_not_used"));
    if (glottal(a2) && in2.f0File.empty()) ComplexWarning("%s", LookupMessage("leccmd:envgl_not_used2"));
    // With a single input, synthesis falls back from "lpc" or "mask" to "fft" instead of refusing.
    // Runs with two inputs get their types from mixerRules below.
    if (!g.secondInputOn && a1.requested && g.synthesisOn) {
        if (a1.method == "lpc") {
            warn("leccmd:nolpc");
            a1.method = "fft";
        }
        if (a1.method == "mask") {
            warn("leccmd:nomask");
            a1.method = "fft";
        }
    }
    g.params.input1UFlag = in1.centreOnStart ? 1 : 0;
    // 12-14. Sound against data output, channels of data.
    if (used1 && !g.synthesisOn && g.outSound.enabled) refuse("leccmd:dataoutputsndrequest");
    if (g.synthesisOn && g.dataOutput && (a1.requested || !g.inputIsData))
        refuse("leccmd:sndoutputdatarequest", tmx_internal::shownText(g.dataOutputOption ? g.dataOutputOption : "-O").c_str());
    if (g.inputIsData && in1.channelGiven) refuse("leccmd:Cflagana");
    if (g.secondInputIsData && in2.channelGiven) refuse("leccmd:cflagana");
    // 15-17. Channels.
    if (in1.oneChannel && (g.inputIsData || a1.requested != (g.synthesisOn != 0))) {
        warn("leccmd:keepchannelana");
        in1.oneChannel = false;
        g.dataChannel = in1.processedChannel;
        g.dataChannelGiven = true;
        g.outSound.keptChannel = -1;
    }
    // Non-text data without a chosen channel defaults to channel 0. A channel given explicitly
    // keeps its number.
    if (a1.requested && !g.synthesisOn && !g.dataOutputText && (!in1.channelGiven || in1.oneChannel) &&
        !g.wholeFrameOutput) {
        in1.channelGiven = true;
        in1.oneChannel = false;
        in1.processedChannel = 0;
    }
    if (a2.requested && !g.synthesisOn && !g.dataOutputText && (!in2.channelGiven || in2.oneChannel)) {
        in2.channelGiven = true;
        in2.oneChannel = false;
        in2.processedChannel = 0;
    }
    // 18-22.
    if (g.secondInputOn) {
        if (a2.requested && a2.method == "mask") refuse("leccmd:nomaskch2");
        // Both inputs must supply analysis data, or neither.
        if (used1 != used2) refuse("leccmd:mixsndandanalysis");
    }
    // A run that analyses without synthesis has data as its result, so the flag is set even if no
    // data output was asked for; that case gets a warning.
    if (!g.synthesisOn && used1 && !a1.outputData) {
        if (!g.dataOutput) warn("leccmd:nosynthesis");
        a1.outputData = true;
    }
    // Also sees the flag set just above, so an analysis-only run combined with resampling is
    // refused here.
    if (a1.outputData && (g.synthesisOn || g.resampleOn)) refuse("leccmd:analysedatafromaudio");
    if (g.params.transform && !used1) refuse("leccmd:nodilationwithanalysisdata");
    // Tests the smallest value of the whole curve, so a single point at zero is enough to refuse.
    if (bp.readBPminval(BP_DILATION) <= 0) refuse("leccmd:baddilate");
    // 23. Mixer.
    if (g.mixRequested || g.secondInputOn) {
        if (!g.secondInputOn) refuse("leccmd:cannotmix");
        mixerRules(g);
    }
    // 24. Inputs read in consecutive windows.
    for (int i = 0; i < 2; ++i) {
        ParametresCanal& c = i == 0 ? in1 : in2;
        // An input without analysis data gets a step equal to its window, such as 1024 instead of
        // 128. This overwrites the steps derived from the oversampling and so has to come after
        // them.
        if (i == 0 ? used1 : used2) continue;
        c.stepSeconds = c.windowSeconds;
        c.stepSamples = c.windowSamples;
        c.autoIncrement = false;
        c.frameAnalysis = 0;
    }
    // 25-28.
    if (g.synthesisOn && isOneOf(a1.method, {"pic", "mask", "f0"})) refuse("leccmd:synthesimp");
    if (!g.synthesisOn && g.params.transform && !g.wholeFrameOutput) refuse("leccmd:dilimpossible");
    if (a1.method == "mask" && !a1.noSync) {
        warn("leccmd:normalistionexpected");
        a1.noSync = a2.noSync = true;
    }
    // Comes after the mask rule so that it wins: a transient output mode clears noSync even for
    // "mask".
    if (g.transientOutputMode != 0) a1.noSync = a2.noSync = false;
    // Thrown directly rather than through refuse, because this error carries the prefix "leccmd::"
    // instead of "checkpar::".
    if (g.wholeFrameOutput && g.averaging > 0) {
        std::string text;
        CreateMessageString(text, "%s", LookupMessage("leccmd:framenoaverage"));
        throw tmx_2_99_122::ParameterError("leccmd::\n", text, -1);
    }
}
