#pragma once
// The scene plane's programming interface and shared display state: display switches, view
// mapping (zoom, proportions, offsets), background image, grid, anchors, shoebox, legend, the
// listener item and the listener list. Every operation that touches sources, loudspeakers,
// areas or snapshots is empty here and done by PlaneComponent; a multi-view forwards them.
// Angles through this interface are degrees unless said otherwise; positions are metres with
// x right, y front, z up. Message thread only.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "component/ZorvoGuiComponent.h"
#include "geometry/ZorvoDspGeometry.h"
#include "geometry/ZorvoDspPoint3.h"
#include "plane/ZorvoGuiPlaneListener.h"
#include "text/ZorvoDspString.h"

namespace legacy {
namespace zorvogui {

struct PlaneDisplaySettings {
    bool showSources = true;
    bool showSpeakers = true;
    bool speakersEditable = false;
    bool sourcesEditable = true;
    bool listenerEditable = false;
    bool circularConstraint = false;
    bool radiusConstraint = false;
    bool showSpeakersLabel = true;
    bool showSourcesLabel = true;
    bool showBackgroundImage = false;
    bool showRadius = false;
    bool showListener = true;
    bool showShoebox = false;
    bool showAngularDivisions = false;
    bool showAperture = true;
    bool showSpeakersHull = false;
    bool showSpeakersRadius = false;
    bool showSpeakersProjection = false;
    bool showAnchors = false;
    bool showAnchorsLabel = false;
    bool showAreas = false;
    bool areasMonitoring = false;
    bool topView = true;
    bool showHeadphones = false;
    float zoom = 1.0f;
    bool showSpeakersTriangulation = false;
    bool showLegend = true;
    bool showSpeakersLevels = false;
    bool showSourcesLevels = false;
};

class PlaneBase;

// The listener's pose, its four icons, its drawing and its hit test.
class ListenerItem {
public:
    explicit ListenerItem(PlaneBase* plane);
    void Draw(juce::Graphics& g) const;
    // True when shown, editable and closer than the listener size (pixels) to the point.
    bool HitTest(const float* screenPoint) const;

    float x = 0.0f, y = 0.0f, z = 0.0f;  // metres
    float screenX = 0.0f, screenY = 0.0f;
    float yaw = 0.0f, pitch = 0.0f, roll = 0.0f;  // radians
    PlaneBase* owner;
    bool showListener = true;
    bool showHeadphones = false;
    bool listenerEditable = false;
    std::unique_ptr<juce::Drawable> icons[4];  // head front, head top, headphones front, headphones top
};

struct AnchorRecord {
    zorvodsp::String name;
    zorvodsp::Point3 position;
    float screenX = 0.0f, screenY = 0.0f;
};

// Flag bits of the four display bytes.
enum PlaneFlag : uint32_t {
    kShowSources = 1u << 0,
    kShowSpeakers = 1u << 1,
    kSpeakersEditable = 1u << 2,
    kSourcesEditable = 1u << 3,
    kSpeakersMoved = 1u << 4,
    kCircularConstraint = 1u << 5,
    kRadiusConstraint = 1u << 6,
    kListenerGrabbed = 1u << 7,
    kShowSpeakersLabel = 1u << 8,
    kShowSourcesLabel = 1u << 9,
    kShowSourceRadius = 1u << 10,
    kTopView = 1u << 11,
    kFrontView = 1u << 12,
    kShowAperture = 1u << 13,
    kShowSpeakersHull = 1u << 14,
    kShowSpeakersRadius = 1u << 15,
    kShowSpeakersProjection = 1u << 16,
    kShowAreas = 1u << 17,
    kAreasMonitoring = 1u << 18,
    kShowSpeakersTriangulation = 1u << 19,
    kUnusedFlag = 1u << 20,
    kShowSpeakersLevels = 1u << 21,
    kShowSourcesLevels = 1u << 22,
    kZoomLock = 1u << 23,
    kRightClickLock = 1u << 24,
};

// Saturating conversion of a pixel value to int (non-finite gives 0): huge scene values never
// overflow an integer.
int TruncToInt(float value);

class PlaneBase : public Component {
public:
    PlaneBase();
    ~PlaneBase() override;

