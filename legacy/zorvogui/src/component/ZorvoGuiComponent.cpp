/*
 * Gives subclasses a JUCE component whose look-and-feel, OpenGL attachment and frame timing are
 * held as members, and adds free functions for shortcuts, colour text and rotated drawing. Style
 * names pass through a lookup table to an index, and that index decides which look-and-feel is
 * installed. Timing runs from BeginPaintTiming to PaintFrameStatistics within one paint, sharing
 * the start time and the running averages. The free functions keep no state beyond constant tables
 * built on first use.
 */
#include "component/ZorvoGuiComponent.h"

#include <map>

namespace legacy {
namespace zorvogui {

namespace {

// The lookup is exact, so both letter cases are listed as separate keys.
const std::map<zorvodsp::String, int>& StyleNameTable() {
    static const std::map<zorvodsp::String, int> table = {
        {zorvodsp::String("v2"), 0}, {zorvodsp::String("V2"), 0}, {zorvodsp::String("v3"), 1}, {zorvodsp::String("V3"), 1}};
    return table;
}

// One key of the shortcut table: matched by KeyPress equality, or "alone" by key code with
// none of Shift, Ctrl and Alt held.
struct ShortcutKey {
    juce::KeyPress key;
    bool alone;
};

const std::vector<std::vector<ShortcutKey>>& ShortcutTable() {
    using juce::KeyPress;
    using juce::ModifierKeys;
    const ModifierKeys ctrl(ModifierKeys::ctrlModifier);
    const ModifierKeys none;
    const ModifierKeys shift(ModifierKeys::shiftModifier);
    // A row's position is the shortcut index: row 0 is Ctrl+W and row 13 is plain G. Inserting or
    // removing a row renumbers those after it. Plain A (row 6) and Ctrl+A (row 10) stay apart
    // because KeyPress equality also compares modifiers.
    static const std::vector<std::vector<ShortcutKey>> table = {
        {{KeyPress('w', ctrl, 0), false}},
        {{KeyPress(KeyPress::numberPadAdd, ctrl, 0), false}, {KeyPress('+', ctrl, 0), false},
         {KeyPress(',', ctrl, 0), false}},
        {{KeyPress(KeyPress::numberPadSubtract, ctrl, 0), false}, {KeyPress('-', ctrl, 0), false}},
        {{KeyPress(KeyPress::numberPadAdd), true}, {KeyPress('+', none, 0), false}, {KeyPress('+', shift, 0), false}},
        {{KeyPress(KeyPress::numberPadSubtract), true}, {KeyPress('-', none, 0), false}},
        {{KeyPress(KeyPress::numberPadEquals), true}, {KeyPress('=', none, 0), false}},
        {{KeyPress('a', none, 0), false}},
        {{KeyPress('s', none, 0), false}},
        {{KeyPress('l', none, 0), false}},
        {{KeyPress('v', none, 0), false}},
        {{KeyPress('a', ctrl, 0), false}},
        {{KeyPress('c', none, 0), false}},
        {{KeyPress('m', none, 0), false}},
        {{KeyPress('g', none, 0), false}},
    };
    return table;
}

}  // namespace

juce::LookAndFeel& LookAndFeelHolder::GetActive() {
    if (activeIndex == 1)
        return lookAndFeelV3;
    return lookAndFeelV2;
}

void LookAndFeelHolder::SetByName(const zorvodsp::String& name) {
    const auto& table = StyleNameTable();
    const auto found = table.find(name);
    activeIndex = found == table.end() ? 0 : found->second;
}

Component::Component() { initialise(); }

Component::Component(const juce::String& componentName) : juce::Component(componentName) { initialise(); }

void Component::initialise() {
    // Component painting may only be switched while the context is detached, hence this order.
    openGLContext.detach();
    openGLContext.setComponentPaintingEnabled(true);
    setLookAndFeel(&lookAndFeels.GetActive());
}

Component::~Component() {
    openGLContext.detach();
    // The look-and-feels die with this object: nothing may keep pointing at them.
    setLookAndFeel(nullptr);
}

// An unknown name does not keep the current style: after "v3", a call with "v4" goes back to V2.
void Component::SetLookAndFeelStyle(const zorvodsp::String& styleName) {
    lookAndFeels.SetByName(styleName);
    setLookAndFeel(&lookAndFeels.GetActive());
}

void Component::SetUseOpenGL(bool useOpenGL) {
    if (!useOpenGL) {
        openGLContext.detach();
        return;
    }
    // The request is not remembered: if the window is not on the desktop yet, nothing is attached
    // and the caller has to ask again later.
    juce::Component* top = getTopLevelComponent();
    if (top != nullptr && top->isOnDesktop() && !openGLContext.isAttached())
        openGLContext.attachTo(*top);
}

void Component::BeginPaintTiming() {
    if (showRenderTime)
        paintStartTime = juce::Time::getMillisecondCounterHiRes();
}

juce::String Component::GetFrameStatisticsText() const {
    // The temporary zorvodsp::String lives until the whole expression ends, so its c_str() stays
    // valid while the text is joined.
    return juce::String(static_cast<float>(getWidth())) + "x" + juce::String(static_cast<float>(getHeight())) +
           " - Render time: " + juce::String(averageRenderTime, 2) + "ms,  " + juce::String(averageFrameRate, 1) +
           "fps" + " (GL = " + zorvodsp::String(openGLContext.isAttached()).c_str() + " )";
}

// The middle half of the component, in whole pixels: 401 x 301 gives x 100, y 75, width 200,
// height 150.
juce::Rectangle<int> Component::GetFrameStatisticsBox(int width, int height) {
    return {width / 4, height / 4, width / 2, height / 2};
}

void Component::PaintFrameStatistics(juce::Graphics& g) {
    if (!showRenderTime)
        return;
    // Read before the overlay is drawn, so the cost of its own text is not in this sample.
    const double now = juce::Time::getMillisecondCounterHiRes();
    // Moving average in which the newest sample weighs a tenth: starting from 0, two paints of 10
    // ms give 1.0 and then 1.9, so the figure needs a few dozen frames to settle.
    averageRenderTime += 0.1 * (now - paintStartTime - averageRenderTime);
    // Measured from overlay to overlay, so idle time between paints lowers the rate: overlays 20
    // ms apart give a sample of 50 fps.
    const double interval = now - lastFrameTime;
    // Two overlays within the same clock tick would divide by zero: that sample is skipped.
    if (interval > 0.0)
        averageFrameRate += 0.1 * (1000.0 / interval - averageFrameRate);
    lastFrameTime = now;
    g.setFont(juce::Font(30.0f, juce::Font::plain));
    g.setColour(juce::Colours::black);
    g.drawFittedText(GetFrameStatisticsText(), GetFrameStatisticsBox(getWidth(), getHeight()),
                     juce::Justification::centred, 3, 0.7f);
}

bool IsShortcutKey(const juce::KeyPress& key, int shortcutIndex) {
    const auto& table = ShortcutTable();
    if (shortcutIndex < 0 || shortcutIndex >= static_cast<int>(table.size()))
        return false;
    // For "alone" entries only these three modifiers block a match; other raw flags, such as a
    // held mouse button, do not. The other entries need equal modifiers.
    const int mask = juce::ModifierKeys::shiftModifier | juce::ModifierKeys::ctrlModifier |
                     juce::ModifierKeys::altModifier;
    for (const ShortcutKey& entry : table[static_cast<std::size_t>(shortcutIndex)]) {
        if (entry.alone) {
            if (key.getKeyCode() == entry.key.getKeyCode() && (key.getModifiers().getRawFlags() & mask) == 0)
                return true;
        } else if (key == entry.key) {
            return true;
        }
    }
    return false;
}

juce::String ColourByteToHex(const juce::Colour& colour) {
    juce::String text;
    for (const juce::uint8 component : {colour.getRed(), colour.getGreen(), colour.getBlue()}) {
        // toHexString writes no leading zero, so one-digit results are padded: red 10, green 255,
        // blue 0 gives "0aff00".
        const juce::String part = juce::String::toHexString(static_cast<int>(component));
        text += part.length() == 1 ? "0" + part : part;
    }
    return text;
}

juce::String ToJuceString(const zorvodsp::String& text) { return juce::String(text.c_str()); }

const juce::Colour& DefaultApertureColour() {
    static const juce::Colour colour(0x9effffffu);
    return colour;
}

// The caller's text is overwritten as well as returned. A component of 128 becomes "0.502 ", and
// the last value also keeps its trailing space.
zorvodsp::String FormatFourValues(zorvodsp::String& text, const juce::Colour& colour) {
    text.Clear();
    for (const juce::uint8 component : {colour.getRed(), colour.getGreen(), colour.getBlue(), colour.getAlpha()})
        text += zorvodsp::String(static_cast<float>(component) / 255.0f, "%.3f ");
    return text;
}

// Yields "1.000 1.000 1.000 0.620 ", since alpha 0x9e is 158 and 158 / 255 rounds to 0.620.
zorvodsp::String DefaultColourString() {
    zorvodsp::String text;
    return FormatFourValues(text, DefaultApertureColour());
}

void DrawDrawableRotated(const juce::Drawable& drawable, juce::Graphics& g, int x, int y, int width, int height,
                         const juce::RectanglePlacement& placement, float angle) {
    if (width <= 0 || height <= 0)
        return;
    const juce::Rectangle<float> area(static_cast<float>(x), static_cast<float>(y), static_cast<float>(width),
                                      static_cast<float>(height));
    // The fit comes first and the turn second, so the pivot is in target coordinates: x 10 and
    // width 25 put it at 22.5. Nothing is clipped here, so a turned drawable can reach outside the
    // rectangle.
    const juce::AffineTransform t = placement.getTransformToFit(drawable.getDrawableBounds(), area)
                                        .rotated(angle, static_cast<float>(x) + static_cast<float>(width) / 2.0f,
                                                 static_cast<float>(y) + static_cast<float>(height) / 2.0f);
    drawable.draw(g, 1.0f, t);
}

}  // namespace zorvogui
}  // namespace legacy
