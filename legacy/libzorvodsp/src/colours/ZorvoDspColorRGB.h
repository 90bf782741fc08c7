#pragma once
// Colours of the older library from texts "0x" + AARRGGBB (the alpha byte is dropped).

#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvodsp {

// 16 times the first hexadecimal digit plus the second; -1 when either is no hexadecimal digit.
int HexByteValue(char high, char low);

struct ColorRGB {
    float red = 0.0f;
    float green = 0.0f;
    float blue = 0.0f;

    ColorRGB() = default;
    constexpr ColorRGB(float r, float g, float b) : red(r), green(g), blue(b) {}
    // Every "0x" is removed, the alpha pair skipped, then red, green and blue pairs read; a pair
    // that is not hexadecimal, or missing in a short text, reads as -1 (component -1/255).
    explicit ColorRGB(const String& text);
    bool operator==(const ColorRGB& other) const = default;
};

}  // namespace zorvodsp
}  // namespace legacy