    void resized() override;
    void paint(juce::Graphics& g) override;

    // Display switches.
    virtual void SetShowViewer(bool show);
    virtual void SetTopView(bool topView);
    virtual void SetFrontView(bool frontView);
    virtual void SetViewPoint(const zorvodsp::String& name);
    virtual void SetZoom(float zoom, bool repaint);
    virtual void SetZoomLock(bool lock);
    virtual void SetRightClickLock(bool lock);
    // Shows the picture (PNG, JPEG or GIF) of the file at a full path, read once through the
    // outside-file gate (a fifo, a device, a folder or a file larger than the picture limit is
    // refused before a byte is read). False, the view left without a picture and the reason in
    // `error` (naming the file) when the file is refused, not a full path, a picture larger than
    // the view takes or not one that decodes.
    bool SetBackgroundImage(const juce::String& path, std::string& error);
    // The same, the reason dropped.
    void SetBackgroundImage(const juce::String& path);
    // Shows a decoded picture; a null image shows none.
    virtual void SetBackgroundPicture(const juce::Image& image);
    virtual void SetBackgroundImageOpacity(float opacity);
    virtual void SetBackgroundImageScale(float percent);
    virtual void SetBackgroundImageXOffset(float offset);
    virtual void SetBackgroundImageYOffset(float offset);
    virtual void SetBackgroundImageAngle(float radians);
    virtual void SetBackgroundImageQuality(const int& quality);
    virtual void ClearBackgroundImage();
    virtual void SetShowBackgroundImage(bool show);
    virtual bool GetShowBackgroundImage();
    virtual void SetShowAngularDivisions(bool show);
    virtual void SetNumAngularDivisions(int count);
    virtual void SetGridMode(const int& mode);
    virtual void SetGridSpacing(float metres);
    virtual void SetGridLines(unsigned count);
    virtual void SetShowLegend(bool show);
    virtual bool GetShowLegend();
    virtual void SetShowSpeakersLevels(bool show);
    virtual void SetShowSourcesLevels(bool show);
    virtual void SetXOffset(float pixels);
    virtual void SetYOffset(float pixels);
    virtual void SetZOffset(float pixels);
    virtual PlaneDisplaySettings GetDisplaySettings();
    virtual void SetBackgroundColour(const juce::Colour& colour);
    virtual void SetSpeakerPosition(int speaker, const zorvodsp::Point3& position, bool notify);
    virtual void SetSpeakersPositions(const std::vector<zorvodsp::Point3>& positions, bool notify);
    virtual void ReservedOperation();
    virtual void SetNumSources(unsigned count, bool repaint);
    virtual void SetNumSpeakers(unsigned count, bool repaint);
    virtual void SetSourcePosition(int source, const zorvodsp::Point3& position, bool notify);
    virtual void SetSourceDistance(int source, float distance, bool notify);
    virtual void SetSourceAzimuth(int source, float radians, bool notify);
    virtual void SetSourceElevation(int source, float radians, bool notify);
    virtual void SetListenerPosition(const zorvodsp::Point3& position, bool notify);
    virtual void SetListenerYaw(float degrees, bool notify);
    virtual void SetListenerPitch(float degrees, bool notify);
    virtual void SetListenerRoll(float degrees, bool notify);
    virtual void SetListenerOrientation(float roll, float pitch, float yaw, bool notify);
    virtual void SetSourcesVisible(bool visible);
    virtual void SetSourceVisible(int source, bool visible);
    virtual void SetSourcesName(const zorvodsp::String& name);
    virtual void SetSourceName(int source, const zorvodsp::String& name);
    virtual void SetSpeakersName(const zorvodsp::String& name);
    virtual void SetSpeakerName(int speaker, const zorvodsp::String& name);
    virtual void SetSpeakersVisible(bool visible);
    virtual void SetSpeakerVisible(int speaker, bool visible);
    virtual void SetShowSpeakers(bool show);
    virtual void SetShowSpeakersLabel(bool show);
    virtual void SetShowSourcesLabel(bool show);
    virtual void SetSpeakersEditable(bool editable);
    virtual void SetSourcesEditable(bool editable);
    virtual void SetListenerEnabled(bool enabled);
    virtual void SetCircularConstraint(bool on);
    virtual void SetRadiusConstraint(bool on);
    virtual void SetListenerEditable(bool editable);
    virtual bool GetListenerEditable();
    virtual void SetShowHeadphones(bool show);
    virtual void SetShowListener(bool show);
    virtual bool GetShowListener();
    virtual bool GetShowHeadphones();
    virtual void SetSourceProportion(float proportion);
    virtual void SetSpeakersProportion(float proportion);
    virtual void SetListenerProportion(float proportion);
    virtual void SetGlobalProportion(float proportion);
    virtual void SetNumAnchors(unsigned count);
    virtual void SetShowAnchors(bool show);
    virtual void SetAnchorPosition(int anchor, const zorvodsp::Point3& position);
    virtual void SetAnchorName(int anchor, const zorvodsp::String& name);
    virtual void SetShowAnchorsLabel(bool show);
    virtual unsigned GetNumAnchors();
    virtual bool GetShowAnchors();
    virtual bool GetShowAnchorsLabel();
    virtual void SetAutoZoom(bool on);
    virtual void AdjustZoom(bool repaint);
    virtual void SetSpeakersLevels(const float* levels);
    virtual void SetSpeakerLevel(int speaker, float db);
    virtual void SetSourcesLevels(const float* levels);
    virtual void SetSourceLevel(int source, float db);
    virtual void SetShowShoebox(bool show);
    virtual void SetShoeboxCorners(const float* corner1, const float* corner2);
    virtual bool GetShowShoebox();
    virtual void SetSourceOrientationMode(int source, const juce::String& mode);
    virtual void SetSourceOrientationMode(int source, const int& code);
    virtual void SetSourceAperture(int source, float degrees, bool notify);
    virtual void SetSourceYaw(int source, float degrees, bool notify);
    virtual void SetSourceLookAt(int source, const zorvodsp::Point3& target, bool notify);
    virtual void SetSourceShowAperture(int source, bool show);
    virtual void SetShowAperture(bool show);
    virtual void SetSourcesRadius(float radius);
    virtual void SetSourceRadius(int source, float radius, bool notify);
    virtual void SetShowRadius(bool show);
    virtual void SetShowSpeakersHull(bool show);
    virtual void SetShowSpeakersRadius(bool show);
    virtual void SetShowSpeakersProjection(bool show);
    virtual void SetAreaVertices(int area, const zorvodsp::Point3* vertices, int count);
    virtual void SetAreaName(int area, const zorvodsp::String& name);
    virtual void ClearAreas();
    virtual void ClearArea(int area);
    virtual void SetAreaColour(int area, const juce::Colour& colour);
    virtual void SetShowAreas(bool show);
    virtual void SetNumAreas(int count);
    virtual void SetAreasMonitoring(bool on);
    virtual void SetAreaVisible(int area, bool visible);
    virtual void SetShowSpeakersTriangulation(bool show);
    virtual void SetSpeakerColour(int speaker, float r, float g, float b, float a);
    virtual void SetSourceColour(int source, float r, float g, float b, float a);
    virtual void SetApertureColour(const juce::Colour& colour);
    virtual void RotateSource(int source, float yaw, float pitch, float roll, bool notify);
    virtual void RotateSources(float yaw, float pitch, float roll, bool notify);
    virtual void StoreSnapshot(const zorvodsp::String& name);
    virtual void RecallSnapshot(const zorvodsp::String& name);
    virtual void InterpolateSnapshots(const zorvodsp::String& first, const zorvodsp::String& second, float factor);
    virtual void RemoveSnapshot(const zorvodsp::String& name);
    virtual void ClearSnapshots();
    virtual bool WriteSnapshots(const zorvodsp::String& path, const zorvodsp::String& version, bool overwrite);
    virtual bool ReadSnapshots(const zorvodsp::String& path);
    virtual void GetSnapshotNames(std::vector<zorvodsp::String>& names);
    virtual void SetLayout(const int& code);
    virtual void SetSourcesSelection(const std::vector<int16_t>& selected, bool notify);
    virtual int GetSelectedSpeaker();
    virtual bool IsSourceSelected(int source);
    virtual void GetSourcesSelection(std::vector<int16_t>& selected);
    virtual void UpdateLayout() = 0;

