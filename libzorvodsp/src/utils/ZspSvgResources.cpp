/*
 * Builds fixed icons as XML trees and turns such trees into SVG text. A type is dispatched to its
 * Create method, which assembles paths and circles from constant outlines and puts them under a
 * common root; toString() then writes the document and deletes the tree. The element icons use the
 * same header and the same toString(). Ownership moves upwards throughout: a helper returns an
 * unattached element, its parent takes it over, and whoever receives the root must delete it or
 * pass it to toString(). Children are painted in list order, so the order in each icon decides
 * what covers what.
 */
#include "utils/ZspSvgResources.h"

#include "utils/ZspXmlElement.h"

#include <initializer_list>
#include <utility>

namespace zsp
{

namespace
{

// Outlines, in each icon's own canvas units.
char const* const pathHeadband =
    "M14.435,39.732C14.435,-8 74.927,-8 74.927,39.854";
// Drawn about twelve times too large; CreateSvgForListenerRight() moves it and scales it by 0.08.
char const* const pathEar =
    "M145,165C215,125 275,175 275,255C275,315 240,335 230,385C215,430 175,440 105,410"
    "C130,365 165,380 175,335C185,295 215,235 200,180C185,150 150,160 125,215"
    "C105,215 95,215 95,215C105,165 125,170 145,165Z";
// Two circles about (190, 190) with radii 150 and 115, then the handle. The inner circle has the
// opposite sweep flag, so the nonzero rule leaves the glass open; with equal flags it would be a
// solid disc. Most openings in the outlines below rely on this.
char const* const pathMagnifier =
    "M40,190A150,150 0 1,1 340,190A150,150 0 1,1 40,190ZM75,190A115,115 0 1,0 305,190"
    "A115,115 0 1,0 75,190ZM303.14,260.71L465.77,423.35A30,30 0 0,1 423.35,465.77"
    "L260.71,303.14Z";
// The shackle is a band 112 - 64 = 48 thick. The box from 96 to 416 contains a second box from 128
// to 384 drawn the other way round, which leaves a frame 32 wide with an empty middle for the
// keyhole.
char const* const pathLockBody =
    "M144,224L144,176A112,112 0 0,1 368,176L368,224L320,224L320,176A64,64 0 0,0 192,176"
    "L192,224ZM120,224 H392 A24,24 0 0,1 416,248 V456 A24,24 0 0,1 392,480 H120 "
    "A24,24 0 0,1 96,456 V248 A24,24 0 0,1 120,224ZM136,256 A8,8 0 0,0 128,264 V440 "
    "A8,8 0 0,0 136,448 H376 A8,8 0 0,0 384,440 V264 A8,8 0 0,0 376,256 H136Z";
// The same box with the shackle raised by 64. Its left leg still reaches the box at y = 224, while
// the right one ends at 160 and leaves a gap of 64.
char const* const pathUnlockBody =
    "M144,224L144,112A112,112 0 0,1 368,112L368,160L320,160L320,112A64,64 0 0,0 192,112"
    "L192,224ZM120,224 H392 A24,24 0 0,1 416,248 V456 A24,24 0 0,1 392,480 H120 "
    "A24,24 0 0,1 96,456 V248 A24,24 0 0,1 120,224ZM136,256 A8,8 0 0,0 128,264 V440 "
    "A8,8 0 0,0 136,448 H376 A8,8 0 0,0 384,440 V264 A8,8 0 0,0 376,256 H136Z";
// A separate path, filled inside the empty middle of the frame, and shared by the locked and the
// unlocked icon.
char const* const pathLockKey =
    "M256,288A32,32 0 0,1 270.84,348.35L270,400L242,400L241.16,348.35A32,32 0 0,1 256,288Z";
// The body is solid here, so the keyhole is cut out of it and must stay in the same path, running
// opposite to the body.
char const* const pathLock2 =
    "M9,14L9,10A7,7 0 0,1 23,10L23,14L20,14L20,10A4,4 0 0,0 12,10L12,14ZM6,14L26,14L26,30"
    "L6,30ZM16,17.5A2.5,2.5 0 0,0 14.79,22.19L14.8,26L17.2,26L17.21,22.19"
    "A2.5,2.5 0 0,0 16,17.5Z";
// The arc is 4 units higher than in the locked form, and the right leg stops at y = 9, 5 above the
// body.
char const* const pathUnlock2 =
    "M9,14L9,6A7,7 0 0,1 23,6L23,9L20,9L20,6A4,4 0 0,0 12,6L12,14ZM6,14L26,14L26,30L6,30Z"
    "M16,17.5A2.5,2.5 0 0,0 14.79,22.19L14.8,26L17.2,26L17.21,22.19A2.5,2.5 0 0,0 16,17.5Z";
char const* const pathLock3Shackle =
    "M60,90L60,70A40,40 0 0,1 140,70L140,90L130,90L130,70A30,30 0 0,0 70,70L70,90Z";
// Raised by 25 against the locked shackle. The left leg still ends at y = 90, where the shared
// body begins, and the right one at 60.
char const* const pathUnlock3Shackle =
    "M60,90L60,45A40,40 0 0,1 140,45L140,60L130,60L130,45A30,30 0 0,0 70,45L70,90Z";
// Three nested outlines: the outer box, the inner one running against it, and the keyhole running
// with the outer one. The windings add up to 1 - 1 + 1 = 1 in the keyhole, so it is filled while
// the space around it stays open.
char const* const pathLock3Body =
    "M50,90 H150 A10,10 0 0,1 160,100 V170 A10,10 0 0,1 150,180 H50 A10,10 0 0,1 40,170 V100 "
    "A10,10 0 0,1 50,90ZM54,100 A4,4 0 0,0 50,104 V166 A4,4 0 0,0 54,170 H146 "
    "A4,4 0 0,0 150,166 V104 A4,4 0 0,0 146,100 H54ZM100,115A10,10 0 0,1 104.92,133.71L105,155"
    "L95,155L95.08,133.71A10,10 0 0,1 100,115Z";
// Radii 240 and 208 about (256, 256) give a band 32 wide. The plus, minus and cross signs share it
// and are centred on the same point.
char const* const pathButtonRing =
    "M16,256A240,240 0 1,1 496,256A240,240 0 1,1 16,256ZM48,256A208,208 0 1,0 464,256"
    "A208,208 0 1,0 48,256Z";
// One outline instead of two crossing bars, with arms 48 wide that reach 128 from the centre.
char const* const pathPlus =
    "M232,128L280,128L280,232L384,232L384,280L280,280L280,384L232,384L232,280L128,280L128,232"
    "L232,232Z";
char const* const pathMinus =
    "M128,232L384,232L384,280L128,280Z";
// The plus sign turned by 45 degrees: the inner corners lie 24 * 1.414 = 33.94 from the centre,
// hence 289.94 and 222.06.
char const* const pathCross =
    "M329.54,148.52L363.48,182.46L289.94,256L363.48,329.54L329.54,363.48L256,289.94"
    "L182.46,363.48L148.52,329.54L222.06,256L148.52,182.46L182.46,148.52L256,222.06Z";
// The inner triangle runs against the outer one and leaves a frame; the bar and the dot are
// separate paths drawn in the opening.
char const* const pathCautionTriangle =
    "M256,32L496,464L16,464ZM256,112L88,424L424,424Z";
char const* const pathCautionBar =
    "M236,192H276L268,336H244Z";
char const* const pathCautionDot =
    "M234,378A22,22 0 1,1 278,378A22,22 0 1,1 234,378Z";
// The arrow runs against the cloud's outline and is therefore cut out of it, not drawn on top.
char const* const pathCloudUp =
    "M128,400A80,80 0 0,1 120,240A112,112 0 0,1 328,176A96,96 0 0,1 424,264"
    "A72,72 0 0,1 400,400ZM256,208L192,272H232V368H280V272H320Z";
// The same cloud with the arrow mirrored between y 208 and 368, so that it points down. The order
// of its points keeps it a cut-out.
char const* const pathCloudDown =
    "M128,400A80,80 0 0,1 120,240A112,112 0 0,1 328,176A96,96 0 0,1 424,264"
    "A72,72 0 0,1 400,400ZM256,368L320,304H280V208H232V304H192Z";
// Arcs of radius 200 and 152 about (256, 280), open by 35 degrees to each side of the top. The bar
// passes through that opening.
char const* const pathPowerRing =
    "M370.72,116.17A200,200 0 1,1 141.28,116.17L168.82,155.49A152,152 0 1,0 343.18,155.49Z";
char const* const pathPowerBar =
    "M232,64A24,24 0 0,1 280,64V256A24,24 0 0,1 232,256Z";
// The arc covers 300 degrees clockwise, from 30 degrees above the right-hand side round to the
// top, where the arrowhead is attached.
char const* const pathRefresh1 =
    "M429.21,156A200,200 0 1,1 256,56L256,22.4L330.38,96.49L256,137.6L256,104"
    "A152,152 0 1,0 387.64,180Z";
char const* const pathRefresh2a =
    "M68.06,187.6A200,200 0 0,1 409.21,127.44L434.95,105.84L428.15,219.41L346.7,179.89"
    "L372.44,158.3A152,152 0 0,0 113.17,204.01Z";
// The first arrow turned by half a circle about (256, 256): each coordinate is 512 minus its
// partner, such as 68.06 and 443.94. Change the two together.
char const* const pathRefresh2b =
    "M443.94,324.4A200,200 0 0,1 102.79,384.56L77.05,406.16L83.85,292.59L165.3,332.11"
    "L139.56,353.7A152,152 0 0,0 398.83,307.99Z";
// Circles of radius 240 and 190 about (320, 320), with the handle overlapping the rim. Both zoom
// signs are centred on the same point.
char const* const pathZoomGlass =
    "M80,320A240,240 0 1,1 560,320A240,240 0 1,1 80,320ZM130,320A190,190 0 1,0 510,320"
    "A190,190 0 1,0 130,320ZM503.85,440.21L776.08,712.44A45,45 0 0,1 712.44,776.08"
    "L440.21,503.85Z";
char const* const pathZoomMinus =
    "M200,296L440,296L440,344L200,344Z";
char const* const pathZoomPlus =
    "M296,200L344,200L344,296L440,296L440,344L344,344L344,440L296,440L296,344L200,344L200,296"
    "L296,296Z";
// The inner rectangle runs against the page and leaves a frame 32 wide, in which the text lines
// are drawn. The three binding rings are rounded bars whose horizontal edges have length zero, so
// two arcs of radius 12 form each end.
char const* const pathNotepad =
    "M96,64L416,64L416,480L96,480ZM128,448L384,448L384,96L128,96ZM160,160L352,160L352,184"
    "L160,184ZM160,224L352,224L352,248L160,248ZM160,288L352,288L352,312L160,312ZM160,352"
    "L288,352L288,376L160,376ZM172,36 H172 A12,12 0 0,1 184,48 V80 A12,12 0 0,1 172,92 H172 "
    "A12,12 0 0,1 160,80 V48 A12,12 0 0,1 172,36ZM256,36 H256 A12,12 0 0,1 268,48 V80 "
    "A12,12 0 0,1 256,92 H256 A12,12 0 0,1 244,80 V48 A12,12 0 0,1 256,36ZM340,36 H340 "
    "A12,12 0 0,1 352,48 V80 A12,12 0 0,1 340,92 H340 A12,12 0 0,1 328,80 V48 "
    "A12,12 0 0,1 340,36Z";
// Eight teeth about (200, 200) with a hole of radius 48 running against them, followed by the
// wrench handle and its open head, all in one path.
char const* const pathGear =
    "M314.49,171.45L348.15,176.53L348.15,223.47L314.49,228.55L301.15,260.77L321.35,288.17"
    "L288.17,321.35L260.77,301.15L228.55,314.49L223.47,348.15L176.53,348.15L171.45,314.49"
    "L139.23,301.15L111.83,321.35L78.65,288.17L98.85,260.77L85.51,228.55L51.85,223.47"
    "L51.85,176.53L85.51,171.45L98.85,139.23L78.65,111.83L111.83,78.65L139.23,98.85"
    "L171.45,85.51L176.53,51.85L223.47,51.85L228.55,85.51L260.77,98.85L288.17,78.65"
    "L321.35,111.83L301.15,139.23ZM152,200A48,48 0 1,0 248,200A48,48 0 1,0 152,200Z"
    "M320.9,286.96L405.76,371.82A24,24 0 0,1 371.82,405.76L286.96,320.9ZM435.43,466.54"
    "A62,62 0 1,1 466.54,435.43L431.21,400.1L400.1,431.21Z";

// Takes attribute values as plain text, so the coordinates appear in the document exactly as
// typed, without number formatting. The result has no parent and belongs to the caller.
XmlElement* newElement(char const* name, std::initializer_list<std::pair<char const*, char const*>> attributes)
{
    auto* const element = new XmlElement(name);
    for (auto const& [attributeName, value] : attributes)
        element->SetAttribute(attributeName, value);
    return element;
}

// A path with its outline as only attribute, drawn with the SVG defaults (black fill).
XmlElement* plainPath(char const* outline)
{
    return newElement("path", {{"d", outline}});
}

// A black-filled path with a thin black stroke.
XmlElement* filledPath(char const* outline)
{
    return newElement("path", {{"d", outline}, {"stroke", "black"}, {"stroke-width", "1"}, {"fill", "black"}});
}

// Without a fill attribute the shape is still filled, in SVG's default black; the stroke only
// widens it.
XmlElement* outlinedPath(char const* outline)
{
    return newElement("path", {{"stroke", "#000000"}, {"stroke-width", "1"}, {"d", outline}});
}

// Takes over the children, which must not have another parent.
XmlElement* group(std::initializer_list<XmlElement*> children)
{
    auto* const element = new XmlElement("g");
    for (XmlElement* child : children)
        element->AddChildElement(child);
    return element;
}

// Kept as text for the same reason as the attribute values: 38.614 reaches the document unchanged.
struct Circle
{
    char const* cx;
    char const* cy;
    char const* r;
};

// Nose and ears: outlined, no fill attribute.
XmlElement* plainCircle(Circle const& c)
{
    return newElement("circle", {{"stroke", "#000000"}, {"cx", c.cx}, {"cy", c.cy}, {"r", c.r}});
}

// The head, shaded by the radial gradient.
XmlElement* headCircle(Circle const& c)
{
    // The fill refers to the id set in headGradient(), so an icon using this circle needs that
    // gradient in the same document.
    return newElement("circle", {{"fill", "url(#XMLID_2_)"}, {"stroke", "#000000"}, {"cx", c.cx}, {"cy", c.cy}, {"r", c.r}});
}

// White at the centre to black at the rim.
XmlElement* headGradient(Circle const& c)
{
    // Uses the same coordinate system as the head and normally has its centre to the upper left of
    // it, so the light seems to come from there.
    XmlElement* const gradient = newElement(
        "radialGradient", {{"id", "XMLID_2_"}, {"cx", c.cx}, {"cy", c.cy}, {"r", c.r}, {"gradientUnits", "userSpaceOnUse"}});
    gradient->AddChildElement(newElement("stop", {{"offset", "0"}, {"style", "stop-color:#FFFFFF"}}));
    gradient->AddChildElement(newElement("stop", {{"offset", "1"}, {"style", "stop-color:#000000"}}));
    return gradient;
}

// Takes over the children and keeps their order: the listener icons list the ears first so that
// the head covers their inner parts.
XmlElement* icon(double width, double height, std::initializer_list<XmlElement*> children)
{
    XmlElement* const svg = SvgResources::getDefaultSvgHeader(width, height);
    for (XmlElement* child : children)
        svg->AddChildElement(child);
    return svg;
}

// Shared by the top view and the right view, which turns both the gradient and the head; a change
// here shows in both icons.
Circle const gradientTop{"9.9937", "-0.4907", "85.8003"};
Circle const headTop{"38.614", "36.209", "31.313"};
// Shared by the top views with and without headphones, as the left ear keeps its place in both.
Circle const leftEarTop{"14.435", "37.435", "13.935"};

} // namespace

// The caller owns the result. A new type needs its own case here; with no default label, compilers
// can warn about an enumerator that was left out.
XmlElement* SvgResources::CreateSvgFor(Type const& type)
{
    switch (type)
    {
    case ListenerFront: return CreateSvgForListenerFront();
    case ListenerFrontWithHeadphones: return CreateSvgForListenerFrontWithHeadphones();
    case ListenerTop: return CreateSvgForListenerTop();
    case ListenerTopWithHeadphones: return CreateSvgForListenerTopWithHeadphones();
    case ListenerRight: return CreateSvgForListenerRight();
    case MagnifyingGlass: return CreateSvgForMagnifyingGlass();
    case PadLock: return CreateSvgForPadLock();
    case PadUnLock: return CreateSvgForPadUnLock();
    case PadLock2: return CreateSvgForPadLock2();
    case PadUnLock2: return CreateSvgForPadUnLock2();
    case PadLock3: return CreateSvgForPadLock3();
    case PadUnLock3: return CreateSvgForPadUnLock3();
    case PlusButton: return CreateSvgForPlusButton();
    case MinusButton: return CreateSvgForMinusButton();
    case CrossButton: return CreateSvgForCrossButton();
    case CautionButton: return CreateSvgForCautionButton();
    case CloudUploading: return CreateSvgForCloudUploading();
    case CloudDownloading: return CreateSvgForCloudDownloading();
    case PowerButton: return CreateSvgForPowerButton();
    case RefreshArrow1: return CreateSvgForRefreshArrow1();
    case RefreshArrow2: return CreateSvgForRefreshArrow2();
    case ZoomOut: return CreateSvgForZoomOut();
    case ZoomIn: return CreateSvgForZoomIn();
    case Notepad: return CreateSvgForNotepad();
    case GearWithWrench: return CreateSvgForGearWithWrench();
    }
    // Reached for a value outside the listed types. toString() accepts the null and returns an
    // empty text, so GetSvgFor() does not fail on it.
    return nullptr;
}

String SvgResources::GetSvgFor(Type const& type)
{
    return toString(CreateSvgFor(type));
}

// Consumes the tree: the pointer must not be used or deleted afterwards, and it must be a root,
// since deleting a child would leave its parent with a dangling pointer.
String SvgResources::toString(XmlElement* svg)
{
    if (svg == nullptr)
        return {};
    // The text is complete before the tree is deleted. It spans several lines and starts with the
    // XML declaration.
    String text = svg->CreateDocument(String(), false, true, "UTF-8", 200);
    delete svg;
    return text;
}

// Whole numbers lose their decimals on the way to text, so 71.0 gives width="71" and the viewBox
// "0 0 71 71".
XmlElement* SvgResources::getDefaultSvgHeader(double width, double height)
{
    return getDefaultSvgHeader(String(width), String(height));
}

// Both sizes must be plain numbers, because the same text goes into the viewBox, where a unit such
// as mm is not valid. One drawing unit then equals one unit of the icon's size.
XmlElement* SvgResources::getDefaultSvgHeader(String const& width, String const& height)
{
    auto* const svg = new XmlElement("svg");
    svg->SetAttribute("version", "1.1");
    svg->SetAttribute("id", "Layer_1");
    svg->SetAttribute("xmlns", "http://www.w3.org/2000/svg");
    svg->SetAttribute("xmlns:xlink", "http://www.w3.org/1999/xlink");
    svg->SetAttribute("width", width);
    svg->SetAttribute("height", height);
    svg->SetAttribute("viewBox", "0 0 " + width + " " + height);
    svg->SetAttribute("overflow", "visible");
    svg->SetAttribute("enable-background", "new 0 0 " + width + " " + height);
    svg->SetAttribute("xml:space", "preserve");
    return svg;
}

XmlElement* SvgResources::CreateSvgForListenerFront()
{
    return icon(88.845, 68.023,
                {plainCircle({"14.435", "33.039", "13.935"}), plainCircle({"59.927", "33.16", "14.418"}),
                 headGradient({"8.9937", "-4.8872", "85.8003"}), headCircle({"37.614", "31.813", "31.313"})});
}

// The headband runs between the two ear centres and is listed last so that it lies over the head.
// Its curve peaks near y = 4, so with half its width of 5 it still fits below the canvas edge at
// 0. Without fill="none" the area under it would be black.
XmlElement* SvgResources::CreateSvgForListenerFrontWithHeadphones()
{
    return icon(89.845, 70.32,
                {plainCircle({"14.435", "39.732", "13.935"}), plainCircle({"74.927", "39.854", "14.418"}),
                 headGradient({"15.9937", "1.8062", "85.8003"}), headCircle({"44.614", "38.506", "31.313"}),
                 newElement("path", {{"fill", "none"}, {"stroke", "#000000"}, {"stroke-width", "5"}, {"d", pathHeadband}})});
}

XmlElement* SvgResources::CreateSvgForListenerTop()
{
    return icon(76.845, 68.023,
                {plainCircle({"38.435", "5.435", "4.935"}), plainCircle(leftEarTop), plainCircle({"61.927", "37.557", "14.418"}),
                 headGradient(gradientTop), headCircle(headTop)});
}

// The plain top view widened by 12 units: nose, gradient and head move right by 6 and the right
// ear by 12, while the left ear stays. The thick line between the ears comes last and crosses the
// head.
XmlElement* SvgResources::CreateSvgForListenerTopWithHeadphones()
{
    return icon(88.845, 68.023,
                {plainCircle({"44.435", "5.435", "4.935"}), plainCircle(leftEarTop), plainCircle({"73.927", "37.557", "14.418"}),
                 headGradient({"15.9937", "-0.4907", "85.8003"}), headCircle({"44.614", "36.209", "31.313"}),
                 newElement("line", {{"fill", "none"},
                                     {"stroke", "#000000"},
                                     {"stroke-width", "13"},
                                     {"x1", "11.28"},
                                     {"y1", "36.883"},
                                     {"x2", "78.283"},
                                     {"y2", "36.883"}})});
}

XmlElement* SvgResources::CreateSvgForListenerRight()
{
    // The top view turned to face right, with one ear drawn on the side of the head.
    XmlElement* const head = newElement("g", {{"transform", "rotate(90 38 34)"}});
    head->AddChildElement(plainCircle({"38.435", "5.435", "4.935"}));
    head->AddChildElement(headGradient(gradientTop));
    head->AddChildElement(headCircle(headTop));
    // The shift is applied before the scaling: the ear's left edge at 95 becomes (95 + 330) * 0.08
    // = 34. The stroke of 10 shrinks likewise to 0.8, and its black is inherited from this group.
    XmlElement* const ear = newElement("g", {{"transform", "scale(0.08) translate(330 150)"}, {"stroke", "black"}});
    ear->AddChildElement(newElement("path", {{"stroke-width", "10"}, {"d", pathEar}}));
    return icon(76.845, 68.023, {head, ear});
}

XmlElement* SvgResources::CreateSvgForMagnifyingGlass()
{
    return icon(483.083, 483.083,
                {group({filledPath(pathMagnifier)})});
}

// The keyhole is a path of its own because it lies in the open middle of the frame.
XmlElement* SvgResources::CreateSvgForPadLock()
{
    return icon(512, 512, {plainPath(pathLockBody), plainPath(pathLockKey)});
}

XmlElement* SvgResources::CreateSvgForPadUnLock()
{
    return icon(512, 512, {plainPath(pathUnlockBody), plainPath(pathLockKey)});
}

// A single path is enough, as the keyhole is an opening in the body.
XmlElement* SvgResources::CreateSvgForPadLock2()
{
    return icon(32, 32, {plainPath(pathLock2)});
}

XmlElement* SvgResources::CreateSvgForPadUnLock2()
{
    return icon(32, 32, {plainPath(pathUnlock2)});
}

XmlElement* SvgResources::CreateSvgForPadLock3()
{
    return icon(200, 200, {group({outlinedPath(pathLock3Shackle), outlinedPath(pathLock3Body)})});
}

// Differs from the locked form in the shackle only, so the body stays in place when the icons are
// swapped.
XmlElement* SvgResources::CreateSvgForPadUnLock3()
{
    return icon(200, 200, {group({outlinedPath(pathUnlock3Shackle), outlinedPath(pathLock3Body)})});
}

XmlElement* SvgResources::CreateSvgForPlusButton()
{
    return icon(512, 512, {group({filledPath(pathButtonRing), filledPath(pathPlus)})});
}

XmlElement* SvgResources::CreateSvgForMinusButton()
{
    return icon(512, 512, {group({filledPath(pathButtonRing), filledPath(pathMinus)})});
}

XmlElement* SvgResources::CreateSvgForCrossButton()
{
    return icon(512, 512, {group({filledPath(pathButtonRing), filledPath(pathCross)})});
}

XmlElement* SvgResources::CreateSvgForCautionButton()
{
    return icon(512, 512,
                {group({filledPath(pathCautionTriangle), filledPath(pathCautionBar), filledPath(pathCautionDot)})});
}

XmlElement* SvgResources::CreateSvgForCloudUploading()
{
    return icon(512, 512, {plainPath(pathCloudUp)});
}

XmlElement* SvgResources::CreateSvgForCloudDownloading()
{
    return icon(512, 512, {plainPath(pathCloudDown)});
}

// The bar is drawn separately and stands in the gap of the ring without touching it.
XmlElement* SvgResources::CreateSvgForPowerButton()
{
    return icon(512, 512, {plainPath(pathPowerRing), plainPath(pathPowerBar)});
}

XmlElement* SvgResources::CreateSvgForRefreshArrow1()
{
    return icon(512, 512, {plainPath(pathRefresh1)});
}

XmlElement* SvgResources::CreateSvgForRefreshArrow2()
{
    return icon(512, 512, {plainPath(pathRefresh2a), plainPath(pathRefresh2b)});
}

XmlElement* SvgResources::CreateSvgForZoomOut()
{
    return icon(800, 800, {plainPath(pathZoomGlass), plainPath(pathZoomMinus)});
}

// Uses the same glass as the zoom-out icon, so only the sign changes between the two.
XmlElement* SvgResources::CreateSvgForZoomIn()
{
    return icon(800, 800, {plainPath(pathZoomGlass), plainPath(pathZoomPlus)});
}

XmlElement* SvgResources::CreateSvgForNotepad()
{
    return icon(512, 512, {plainPath(pathNotepad)});
}

XmlElement* SvgResources::CreateSvgForGearWithWrench()
{
    return icon(512, 512, {plainPath(pathGear)});
}

} // namespace zsp
