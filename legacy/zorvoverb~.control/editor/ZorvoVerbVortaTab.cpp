/*
 * Builds the scene plane for the given counts and shows it at a fixed place on a flat grey tab.
 */
#include "ZorvoVerbVortaTab.h"

namespace legacy {
namespace zorvogui {

namespace {
// The plane is built for 400 pixels and shown at 350.
constexpr int kVortaTabPlaneBuildSize = 400;
}  // namespace

ZorvoVerbVortaTabComponent::ZorvoVerbVortaTabComponent(int numSources_, int numSpeakers_)
    : numSources(numSources_), numSpeakers(numSpeakers_),
      plane(std::make_unique<PlaneComponent>(numSources_, numSpeakers_, kVortaTabPlaneBuildSize)) {
    addAndMakeVisible(*plane);
    // Calls resized() at once, which dereferences the plane, so the plane has to be built before
    // this.
    setSize(920, 400);
}

ZorvoVerbVortaTabComponent::~ZorvoVerbVortaTabComponent() { plane.reset(); }

void ZorvoVerbVortaTabComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colour(0xffdbdbdb)); }

void ZorvoVerbVortaTabComponent::resized() { plane->setBounds(32, 24, 350, 350); }

}  // namespace zorvogui
}  // namespace legacy
