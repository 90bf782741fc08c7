// The analysis requests ("-A", "-a"), the data output ("-O" with a letter) and the envelope-order
// options of the two analyses.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "modules/module_codes.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;
using leccmd_numbers::toFloat;

namespace leccmd_internal {

namespace {

// These are the two values fftEnvelope writes to envType. A number ending in a digit, "l" or "L"
// gives kEnvLpc, and a leading "+" or any other ending, such as "Hz", gives kEnvTenv.
constexpr int kEnvLpc = 260;
constexpr int kEnvTenv = 267;

// Column layouts of the template modes 0 to 7 (mode 7, whole frames, has none).
constexpr const char* kGabaritOutput[8] = {"t,amp8db", "t,amp", "t,phase", "t,amp,phase",
                                           "t,freq,amp", "t,pr,pi", "t,amp", ""};

bool eq(const char* a, const char* b) { return std::strcmp(a, b) == 0; }

// The text is built first because parseError takes one finished string. The [[noreturn]] promise
// holds only while parseError itself never returns. Callers count on it: output indexes
// kGabaritOutput straight after a failed mode check has gone through here.
template <class... Args>
[[noreturn]] void formatError(const char* format, Args... args) {
    std::string text;
    CreateMessageString(text, format, args...);
    parseError(text);
}

// Whether text[0, length) ends in "Hz" (compared from the start when shorter than three).
bool endsInHz(const char* text, std::size_t length) {
    // For "200Hz,3" with length 5, at is 3 and the two characters tested are "Hz". A length of 1
    // makes at 0 and fails at + 2 <= length, so nothing beyond the given length is compared.
    const std::size_t at = length >= 3 ? length - 2 : 0;
    return at + 2 <= length && text[at] == 'H' && text[at + 1] == 'z';
}

// The argument of the cepstral types: an order, or a frequency in Hz.
void cepstralOrder(ParametresAnalyseur& a, const char* arg) {
    // Only one of the two fields is written: "500Hz" sets envMaxFreq and leaves envOrder as it
    // was, while "40" does the reverse.
    if (endsInHz(arg, std::strlen(arg))) a.envMaxFreq = leadingReal(arg);
    else a.envOrder = leadingInt(arg);
}

// The true-envelope argument: order or frequency, then "," and the second parameter.
void trueEnvArgument(ParametresAnalyseur& a, const char* arg) {
    const char* comma = std::strchr(arg, ',');
    // The number ends at the comma, so in "800Hz,2" the Hz test sees only the first five
    // characters. Testing the whole word would look at ",2" and take the frequency for an order.
    const std::size_t numberLength = comma ? static_cast<std::size_t>(comma - arg) : std::strlen(arg);
    if (comma) a.envParam2 = toFloat(leadingReal(comma + 1));
    if (endsInHz(arg, numberLength)) a.envMaxFreq = leadingReal(arg);
    else a.envOrder = leadingInt(arg);
    // The sign only raises a flag beside the order or frequency stored above. Nothing here clears
    // it, so an argument without "+" leaves an earlier setting in place.
    if (arg[0] == '+') a.envOrderPlus = true;
}

// When an earlier "-O" option has set outputData, its layout and number format are kept and only
// dataOutput is switched on. Otherwise the analysis type falls back to text output with format
// "f".
void textDataDefaults(Globals& g) {
    g.dataOutput = true;
    if (g.analysis1.outputData) return;
    g.dataOutputA = false;
    g.gabaritOutput = false;
    g.dataOutputText = true;
    g.dataNumberFormat = 'f';
}

// Without an earlier "-O" this leaves the same output flags as "-OS" with this mode, but it sets
// neither the columns nor the number format. The mode follows the numbering of kGabaritOutput, so
// 3 is "t,amp,phase" and 1 is "t,amp".
void gabaritDataDefaults(Globals& g, int mode) {
    g.dataOutput = true;
    if (g.analysis1.outputData) return;
    g.dataOutputText = true;
    g.dataOutputA = false;
    g.gabaritOutput = false;
    g.gabaritMode = mode;
}

// The next word when it passes the test (then consumed), else null.
template <class Test>
const char* takeIf(ParseState& s, Test test) {
    // A word that fails the test stays where it is, so the caller can try it against another rule
    // or leave it to the main parse. That is how all the optional arguments below work.
    const char* next = s.peek();
    if (!next || !test(next)) return nullptr;
    ++s.index;
    return next;
}

// The last character before the comma picks the envelope. "40" becomes an LPC order. "+40,3"
// becomes a true envelope of order 40 with envOrderPlus set and envParam2 at 3, and "600Hz,2"
// becomes a true envelope limited by envMaxFreq at 600.
void fftEnvelope(ParametresAnalyseur& a, const char* arg) {
    const char* comma = std::strchr(arg, ',');
    const std::size_t n = comma ? static_cast<std::size_t>(comma - arg) : std::strlen(arg);
    const char last = n > 0 ? arg[n - 1] : '\0';
    // A leading "+" only ever marks a true-envelope order ("+40,3"), never an LPC order.
    if ((isDigit(last) || last == 'l' || last == 'L') && arg[0] != '+') {
        // The whole argument is kept as text, including anything after a comma, and no number is
        // read from it here.
        a.lpcOrder = arg;
        a.envType = kEnvLpc;
        return;
    }
    a.envType = kEnvTenv;
    a.trueEnvelope = true;
    if (arg[0] == '+') a.envOrderPlus = true;
    // The second test lets one more character follow the unit: in "500Hzx" n is 6 and the "Hz" is
    // found at index 3.
    const bool hz = (n >= 2 && std::strncmp(arg + n - 2, "Hz", 2) == 0) ||
                    (n >= 3 && std::strncmp(arg + n - 3, "Hz", 2) == 0);
    if (hz) a.envMaxFreq = leadingReal(arg);
    else a.envOrder = leadingInt(arg);
    if (comma) a.envParam2 = toFloat(leadingReal(comma + 1));
}

// The optional words are tried in one fixed order: mask type, level, "n" count, then "w" for pic,
// or "n" and an order for the formant types. "-Apic 40 n20 w3" gives threshold 0.01, peakCount 20
// and picW 3. In "-Apic n20 40" the level test meets "n20" first, so the 40 is not taken as a
// level.
void peakAndFormantTypes(ParseState& s, const char* type) {
    Globals& g = *s.g;
    ParametresAnalyseur& a = g.analysis1;
    const bool mask = eq(type, "mask"), pic = eq(type, "pic");
    a.picThreshold = 1.0f;
    auto startsWith = [](char c) { return [c](const char* w) { return w[0] == c; }; };
    if (mask) {
        // A word starting with "n" is left alone because it carries the peak count read further
        // down. The cast is needed because isalpha is undefined for negative char values, which
        // bytes above 127 can be.
        if (const char* word = takeIf(s, [](const char* w) { return std::isalpha(static_cast<unsigned char>(w[0])) && w[0] != 'n'; })) {
            a.maskType = chartomask(word);
            // A result of 8 from chartomask is treated as an unknown mask type and ends in an
            // error.
            if (a.maskType == 8) MessageDie("\n*** ERROR: %s\n", LookupMessage("leccmd:badmasktype"));
        }
    }
    if (pic || mask) {
        if (const char* level = takeIf(s, [](const char* w) { return isDigit(w[0]) || w[0] == '.'; })) {
            const float v = toFloat(leadingReal(level));
            // The level is read as decibels below full scale and turned into an amplitude ratio:
            // 20 gives 0.1 and 40 gives 0.01. Zero keeps the ratio at 1.
            a.picThreshold = v <= 0 ? 1.0f : toFloat(std::pow(10.0, -static_cast<double>(v) / 20.0));
        }
    }
    // These defaults apply to every type handled here. A formant_tenv with an order replaces them
    // further down with mode 1, unless an earlier "-O" option has fixed the output.
    textDataDefaults(g);
    if (pic || mask) {
        if (const char* n = takeIf(s, startsWith('n'))) g.peakCount = std::max(leadingInt(n + 1), 0);
    }
    if (pic) {
        if (const char* w = takeIf(s, startsWith('w'))) a.picW = leadingInt(w + 1);
    }
    const bool formantLpc = eq(type, "formant_lpc"), formantCed = eq(type, "formant_ced"),
               formantTenv = eq(type, "formant_tenv");
    if (!(formantLpc || formantCed || formantTenv)) return;
    if (const char* n = takeIf(s, startsWith('n'))) {
        a.formantOrder = static_cast<float>(std::max(leadingInt(n + 1), 0));
        g.peakCount = static_cast<int>(std::lround(a.formantOrder));
    }
    // The word is looked at again because an "n" word may just have been consumed. A leading "+"
    // is accepted only for the true envelope, where it has a meaning; for the other two types such
    // a word is left unread.
    const char* next = s.peek();
    if (!next || !(isDigit(next[0]) || next[0] == '.' || (formantTenv && next[0] == '+'))) return;
    // Without an "n" word this sets peakCount from whatever formantOrder already holds, so a count
    // from elsewhere does not survive once an order is given.
    g.peakCount = static_cast<int>(a.formantOrder);
    if (formantLpc) {
        a.lpcOrder = next;
        ++s.index;
    } else if (formantCed) {
        a.envOrder = leadingInt(next);
        if (a.envOrder < 0) a.envOrder = 45;
        ++s.index;
    } else {
        a.trueEnvelope = true;
        gabaritDataDefaults(g, 1);
        s.envTypeGiven1 = true;
        if (next[0] != '.') {
            trueEnvArgument(a, next);
            ++s.index;
        }
    }
}

// The method name is the rest of the word after "-A", and its arguments are the words that follow.
// Each branch takes only words that fit its own test, and sets output defaults where the type
// produces data. The requested flag is raised at the end, so it covers accepted methods only.
void analysis1(ParseState& s) {
    Globals& g = *s.g;
    ParametresAnalyseur& a = g.analysis1;
    const char* type = s.word() + 2;
    // A bare "-A" requests the analysis and leaves the method, the output settings and
    // analysisType1Given untouched.
    if (*type == '\0') {
        a.requested = true;
        return;
    }
    // "-A-" only marks the first input as a signal. It returns before requested is set, so it does
    // not ask for an analysis by itself.
    if (eq(type, "-")) {
        g.input1AsSignal = true;
        return;
    }
    a.method = type;
    g.analysisType1Given = true;
    auto digit = [](const char* w) { return isDigit(w[0]); };
    auto noDash = [](const char* w) { return w[0] != '-'; };
    if (eq(type, "fft")) {
        if (const char* arg = takeIf(s, [](const char* w) { return isDigit(w[0]) || w[0] == '+' || w[0] == '.'; }))
            fftEnvelope(a, arg);
    } else if (eq(type, "reasfft")) {
    } else if (eq(type, "lpc") || eq(type, "lpc_inv")) {
        if (const char* arg = takeIf(s, digit)) a.lpcOrder = arg;
        gabaritDataDefaults(g, 3);
        // This records that the envelope type came from the method name. The fft branch does not
        // set it, although fftEnvelope may choose an envelope type too.
        s.envTypeGiven1 = true;
    } else if (eq(type, "ced") || eq(type, "ced_inv")) {
        if (const char* arg = takeIf(s, digit)) cepstralOrder(a, arg);
        gabaritDataDefaults(g, 1);
        s.envTypeGiven1 = true;
    } else if (eq(type, "tenv") || eq(type, "tenv_inv")) {
        a.trueEnvelope = true;
        if (const char* arg = takeIf(s, [](const char* w) { return isDigit(w[0]) || w[0] == '+'; }))
            trueEnvArgument(a, arg);
        gabaritDataDefaults(g, 1);
        s.envTypeGiven1 = true;
    } else if (eq(type, "f0") || eq(type, "f0p")) {
        if (const char* arg = takeIf(s, noDash)) a.f0Params = arg;
        textDataDefaults(g);
    } else if (eq(type, "freeze") && s.peek() && s.peek()[0] != '-') {
        // The branch condition has already checked that a word without a dash follows, so takeIf
        // cannot return null here. With no such word, "-Afreeze" falls through to the
        // invalid-method error, as does "-Anewfreeze".
        a.freezeCount = leadingInt(takeIf(s, noDash));
    } else if (eq(type, "newfreeze") && s.peek() && s.peek()[0] != '-') {
        a.newFreezeParams = takeIf(s, noDash);
    } else if (eq(type, "raw")) {
        const char* arg = takeIf(s, digit);
        // The mode number is optional, and 2 is used when the next word does not start with a
        // digit.
        g.rawSpectrumMode = arg ? leadingInt(arg) : 2;
    } else if (eq(type, "mask") || eq(type, "pic") || eq(type, "formant_lpc") || eq(type, "formant_tenv") ||
               eq(type, "formant_ced")) {
        peakAndFormantTypes(s, type);
    } else {
        formatError("Invalid analysis method <%s> selected for analysis in track 1\n", type);
    }
    a.requested = true;
}

// The second track accepts fewer methods than the first: f0, raw, mask, pic, reasfft and the
// formant types end in the error. It never touches the data output defaults, which belong to the
// first analysis, and its fft takes no envelope argument.
void analysis2(ParseState& s) {
    Globals& g = *s.g;
    ParametresAnalyseur& a = g.analysis2;
    const char* type = s.word() + 2;
    if (*type == '\0') {
        a.requested = true;
        return;
    }
    a.method = type;
    g.analysisType2Given = true;
    auto digit = [](const char* w) { return isDigit(w[0]); };
    auto noDash = [](const char* w) { return w[0] != '-'; };
    const char* next = s.peek();
    if (eq(type, "fft")) {
    } else if (eq(type, "lpc") || eq(type, "lpc_inv")) {
        if (const char* arg = takeIf(s, digit)) a.lpcOrder = arg;
        s.envTypeGiven2 = true;
    } else if ((eq(type, "ced") || eq(type, "ced_inv")) && next && isDigit(next[0])) {
        // The cepstral order is required here, unlike in analysis1. The condition has seen the
        // digit already, so takeIf returns a word, and "-aced" without a number is reported as an
        // invalid method.
        cepstralOrder(a, takeIf(s, digit));
        s.envTypeGiven2 = true;
    } else if (eq(type, "tenv") || eq(type, "tenv_inv")) {
        a.trueEnvelope = true;
        if (const char* arg = takeIf(s, [](const char* w) { return isDigit(w[0]) || w[0] == '+'; }))
            trueEnvArgument(a, arg);
        s.envTypeGiven2 = true;
    } else if (eq(type, "freeze") && next && next[0] != '-') {
        a.freezeCount = leadingInt(takeIf(s, noDash));
    } else if (eq(type, "newfreeze") && next && next[0] != '-') {
        a.newFreezeParams = takeIf(s, noDash);
    } else {
        formatError("Invalid analysis method <%s> selected for analysis in track 2\n", type);
    }
    a.requested = true;
}

// The letter at index 2 picks the kind of output, and the characters after it refine it. Each case
// leaves pos where a ":" and a column list could begin. The shared code after the switch then
// handles that list or a following file name.
void output(ParseState& s) {
    Globals& g = *s.g;
    ParametresAnalyseur& a = g.analysis1;
    const char* w = s.word();
    const std::size_t length = std::strlen(w);
    // Reading past the end gives a zero character, so the cases can look at optional modifiers
    // without checking the length first.
    auto at = [&](std::size_t i) { return i < length ? w[i] : '\0'; };
    // This is the common starting state of the text outputs. The value 8 lies just outside the
    // template modes 0 to 7, so no row of kGabaritOutput belongs to it.
    auto reset = [&] {
        g.dataOutputA = false;
        g.gabaritOutput = false;
        g.gabaritMode = 8;
        g.dataOutput = true;
        g.dataOutputText = true;
    };
    auto formatLetter = [&](std::size_t i) { g.dataNumberFormat = at(i) ? at(i) : 'f'; };
    auto unknownForm = [&] { formatError(LookupMessage("leccmd:unknowndataformat"), w); };
    // Both flags go up before the letter is examined. The sound form "s" takes outputData back,
    // which sends it to the warning branch at the end instead of the file-name branch.
    a.outputData = true;
    a.outputDataB = true;
    std::size_t pos = 3;
    switch (at(2)) {
        case 's': {
            a.outputData = false;
            g.outSound.enabled = true;
            SampSizeE size = eSize16;
            SampCodeE code = eIntSamples;
            // The variables start as 16-bit integer samples and are handed over by address, so
            // these values stand wherever the conversion writes nothing.
            convertFileFormatString(w + 3, nullptr, &size, &code);
            g.outSound.sampleSize = size;
            g.outSound.samplePacking = code;
            // Index 2 holds the letter itself, so the later test for ":" cannot match. Only a
            // following word without a dash can still bring up the skipped-flag warning.
            pos = 2;
            break;
        }
        case 'a':
        case 'b':
            g.dataOutputA = at(2) == 'a';
            g.gabaritOutput = false;
            g.gabaritMode = 8;
            g.dataOutputText = false;
            g.dataOutput = true;
            a.envP = true;
            break;
        case 'f':
            reset();
            g.outputFormat = 5;
            g.dataNumberFormat = 'f';
            g.dataF0Columns = 1;
            // The column digit comes before the format letter. "-Of3d" gives three columns and
            // format "d", while "-Ofd" keeps one column.
            if (at(pos) >= '1' && at(pos) <= '4') g.dataF0Columns = at(pos++) - '0';
            if (at(pos) && at(pos) != ':') g.dataNumberFormat = at(pos++);
            break;
        case 'g':
        case 'S': {
            const bool template_ = at(2) == 'g';
            // This check also guards the table lookups below, since kGabaritOutput has entries for
            // 0 to 7 only.
            if (!(at(3) >= '0' && at(3) <= '7'))
                formatError(LookupMessage("leccmd:gabmodeerror"), w, template_ ? 7 : 8);
            const int mode = at(3) - '0';
            g.dataOutputA = false;
            g.gabaritOutput = template_;
            g.dataOutput = true;
            g.dataOutputText = !template_;
            g.gabaritMode = mode;
            if (template_) {
                // Modes 0, 1 and 6 hold just time and amplitude. The others carry phase, frequency
                // or complex parts, or whole frames, and raise envP.
                if (mode != 0 && mode != 1 && mode != 6) a.envP = true;
                g.dataColumns = kGabaritOutput[mode];
            } else {
                // In the text form mode 7 does not raise envP. It selects wholeFrameOutput instead
                // and leaves dataColumns alone, because its table entry is empty.
                if (mode >= 2 && mode <= 5) a.envP = true;
                if (mode == 7) g.wholeFrameOutput = true;
                else g.dataColumns = kGabaritOutput[mode];
                // The format letter follows the mode digit: "-OS4d" means columns "t,freq,amp"
                // written with format "d".
                formatLetter(4);
            }
            pos = 4;
            break;
        }
        case 'k':
        case 'K':
            (at(2) == 'k' ? g.dataOutputSmallK : g.dataOutputK) = leadingInt(w + 3);
            // The number has been read by leadingInt and no format flag changes. Since outputData
            // stays true, a following word can still be taken as the output file.
            pos = 2;
            break;
        case 'E':
            reset();
            g.dataEnvelopeOutput = true;
            a.lsfOutput = false;
            formatLetter(3);
            pos = std::min<std::size_t>(4, length);
            break;
        case 'F':
            reset();
            g.outputFormat = 7;
            g.transientOutputMode = 2;
            // The format and the sign start from "f" and 1, and the loop then reads modifiers in
            // any order, the last of a kind winning. "-OFd-" ends with format "d" and sign 255.
            g.dataNumberFormat = 'f';
            g.dataOutputSign = 1;
            a.dataType = 512;
            a.detectTrans = false;
            for (; at(pos); ++pos) {
                const char c = at(pos);
                if (c == 'd' || c == 'f') g.dataNumberFormat = c;
                else if (c == '+') g.dataOutputSign = 1;
                else if (c == '-') g.dataOutputSign = 255;
                else unknownForm();
            }
            break;
        case 'G': {
            reset();
            g.outputFormat = 10;
            g.dataGciMarks = false;
            // Both analyses are reset together, and the "c" modifier switches both on again, so
            // the two tracks always agree after this option.
            a.gciEstimation = g.analysis2.gciEstimation = false;
            g.dataNumberFormat = 'f';
            a.dataType = 1024;
            a.glottisRd = "-1";
            a.glottalRdNew = "+0";
            a.gciAlgorithm = 0;
            // The loop has no step of its own because a number may span several characters; each
            // branch moves i past what it has read. "-OGc1d" switches the marks on, selects
            // algorithm 1 and sets format "d".
            for (std::size_t i = 3; at(i);) {
                const char c = at(i);
                if (c == 'c') {
                    g.dataGciMarks = a.gciEstimation = g.analysis2.gciEstimation = true;
                    ++i;
                } else if (isDigit(c)) {
                    const int n = leadingInt(w + i);
                    // Algorithms 0 to 2 are accepted. The message shows only the first digit of
                    // the number, so 12 is reported as "1".
                    if (n >= 3) formatError("Selected GCI Algorithm is unknown '%c'\n\n", c);
                    a.gciAlgorithm = n;
                    while (isDigit(at(i))) ++i;
                } else if (c == 'd' || c == 'f') {
                    g.dataNumberFormat = c;
                    ++i;
                } else {
                    formatError("Unknown Glottal Pulse estimation modifier '%c'\n\n", c);
                }
            }
            break;
        }
        case 'L': {
            reset();
            g.dataEnvelopeOutput = true;
            g.dataNumberFormat = 'f';
            a.lsfOutput = true;
            a.lsfOrder = 44;
            a.lsfMethod = 1;
            std::size_t i = 3;
            // The first character that is not a digit is always taken as the number format. A
            // method letter is therefore recognised only after a format letter or an order:
            // "-OLd32n" gives format "d", order 32 and method 2.
            if (at(i) && !isDigit(at(i))) g.dataNumberFormat = at(i++);
            if (isDigit(at(i))) {
                a.lsfOrder = leadingInt(w + i);
                while (isDigit(at(i))) ++i;
            }
            if (at(i) == 'n') {
                a.lsfMethod = 2;
                // The test uses the order in force, which is the default 44 when none was given,
                // so "-OLfn" passes and "-OL33n" does not.
                if (a.lsfOrder % 2 != 0)
                    parseError("LSF computation: Odd order with Newton's method is not yet implemented\n\n");
            } else if (at(i) == 'c') {
                a.lsfMethod = 1;
            } else if (at(i)) {
                formatError("LSF computation: Unknown method '%c'\n\n", at(i));
            }
            pos = std::min<std::size_t>(4, length);
            break;
        }
        case 'M':
            reset();
            if (at(3) != '1' && at(3) != '2') rangeErrorD(1, 2, "-OM", isDigit(at(3)) ? at(3) - '0' : leadingInt(w + 3));
            g.averaging = at(3) - '0';
            formatLetter(4);
            pos = 4;
            break;
        case 'N':
            // "-ONa" sets up the same flags as "-Oa" apart from envP, and so accepts a ":" column
            // list at index 4. Any other form is text output with an optional format letter at
            // index 3.
            if (at(3) == 'a') {
                g.dataOutputA = true;
                g.gabaritOutput = false;
                g.gabaritMode = 8;
                g.dataOutputText = false;
                g.dataOutput = true;
                pos = 4;
            } else {
                reset();
                formatLetter(3);
            }
            g.outputFormat = 9;
            a.dataNFlag1 = a.dataNFlag2 = true;
            a.detectTrans = false;
            a.dataType = 512;
            break;
        case 'T':
            reset();
            g.outputFormat = 7;
            g.transientOutputMode = 1;
            // An "E" shifts the format letter by one place: "-OTEd" is transient mode 5 with
            // format "d", and "-OTd" is mode 1 with the same format.
            if (at(3) == 'E') {
                g.transientOutputMode = 5;
                formatLetter(4);
            } else {
                formatLetter(3);
            }
            a.detectTrans = true;
            a.dataType = 2048;
            break;
        case 'V':
            reset();
            g.outputFormat = 8;
            formatLetter(3);
            a.dataType = 1024;
            a.vufData = true;
            break;
        default:
            unknownForm();
    }
    // The next word counts only if at least one more follows it, so the last word of the command
    // line is never swallowed as the data file.
    const char* next = s.index < s.argc - 2 ? s.argv[s.index + 1] : nullptr;
    const bool fileFollows = next && next[0] != '-';
    if (a.outputData) {
        // A column list is used only by outputs that are neither template nor text, such as "-Ob:"
        // or "-ONa:". For the others it brings a warning and the columns already set stay in
        // force. After a ":" the next word is not consumed as a file.
        if (at(pos) == ':') {
            if (g.gabaritOutput || g.dataOutputText)
                ComplexWarning("\n*** WARNING: %s\n", LookupMessage("leccmd:gabaritformaterror"));
            else
                g.dataColumns = w + pos + 1;
        } else if (fileFollows) {
            ++s.index;
            // The word "null" is consumed like any file name but stored as a null pointer.
            g.dataOutputFile = eq(next, "null") ? nullptr : next;
        }
    } else if (at(pos) == ':' || fileFollows) {
        ComplexWarning("\n*** WARNING: %s\n", LookupMessage("leccmd:outputflagskipped"));
    }
}

// "20::30" gives 20 to the first analysis and 30 to the second. "::30" sets only the second and
// keeps the first, and a value without "::" sets only the first.
void lpcOrders(ParseState& s) {
    const char* v = s.takeValue();
    const char* sep = std::strlen(v) >= 2 ? std::strstr(v, "::") : nullptr;
    if (!sep) {
        s.g->analysis1.lpcOrder = v;
        return;
    }
    s.g->analysis2.lpcOrder = sep + 2;
    if (sep > v) s.g->analysis1.lpcOrder.assign(v, static_cast<std::size_t>(sep - v));
}

}  // namespace

// False means the word is none of these options, so the caller can try elsewhere. "-envorder" and
// "-envf0max" share one parser, which receives both analyses and a flag telling the two apart.
bool analysisExactOption(ParseState& s) {
    const char* w = s.word();
    if (eq(w, "-envorder")) parseTrueEnvOrder(s.g->analysis1, s.g->analysis2, false, s.takeValue());
    else if (eq(w, "-lpcorder")) lpcOrders(s);
    else if (eq(w, "-envf0max")) parseTrueEnvOrder(s.g->analysis1, s.g->analysis2, true, s.takeValue());
    else if (eq(w, "-output_vuf")) s.g->analysis1.outputVuf = true;
    else if (eq(w, "-output_env")) s.g->analysis1.outputEnv = true;
    else return false;
    return true;
}

bool analysisLetterOption(ParseState& s, char letter) {
    switch (letter) {
        case 'A': analysis1(s); return true;
        case 'a': analysis2(s); return true;
        case 'O': output(s); return true;
        default: return false;
    }
}

}  // namespace leccmd_internal
