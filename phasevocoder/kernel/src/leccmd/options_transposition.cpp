// Long options for transposition, resampling and synthesis.

#include <algorithm>
#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

// The synthesis oversampling and the skip value have lower bounds of their own; the range
// message names the bound that is tested.
constexpr double kMinSynthOversampling = 1.5;
// Used both by the test in synthSkipTaken and in the messages, so the bound a user reads is the
// bound that was applied.
constexpr double kMinSynthSkip = 3.0;
constexpr const char* kSkipItem = "-oversamp x,syntskip";

// The selector tells fileornumber which curve receives the value. The two flags are only ever
// switched on here: passing false leaves an earlier option's setting in place and does not clear
// it.
void transposition(ParseState& s, char selector, bool transform, bool keepEnvelope) {
    const char* v = s.takeValue();
    s.g->resampleOn = true;
    if (transform) s.g->params.transform = 1;
    if (keepEnvelope) s.g->transEnvelope = true;
    fileornumber(v, selector, s.g);
}

// Serves the pitch and the envelope modulation alike; p is a reference into the global parameters,
// so the parsed values land there directly. Transposition, resampling and transformation are
// switched on for either kind, before the argument is parsed.
void modulation(ParseState& s, ModulationParams& p) {
    const char* option = s.word();
    const char* v = s.takeValue();
    s.g->params.transpositionSet = true;
    s.g->resampleOn = true;
    s.g->params.transform = 1;
    parseModulationArg(option, p, v);
}

// The sign of the factor separates "-male" from "-female". "-age" shares the factor of "-male" and
// differs in passing false for positiveOnly.
void alias(ParseState& s, double factor, bool positiveOnly) {
    const char* option = s.word();
    parseTransenvAlias(s.g, option, factor, positiveOnly, s.takeValue());
}

// "-oversamp a[/b][,[m][/n][,s]]".
void oversamp(ParseState& s) {
    // A full example: "8/4,6/2,10" reads a = 8 and b = 4 for the analysis and its startup, m = 6
    // and n = 2 for the synthesis and its startup, and 10 as the skip value.
    const char* t = s.takeValue();
    Globals::OSControl& os = s.g->osControl;
    const double a = leadingReal(t);
    os.oversampling = a;
    // The small excess over 64 lets a value through that misses the limit by rounding only.
    if (!(a >= 2.0 && a <= 64.0001)) rangeErrorF("-oversamp", 2, 64, a);
    const char* scan = t;
    // Starting from b = a makes the ratio b / a equal to 1, so without a startup value the
    // synthesis startup equals the normal synthesis value.
    double b = a;
    if (const char* slash = std::strchr(t, '/')) {
        b = leadingReal(slash + 1);
        os.startOversampling = b;
        if (b > a) parseError("refuse to set analyzer oversampling for startup larger than standard analyzer oversampling");
        scan = slash + 1;
    } else {
        os.startOversampling = a;
    }
    // The default follows the analysis oversampling but never falls below 6: a = 4 gives 5.32 and
    // so 6, a = 8 gives 10.64.
    const double skipDefault = std::max(6.0, 1.33 * a);
    const char* comma = std::strchr(scan, ',');
    if (!comma) {
        os.synthOversampling = a;
        // For b of zero or more this is b again, apart from rounding; a negative b falls back to
        // a.
        os.synthStartOversampling = b >= 0 ? b / a * a : a;
        s.g->synthSkipOversampling = skipDefault;
        return;
    }
    double m = a;
    // An empty m, as in "8/4,,10" or "8/4,/2", makes the synthesis use the analysis value, and m
    // keeps a for the comparisons further down.
    if (comma[1] == ',' || comma[1] == '/') {
        os.synthOversampling = a;
    } else {
        m = leadingReal(comma + 1);
        os.synthOversampling = m;
        if (!(m >= kMinSynthOversampling && m <= 64.0001))
            rangeErrorF("-oversamp x,minsynt,x", kMinSynthOversampling, 64, m);
        if (m > a) parseError("refused to set synthesizer oversampling larger than analyzer oversampling");
    }
    // The scan moves on by one character only. With an empty m it then stands on the second comma
    // itself, which the search for the skip value below must still find.
    scan = comma + 1;
    if (const char* slash = std::strchr(scan, '/')) {
        const double n = leadingReal(slash + 1);
        os.synthStartOversampling = n;
        if (n > m)
            parseError("refuse to set synthesizer oversampling for startup larger than standard  synthesizer oversampling");
        scan = slash + 1;
    } else {
        // The synthesis startup keeps the proportion of the analysis: a = 8, b = 4 and m = 6 give
        // 6 * (4 / 8) = 3. With a negative b it is simply m.
        os.synthStartOversampling = b >= 0 ? m * (b / a) : m;
    }
    if (const char* comma2 = std::strchr(scan, ',')) {
        const double sk = leadingReal(comma2 + 1);
        s.g->synthSkipOversampling = sk;
        // The same test is available to other callers through synthSkipTaken, so its limits need
        // changing in one place only.
        if (!synthSkipTaken(sk)) rangeErrorF(kSkipItem, kMinSynthSkip, kMaxSynthSkip, sk);
    } else {
        s.g->synthSkipOversampling = skipDefault;
    }
}

