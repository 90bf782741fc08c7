#pragma once
// The single editable scene plane: sources (with aperture, yaw, radius, orientation mode, level),
// loudspeakers, the listener, areas and snapshots of source positions. It paints a cached static
// layer and the moving items over it, edits the scene with mouse, wheel, keys and its popup menu
// and reports every edit to its listeners. Indexes of per-item operations that are not below the
// current count are ignored: updates deferred to the message thread may arrive after the count
// changed. Message thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include <juce_gui_basics/juce_gui_basics.h>

#include "geometry/ZorvoDspCoordinatesSnapshot.h"
#include "plane/ZorvoGuiPlaneBase.h"

namespace legacy {
namespace zorvogui {

struct SourceRecord {
    zorvodsp::String name;
    bool visible = true;
    bool showAperture = true;
    float x = 0.0f, y = 0.0f, z = 0.0f;  // metres
    float screenX = 0.0f, screenY = 0.0f;
    float aperture = 80.0f * zorvodsp::kDegreesToRadians;  // radians
    float yaw = 0.0f;                                      // radians
    float yawOffset = 0.0f;                                // radians
    float radius = 1.0f;                                   // metres
    int32_t orientationMode = 0;
    float level = -60.0f;  // dB
    bool selected = false;
    std::unique_ptr<juce::Drawable> icon;
    // The icon rendered at the current source size: sources are drawn on every paint, and a
    // picture is far cheaper to draw than the vector icon with its gradient.
    juce::Image iconImage;
    // The aperture sector with its 2-pixel outline, rendered about the centre of a picture, for
    // the key (direction, aperture, radius, colour) it was made for; and the name's glyphs for
    // (font, box side).
    float apertureKey[3] = {0.0f, 0.0f, -1.0f};
    juce::uint32 apertureArgb = 0;
    juce::Image apertureImage;
    juce::GlyphArrangement label;
    juce::Font labelFont;
    int labelSide = -1;
    zorvodsp::String labelText;
    zorvodsp::Point3 Position() const { return zorvodsp::Point3::Cartesian(x, y, z); }
};

struct SpeakerRecord {
    float x = 0.0f, y = 0.0f, z = 0.0f;
    float screenX = 0.0f, screenY = 0.0f;
    zorvodsp::String name;
    juce::String juceName;
    bool visible = true;
    float level = -60.0f;
    std::unique_ptr<juce::Drawable> icon;
    zorvodsp::Point3 Position() const { return zorvodsp::Point3::Cartesian(x, y, z); }
};

struct AreaRecord {
    std::vector<zorvodsp::Point3> vertices;
    float screenX = 0.0f, screenY = 0.0f;  // the vertices' barycentre on the screen
    juce::Colour colour{0x9e2a9da5u};
    zorvodsp::String name;
    int32_t visible = 1;
    juce::Path screenOutline;
    juce::Path sceneOutline;  // (x, y) in metres, closed
};

class PlaneComponent : public PlaneBase, public juce::AsyncUpdater {
public:
    PlaneComponent(int numSources, int numSpeakers, int size);
    ~PlaneComponent() override;

    // JUCE component.
    void paint(juce::Graphics& g) override;
    void mouseDown(const juce::MouseEvent& e) override;
    void mouseDrag(const juce::MouseEvent& e) override;
    void mouseUp(const juce::MouseEvent& e) override;
    void mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) override;
    bool keyPressed(const juce::KeyPress& key) override;
    void handleAsyncUpdate() override;

    using PlaneBase::SetAreaColour;
    using PlaneBase::SetApertureColour;
    using PlaneBase::SetBackgroundColour;
    using PlaneBase::SetSourcePosition;

