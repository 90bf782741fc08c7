// Long options for normalisation, voiced/unvoiced estimation, peak and transient presets, the LPC
// variant and the envelope processor's transposition handling.

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

// Lower bound of "-filterFreqLimFac": negative factors are accepted down to it.
constexpr double kMinFilterFreqLimFac = -2.0;


// The largest partial number of "-vu_repset" ranges: keeps a typo from filling the memory.
constexpr int kMaxPartial = 1 << 16;

// Builds the list of partials from single numbers and inclusive ranges: "1,3:5" gives 1, 3, 4, 5.
// The list is cleared first, so a repeated option replaces the earlier selection. Duplicates and
// the order of the text are kept.
void vuRepset(ParseState& s) {
    ParametresAnalyseur& a = s.g->analysis1;
    const char* v = s.takeValue();
    a.vuReplacePartials.clear();
    // Reads a number and moves the caller's pointer past its digits, which is what makes the loop
    // below advance. It must be called with the pointer on a digit. Partials count from 1, so 0 is
    // an error.
    auto number = [](const char*& p) {
        const int n = leccmd_numbers::leadingInt(p);
        while (isDigit(*p)) ++p;
        if (n <= 0) parseError("-vu_repset:: partial numbers need to be >=1");
        return n;
    };
    for (const char* p = v; *p;) {
        // Characters that are not digits act as separators here, so commas and spaces work alike.
        if (!isDigit(*p)) {
            ++p;
            continue;
        }
        const int first = number(p);
        if (*p == ':') {
            ++p;
            // The upper bound must follow the colon directly: "3:" and "3: 5" are both errors.
            if (!isDigit(*p)) parseError("-vu_repset::range specification error");
            const int last = number(p);
            // The limit is tested before the loop because the loop stores one entry per partial. A
            // reversed range such as "5:3" adds nothing.
            if (last > kMaxPartial) rangeErrorD(1, kMaxPartial, "-vu_repset", last);
            for (int k = first; k <= last; ++k) a.vuReplacePartials.push_back(static_cast<float>(k));
        } else {
            a.vuReplacePartials.push_back(static_cast<float>(first));
        }
    }
    // The switch is turned on only if a partial was found. A value without digits leaves an empty
    // list and the switch as it was.
    if (!a.vuReplacePartials.empty()) a.vuRepSet = 1;
}

