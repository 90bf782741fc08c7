#pragma once
// Base of every component of the older GUI library: a JUCE component that owns its two
// look-and-feels (V2 installed unless a style name picks V3), an OpenGL switch and the
// render-time overlay a subclass paints last. Also the shortcut-key table, colour texts and
// rotated drawables that the library's components share. Message thread only.

#include <juce_gui_basics/juce_gui_basics.h>
#include <juce_opengl/juce_opengl.h>

#include "component/ZorvoGuiLookAndFeels.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvogui {

// Owns both look-and-feels; activeIndex 0 selects V2, 1 selects V3.
class LookAndFeelHolder {
public:
    LookAndFeelHolder() = default;
    LookAndFeelHolder(const LookAndFeelHolder&) = delete;
    LookAndFeelHolder& operator=(const LookAndFeelHolder&) = delete;

    juce::LookAndFeel& GetActive();
    // "v2"/"V2" give 0, "v3"/"V3" give 1 (case significant); any other name gives 0.
    void SetByName(const zorvodsp::String& name);
    int GetActiveIndex() const { return activeIndex; }

private:
    int activeIndex = 0;
    Vorta4LookAndFeelV3 lookAndFeelV3;
    Vorta4LookAndFeelV2 lookAndFeelV2;
};

class Component : public juce::Component {
public:
    Component();
    explicit Component(const juce::String& componentName);
    ~Component() override;

    virtual void SetLookAndFeelStyle(const zorvodsp::String& styleName);

    // Stores the overlay switch; neither repaints nor resets the averages.
    void SetShowRenderTime(bool show) { showRenderTime = show; }
    bool GetShowRenderTime() const { return showRenderTime; }
    // Attaches the OpenGL context to the top-level component while it is on the desktop (an
    // offscreen component has no window to render into); false detaches it.
    void SetUseOpenGL(bool useOpenGL);
    bool IsOpenGLAttached() const { return openGLContext.isAttached(); }

    // Called first and last by a subclass's paint while the overlay is on.
    void BeginPaintTiming();
    void PaintFrameStatistics(juce::Graphics& g);

    // The overlay text for the current averages and size (also what PaintFrameStatistics draws).
    juce::String GetFrameStatisticsText() const;
    // The box the overlay text is fitted into for a component of that size.
    static juce::Rectangle<int> GetFrameStatisticsBox(int width, int height);
    double GetAverageRenderTime() const { return averageRenderTime; }
    double GetAverageFrameRate() const { return averageFrameRate; }
    int GetLookAndFeelIndex() const { return lookAndFeels.GetActiveIndex(); }

protected:
    juce::OpenGLContext openGLContext;
    LookAndFeelHolder lookAndFeels;
    bool showRenderTime = false;
    double paintStartTime = 0.0;     // ms
    double averageRenderTime = 0.0;  // ms
    double averageFrameRate = 0.0;   // frames per second
    double lastFrameTime = 0.0;      // ms

private:
    void initialise();
};

// Whether the key is one of the keys of the shortcut (indices 0 to 13; any other index: false).
bool IsShortcutKey(const juce::KeyPress& key, int shortcutIndex);
// Six lowercase hexadecimal digits for red, green and blue; alpha is not written.
juce::String ColourByteToHex(const juce::Colour& colour);
juce::String ToJuceString(const zorvodsp::String& text);
// The default aperture colour (white, alpha 0x9e) as four values.
zorvodsp::String DefaultColourString();
const juce::Colour& DefaultApertureColour();
// Red, green, blue and alpha over 255, each written "%.3f " (C locale).
zorvodsp::String FormatFourValues(zorvodsp::String& text, const juce::Colour& colour);
// The drawable fitted into the rectangle and turned by the angle (radians, clockwise on the
// screen) about the rectangle's centre; nothing for an empty rectangle.
void DrawDrawableRotated(const juce::Drawable& drawable, juce::Graphics& g, int x, int y, int width, int height,
                         const juce::RectanglePlacement& placement, float angle);

}  // namespace zorvogui
}  // namespace legacy
