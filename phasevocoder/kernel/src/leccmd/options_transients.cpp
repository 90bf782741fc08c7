// Transient-detection options ("-td_..."): they configure the first analysis, "-td_beatpos" both.

#include <cmath>
#include <cstring>

#include "analysis/erf.h"
#include "leccmd/leccmd_internal.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

// For a normal variable the chance of staying within g standard deviations is erf(g / sqrt(2)), so
// this factor turns an erf argument into such a g and back.
constexpr float kSqrt2 = 1.4142135f;

// A float value stored first, then tested against [low, high].
void rangedFloat(ParseState& s, float ParametresAnalyseur::*field, double low, double high) {
    // The option's name is fetched before its value is taken, so that the range error can still
    // name the option.
    const char* option = s.word();
    const double v = leadingReal(s.takeValue());
    s.g->analysis1.*field = toFloat(v);
    // Both bounds are accepted. The test runs on the double and not on the stored float, so
    // 20.0000001 against a bound of 20 is reported although the float rounds to exactly 20.
    // Written as a negation, it would also catch a value that is not a number.
    if (!(v >= low && v <= high)) rangeErrorF(option, low, high, v);
}

void text(ParseState& s, std::string ParametresAnalyseur::*field) { s.g->analysis1.*field = s.takeValue(); }

// Splits "file,x,y,n" in place: x goes to entry 1, y to entry 2 and the integer n to entry 0,
// while the file name stays behind. "beats.txt,0.1,0.2,3" leaves "beats.txt" and the entries 3,
// 0.1, 0.2. Items left out at the end keep the values their entries already had.
void beatPosItems(ParametresAnalyseur& a) {
    std::string& t = a.transParamFile;
    const std::size_t q = t.find(',');
    if (q == std::string::npos) return;
    const char* item2 = t.c_str() + q + 1;
    a.tdBeatPosValues[1] = toFloat(leadingReal(item2));
    if (const char* c2 = std::strchr(item2, ',')) {
        a.tdBeatPosValues[2] = toFloat(leadingReal(c2 + 1));
        if (const char* c3 = std::strchr(c2 + 1, ','))
            a.tdBeatPosValues[0] = static_cast<float>(leadingInt(c3 + 1));
    }
    // The cut has to come last, because item2, c2 and c3 point into this same string and the
    // numbers behind the first comma are read through them.
    t.resize(q);
}

// The first "::" separates the text for the two analyses, and each half may carry its own comma
// items. Without "::" the second analysis is left untouched.
void beatPos(ParseState& s) {
    Globals& g = *s.g;
    g.analysis1.transParamFile = s.takeValue();
    const std::size_t p = g.analysis1.transParamFile.find("::");
    if (p != std::string::npos) {
        // The second half is copied out before the next line cuts it off the first.
        g.analysis2.transParamFile = g.analysis1.transParamFile.substr(p + 2);
        g.analysis1.transParamFile.resize(p);
        beatPosItems(g.analysis2);
    }
    beatPosItems(g.analysis1);
}

// Reads "low,high". Without a comma the high edge keeps its earlier value, and the check below
// still uses it.
void band(ParseState& s) {
    ParametresAnalyseur& a = s.g->analysis1;
    const char* v = s.takeValue();
    a.tdBand[0] = toFloat(leadingReal(v));
    if (const char* comma = std::strchr(v, ',')) a.tdBand[1] = toFloat(leadingReal(comma + 1));
    // A high edge of zero or less switches the order test off: "500,200" is reported, "500,0"
    // passes.
    if (a.tdBand[0] < 0 || a.tdBand[0] > 100000 || (a.tdBand[1] > 0 && a.tdBand[0] > a.tdBand[1])) {
        std::string msg;
        CreateMessageString(msg, LookupMessage("leccmd:parameter_tdband"), static_cast<double>(a.tdBand[0]),
                            static_cast<double>(a.tdBand[1]));
        parseError(msg);
    }
}

// The items are positional, and the first missing comma ends the list, leaving the later fields as
// they were. An empty item is different: it reads as 0, so "8,,2" sets the bandwidth factor to 0
// and the threshold to 2.
void harmonicBands(ParseState& s) {
    ParametresAnalyseur& a = s.g->analysis1;
    const char* item = s.takeValue();
    a.harmTrBandsNumParts = leadingInt(item);
    // The cast turns a negative count into a huge one (-1 becomes 4294967295), so one comparison
    // covers both ends of 0 to 100.
    if (static_cast<unsigned>(a.harmTrBandsNumParts) > 100) rangeErrorD(0, 100, " -td_harmbd::1 ", a.harmTrBandsNumParts);
    // The null entry holds the place of the fourth item, which is an integer and cannot be reached
    // through a float pointer.
    float* floats[] = {&a.harmTrBandsBw, &a.harmTrThreshFac, nullptr, &a.harmTrCoverLimit, &a.tdExtra};
    for (float* field : floats) {
        item = std::strchr(item, ',');
        if (!item) break;
        ++item;
        if (field) *field = toFloat(leadingReal(item));
        else a.harmCoverCrit = leadingInt(item);
    }
    // The checks run after the whole list is stored, so a field the user left out is tested with
    // the value it had before.
    if (!(a.harmTrBandsBw >= 0 && a.harmTrBandsBw <= 10)) rangeErrorF(" td_harmbd:2 bwfac", 0, 10, a.harmTrBandsBw);
    // Zero or a negative threshold is accepted as well as 1 to 20; only the gap between 0 and 1,
    // such as 0.5, and values above 20 are reported.
    if (!(a.harmTrThreshFac <= 0 || (a.harmTrThreshFac >= 1 && a.harmTrThreshFac <= 20)))
        rangeErrorF(" -td_harmbd:3 thresh ", -1, 20, a.harmTrThreshFac);
    if (static_cast<unsigned>(a.harmCoverCrit) >= 2) rangeErrorD(0, 1, " -td_harmbd:4 criterion ", a.harmCoverCrit);
    if (!(a.harmTrCoverLimit >= 0 && a.harmTrCoverLimit < 1))
        rangeErrorF(" -td_harmbd:5 coverage ", 0, 1, a.harmTrCoverLimit);
    // Only a lower limit applies here; HUGE_VAL fills the place of the upper one in the message.
    if (!(a.tdExtra >= 0)) rangeErrorF(" -td_harmbd:6 integration ", 0, HUGE_VAL, a.tdExtra);
}

