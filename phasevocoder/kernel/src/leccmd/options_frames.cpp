// Options for frame sizes, windows, steps, sample rates, clocks and transient preservation.

#include <cmath>
#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;

namespace leccmd_internal {

namespace {


// Accepts "5", "-5" and ".5", but not "-.5". The second character is read only after a dash or
// dot, so an empty string is fine.
bool startsAsNumber(const char* v) { return isDigit(v[0]) || ((v[0] == '-' || v[0] == '.') && isDigit(v[1])); }

[[noreturn]] void keyError(const char* key) { parseError(LookupMessage(key)); }

// Same as above for messages that quote the offending word; the text is formatted first because
// parseError takes a finished message.
[[noreturn]] void keyError(const char* key, const char* argument) {
    std::string text;
    CreateMessageString(text, LookupMessage(key), argument);
    parseError(text);
}

// "1024" samples, "0.05s" seconds, "50ms" milliseconds. Returns the value read.
double sizeWithUnit(const char* v, double& samples, double& seconds) {
    const std::size_t n = std::strlen(v);
    // The length is tested first so that v[n - 1] is not read for an empty string.
    if (n == 0 || v[n - 1] != 's') {
        samples = leadingReal(v);
        seconds = 0;
        return samples;
    }
    seconds = leadingReal(v);
    // "50ms" is read as 50 and becomes 0.05 seconds. The other unit's variable is set to zero in
    // both branches, so at most one of the two is non-zero, and a returned 0 means that no size
    // was given in either unit.
    if (n >= 2 && v[n - 2] == 'm') seconds /= 1000.0;
    samples = 0;
    return seconds;
}

// Handles "-N" and "-Np", with the number attached ("-N1024") or in the next word ("-N 1024"). A
// separate number must start with a digit, so a sign is possible only in the attached form.
void fftSize(ParseState& s) {
    const char* w = s.word();
    const bool perOversampling = w[2] == 'p';
    const char* option = perOversampling ? "-Np" : "-N";
    const char* holder = w;
    const char* v = w + (perOversampling ? 3 : 2);
    if (*v == '\0') {
        const char* next = s.peek();
        if (!next || !isDigit(next[0])) parameterMissing(option);
        // The word that really held the number is remembered, so that the error message below
        // quotes it and not just the bare option.
        holder = v = next;
        ++s.index;
    }
    const int n = leadingInt(v);
    if (n == 0 || (perOversampling && n < 0)) keyError("leccmd:wrongfftsize", holder);
    Globals& g = *s.g;
    if (perOversampling) {
        // Size and oversampling exclude each other. "-Np" clears the explicit size of both
        // analyses; "-N" sets the first analysis's size and puts the oversampling of both back to
        // -1.
        g.analysis1.fftOversampling = g.analysis2.fftOversampling = n;
        g.analysis1.fftSize = g.analysis2.fftSize = 0;
    } else {
        g.analysis1.fftSize = n;
        g.analysis1.fftOversampling = g.analysis2.fftOversampling = -1;
    }
    s.fftSizeGiven1 = true;
}

// Three forms share the option: a number with an optional unit, "auto" with optional parameters in
// the next word, or a description passed on to the window break points. The last two set the
// break-point mark and a number clears it, so a later option overrides an earlier one.
void windowSize(ParseState& s, int track) {
    ParametresCanal& c = track == 0 ? s.g->canal1 : s.g->canal2;
    int& bpfGiven = track == 0 ? s.windowBpfGiven1 : s.windowBpfGiven2;
    const char* v = s.word() + 2;
    if (startsAsNumber(v)) {
        double samples = 0;
        sizeWithUnit(v, samples, c.windowSeconds);
        // A time value leaves samples at 0, so "0.05s" gives 0 samples and 0.05 seconds. A sample
        // count is stored as an integer.
        c.windowSamples = samples == 0 ? 0 : leadingInt(v);
        bpfGiven = 0;
    } else if (std::strncmp(v, "auto", 4) == 0) {
        c.autoWindow = 1;
        bpfGiven = 1;
        const char* next = s.peek();
        // The next word is taken as the parameters unless it starts with a dash, which would make
        // it an option.
        if (next && next[0] != '-') {
            c.autoWindowParams = next;
            ++s.index;
        }
    } else {
        s.g->breakPoints[track == 0 ? BP_WINDOW1 : BP_WINDOW2].init(v);
        bpfGiven = 1;
    }
}

// An attached number gives a fixed step. "num" and "mem" are sources with an optional step in the
// next word. Other text is a source that needs a file name next, optionally followed by a step.
void step(ParseState& s, int track) {
    Globals& g = *s.g;
    ParametresCanal& c = track == 0 ? g.canal1 : g.canal2;
    const char* shiftKey = track == 0 ? "leccmd:shift1" : "leccmd:shift2";
    const char* zeroKey = track == 0 ? "leccmd:zshift1" : "leccmd:zshift2";
    const char* v = s.word() + 2;
    if (startsAsNumber(v)) {
        // A step of zero is refused in both units. An accepted step also turns the automatic
        // increment off.
        if (sizeWithUnit(v, c.stepSamples, c.stepSeconds) == 0) keyError(zeroKey);
        c.autoIncrement = false;
        return;
    }
    if (*v == '\0') keyError(shiftKey);
    c.source = v;
    if (std::strcmp(v, "num") == 0 || std::strcmp(v, "mem") == 0) {
        if (const char* next = s.peek()) {
            // For the first track the whole next word must consist of number characters, so that a
            // following file name is not swallowed. For the second track it is enough that the
            // word does not start with a dash.
            const bool take = track == 0 ? std::strspn(next, "0123456789.eE-+") == std::strlen(next) : next[0] != '-';
            if (take) {
                if (sizeWithUnit(next, c.stepSamples, c.stepSeconds) == 0) keyError(zeroKey);
                c.autoIncrement = false;
                ++s.index;
            }
        }
        // Memory input takes the name "-", whether or not a step followed; for the second track it
        // also switches the second input on.
        if (std::strcmp(v, "mem") == 0) {
            c.name = "-";
            if (track == 1) g.secondInputOn = 1;
        }
        return;
    }
    const char* file = s.peek();
    if (!file || file[0] == '+' || file[0] == '-') keyError(shiftKey);
    c.shiftFile = file;
    ++s.index;
    const char* next = s.peek();
    // The step after the file is optional. The first track requires nothing but digits and reads
    // them as samples; the second needs only a leading digit and accepts units, so "10ms" works
    // there.
    const bool take = next && (track == 0 ? next[0] != '\0' && leccmd_numbers::isAllDigits(next) : isDigit(next[0]));
    if (take) {
        if (track == 0) {
            c.stepSamples = leadingReal(next);
            c.stepSeconds = 0;
        } else {
            sizeWithUnit(next, c.stepSamples, c.stepSeconds);
        }
        c.autoIncrement = false;
        ++s.index;
    } else {
        // Without a step after the file, any step left by an earlier option is cleared, while
        // autoIncrement keeps its value.
        c.stepSamples = 0;
        c.stepSeconds = 0;
    }
}

// The input rates the kernel is run at (Hz): window and buffer sizes grow with the rate, so an
// absurd one is refused here rather than met as an allocation failure later.
constexpr double kHighestSampleRate = 768000.0;

void sampleRate(ParseState& s, int track) {
    const char* option = track == 0 ? "-R" : "-r";
    const char* v = s.word() + 2;
    // A first digit of 1 to 9 rules out an empty value, a sign and a leading zero before the
    // number is converted.
    if (!(v[0] >= '1' && v[0] <= '9')) parameterMissing(option);
    const double rate = leadingReal(v);
    if (!(rate >= 1.0 && rate <= kHighestSampleRate)) rangeErrorF(option, 1.0, kHighestSampleRate, rate);
    (track == 0 ? s.g->canal1 : s.g->canal2).sampleRate = rate;
    (track == 0 ? s.g->input1RateGiven : s.g->input2RateGiven) = true;
}

// "-t" / "-T": an optional interval in seconds; 0 means the default 0.1.
template <class T>
void clock(ParseState& s, T& interval) {
    const char* v = s.word() + 2;
    // Only digits and dots may follow the letter, so signs, exponents and units are refused.
    if (std::strspn(v, "0123456789.") != std::strlen(v)) unknownFlag(s.word());
    if (*v) interval = static_cast<T>(leadingReal(v));
    // A bare option keeps an interval set earlier and falls back to 0.1 only if that is zero:
    // "-t0.5" followed by "-t" stays at 0.5, while "-t0" gives 0.1.
    if (interval == 0) interval = static_cast<T>(0.1);
}

// "-P1" turns preservation on; "-P0" and a bare "-P" turn it off, and all three set the option
// mark to 1. "-Pn" sets the mark to -1 and leaves preserveTrans as it was.
void transients(ParseState& s, int track) {
    ParametresAnalyseur& a = track == 0 ? s.g->analysis1 : s.g->analysis2;
    int& option = track == 0 ? s.transientOption1 : s.transientOption2;
    const char* v = s.word() + 2;
    if (*v == '\0') {
        a.preserveTrans = false;
        option = 1;
    } else if (*v == 'n') {
        option = -1;
    } else if (isDigit(*v)) {
        a.preserveTrans = leadingInt(v) != 0;
        option = 1;
    } else {
        keyError("leccmd:notnumber", s.word());
    }
}

}  // namespace

// Returns false without consuming anything if the word is not "-winn", so the caller can try other
// handlers. One number serves both inputs.
bool exactGroupOption(ParseState& s) {
    const char* w = s.word();
    if (std::strcmp(w, "-winn") == 0) {
        const int n = leadingInt(s.takeNumericText());
        if (n < 1) rangeErrorD(1, 0, "-winn", n);
        s.g->winnValue1 = s.g->winnValue2 = n;
        return true;
    }
    return false;
}

// Sends a one-letter option to its handler and returns true once it is dealt with; false means the
// letter is not in this group. In the paired letters from M to P, upper case addresses the first
// input and lower case the second.
bool frameLetterOption(ParseState& s, char letter) {
    Globals& g = *s.g;
    const char* w = s.word();
    switch (letter) {
        case 'N': fftSize(s); return true;
        case 'n': {
            // For the second analysis the size must be attached to the letter, and the
            // oversampling is left alone.
            const int n = leadingInt(w + 2);
            if (n == 0) keyError("leccmd:wrongfftsize", w);
            g.analysis2.fftSize = n;
            s.fftSizeGiven2 = true;
            return true;
        }
        case 'M': windowSize(s, 0); return true;
        case 'm': windowSize(s, 1); return true;
        // checkWindowName throws for an unknown name, so windowName receives only names known to
        // SWindow.
        case 'W': g.analysis1.windowName = checkWindowName(w + 2); return true;
        case 'w': g.analysis2.windowName = checkWindowName(w + 2); return true;
        case 'I': step(s, 0); return true;
        case 'i': step(s, 1); return true;
        case 'R': sampleRate(s, 0); return true;
        case 'r': sampleRate(s, 1); return true;
        case 't': clock(s, g.canal1.clockValue); return true;
        // Here the pair is not first and second input: "-t" sets the clock of the first input and
        // "-T" that of the output sound.
        case 'T': clock(s, g.outSound.clockValue); return true;
        case 'U':
        case 'u':
            // These switches take no value, so text attached to them makes the word an unknown
            // flag.
            if (w[2] != '\0') unknownFlag(w);
            (letter == 'U' ? g.canal1 : g.canal2).centreOnStart = false;
            return true;
        case 'P': transients(s, 0); return true;
        case 'p': transients(s, 1); return true;
        default: return false;
    }
}

}  // namespace leccmd_internal