    // Not virtual.
    void SetSourcePosition(int source, float x, float y, float z, bool notify);
    void SetGridMode(const zorvodsp::String& name);
    void SetBackgroundImageQuality(const zorvodsp::String& name);
    void SetBackgroundColour(float r, float g, float b, float a);
    void SetApertureColour(float r, float g, float b, float a);
    void SetAreaColour(int area, float r, float g, float b, float a);
    void SetRepaintEnabled(bool on) { updateSuspension = on ? 0 : 1; }
    // Writes the record's flags, then the setters of the multi-view's copy, zoom last.
    void ApplyDisplaySettings(const PlaneDisplaySettings& settings);

    // Listeners (non-owning, in registration order, no duplicates, no null).
    void addListener(PlaneListener* listener);
    bool removeListener(PlaneListener* listener);
    int GetNumListeners() const { return static_cast<int>(listeners.size()); }

    // View mapping: scene metres to component pixels and back, in the active view.
    void SceneToScreen(const zorvodsp::Point3& p, float& sx, float& sy) const;
    zorvodsp::Point3 ScreenToScene(float sx, float sy) const;

    // State for owners and tests.
    float GetZoom() const { return zoom; }
    float GetScale() const { return scaleForScreen; }
    float GetGridSpacing() const { return gridSpacing; }
    unsigned GetGridLines() const { return gridLines; }
    int GetGridMode() const { return gridMode; }
    int GetNumAngularDivisions() const { return angularDivisions; }
    float GetGlobalProportion() const { return globalProportion; }
    float GetSourceProportion() const { return sourceProportion; }
    int GetSourceSize() const { return pixelSizes[0]; }
    int GetSourceSelectionSize() const { return pixelSizes[1]; }
    int GetSpeakerSize() const { return pixelSizes[2]; }
    int GetListenerSize() const { return pixelSizes[3]; }
    int GetSmallSize() const { return pixelSizes[4]; }
    int GetGlobalSize() const { return pixelSizes[5]; }
    float GetCentreX() const { return centreX; }
    float GetCentreY() const { return centreY; }
    uint8_t GetFlagByte(int index) const { return static_cast<uint8_t>((flags >> (8 * index)) & 0xffu); }
    bool HasFlag(uint32_t flag) const { return (flags & flag) != 0; }
    bool IsTopView() const { return HasFlag(kTopView); }
    bool NeedsRedraw() const { return needsRedraw; }
    juce::Colour GetBackgroundColour() const { return backgroundColour; }
    const ListenerItem& GetListenerItem() const { return listener; }
    float GetListenerYawRadians() const { return listener.yaw; }
    zorvodsp::Point3 GetListenerPosition() const { return zorvodsp::Point3::Cartesian(listener.x, listener.y, listener.z); }
    const juce::Image& GetBackgroundImage() const { return backgroundImage; }
    // The legend's text for the current mapping ("0.45 m").
    juce::String GetLegendText() const;

