// Requests of the processing modules: filters, the mixer and its parameters, a time-domain
// effect, time dilation, sample-rate conversion and resynthesis.

#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "modules/module_codes.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingReal;

namespace leccmd_internal {

namespace {

// In mixer this kind stores its file in upperXFile, the same field that "-X" fills with a file
// name, so the later of the two options wins.
constexpr int kMixerAdd = 769;

// A number: a digit first, or "-" or "." before a digit; "-.5" is a number too.
bool isNumberForm(const char* v) {
    auto digit = [](char c) { return c >= '0' && c <= '9'; };
    // The tests run left to right and stop at the first mismatch, so a lone "-" or an empty text
    // is never read beyond its terminator. "+5" and "-name" are not numbers here and end up as
    // file names.
    return digit(v[0]) || ((v[0] == '-' || v[0] == '.') && digit(v[1])) ||
           (v[0] == '-' && v[1] == '.' && digit(v[2]));
}

// Each use adds one entry to the list, so repeated filters keep their command-line order. The type
// is checked against module family 2 before the entry is created, and the file name is filled in
// from the next word.
void filter(ParseState& s, std::vector<ParametresFiltre>& list, const char* needKey) {
    const char* w = s.word();
    const char* type = w + 2;
    if (moduleFamily(chainetocode(type)) != 2) unknownFlag(w);
    ParametresFiltre f;
    f.typeText = type;
    list.push_back(std::move(f));
    const char* next = s.peek();
    ++s.index;
    // A leading dash normally means that the file name was forgotten and another option follows.
    // "fshift" is exempt, so "-Ffshift -200" stores "-200" as its argument.
    if (!next || (next[0] == '-' && std::strcmp(type, "fshift") != 0))
        MessageDie("\n*** ERROR: %s\n", LookupMessage(needKey));
    list.back().fileName = next;
}

// The mixer must belong to module family 3. Its file is optional, and only the add and cross kinds
// accept one; a file after another mixer is an error.
void mixer(ParseState& s) {
    Globals& g = *s.g;
    const char* name = s.word() + 2;
    g.mixRequested = true;
    g.params.mixerName = name;
    g.params.mixerKind = chainetocode(name);
    if (moduleFamily(g.params.mixerKind) != 3) {
        std::string text;
        CreateMessageString(text, LookupMessage("leccmd:unknow_mixer"), name);
        parseError(text);
    }
    // A word is taken as the mixer's file only if another word comes after it. The last word of
    // the command line is thus left for its own use, and a word with a dash is left as the next
    // option.
    if (s.index >= s.argc - 2 || s.argv[s.index + 1][0] == '-') return;
    const char* file = s.argv[++s.index];
    if (g.params.mixerKind == kMixerAdd) g.params.upperXFile = file;
    else if (g.params.mixerKind == kMixerCross) g.params.crossFile = file;
    else {
        std::string text;
        CreateMessageString(text, LookupMessage("leccmd:mixaddfromfile"), file);
        parseError(text);
    }
    // This is reached only when a file was accepted, so a mixer given without one leaves the flag
    // as it was.
    g.mixFileGiven = 1;
}

// Only one of the two targets is written, and the other keeps its earlier value. The file pointer
// refers to the text inside the option word, not to a copy, so that text must outlive it.
void numberOrFile(ParseState& s, double& value, const char*& file) {
    const char* v = s.word() + 2;
    // The value passes through single precision before it is stored in the double, so 0.1 is kept
    // as the nearest float and not as the nearest double.
    if (isNumberForm(v)) value = static_cast<float>(leccmd_numbers::toFloat(leadingReal(v)));
    else file = v;
}

void effect(ParseState& s) {
    Globals& g = *s.g;
    const char* name = s.word() + 2;
    // This check lets every branch below read one following word without testing again. The second
    // word of tremolo is optional and has its own check.
    if (s.isLast()) parameterMissing(s.word());
    g.ampModOn = 1;
    g.params.ampModName = name;
    if (std::strcmp(name, "tremolo") == 0) {
        g.params.tremoloType = ampliChaineToType(s.argv[++s.index]);
        g.effectFileGiven = 1;
        // The word after the tremolo type is taken whatever it starts with, even a dash. When the
        // type was the last word, the argument becomes null.
        g.params.ampModArg = s.isLast() ? nullptr : s.argv[s.index + 1];
        if (!s.isLast()) ++s.index;
    } else if (std::strcmp(name, "gain") == 0) {
        const char* v = s.argv[++s.index];
        // A number such as "-.5" goes to gainValue and leaves effectFileGiven alone. Anything else
        // is kept as the effect's argument and raises that flag.
        if (isNumberForm(v)) {
            g.params.gainValue = leccmd_numbers::toFloat(leadingReal(v));
        } else {
            g.params.ampModArg = v;
            g.effectFileGiven = 1;
        }
    } else if (std::strcmp(name, "filter") == 0) {
        g.effectFileGiven = 1;
        g.params.ampModArg = s.argv[++s.index];
    }
}

}  // namespace

// The return value tells only whether the letter belongs here. Bad values are reported by the
// handlers themselves, and false leaves the word for another group of options.
bool processingLetterOption(ParseState& s, char letter) {
    Globals& g = *s.g;
    const char* w = s.word();
    switch (letter) {
        case 'F': filter(s, g.filters1, "leccmd:needfilterfile1"); return true;
        case 'f': filter(s, g.filters2, "leccmd:needfilterfile2"); return true;
        case 'G': mixer(s); return true;
        case 'X': numberOrFile(s, g.params.upperXValue, g.params.upperXFile); return true;
        case 'x': numberOrFile(s, g.params.xValue, g.params.addArgLower); return true;
        case 'Y': numberOrFile(s, g.params.upperYValue, g.params.addArgY); return true;
        case 'y': numberOrFile(s, g.params.yValue, g.params.addArgYLower); return true;
        case 'q': numberOrFile(s, g.params.qValue, g.params.qFile); return true;
        case 'g': effect(s); return true;
        case 'D':
            g.params.transform = 1;
            s.dilationGiven = true;
            fileornumber(w + 2, 'D', &g);
            return true;
        case 'H': {
            const char* v = w + 2;
            // The missing-value text is a format that names the option, as everywhere else.
            if (*v == '\0') parameterMissing(w);
            // Unlike the X, x, Y, y and q options, the rate has no file form, so text that is not
            // numeric is reported as an unknown flag before the resampling switches are set.
            if (!leccmd_numbers::isNumericText(v)) unknownFlag(w);
            g.resampleOn = true;
            g.resampleRequested = true;
            g.params.resampleRate = leadingReal(v);
            return true;
        }
        case 'Z':
            // The option stands alone: any text after "-Z" makes it an unknown flag.
            if (w[2] != '\0') unknownFlag(w);
            g.synthesisOn = 1;
            return true;
        default: return false;
    }
}

}  // namespace leccmd_internal