// Each entry couples an option's spelling with a handler that fetches its own value from the
// ParseState. The "-vu_" handlers write to the first analysis only, while "-ns" and "-truelpc" set
// both analyses.
const LongOption kAnalysisOptions[] = {
    {"-ns", Match::Exact, [](ParseState& s) { s.g->analysis1.noSync = s.g->analysis2.noSync = true; }},
    {"-truelpc", Match::Exact, [](ParseState& s) { s.g->analysis1.trueLpc = s.g->analysis2.trueLpc = 1; }},
    {"-filterFreqLimFac", Match::Exact, [](ParseState& s) {
         const double x = leadingReal(s.takeValue());
         s.g->filterFreqLimFac = toFloat(x);
         // The value is echoed before the range test, so a refused factor also shows up on stderr.
         std::fprintf(stderr, ",flag.mMaxFreqDevFac_In_filterFreqLim %f\n", s.g->filterFreqLimFac);
         if (!(x >= kMinFilterFreqLimFac)) rangeErrorF("-filterFreqLimFac", kMinFilterFreqLimFac, 1e10, x);
     }},
    {"-keepUV", Match::Exact, [](ParseState& s) {
         const char* v = s.takeValueNoDash();
         ParametresAnalyseur& a = s.g->analysis1;
         // The letters can be combined in either case and order: "td" switches on both flags.
         // Flags are only ever set here, so a second "-keepUV" adds to the first.
         for (const char* p = v; *p; ++p) {
             if (*p == 't' || *p == 'T') a.keepUvTransposition = true;
             else if (*p == 'd' || *p == 'D') a.keepUvDilation = true;
             else parameterMissing("-keepUV");
         }
     }},
    {"-vu_nument", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeNumericText());
         if (!(v >= 2 && v <= 44000)) rangeErrorF("-vu_nument", 2, 44000, v);
         s.g->analysis1.vuNBand = toFloat(v);
     }},
    {"-vu_f0lim", Match::Exact, [](ParseState& s) {
         const char* v = s.takeNumericText();
         ParametresAnalyseur& a = s.g->analysis1;
         // Both limits are kept as text and not converted here. "100,200" fills both fields;
         // without a comma vuF0Limit2 keeps its earlier value.
         if (const char* comma = std::strchr(v, ',')) {
             a.vuF0Limit.assign(v, static_cast<std::size_t>(comma - v));
             a.vuF0Limit2 = comma + 1;
         } else {
             a.vuF0Limit = v;
         }
     }},
    {"-vu_fac", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeNumericText());
         if (!(v >= 0 && v <= 40000)) rangeErrorF("-vu_fac", 0, 40000, v);
         s.g->analysis1.vuFinalFactor = toFloat(v);
     }},
    {"-vu_dem", Match::Exact, [](ParseState& s) {
         const int n = leadingInt(s.takeNumericText());
         if (n < 0 || n > 11) rangeErrorD(0, 11, "-vu_dem", n);
         // Within 0 to 11 the bit of value 4 is set in 4, 5, 6 and 7, so the accepted values are 0
         // to 3 and 8 to 11.
         if (n & 4) {
             std::string text;
             CreateMessageString(text, "invalid parameter bit %d set in %s %d\n", 4, "-vu_dem", n);
             parseError(text);
         }
         s.g->analysis1.vuDemod = n;
     }},
    {"-vu_errlev", Match::Exact, [](ParseState& s) { s.g->analysis1.vuErrLev = s.takeValue(); }},
    {"-vu_rth", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeNumericText());
         if (!(v >= 0 && v <= 1)) rangeErrorF("-vu_rth", 0, 1, v);
         s.g->analysis1.vuRth = toFloat(v);
     }},
    {"-vu_fr", Match::Exact, [](ParseState& s) {
         const char* v = s.takeNumericText();
         ParametresAnalyseur& a = s.g->analysis1;
         const float low = toFloat(leadingReal(v));
         a.vuRthPar1 = low;
         // Without a comma the upper value stays as it was, and the next line then compares the
         // new lower value with that old one.
         if (const char* comma = std::strchr(v, ',')) a.vuRthPar2 = toFloat(leadingReal(comma + 1));
         // Keeps the upper value above the lower one. With an upper value of 4000, a lower value
         // of 5000 exceeds 3960, so the upper becomes the larger of 4040 and 5050, that is 5050.
         // The pair "3000,4000" passes unchanged.
         if (low > 0.99f * a.vuRthPar2) a.vuRthPar2 = std::max(1.01f * a.vuRthPar2, 1.01f * low);
     }},
    {"-vu_repset", Match::Exact, vuRepset},
    {"-vu_rep", Match::Exact, [](ParseState& s) {
         // The option is given in decibels and stored as a linear amplitude factor: 20 becomes 10,
         // and 0 becomes 1.
         const double gain = std::pow(10.0, leadingReal(s.takeNumericText()) / 20.0);
         s.g->analysis1.vuReplaceGain = toFloat(gain);
         // Only a real boost switches the replacement on. At 0 dB or below the gain is stored, but
         // the switch keeps whatever an earlier option gave it.
         if (gain > 1) s.g->analysis1.vuRepSet = 1;
     }},
    {"-pd_minmax", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeNumericText());
         // There is no upper limit; HUGE_VAL only fills that place in the error message.
         if (!(v >= 1)) rangeErrorF("-pd_minmax", 1, HUGE_VAL, v);
         s.g->analysis1.minMaxFactor = toFloat(v);
     }},
    {"-td_psa", Match::Exact, [](ParseState& s) {
         // A preset over several fields. It shares minMaxFactor with "-pd_minmax", so whichever of
         // the two options is handled last decides its value.
         ParametresAnalyseur& a = s.g->analysis1;
         a.tdInt = 0;
         a.tdHoff = 0.0f;
         a.minMaxFactor = 1.5f;
     }},
    {"-tr_filt", Match::Exact, [](ParseState& s) { s.g->analysis1.trFilt = toFloat(leadingReal(s.takeValue())); }},
    {"-tr_vure", Match::Exact, [](ParseState& s) {
         const char* v = s.takeValue();
         ParametresAnalyseur& a = s.g->analysis1;
         a.trVure[0] = toFloat(leadingReal(v));
         // A single number changes only the first element; the second keeps its value.
         if (const char* comma = std::strchr(v, ',')) a.trVure[1] = toFloat(leadingReal(comma + 1));
     }},
    {"-envtr", Match::Exact, [](ParseState& s) {
         const char* v = s.takeValue();
         const std::size_t n = std::strlen(v);
         ParametresAnalyseur& a = s.g->analysis1;
         a.envTrValue = toFloat(leadingReal(v));
         // The flag records whether the number carries the unit: "500Hz" stores 500 with the flag
         // set, "500" stores 500 with it clear. At least one character must precede the unit, and
         // both letters may be in either case.
         a.envTr = n >= 3 && (v[n - 2] == 'H' || v[n - 2] == 'h') && (v[n - 1] == 'Z' || v[n - 1] == 'z');
     }},
    {"-envpl", Match::Exact, [](ParseState& s) {
         const char* v = s.peek();
         // The next word is examined before it is consumed, so it must start with a digit or a
         // colon. Accepted forms include "1", "1::0" and "::1".
         if (!v || !(isDigit(v[0]) || v[0] == ':')) parameterMissing("-envpl");
         ++s.index;
         // A value starting with a colon clears the first record's switch; it does not leave it
         // alone. The second record changes only if "::" is present.
         s.g->analysis1.envPl = v[0] != ':' && leadingInt(v) != 0;
         if (const char* sep = std::strstr(v, "::")) s.g->analysis2.envPl = leadingInt(sep + 2) != 0;
     }},
    {"-envwarp", Match::Exact, [](ParseState& s) {
         const char* v = s.takeValue();
         // Without "::" only the first analysis is set and the second keeps its text. "::x" gives
         // the second analysis "x" and empties the first.
         if (const char* sep = std::strstr(v, "::")) {
             s.g->analysis1.envWarp.assign(v, static_cast<std::size_t>(sep - v));
             s.g->analysis2.envWarp = sep + 2;
         } else {
             s.g->analysis1.envWarp = v;
         }
     }},
};

}  // namespace

std::span<const LongOption> analysisOptions() { return kAnalysisOptions; }

}  // namespace leccmd_internal