    // Layers of the static scene (also drawn by the plane component's scene painter).
    void PaintHiddenViewer(juce::Graphics& g);
    void PaintGrid(juce::Graphics& g);
    // The direction labels ("front", "back", "left" and "right"; "top" and "down" in the front
    // view), inside the component with a margin, each moved along its edge off the rectangles
    // given (items drawn over the scene), so that no item hides it. Drawn over the moving items.
    void PaintDirectionLabels(juce::Graphics& g, const std::vector<juce::Rectangle<float>>& occupied);
    void PaintAngularDivisions(juce::Graphics& g);
    void PaintShoebox(juce::Graphics& g);
    void PaintLegend(juce::Graphics& g);
    static juce::Font MakePlaneFont(float height);

protected:
    void setFlag(uint32_t flag, bool on) { flags = on ? (flags | flag) : (flags & ~flag); }
    void redraw() { needsRedraw = true; }
    void repaintUnlessSuspended() {
        if (updateSuspension == 0)
            repaint();
    }
    void recomputeMapping();
    // The proportion in pixels x zoom, truncated and kept to 10..1000.
    int pixelSize(float proportion) const;

    void notifySourcePositionChanged(int source, const zorvodsp::Point3& position);
    void notifySpeakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions);
    void notifySpeakersDelaysChanged(const std::vector<float>& delays);
    void notifySourceApertureChanged(int source, float degrees);
    void notifySourceYawChanged(int source, float degrees);
    void notifySourceNameChanged(int source, const zorvodsp::String& name);
    void notifySourceRadiusChanged(int source, float radius);
    void notifyListenerPositionChanged(const zorvodsp::Point3& position);
    void notifyListenerYawChanged(float degrees);
    void notifyListenerPitchChanged(float degrees);
    void notifyListenerRollChanged(float degrees);
    void notifyListenerOrientationChanged(float roll, float pitch, float yaw);
    void notifySourcesSelectionChanged(const std::vector<int16_t>& selected);
    void notifySpeakerSelectionChanged(int speaker, bool selected);
    void notifyMousePositionChanged(const zorvodsp::Point3& position);
    void notifyMouseDownChanged(bool down);
    void notifyLayoutChanged(int command);
    void notifyZoomChanged();
    void notifySourceAreasChanged(int source, const std::vector<int16_t>& areas);
    void notifySpeakerAreasChanged(int speaker, const std::vector<int16_t>& areas);
    void notifyListenerAreasChanged(const std::vector<int16_t>& areas);

