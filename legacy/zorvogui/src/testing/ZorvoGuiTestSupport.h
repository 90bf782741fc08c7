#pragma once
// Test helpers of the older GUI library: offscreen snapshots (also written as PNG files under
// build/snapshots/legacy-plane/), pixel probes, synthesised mouse events and a recording plane
// listener.

#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "plane/ZorvoGuiPlaneListener.h"

namespace legacy {
namespace zorvogui {
namespace testing {

juce::Image PaintOffscreen(juce::Component& component, const char* pngName = nullptr);
void WritePng(const juce::Image& image, const char* pngName);
// Pixels of the image equal to the colour within a tolerance per channel.
int CountPixels(const juce::Image& image, juce::Colour colour, int tolerance = 0);
int CountPixelsIn(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance = 0);

// A mouse event on the component at (x, y) with these modifiers (buttons included).
juce::MouseEvent MouseAt(juce::Component& component, float x, float y, juce::ModifierKeys mods,
                         juce::Point<float> downPosition = {}, bool dragged = false);
juce::ModifierKeys Left(int extra = 0);
juce::ModifierKeys Right(int extra = 0);
// JUCE's delivery of a click or a drag: down, drags (each step), up.
void Click(juce::Component& component, float x, float y, int extraModifiers = 0);
void Drag(juce::Component& component, float x0, float y0, float x1, float y1, int steps, int extraModifiers = 0);
juce::MouseWheelDetails Wheel(float deltaY);

// Records every notification as a line of text, in order.
class RecordingListener : public PlaneListener {
public:
    std::vector<std::string> events;
    std::vector<std::vector<zorvodsp::Point3>> speakerPositions;
    std::vector<std::vector<int16_t>> selections;

    int Count(const std::string& prefix) const;
    std::string Last(const std::string& prefix) const;
    void Clear() {
        events.clear();
        speakerPositions.clear();
        selections.clear();
    }

    void sourcePositionChanged(int source, const zorvodsp::Point3& p, PlaneBase* plane) override;
    void speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, PlaneBase* plane) override;
    void speakersDelaysChanged(const std::vector<float>& delays) override;
    void sourceApertureChanged(int source, float degrees, PlaneBase* plane) override;
    void sourceYawChanged(int source, float degrees, PlaneBase* plane) override;
    void sourceNameChanged(int source, const zorvodsp::String& name) override;
    void sourceRadiusChanged(int source, float radius, PlaneBase* plane) override;
    void listenerPositionChanged(const zorvodsp::Point3& p, PlaneBase* plane) override;
    void listenerYawChanged(float degrees, PlaneBase* plane) override;
    void listenerPitchChanged(float degrees) override;
    void listenerRollChanged(float degrees) override;
    void listenerOrientationChanged(float roll, float pitch, float yaw) override;
    void sourcesSelectionChanged(const std::vector<int16_t>& selected, PlaneBase* plane) override;
    void speakerSelectionChanged(int speaker, bool selected, PlaneBase* plane) override;
    void mousePositionChanged(const zorvodsp::Point3& p) override;
    void mouseDownChanged(bool down) override;
    void layoutChanged(int& command, PlaneBase* plane) override;
    void zoomChanged(PlaneBase* plane) override;
    void sourceAreasChanged(int source, const std::vector<int16_t>& areas, PlaneBase* plane) override;
    void speakerAreasChanged(int speaker, const std::vector<int16_t>& areas, PlaneBase* plane) override;
    void listenerAreasChanged(const std::vector<int16_t>& areas, PlaneBase* plane) override;

    PlaneBase* lastSender = nullptr;
};

}  // namespace testing
}  // namespace zorvogui
}  // namespace legacy
