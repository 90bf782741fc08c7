// Options of the envelope estimation and the glottal-source model. Most address both analyses in
// one value: the part after "::" belongs to the second input.

#include <cstring>
#include <string>

#include "leccmd/leccmd_internal.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

using Items = std::initializer_list<std::string ParametresAnalyseur::*>;

// Splits the value over both records ("::") and each record's text over its items (",");
// with a flag, the text after the last item's first "," is the flag.
void splitValue(Globals& g, const char* value, Items items, bool ParametresAnalyseur::*flag = nullptr) {
    // The first item temporarily holds the whole value and is then cut down in place. With three
    // items, "1,2,3::4" gives the first record 1, 2 and 3, and the second record 4 in its first
    // item; the second record's other items keep their values.
    const auto first = *items.begin();
    ParametresAnalyseur* records[2] = {&g.analysis1, &g.analysis2};
    g.analysis1.*first = value;
    bool second = false;
    const std::size_t p = (g.analysis1.*first).find("::");
    if (p != std::string::npos) {
        // The second record's part must be copied out before the resize below cuts it off.
        g.analysis2.*first = (g.analysis1.*first).substr(p + 2);
        (g.analysis1.*first).resize(p);
        second = true;
    }
    // Without "::" the second record is left entirely alone, its flag included.
    for (int r = 0; r < (second ? 2 : 1); ++r) {
        ParametresAnalyseur& a = *records[r];
        auto it = items.begin();
        for (;;) {
            // In each round the current item holds all the text still to be split. It is cut at
            // its first comma and the rest moves on to the next item; the loop ends when no comma
            // is left.
            std::string& item = a.**it;
            const std::size_t comma = item.find(',');
            if (comma == std::string::npos) break;
            std::string rest = item.substr(comma + 1);
            item.resize(comma);
            // A comma after the last item introduces the flag: with three items, "a,b,c,1" sets it
            // to true. Without such a comma the flag keeps its value, and callers that pass no
            // flag have the extra text dropped.
            if (++it == items.end()) {
                if (flag) a.*flag = leadingInt(rest.c_str()) != 0;
                break;
            }
            a.**it = std::move(rest);
        }
    }
}

// "-envscal" and "-envscal-no": the value (plain name in the missing-value error).
const char* envScaleValue(ParseState& s) {
    // Unlike the handler of "-envp", this takes the next word whatever it looks like, so a value
    // may begin with a dash. The test keeps the increment inside argv.
    if (s.isLast()) parameterMissing("-envscal");
    return s.argv[++s.index];
}

// The part of the word after "-envscal" picks the mode, and the next word supplies the scale
// texts. The table matches this option by prefix, so unknown suffixes are refused here.
void envScale(ParseState& s) {
    Globals& g = *s.g;
    const char* suffix = s.word() + 8;
    int mode = 0;
    if (*suffix == '\0' || std::strcmp(suffix, "-pw") == 0) mode = 0;
    else if (std::strcmp(suffix, "-ml") == 0) mode = 2;
    else if (std::strcmp(suffix, "-en") == 0) mode = 1;
    else if (std::strncmp(suffix, "-dl", 3) == 0) {
        mode = 3;
        // The number may be attached after a comma: "-envscal-dl,500" gives 500, while
        // "-envscal-dl" alone gives 700.
        g.analysis1.envScaleDl = suffix[3] == ',' ? toFloat(leadingReal(suffix + 4)) : 700.0f;
        g.analysis2.envScaleDl = g.analysis1.envScaleDl;
    } else {
        unknownFlag(s.word());
    }
    // The mode applies to both analyses, even when the value has no "::" and so addresses only the
    // first.
    g.analysis1.envScaleMode = g.analysis2.envScaleMode = mode;
    splitValue(g, envScaleValue(s), {&ParametresAnalyseur::envScale, &ParametresAnalyseur::envScale2});
    // The two marks exclude each other. The "-envscal-no" handler sets them the other way round,
    // so the last option given wins.
    s.envScaleGiven = true;
    s.envScaleNoGiven = false;
}

