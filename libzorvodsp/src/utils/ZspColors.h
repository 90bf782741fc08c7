// Colour values. Only black exists so far; the named-colour table extends Colors.
#pragma once

namespace zsp
{

// Red, green and blue from 0 to 1.
struct ColorRGB { float red = 0.f, green = 0.f, blue = 0.f; };

class Colors
{
public:
    // Constant-initialised, so other load-time initialisers may copy them.
    static constexpr ColorRGB black{0.f, 0.f, 0.f};
};

} // namespace zsp
