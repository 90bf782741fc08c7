#pragma once
// The editor's "filters" tab (920 x 400): the shelving-filter editors of the four reverberation
// stages (direct, room, early, cluster) side by side. It reports nothing itself: the editor
// listens to the four editors. Message thread only.

#include "ZorvoGuiHLShelfComponent.h"

#include <array>
#include <memory>

namespace legacy {
namespace zorvogui {

class ZorvoVerbFiltersTabComponent : public juce::Component {
public:
    enum Stage { kDirect = 0, kRoom, kEarly, kCluster, kStageCount };

    explicit ZorvoVerbFiltersTabComponent(const juce::String& name);
    ~ZorvoVerbFiltersTabComponent() override;

    HLShelfComponent* GetEditor(int stage) const { return editors[static_cast<size_t>(stage)].get(); }

    void paint(juce::Graphics& g) override;
    void resized() override;
    // Swallowed, so that wheel events reaching the tab itself do not go on to its parent.
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;

private:
    std::array<std::unique_ptr<HLShelfComponent>, kStageCount> editors;
};

}  // namespace zorvogui
}  // namespace legacy
