/*
 * Builds each picture as SVG text and turns it into a JUCE drawable. The colour is worked out
 * first, then small helpers write gradients and discs, Document wraps them with a size and a
 * coordinate system, and FromSvg parses the result. Shapes are painted in the order they are
 * written, so the order of the string pieces decides what covers what. No state is kept between
 * calls, and the caller owns the drawable it gets.
 */
#include "plane/ZorvoGuiPlaneIcons.h"

#include <algorithm>
#include <cmath>

#include "component/ZorvoGuiComponent.h"

namespace legacy {
namespace zorvogui {

namespace {

juce::uint8 LowByteOfScaled(float component) {
    const double v = std::fmod(std::trunc(255.0 * static_cast<double>(component)), 256.0);
    return static_cast<juce::uint8>(v < 0.0 ? v + 256.0 : v);
}

// Colours come as bare hex digits, since the '#' is added here. With userSpaceOnUse the centre and
// radius are in drawing coordinates, not relative to the filled shape. The id must match the
// url(#id) of the disc or path using it.
juce::String Gradient(const char* id, float cx, float cy, float r, const juce::String& from, const juce::String& to) {
    return juce::String("<radialGradient id=\"") + id + "\" cx=\"" + juce::String(cx, 4) + "\" cy=\"" +
           juce::String(cy, 4) + "\" r=\"" + juce::String(r, 4) + "\" gradientUnits=\"userSpaceOnUse\">" +
           "<stop offset=\"0\" stop-color=\"#" + from + "\"/><stop offset=\"1\" stop-color=\"#" + to +
           "\"/></radialGradient>";
}

// The fill is written as given, so it needs its own '#' or url(...), unlike the colours of
// Gradient.
juce::String Disc(float cx, float cy, float r, const juce::String& fill, float strokeWidth = 1.0f) {
    return "<circle cx=\"" + juce::String(cx, 4) + "\" cy=\"" + juce::String(cy, 4) + "\" r=\"" + juce::String(r, 4) +
           "\" fill=\"" + fill + "\" stroke=\"#000000\" stroke-width=\"" + juce::String(strokeWidth, 2) + "\"/>";
}

// Width and height set the size of the picture, the view values the coordinates of the body; where
// they differ, the drawing is scaled.
juce::String Document(float width, float height, float viewWidth, float viewHeight, const juce::String& body) {
    return "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" + juce::String(width, 3) + "\" height=\"" +
           juce::String(height, 3) + "\" viewBox=\"0 0 " + juce::String(viewWidth, 3) + " " +
           juce::String(viewHeight, 3) + "\">" + body + "</svg>";
}

// Cabinet, woofer and tweeter of a loudspeaker; the gradients end in the given colours.
juce::String SpeakerBody(const juce::String& cabinetTo, const juce::String& coneTo, const juce::String& tweeterTo) {
    juce::String body;
    body += "<defs>" + Gradient("cab", -4.8335f, -8.1675f, 110.0157f, "828282", cabinetTo) +
            Gradient("w1", 106.5f, 139.8335f, 77.7836f, "B8B8B8", coneTo) +
            Gradient("w2", 33.833f, 75.8335f, 41.0148f, "B8B8B8", coneTo) +
            Gradient("t1", 72.5f, 47.166f, 32.5304f, "4F4F4F", tweeterTo) +
            Gradient("t2", 50.4995f, 29.8325f, 12.0187f, "4F4F4F", tweeterTo) + "</defs>";
    // Half of the 5 wide outline lies outside the rectangle, so the cabinet spans 0 to 112.333
    // across and 0 to 151.667 down, the view size the callers pass.
    body += "<rect x=\"2.5\" y=\"2.5\" width=\"107.333\" height=\"146.667\" rx=\"12\" ry=\"12\" fill=\"url(#cab)\" "
            "stroke=\"#000000\" stroke-width=\"5\"/>";
    // Largest disc first, or it would cover the smaller ones.
    body += Disc(55.5f, 100.5f, 41.0f, "#B2B2B2") + Disc(55.5f, 100.5f, 29.666f, "url(#w1)") +
            Disc(55.5f, 100.5f, 14.333f, "url(#w2)");
    body += Disc(55.167f, 33.833f, 21.999f, "#B2B2B2") + Disc(55.167f, 33.833f, 14.0f, "url(#t1)") +
            Disc(55.167f, 33.833f, 7.999f, "url(#t2)");
    return body;
}

// Falls back to an empty drawable when parsing or conversion fails, so callers never get null.
std::unique_ptr<juce::Drawable> FromSvg(const juce::String& svg) {
    const std::unique_ptr<juce::XmlElement> xml = juce::XmlDocument::parse(svg);
    if (xml == nullptr)
        return std::make_unique<juce::DrawableComposite>();
    std::unique_ptr<juce::Drawable> drawable = juce::Drawable::createFromSVG(*xml);
    if (drawable == nullptr)
        return std::make_unique<juce::DrawableComposite>();
    return drawable;
}

// Filled by position in MakeListenerIcon, so the order of the fields matters. The width leaves
// room for the right ear and half its outline: 61.927 + 14.418 + 0.5 = 76.845 for headTop.
struct HeadGeometry {
    float width, height;
    float leftEarX, leftEarY, rightEarX, rightEarY;
    float headX, headY;
    float gradientX, gradientY;
};

juce::String Head(const HeadGeometry& h, bool front, bool headphones) {
    juce::String body = "<defs>" + Gradient("head", h.gradientX, h.gradientY, 85.8003f, "FFFFFF", "000000") + "</defs>";
    const float noseX = h.headX - 0.179f;  // the nose sits on the head's axis
    // Drawn before the head, which hides its lower part: in headTop the nose starts at y = 0.5 and
    // the head at 36.209 - 31.313 = 4.896.
    if (!front)
        body += Disc(noseX, 5.435f, 4.935f, "#000000");
    body += Disc(h.leftEarX, h.leftEarY, 13.935f, "#000000") + Disc(h.rightEarX, h.rightEarY, 14.418f, "#000000");
    body += Disc(h.headX, h.headY, 31.313f, "url(#head)");
    if (front) {
        // The upper half of the head, shaded.
        const float r = 31.313f;
        body += "<path d=\"M " + juce::String(h.headX - r, 3) + " " + juce::String(h.headY, 3) + " A " +
                juce::String(r, 3) + " " + juce::String(r, 3) + " 0 0 1 " + juce::String(h.headX + r, 3) + " " +
                juce::String(h.headY, 3) + " Z\" fill=\"#000000\" fill-opacity=\"0.59\" stroke=\"none\"/>";
        // The band's end points are fixed numbers centred near x = 44.6, the headX of
        // headphonesFront; changing that geometry means changing them too. The bar for the top
        // view is tied to headphonesTop in the same way.
        if (headphones)
            body += "<path d=\"M 8.633 37.118 A 36 36 0 0 1 80.62 38.506\" fill=\"none\" stroke=\"#000000\" "
                    "stroke-width=\"5\"/>";
    } else if (headphones) {
        body += "<line x1=\"11.28\" y1=\"36.883\" x2=\"78.283\" y2=\"36.883\" stroke=\"#000000\" stroke-width=\"13\"/>";
    }
    return Document(h.width, h.height, h.width, h.height, body);
}

}  // namespace

juce::Colour MakeColour(float r, float g, float b, float a) {
    // std::clamp would let NaN through, so a non-finite alpha is replaced by opaque first.
    const float alpha = std::isfinite(a) ? std::clamp(a, 0.0f, 1.0f) : 1.0f;
    return juce::Colour(LowByteOfScaled(r), LowByteOfScaled(g), LowByteOfScaled(b)).withAlpha(alpha);
}

juce::String SourceIconSvg(const juce::Colour& colour) {
    // The disc fills the picture exactly: radius 33.333 plus half the outline, 2, is 35.333, half
    // of 70.667.
    const juce::String body = "<defs>" +
                              Gradient("src", 8.0615f, 5.5581f, 77.9149f, ColourByteToHex(colour),
                                       ColourByteToHex(colour.darker(0.9f))) +
                              "</defs>" + Disc(35.333f, 35.333f, 33.333f, "url(#src)", 4.0f);
    return Document(70.667f, 70.667f, 70.667f, 70.667f, body);
}

juce::String SpeakerIconSvg(const juce::Colour& colour) {
    // The tall drawing is fitted into a square at 70.667 / 151.667, about 0.466, which makes it
    // some 52 wide and centred.
    return Document(70.667f, 70.667f, 112.333f, 151.667f, SpeakerBody(ColourByteToHex(colour), "000000", "000000"));
}

std::unique_ptr<juce::Drawable> MakeSourceIcon(const juce::Colour& colour) { return FromSvg(SourceIconSvg(colour)); }

std::unique_ptr<juce::Drawable> MakeSpeakerIcon(float r, float g, float b, float a) {
    return FromSvg(SpeakerIconSvg(MakeColour(r, g, b, a)));
}

std::unique_ptr<juce::Drawable> MakeProjectionIcon() {
    return FromSvg(Document(112.333f, 151.667f, 112.333f, 151.667f, SpeakerBody("646464", "646464", "646464")));
}

std::unique_ptr<juce::Drawable> MakeListenerIcon(ListenerIcon which) {
    switch (which) {
        case ListenerIcon::headFront:
            return FromSvg(Head({74.845f, 63.626f, 14.435f, 33.039f, 59.927f, 33.16f, 37.614f, 31.813f, 8.9937f, -4.8872f},
                                true, false));
        case ListenerIcon::headTop:
            return FromSvg(Head({76.845f, 68.023f, 14.435f, 37.435f, 61.927f, 37.557f, 38.614f, 36.209f, 9.9937f, -0.4907f},
                                false, false));
        case ListenerIcon::headphonesFront:
            return FromSvg(Head({89.845f, 70.32f, 14.435f, 39.732f, 74.927f, 39.854f, 44.614f, 38.506f, 15.9937f, 1.8062f},
                                true, true));
        case ListenerIcon::headphonesTop:
            return FromSvg(Head({88.845f, 68.023f, 14.435f, 37.435f, 73.927f, 37.557f, 44.614f, 36.209f, 15.9937f, -0.4907f},
                                false, true));
    }
    // Reached only for a value outside the enumeration; an empty drawable keeps the result
    // non-null.
    return std::make_unique<juce::DrawableComposite>();
}

}  // namespace zorvogui
}  // namespace legacy
