// Test helpers of the scene viewer: messages from text, listener recorders and offscreen
// snapshots written as PNG files under build/snapshots/viewer/ for a look.
#pragma once

#include "newviewer/ViewerComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace viewer::testing
{

inline zsp::OscMessage Msg(char const* text) { return zsp::OscMessage::CreateFromText(zsp::String(text)); }

// Returns the image that the tests probe; the PNG is a by-product, and a file that cannot be
// opened is passed over without failing the test.
inline juce::Image SnapshotToPng(juce::Component& component, char const* pngName)
{
    // At scale 1 the image pixels equal component coordinates, so tests can use screen positions
    // directly.
    juce::Image image = component.createComponentSnapshot(component.getLocalBounds(), false, 1.0f);
    juce::File const folder(juce::String(ZORVO_BINARY_DIR) + "/snapshots/viewer");
    folder.createDirectory();
    juce::File const file = folder.getChildFile(juce::String(pngName) + ".png");
    // A juce::FileOutputStream continues at the end of an existing file, so the old picture has to
    // go first.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    if (stream.openedOk())
        png.writeImageToStream(image, stream);
    return image;
}

// Keeps the three kinds of report as text in separate lists, in order of arrival. A bundle is
// flattened, so it counts as its single messages and not as one entry.
struct RecordingListener : ViewerComponentListener
{
    void ViewerChanged(ViewerComponent&, zsp::OscMessage const& m) override { changed.push_back(m.ToString()); }
    void ViewerChanged(ViewerComponent&, zsp::OscBundle const& b) override
    {
        for (auto const& e : b.Flattened())
            if (e.GetMessage() != nullptr)
                changed.push_back(e.GetMessage()->ToString());
    }
    void MiscChanged(ViewerComponent&, zsp::OscMessage const& m) override { misc.push_back(m.ToString()); }
    void MouseOrSelectionChanged(ViewerComponent&, zsp::OscMessage const& m) override { mouse.push_back(m.ToString()); }
    std::vector<zsp::String> changed, misc, mouse;
};

struct CountingProportionsListener : Proportions::Listener
{
    void WorldScreenProportionChanged() override { ++count; }
    int count = 0;
};

// Builds an event at the fixed point (300, 300) with c as both its current and its original
// component; the modifiers are what callers vary.
inline juce::MouseEvent WheelEvent(juce::Component& c, juce::ModifierKeys mods)
{
    return juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {300.0f, 300.0f}, mods, 0.f, 0.f, 0.f,
                            0.f, 0.f, &c, &c, juce::Time(), {300.0f, 300.0f}, juce::Time(), 0, false);
}

// Alpha of one pixel.
inline int AlphaAt(juce::Image const& image, int x, int y) { return image.getPixelAt(x, y).getAlpha(); }

} // namespace viewer::testing

namespace viewer::testing
{
// A message with one float64 argument (the library itself only writes float32).
inline zsp::OscMessage MsgD(char const* address, double value)
{
    // The value stays a double, so numbers beyond the float range, such as 1e300, reach the
    // receiver unchanged.
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    m.AddArgument(zsp::OscArgument::FromFloat64(value));
    return m;
}
} // namespace viewer::testing
