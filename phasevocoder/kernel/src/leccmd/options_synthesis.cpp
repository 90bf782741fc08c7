// Voicing, phase-synchronisation, cross-synthesis, synthesis and averaging options.

#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

// The largest exponent of "-vu_peakst": 2^30 is the largest power of two of a 32-bit integer.
constexpr int kMaxPeakStExponent = 30;

// The value has three fields separated by slashes, and an empty one keeps its present setting.
// "4/2.5/3" gives 4 slopes, a maximum slope of 2.5 and a length factor of 8, while "//3" changes
// only the factor.
void peakSlopes(ParseState& s) {
    ParametresAnalyseur& a = s.g->analysis1;
    const char* v = s.takeValue();
    if (v[0] != '/') a.vuPeakSlNumSlopes = leadingInt(v);
    const char* slash = std::strchr(v, '/');
    if (!slash) return;
    if (slash[1] != '/') a.vuPeakSlMaxSlope = leadingReal(slash + 1);
    // The search starts after the first slash, so it finds the second one even when the middle
    // field is empty, as in "4//3".
    if (const char* second = std::strchr(slash + 1, '/')) {
        int k = leadingInt(second + 1);
        // Negative exponents count as 0 and give a factor of 1. The limits must be applied before
        // the shift, because shifting by a negative count or by the full width of the type is
        // undefined.
        if (k < 0) k = 0;
        if (k > kMaxPeakStExponent) rangeErrorD(0, kMaxPeakStExponent, "-vu_peakst", k);
        a.vuPeakSlLenFactor = 1 << k;
    }
}

void crossPs(ParseState& s) {
    // The option word is kept before the index moves on, so the range error can name the spelling
    // that was used, "-ps_cross" or "-cross_ps". Afterwards the current word is the value.
    const char* option = s.word();
    if (s.isLast()) parameterMissing("-ps_cross");
    const double v = leadingReal(s.argv[++s.index]);
    s.g->params.crossPs = toFloat(v);
    // Writing the test as a negated range also catches a NaN, for which every comparison is false.
    if (!(v >= 0 && v <= 0.5)) rangeErrorF(option, 0, 0.5, v);
}

// "-icps 800,1,3" sets the frequency to 800 and adds channels 0 and 2. Without a number after it,
// the frequency is 1200 and no channel is added, since the option word that is then searched
// contains no comma.
void icps(ParseState& s) {
    Parametres& p = s.g->params;
    const char* next = s.peek();
    const char* current = s.word();
    if (next && next[0] >= '0' && next[0] <= '9') {
        current = s.argv[++s.index];
        p.icpsFrequency = leadingReal(current);
        // Only the upper limit needs a test, because the branch is entered with a leading digit
        // and so a minus sign cannot occur.
        if (!(p.icpsFrequency <= 10000)) rangeErrorF("-icps", 0, 10000, p.icpsFrequency);
    } else {
        p.icpsFrequency = 1200.0;
    }
    // Only the channels of this use are made zero-based: an earlier use's are already.
    const std::size_t first = p.icpsChannels.size();
    for (const char* c = std::strchr(current, ','); c; c = std::strchr(c + 1, ',')) {
        const int channel = leadingInt(c + 1);
        p.icpsChannels.push_back(channel);
        // The check runs while the numbers are still as typed, counted from 1, so the message
        // shows the user's own value. Zero is refused because it would become -1 below.
        if (channel < 1) {
            std::string text;
            CreateMessageString(text, LookupMessage("leccmd:parameterrangei"), 1, 10000, "-icps channel list", channel);
            parseError(text);
        }
    }
    for (std::size_t i = first; i < p.icpsChannels.size(); ++i) --p.icpsChannels[i];
}

// Short handlers are written in place and the longer ones are named functions. "-ps_cross" and
// "-cross_ps" lead to the same one and behave alike.
const LongOption kSynthesisOptions[] = {
    {"-vu_remix", Match::Exact, [](ParseState& s) { s.g->analysis1.vuRemix = s.takeValue(); }},
    {"-vu_res", Match::Exact, [](ParseState& s) { s.g->analysis1.vuRes = leadingInt(s.takeValue()) != 0; }},
    {"-vu_peakst", Match::Exact, peakSlopes},
    {"-ps_fac", Match::Exact, [](ParseState& s) {
         const float v = toFloat(leadingReal(s.takeValue()));
         s.g->analysis1.psFactor = v;
         // The limit 0.9 is compared in double precision. The nearest float to 0.9 lies slightly
         // below it, so a typed 0.9 is accepted.
         if (!(v >= 0 && static_cast<double>(v) <= 0.9)) rangeErrorF("-ps_fac", 0, 0.9, v);
     }},
    {"-cross_ps", Match::Exact, crossPs},
    {"-ps_cross", Match::Exact, crossPs},
    {"-cross_exp", Match::Exact, [](ParseState& s) { s.g->params.crossExp = s.takeValue(); }},
    {"-icps", Match::Exact, icps},
    {"-syntr", Match::Exact, [](ParseState& s) { s.g->analysis1.synTrans = true; }},
    {"-synsub", Match::Exact, [](ParseState& s) {
         const int n = leadingInt(s.takeValue());
         s.g->params.synthSubdivision = n;
         // The cast folds both limits into one comparison: -1 becomes a very large unsigned number
         // and is refused along with everything above 100.
         if (static_cast<unsigned>(n) > 100) rangeErrorD(0, 100, "-synsub", n);
     }},
    {"-avsfac", Match::Exact, [](ParseState& s) { s.avSFacArg = s.takeValue(); }},
    {"-avalpha", Match::Exact, [](ParseState& s) { s.avAlphaArg = s.takeValue(); }},
    {"-avbeta", Match::Exact, [](ParseState& s) { s.avBetaArg = s.takeValue(); }},
    {"-avrelax", Match::Exact, [](ParseState& s) { s.avRelaxArg = s.takeValue(); }},
    {"-avdet", Match::Exact, [](ParseState& s) { s.avDetArg = s.takeValue(); }},
    {"-avgamma", Match::Exact, [](ParseState& s) {
         // This averaging parameter is turned into a number at once and must be 1 or 2. The other
         // averaging options above only keep their text.
         s.avGammaArg = leadingInt(s.takeValue());
         if (s.avGammaArg < 1 || s.avGammaArg > 2) rangeErrorD(1, 2, "-avgamma", s.avGammaArg);
     }},
};

}  // namespace

// As with the run options, the returned span views a static table and does not own it.
std::span<const LongOption> synthesisOptions() { return kSynthesisOptions; }

}  // namespace leccmd_internal
