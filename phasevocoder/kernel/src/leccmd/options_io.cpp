// Inputs, output name, positions, channels, file patterns, memory inputs and run control.

#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "leccmd/leccmd_internal.h"
#include "modules/show_version.h"
#include "tmx/messages.h"

using leccmd_numbers::leadingInt;
using leccmd_numbers::leadingReal;

namespace leccmd_internal {

namespace {


// "-B", "-b", "-E", "-e": seconds when the value holds "." or "s", samples otherwise.
void position(ParseState& s, double& seconds, std::int64_t& samples) {
    const char* w = s.word();
    const char* v = w + 2;
    if (*v == '\0') parameterMissing(w);
    // Remembers whether a digit has been seen, because a final "s" is a unit only after a number:
    // "2s" passes, "s" and "2sx" are refused.
    bool digit = false;
    for (const char* p = v; *p; ++p) {
        if (isDigit(*p)) {
            digit = true;
            continue;
        }
        if (std::strchr(" +,-.Ee", *p)) continue;
        if (!(*p == 's' && p[1] == '\0' && digit)) unknownFlag(w);
        break;
    }
    // "2s" and "2.0" are seconds, "44100" is a sample count. Only the chosen variable is written;
    // the other keeps its value.
    if (std::strchr(v, '.') || std::strchr(v, 's')) {
        seconds = leadingReal(v);
    } else {
        errno = 0;
        samples = std::strtoll(v, nullptr, 10);  // saturates on overflow
    }
}

// Channel numbers count from 1 on the command line and from 0 inside, so "-c2" stores 1. For the
// first input, "-Ck2" also records channel 1 as the kept output channel, while "-C2" records it as
// the data channel.
void channel(ParseState& s, char letter) {
    Globals& g = *s.g;
    const char* v = s.word() + 2;
    if (letter == 'c') {
        // Requiring a first digit of 1 to 9 keeps "0" from turning into index -1.
        if (!(v[0] >= '1' && v[0] <= '9')) MessageDie("\n*** ERROR: %s\n", LookupMessage("leccmd:cflagwithoutnumber"));
        g.canal2.processedChannel = leadingInt(v) - 1;
        g.canal2.oneChannel = false;
        g.canal2.channelGiven = true;
        return;
    }
    const bool keep = v[0] == 'k';
    if (keep) ++v;
    if (!(v[0] >= '1' && v[0] <= '9')) MessageDie("\n*** ERROR: %s\n", LookupMessage("leccmd:Cflagwithoutnumber"));
    const int n = leadingInt(v) - 1;
    g.canal1.processedChannel = n;
    g.canal1.oneChannel = keep;
    g.canal1.channelGiven = true;
    if (keep) {
        g.outSound.keptChannel = n;
    } else {
        g.dataChannel = n;
        g.dataChannelGiven = true;
    }
}

// Splits "name=v1,v2,..." into the name and its values.
void splitPattern(std::string& pattern, std::vector<std::string>& values) {
    // "take=a,b" becomes the name "take" with the values "a" and "b". Text without "=" stays as it
    // is and yields no values.
    const std::size_t e = pattern.find('=');
    if (e == std::string::npos) return;
    std::size_t start = e + 1;
    // An empty field between two commas is kept as an empty value, but a comma at the very end
    // adds none, because start has then reached the end of the text.
    while (start < pattern.size()) {
        const std::size_t comma = pattern.find(',', start);
        if (comma == std::string::npos) {
            values.push_back(pattern.substr(start));
            break;
        }
        values.push_back(pattern.substr(start, comma - start));
        start = comma + 1;
    }
    // The name is cut out last, since the values are still being read from the same string until
    // then.
    pattern.resize(e);
}

// The output name is accepted only as the last word of the command line; anywhere else the word is
// an unknown flag.
void outputName(ParseState& s) {
    const char* w = s.word();
    if (!s.isLast()) unknownFlag(w);
    if (std::strcmp(w, "--data_frame") == 0) {
        s.g->params.outputName = "-";
        s.g->wholeFrameOutput = true;
    } else {
        // Only the first dash is dropped, so "--" yields "-", the same name that "--data_frame"
        // sets.
        s.g->params.outputName = w + 1;
    }
}

}  // namespace

// Tries the options that are whole words and returns false if none fits, leaving the position
// unchanged for other handlers.
bool ioExactOption(ParseState& s) {
    Globals& g = *s.g;
    const char* w = s.word();
    if (std::strcmp(w, "-memfft") == 0) {
        g.inputDataKind = 2;
    } else if (std::strcmp(w, "-memfullfft") == 0) {
        g.inputDataKind = 1;
    } else if (std::strcmp(w, "-memana") == 0) {
        g.inputDataKind = 3;
        // Of the three memory options only this one also marks the input as data; the other two
        // set just the kind.
        g.inputIsData = true;
    } else if (std::strncmp(w, "-filepat", 8) == 0) {
        // A longer word such as "-filepatx" is reported here as unknown and does not fall through
        // to the handlers tried later.
        if (w[8] != '\0') unknownFlag(w);
        const char* v = s.takeValue();
        g.canal1.filePattern = v;
        // Cleared first, so that a value without "::" does not leave the second input with an
        // earlier pattern.
        g.canal2.filePattern.clear();
        const char* sep = std::strlen(v) >= 2 ? std::strstr(v, "::") : nullptr;
        if (sep) {
            g.canal2.filePattern = sep + 2;
            if (sep > v) g.canal1.filePattern.resize(static_cast<std::size_t>(sep - v));
        }
        // Runs after the two parts are separated, so each input finds its own "=": "a=1::b=2"
        // gives "a" with "1" and "b" with "2".
        splitPattern(g.canal1.filePattern, g.canal1.filePatternValues);
        splitPattern(g.canal2.filePattern, g.canal2.filePatternValues);
    } else if (std::strncmp(w, "-ofilepat", 9) == 0) {
        if (w[9] != '\0') unknownFlag(w);
        g.outSound.filePattern = s.takeValue();
        splitPattern(g.outSound.filePattern, g.outSound.filePatternValues);
    } else {
        return false;
    }
    return true;
}

// Handles the options known by their first letter; false means the letter belongs to another
// group. Upper case addresses the first input and lower case the second for S, B, E and C.
bool ioLetterOption(ParseState& s, char letter) {
    Globals& g = *s.g;
    const char* w = s.word();
    switch (letter) {
        case '-': outputName(s); return true;
        case 'S':
        case 's': {
            const char* name = w + 2;
            // The name may be attached ("-Sin") or be the next word ("-S in"). The test for the
            // last word comes before the increment, so argv is not read past its end.
            if (*name == '\0') {
                if (s.isLast()) parameterMissing(letter == 'S' ? "-S" : "-s");
                name = s.argv[++s.index];
            }
            (letter == 'S' ? g.canal1 : g.canal2).name = name;
            // Naming a second input is also what switches it on; the first input needs no such
            // switch.
            if (letter == 's') g.secondInputOn = 1;
            return true;
        }
        case 'B': position(s, g.canal1.beginSeconds, g.canal1.beginSamples); return true;
        case 'b': position(s, g.canal2.beginSeconds, g.canal2.beginSamples); return true;
        case 'E': position(s, g.canal1.endSeconds, g.canal1.endSamples); return true;
        case 'e': position(s, g.canal2.endSeconds, g.canal2.endSamples); return true;
        case 'C':
        case 'c': channel(s, letter); return true;
        case 'o': MessageDie("\n*** ERROR: %s\n", LookupMessage("leccmd:nooutfromchannel2"));
        case 'v':
            if (w[2] != '\0' && std::strcmp(w + 2, "v") != 0) unknownFlag(w);
            // With a result record present the version is shown; without one the same option turns
            // on verbose output. "-v" and "-vv" are treated alike.
            if (s.result) show_version();
            else g.verbose = 1;
            return true;
        case 'J':
            // The option is still accepted: returning true after the warning lets parsing go on
            // with the next word.
            ComplexWarning("-J flag has been discontinued, will use analysis window instead\n");
            return true;
        default: return false;
    }
}

}  // namespace leccmd_internal
