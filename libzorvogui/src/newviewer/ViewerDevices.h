// Capturing and playing devices placed in the scene: microphones, spherical microphone arrays and
// smartphones. Each keeps its icons as drawables rebuilt from SVG text only when its colour (for
// the smartphone also its mute or editability) changes; painting only scales them.
// JUCE message thread only.
#pragma once

#include "newviewer/ViewerElement.h"

#include <memory>

namespace viewer
{

class Microphone;

// The microphone's icon (grown by the microphones' emphasis), ring and position text.
class MicrophoneDrawable : public juce::Component
{
public:
    explicit MicrophoneDrawable(Microphone& owner);
    ~MicrophoneDrawable() override;
    void updateSVGDrawable();
    void paint(juce::Graphics& g) override;
    juce::Drawable const* GetIcon() const noexcept { return svgDrawable.get(); }

private:
    Microphone& microphone;
    std::shared_ptr<juce::Drawable const> svgDrawable;
    juce::Font font;
};

class Microphone : public ElementOnVortaViewer
{
public:
    Microphone(ViewerComponent& view, unsigned int index);
    ~Microphone() override;
    void resized() override;
    MicrophoneDrawable const& GetDrawable() const noexcept { return microphoneDrawable; }

protected:
    void colorChanged() override;

private:
    MicrophoneDrawable microphoneDrawable;
};

// Seen from above (turned by its yaw) in the top view point, from behind in the others.
class Eigenmike : public ElementOnVortaViewer
{
public:
    Eigenmike(ViewerComponent& view, unsigned int index);
    ~Eigenmike() override;
    void paint(juce::Graphics& g) override;
    void updateSVGDrawable();

protected:
    void colorChanged() override;

private:
    std::shared_ptr<juce::Drawable const> svgDrawableTop;
    std::shared_ptr<juce::Drawable const> svgDrawableBehind;
    juce::Font font;
};

// Turned by its yaw in the top view point; its icon is crossed out while muted.
class Smartphone : public ElementOnVortaViewer
{
public:
    Smartphone(ViewerComponent& view, unsigned int index);
    ~Smartphone() override;
    void paint(juce::Graphics& g) override;
    void updateSVGDrawable();
    bool IsIconMuted() const noexcept { return iconMuted; }

protected:
    void colorChanged() override;
    void editabilityChanged() override;
    void muteChanged() override;

private:
    std::shared_ptr<juce::Drawable const> svgDrawable;
    bool iconMuted = false; // the mute flag the icon was built with
    juce::Font font;
};

} // namespace viewer
