/*
 * Declares the shared colour constants and the lookup that finds one by its text. Only the names
 * are fixed here; the values are fetched at run time in the source file, so the constants cannot
 * be used in constant expressions. Code that knows its colour when it is written names the member
 * directly, while code that holds a text calls GetNamedColor, which hands out a copy of the same
 * constant.
 */
#pragma once
// The 137 named colours of the older library, created when the library is loaded. Their values
// are those of the newer library's colour table ("darkgrey" is 0xff555555, "red" 0xffff0000).

#include "colours/ZorvoDspColorRGB.h"

namespace legacy {
namespace zorvodsp {

// Serves as a scope for the names: each data member is static, so no object of this type is needed
// and the files that include the header share one copy of each colour. The scope also keeps short
// names such as red or tan out of the surrounding namespace. const rules out assignment once a
// value has been set.
struct Colors {
    // These lines only declare; each constant needs its definition in the source file as well.
    // Their order here has no effect, since initialisation follows the order of the definitions.
    static const ColorRGB aliceblue;
    static const ColorRGB antiquewhite;
    static const ColorRGB aqua;
    static const ColorRGB aquamarine;
    static const ColorRGB azure;
    static const ColorRGB beige;
    static const ColorRGB bisque;
    static const ColorRGB black;
    static const ColorRGB blanchedalmond;
    static const ColorRGB blue;
    static const ColorRGB blueviolet;
    static const ColorRGB brown;
    static const ColorRGB burlywood;
    static const ColorRGB cadetblue;
    static const ColorRGB chartreuse;
    static const ColorRGB chocolate;
    static const ColorRGB coral;
    static const ColorRGB cornflowerblue;
    static const ColorRGB cornsilk;
    static const ColorRGB crimson;
    static const ColorRGB cyan;
    static const ColorRGB darkblue;
    static const ColorRGB darkcyan;
    static const ColorRGB darkgoldenrod;
    // Worked through the text constructor of ColorRGB, "0xff555555" loses its "0x", the pair ff is
    // skipped and 55 is read three times: 5 * 16 + 5 = 85, and 85 / 255 is about 0.333 for each
    // component.
    static const ColorRGB darkgrey;
    static const ColorRGB darkgreen;
    static const ColorRGB darkkhaki;
    static const ColorRGB darkmagenta;
    static const ColorRGB darkolivegreen;
    static const ColorRGB darkorange;
    static const ColorRGB darkorchid;
    static const ColorRGB darkred;
    static const ColorRGB darksalmon;
    static const ColorRGB darkseagreen;
    static const ColorRGB darkslateblue;
    static const ColorRGB darkslategrey;
    static const ColorRGB darkturquoise;
    static const ColorRGB darkviolet;
    static const ColorRGB deeppink;
    static const ColorRGB deepskyblue;
    static const ColorRGB dimgrey;
    static const ColorRGB dodgerblue;
    static const ColorRGB firebrick;
    static const ColorRGB floralwhite;
    static const ColorRGB forestgreen;
    static const ColorRGB fuchsia;
    static const ColorRGB gainsboro;
    static const ColorRGB gold;
    static const ColorRGB goldenrod;
    static const ColorRGB grey;
    static const ColorRGB green;
    static const ColorRGB greenyellow;
    static const ColorRGB honeydew;
    static const ColorRGB hotpink;
    static const ColorRGB indianred;
    static const ColorRGB indigo;
    static const ColorRGB ivory;
    static const ColorRGB khaki;
    static const ColorRGB lavender;
    static const ColorRGB lavenderblush;
    static const ColorRGB lemonchiffon;
    static const ColorRGB lightblue;
    static const ColorRGB lightcoral;
    static const ColorRGB lightcyan;
    static const ColorRGB lightgoldenrodyellow;
    static const ColorRGB lightgreen;
    static const ColorRGB lightgrey;
    static const ColorRGB lightpink;
    static const ColorRGB lightsalmon;
    static const ColorRGB lightseagreen;
    static const ColorRGB lightskyblue;
    static const ColorRGB lightslategrey;
    static const ColorRGB lightsteelblue;
    static const ColorRGB lightyellow;
    static const ColorRGB lime;
    static const ColorRGB limegreen;
    static const ColorRGB linen;
    static const ColorRGB magenta;
    static const ColorRGB maroon;
    static const ColorRGB mediumaquamarine;
    static const ColorRGB mediumblue;
    static const ColorRGB mediumorchid;
    static const ColorRGB mediumpurple;
    static const ColorRGB mediumseagreen;
    static const ColorRGB mediumslateblue;
    static const ColorRGB mediumspringgreen;
    static const ColorRGB mediumturquoise;
    static const ColorRGB mediumvioletred;
    static const ColorRGB midnightblue;
    static const ColorRGB mintcream;
    static const ColorRGB mistyrose;
    static const ColorRGB navajowhite;
    static const ColorRGB navy;
    static const ColorRGB oldlace;
    static const ColorRGB olive;
    static const ColorRGB olivedrab;
    static const ColorRGB orange;
    static const ColorRGB orangered;
    static const ColorRGB orchid;
    static const ColorRGB palegoldenrod;
    static const ColorRGB palegreen;
    static const ColorRGB paleturquoise;
    static const ColorRGB palevioletred;
    static const ColorRGB papayawhip;
    static const ColorRGB peachpuff;
    static const ColorRGB peru;
    static const ColorRGB pink;
    static const ColorRGB plum;
    static const ColorRGB powderblue;
    static const ColorRGB purple;
    // "0xffff0000" gives 255 / 255 = 1 for red and 0 for the other two. This member is a whole
    // colour, while the field of the same name in ColorRGB is a single float, so Colors::red.red
    // is the red component.
    static const ColorRGB red;
    static const ColorRGB rosybrown;
    static const ColorRGB royalblue;
    static const ColorRGB saddlebrown;
    static const ColorRGB salmon;
    static const ColorRGB sandybrown;
    static const ColorRGB seagreen;
    static const ColorRGB seashell;
    static const ColorRGB sienna;
    static const ColorRGB silver;
    static const ColorRGB skyblue;
    static const ColorRGB slateblue;
    static const ColorRGB slategrey;
    static const ColorRGB snow;
    static const ColorRGB springgreen;
    static const ColorRGB steelblue;
    static const ColorRGB tan;
    static const ColorRGB teal;
    static const ColorRGB thistle;
    static const ColorRGB tomato;
    static const ColorRGB turquoise;
    static const ColorRGB violet;
    static const ColorRGB wheat;
    static const ColorRGB white;
    static const ColorRGB whitesmoke;
    static const ColorRGB yellow;
    // Comparing a colour with one of these constants uses the exact float comparison of ColorRGB:
    // a copy of the constant is equal to it, but a colour reached by arithmetic can differ in the
    // last bit and compare unequal.
    static const ColorRGB yellowgreen;
};

// The colour of a table name, exact; false for any other name.
bool GetNamedColor(const String& name, ColorRGB& colour);

}  // namespace zorvodsp
}  // namespace legacy
