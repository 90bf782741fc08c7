#include "colours/ZorvoDspColorRGB.h"

#include "text/ZorvoDspCharacters.h"

namespace legacy {
namespace zorvodsp {

int HexByteValue(char high, char low) {
    const int h = HexDigitValue(high), l = HexDigitValue(low);
    if (h < 0 || l < 0) return -1;
    return 16 * h + l;
}

ColorRGB::ColorRGB(const String& text) {
    String digits = text;
    digits.Remove("0x");
    // Pairs beyond the end of a short text are never read: they count as invalid.
    auto pair = [&](int at) {
        if (at + 1 >= digits.GetLength()) return -1;
        return HexByteValue(*digits.CharPointerAt(at), *digits.CharPointerAt(at + 1));
    };
    red = static_cast<float>(pair(2)) / 255.0f;
    green = static_cast<float>(pair(4)) / 255.0f;
    blue = static_cast<float>(pair(6)) / 255.0f;
}

}  // namespace zorvodsp
}  // namespace legacy
