// The listener: one element of a view under "/listener" (not numbered), drawn as a head seen
// from the top, the front or the right by the view point, with or without headphones, turned by
// its yaw from above. Its five icons are built once. JUCE message thread only.
#pragma once

#include "newviewer/ViewerElement.h"

namespace viewer
{

class Listener : public ElementOnVortaViewer
{
public:
    explicit Listener(ViewerComponent& view);
    ~Listener() override;

    // The element's vocabulary, then "/listener/headphones/visible" (a boolean).
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    // The element's state, then "/listener/headphones/visible".
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    // Never with the common vocabulary, whatever the flag.
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    bool AreHeadphonesVisible() const noexcept { return headphonesVisible; }
    // The icon painted in the current view point.
    juce::Drawable const* GetCurrentIcon() const;

    void paint(juce::Graphics& g) override;
    // L without modifiers flips the visibility.
    bool keyPressed(juce::KeyPress const& key) override;
    // Alt (without command): the yaw by 20° per wheel unit, reported.
    void mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override;
    void resized() override;

private:
    bool headphonesVisible = false;
    std::unique_ptr<juce::Drawable> frontIcon;
    std::unique_ptr<juce::Drawable> topIcon;
    std::unique_ptr<juce::Drawable> frontHeadphonesIcon;
    std::unique_ptr<juce::Drawable> topHeadphonesIcon;
    std::unique_ptr<juce::Drawable> rightIcon;
};

} // namespace viewer
