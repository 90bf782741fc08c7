#pragma once
// The editor's "Vorta" tab (920 x 400): the scene plane of sources and loudspeakers, 350 pixels
// square at (32, 24). The editor listens to the plane. Message thread only.

#include "plane/ZorvoGuiPlaneComponent.h"

#include <memory>

namespace legacy {
namespace zorvogui {

class ZorvoVerbVortaTabComponent : public juce::Component {
public:
    ZorvoVerbVortaTabComponent(int numSources, int numSpeakers);
    ~ZorvoVerbVortaTabComponent() override;

    PlaneComponent* GetPlane() const { return plane.get(); }
    int GetNumSources() const { return numSources; }
    int GetNumSpeakers() const { return numSpeakers; }

    void paint(juce::Graphics& g) override;
    void resized() override;

private:
    int numSources;
    int numSpeakers;
    std::unique_ptr<PlaneComponent> plane;
};

}  // namespace zorvogui
}  // namespace legacy
