// A peer for a component that lives inside a Max patcher box rather than in a window of its own:
// no native window, fixed answers to window requests, coordinates offset by its bounds, and
// mouse-move events made from a 250 ms poll of the pointer while it hovers over the bounds with
// the left button up. Runs on the JUCE message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace zgui
{

class MaxPeer : public juce::ComponentPeer
{
public:
    explicit MaxPeer(juce::Component& component);
    ~MaxPeer() override;

    class MouseWatcher : public juce::Timer
    {
    public:
        explicit MouseWatcher(MaxPeer& owner) : owner(owner) {}
        ~MouseWatcher() override { stopTimer(); }
        void timerCallback() override;
        // One tick with the pointer at `mouse` (screen coordinates) and the left button state.
        void Tick(juce::Point<int> mouse, bool leftButtonDown);

        MaxPeer& owner;
        juce::Rectangle<int> watchedBounds;
        juce::Point<int> lastMousePosition;
    };

    void* getNativeHandle() const override { return nullptr; }
    void setVisible(bool) override {}
    void setTitle(juce::String const&) override {}
    void setBounds(juce::Rectangle<int> const& newBounds, bool isNowFullScreen) override;
    juce::Rectangle<int> getBounds() const override { return bounds; }
    juce::Point<float> localToGlobal(juce::Point<float> relativePosition) override;
    juce::Point<float> globalToLocal(juce::Point<float> screenPosition) override;
    using juce::ComponentPeer::globalToLocal;
    using juce::ComponentPeer::localToGlobal;
    void setMinimised(bool) override {}
    bool isMinimised() const override { return false; }
    void setFullScreen(bool) override {}
    bool isFullScreen() const override { return false; }
    void setIcon(juce::Image const&) override {}
    bool contains(juce::Point<int> localPos, bool trueIfInAChildWindow) const override;
    // No frame: the component is drawn inside its box.
    juce::ComponentPeer::OptionalBorderSize getFrameSizeIfPresent() const override { return {}; }
    juce::BorderSize<int> getFrameSize() const override { return {}; }
    bool setAlwaysOnTop(bool) override { return false; }
    void toFront(bool) override {}
    void toBehind(juce::ComponentPeer*) override {}
    bool isFocused() const override { return true; }
    void grabFocus() override {}
    void textInputRequired(juce::Point<int>, juce::TextInputTarget&) override {}
    void repaint(juce::Rectangle<int> const&) override {}
    void performAnyPendingRepaintsNow() override {}
    void setAlpha(float) override {}
    juce::StringArray getAvailableRenderingEngines() override { return {"Software Renderer"}; }

    MouseWatcher& GetMouseWatcher() noexcept { return mouseWatcher; }

private:
    juce::Rectangle<int> bounds;
    MouseWatcher mouseWatcher;
};

} // namespace zgui
