/*
 * Drives JUCE components in tests without a window: it paints them into images, calls their mouse
 * handlers with hand-built events, and logs the callbacks they send. Click and Drag get each event
 * from MouseAt, so position, modifiers and press point are filled in the same way.
 * RecordingListener turns each callback into one line of text in events, in arrival order, which
 * Count and Last then search by prefix. A global gtest environment holds the JUCE runtime that the
 * painting and the mouse source rely on from before the first test until after the last.
 */
#include "testing/ZorvoGuiTestSupport.h"

#include <cstdlib>
#include <memory>
#include <sstream>

#include <gtest/gtest.h>

namespace legacy {
namespace zorvogui {
namespace testing {

namespace {

std::string Text(const zorvodsp::Point3& p) {
    std::ostringstream s;
    // Four significant digits, not four decimals: 1.23456 is logged as 1.235 and 12346 as
    // 1.235e+04, which hides small rounding differences in the coordinates.
    s.precision(4);
    s << p.x << "," << p.y << "," << p.z;
    return s.str();
}

// One character per flag, and any nonzero value counts as set: {1, 0, 2} gives "101", an empty
// list gives an empty text.
std::string Text(const std::vector<int16_t>& flags) {
    std::string s;
    for (const int16_t f : flags)
        s += f ? '1' : '0';
    return s;
}

std::string Number(float v) {
    std::ostringstream s;
    // Six significant digits keep float noise out of the log: 0.1f reads "0.1".
    s.precision(6);
    s << v;
    return s.str();
}

}  // namespace

void WritePng(const juce::Image& image, const char* pngName) {
    const juce::File folder(juce::String(ZORVO_BINARY_DIR) + "/snapshots/legacy-plane");
    folder.createDirectory();
    const juce::File file = folder.getChildFile(juce::String(pngName) + ".png");
    // FileOutputStream appends to an existing file, so an old snapshot has to go first or the new
    // PNG would land behind its bytes.
    file.deleteFile();
    juce::FileOutputStream stream(file);
    juce::PNGImageFormat png;
    // When the file can't be opened the snapshot is skipped silently; the pixel checks work on the
    // image in memory and don't depend on it.
    if (stream.openedOk())
        png.writeImageToStream(image, stream);
}

juce::Image PaintOffscreen(juce::Component& component, const char* pngName) {
    // At least one pixel each way, so a component that has no size yet still gives a valid image.
    // The last argument clears it, so pixels the component leaves unpainted stay fully
    // transparent.
    juce::Image image(juce::Image::ARGB, std::max(1, component.getWidth()), std::max(1, component.getHeight()), true);
    {
        // The block ends the graphics context before the image is written or returned, so that
        // drawing is complete by then.
        juce::Graphics g(image);
        // Paints the children too; true ignores the component's own alpha level.
        component.paintEntireComponent(g, true);
    }
    if (pngName != nullptr)
        WritePng(image, pngName);
    return image;
}

// Compares channel by channel, alpha included, with the tolerance inclusive: for a tolerance of 2
// and a wanted red of 100, 102 matches and 103 doesn't. One channel out of range rejects the
// pixel.
int CountPixelsIn(const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour, int tolerance) {
    int count = 0;
    const juce::Image::BitmapData data(image, juce::Image::BitmapData::readOnly);
    // Clipping keeps the pixel reads inside the bitmap; an area wholly outside the image becomes
    // empty and counts 0.
    area = area.getIntersection(image.getBounds());
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x) {
            const juce::Colour c = data.getPixelColour(x, y);
            if (std::abs(c.getRed() - colour.getRed()) <= tolerance &&
                std::abs(c.getGreen() - colour.getGreen()) <= tolerance &&
                std::abs(c.getBlue() - colour.getBlue()) <= tolerance &&
                std::abs(c.getAlpha() - colour.getAlpha()) <= tolerance)
                ++count;
        }
    return count;
}

int CountPixels(const juce::Image& image, juce::Colour colour, int tolerance) {
    return CountPixelsIn(image, image.getBounds(), colour, tolerance);
}

juce::ModifierKeys Left(int extra) { return juce::ModifierKeys(juce::ModifierKeys::leftButtonModifier | extra); }
juce::ModifierKeys Right(int extra) { return juce::ModifierKeys(juce::ModifierKeys::rightButtonModifier | extra); }

// The position is relative to the component, which is both the receiver and the originator. Press
// time and event time are the same instant and the click count is 1, so handlers see neither a
// long press nor a double click.
juce::MouseEvent MouseAt(juce::Component& component, float x, float y, juce::ModifierKeys mods,
                         juce::Point<float> downPosition, bool dragged) {
    juce::MouseInputSource source = juce::Desktop::getInstance().getMainMouseSource();
    const juce::Time now = juce::Time::getCurrentTime();
    return juce::MouseEvent(source, {x, y}, mods, juce::MouseInputSource::defaultPressure, 0.0f, 0.0f, 0.0f, 0.0f,
                            &component, &component, now, downPosition, now, 1, dragged);
}

// Calls the handlers directly, past JUCE's hit testing, so a child lying under the point gets
// nothing. The release carries the extra modifiers but no button flag.
void Click(juce::Component& component, float x, float y, int extraModifiers) {
    component.mouseDown(MouseAt(component, x, y, Left(extraModifiers), {x, y}));
    component.mouseUp(MouseAt(component, x, y, juce::ModifierKeys(extraModifiers), {x, y}));
}

// Moves in equal steps along a straight line while the press point stays at the start. Counting
// from 1 avoids a drag event at the start itself: 0 to 100 in 4 steps visits 25, 50, 75 and 100.
// With steps at 0 no mouseDrag is sent, yet the release still reports a drag.
void Drag(juce::Component& component, float x0, float y0, float x1, float y1, int steps, int extraModifiers) {
    component.mouseDown(MouseAt(component, x0, y0, Left(extraModifiers), {x0, y0}));
    for (int i = 1; i <= steps; ++i) {
        const float t = static_cast<float>(i) / static_cast<float>(steps);
        component.mouseDrag(
            MouseAt(component, x0 + t * (x1 - x0), y0 + t * (y1 - y0), Left(extraModifiers), {x0, y0}, true));
    }
    component.mouseUp(MouseAt(component, x1, y1, juce::ModifierKeys(extraModifiers), {x0, y0}, true));
}

juce::MouseWheelDetails Wheel(float deltaY) {
    juce::MouseWheelDetails w;
    w.deltaX = 0.0f;
    w.deltaY = deltaY;
    w.isReversed = false;
    w.isSmooth = false;
    w.isInertial = false;
    return w;
}

// rfind limited to position 0 matches only at the start of an event. "sourceYaw 1" also counts
// "sourceYaw 12 30"; end the prefix with a blank to pin the index.
int RecordingListener::Count(const std::string& prefix) const {
    int n = 0;
    for (const auto& e : events)
        if (e.rfind(prefix, 0) == 0)
            ++n;
    return n;
}

// Searches from the newest event back and gives an empty text when none matches.
std::string RecordingListener::Last(const std::string& prefix) const {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->rfind(prefix, 0) == 0)
            return *it;
    return {};
}

// Callbacks that receive a plane store it in lastSender; the others leave the earlier sender in
// place.
void RecordingListener::sourcePositionChanged(int source, const zorvodsp::Point3& p, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("sourcePosition " + std::to_string(source) + " " + Text(p));
}
// The event line holds only the count; the coordinates are copied into speakerPositions for tests
// that need them.
void RecordingListener::speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, PlaneBase* plane) {
    lastSender = plane;
    speakerPositions.push_back(positions);
    events.push_back("speakersPositions " + std::to_string(positions.size()));
}
void RecordingListener::speakersDelaysChanged(const std::vector<float>& delays) {
    events.push_back("speakersDelays " + std::to_string(delays.size()));
}
void RecordingListener::sourceApertureChanged(int source, float degrees, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("sourceAperture " + std::to_string(source) + " " + Number(degrees));
}
void RecordingListener::sourceYawChanged(int source, float degrees, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("sourceYaw " + std::to_string(source) + " " + Number(degrees));
}
void RecordingListener::sourceNameChanged(int source, const zorvodsp::String& name) {
    events.push_back("sourceName " + std::to_string(source) + " " + name.c_str());
}
void RecordingListener::sourceRadiusChanged(int source, float radius, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("sourceRadius " + std::to_string(source) + " " + Number(radius));
}
void RecordingListener::listenerPositionChanged(const zorvodsp::Point3& p, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("listenerPosition " + Text(p));
}
void RecordingListener::listenerYawChanged(float degrees, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("listenerYaw " + Number(degrees));
}
void RecordingListener::listenerPitchChanged(float degrees) { events.push_back("listenerPitch " + Number(degrees)); }
void RecordingListener::listenerRollChanged(float degrees) { events.push_back("listenerRoll " + Number(degrees)); }
void RecordingListener::listenerOrientationChanged(float roll, float pitch, float yaw) {
    events.push_back("listenerOrientation " + Number(roll) + " " + Number(pitch) + " " + Number(yaw));
}
// The raw flags go to selections and their digits to events, so {0, 1, 1} is logged as
// "sourcesSelection 011".
void RecordingListener::sourcesSelectionChanged(const std::vector<int16_t>& selected, PlaneBase* plane) {
    lastSender = plane;
    selections.push_back(selected);
    events.push_back("sourcesSelection " + Text(selected));
}
void RecordingListener::speakerSelectionChanged(int speaker, bool selected, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("speakerSelection " + std::to_string(speaker) + (selected ? " 1" : " 0"));
}
void RecordingListener::mousePositionChanged(const zorvodsp::Point3& p) { events.push_back("mousePosition " + Text(p)); }
void RecordingListener::mouseDownChanged(bool down) { events.push_back(down ? "mouseDown 1" : "mouseDown 0"); }
// command comes by reference but is only read, so the sender gets it back unchanged.
void RecordingListener::layoutChanged(int& command, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("layout " + std::to_string(command));
}
void RecordingListener::zoomChanged(PlaneBase* plane) {
    lastSender = plane;
    events.push_back("zoom");
}
void RecordingListener::sourceAreasChanged(int source, const std::vector<int16_t>& areas, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("sourceAreas " + std::to_string(source) + " " + Text(areas));
}
void RecordingListener::speakerAreasChanged(int speaker, const std::vector<int16_t>& areas, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("speakerAreas " + std::to_string(speaker) + " " + Text(areas));
}
void RecordingListener::listenerAreasChanged(const std::vector<int16_t>& areas, PlaneBase* plane) {
    lastSender = plane;
    events.push_back("listenerAreas " + Text(areas));
}

}  // namespace testing
}  // namespace zorvogui
}  // namespace legacy

namespace {

// JUCE's GUI runtime for the whole test run, without a display (the components paint offscreen
// and their events are built by hand) except in the tests that open windows.
class LegacyGuiEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
#ifndef ZORVOGUI_KEEP_DISPLAY
        // Has to happen before the runtime starts, since JUCE looks up the display on Linux from
        // this variable.
        unsetenv("DISPLAY");
#endif
        runtime = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }
    void TearDown() override { runtime.reset(); }

private:
    // Held by pointer so that the runtime starts in SetUp and ends in TearDown, not during static
    // construction and destruction.
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> runtime;
};

// Registered during static initialisation, ahead of RUN_ALL_TESTS; gtest takes ownership of the
// object and deletes it.
const ::testing::Environment* const legacyGuiEnvironment = ::testing::AddGlobalTestEnvironment(new LegacyGuiEnvironment);

}  // namespace
