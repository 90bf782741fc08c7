#pragma once
// The kernel's option parser: turns an argument vector (command name, options, output name last)
// into the parameter records of a Globals. leccmd_initverb pre-scans for the options that change
// process-wide printing; leccmd parses and completes; checkpar validates afterwards.
//
// Runs on the thread that starts the kernel. The vector's words must outlive the Globals: some
// option values are stored as pointers into it.

#include "globals/globals.h"

// The synthesis skip of "-oversamp a[/b][,[m][/n][,s]]" (s): the option takes 3 to kMaxSynthSkip
// (and 1e-5 over it, for values written with six decimals); synthSkipRefusal is its text for a
// skip it does not take (the catalogue's "leccmd:parameterrangef", without the line end).
constexpr double kMaxSynthSkip = 64;
bool synthSkipTaken(double skip);
std::string synthSkipRefusal(double skip);

// Pre-scan for "-quiet" and "-logfile" (sets the quiet flag, redirects the message stream).
void leccmd_initverb(int argc, const char* const* argv);
// Parses the vector into globals. True: the kernel must stop without processing (usage printed,
// or information only). Failures are the kernel's exceptions.
bool leccmd(int argc, const char* const* argv, Globals* globals, bool infoOnly);
// Applies a transposition-type value, a number or a break-point file, to the break-point
// functions chosen by the selector ('H', 'h', 'k', 'e', 'D').
void fileornumber(const char* text, char selector, Globals* globals);
// The number of processors configured in the system; 1 when it cannot be found.
int get_number_of_logical_cpus();

// Sub-parsers of option values.
void parseModulationArg(const char* option, ModulationParams& params, const char* text);
void parseTransenvAlias(Globals* globals, const char* option, double factor, bool positiveOnly,
                        const char* text);
void parseTrueEnvOrder(ParametresAnalyseur& analysis1, ParametresAnalyseur& analysis2, bool f0Max,
                       const char* text);
// The canonical name of a window name (a constant of the window table).
const char* checkWindowName(const char* name);

enum SampSizeE : int { eSize8 = 1, eSize16 = 2, eSize24 = 3, eSize32 = 4, eSize64 = 8 };
enum SampCodeE : int { eFloatSamples = 0, eIntSamples = 1 };
// Sample size and coding from a sound-file format text; never fails (unknown texts give 16-bit
// integers and a warning). fileType is neither read nor written.
void convertFileFormatString(const char* format, int* fileType, SampSizeE* size, SampCodeE* code);

namespace leccmd_numbers {
// The leading decimal integer (optional blanks and sign) of a text; 0 when there is none; values
// beyond the 32-bit range saturate.
int leadingInt(const char* text);
// The leading decimal number (optional blanks, sign, fraction, exponent) in the C locale; 0 when
// there is none ("nan" and "inf" are not decimal numbers); overflow saturates at the largest
// finite double.
double leadingReal(const char* text);
// The leading number and the position after it (text itself when there is none).
double leadingReal(const char* text, const char** end);
// Every character a digit, blank or one of "+,-.Ee".
bool isNumericText(const char* text);
bool isAllDigits(const char* text);
// A double as a float, saturated at the largest finite float.
float toFloat(double v);
}  // namespace leccmd_numbers
