// A stereo pair: an element drawn as a source that carries a stereo width in degrees (0 … 180),
// shown in the top view as an arc around the room's origin through the pair.
// JUCE message thread only.
#pragma once

#include "newviewer/ViewerElement.h"

namespace viewer
{

class StereoPair;

// The pair's arc (top view only) and icon.
class StereoPairDrawable : public juce::Component
{
public:
    explicit StereoPairDrawable(StereoPair& owner);
    void paint(juce::Graphics& g) override;

private:
    StereoPair& owner;
    juce::Font font;
};

class StereoPair : public ElementOnVortaViewer
{
public:
    StereoPair(ViewerComponent& view, unsigned int index);
    ~StereoPair() override;

    // |degrees| limited to 180; stored, reported (with notify) and repainted even when unchanged.
    void SetStereoWidth(float degrees, bool notify);
    float GetStereoWidth() const noexcept { return width; }

    // Alt or command: the width by 20° per wheel unit; shift: the height by one metre per unit.
    void mouseWheelMove(juce::MouseEvent const& e, juce::MouseWheelDetails const& wheel) override;
    void resized() override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;

protected:
    void updateRootOscPattern() override;
    void colorChanged() override;
    void editabilityChanged() override;
    void muteChanged() override;

private:
    StereoPairDrawable drawable;
    zsp::OscAddress widthPattern;
    float width = 30.0f;
};

} // namespace viewer
