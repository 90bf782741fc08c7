#pragma once
// Shared by the option parser's units: the state of one parse and the option tables.

#include <span>
#include <string>
#include <vector>

#include "leccmd/leccmd.h"

namespace leccmd_internal {

inline bool isDigit(char c) { return c >= '0' && c <= '9'; }

// The mixer kind that reads a second file (the cross-synthesis file).
constexpr int kMixerCross = 0x300;

// One call of leccmd: the vector, the current word and the flags only the completion steps read.
struct ParseState {
    int argc = 0;
    const char* const* argv = nullptr;
    Globals* g = nullptr;
    int index = 1;      // the current word
    bool result = false;
    bool stop = false;  // usage printed: end the parse without completion

    int transposeModeOption = 0;
    bool transncGiven = false;
    bool dilationGiven = false;
    bool envScaleGiven = false;
    bool envScaleNoGiven = false;
    bool envTypeGiven1 = false;
    bool envTypeGiven2 = false;
    bool fftSizeGiven1 = false;
    bool fftSizeGiven2 = false;
    int windowBpfGiven1 = 0;
    int windowBpfGiven2 = 0;
    int transientOption1 = 0;
    int transientOption2 = 0;
    bool envpGiven1 = false;
    bool envpGiven2 = false;
    const char* avSFacArg = nullptr;
    const char* avAlphaArg = nullptr;
    const char* avBetaArg = nullptr;
    const char* avRelaxArg = nullptr;
    const char* avDetArg = nullptr;
    int avGammaArg = 1;

    const char* word() const { return argv[index]; }
    bool isLast() const { return index >= argc - 1; }
    const char* peek() const { return isLast() ? nullptr : argv[index + 1]; }
    // The next word as the option's value; the missing-value error when there is none.
    const char* takeValue();
    // The same, refusing a value that begins with "-".
    const char* takeValueNoDash();
    // The same, refusing a value that is not a numeric text.
    const char* takeNumericText();
};

[[noreturn]] void unknownFlag(const char* word);
[[noreturn]] void parameterMissing(const char* option);
// Errors with the parser's place and a fixed text or a catalogue key with its arguments.
[[noreturn]] void parseError(const std::string& text);
[[noreturn]] void rangeErrorF(const char* option, double low, double high, double value);
[[noreturn]] void rangeErrorD(int low, int high, const char* option, int value);

enum class Match {
    Exact,    // the word is the name; a longer word beginning with it is an unknown flag
    Prefix,   // every word beginning with the name
    ExactNul  // only the word itself; a longer word goes on to the later tests
};

using Handler = void (*)(ParseState&);
struct LongOption {
    const char* name;
    Match match;
    Handler handle;
};

// The long options of each group, in their order.
std::span<const LongOption> runOptions();
std::span<const LongOption> transpositionOptions();
std::span<const LongOption> analysisOptions();
std::span<const LongOption> envelopeOptions();
std::span<const LongOption> transientOptions();
std::span<const LongOption> synthesisOptions();

// Options that are not matched by name: the exact-compare group and the single-letter options
// (by the letter after "-"). Each answers whether it took the word.
bool exactGroupOption(ParseState& s);
bool frameLetterOption(ParseState& s, char letter);
bool analysisExactOption(ParseState& s);
bool analysisLetterOption(ParseState& s, char letter);
bool processingLetterOption(ParseState& s, char letter);
bool ioExactOption(ParseState& s);
bool ioLetterOption(ParseState& s, char letter);

// Completion steps after the last word.
void completeParameters(ParseState& s);

// Prints the help: commandPath names the program (null: "tramel"); helpFlag is the word that
// asked for it ("-h<letter>[html]", "-psn", or null for the short usage).
void usage(const char* commandPath, const char* helpFlag);

// For the help's tests: the section page an anchor is documented on ("tmxhelpAll.html" when it
// has none), and every entry's key, argument count and referenced anchors.
const char* helpPageOf(const char* anchor);
struct HelpEntryInfo {
    const char* key;
    std::size_t argumentCount;  // 0 for texts printed as they stand
    std::vector<const char*> references;
};
std::vector<HelpEntryInfo> helpEntryInfo();

}  // namespace leccmd_internal
