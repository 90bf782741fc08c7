/*
 * Turns a bracketed text into integers in steps: blanks go, the brackets are checked and removed,
 * then a single dash selects the range form and a slash the list form. Both forms split the text
 * with IndexListTokens and convert the tokens with IndexListValue, so one bad token fails the
 * whole call. The result is cleared first and filled only after the tokens have passed.
 */
#include "text/ZorvoDspIndexList.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>

#include "text/ZorvoDspTimeStamp.h"

namespace legacy {
namespace zorvodsp {

namespace {

// The value of a whole-number token when it fits an int (an overflowing atoi is never used).
bool IndexListValue(const String& token, int& value) {
    if (!token.IsInt()) return false;
    errno = 0;
    const long long parsed = std::strtoll(token.c_str(), nullptr, 10);
    // IsInt accepts values up to 4294967295, so 3000000000 gets this far and has to be refused
    // here.
    if (errno != 0 || parsed > INT_MAX) return false;
    value = static_cast<int>(parsed);
    return true;
}

std::vector<String> IndexListTokens(const String& text, const char* delimiters) {
    // Tokenize gets a writable copy, terminator included, so the caller's text stays as it is.
    std::vector<char> buffer(text.c_str(), text.c_str() + text.GetLength() + 1);
    std::vector<String> tokens;
    Tokenize(tokens, buffer.data(), delimiters);
    return tokens;
}

}  // namespace

bool ParseIndexList(std::vector<int>& result, const String& text, int capacity) {
    result.clear();
    String copy = text;
    copy.ReplaceAll(" ", "");
    copy.ReplaceAll("\t", "");
    if (!copy.StartsWith('[') || !copy.EndsWith(']')) return false;
    copy.RemoveUpToFirstOccurence("[");
    copy.RemoveLastOccurence("]");
    // Exactly one dash means a range. "1/-2" comes here too and fails on the token "1/", while
    // "1-2-3" passes by and fails below for lack of a slash.
    if (copy.CountOccurence("-", false) == 1) {
        const std::vector<String> tokens = IndexListTokens(copy, "-");
        int first = 0, last = 0;
        if (tokens.size() != 2 || !IndexListValue(tokens[0], first) || !IndexListValue(tokens[1], last)) return false;
        if (!(first < last) || first <= 0 || last <= 0) return false;
        if (first > capacity) {
            result.push_back(first);
            return true;
        }
        for (int i = first; i <= std::min(last, capacity); ++i) result.push_back(i);
        return true;
    }
    if (!copy.Contains("/")) return false;
    const std::vector<String> tokens = IndexListTokens(copy, "/");
    if (tokens.empty()) return false;
    std::vector<int> values;
    for (const String& token : tokens) {
        int value = 0;
        if (!IndexListValue(token, value)) return false;
        values.push_back(value);
    }
    result = values;
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
