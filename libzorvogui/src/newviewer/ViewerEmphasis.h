// Which element kinds grow when the mouse comes near them ("/emphasis/..."), and by how much.
// JUCE message thread only.
#pragma once

#include "osc/ZspOscInterface.h"

namespace viewer
{

class ElementOnVortaViewer;

class Emphasis : public zsp::OscInterface
{
public:
    // 1 when the kind's switch is off (only sources, loudspeakers and microphones have one) or
    // the element is muted; 1.7 when selected or within one icon size R of the mouse, falling
    // linearly to 1 at 4R.
    double GetEmphasisFactor(ElementOnVortaViewer const& element) const;

    // "/emphasis/source", "/emphasis/speaker", "/emphasis/microphone" with a boolean; nothing is
    // repainted (the elements read the switches when they draw).
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    bool sources = true;
    bool speakers = false;
    bool microphones = false;
};

} // namespace viewer
