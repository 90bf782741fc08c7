#pragma once
// Character classes used by the older library's string, colour and XML code.

namespace legacy {
namespace zorvodsp {

bool IsDigit(char c);
bool IsAlphaNumeric(wchar_t c);  // a wide-character letter or digit
wchar_t ToUpper(wchar_t c);
// 0-9 for '0'-'9', 10-15 for 'a'-'f' and 'A'-'F', -1 for anything else.
int HexDigitValue(char c);
int HexDigitValue(wchar_t c);

}  // namespace zorvodsp
}  // namespace legacy
