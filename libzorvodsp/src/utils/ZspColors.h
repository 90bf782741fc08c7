// Colour values and the table of named colours (CSS colour keywords, "grey" spellings only).
// Everything here runs on Max's main thread.
#pragma once

#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspStringMap.h"

#include <cstdint>

namespace zsp
{

// Red, green and blue from 0 to 1.
struct ColorRGB
{
    // The defaults make a value-initialised colour black. The struct remains an aggregate, which
    // lets ColorFromBytes fill it by position in the order red, green, blue.
    float red = 0.f, green = 0.f, blue = 0.f;
};

// Red, green, blue and alpha from 0 to 1 (alpha 0 is transparent). Nothing is clamped.
struct ColorRGBA
{
    // All zero means fully transparent black, so a default ColorRGBA draws nothing until its alpha
    // is set as well.
    float red = 0.f, green = 0.f, blue = 0.f, alpha = 0.f;

    // Uses the member defaults above, and its long text form is "0x00000000". This differs from
    // converting a default ColorRGB, which gives opaque black.
    constexpr ColorRGBA() = default;
    // Takes alpha last, although the packed number and the text of ToHtmlCode put it first. Values
    // outside 0 to 1 are stored as given and wrap when they are turned into bytes.
    constexpr ColorRGBA(float r, float g, float b, float a) : red(r), green(g), blue(b), alpha(a) {}
    // Deliberately usable as an implicit conversion: a named colour can be passed wherever a
    // ColorRGBA is expected, and it arrives opaque.
    constexpr ColorRGBA(ColorRGB const& c) : red(c.red), green(c.green), blue(c.blue), alpha(1.f) {}

    // Red, green and blue scaled by 1 / (amount + 1); alpha kept.
    ColorRGBA Darker(float amount) const;
    // "0x" and eight lowercase hexadecimal digits AARRGGBB (each component truncated from 255 c).
    String ToHtmlCode() const;
    // Six lowercase hexadecimal digits RRGGBB, no "#".
    String ToSvg() const;
};

// The red, green and blue bytes of 0xAARRGGBB divided by 255 in single precision.
constexpr ColorRGB ColorFromBytes(std::uint32_t argb)
{
    // The top byte is never read, so 0x6495ed and 0xff6495ed give the same colour: 100/255,
    // 149/255 and 237/255. The text forms truncate rather than round, so they rely on this exact
    // division bringing every byte back unchanged; a different way of scaling could land just
    // below a whole number and lose one.
    return ColorRGB{static_cast<float>((argb >> 16) & 255u) / 255.f, static_cast<float>((argb >> 8) & 255u) / 255.f,
                    static_cast<float>(argb & 255u) / 255.f};
}

// Offers each named colour in two ways: as a compile-time constant for code that knows which one
// it wants, and through the run-time table for names that arrive as text. The two are separate
// lists with nothing at build time to tie them together, so a colour added or changed in one must
// be edited in the other. ColorFromBytes stands outside the class because a class's own constexpr
// function cannot be called in the initialisers of its static members while the class is still
// incomplete.
class Colors
{
public:
    // There is nothing to instantiate, as all other members are static.
    Colors() = delete;

    // The colour of a table name (case ignored, quotes accepted); throws "invalid color : " and
    // the quoted name otherwise.
    static ColorRGB GetColor(String const& name);
    // One name per distinct colour, in table order (135 names).
    static StringArray GetListOfAvailableColorsAsStringArray(bool lowerCase);
    // The table of 137 names to opaque 0xAARRGGBB values, filled on first use.
    static StringMap<std::uint32_t> const& getColorsNameMap();

