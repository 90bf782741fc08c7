// The listener: one element of a view under "/listener" (not numbered), with a headphones
// switch of its own. JUCE message thread only.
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

private:
    bool headphonesVisible = false;
};

} // namespace viewer