void shape(ParseState& s) {
    const int n = leadingInt(s.takeValue());
    // Powers of two up to 2^30 fit the integer.
    const bool powerOfTwo = n > 0 && (n & (n - 1)) == 0;
    // Values below 3, negative ones included, pass without the power test. From 3 on only powers
    // of two do: 4 and 8 pass, while 6 is reported because 6 & 5 is 4.
    if (!(n < 3 || powerOfTwo)) {
        std::string text;
        CreateMessageString(text, LookupMessage("leccmd:parametershape"), n);
        parseError(text);
    }
    s.g->params.shape = n;
}

const LongOption kTranspositionOptions[] = {
    {"-transnc", Match::Exact, [](ParseState& s) {
         // Recorded apart from the curve, since this entry asks for resampling but not for a
         // transformation.
         s.transncGiven = true;
         transposition(s, 'h', false, false);
     }},
    {"-transke", Match::Exact, [](ParseState& s) { transposition(s, 'k', true, true); }},
    {"-transmo", Match::Exact, [](ParseState& s) {
         const int n = leadingInt(s.takeValue());
         // Everything except 0 and 2 becomes 1, so "5" and "-1" both select mode 1, and text
         // without a leading number reads as 0.
         s.transposeModeOption = n == 0 ? 0 : n == 2 ? 2 : 1;
     }},
    {"-transenv", Match::Exact, [](ParseState& s) { transposition(s, 'e', true, true); }},
    {"-trans", Match::Exact, [](ParseState& s) { transposition(s, 'H', true, false); }},
    {"-trmdlp", Match::Exact, [](ParseState& s) { modulation(s, s.g->params.pitchModulation); }},
    {"-trmdle", Match::Exact, [](ParseState& s) { modulation(s, s.g->params.envModulation); }},
    {"-age", Match::Exact, [](ParseState& s) { alias(s, -12.0, false); }},
    {"-male", Match::Exact, [](ParseState& s) { alias(s, -12.0, true); }},
    {"-female", Match::Exact, [](ParseState& s) { alias(s, 12.0, true); }},
    {"-resW", Match::Prefix, [](ParseState&) { MessageDie("\n*** ERROR: %s\n", LookupMessage("leccmd:reswindow")); }},
    {"-resS", Match::Exact, [](ParseState& s) { s.g->params.resS = leadingReal(s.takeValue()); }},
    {"-resM", Match::Exact, [](ParseState& s) { s.g->params.resM = leadingReal(s.takeValue()); }},
    {"-oversamp", Match::Exact, oversamp},
    {"-ramp", Match::Exact, [](ParseState& s) { s.g->params.ramp = true; }},
    {"-shape", Match::Exact, shape},
    {"-sh_ovmod", Match::ExactNul, [](ParseState& s) {
         const int n = leadingInt(s.takeValue());
         if (n < 0 || n > 3) rangeErrorD(0, 3, "-sh_ovmod", n);
         s.g->params.shOvMod = n;
     }},
    {"-sh_intth", Match::Exact, [](ParseState& s) {
         s.g->params.shIntTh = toFloat(leadingReal(s.takeValue()));
     }},
    {"-sh_ampsumth", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeValue());
         // The double is tested before it is narrowed and stored, so rounding to float cannot
         // bring a value such as 1.00000001 into range.
         if (!(v >= 0 && v <= 1)) rangeErrorF("-sh_ampsumth", 0, 1, v);
         s.g->params.shAmpSumTh = toFloat(v);
     }},
    {"-sh_rand", Match::ExactNul, [](ParseState& s) { s.g->params.shapeRand = s.takeValue(); }},
    {"-rnd_stval", Match::Exact, [](ParseState& s) {
         s.g->params.randomStartValue = toFloat(leadingReal(s.takeNumericText()));
     }},
    {"-rnd_ff", Match::Exact, [](ParseState& s) {
         // The argument is in kHz and the field in Hz, so 4.5 is stored as 4500.
         s.g->params.randomMaxFreq = toFloat(leadingReal(s.takeNumericText()) * 1000.0);
     }},
    {"-rnd_nfbp", Match::Exact, [](ParseState& s) {
         // Writes the same field as "-rnd_ff", from a fraction of 22050 Hz: 0.5 becomes 11025.
         // Given both options, the later one wins.
         s.g->params.randomMaxFreq = toFloat(leadingReal(s.takeNumericText()) * 22050.0);
         ComplexWarning("interpretation of -rnd_nfbp flag has been changed. Normalized frequency reference is "
                        "now 22kHz.  -rnd_nfbp will soon be removed, use -rnd_ff and specify maximum "
                        "randomization frequency in kHz");
     }},
    {"-rnd_sin", Match::Exact, [](ParseState& s) {
         s.g->params.rndSin = toFloat(leadingReal(s.takeValue()));
     }},
    {"-rnd_voi", Match::Exact, [](ParseState& s) {
         s.g->params.rndVoi = toFloat(leadingReal(s.takeValue()));
     }},
    {"-rnd_calcpoly", Match::Exact, [](ParseState& s) { s.g->params.rndCalcPoly = true; }},
    {"-rnd_vufke", Match::Exact, [](ParseState& s) {
         s.g->params.randomVufKe = leadingInt(s.takeNumericText()) != 0;
         // Notes that the option was given, so that an explicit 0 can be told from its absence.
         s.g->params.randomVufKeGiven = true;
     }},
    {"-rnd_force", Match::Exact, [](ParseState& s) { s.g->params.rndForce = true; }},
    {"-force_orig_phases", Match::Exact, [](ParseState& s) { s.g->params.forceOrigPhases = true; }},
};

}  // namespace

std::span<const LongOption> transpositionOptions() { return kTranspositionOptions; }

}  // namespace leccmd_internal

// Sits outside the internal namespace so that code beyond the parser can apply the same rule. The
// lower bound is exact, the upper one has a margin of 0.00001 for rounding, and a value that is
// not a number fails both comparisons.
bool synthSkipTaken(double skip) {
    return skip >= leccmd_internal::kMinSynthSkip && skip <= kMaxSynthSkip + 0.00001;
}

// Fills the range message with the item name and lower bound that the option itself uses. Newlines
// and spaces at the end are stripped, and the emptiness test in that loop keeps back() off an
// empty string.
std::string synthSkipRefusal(double skip) {
    std::string text;
    CreateMessageString(text, LookupMessage("leccmd:parameterrangef"), leccmd_internal::kSkipItem,
                        leccmd_internal::kMinSynthSkip, kMaxSynthSkip, skip);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    return text;
}