    // Constant-initialised, so load-time initialisers elsewhere may copy them.
    static constexpr ColorRGB black = ColorFromBytes(0x000000u);
    // The constants leave out the alpha byte, which ColorFromBytes ignores, whereas the table
    // values carry 0xff there. 255 / 255 is exactly 1, so white has no rounding error.
    static constexpr ColorRGB white = ColorFromBytes(0xffffffu);
    static constexpr ColorRGB blue = ColorFromBytes(0x0000ffu);
    // 128 / 255 is about 0.502, slightly more than half. A component of exactly 0.5 becomes byte
    // 127 instead, so it does not give this grey.
    static constexpr ColorRGB grey = ColorFromBytes(0x808080u);
    // As in CSS, green is the half-bright 128; the full-bright one is lime.
    static constexpr ColorRGB green = ColorFromBytes(0x008000u);
    static constexpr ColorRGB red = ColorFromBytes(0xff0000u);
    static constexpr ColorRGB yellow = ColorFromBytes(0xffff00u);
    // From here on the order is alphabetical, apart from darkgrey before darkgreen; the seven
    // before it are the common colours that lead the list of names.
    static constexpr ColorRGB aliceblue = ColorFromBytes(0xf0f8ffu);
    static constexpr ColorRGB antiquewhite = ColorFromBytes(0xfaebd7u);
    // The same colour as cyan. This name comes first in the table, so it is the one the list of
    // available names shows.
    static constexpr ColorRGB aqua = ColorFromBytes(0x00ffffu);
    static constexpr ColorRGB aquamarine = ColorFromBytes(0x7fffd4u);
    static constexpr ColorRGB azure = ColorFromBytes(0xf0ffffu);
    static constexpr ColorRGB beige = ColorFromBytes(0xf5f5dcu);
    static constexpr ColorRGB bisque = ColorFromBytes(0xffe4c4u);
    static constexpr ColorRGB blanchedalmond = ColorFromBytes(0xffebcdu);
    static constexpr ColorRGB blueviolet = ColorFromBytes(0x8a2be2u);
    static constexpr ColorRGB brown = ColorFromBytes(0xa52a2au);
    static constexpr ColorRGB burlywood = ColorFromBytes(0xdeb887u);
    static constexpr ColorRGB cadetblue = ColorFromBytes(0x5f9ea0u);
    static constexpr ColorRGB chartreuse = ColorFromBytes(0x7fff00u);
    static constexpr ColorRGB chocolate = ColorFromBytes(0xd2691eu);
    static constexpr ColorRGB coral = ColorFromBytes(0xff7f50u);
    static constexpr ColorRGB cornflowerblue = ColorFromBytes(0x6495edu);
    static constexpr ColorRGB cornsilk = ColorFromBytes(0xfff8dcu);
    static constexpr ColorRGB crimson = ColorFromBytes(0xdc143cu);
    // Equal to aqua; a valid name for GetColor but absent from the list of available names.
    static constexpr ColorRGB cyan = ColorFromBytes(0x00ffffu);
    static constexpr ColorRGB darkblue = ColorFromBytes(0x00008bu);
    static constexpr ColorRGB darkcyan = ColorFromBytes(0x008b8bu);
    static constexpr ColorRGB darkgoldenrod = ColorFromBytes(0xb8860bu);
    // 85 of 255, which is darker than grey. The CSS keyword of this name is 169 and lighter than
    // grey, so do not "correct" it from a CSS list; the tests expect 85.
    static constexpr ColorRGB darkgrey = ColorFromBytes(0x555555u);
    static constexpr ColorRGB darkgreen = ColorFromBytes(0x006400u);
    static constexpr ColorRGB darkkhaki = ColorFromBytes(0xbdb76bu);
    static constexpr ColorRGB darkmagenta = ColorFromBytes(0x8b008bu);
    static constexpr ColorRGB darkolivegreen = ColorFromBytes(0x556b2fu);
    static constexpr ColorRGB darkorange = ColorFromBytes(0xff8c00u);
    static constexpr ColorRGB darkorchid = ColorFromBytes(0x9932ccu);
    static constexpr ColorRGB darkred = ColorFromBytes(0x8b0000u);
    static constexpr ColorRGB darksalmon = ColorFromBytes(0xe9967au);
    static constexpr ColorRGB darkseagreen = ColorFromBytes(0x8fbc8fu);
    static constexpr ColorRGB darkslateblue = ColorFromBytes(0x483d8bu);
    static constexpr ColorRGB darkslategrey = ColorFromBytes(0x2f4f4fu);
    static constexpr ColorRGB darkturquoise = ColorFromBytes(0x00ced1u);
    static constexpr ColorRGB darkviolet = ColorFromBytes(0x9400d3u);
    static constexpr ColorRGB deeppink = ColorFromBytes(0xff1493u);
    static constexpr ColorRGB deepskyblue = ColorFromBytes(0x00bfffu);
    // At 105 this lies between darkgrey (85) and grey (128). Going up from grey follow silver
    // (192), lightgrey (211), gainsboro (220) and whitesmoke (245).
    static constexpr ColorRGB dimgrey = ColorFromBytes(0x696969u);
    static constexpr ColorRGB dodgerblue = ColorFromBytes(0x1e90ffu);
    static constexpr ColorRGB firebrick = ColorFromBytes(0xb22222u);
    static constexpr ColorRGB floralwhite = ColorFromBytes(0xfffaf0u);
    static constexpr ColorRGB forestgreen = ColorFromBytes(0x228b22u);
    // The same colour as magenta, and the one of the two names that the list of available names
    // keeps.
    static constexpr ColorRGB fuchsia = ColorFromBytes(0xff00ffu);
    static constexpr ColorRGB gainsboro = ColorFromBytes(0xdcdcdcu);
    static constexpr ColorRGB gold = ColorFromBytes(0xffd700u);
    static constexpr ColorRGB goldenrod = ColorFromBytes(0xdaa520u);
    static constexpr ColorRGB greenyellow = ColorFromBytes(0xadff2fu);
    static constexpr ColorRGB honeydew = ColorFromBytes(0xf0fff0u);
    static constexpr ColorRGB hotpink = ColorFromBytes(0xff69b4u);
    static constexpr ColorRGB indianred = ColorFromBytes(0xcd5c5cu);
    static constexpr ColorRGB indigo = ColorFromBytes(0x4b0082u);
    static constexpr ColorRGB ivory = ColorFromBytes(0xfffff0u);
    static constexpr ColorRGB khaki = ColorFromBytes(0xf0e68cu);
    static constexpr ColorRGB lavender = ColorFromBytes(0xe6e6fau);
    static constexpr ColorRGB lavenderblush = ColorFromBytes(0xfff0f5u);
    static constexpr ColorRGB lemonchiffon = ColorFromBytes(0xfffacdu);
    static constexpr ColorRGB lightblue = ColorFromBytes(0xadd8e6u);
    static constexpr ColorRGB lightcoral = ColorFromBytes(0xf08080u);
    static constexpr ColorRGB lightcyan = ColorFromBytes(0xe0ffffu);
    static constexpr ColorRGB lightgoldenrodyellow = ColorFromBytes(0xfafad2u);
    static constexpr ColorRGB lightgreen = ColorFromBytes(0x90ee90u);
    // Like the other greys, it is known only by this spelling; "lightgray" makes GetColor throw.
    static constexpr ColorRGB lightgrey = ColorFromBytes(0xd3d3d3u);
    static constexpr ColorRGB lightpink = ColorFromBytes(0xffb6c1u);
    static constexpr ColorRGB lightsalmon = ColorFromBytes(0xffa07au);
    static constexpr ColorRGB lightseagreen = ColorFromBytes(0x20b2aau);
    static constexpr ColorRGB lightskyblue = ColorFromBytes(0x87cefau);
    static constexpr ColorRGB lightslategrey = ColorFromBytes(0x778899u);
    static constexpr ColorRGB lightsteelblue = ColorFromBytes(0xb0c4deu);
    static constexpr ColorRGB lightyellow = ColorFromBytes(0xffffe0u);
    // Full green, 0x00ff00, twice as bright in byte terms as the constant called green.
    static constexpr ColorRGB lime = ColorFromBytes(0x00ff00u);
    static constexpr ColorRGB limegreen = ColorFromBytes(0x32cd32u);
    static constexpr ColorRGB linen = ColorFromBytes(0xfaf0e6u);
    // Equal to fuchsia, and left out of the list of available names for that reason.
    static constexpr ColorRGB magenta = ColorFromBytes(0xff00ffu);
    static constexpr ColorRGB maroon = ColorFromBytes(0x800000u);
    static constexpr ColorRGB mediumaquamarine = ColorFromBytes(0x66cdaau);
    static constexpr ColorRGB mediumblue = ColorFromBytes(0x0000cdu);
    static constexpr ColorRGB mediumorchid = ColorFromBytes(0xba55d3u);
    static constexpr ColorRGB mediumpurple = ColorFromBytes(0x9370dbu);
    static constexpr ColorRGB mediumseagreen = ColorFromBytes(0x3cb371u);
    static constexpr ColorRGB mediumslateblue = ColorFromBytes(0x7b68eeu);
    static constexpr ColorRGB mediumspringgreen = ColorFromBytes(0x00fa9au);
    static constexpr ColorRGB mediumturquoise = ColorFromBytes(0x48d1ccu);
    static constexpr ColorRGB mediumvioletred = ColorFromBytes(0xc71585u);
    static constexpr ColorRGB midnightblue = ColorFromBytes(0x191970u);
    static constexpr ColorRGB mintcream = ColorFromBytes(0xf5fffau);
    static constexpr ColorRGB mistyrose = ColorFromBytes(0xffe4e1u);
    static constexpr ColorRGB navajowhite = ColorFromBytes(0xffdeadu);
    static constexpr ColorRGB navy = ColorFromBytes(0x000080u);
    static constexpr ColorRGB oldlace = ColorFromBytes(0xfdf5e6u);
    static constexpr ColorRGB olive = ColorFromBytes(0x808000u);
    static constexpr ColorRGB olivedrab = ColorFromBytes(0x6b8e23u);
    static constexpr ColorRGB orange = ColorFromBytes(0xffa500u);
    static constexpr ColorRGB orangered = ColorFromBytes(0xff4500u);
    static constexpr ColorRGB orchid = ColorFromBytes(0xda70d6u);
    static constexpr ColorRGB palegoldenrod = ColorFromBytes(0xeee8aau);
    static constexpr ColorRGB palegreen = ColorFromBytes(0x98fb98u);
    static constexpr ColorRGB paleturquoise = ColorFromBytes(0xafeeeeu);
    static constexpr ColorRGB palevioletred = ColorFromBytes(0xdb7093u);
    static constexpr ColorRGB papayawhip = ColorFromBytes(0xffefd5u);
    static constexpr ColorRGB peachpuff = ColorFromBytes(0xffdab9u);
    static constexpr ColorRGB peru = ColorFromBytes(0xcd853fu);
    static constexpr ColorRGB pink = ColorFromBytes(0xffc0cbu);
    static constexpr ColorRGB plum = ColorFromBytes(0xdda0ddu);
    static constexpr ColorRGB powderblue = ColorFromBytes(0xb0e0e6u);
    static constexpr ColorRGB purple = ColorFromBytes(0x800080u);
    static constexpr ColorRGB rosybrown = ColorFromBytes(0xbc8f8fu);
    static constexpr ColorRGB royalblue = ColorFromBytes(0x4169e1u);
    static constexpr ColorRGB saddlebrown = ColorFromBytes(0x8b4513u);
    static constexpr ColorRGB salmon = ColorFromBytes(0xfa8072u);
    static constexpr ColorRGB sandybrown = ColorFromBytes(0xf4a460u);
    static constexpr ColorRGB seagreen = ColorFromBytes(0x2e8b57u);
    static constexpr ColorRGB seashell = ColorFromBytes(0xfff5eeu);
    static constexpr ColorRGB sienna = ColorFromBytes(0xa0522du);
    static constexpr ColorRGB silver = ColorFromBytes(0xc0c0c0u);
    static constexpr ColorRGB skyblue = ColorFromBytes(0x87ceebu);
    static constexpr ColorRGB slateblue = ColorFromBytes(0x6a5acdu);
    static constexpr ColorRGB slategrey = ColorFromBytes(0x708090u);
    static constexpr ColorRGB snow = ColorFromBytes(0xfffafau);
    static constexpr ColorRGB springgreen = ColorFromBytes(0x00ff7fu);
    static constexpr ColorRGB steelblue = ColorFromBytes(0x4682b4u);
    // Being a class member, this does not collide with the tan function of the C library, but
    // inside Colors the plain name means the colour.
    static constexpr ColorRGB tan = ColorFromBytes(0xd2b48cu);
    // Half of aqua in byte terms, yet not what Darker(1) makes of aqua: that gives 0.5, which is
    // written as 7f, not 80.
    static constexpr ColorRGB teal = ColorFromBytes(0x008080u);
    static constexpr ColorRGB thistle = ColorFromBytes(0xd8bfd8u);
    static constexpr ColorRGB tomato = ColorFromBytes(0xff6347u);
    static constexpr ColorRGB turquoise = ColorFromBytes(0x40e0d0u);
    static constexpr ColorRGB violet = ColorFromBytes(0xee82eeu);
    static constexpr ColorRGB wheat = ColorFromBytes(0xf5deb3u);
    static constexpr ColorRGB whitesmoke = ColorFromBytes(0xf5f5f5u);
    // 154, 205 and 50. The last row of the table as well, so it closes the list of available names
    // at index 134.
    static constexpr ColorRGB yellowgreen = ColorFromBytes(0x9acd32u);
};

} // namespace zsp
