/*
 * Keeps a picture and its drawing settings, changes them by OSC message and paints them.
 * ProcessMessage writes the simple settings itself and leaves file and quality names to SetImage
 * and SetImageResamplingQuality, whose exceptions pass through it to the caller. Painting works
 * out the placement afresh from the view's width and its Proportions, so a zoom change needs only
 * a repaint. The state dump uses the same addresses and units that ProcessMessage reads, so it can
 * be played back.
 */
#include "newviewer/ViewerBackgroundImage.h"

#include "common/ZspExceptions.h"
#include "files/ZspOutsideFile.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerImageHeader.h"
#include "newviewer/ViewerOscArguments.h"
#include "newviewer/ViewerPictureDecoder.h"

#include <cmath>
#include <string>

namespace viewer
{

BackgroundImage::BackgroundImage(ViewerComponent& v) : viewer(v)
{
    // Pairs with RemoveListener in the destructor; without that, the proportions would go on
    // notifying a destroyed object. The viewer must therefore outlive this component.
    viewer.GetProportions().AddListener(this);
    // Mouse events pass through the picture to whatever lies beneath it.
    setInterceptsMouseClicks(false, false);
}

BackgroundImage::~BackgroundImage()
{
    viewer.GetProportions().RemoveListener(this);
    image = juce::Image();
}

void BackgroundImage::WorldScreenProportionChanged()
{
    // A hidden picture needs no repaint here, as JUCE repaints a component when it is shown again.
    if (isVisible())
        repaint();
}

void BackgroundImage::SetImage(zsp::String const& path)
{
    // Trimmed only for this test, so a name of three spaces clears the picture while any other
    // path is searched for with its spaces intact.
    if (juce::String::fromUTF8(path.c_str()).trim().isEmpty())
    {
        image = juce::Image();
        file = zsp::String();
        repaint();
        return;
    }
    zsp::File const found = SearchInPathInAllComponentHierarchy(path);
    if (found.GetFullPathName().IsEmpty())
        throw zsp::exceptions::NoSuchFile(path, ZSP_HERE);
    // Read once, through the outside-file gate: a fifo, a device, a folder or a file beyond the
    // picture limit is refused, naming its fault, before a byte is read.
    outside::File opened = zsp::OpenOutsideFile(found, outside::formats::Picture);
    std::string bytes, refusal;
    if (!opened.ReadAll(bytes, refusal))
        throw zsp::Exception(zsp::String(refusal), ZSP_HERE);
    // The header's size is checked before the decoder allocates the picture.
    bool decodable = true;
    // The stream reads straight from bytes without copying (last argument false), so bytes must
    // stay alive and unchanged while it is used.
    juce::MemoryInputStream header(bytes.data(), bytes.size(), false);
    // If no size can be read, decodable stays true and the decoder has the last word.
    if (std::optional<ImageSize> const size = ReadImageSizeFromHeader(header))
    {
        if (!IsImageSizeAcceptable(*size))
            throw zsp::Exception(zsp::String("image too large: ") + path.Quoted('"'), ZSP_HERE);
        decodable = size->decodable;
    }
    // Assigned only after the checks that throw, so a missing, refused or oversized file leaves
    // the previous path and picture in place.
    file = found.GetFullPathName();
    image = decodable ? DecodePicture(bytes.data(), bytes.size()) : juce::Image();
    repaint();
    // Thrown last, when the new path is stored and the old picture is already gone from the
    // screen.
    if (!image.isValid())
        throw zsp::Exception(zsp::String("cannot decode image file ") + path.Quoted('"'), ZSP_HERE);
}

void BackgroundImage::SetImageResamplingQuality(zsp::String const& name)
{
    if (name == zsp::String("low"))
        quality = juce::Graphics::lowResamplingQuality;
    else if (name == zsp::String("high"))
        quality = juce::Graphics::highResamplingQuality;
    else if (name == zsp::String("medium"))
        quality = juce::Graphics::mediumResamplingQuality;
    else
        throw zsp::Exception(zsp::String("unknown resampling quality : ") + name.Quoted('"'), ZSP_HERE);
    // Reached only with a known name; an unknown one has thrown with the old quality kept.
    repaint();
}

// Both translations start from half the view's width, so its height has no influence. Example:
// with half width 300 and R = 180, a 100 × 100 picture at scale 0.01 has sw = 1, tx = 300 - 179 =
// 121 and k = 3.58, and so spans 121 to 479.
juce::AffineTransform BackgroundImage::GetImageTransform() const
{
    Proportions const& p = viewer.GetProportions();
    int const hw = viewer.getWidth() / 2;
    int const m = juce::roundToInt(static_cast<float>(viewer.getWidth()) * p.GetMargin());
    int const R = static_cast<int>(static_cast<float>(hw) * p.GetZoom()) - m / 2;
    // Cut to whole pixels before the placement, while k keeps the fraction: 150 pixels at 0.01
    // count as 1, so that picture spans 121 to 658.
    int const sw = static_cast<int>(imageScale * static_cast<float>(image.getWidth()));
    int const sh = static_cast<int>(imageScale * static_cast<float>(image.getHeight()));
    float const tx = static_cast<float>(hw - static_cast<int>((1.0f + offsetX) * static_cast<float>(R - 1) * static_cast<float>(sw)));
    float const ty = static_cast<float>(hw - static_cast<int>((1.0f + offsetY) * static_cast<float>(R - 1) * static_cast<float>(sh)));
    float const k = imageScale * static_cast<float>(2 * R - 2);
    return juce::AffineTransform::rotation(angle).scaled(k).translated(tx, ty);
}

void BackgroundImage::paint(juce::Graphics& g)
{
    if (!image.isValid())
        return;
    g.setImageResamplingQuality(quality);
    // Limited only for drawing: a stored opacity of 7 draws as 1 but is still dumped as 7.
    g.setOpacity(juce::jlimit(0.0f, 1.0f, opacity));
    g.drawImageTransformed(image, GetImageTransform(), false);
}

bool BackgroundImage::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    // The bare address without a second part is not taken.
    if (!message.PatternStartsWith("/backgroundimage") || message.GetPattern().GetNumPatterns() < 2)
        return false;
    zsp::OscMessage const m = message.WithFirstPatternsTrimmed(1);
    bool handled = false;
    if (m.PatternMatches("/file") && args::IsString(m))
    {
        SetImage(m.GetArgument(0).GetValueAsString());
        handled = true;
    }
    if (m.PatternMatches("/visible") && args::IsBoolean(m))
    {
        setVisible(args::GetBoolean(m));
        handled = true;
    }
    if (m.PatternMatches("/clear") && m.GetNumArguments() == 0)
    {
        image = juce::Image();
        file = zsp::String();
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/opacity") && args::IsNumber(m))
    {
        opacity = args::GetNumber(m);
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/scale") && args::IsNumber(m))
    {
        float const v = args::GetNumber(m);
        // Percent to factor, between 0 and 5: 250 gives 2.5, 800 gives 5 and -3 gives 0.
        imageScale = v < 0.0f ? 0.0f : std::min(v, 500.0f) * 0.01f;
        repaint();
        handled = true;
    }
    if (m.PatternStartsWith("/offset") && args::IsNumber(m))
    {
        if (m.PatternMatches("/offset/x"))
        {
            offsetX = args::GetNumber(m);
            repaint();
            handled = true;
        }
        if (m.PatternMatches("/offset/y"))
        {
            offsetY = args::GetNumber(m);
            repaint();
            handled = true;
        }
    }
    if (m.PatternMatches("/angle") && args::IsNumber(m))
    {
        angle = args::GetNumber(m);
        repaint();
        handled = true;
    }
    if (m.PatternMatches("/quality") && args::IsString(m))
    {
        SetImageResamplingQuality(m.GetArgument(0).GetValueAsString());
        handled = true;
    }
    return handled;
}

zsp::OscBundle BackgroundImage::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    // The generic value parameter lets one helper add strings, booleans and floats.
    auto add = [&b](char const* address, auto value) {
        zsp::OscMessage m{zsp::OscAddressPattern(address)};
        m.Add(value);
        b.Add(std::move(m));
    };
    // Indexed by JUCE's enum values (low 0, medium 1, high 2), so the order must stay.
    static char const* const names[] = {"low", "medium", "high"};
    int const q = static_cast<int>(quality);
    add("/file", file);
    add("/visible", isVisible());
    add("/opacity", opacity);
    // Back to percent, the unit "/scale" expects; a factor of 2.5 is written as 250.
    add("/scale", imageScale * 100.0f);
    add("/angle", angle);
    add("/offset/x", offsetX);
    add("/offset/y", offsetY);
    add("/quality", zsp::String(q >= 0 && q <= 2 ? names[q] : ""));
    // The addresses above are relative; the prefix goes onto all of them here, matching the one
    // ProcessMessage trims.
    b.PrependPattern(zsp::OscAddress("/backgroundimage"));
    return b;
}

// The flag is ignored. Entries follow the order of the state dump, and their type letters must
// agree with the argument checks in ProcessMessage.
zsp::OscDocumentation BackgroundImage::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/file"), 's', "set the background image (png, jpg, etc.)", "");
    d.Add(zsp::OscAddressPattern("/visible"), 'b', "set the visibility of the background image", "");
    d.Add(zsp::OscAddressPattern("/opacity"), 'n', "set the opacity of the background image", "");
    d.Add(zsp::OscAddressPattern("/scale"), 'n', "set the scale factor of the background image", "");
    d.Add(zsp::OscAddressPattern("/angle"), 'n', "set the rotation angle of the background image", "");
    d.Add(zsp::OscAddressPattern("/offset/x"), 'n', "set the translation offset of the background image", "");
    d.Add(zsp::OscAddressPattern("/offset/y"), 'n', "set the translation offset of the background image", "");
    d.Add(zsp::OscAddressPattern("/quality"), 's',
          "set the resampling quality of the background image (low, medium, high)", "");
    return d.WithPatternPrepended("/backgroundimage");
}

} // namespace viewer