    // Plane operations concerning the scene's items.
    void SetSpeakerPosition(int speaker, const zorvodsp::Point3& position, bool notify) override;
    void SetSpeakersPositions(const std::vector<zorvodsp::Point3>& positions, bool notify) override;
    void SetNumSources(unsigned count, bool repaint) override;
    void SetNumSpeakers(unsigned count, bool repaint) override;
    void SetSourcePosition(int source, const zorvodsp::Point3& position, bool notify) override;
    void SetSourceDistance(int source, float distance, bool notify) override;
    void SetSourceAzimuth(int source, float radians, bool notify) override;
    void SetSourceElevation(int source, float radians, bool notify) override;
    void SetListenerPosition(const zorvodsp::Point3& position, bool notify) override;
    void SetListenerYaw(float degrees, bool notify) override;
    void SetListenerPitch(float degrees, bool notify) override;
    void SetListenerRoll(float degrees, bool notify) override;
    void SetListenerOrientation(float roll, float pitch, float yaw, bool notify) override;
    void SetSourcesVisible(bool visible) override;
    void SetSourceVisible(int source, bool visible) override;
    void SetSourcesName(const zorvodsp::String& name) override;
    void SetSourceName(int source, const zorvodsp::String& name) override;
    void SetSpeakersName(const zorvodsp::String& name) override;
    void SetSpeakerName(int speaker, const zorvodsp::String& name) override;
    void SetSpeakersVisible(bool visible) override;
    void SetSpeakerVisible(int speaker, bool visible) override;
    void SetShowSpeakers(bool show) override;
    void SetShowSpeakersLabel(bool show) override;
    void SetShowSourcesLabel(bool show) override;
    void SetSpeakersEditable(bool editable) override;
    void SetSourcesEditable(bool editable) override;
    void SetListenerEnabled(bool enabled) override;
    void SetCircularConstraint(bool on) override;
    void SetRadiusConstraint(bool on) override;
    void SetListenerEditable(bool editable) override;
    void SetShowHeadphones(bool show) override;
    void SetAutoZoom(bool on) override;
    void AdjustZoom(bool repaint) override;
    void SetSpeakersLevels(const float* levels) override;
    void SetSpeakerLevel(int speaker, float db) override;
    void SetSourcesLevels(const float* levels) override;
    void SetSourceLevel(int source, float db) override;
    void SetSourceOrientationMode(int source, const juce::String& mode) override;
    void SetSourceOrientationMode(int source, const int& code) override;
    void SetSourceAperture(int source, float degrees, bool notify) override;
    void SetSourceYaw(int source, float degrees, bool notify) override;
    void SetSourceLookAt(int source, const zorvodsp::Point3& target, bool notify) override;
    void SetSourceShowAperture(int source, bool show) override;
    void SetShowAperture(bool show) override;
    void SetSourcesRadius(float radius) override;
    void SetSourceRadius(int source, float radius, bool notify) override;
    void SetShowRadius(bool show) override;
    void SetShowSpeakersHull(bool show) override;
    void SetShowSpeakersRadius(bool show) override;
    void SetShowSpeakersProjection(bool show) override;
    void SetAreaVertices(int area, const zorvodsp::Point3* vertices, int count) override;
    void SetAreaName(int area, const zorvodsp::String& name) override;
    void ClearAreas() override;
    void ClearArea(int area) override;
    void SetAreaColour(int area, const juce::Colour& colour) override;
    void SetShowAreas(bool show) override;
    void SetNumAreas(int count) override;
    void SetAreasMonitoring(bool on) override;
    void SetAreaVisible(int area, bool visible) override;
    void SetShowSpeakersTriangulation(bool show) override;
    void SetSpeakerColour(int speaker, float r, float g, float b, float a) override;
    void SetSourceColour(int source, float r, float g, float b, float a) override;
    void SetApertureColour(const juce::Colour& colour) override;
    void RotateSource(int source, float yaw, float pitch, float roll, bool notify) override;
    void RotateSources(float yaw, float pitch, float roll, bool notify) override;
    void StoreSnapshot(const zorvodsp::String& name) override;
    void RecallSnapshot(const zorvodsp::String& name) override;
    void InterpolateSnapshots(const zorvodsp::String& first, const zorvodsp::String& second, float factor) override;
    void RemoveSnapshot(const zorvodsp::String& name) override;
    void ClearSnapshots() override;
    bool WriteSnapshots(const zorvodsp::String& path, const zorvodsp::String& version, bool overwrite) override;
    bool ReadSnapshots(const zorvodsp::String& path) override;
    void GetSnapshotNames(std::vector<zorvodsp::String>& names) override;
    void SetSourcesSelection(const std::vector<int16_t>& selected, bool notify) override;
    int GetSelectedSpeaker() override { return selectedSpeaker; }
    bool IsSourceSelected(int source) override;
    void GetSourcesSelection(std::vector<int16_t>& selected) override;
    void UpdateLayout() override;

    // Not virtual.
    void ToggleViewPoint();
    void ResetZoom() { SetZoom(1.0f, true); }
    void ZoomByWheel(float delta);
    void ZoomIn();
    void ZoomOut();
    void GetItemPosition(int speaker, zorvodsp::Point3& out) const;
    zorvodsp::String GetSpeakerName(int speaker) const;
    // The popup menu's command handler (item ids 1 to 20; others do nothing).
    void HandleMenuCommand(int command);
    // The popup menu as it would be shown now.
    juce::PopupMenu BuildPopupMenu();

