/*
 * Tests and converts single characters: digits and hex digits by fixed ASCII ranges, wide letters
 * and upper case through the C library, whose answers follow the current C locale.
 */
#include "text/ZorvoDspCharacters.h"

#include <cwctype>

namespace legacy {
namespace zorvodsp {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

bool IsAlphaNumeric(wchar_t c) { return std::iswalnum(static_cast<wint_t>(c)) != 0; }

wchar_t ToUpper(wchar_t c) { return static_cast<wchar_t>(std::towupper(static_cast<wint_t>(c))); }

int HexDigitValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') return static_cast<int>(c - L'0');
    if (c >= L'a' && c <= L'f') return static_cast<int>(c - L'a') + 10;
    if (c >= L'A' && c <= L'F') return static_cast<int>(c - L'A') + 10;
    return -1;
}

// Going through unsigned char keeps a byte above 0x7f from widening to a negative value.
int HexDigitValue(char c) { return HexDigitValue(static_cast<wchar_t>(static_cast<unsigned char>(c))); }

}  // namespace zorvodsp
}  // namespace legacy
