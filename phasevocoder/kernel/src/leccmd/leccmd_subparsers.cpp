// Small parsers of option values: modulation descriptions, the voice-age aliases of the envelope
// transposition, true-envelope orders, window names and sound-file sample formats.

#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "window/tmx_window.h"

using tmx_2_99_122::ParameterError;
using leccmd_numbers::leadingReal;

namespace {

// Looks up the message text for the key, fills in the argument and throws ParameterError. The
// callers below rely on it not returning: they go on to use the value they have just tested
// without an else branch.
[[noreturn]] void keyError(const char* place, const char* key, const char* argument) {
    std::string text;
    CreateMessageString(text, LookupMessage(key), argument);
    throw ParameterError(place, text, -1);
}

}  // namespace

void parseModulationArg(const char* option, ModulationParams& p, const char* text) {
    constexpr const char* kPlace = "leccmd::\n";
    p.freqMin = leadingReal(text);
    // Written as a negated comparison so that NaN is refused along with zero and negative values.
    if (!(p.freqMin > 0)) keyError(kPlace, "leccmd:mdl-invalid", option);
    const char* comma = std::strchr(text, ',');
    if (!comma) keyError(kPlace, "leccmd:mdl-noamp", option);
    const char* dash = std::strchr(text, '-');
    // A dash counts as the frequency range only when it stands before the comma. In "5,0.1-0.2" it
    // belongs to the amplitude, so freqMax takes the value of freqMin, 5.
    if (dash && dash < comma) {
        p.freqMax = leadingReal(dash + 1);
        if (p.freqMin > p.freqMax) keyError(kPlace, "leccmd:mdl-invalid", option);
    } else {
        p.freqMax = p.freqMin;
    }
    p.ampMin = leadingReal(comma + 1);
    if (!(p.ampMin > 0)) keyError(kPlace, "leccmd:mdl-invalid", option);
    const char* dash2 = std::strchr(comma + 1, '-');
    if (dash2) {
        p.ampMax = leadingReal(dash2 + 1);
        if (p.ampMin > p.ampMax) keyError(kPlace, "leccmd:mdl-invalid", option);
    } else {
        p.ampMax = p.ampMin;
    }
    // The interval matters only if something can vary. With both ranges collapsed, as in
    // "5,0.1,2", the third field is not looked at and p.interval keeps its previous value.
    if (p.freqMax > p.freqMin || p.ampMax > p.ampMin) {
        if (const char* comma2 = std::strchr(comma + 1, ',')) {
            p.interval = leadingReal(comma2 + 1);
            if (!(p.interval > 0)) keyError(kPlace, "leccmd:mdl-invalid", option);
        }
    }
}

// Turns one value into opposite shifts of two break-point lists: value times factor is added to
// the transposition and subtracted from the envelope transposition. With factor 100 and text "3",
// the points move by +300 and -300. Only points already in the lists are moved, and a repeated
// call adds to the earlier shift.
void parseTransenvAlias(Globals* g, const char* option, double factor, bool positiveOnly, const char* text) {
    constexpr const char* kPlace = "checkpar::\n";
    const char* end = text;
    const double v = leadingReal(text, &end);
    // An end pointer that has not moved means no number was read, which tells a missing value from
    // a real 0.
    if (end == text) keyError(kPlace, "leccmd:parametermissing", option);
    if (v < 0 && positiveOnly) keyError(kPlace, "leccmd:badtransenv", option);
    // Zero is valid but changes nothing, so it must leave before the resampling and transposition
    // switches below are set.
    if (v == 0) return;
    g->resampleOn = true;
    g->params.transform = 1;
    g->params.transpositionSet = true;
    const double cents = v * factor;
    BreakPointDesc& bp = g->breakPoints;
    for (auto it = bp[BP_TRANSPOSITION].begin(); it != bp[BP_TRANSPOSITION].end(); ++it) it->value += cents;
    for (auto it = bp[BP_ENV_TRANSPOSITION].begin(); it != bp[BP_ENV_TRANSPOSITION].end(); ++it)
        it->value -= cents;
}