// Sets the same field as "-td_G", but from a probability, so the later of the two options wins.
// For 0.95, erfinv gives about 1.386, and times sqrt(2) that is about 1.96.
void confidence(ParseState& s) {
    const float c = toFloat(leadingReal(s.takeValue()));
    const float g = f_erfinv(c) * kSqrt2;
    s.g->analysis1.tdG = g;
    // The limits hold for g, but the user typed a confidence, so the message converts them back:
    // 7.0710678 is 10 / sqrt(2), the erf argument that belongs to g = 10.
    if (!(g > 0 && g < 10))
        rangeErrorF("-td_conf", f_erf(0.0f), f_erf(7.0710678f), f_erf(g / kSqrt2));
}

const LongOption kTransientOptions[] = {
    {"-td_ampfac", Match::Exact, [](ParseState& s) { text(s, &ParametresAnalyseur::tdAmpFac); }},
    {"-td_evexp", Match::Exact, [](ParseState& s) { s.g->analysis1.tdEvalExp = toFloat(leadingReal(s.takeValue())); }},
    {"-td_maxkeep", Match::Exact, [](ParseState& s) { s.g->analysis1.tdMaxKeep = leadingReal(s.takeValue()); }},
    {"-td_evstre", Match::Exact, [](ParseState& s) {
         const int n = leadingInt(s.takeValue());
         s.g->analysis1.trEvalStrength = n;
         // The value is a set of bits with two exclusive groups: bits 1 and 2 may not both be set,
         // nor bits 8 and 16. So 3 and 24 are reported, while 18 (16 + 2) and 50 (32 + 16 + 2)
         // pass.
         if (static_cast<unsigned>(n) > 50 || (n & 3) == 3 || (n & 24) == 24) rangeErrorD(0, 50, "-td_evstre", n);
     }},
    {"-td_hoff", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::tdHoff, -20, 20); }},
    {"-td_forcerelax", Match::Exact, [](ParseState& s) { s.g->analysis1.tdForceRelax = true; }},
    {"-td_minren", Match::Exact, [](ParseState& s) { text(s, &ParametresAnalyseur::tdMinRen); }},
    {"-td_beatpos", Match::Exact, beatPos},
    {"-td_ksc", Match::ExactNul, [](ParseState& s) { s.g->analysis1.tdKsc = leadingInt(s.takeValue()) != 0; }},
    {"-td_durfac", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::tdDurFactor, 0, 2); }},
    {"-td_minoff", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::tdMinOffset, 0, 100); }},
    {"-td_act", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::tdAct, 0, 20); }},
    {"-td_his", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::tdHistFactor, -1, 20); }},
    {"-td_relaxto", Match::Exact, [](ParseState& s) { text(s, &ParametresAnalyseur::tdRelaxTo); }},
    {"-td_relax", Match::Exact, [](ParseState& s) { text(s, &ParametresAnalyseur::tdRelax); }},
    {"-td_mina", Match::Exact, [](ParseState& s) { text(s, &ParametresAnalyseur::tdMinA); }},
    {"-td_nosync", Match::Exact, [](ParseState& s) { s.g->analysis1.tdNoSync = true; }},
    {"-td_band", Match::Exact, band},
    {"-td_G", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeValue());
         s.g->analysis1.tdG = toFloat(v);
         // Both ends are excluded, unlike in rangedFloat, so 0 and 10 themselves are reported.
         if (!(v > 0 && v < 10)) rangeErrorF("-td_G", 0, 10, v);
     }},
    {"-td_int", Match::Exact, [](ParseState& s) { s.g->analysis1.tdInt = leadingInt(s.takeValue()); }},
    {"-td_harmbd", Match::Exact, harmonicBands},
    {"-td_conf", Match::Exact, confidence},
    {"-td_nument", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::tdNumEnt, 2, 44000); }},
    {"-td_thresh", Match::Exact, [](ParseState& s) { rangedFloat(s, &ParametresAnalyseur::trThreshFac, 1, 10); }},
    {"-td_declick", Match::Exact, [](ParseState& s) { s.g->analysis1.trClickLen = toFloat(leadingReal(s.takeValue())); }},
};

}  // namespace

// The span refers to a static array, so it stays valid while the program runs.
std::span<const LongOption> transientOptions() { return kTransientOptions; }

}  // namespace leccmd_internal
