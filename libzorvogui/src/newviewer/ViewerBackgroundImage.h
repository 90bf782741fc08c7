// The picture drawn over the background colour and under the grid (a floor plan, a stage
// drawing): loaded from a file, scaled with the zoom, rotated, offset and faded, addressed under
// "/backgroundimage". JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "newviewer/ViewerProportions.h"

namespace viewer
{

class ViewerComponent;

class BackgroundImage : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    explicit BackgroundImage(ViewerComponent& view);
    ~BackgroundImage() override;

    // A blank path clears the picture. Otherwise the path is searched through the component
    // chain: not found throws NoSuchFile (nothing changed); a header declaring more than 16384
    // pixels a side or 2^26 pixels throws "image too large: " and the quoted path (nothing
    // changed); a file that cannot be decoded keeps its path with no picture and throws
    // "cannot decode image file " and the quoted path.
    void SetImage(zsp::String const& path);
    // "low", "medium" or "high" (case counts); any other name throws.
    void SetImageResamplingQuality(zsp::String const& name);

    // Where the picture lands: rotation about its top-left corner, scaling, then translation.
    juce::AffineTransform GetImageTransform() const;

    void paint(juce::Graphics& g) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    juce::Image const& GetImage() const noexcept { return image; }
    zsp::String const& GetFile() const noexcept { return file; }
    float GetOpacity() const noexcept { return opacity; }
    float GetImageScale() const noexcept { return imageScale; }
    juce::Graphics::ResamplingQuality GetQuality() const noexcept { return quality; }

private:
    void WorldScreenProportionChanged() override;

    ViewerComponent& viewer;
    zsp::String file;
    float opacity = 1.0f;
    float imageScale = 1.0f;
    float angle = 0.0f;   // radians
    float offsetX = 0.0f; // half the drawn width, positive to the left
    float offsetY = 0.0f; // half the drawn height, positive upwards
    juce::Graphics::ResamplingQuality quality = juce::Graphics::mediumResamplingQuality;
    juce::Image image;
};

} // namespace viewer