    // Every notification walks the list by index and re-reads its length at each step: a
    // listener may remove itself (or another) during the call.
    template <typename Call>
    void forEachListener(Call call) {
        for (std::size_t i = 0; i < listeners.size(); ++i)
            call(listeners[i]);
    }

    bool showViewer = true;
    // Background image.
    bool showBackgroundImage = false;
    float imageOpacity = 1.0f;
    float imageScale = 1.0f;
    float imageAngle = 0.0f;
    float imageXOffset = 0.0f;
    float imageYOffset = 0.0f;
    int32_t imageWidth = 0, imageHeight = 0;
    int32_t scaledImageWidth = 0, scaledImageHeight = 0;
    int32_t imageQuality = 1;
    juce::Image backgroundImage;
    // Grid.
    int32_t gridMode = 1;
    float gridSpacing = 1.0f;
    uint32_t gridLines = 5;
    int32_t angularDivisions = 8;
    bool showAngularDivisions = false;
    // Anchors.
    bool showAnchors = false;
    bool showAnchorsLabel = false;
    std::vector<AnchorRecord> anchors;
    // Shoebox, legend, background.
    zorvodsp::Rectangle3 shoebox;
    bool showShoebox = false;
    bool showLegend = true;
    juce::Colour backgroundColour{0xffb5b5b5u};
    ListenerItem listener{this};
    // View mapping.
    float zoom = 1.0f;
    float sourceProportion = 0.07f;
    float sourceSelectionProportion = 0.075f;
    float speakerProportion = 0.1f;
    float listenerProportion = 0.15f;
    float smallProportion = 0.02f;
    float globalProportion = 0.1f;
    float xOffset = 0.0f, yOffset = 0.0f, zOffset = 0.0f;
    int32_t pixelSizes[6] = {10, 10, 10, 10, 10, 10};
    float centreX = 0.0f, centreY = 0.0f;
    float scaleForScene = 1.0f;   // read by the screen-to-scene mapping
    float scaleForScreen = 1.0f;  // read by the scene-to-screen mapping
    // Display flags: bytes 0x0b, 0x2b, 0x10, 0x00.
    uint32_t flags = 0x00102b0bu;
    std::vector<PlaneListener*> listeners;
    std::unique_ptr<juce::Image> sceneImage;
    bool needsRedraw = true;
    bool paintingIntoCache = false;
    int32_t updateSuspension = 0;
    // Rubber band, pixels.
    float rubberX = 0.0f, rubberY = 0.0f, rubberWidth = 0.0f, rubberHeight = 0.0f;
    bool rubberBandActive = false;
};

}  // namespace zorvogui
}  // namespace legacy
