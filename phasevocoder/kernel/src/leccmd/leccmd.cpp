// The option parser's frame: pre-scan, word matching, value taking, shared errors, the
// transposition-value reader and the processor count.

#include "leccmd/leccmd.h"

#include <unistd.h>

#include <cerrno>
#include <cfloat>
#include <climits>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

#include "leccmd/leccmd_internal.h"
#include "tmx/callbacks.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"

using tmx_2_99_122::ParameterError;

namespace leccmd_numbers {

namespace {
bool isBlank(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The locale is created once, on the first call, and kept for the life of the process. Reading
// with it makes "." the decimal point whatever locale the process has set.
locale_t cLocale() {
    static const locale_t loc = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return loc;
}
}  // namespace

// A null text gives 0, like a text without digits. Reading stops at the first character that is
// not a digit, so " -12ab" gives -12.
int leadingInt(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    long long v = 0;
    for (; isDigit(*p); ++p) {
        // Once v has passed INT_MAX, further digits are skipped without being added: "99999999999"
        // stops at 9999999999 and is returned as INT_MAX. The sign is applied before the limits
        // are tested, so "-2147483648" still gives exactly INT_MIN.
        if (v <= INT_MAX) v = v * 10 + (*p - '0');  // stays far below the 64-bit limit
    }
    if (negative) v = -v;
    if (v > INT_MAX) return INT_MAX;
    if (v < INT_MIN) return INT_MIN;
    return static_cast<int>(v);
}

double leadingReal(const char* text, const char** end) {
    // Set first, so that a return without a number leaves the caller at the start of the text.
    // After "1.5e3/2" the result is 1500 and *end points at the "/".
    if (end) *end = text;
    if (!text) return 0;
    const char* p = text;
    while (isBlank(*p)) ++p;
    if (*p == '+' || *p == '-') ++p;
    // Only decimal numbers: strtod would also take "nan", "inf" and hexadecimal forms.
    if (!(isDigit(*p) || (*p == '.' && isDigit(p[1])))) return 0;
    // The "0" before an "x" is read as a complete decimal number: "0x10" gives 0 and *end points
    // at the "x".
    if (*p == '0' && (p[1] == 'x' || p[1] == 'X')) {
        if (end) *end = p + 1;
        return 0;
    }
    char* stop = nullptr;
    // Starts again from text, not p, because strtod_l skips the blanks and applies the sign
    // itself; starting at p would lose a minus.
    double v = strtod_l(text, &stop, cLocale());
    if (end) *end = stop;
    if (std::isinf(v)) v = v > 0 ? DBL_MAX : -DBL_MAX;
    return v;
}

double leadingReal(const char* text) { return leadingReal(text, nullptr); }

// Tests the characters, not the grammar: "1,2" and "-.5" pass, and so does an empty text, while
// null does not.
bool isNumericText(const char* text) {
    if (!text) return false;
    for (const char* p = text; *p; ++p)
        if (!(isDigit(*p) || isBlank(*p) || std::strchr("+,-.Ee", *p))) return false;
    return true;
}

// Limits before converting, because a cast of a double outside the range of float is undefined in
// C++: 1e40 becomes FLT_MAX.
float toFloat(double v) {
    if (v > FLT_MAX) return FLT_MAX;
    if (v < -FLT_MAX) return -FLT_MAX;
    return static_cast<float>(v);
}

// An empty text passes as well; a sign, a blank or a point makes it fail.
bool isAllDigits(const char* text) {
    if (!text) return false;
    for (const char* p = text; *p; ++p)
        if (!isDigit(*p)) return false;
    return true;
}

}  // namespace leccmd_numbers

namespace leccmd_internal {

namespace {
constexpr const char* kPlace = "leccmd::\n";
}

void unknownFlag(const char* word) {
    std::string text;
    CreateMessageString(text, "%s : %s\n\n", LookupMessage("leccmd:unknownflag"), word);
    throw ParameterError(kPlace, text, -1);
}

// The catalogue text is itself the format here, so its placeholders have to fit the single option
// argument.
void parameterMissing(const char* option) {
    std::string text;
    CreateMessageString(text, LookupMessage("leccmd:parametermissing"), option);
    throw ParameterError(kPlace, text, -1);
}

void parseError(const std::string& text) { throw ParameterError(kPlace, text, -1); }

void rangeErrorF(const char* option, double low, double high, double value) {
    std::string text;
    CreateMessageString(text, LookupMessage("leccmd:parameterrangef"), option, low, high, value);
    throw ParameterError(kPlace, text, -1);
}

// The arguments go in another order than in rangeErrorF, with the limits before the option. The
// two catalogue texts are therefore not interchangeable.
void rangeErrorD(int low, int high, const char* option, int value) {
    std::string text;
    CreateMessageString(text, LookupMessage("leccmd:parameterranged"), low, high, option, value);
    throw ParameterError(kPlace, text, -1);
}

// Leaves index on the value, so the increment in leccmd's loop moves on to the next option. From
// then on word() returns the value; a handler that needs the option's name must read it before
// this call.
const char* ParseState::takeValue() {
    if (isLast()) parameterMissing(word());
    ++index;
    return argv[index];
}

// The dash test also refuses negative numbers such as "-100", which takeNumericText accepts.
// isLast() is tested first so that nothing is read past the last word.
const char* ParseState::takeValueNoDash() {
    if (isLast() || argv[index + 1][0] == '-') parameterMissing(word());
    ++index;
    return argv[index];
}

const char* ParseState::takeNumericText() {
    if (isLast() || !leccmd_numbers::isNumericText(argv[index + 1])) parameterMissing(word());
    ++index;
    return argv[index];
}

namespace {

// The long options in their order of trial.
std::span<const std::span<const LongOption>> longOptionGroups() {
    // Static because the returned span refers to this array, which must outlive the call. The
    // order of the groups matters, since the first matching option takes the word.
    static const std::span<const LongOption> groups[] = {runOptions(), transpositionOptions(), analysisOptions(), envelopeOptions(), transientOptions(), synthesisOptions()};
    return groups;
}

// Tries the long options on the current word; false when none takes it.
bool tryLongOptions(ParseState& s) {
    const char* w = s.word();
    for (std::span<const LongOption> group : longOptionGroups()) {
        for (const LongOption& o : group) {
            // Every name begins with "-": the letter after it rejects most options at once.
            if (o.name[1] != w[1] || (w[1] != '\0' && o.name[2] != w[2])) continue;
            const std::size_t n = std::strlen(o.name);
            if (o.match == Match::ExactNul) {
                if (std::strcmp(w, o.name) != 0) continue;
            } else if (std::strncmp(w, o.name, n) != 0) {
                continue;
            } else if (o.match == Match::Exact && w[n] != '\0') {
                // This throws at once instead of trying later entries. An Exact name must
                // therefore come after any longer name that begins with it: were "-ab" Exact and
                // listed before "-abc", the word "-abc" would end here.
                unknownFlag(w);
            }
            // index is still on the option here; a handler that takes values moves it forward.
            o.handle(s);
            return true;
        }
    }
    return false;
}

// Parses the option at the current word (with the values it takes) or the output name.
void parseWord(ParseState& s) {
    const char* w = s.word();
    // The full-name tests run before the letter tests below, which are chosen by the character
    // after the dash alone and might otherwise claim a longer option name.
    if (tryLongOptions(s) || ioExactOption(s) || exactGroupOption(s) || analysisExactOption(s)) return;
    if (w[0] != '-') {
        // Values have already been consumed by their options, so a word without a dash that
        // arrives here can only be the output name, and that is accepted in the last position
        // alone.
        if (!s.isLast()) {
            std::string text;
            CreateMessageString(text, LookupMessage("leccmd:outputfilepos"), w);
            parseError(text);
        }
        s.g->params.outputName = w;
        return;
    }
    // Reached only when no named option took the word, so any remaining word beginning with "-h"
    // asks for help. Setting stop ends leccmd's loop and skips completeParameters.
    if (w[1] == 'h') {
        usage(s.argv[0], w);
        s.stop = true;
        return;
    }
    if (!ioLetterOption(s, w[1]) && !frameLetterOption(s, w[1]) && !analysisLetterOption(s, w[1]) &&
        !processingLetterOption(s, w[1]))
        unknownFlag(w);
}

}  // namespace

}  // namespace leccmd_internal

using namespace leccmd_internal;

int get_number_of_logical_cpus() {
    // sysconf returns -1 on failure, which the range test below turns into 1.
    const long n = sysconf(_SC_NPROCESSORS_CONF);
    return n >= 1 && n <= INT_MAX ? static_cast<int>(n) : 1;
}

// Words other than the two options are passed over without a check, so unknown flags are left for
// leccmd to report.
void leccmd_initverb(int argc, const char* const* argv) {
    constexpr const char* kInitPlace = "leccmd_initverb::\n";
    for (int i = 1; i < argc; ++i) {
        const char* w = argv[i];
        if (std::strncmp(w, "-quiet", 6) == 0) {
            if (std::strlen(w) > 6) {
                std::string text;
                CreateMessageString(text, "%s : %s\n\n", LookupMessage("leccmd:unknownflag"), w);
                throw ParameterError(kInitPlace, text, -1);
            }
            set_quiet();
        } else if (std::strncmp(w, "-logfile", 8) == 0) {
            if (std::strlen(w) > 8) {
                std::string text;
                CreateMessageString(text, "%s : %s\n\n", LookupMessage("leccmd:unknownflag"), w);
                throw ParameterError(kInitPlace, text, -1);
            }
            // The last-word test has to come first, as it keeps argv[i + 1] inside the vector.
            if (i == argc - 1 || argv[i + 1][0] == '-')
                throw ParameterError(kInitPlace, LookupMessage("leccmd:logfile"), -1);
            set_errorfile(argv[i + 1]);
            // Steps over the file name so that it is not examined as an option.
            ++i;
        }
    }
}

bool leccmd(int argc, const char* const* argv, Globals* globals, bool infoOnly) {
    if (argc <= 1) {
        // With argc 0 there is no argv[0] to name the program, hence the fixed name. globals is
        // not touched on this path.
        usage(argc == 1 ? argv[0] : "tmx", nullptr);
        return true;
    }
    ParseState s;
    s.argc = argc;
    s.argv = argv;
    s.g = globals;
    s.result = infoOnly;
    // Set before the loop, so that it is only a default and cannot overwrite what an option
    // stores.
    globals->params.threadLimit = get_number_of_logical_cpus();
    for (s.index = 1; s.index < argc && !s.stop; ++s.index) {
        // Both values are saved before parseWord, which may move index onto the option's value and
        // switch dataOutput on.
        const char* w = s.word();
        const bool dataOutput = globals->dataOutput;
        parseWord(s);
        // The option that first asks for a data output (a form of -O, -avseg, an analysis whose
        // results are data) is named where that output is refused.
        if (!dataOutput && globals->dataOutput && !globals->dataOutputOption) globals->dataOutputOption = w;
    }
    if (s.stop) return true;
    completeParameters(s);
    return s.result;
}

void fileornumber(const char* text, char selector, Globals* globals) {
    BreakPointDesc& bp = globals->breakPoints;
    // The first two characters decide: "-100" and ".5" are numbers, and so is any text that starts
    // with a digit.
    const bool number = (text[0] >= '0' && text[0] <= '9') ||
                        ((text[0] == '-' || text[0] == '.') && text[1] >= '0' && text[1] <= '9');
    // Shifts every point, so repeated calls accumulate: points 0 and 100 become 200 and 300 for v
    // = 200.
    auto addTo = [&](BPTypeE type, double v) {
        for (auto it = bp[type].begin(); it != bp[type].end(); ++it) it->value += v;
    };
    if (number) {
        const double v = leccmd_numbers::leadingReal(text);
        switch (selector) {
            case 'H': globals->params.transpositionSet = true; addTo(BP_TRANSPOSITION, v); return;
            case 'h': globals->params.transpositionSet = true; addTo(BP_TRANSPOSITION_NC, v); return;
            case 'k': globals->params.transpositionSet = true; addTo(BP_ENV_TRANSPOSITION, v); return;
            // The two changes cancel when completeParameters adds the envelope transposition to
            // the main one: for 200, +200 and -200 leave the main transposition as it was, and the
            // envelope function keeps -200.
            case 'e':
                globals->params.transpositionSet = true;
                addTo(BP_TRANSPOSITION, v);
                addTo(BP_ENV_TRANSPOSITION, -v);
                return;
            case 'D':
                // Dilations are factors and multiply: 2 followed by 1.5 scales each point by 3.
                // Unlike the other selectors, this one leaves transpositionSet alone.
                for (auto it = bp[BP_DILATION].begin(); it != bp[BP_DILATION].end(); ++it) it->value *= v;
                return;
            default: {
                std::string msg;
                CreateMessageString(msg, LookupMessage("leccmd:unexpectednumber"), text);
                throw ParameterError("fileornumber::\n", msg, -1);
            }
        }
    }
    // A work area inside Globals, not a local: each file read here replaces what aux1 held.
    BPF& scratch = bp.aux1;
    switch (selector) {
        case 'H': case 'h': case 'k': case 'e': {
            globals->params.transpositionSet = true;
            scratch.init(text);
            const BPTypeE type = selector == 'H' || selector == 'e' ? BP_TRANSPOSITION
                                 : selector == 'h'                  ? BP_TRANSPOSITION_NC
                                                                    : BP_ENV_TRANSPOSITION;
            bp[type] += scratch;
            if (selector == 'e') {
                // The file is loaded again, so the subtraction does not depend on what the
                // addition left in scratch. As with a number, 'e' adds to one function and
                // subtracts from the other.
                scratch.init(text);
                bp[BP_ENV_TRANSPOSITION] -= scratch;
            }
            return;
        }
        case 'D':
            // An empty text, or one starting with a space, leaves the dilation unchanged and reads
            // no file.
            if (text[0] == '\0' || text[0] == ' ') return;
            scratch.init(text);
            bp[BP_DILATION] *= scratch;
            return;
        default:
            // An unknown selector only warns here and changes nothing, whereas with a number it
            // throws.
            ComplexWarning("\n*** WARNING: %s\n", LookupMessage("leccmd:notstring"));
            return;
    }
}
