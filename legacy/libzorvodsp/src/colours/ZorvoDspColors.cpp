/*
 * Fills the named colour constants by asking the newer library for each name, and finds them again
 * by text. The helper named converts one colour of the newer type to the older one; it runs once
 * for each constant while the static data of this file are initialised. GetNamedColor later maps a
 * text to the address of one of these constants and copies its value out. Each name therefore
 * stands in three lists, the declarations, the definitions and the lookup table, which have to
 * agree.
 */
#include "colours/ZorvoDspColors.h"

#include <map>
#include <string>

#include "utils/ZspColors.h"

namespace legacy {
namespace zorvodsp {

namespace {
// The newer library keeps the same table; its values are shared, not copied.
ColorRGB named(const char* name) {
    // The leading :: starts at the global namespace, so these are the newer library's String and
    // ColorRGB, not the types of the same name in this namespace. The call is made during static
    // initialisation, so GetColor has to work at that stage already. The name is plain text to the
    // compiler: a spelling slip still compiles and can show up only at run time.
    const ::zsp::ColorRGB c = ::zsp::Colors::GetColor(::zsp::String(name));
    // The older type has no conversion from the newer one, so the three components are handed over
    // one by one, without scaling. It has no alpha field either, so only red, green and blue are
    // carried over.
    return ColorRGB(c.red, c.green, c.blue);
}

}  // namespace

// These initialisers call a function at run time, so the constants are set one after the other in
// the order written here. Until its line has run, a constant holds the zeros of static storage,
// (0, 0, 0). An initialiser in another source file may run earlier and would then read these zeros
// without any error, so code of that kind should fetch the colour later, inside a function called
// after start-up.
const ColorRGB Colors::aliceblue = named("aliceblue");
const ColorRGB Colors::antiquewhite = named("antiquewhite");
// In the CSS colour names aqua and cyan are one colour. Here each is a constant of its own with
// its own lookup, so the two are equal only as long as the newer table gives both names the same
// value.
const ColorRGB Colors::aqua = named("aqua");
const ColorRGB Colors::aquamarine = named("aquamarine");
const ColorRGB Colors::azure = named("azure");
const ColorRGB Colors::beige = named("beige");
const ColorRGB Colors::bisque = named("bisque");
const ColorRGB Colors::black = named("black");
const ColorRGB Colors::blanchedalmond = named("blanchedalmond");
const ColorRGB Colors::blue = named("blue");
const ColorRGB Colors::blueviolet = named("blueviolet");
const ColorRGB Colors::brown = named("brown");
const ColorRGB Colors::burlywood = named("burlywood");
const ColorRGB Colors::cadetblue = named("cadetblue");
const ColorRGB Colors::chartreuse = named("chartreuse");
const ColorRGB Colors::chocolate = named("chocolate");
const ColorRGB Colors::coral = named("coral");
const ColorRGB Colors::cornflowerblue = named("cornflowerblue");
const ColorRGB Colors::cornsilk = named("cornsilk");
const ColorRGB Colors::crimson = named("crimson");
const ColorRGB Colors::cyan = named("cyan");
// The dark, medium, light and pale variants are table entries of their own. Nothing computes them
// from the base colour, so a change to blue in the newer table leaves darkblue as it is.
const ColorRGB Colors::darkblue = named("darkblue");
const ColorRGB Colors::darkcyan = named("darkcyan");
const ColorRGB Colors::darkgoldenrod = named("darkgoldenrod");
// CSS gives this name the lighter 0xa9a9a9, while the newer table has 0x555555, so values must not
// be filled in from a CSS list. The line also stands before darkgreen: the list is not strictly
// alphabetical, which matters to a reader searching it but not to the code.
const ColorRGB Colors::darkgrey = named("darkgrey");
const ColorRGB Colors::darkgreen = named("darkgreen");
const ColorRGB Colors::darkkhaki = named("darkkhaki");
const ColorRGB Colors::darkmagenta = named("darkmagenta");
const ColorRGB Colors::darkolivegreen = named("darkolivegreen");
const ColorRGB Colors::darkorange = named("darkorange");
const ColorRGB Colors::darkorchid = named("darkorchid");
const ColorRGB Colors::darkred = named("darkred");
const ColorRGB Colors::darksalmon = named("darksalmon");
const ColorRGB Colors::darkseagreen = named("darkseagreen");
const ColorRGB Colors::darkslateblue = named("darkslateblue");
const ColorRGB Colors::darkslategrey = named("darkslategrey");
const ColorRGB Colors::darkturquoise = named("darkturquoise");
const ColorRGB Colors::darkviolet = named("darkviolet");
const ColorRGB Colors::deeppink = named("deeppink");
const ColorRGB Colors::deepskyblue = named("deepskyblue");
const ColorRGB Colors::dimgrey = named("dimgrey");
const ColorRGB Colors::dodgerblue = named("dodgerblue");
const ColorRGB Colors::firebrick = named("firebrick");
const ColorRGB Colors::floralwhite = named("floralwhite");
const ColorRGB Colors::forestgreen = named("forestgreen");
// As with aqua and cyan, CSS treats fuchsia and magenta as one colour, but here they are two
// separate lookups.
const ColorRGB Colors::fuchsia = named("fuchsia");
const ColorRGB Colors::gainsboro = named("gainsboro");
const ColorRGB Colors::gold = named("gold");
const ColorRGB Colors::goldenrod = named("goldenrod");
// All seven grey names are spelled with an e, from darkgrey to slategrey. The lookup below knows
// no other spelling, so "gray" or "lightgray" gives false there.
const ColorRGB Colors::grey = named("grey");
// In CSS green is the half-bright 0x008000 and lime is the full 0x00ff00. Code that needs exactly
// (0, 1, 0) should build it from the three components instead of relying on either name.
const ColorRGB Colors::green = named("green");
const ColorRGB Colors::greenyellow = named("greenyellow");
const ColorRGB Colors::honeydew = named("honeydew");
const ColorRGB Colors::hotpink = named("hotpink");
const ColorRGB Colors::indianred = named("indianred");
const ColorRGB Colors::indigo = named("indigo");
const ColorRGB Colors::ivory = named("ivory");
const ColorRGB Colors::khaki = named("khaki");
const ColorRGB Colors::lavender = named("lavender");
const ColorRGB Colors::lavenderblush = named("lavenderblush");
const ColorRGB Colors::lemonchiffon = named("lemonchiffon");
const ColorRGB Colors::lightblue = named("lightblue");
const ColorRGB Colors::lightcoral = named("lightcoral");
const ColorRGB Colors::lightcyan = named("lightcyan");
const ColorRGB Colors::lightgoldenrodyellow = named("lightgoldenrodyellow");
const ColorRGB Colors::lightgreen = named("lightgreen");
const ColorRGB Colors::lightgrey = named("lightgrey");
const ColorRGB Colors::lightpink = named("lightpink");
const ColorRGB Colors::lightsalmon = named("lightsalmon");
const ColorRGB Colors::lightseagreen = named("lightseagreen");
const ColorRGB Colors::lightskyblue = named("lightskyblue");
const ColorRGB Colors::lightslategrey = named("lightslategrey");
const ColorRGB Colors::lightsteelblue = named("lightsteelblue");
const ColorRGB Colors::lightyellow = named("lightyellow");
const ColorRGB Colors::lime = named("lime");
const ColorRGB Colors::limegreen = named("limegreen");
const ColorRGB Colors::linen = named("linen");
const ColorRGB Colors::magenta = named("magenta");
const ColorRGB Colors::maroon = named("maroon");
const ColorRGB Colors::mediumaquamarine = named("mediumaquamarine");
const ColorRGB Colors::mediumblue = named("mediumblue");
const ColorRGB Colors::mediumorchid = named("mediumorchid");
const ColorRGB Colors::mediumpurple = named("mediumpurple");
const ColorRGB Colors::mediumseagreen = named("mediumseagreen");
const ColorRGB Colors::mediumslateblue = named("mediumslateblue");
const ColorRGB Colors::mediumspringgreen = named("mediumspringgreen");
const ColorRGB Colors::mediumturquoise = named("mediumturquoise");
const ColorRGB Colors::mediumvioletred = named("mediumvioletred");
const ColorRGB Colors::midnightblue = named("midnightblue");
const ColorRGB Colors::mintcream = named("mintcream");
const ColorRGB Colors::mistyrose = named("mistyrose");
const ColorRGB Colors::navajowhite = named("navajowhite");
const ColorRGB Colors::navy = named("navy");
const ColorRGB Colors::oldlace = named("oldlace");
const ColorRGB Colors::olive = named("olive");
const ColorRGB Colors::olivedrab = named("olivedrab");
const ColorRGB Colors::orange = named("orange");
const ColorRGB Colors::orangered = named("orangered");
const ColorRGB Colors::orchid = named("orchid");
const ColorRGB Colors::palegoldenrod = named("palegoldenrod");
const ColorRGB Colors::palegreen = named("palegreen");
const ColorRGB Colors::paleturquoise = named("paleturquoise");
const ColorRGB Colors::palevioletred = named("palevioletred");
const ColorRGB Colors::papayawhip = named("papayawhip");
const ColorRGB Colors::peachpuff = named("peachpuff");
const ColorRGB Colors::peru = named("peru");
const ColorRGB Colors::pink = named("pink");
const ColorRGB Colors::plum = named("plum");
const ColorRGB Colors::powderblue = named("powderblue");
const ColorRGB Colors::purple = named("purple");
const ColorRGB Colors::red = named("red");
const ColorRGB Colors::rosybrown = named("rosybrown");
const ColorRGB Colors::royalblue = named("royalblue");
const ColorRGB Colors::saddlebrown = named("saddlebrown");
const ColorRGB Colors::salmon = named("salmon");
const ColorRGB Colors::sandybrown = named("sandybrown");
const ColorRGB Colors::seagreen = named("seagreen");
const ColorRGB Colors::seashell = named("seashell");
const ColorRGB Colors::sienna = named("sienna");
const ColorRGB Colors::silver = named("silver");
const ColorRGB Colors::skyblue = named("skyblue");
const ColorRGB Colors::slateblue = named("slateblue");
const ColorRGB Colors::slategrey = named("slategrey");
const ColorRGB Colors::snow = named("snow");
const ColorRGB Colors::springgreen = named("springgreen");
const ColorRGB Colors::steelblue = named("steelblue");
// The standard maths function has the same name; there is no clash because this one is a member
// and is written Colors::tan.
const ColorRGB Colors::tan = named("tan");
const ColorRGB Colors::teal = named("teal");
const ColorRGB Colors::thistle = named("thistle");
const ColorRGB Colors::tomato = named("tomato");
const ColorRGB Colors::turquoise = named("turquoise");
const ColorRGB Colors::violet = named("violet");
const ColorRGB Colors::wheat = named("wheat");
const ColorRGB Colors::white = named("white");
const ColorRGB Colors::whitesmoke = named("whitesmoke");
const ColorRGB Colors::yellow = named("yellow");
// A further colour needs a line here, a declaration in Colors and an entry in the table below. If
// the table refers to a constant that is declared but not defined, the program does not link. If
// only the table entry is left out, the constant itself works but GetNamedColor returns false for
// its name.
const ColorRGB Colors::yellowgreen = named("yellowgreen");

// Looks the text up in a table of addresses and copies the constant found there into colour. After
// a successful call for "teal", colour compares equal to Colors::teal. The newer library is not
// asked again here: its values were taken over when the constants were initialised.
bool GetNamedColor(const String& name, ColorRGB& colour) {
    // Built on the first call and kept for later ones; the language makes this first construction
    // happen once even when several threads arrive together. The map holds pointers, not copies,
    // so a table built before the constants are initialised still leads to the right values
    // afterwards. The map sorts its keys itself, so the order of the entries has no effect, and of
    // two entries with the same key only one would be kept.
    static const std::map<std::string, const ColorRGB*> table = {
        {"aliceblue", &Colors::aliceblue},
        {"antiquewhite", &Colors::antiquewhite},
        {"aqua", &Colors::aqua},
        {"aquamarine", &Colors::aquamarine},
        {"azure", &Colors::azure},
        {"beige", &Colors::beige},
        {"bisque", &Colors::bisque},
        {"black", &Colors::black},
        {"blanchedalmond", &Colors::blanchedalmond},
        {"blue", &Colors::blue},
        {"blueviolet", &Colors::blueviolet},
        {"brown", &Colors::brown},
        {"burlywood", &Colors::burlywood},
        {"cadetblue", &Colors::cadetblue},
        {"chartreuse", &Colors::chartreuse},
        {"chocolate", &Colors::chocolate},
        {"coral", &Colors::coral},
        {"cornflowerblue", &Colors::cornflowerblue},
        {"cornsilk", &Colors::cornsilk},
        {"crimson", &Colors::crimson},
        {"cyan", &Colors::cyan},
        {"darkblue", &Colors::darkblue},
        {"darkcyan", &Colors::darkcyan},
        {"darkgoldenrod", &Colors::darkgoldenrod},
        {"darkgrey", &Colors::darkgrey},
        {"darkgreen", &Colors::darkgreen},
        {"darkkhaki", &Colors::darkkhaki},
        {"darkmagenta", &Colors::darkmagenta},
        {"darkolivegreen", &Colors::darkolivegreen},
        {"darkorange", &Colors::darkorange},
        {"darkorchid", &Colors::darkorchid},
        {"darkred", &Colors::darkred},
        {"darksalmon", &Colors::darksalmon},
        {"darkseagreen", &Colors::darkseagreen},
        {"darkslateblue", &Colors::darkslateblue},
        {"darkslategrey", &Colors::darkslategrey},
        {"darkturquoise", &Colors::darkturquoise},
        {"darkviolet", &Colors::darkviolet},
        {"deeppink", &Colors::deeppink},
        {"deepskyblue", &Colors::deepskyblue},
        {"dimgrey", &Colors::dimgrey},
        {"dodgerblue", &Colors::dodgerblue},
        {"firebrick", &Colors::firebrick},
        {"floralwhite", &Colors::floralwhite},
        {"forestgreen", &Colors::forestgreen},
        {"fuchsia", &Colors::fuchsia},
        {"gainsboro", &Colors::gainsboro},
        {"gold", &Colors::gold},
        {"goldenrod", &Colors::goldenrod},
        {"grey", &Colors::grey},
        {"green", &Colors::green},
        {"greenyellow", &Colors::greenyellow},
        {"honeydew", &Colors::honeydew},
        {"hotpink", &Colors::hotpink},
        {"indianred", &Colors::indianred},
        {"indigo", &Colors::indigo},
        {"ivory", &Colors::ivory},
        {"khaki", &Colors::khaki},
        {"lavender", &Colors::lavender},
        {"lavenderblush", &Colors::lavenderblush},
        {"lemonchiffon", &Colors::lemonchiffon},
        {"lightblue", &Colors::lightblue},
        {"lightcoral", &Colors::lightcoral},
        {"lightcyan", &Colors::lightcyan},
        {"lightgoldenrodyellow", &Colors::lightgoldenrodyellow},
        {"lightgreen", &Colors::lightgreen},
        {"lightgrey", &Colors::lightgrey},
        {"lightpink", &Colors::lightpink},
        {"lightsalmon", &Colors::lightsalmon},
        {"lightseagreen", &Colors::lightseagreen},
        {"lightskyblue", &Colors::lightskyblue},
        {"lightslategrey", &Colors::lightslategrey},
        {"lightsteelblue", &Colors::lightsteelblue},
        {"lightyellow", &Colors::lightyellow},
        {"lime", &Colors::lime},
        {"limegreen", &Colors::limegreen},
        {"linen", &Colors::linen},
        {"magenta", &Colors::magenta},
        {"maroon", &Colors::maroon},
        {"mediumaquamarine", &Colors::mediumaquamarine},
        {"mediumblue", &Colors::mediumblue},
        {"mediumorchid", &Colors::mediumorchid},
        {"mediumpurple", &Colors::mediumpurple},
        {"mediumseagreen", &Colors::mediumseagreen},
        {"mediumslateblue", &Colors::mediumslateblue},
        {"mediumspringgreen", &Colors::mediumspringgreen},
        {"mediumturquoise", &Colors::mediumturquoise},
        {"mediumvioletred", &Colors::mediumvioletred},
        {"midnightblue", &Colors::midnightblue},
        {"mintcream", &Colors::mintcream},
        {"mistyrose", &Colors::mistyrose},
        {"navajowhite", &Colors::navajowhite},
        {"navy", &Colors::navy},
        {"oldlace", &Colors::oldlace},
        {"olive", &Colors::olive},
        {"olivedrab", &Colors::olivedrab},
        {"orange", &Colors::orange},
        {"orangered", &Colors::orangered},
        {"orchid", &Colors::orchid},
        {"palegoldenrod", &Colors::palegoldenrod},
        {"palegreen", &Colors::palegreen},
        {"paleturquoise", &Colors::paleturquoise},
        {"palevioletred", &Colors::palevioletred},
        {"papayawhip", &Colors::papayawhip},
        {"peachpuff", &Colors::peachpuff},
        {"peru", &Colors::peru},
        {"pink", &Colors::pink},
        {"plum", &Colors::plum},
        {"powderblue", &Colors::powderblue},
        {"purple", &Colors::purple},
        {"red", &Colors::red},
        {"rosybrown", &Colors::rosybrown},
        {"royalblue", &Colors::royalblue},
        {"saddlebrown", &Colors::saddlebrown},
        {"salmon", &Colors::salmon},
        {"sandybrown", &Colors::sandybrown},
        {"seagreen", &Colors::seagreen},
        {"seashell", &Colors::seashell},
        {"sienna", &Colors::sienna},
        {"silver", &Colors::silver},
        {"skyblue", &Colors::skyblue},
        {"slateblue", &Colors::slateblue},
        {"slategrey", &Colors::slategrey},
        {"snow", &Colors::snow},
        {"springgreen", &Colors::springgreen},
        {"steelblue", &Colors::steelblue},
        {"tan", &Colors::tan},
        {"teal", &Colors::teal},
        {"thistle", &Colors::thistle},
        {"tomato", &Colors::tomato},
        {"turquoise", &Colors::turquoise},
        {"violet", &Colors::violet},
        {"wheat", &Colors::wheat},
        {"white", &Colors::white},
        {"whitesmoke", &Colors::whitesmoke},
        {"yellow", &Colors::yellow},
        {"yellowgreen", &Colors::yellowgreen},
    };
    // The map is keyed by std::string, hence the conversion. Keys are compared character by
    // character, without folding case or trimming blanks: "red" is found, "Red" and "red " are
    // not.
    const auto found = table.find(name.ToStdString());
    // colour is left untouched on this path, so a caller can put a default into it beforehand and
    // ignore the result.
    if (found == table.end()) return false;
    // This copies the three floats, so the caller may change its colour freely without affecting
    // the shared constant.
    colour = *found->second;
    return true;
}

}  // namespace zorvodsp
}  // namespace legacy
