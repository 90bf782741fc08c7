// Icons of the scene viewer's elements, drawn in the element's colour. Main thread.
#include "utils/ZspColors.h"
#include "utils/ZspSvgResources.h"
#include "utils/ZspXmlElement.h"

#include <initializer_list>
#include <utility>

namespace zsp
{

namespace
{

using Attributes = std::initializer_list<std::pair<char const*, String>>;

// The new element has no parent yet, so the caller must attach it or delete it. Attributes are
// written to the document in the order given here, and the tests compare that text exactly, so
// reordering a list changes the output.
XmlElement* element(char const* name, Attributes attributes)
{
    auto* const e = new XmlElement(name);
    for (auto const& [attribute, value] : attributes)
        e->SetAttribute(attribute, value);
    return e;
}

// Attaches the new element at once and returns it only so that more children can be added. The
// tree is later freed through its root, so the returned pointer must not be deleted. Siblings are
// painted in the order of these calls, later ones on top.
XmlElement* child(XmlElement* parent, char const* name, Attributes attributes)
{
    XmlElement* const e = element(name, attributes);
    parent->AddChildElement(e);
    return e;
}

// A radial gradient with its two stops ("offset" 0 and 1).
void addGradient(XmlElement* parent, char const* id, char const* cx, char const* cy, char const* r,
                 String const& innerStyle, String const& outerStyle)
{
    // With userSpaceOnUse the centre and radius are in the coordinates of the shape that refers to
    // the gradient, not fractions of its box. Beyond the radius the outer stop's colour simply
    // continues.
    XmlElement* const gradient = child(parent, "radialGradient",
                                       {{"id", id}, {"cx", cx}, {"cy", cy}, {"r", r}, {"gradientUnits", "userSpaceOnUse"}});
    child(gradient, "stop", {{"offset", "0"}, {"style", innerStyle}});
    child(gradient, "stop", {{"offset", "1"}, {"style", outerStyle}});
}

// Muting halves the opacity and leaves the colour alone: an alpha of 0.8 is written as 0.4, and an
// alpha of 0 stays 0.
String opacityText(ColorRGBA const& color, bool muted)
{
    return String(muted ? color.alpha * 0.5f : color.alpha);
}

// The shading of sources and multis: the colour at the centre to its darker form.
void addElementGradient(XmlElement* svg, ColorRGBA const& color)
{
    // The centre lies near the upper left corner of the 71-unit canvas. The far edge of a source's
    // disc is about 73.6 units away, just short of the radius, while the far corner of the square,
    // about 89 away, is in the constant dark part. Full red runs from ff0000 to 860000.
    addGradient(svg, "XMLID_2_", "8.0615", "5.5581", "77.9149", "stop-color:#" + color.ToSvg(),
                "stop-color:#" + color.Darker(0.9f).ToSvg());
}

// Made for the 71 by 71 canvas, and to be called last so that the bar lies over the icon. The
// parent must be the root, because inside a rotated group the bar would turn with it.
void addStrikeOut(XmlElement* parent)
{
    // The round caps add half the stroke width, so the bar reaches from 4 - 3.5 = 0.5 to 67 + 3.5
    // = 70.5 and stays within the canvas.
    child(parent, "line",
          {{"x1", "67"}, {"y1", "4"}, {"x2", "4"}, {"y2", "67"}, {"stroke-width", "7"}, {"stroke-linecap", "round"},
           {"stroke", "black"}});
}

// Subwoofer: the cabinet front from (1, 1) to (99, 99), corners of radius 18.4, with four screw
// holes and the driver opening drawn the other way round (left empty by the nonzero rule).
char const* const pathSubwooferCabinet =
    "M19.4,1H80.6A18.4,18.4 0 0 1 99,19.4V80.6A18.4,18.4 0 0 1 80.6,99H19.4A18.4,18.4 0 0 1 1,80.6V19.4"
    "A18.4,18.4 0 0 1 19.4,1Z"
    "M11.21,17.33A4.08,4.08 0 1 0 19.37,17.33A4.08,4.08 0 1 0 11.21,17.33Z"
    "M11.21,84.71A4.08,4.08 0 1 0 19.37,84.71A4.08,4.08 0 1 0 11.21,84.71Z"
    "M80.63,84.71A4.08,4.08 0 1 0 88.79,84.71A4.08,4.08 0 1 0 80.63,84.71Z"
    "M80.63,17.34A4.08,4.08 0 1 0 88.79,17.34A4.08,4.08 0 1 0 80.63,17.34Z"
    "M14.27,50A35.73,35.73 0 1 0 85.73,50A35.73,35.73 0 1 0 14.27,50Z";
// The driver surround: a ring about (50, 50) between the radii 24.5 and 28.58.
char const* const pathSubwooferRing =
    "M21.42,50A28.58,28.58 0 1 1 78.58,50A28.58,28.58 0 1 1 21.42,50Z"
    "M25.5,50A24.5,24.5 0 1 0 74.5,50A24.5,24.5 0 1 0 25.5,50Z";
// Microphone capsule: (86.214, 0) to (173.24, 174.05), corners of radius 40.641 as cubics.
char const* const pathMicrophoneCapsule =
    "M126.855,0H132.599C155.045,0 173.24,18.195 173.24,40.641V133.409C173.24,155.855 155.045,174.05 132.599,174.05"
    "H126.855C104.409,174.05 86.214,155.855 86.214,133.409V40.641C86.214,18.195 104.409,0 126.855,0Z";
// Microphone holder: a yoke 16.318 thick with rounded tips, a stem and a foot bar, one outline.
char const* const pathMicrophoneHolder =
    "M57.208,130.988A8.159,8.159 0 0 1 73.526,130.988V140C73.526,168 98,184.927 126.192,184.927H134.878"
    "C163,184.927 187.55,168 187.55,140V129.726A8.159,8.159 0 0 1 203.868,129.726V140"
    "C203.868,178 176,201.245 140.606,201.245V244.757H178.679A8.159,8.159 0 0 1 178.679,261.075H86.215"
    "A8.159,8.159 0 0 1 86.215,244.757H124.288V201.245C88,201.245 57.208,178 57.208,140Z";

// The phone outlines use a canvas of 21000 by 29700 units on 210 by 297 mm, so 100 units are one
// millimetre. The body spans 4000 to 17001 across and 1700 to 28050 down.
char const* const pathPhoneBody =
    "M 5665,1700 C 4832,1700 4000,2532 4000,3365 L 4000,26385 C 4000,27217 4832,28050 5665,28050 L 15335,28050 "
    "C 16168,28050 17001,27217 17001,26385 L 17001,3365 C 17001,2532 16168,1700 15335,1700 L 5665,1700 Z";
// Lies between y 26260 and 27541, below the screen's lower edge at 25810 and above the body's end
// at 28050.
char const* const pathPhoneButton =
    "M 9427,26260 C 9203,26260 8980,26483 8980,26707 L 8980,27093 C 8980,27317 9203,27541 9427,27541 L 11573,27541 "
    "C 11797,27541 12021,27317 12021,27093 L 12021,26707 C 12021,26483 11797,26260 11573,26260 L 9427,26260 Z";
// A slot from y 2420 to 2689, above the screen, which starts at 4295.
char const* const pathPhoneEarpiece =
    "M 9334,2420 C 9267,2420 9200,2487 9200,2554 L 9200,2554 C 9200,2621 9267,2689 9334,2689 L 11666,2689 "
    "C 11733,2689 11801,2621 11801,2554 L 11801,2554 C 11801,2487 11733,2420 11666,2420 L 9334,2420 Z";
char const* const pathPhoneScreen = "M 10550,25810 L 4455,25810 4455,4295 16645,4295 16645,25810 10550,25810 Z";

// One sensor spot on the sphere, given as an upright ellipse straight above or at its place on the
// line x = 150 and then turned about the sphere's centre. Both views share the shape and differ in
// the angle.
struct Capsule
{
    // Height before the turn. The distance from the sphere's centre is 150 - cy, so 56.642 puts
    // the spot 93.358 units out, near the rim at 100.
    double cy;
    // Half the height. It shrinks towards the rim, which gives the foreshortened look: 13.1315 at
    // 35.8 units from the centre, 6.0812 at 93.4. The half width stays 15.
    double ry;
    // Degrees as text, put straight into the rotate() transform; positive values turn clockwise on
    // the screen.
    char const* topAngle;
    char const* rearAngle;
};

// In each row the rear angle is the top angle plus 90, brought back into the range -179 to 180: 91
// becomes 181 and is written -179, and 135 becomes 225 and is written -135. Change both angles
// together to keep the views consistent.
constexpr Capsule kCapsules[] = {
    {56.642, 6.0812, "0", "90"},        {97.0081, 12.0792, "0", "90"},     {68.0848, 9.1439, "45", "135"},
    {68.0848, 9.1439, "-45", "45"},     {114.1632, 13.1315, "91", "-179"}, {65.1952, 8.6142, "90", "180"},
    {56.642, 6.0812, "180", "-90"},     {97.0081, 12.0792, "180", "-90"},  {68.0848, 9.1439, "-135", "-45"},
    {68.0848, 9.1439, "135", "-135"},   {114.1632, 13.1315, "-91", "-1"},  {65.1952, 8.6142, "-90", "0"},
};

// Draws sphere, optional arrow and capsules in that order, so the capsules cover parts of the
// arrow's shaft. The root gets 15 children with the arrow and 13 without it, which the tests
// count. The colour's alpha is not used here.
XmlElement* sphericalArray(ColorRGBA const& color, bool top)
{
    XmlElement* const svg = SvgResources::getDefaultSvgHeader(300.0, 300.0);
    child(svg, "circle", {{"cx", "150"}, {"cy", "150"}, {"r", "100"}, {"fill", "#" + color.ToSvg()}});
    if (top)
    {
        // Without a fill attribute the shaft and the arrowhead take SVG's default black. The shaft
        // runs from the head's base at y = 20 past the sphere's centre to 160.
        child(svg, "rect", {{"x", "145"}, {"y", "20"}, {"width", "10"}, {"height", "140"}});
        child(svg, "polygon", {{"points", "150 0, 130 20, 170 20"}});
    }
    // Numbers are written with about six significant digits, so the centre 114.1632 appears as
    // 114.163 in the document.
    for (Capsule const& c : kCapsules)
        svg->AddChildElement(SvgResources::createEllipse(150.0, c.cy, 15.0, c.ry, "#4b6c0b", "#C9CECD",
                                                         "rotate(" + String(top ? c.topAngle : c.rearAngle) +
                                                             " 150 150)"));
    return svg;
}

} // namespace

// Returns an element without a parent: sphericalArray() attaches it to its root, and any other
// caller must do the same or delete it.
XmlElement* SvgResources::createEllipse(double cx, double cy, double rx, double ry, String const& stroke,
                                        String const& fill, String const& transform)
{
    return element("ellipse", {{"cx", String(cx)},
                               {"cy", String(cy)},
                               {"rx", String(rx)},
                               {"ry", String(ry)},
                               {"stroke", stroke},
                               {"fill", fill},
                               {"transform", transform}});
}

// The gradient is added first and the shape refers to it by its id. Alpha and muting act through
// the fill opacity alone, so the black outline stays fully opaque.
XmlElement* SvgResources::CreateSvgForSource(ColorRGBA const& color, bool disc, bool muted)
{
    XmlElement* const svg = getDefaultSvgHeader(71.0, 71.0);
    addElementGradient(svg, color);
    String const opacity = opacityText(color, muted);
    if (disc)
        child(svg, "circle",
              {{"fill", "url(#XMLID_2_)"}, {"fill-opacity", opacity}, {"stroke", "#000000"}, {"stroke-width", "1"},
               {"cx", "35.5"}, {"cy", "35.5"}, {"r", "33"}});
    else
        child(svg, "rect",
              {{"fill", "url(#XMLID_2_)"}, {"fill-opacity", opacity}, {"stroke", "#000000"}, {"stroke-width", "1"},
               {"width", "70"}, {"height", "70"}});
    // Added after the shape, since an earlier sibling would be hidden under the fill.
    if (muted)
        addStrikeOut(svg);
    return svg;
}

XmlElement* SvgResources::CreateSvgForMulti(ColorRGBA const& color, bool muted)
{
    XmlElement* const svg = getDefaultSvgHeader(71.0, 71.0);
    addElementGradient(svg, color);
    // The transforms apply from right to left: the square is turned first and then moved down by
    // 35. Its corners land near (0, 35), (35.4, -0.4), (70.7, 35) and (35.4, 70.4), as the
    // diagonal of 50 is about 70.7. The gradient turns along with the square.
    XmlElement* const diamond = child(svg, "g", {{"transform", "translate(0 35) rotate(-45)"}});
    child(diamond, "rect",
          {{"fill", "url(#XMLID_2_)"}, {"fill-opacity", opacityText(color, muted)}, {"stroke", "#000000"},
           {"stroke-width", "1"}, {"width", "50"}, {"height", "50"}});
    // The bar goes to the root and not to the diamond group, so it keeps the same slant as on a
    // source.
    if (muted)
        addStrikeOut(svg);
    return svg;
}

// Cabinet first, then the large and the small driver, each from its widest circle inwards so that
// the smaller ones stay visible. The element's colour and alpha reach the cabinet only; the
// drivers keep fixed greys. Every gradient needs its own id because a fill finds it by that id.
XmlElement* SvgResources::CreateSvgForLoudspeaker(ColorRGBA const& color)
{
    XmlElement* const svg = getDefaultSvgHeader(112.333, 151.667);
    String const grey = "stop-color:#B8B8B8";
    String const dark = "stop-color:#4F4F4F";
    String const black = "stop-color:#000000";
    addGradient(svg, "XMLID_6_", "-4.8335", "-8.1675", "110.0157", "stop-color:#" + color.ToSvg(), black);
    // The outline spans 2.5 to 109.833 across and 2.5 to 149.167 down. Half the stroke of 5 lies
    // outside it, so the edge ends exactly at the canvas size, 109.833 + 2.5 = 112.333 and 149.167
    // + 2.5 = 151.667.
    child(svg, "path",
          {{"fill", "url(#XMLID_6_)"},
           {"fill-opacity", opacityText(color, false)},
           {"stroke", "#000000"},
           {"stroke-width", "5"},
           {"d", "M109.833,137.167c0,6.627-5.373,12-12,12H14.5c-6.627,0-12-5.373-12-12V14.5c0-6.627,5.373-12,12-12h83.333"
                 "c6.627,0,12,5.373,12,12V137.167z"}});
    child(svg, "circle", {{"fill", "#B2B2B2"}, {"stroke", "#000000"}, {"cx", "55.5"}, {"cy", "100.5"}, {"r", "41"}});
    // The light end sits to the lower right of the cone, and for the cap drawn next it sits to the
    // upper left. The opposite shading makes the cone look hollow and the cap raised; the small
    // driver repeats the scheme.
    addGradient(svg, "XMLID_7_", "106.5", "139.8335", "77.7836", grey, black);
    child(svg, "circle",
          {{"fill", "url(#XMLID_7_)"}, {"stroke", "#000000"}, {"cx", "55.5"}, {"cy", "100.5"}, {"r", "29.666"}});
    addGradient(svg, "XMLID_8_", "33.833", "75.8335", "41.0148", grey, black);
    child(svg, "circle",
          {{"fill", "url(#XMLID_8_)"}, {"stroke", "#000000"}, {"cx", "55.5"}, {"cy", "100.5"}, {"r", "14.333"}});
    child(svg, "circle",
          {{"fill", "#B2B2B2"}, {"stroke", "#000000"}, {"cx", "55.167"}, {"cy", "33.833"}, {"r", "21.999"}});
    addGradient(svg, "XMLID_9_", "72.5", "47.166", "32.5304", dark, black);
    child(svg, "circle",
          {{"fill", "url(#XMLID_9_)"}, {"stroke", "#000000"}, {"cx", "55.167"}, {"cy", "33.833"}, {"r", "14"}});
    addGradient(svg, "XMLID_10_", "50.4995", "29.8325", "12.0187", dark, black);
    child(svg, "circle",
          {{"fill", "url(#XMLID_10_)"}, {"stroke", "#000000"}, {"cx", "55.167"}, {"cy", "33.833"}, {"r", "7.999"}});
    return svg;
}

// The openings in the cabinet show whatever lies behind the icon. The ring has no fill attribute
// and is therefore opaque black, whatever the alpha.
XmlElement* SvgResources::CreateSvgForSubwoofer(ColorRGBA const& color)
{
    XmlElement* const svg = getDefaultSvgHeader(200.0, 200.0);
    child(svg, "path",
          {{"style", "fill:#" + color.ToSvg()}, {"fill-opacity", opacityText(color, false)}, {"d", pathSubwooferCabinet}});
    child(svg, "path", {{"d", pathSubwooferRing}});
    return svg;
}

// The matrix scales the shared drawing space and moves it into the 300-unit canvas: the foot's
// lower edge at 261.075 comes to about 261.075 * 0.9498 + 26.9 = 274.9. Only the colour is used,
// not its alpha.
XmlElement* SvgResources::CreateSvgForMicrophone(ColorRGBA const& color)
{
    XmlElement* const svg = getDefaultSvgHeader(300.0, 300.0);
    XmlElement* const g = child(svg, "g", {{"transform", "matrix(0.93282441,0,0,0.94976509,30.563335,26.903419)"}});
    String const style = "fill:#" + color.ToSvg();
    child(g, "path", {{"style", style}, {"d", pathMicrophoneCapsule}});
    child(g, "path", {{"style", style}, {"d", pathMicrophoneHolder}});
    return svg;
}

XmlElement* SvgResources::CreateSvgForEigenmikeTop(ColorRGBA const& color)
{
    return sphericalArray(color, true);
}

XmlElement* SvgResources::CreateSvgForEigenmikeBehind(ColorRGBA const& color)
{
    return sphericalArray(color, false);
}

// Builds its own root because the size is in millimetres while the viewBox uses plain units;
// getDefaultSvgHeader() puts the same text in both. Parts are painted from the body outwards, and
// the colour's alpha has no effect.
XmlElement* SvgResources::CreateSvgForSmartphone(ColorRGBA const& color, bool muted)
{
    auto* const svg = new XmlElement("svg");
    svg->SetAttribute("version", "1.1");
    svg->SetAttribute("id", "Layer_1");
    svg->SetAttribute("xmlns", "http://www.w3.org/2000/svg");
    svg->SetAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    svg->SetAttribute("width", "210mm");
    svg->SetAttribute("height", "297mm");
    svg->SetAttribute("viewBox", "0 0 21000 29700");
    svg->SetAttribute("xml:space", "preserve");
    XmlElement* const g = child(svg, "g", {});
    String const fill = "#" + color.ToSvg();
    // Strokes an outline without filling it, as the fills are separate paths below. The wide form
    // is 50 units, half a millimetre; the other has SVG's default width of one unit.
    auto outline = [&](char const* d, char const* stroke, bool wide) {
        if (wide)
            child(g, "path",
                  {{"fill", "none"}, {"stroke", stroke}, {"stroke-width", "50"}, {"stroke-linejoin", "round"}, {"d", d}});
        else
            child(g, "path", {{"fill", "none"}, {"stroke", stroke}, {"stroke-linejoin", "round"}, {"d", d}});
    };
    child(g, "path", {{"fill", fill}, {"stroke", "none"}, {"d", pathPhoneBody}});
    outline(pathPhoneBody, "rgb(0,0,0)", false);
    child(g, "path", {{"fill", "rgb(0,0,0)"}, {"stroke", "none"}, {"d", pathPhoneButton}});
    outline(pathPhoneButton, "rgb(255,255,255)", true);
    child(g, "path", {{"fill", "rgb(0,0,0)"}, {"stroke", "none"}, {"d", pathPhoneEarpiece}});
    outline(pathPhoneEarpiece, "rgb(255,255,255)", true);
    child(g, "path", {{"fill", "rgb(255,255,255)"}, {"stroke", "none"}, {"d", pathPhoneScreen}});
    outline(pathPhoneScreen, "rgb(255,255,255)", false);
    // The coloured band covers the lower part of the screen, so it must come after it. It ends at
    // y 22500 + 3600 = 26100, above the button at 26260, and at x 16650, inside the body.
    child(g, "rect",
          {{"fill", fill}, {"stroke", "none"}, {"x", "4100"}, {"y", "22500"}, {"width", "12550"}, {"height", "3600"}});
    // Has its own coordinates because addStrikeOut() is sized for a 71-unit canvas and would be a
    // speck here. As the last child of the group it lies over the whole phone.
    if (muted)
        child(g, "line",
              {{"x1", "20000"}, {"y1", "1000"}, {"x2", "1000"}, {"y2", "28700"}, {"stroke", "#000000"},
               {"stroke-width", "600"}, {"stroke-linecap", "round"}});
    return svg;
}

// The tree lives only for this call: toString() writes it out and deletes it. The other text
// getters below work the same way, so use the Create methods when the elements themselves are
// needed.
String SvgResources::GetSvgForSource(ColorRGBA const& color, bool disc, bool muted)
{
    return toString(CreateSvgForSource(color, disc, muted));
}

String SvgResources::GetSvgForMulti(ColorRGBA const& color, bool muted)
{
    return toString(CreateSvgForMulti(color, muted));
}

String SvgResources::GetSvgForLoudspeaker(ColorRGBA const& color)
{
    return toString(CreateSvgForLoudspeaker(color));
}

String SvgResources::GetSvgForSubwoofer(ColorRGBA const& color)
{
    return toString(CreateSvgForSubwoofer(color));
}

String SvgResources::GetSvgForMicrophone(ColorRGBA const& color)
{
    return toString(CreateSvgForMicrophone(color));
}

String SvgResources::GetSvgForEigenmikeTop(ColorRGBA const& color)
{
    return toString(CreateSvgForEigenmikeTop(color));
}

String SvgResources::GetSvgForEigenmikeBehind(ColorRGBA const& color)
{
    return toString(CreateSvgForEigenmikeBehind(color));
}

String SvgResources::GetSvgForSmartphone(ColorRGBA const& color, bool muted)
{
    return toString(CreateSvgForSmartphone(color, muted));
}

} // namespace zsp
