// Matching of one OSC pattern part against one address part: the OSC 1.0 wildcards ('*', '?',
// '[...]' character sets with '!' and ranges, '{...}' alternatives), and, for index parts made of
// digits, the numeric forms '[first-last]', '[k]' and '{k1,k2,...}'.
//
// The matcher keeps no state between calls and allocates nothing, so it may run on the audio
// thread. Pattern parts reach it from untrusted packets: the recursion that '*' and '{' need is
// bounded in depth and in total work, and a part beyond those bounds does not match.
#pragma once

#include "common/ZspCharPointer_UTF8.h"
#include "common/ZspString.h"

namespace zsp::OscPatternMatcherImpl
{

// Limits for hostile pattern parts; ordinary parts stay far below them.
inline constexpr int kMaximumRecursionDepth = 64;
inline constexpr long kMaximumSteps = 1L << 20;

// Whether the text [text, textEnd) matches the pattern [pattern, patternEnd), character by
// character (Unicode code points). A pattern exhausted matches an exhausted text only; '*' at
// the end of the text succeeds only as the last pattern character ('a**' does not match 'a');
// an empty set '[]' is skipped; wildcards inside '{...}' are literal.
bool match(CharPointer_UTF8 pattern, CharPointer_UTF8 patternEnd, CharPointer_UTF8 text,
           CharPointer_UTF8 textEnd) noexcept;

} // namespace zsp::OscPatternMatcherImpl

namespace PatternMathingWithIndices
{

// Index matching of a pattern part against the index of a digit-only address part. Returns
// whether the part was handled, and then sets `matched`: any part holding '*' or '?' matches;
// '[lo-hi]' matches lo <= index <= hi (no swapping), '[k]' and '{k}' match k, '{k1,k2,...}' any
// of the k. Any other part (a non-digit bound or alternative) is left to the general matcher.
bool matchOscPattern(bool& matched, int index, zsp::String const& patternPart) noexcept;

} // namespace PatternMathingWithIndices
