/*
 * Turns colours into text and colour names into colours. Component values are packed into one
 * 0xAARRGGBB number for the long text form, and the short form is cut out of that text, so both
 * share the same truncation. Names go the other way: a constant array fills one map on first use,
 * and both the lookup and the list of available names read that map. The order of the array is
 * therefore visible to callers, as it decides the order of the list and which of two names for the
 * same colour is kept.
 */
#include "utils/ZspColors.h"

#include "common/ZspExceptions.h"

#include <cstdio>

namespace zsp
{

namespace
{

// The integer part of 255 c, in single precision.
unsigned toByte(float c)
{
    // The signed 64-bit step matters for negative input, because converting a negative float
    // straight to unsigned is undefined. The mask then wraps instead of clamping: 0.5 gives 127.5
    // and so 127, 2 gives 510 and so 254, and -1 gives -255 and so 1.
    return static_cast<unsigned>(static_cast<std::int64_t>(255.f * c)) & 255u;
}

// One row of the array below, which is filled by position, so the order of the two fields matters.
struct NamedColor
{
    // Spelled in lower case without quotes in every row.
    char const* name;
    // Packed as 0xAARRGGBB with the top byte 0xff in every row, so each named colour is opaque.
    std::uint32_t argb;
};

// Key order: the seven common colours first, then the alphabetical list ("darkgrey" before
// "darkgreen"). The common ones appear again at their alphabetical places with the same value,
// which keeps their first position.
constexpr NamedColor kNamedColors[] = {
        {"black", 0xff000000u},
        {"white", 0xffffffffu},
        {"blue", 0xff0000ffu},
        {"grey", 0xff808080u},
        {"green", 0xff008000u},
        {"red", 0xffff0000u},
        {"yellow", 0xffffff00u},
        {"aliceblue", 0xfff0f8ffu},
        {"antiquewhite", 0xfffaebd7u},
        {"aqua", 0xff00ffffu},
        {"aquamarine", 0xff7fffd4u},
        {"azure", 0xfff0ffffu},
        {"beige", 0xfff5f5dcu},
        {"bisque", 0xffffe4c4u},
        {"blanchedalmond", 0xffffebcdu},
        {"blueviolet", 0xff8a2be2u},
        {"brown", 0xffa52a2au},
        {"burlywood", 0xffdeb887u},
        {"cadetblue", 0xff5f9ea0u},
        {"chartreuse", 0xff7fff00u},
        {"chocolate", 0xffd2691eu},
        {"coral", 0xffff7f50u},
        {"cornflowerblue", 0xff6495edu},
        {"cornsilk", 0xfffff8dcu},
        {"crimson", 0xffdc143cu},
        {"cyan", 0xff00ffffu},
        {"darkblue", 0xff00008bu},
        {"darkcyan", 0xff008b8bu},
        {"darkgoldenrod", 0xffb8860bu},
        {"darkgrey", 0xff555555u},
        {"darkgreen", 0xff006400u},
        {"darkkhaki", 0xffbdb76bu},
        {"darkmagenta", 0xff8b008bu},
        {"darkolivegreen", 0xff556b2fu},
        {"darkorange", 0xffff8c00u},
        {"darkorchid", 0xff9932ccu},
        {"darkred", 0xff8b0000u},
        {"darksalmon", 0xffe9967au},
        {"darkseagreen", 0xff8fbc8fu},
        {"darkslateblue", 0xff483d8bu},
        {"darkslategrey", 0xff2f4f4fu},
        {"darkturquoise", 0xff00ced1u},
        {"darkviolet", 0xff9400d3u},
        {"deeppink", 0xffff1493u},
        {"deepskyblue", 0xff00bfffu},
        {"dimgrey", 0xff696969u},
        {"dodgerblue", 0xff1e90ffu},
        {"firebrick", 0xffb22222u},
        {"floralwhite", 0xfffffaf0u},
        {"forestgreen", 0xff228b22u},
        {"fuchsia", 0xffff00ffu},
        {"gainsboro", 0xffdcdcdcu},
        {"gold", 0xffffd700u},
        {"goldenrod", 0xffdaa520u},
        {"greenyellow", 0xffadff2fu},
        {"honeydew", 0xfff0fff0u},
        {"hotpink", 0xffff69b4u},
        {"indianred", 0xffcd5c5cu},
        {"indigo", 0xff4b0082u},
        {"ivory", 0xfffffff0u},
        {"khaki", 0xfff0e68cu},
        {"lavender", 0xffe6e6fau},
        {"lavenderblush", 0xfffff0f5u},
        {"lemonchiffon", 0xfffffacdu},
        {"lightblue", 0xffadd8e6u},
        {"lightcoral", 0xfff08080u},
        {"lightcyan", 0xffe0ffffu},
        {"lightgoldenrodyellow", 0xfffafad2u},
        {"lightgreen", 0xff90ee90u},
        {"lightgrey", 0xffd3d3d3u},
        {"lightpink", 0xffffb6c1u},
        {"lightsalmon", 0xffffa07au},
        {"lightseagreen", 0xff20b2aau},
        {"lightskyblue", 0xff87cefau},
        {"lightslategrey", 0xff778899u},
        {"lightsteelblue", 0xffb0c4deu},
        {"lightyellow", 0xffffffe0u},
        {"lime", 0xff00ff00u},
        {"limegreen", 0xff32cd32u},
        {"linen", 0xfffaf0e6u},
        {"magenta", 0xffff00ffu},
        {"maroon", 0xff800000u},
        {"mediumaquamarine", 0xff66cdaau},
        {"mediumblue", 0xff0000cdu},
        {"mediumorchid", 0xffba55d3u},
        {"mediumpurple", 0xff9370dbu},
        {"mediumseagreen", 0xff3cb371u},
        {"mediumslateblue", 0xff7b68eeu},
        {"mediumspringgreen", 0xff00fa9au},
        {"mediumturquoise", 0xff48d1ccu},
        {"mediumvioletred", 0xffc71585u},
        {"midnightblue", 0xff191970u},
        {"mintcream", 0xfff5fffau},
        {"mistyrose", 0xffffe4e1u},
        {"navajowhite", 0xffffdeadu},
        {"navy", 0xff000080u},
        {"oldlace", 0xfffdf5e6u},
        {"olive", 0xff808000u},
        {"olivedrab", 0xff6b8e23u},
        {"orange", 0xffffa500u},
        {"orangered", 0xffff4500u},
        {"orchid", 0xffda70d6u},
        {"palegoldenrod", 0xffeee8aau},
        {"palegreen", 0xff98fb98u},
        {"paleturquoise", 0xffafeeeeu},
        {"palevioletred", 0xffdb7093u},
        {"papayawhip", 0xffffefd5u},
        {"peachpuff", 0xffffdab9u},
        {"peru", 0xffcd853fu},
        {"pink", 0xffffc0cbu},
        {"plum", 0xffdda0ddu},
        {"powderblue", 0xffb0e0e6u},
        {"purple", 0xff800080u},
        {"rosybrown", 0xffbc8f8fu},
        {"royalblue", 0xff4169e1u},
        {"saddlebrown", 0xff8b4513u},
        {"salmon", 0xfffa8072u},
        {"sandybrown", 0xfff4a460u},
        {"seagreen", 0xff2e8b57u},
        {"seashell", 0xfffff5eeu},
        {"sienna", 0xffa0522du},
        {"silver", 0xffc0c0c0u},
        {"skyblue", 0xff87ceebu},
        {"slateblue", 0xff6a5acdu},
        {"slategrey", 0xff708090u},
        {"snow", 0xfffffafau},
        {"springgreen", 0xff00ff7fu},
        {"steelblue", 0xff4682b4u},
        {"tan", 0xffd2b48cu},
        {"teal", 0xff008080u},
        {"thistle", 0xffd8bfd8u},
        {"tomato", 0xffff6347u},
        {"turquoise", 0xff40e0d0u},
        {"violet", 0xffee82eeu},
        {"wheat", 0xfff5deb3u},
        {"whitesmoke", 0xfff5f5f5u},
        {"yellowgreen", 0xff9acd32u},
};

} // namespace

// Works on a copy and leaves this colour as it is.
ColorRGBA ColorRGBA::Darker(float amount) const
{
    // An amount of 0 gives 1 and changes nothing, 1 gives one half, and 0.9 gives about 0.526. The
    // amount must not be -1, which would divide by zero; between -1 and 0 the factor exceeds 1 and
    // brightens, possibly past the 0 to 1 range. The test compares exactly with a product by this
    // reciprocal, so dividing each component instead could round differently.
    float const k = 1.f / (amount + 1.f);
    return ColorRGBA(red * k, green * k, blue * k, alpha);
}

String ColorRGBA::ToHtmlCode() const
{
    // Each byte is at most 255, so the four shifted fields cannot overlap. Opaque red 1, green
    // 0.5, blue 0 packs to 0xffff7f00.
    std::uint32_t const n = (toByte(alpha) << 24) | (toByte(red) << 16) | (toByte(green) << 8) | toByte(blue);
    char text[16];
    // The zero padding keeps the text at ten characters even for small values: transparent black
    // is "0x00000000", not "0x0". ToSvg counts on that fixed width. With the terminator this takes
    // 11 of the 16 bytes.
    std::snprintf(text, sizeof text, "0x%08x", static_cast<unsigned>(n));
    return String(text);
}

String ColorRGBA::ToSvg() const
{
    // Skips "0x" and the two alpha digits, so "0xff6495ed" becomes "6495ed" and the transparency
    // is lost.
    return ToHtmlCode().SubString(4);
}

StringMap<std::uint32_t> const& Colors::getColorsNameMap()
{
    // A function-local static is built when first asked for, so code running during static
    // initialisation elsewhere finds it filled too.
    static StringMap<std::uint32_t> const map = [] {
        StringMap<std::uint32_t> m;
        // Rows are added from top to bottom, which gives the map its key order. Add takes the
        // value first and then a list of keys.
        for (NamedColor const& c : kNamedColors)
            m.Add(c.argb, {c.name});
        return m;
    }();
    // The map lives until the program ends, so callers may keep the reference.
    return map;
}

ColorRGB Colors::GetColor(String const& name)
{
    StringMap<std::uint32_t> const& map = getColorsNameMap();
    // An unknown name leaves through the exception here, so there is no fallback colour. The
    // prefix ends in a space, to which the quoted name is joined.
    std::uint32_t const argb = map.GetValueOrThrow(name, String("invalid color : "), ZSP_HERE);
    // The alpha byte is dropped; a caller who needs it gets 1 by converting the result to
    // ColorRGBA.
    return ColorFromBytes(argb);
}

StringArray Colors::GetListOfAvailableColorsAsStringArray(bool lowerCase)
{
    // Two pairs share a value, aqua with cyan and fuchsia with magenta. The earlier name of each
    // pair stays, so 137 names shrink to 135 and cyan and magenta are missing, although GetColor
    // still accepts them.
    return getColorsNameMap().GetUniqueListOfKeysAsStringArray(lowerCase);
}

} // namespace zsp
