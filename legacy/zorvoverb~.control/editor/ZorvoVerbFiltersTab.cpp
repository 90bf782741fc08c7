/*
 * Builds the four filter editors and places them in one row on a plain grey background. All four
 * must exist before the constructor calls setSize, because that triggers resized, which
 * dereferences each of them.
 */
#include "ZorvoVerbFiltersTab.h"

namespace legacy {
namespace zorvogui {

ZorvoVerbFiltersTabComponent::ZorvoVerbFiltersTabComponent(const juce::String& name) : juce::Component(name) {
    const char* const names[kStageCount] = {"direct", "room", "early", "cluster"};
    for (int i = 0; i < kStageCount; ++i) {
        editors[static_cast<size_t>(i)] = std::make_unique<HLShelfComponent>(names[i]);
        addAndMakeVisible(*editors[static_cast<size_t>(i)]);
    }
    setSize(920, 400);
}

ZorvoVerbFiltersTabComponent::~ZorvoVerbFiltersTabComponent() {
    for (std::unique_ptr<HLShelfComponent>& editor : editors) editor.reset();  // direct first
}

void ZorvoVerbFiltersTabComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xffdbdbdb)); }

// The step of 224 is less than the width of 230, so each editor covers the last 6 pixels of the
// one before it.
void ZorvoVerbFiltersTabComponent::resized() {
    // A fixed row whatever the tab's size.
    for (int i = 0; i < kStageCount; ++i) editors[static_cast<size_t>(i)]->setBounds(8 + 224 * i, 8, 230, 386);
}

void ZorvoVerbFiltersTabComponent::mouseWheelMove(const juce::MouseEvent&, const juce::MouseWheelDetails&) {}

}  // namespace zorvogui
}  // namespace legacy