    // State for owners and tests.
    int GetNumSources() const { return static_cast<int>(sources.size()); }
    int GetNumSpeakers() const { return static_cast<int>(speakers.size()); }
    int GetNumAreas() const { return static_cast<int>(areas.size()); }
    const SourceRecord& GetSource(int source) const { return *sources[static_cast<std::size_t>(source)]; }
    const SpeakerRecord& GetSpeaker(int speaker) const { return *speakers[static_cast<std::size_t>(speaker)]; }
    const AreaRecord& GetArea(int area) const { return *areas[static_cast<std::size_t>(area)]; }
    float GetSourceYawDegrees(int source) const;
    float GetSourceApertureDegrees(int source) const;
    bool IsListenerEnabled() const { return listenerEnabled; }
    bool IsRubberBandActive() const { return rubberBandActive; }
    juce::Rectangle<float> GetRubberBand() const { return {rubberX, rubberY, rubberWidth, rubberHeight}; }
    float GetFarthestSpeakerDistance() const { return farthestSpeakerDistance; }
    const std::vector<zorvodsp::Point3>& GetHullPoints() const { return hullPoints; }
    const juce::Path& GetTriangulationOutline() const { return triangulation; }
    const std::vector<float>& GetSpeakerDelays() const { return speakerDelays; }
    juce::Colour GetApertureColour() const { return apertureColour; }
    // How many times the static layer was drawn (into the cache or straight).
    int GetScenePaintCount() const { return scenePaintCount; }
    // The value text of a selected item's position ("(x,y,z)" or whole degrees).
    juce::String PositionValueText(float x, float y, float z) const;

protected:
    void paintScene(juce::Graphics& g);
    void paintOverlay(juce::Graphics& g);
    void paintBackgroundImage(juce::Graphics& g);
    void paintAreas(juce::Graphics& g);
    void paintAnchors(juce::Graphics& g);
    void paintSpeakerProjection(juce::Graphics& g);
    void paintTriangulation(juce::Graphics& g);
    void paintHull(juce::Graphics& g);
    void paintSpeakersRadius(juce::Graphics& g);
    void paintSpeakers(juce::Graphics& g);
    void PaintSpeakersLevels(juce::Graphics& g);
    void PaintSourcesLevels(juce::Graphics& g);
    void PaintApertures(juce::Graphics& g);
    void PaintSources(juce::Graphics& g);
    // Where the source is drawn: at its screen point, or, when that lies outside the component, at
    // the component's edge nearest to it (then `marked` is set: an arrow points at it). False for
    // a point that is not finite.
    bool sourceDrawnPoint(const SourceRecord& source, float& x, float& y, bool& marked) const;
    void PaintSourceRadius(juce::Graphics& g);
    void PaintRubberBand(juce::Graphics& g);

    bool validSource(int i) const { return i >= 0 && i < static_cast<int>(sources.size()); }
    bool validSpeaker(int i) const { return i >= 0 && i < static_cast<int>(speakers.size()); }
    bool validArea(int i) const { return i >= 0 && i < static_cast<int>(areas.size()); }
    // Applies a position already checked, with the constraints, follow-ups and notification.
    void applySourcePosition(int source, zorvodsp::Point3 position, bool notify);
    void applyOrientation(int source, bool notify);
    void speakerMovedFollowUp(int speaker);
    void speakersMoved(bool notify);
    std::vector<int16_t> areaMembership(float x, float y) const;
    void sendAllAreaMemberships();
    void rebuildArea(AreaRecord& area);
    std::vector<int16_t> selectionFlags() const;

    // Editing helpers.
    int hitSource(float x, float y) const;
    int hitSpeaker(float x, float y) const;
    void deselectAllSources();
    bool anySourceSelected() const;
    int countSelectedSources() const;
    void moveSelectedSources(const zorvodsp::Point3& mouse);
    float dragAngle(const zorvodsp::Point3& mouse) const;
    void rotatePoint(zorvodsp::Point3& p, float angle) const;
    void rotateSources(float angle, bool selectedOnly);
    void rotateSpeakers(float angle, int onlySpeaker);
    void selectAllSources();
    void selectNextSource();

    bool listenerEnabled = true;
    std::vector<zorvodsp::Point3> projectedPoints;
    bool projectionStale = true;
    bool hullStale = true;
    std::vector<zorvodsp::Point3> hullPoints;
    std::vector<std::unique_ptr<SourceRecord>> sources;
    // What the overlay drew over the scene on this paint (sources, their value text, the listener):
    // the direction labels keep off it.
    std::vector<juce::Rectangle<float>> overlayItems;
    std::vector<std::unique_ptr<SpeakerRecord>> speakers;
    std::vector<std::unique_ptr<AreaRecord>> areas;
    std::vector<float> speakerDelays;  // ms
    int32_t selectedSpeaker = -1;
    float farthestSpeakerDistance = 1.0f;
    juce::Path triangulation;
    bool triangulationStale = true;
    juce::Colour apertureColour{0x9effffffu};
    std::unique_ptr<juce::Drawable> projectionIcon;
    bool autoZoom = false;
    zorvodsp::CoordinatesSnapshotList snapshots;
    float lastMouse[3] = {0.0f, 0.0f, 0.0f};
    float mouseDownPoint[2] = {0.0f, 0.0f};
    int scenePaintCount = 0;

    // Shows the right-click menu asynchronously; its choice reaches HandleMenuCommand while the
    // plane still exists. Tests replace it to read the menu.
    virtual void showPopupMenu(juce::PopupMenu menu);
};

}  // namespace zorvogui
}  // namespace legacy