// Stores the order as text, for one or both analyses. "a" sets only a1, "::b" only a2, and "a::b"
// both. The f0Max flag is written together with each text, so a record that is not addressed keeps
// both its old order and its old flag.
void parseTrueEnvOrder(ParametresAnalyseur& a1, ParametresAnalyseur& a2, bool f0Max, const char* text) {
    const char* sep = std::strlen(text) >= 2 ? std::strstr(text, "::") : nullptr;
    if (!sep) {
        a1.trueEnvOrder = text;
        a1.trueEnvOrderIsF0Max = f0Max;
        return;
    }
    a2.trueEnvOrder = sep + 2;
    a2.trueEnvOrderIsF0Max = f0Max;
    if (sep > text) {
        // The first part is not terminated at the separator, so its length has to be given; for
        // "50::60" that is 2 characters.
        a1.trueEnvOrder.assign(text, static_cast<std::size_t>(sep - text));
        a1.trueEnvOrderIsF0Max = f0Max;
    }
}

// Translates the name to a window type and back, so the caller stores the spelling held by SWindow
// and not the one typed by the user. A negative type or a type without a name is an error.
const char* checkWindowName(const char* name) {
    const int type = SWindow::getWindowType(name);
    const char* canonical = type < 0 ? nullptr : SWindow::getWindowName(static_cast<lf_WindowType>(type));
    if (!canonical) keyError("leccmd::\n", "window:unknown", name ? name : "");
    return canonical;
}

// The first letter selects a family and the rest selects the sample layout: "w24" gives 24-bit
// integers, "af" 32-bit floats and "ad" 64-bit floats. Size and code are both written on every
// path, so the caller gets a complete pair even after a warning.
void convertFileFormatString(const char* format, int* /*fileType*/, SampSizeE* size, SampCodeE* code) {
    const char c = format[0];
    // For an empty format the suffix stays on the terminator, so the suffix tests cannot read past
    // the end of the string.
    const char* suffix = c ? format + 1 : format;
    auto set = [&](SampSizeE s, SampCodeE k) {
        *size = s;
        *code = k;
    };
    switch (c) {
        case 'a': case 'A': case 'w': case 'W': case 'n':
            if (suffix[0] == '\0') set(eSize16, eIntSamples);
            else if (suffix[0] == 'd') set(eSize64, eFloatSamples);
            else if (suffix[0] == 'f') set(eSize32, eFloatSamples);
            else {
                // Only 8, 16, 24 and 32 bits are accepted. Other suffixes, such as "12", warn and
                // fall back to 16-bit integers.
                const int bits = leccmd_numbers::leadingInt(suffix);
                if (bits == 8) set(eSize8, eIntSamples);
                else if (bits == 16) set(eSize16, eIntSamples);
                else if (bits == 24) set(eSize24, eIntSamples);
                else if (bits == 32) set(eSize32, eIntSamples);
                else {
                    set(eSize16, eIntSamples);
                    ComplexWarning(LookupMessage("leccmd:SampleSizeUnknown"), suffix, 16);
                }
            }
            return;
        // Short integers are the default here, so a bare "i" also gives them, but with a warning;
        // "is" gives the same result silently.
        case 'i':
            set(eSize16, eIntSamples);
            if (suffix[0] == 's') return;
            if (suffix[0] == 'f') set(eSize32, eFloatSamples);
            else ComplexWarning(LookupMessage("leccmd:FilePackUnknown"), suffix, "ZORVO", "SHORT");
            return;
        // The mirror image of 'i': float is the default, "rs" selects 16-bit integers, and a bare
        // "r" warns and stays with float.
        case 'r':
            set(eSize32, eFloatSamples);
            if (suffix[0] == 'f') return;
            if (suffix[0] == 's') set(eSize16, eIntSamples);
            else ComplexWarning(LookupMessage("leccmd:FilePackUnknown"), suffix, "RAW", "FLOAT");
            return;
        case 's':
            set(eSize16, eIntSamples);
            return;
        // Unknown letters and the empty string end here with 16-bit integers and a warning, not an
        // error.
        default:
            set(eSize16, eIntSamples);
            ComplexWarning(LookupMessage("leccmd:FileFormatUnknown"), format);
            return;
    }
}
