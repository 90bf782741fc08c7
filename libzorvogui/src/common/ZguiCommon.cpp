/*
 * Bridges the zsp value types and JUCE: keywords become justification flags, family and style
 * names become fonts, SVG text becomes drawables, and colours and strings are converted. The
 * justification table and the fallback font name are function-local statics set up on first use,
 * so no start-up call is needed. Both SVG overloads end in the one that takes text, and both
 * drawing overloads end in the one that takes an angle. An unknown justification keyword throws,
 * whereas unreadable SVG gives null.
 */
#include "common/ZguiCommon.h"

#include "common/ZspExceptions.h"

namespace zgui
{

juce::ApplicationCommandManager& GetApplicationCommandManager()
{
    // The static holds one reference until the process ends, so the manager and its key mappings
    // outlive windows that come and go.
    static juce::SharedResourcePointer<juce::ApplicationCommandManager> manager;
    return *manager;
}

void RegisterAllCommandsForTarget(juce::ApplicationCommandTarget* target)
{
    GetApplicationCommandManager().registerAllCommandsForTarget(target);
}

void CopyTextToClipboard(zsp::String const& text) { juce::SystemClipboard::copyTextToClipboard(ToJuce(text)); }

zsp::StringMap<juce::Justification::Flags> const& JustificationHelper::getJustificationMap()
{
    using J = juce::Justification;
    // Built once by the lambda and constant afterwards, so references to it stay valid. The first
    // keyword of each list is the primary one, which GetJustificationAsString returns; reordering
    // a list changes that text.
    static zsp::StringMap<J::Flags> const map = [] {
        zsp::StringMap<J::Flags> m;
        m.Add(J::left, {"left"});
        m.Add(J::right, {"right"});
        m.Add(J::horizontallyCentred, {"horizontallyCentred", "horizontally centred"});
        m.Add(J::bottom, {"bottom"});
        m.Add(J::verticallyCentred, {"verticallyCentred", "vertically centred"});
        m.Add(J::horizontallyJustified, {"horizontallyJustified", "horizontall justified"});
        m.Add(J::centred, {"centred", "centered", "center"});
        m.Add(J::centredLeft, {"centredLeft", "centred left"});
        m.Add(J::centredRight, {"centredRight", "centred right"});
        m.Add(J::centredTop, {"centredTop", "centred top"});
        m.Add(J::centredBottom, {"centredBottom", "centred bottom"});
        m.Add(J::topLeft, {"topLeft", "top left"});
        m.Add(J::topRight, {"topRight", "top right"});
        m.Add(J::bottomLeft, {"bottomLeft", "bottom left"});
        m.Add(J::bottomRight, {"bottomRight", "bottom right"});
        return m;
    }();
    return map;
}

juce::Justification::Flags GetJustificationFromString(zsp::String const& keyword)
{
    return JustificationHelper::getJustificationMap().GetValueOrThrow(keyword, zsp::String("invalid justification : "),
                                                                      ZSP_HERE);
}

zsp::String GetJustificationAsString(juce::Justification::Flags const& flags)
{
    auto const& map = JustificationHelper::getJustificationMap();
    zsp::String key = map.GetPrimaryKey(flags);
    // An empty key means the flags have no entry, as with J::top; the text is then "centred".
    if (key.Length() == 0)
        key = map.GetPrimaryKey(juce::Justification::centred);
    // The lower-cased text can be read back because lookups ignore case: topLeft gives "topleft",
    // which gives topLeft again.
    return key.ToLowerCase();
}

zsp::String GetInstalledTypefaceName(zsp::String const& name)
{
    // GetFont passes through here before it builds a font, so the fallback is named in time; the
    // static makes it happen once.
    static bool const fallbackSet = [] {
        // JUCE draws nothing for a family it cannot find unless a fallback is named.
        juce::Font::setFallbackFontName("Liberation Sans");
        return true;
    }();
    (void)fallbackSet;
    // Lower case serves the comparison only; a family that is not mapped is returned with its own
    // spelling.
    zsp::String const lower = name.ToLowerCase();
    if (lower == zsp::String("arial"))
        return zsp::String("Liberation Sans");
    if (lower == zsp::String("lucida grande"))
        return zsp::String("DejaVu Sans");
    return name;
}

juce::Font GetFont(zsp::String const& name, zsp::String const& style, float height)
{
    zsp::String const words = style.ToLowerCase();
    int flags = juce::Font::plain;
    // The first match wins whatever the word order, so "Bold Italic" and "underlined bold" both
    // give bold alone.
    if (words.Contains(zsp::String("bold")))
        flags = juce::Font::bold;
    else if (words.Contains(zsp::String("italic")))
        flags = juce::Font::italic;
    else if (words.Contains(zsp::String("underlined")))
        flags = juce::Font::underlined;
    return juce::Font(ToJuce(GetInstalledTypefaceName(name)), height, flags);
}

juce::Drawable* CreateDrawableFromSVG(zsp::String const& svgText)
{
    std::unique_ptr<juce::XmlElement> const element = juce::XmlDocument::parse(ToJuce(svgText));
    // The parser gives null for text that is not well-formed XML, and the next step dereferences
    // the element.
    if (element == nullptr)
        return nullptr;
    // A root element other than svg gives null here too. release() hands the drawable to the
    // caller, who must delete it.
    return juce::Drawable::createFromSVG(*element).release();
}

juce::Drawable* CreateDrawableFromSVG(zsp::SvgResources::Type const& type)
{
    return CreateDrawableFromSVG(zsp::SvgResources::GetSvgFor(type));
}

zsp::StringArray JuceStringArray2ZorvoStringArray(juce::StringArray const& strings)
{
    zsp::StringArray result(static_cast<unsigned long>(strings.size()));
    for (int i = 0; i < strings.size(); ++i)
        result[static_cast<unsigned long>(i)] = FromJuce(strings[i]);
    return result;
}

juce::Colour GetJuceColorFrom(zsp::OscMessage const& message)
{
    zsp::ColorRGBA const c = message.GetArgumentsAsRGBA();
    // fromFloatRGBA clamps each channel, so 2 becomes 255 and -1 becomes 0.
    return juce::Colour::fromFloatRGBA(c.red, c.green, c.blue, c.alpha);
}

juce::Colour ZorvoColor2JuceColor(zsp::ColorRGB const& color)
{
    return juce::Colour::fromFloatRGBA(color.red, color.green, color.blue, 1.0f);
}

zsp::ColorRGBA JuceColor2ZorvoColor(juce::Colour const& color)
{
    return zsp::ColorRGBA(color.getFloatRed(), color.getFloatGreen(), color.getFloatBlue(), color.getFloatAlpha());
}

void drawableDrawWithinAndRotate(juce::Drawable* drawable, juce::Graphics& g, juce::Rectangle<float> const& area,
                                 juce::RectanglePlacement const& placement, float angle)
{
    // A failed SVG load can be passed straight in as null. An area without width or height leaves
    // the fit no usable scale.
    if (drawable == nullptr || area.getWidth() <= 0.f || area.getHeight() <= 0.f)
        return;
    juce::AffineTransform const rotation = juce::AffineTransform::rotation(
        angle, area.getX() + 0.5f * area.getWidth(), area.getY() + 0.5f * area.getHeight());
    juce::AffineTransform const fit = placement.getTransformToFit(drawable->getDrawableBounds(), area);
    // The fit comes first and the rotation second, since the pivot is in area coordinates: {0, 0,
    // 40, 40} turns about (20, 20). Turned corners may reach outside the area.
    drawable->draw(g, 1.0f, fit.followedBy(rotation));
}

void drawableDrawWithinAndRotate(juce::Drawable* drawable, juce::Graphics& g, juce::Rectangle<float> const& area,
                                 juce::RectanglePlacement const& placement, zsp::Quaternion const& orientation)
{
    // Only the yaw counts; pitch and roll do not change the drawing.
    drawableDrawWithinAndRotate(drawable, g, area, placement, static_cast<float>(orientation.ToEulerZYX().yaw));
}

} // namespace zgui