// "-envp" with an optional 0/1 value per record.
void envPhase(ParseState& s) {
    Globals& g = *s.g;
    const char* v = s.peek();
    // The tests go character by character and stop at the first mismatch, so a short word is not
    // read beyond its terminator. The whole word must fit one of the forms; "10" does not and is
    // left for the next option.
    auto bit = [](char c) { return c == '0' || c == '1'; };
    if (v && bit(v[0]) && (v[1] == '\0' || (v[1] == ':' && v[2] == ':' && v[3] == '\0'))) {
        g.analysis1.envP = v[0] == '1';
        s.envpGiven1 = true;
    } else if (v && bit(v[0]) && v[1] == ':' && v[2] == ':' && bit(v[3]) && v[4] == '\0') {
        g.analysis1.envP = v[0] == '1';
        g.analysis2.envP = v[3] == '1';
        s.envpGiven1 = s.envpGiven2 = true;
    } else if (v && v[0] == ':' && v[1] == ':' && bit(v[2]) && v[3] == '\0') {
        g.analysis2.envP = v[2] == '1';
        // "::1" marks the first record as given too, although its value is not changed.
        s.envpGiven1 = s.envpGiven2 = true;
    } else {
        g.analysis1.envP = g.analysis2.envP = true;
        s.envpGiven1 = s.envpGiven2 = true;
        // No value was recognised, so both records are switched on. Leaving here skips the
        // increment below, and the following word is parsed as an option of its own.
        return;
    }
    ++s.index;
}

// "-envscal-no" has its own exact entry ahead of the "-envscal" prefix entry; envScale itself
// would refuse the suffix "-no".
const LongOption kEnvelopeOptions[] = {
    {"-envglmrk", Match::Exact, [](ParseState& s) {
         s.g->analysis1.gciEstimation = s.g->analysis2.gciEstimation = leadingInt(s.takeValue()) != 0;
     }},
    {"-envglnew", Match::Exact, [](ParseState& s) {
         splitValue(*s.g, s.takeValue(), {&ParametresAnalyseur::glottalNewParam1, &ParametresAnalyseur::glottalNewParam2,
                                          &ParametresAnalyseur::glottalNewParam3});
     }},
    {"-envrd_par", Match::Exact, [](ParseState& s) { s.g->analysis1.rdEstimationParams = s.takeValue(); }},
    {"-envrdnew", Match::Exact, [](ParseState& s) { splitValue(*s.g, s.takeValue(), {&ParametresAnalyseur::glottalRdNew}); }},
    {"-envrd", Match::Exact, [](ParseState& s) {
         splitValue(*s.g, s.takeValue(), {&ParametresAnalyseur::glottisRd}, &ParametresAnalyseur::glottalFlag);
     }},
    {"-envgl", Match::Exact, [](ParseState& s) {
         splitValue(*s.g, s.takeValue(), {&ParametresAnalyseur::glottalParam1, &ParametresAnalyseur::glottalParam2,
                                          &ParametresAnalyseur::glottalParam3}, &ParametresAnalyseur::glottalFlag);
     }},
    {"-envmo", Match::Exact, [](ParseState& s) {
         const char* v = s.takeValue();
         const char* sep = std::strstr(v, "::");
         // A plain value sets both analyses here, whereas splitValue would set only the first.
         // "::2" changes only the second.
         if (!sep) {
             s.g->analysis1.trueEnvMode = s.g->analysis2.trueEnvMode = leadingInt(v);
             return;
         }
         s.g->analysis2.trueEnvMode = leadingInt(sep + 2);
         if (sep > v) s.g->analysis1.trueEnvMode = leadingInt(v);
     }},
    {"-envf0sc", Match::Exact, [](ParseState& s) {
         const double v = leadingReal(s.takeValue());
         s.g->analysis1.envF0Scale = toFloat(v);
         if (!(v >= 0 && v <= 2)) rangeErrorF("-envf0sc", 0.0, 2.0, v);
     }},
    {"-envscal-no", Match::Exact, [](ParseState& s) {
         // Fills the same two text fields as "-envscal" but leaves envScaleMode untouched.
         splitValue(*s.g, envScaleValue(s), {&ParametresAnalyseur::envScale, &ParametresAnalyseur::envScale2});
         s.envScaleNoGiven = true;
         s.envScaleGiven = false;
     }},
    {"-envscal", Match::Prefix, envScale},
    {"-envp", Match::Exact, envPhase},
};

}  // namespace

std::span<const LongOption> envelopeOptions() { return kEnvelopeOptions; }

}  // namespace leccmd_internal
