/*
 * Declares a plane that is made of two others. It derives from PlaneBase so that an owner can use
 * it where one plane is expected, and from PlaneListener so that it can hear its two member
 * planes. Calls from the owner go down to both planes or, for queries and snapshots, to the first
 * alone; reports come up through the listener operations and go on to the owner through the
 * inherited notify calls. The scene itself is kept in the planes; this class adds just the layout
 * code.
 */
#pragma once
// The component both older viewers show: two planes of one scene, the first from above (the
// master for snapshots, queries and zoom), the second from the front, laid out alone, side by
// side or one above the other. To its owner it is a single plane: settings are forwarded to both
// planes, and an edit made in one plane is copied into the other and reported once. Message
// thread only.

#include "plane/ZorvoGuiPlaneComponent.h"

namespace legacy {
namespace zorvogui {

class PlaneMultiView : public PlaneBase, public PlaneListener {
public:
    // The same counts go to both planes and have to stay equal, because the fan-out copies source
    // changes by index.
    PlaneMultiView(int numSources, int numSpeakers);
    ~PlaneMultiView() override;

    // "single" 0, "leftright" 1, "topbottom" 2; any other name 0.
    static int layoutFromName(const juce::String& name);
    // Goes through layoutFromName to SetLayout, so an unknown name selects the single view and
    // does not leave the layout as it was.
    void setLayout(const juce::String& name);
    int getLayout() const { return layout; }
    void resized() override;
    void paint(juce::Graphics&) override {}

    // Direct access goes past the forwarding: a setter called on one plane without notification
    // changes that plane and leaves the other as it was. A source position set with notification
    // is still copied by the fan-out.
    PlaneComponent& GetPlaneA() { return planeA; }
    PlaneComponent& GetPlaneB() { return planeB; }

    using PlaneBase::SetAreaColour;
    using PlaneBase::SetApertureColour;
    using PlaneBase::SetBackgroundColour;
    using PlaneBase::SetSourcePosition;

    // Forwarded to both planes.
    void SetShowViewer(bool show) override;
    void SetTopView(bool topView) override;
    void SetFrontView(bool frontView) override;
    // Sets the zoom in both planes, whereas turning the wheel over the second plane zooms just
    // that plane.
    void SetZoom(float zoom, bool repaint) override;
    void SetZoomLock(bool lock) override;
    void SetRightClickLock(bool lock) override;
    void SetBackgroundPicture(const juce::Image& image) override;
    void SetBackgroundImageOpacity(float opacity) override;
    void SetBackgroundImageScale(float percent) override;
    void SetBackgroundImageXOffset(float offset) override;
    void SetBackgroundImageYOffset(float offset) override;
    void SetBackgroundImageAngle(float radians) override;
    void SetBackgroundImageQuality(const int& quality) override;
    void ClearBackgroundImage() override;
    void SetShowBackgroundImage(bool show) override;
    void SetShowAngularDivisions(bool show) override;
    void SetNumAngularDivisions(int count) override;
    void SetGridMode(const int& mode) override;
    void SetGridSpacing(float metres) override;
    void SetGridLines(unsigned count) override;
    void SetShowLegend(bool show) override;
    void SetShowSpeakersLevels(bool show) override;
    void SetShowSourcesLevels(bool show) override;
    void SetXOffset(float pixels) override;
    void SetYOffset(float pixels) override;
    void SetZOffset(float pixels) override;
    // Declaring this override hides the other overloads of the name in the base; the using
    // declaration above brings them back. The area and aperture colours need the same.
    void SetBackgroundColour(const juce::Colour& colour) override;
    void SetNumSources(unsigned count, bool repaint) override;
    void SetNumSpeakers(unsigned count, bool repaint) override;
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
    void SetShowListener(bool show) override;
    void SetSourceProportion(float proportion) override;
    void SetSpeakersProportion(float proportion) override;
    void SetListenerProportion(float proportion) override;
    void SetGlobalProportion(float proportion) override;
    void SetNumAnchors(unsigned count) override;
    void SetShowAnchors(bool show) override;
    void SetAnchorPosition(int anchor, const zorvodsp::Point3& position) override;
    void SetAnchorName(int anchor, const zorvodsp::String& name) override;
    void SetShowAnchorsLabel(bool show) override;
    void SetAutoZoom(bool on) override;
    void AdjustZoom(bool repaint) override;
    void SetSpeakersLevels(const float* levels) override;
    void SetSpeakerLevel(int speaker, float db) override;
    void SetSourcesLevels(const float* levels) override;
    void SetSourceLevel(int source, float db) override;
    void SetShowShoebox(bool show) override;
    void SetShoeboxCorners(const float* corner1, const float* corner2) override;
    // Both overloads are overridden, so the mode may be given by name or by code and neither form
    // hides the other.
    void SetSourceOrientationMode(int source, const juce::String& mode) override;
    void SetSourceOrientationMode(int source, const int& code) override;
    void SetSourceShowAperture(int source, bool show) override;
    void SetShowAperture(bool show) override;
    void SetSourcesRadius(float radius) override;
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
    void SetSpeakerColour(int speaker, float r, float g, float b, float a) override;
    void SetSourceColour(int source, float r, float g, float b, float a) override;
    void SetApertureColour(const juce::Colour& colour) override;
    // Turns both planes once in either case, but the second plane is called directly only when
    // notify is false; otherwise it is moved by the first plane's report.
    void RotateSource(int source, float yaw, float pitch, float roll, bool notify) override;
    void RotateSources(float yaw, float pitch, float roll, bool notify) override;

    // Answered by the first plane.
    bool GetShowBackgroundImage() override { return planeA.GetShowBackgroundImage(); }
    // Settings made through this object are the same in both planes, so asking one is enough. A
    // setting changed on the second plane directly does not show here.
    bool GetShowLegend() override { return planeA.GetShowLegend(); }
    // These settings carry the first plane's view direction, and so do not tell that the second
    // plane looks from the front.
    PlaneDisplaySettings GetDisplaySettings() override { return planeA.GetDisplaySettings(); }
    void ReservedOperation() override { planeA.ReservedOperation(); }
    bool GetListenerEditable() override { return planeA.GetListenerEditable(); }
    bool GetShowListener() override { return planeA.GetShowListener(); }
    bool GetShowHeadphones() override { return planeA.GetShowHeadphones(); }
    unsigned GetNumAnchors() override { return planeA.GetNumAnchors(); }
    bool GetShowAnchors() override { return planeA.GetShowAnchors(); }
    bool GetShowAnchorsLabel() override { return planeA.GetShowAnchorsLabel(); }
    bool GetShowShoebox() override { return planeA.GetShowShoebox(); }
    // Snapshots are kept in the first plane; the second plane's own list stays empty unless that
    // plane is used directly.
    void StoreSnapshot(const zorvodsp::String& name) override { planeA.StoreSnapshot(name); }
    // The first plane restores the positions and reports them; the second has no snapshot to
    // recall and follows through the fan-out, with one report to the owner for a moved source.
    void RecallSnapshot(const zorvodsp::String& name) override { planeA.RecallSnapshot(name); }
    void InterpolateSnapshots(const zorvodsp::String& a, const zorvodsp::String& b, float x) override {
        planeA.InterpolateSnapshots(a, b, x);
    }
    void RemoveSnapshot(const zorvodsp::String& name) override { planeA.RemoveSnapshot(name); }
    void ClearSnapshots() override { planeA.ClearSnapshots(); }
    bool WriteSnapshots(const zorvodsp::String& path, const zorvodsp::String& version, bool overwrite) override {
        return planeA.WriteSnapshots(path, version, overwrite);
    }
    bool ReadSnapshots(const zorvodsp::String& path) override { return planeA.ReadSnapshots(path); }
    void GetSnapshotNames(std::vector<zorvodsp::String>& names) override { planeA.GetSnapshotNames(names); }
    bool IsSourceSelected(int source) override { return planeA.IsSourceSelected(source); }
    // The vector is filled by the first plane, with one flag for each of its sources.
    void GetSourcesSelection(std::vector<int16_t>& selected) override { planeA.GetSourcesSelection(selected); }

    // Notify once.
    void SetSpeakersPositions(const std::vector<zorvodsp::Point3>& positions, bool notify) override;
    void SetListenerPosition(const zorvodsp::Point3& position, bool notify) override;
    void SetListenerYaw(float degrees, bool notify) override;
    void SetSourceAperture(int source, float degrees, bool notify) override;
    void SetSourceYaw(int source, float degrees, bool notify) override;
    void SetSourceLookAt(int source, const zorvodsp::Point3& target, bool notify) override;
    void SetSourceRadius(int source, float radius, bool notify) override;
    void SetSourcesSelection(const std::vector<int16_t>& selected, bool notify) override;
    // The exception in this group: with notify true the first plane alone is set here, and its
    // report moves the second.
    void SetSourcePosition(int source, const zorvodsp::Point3& position, bool notify) override;

    void SetLayout(const int& code) override;
    // Nothing is left to do here, since SetLayout places the planes as soon as it is called.
    void UpdateLayout() override {}

    // The fan-out: an edit in one plane is copied into the other and reported once.
    void sourcePositionChanged(int source, const zorvodsp::Point3& position, PlaneBase* plane) override;
    void speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, PlaneBase* plane) override;
    void sourceApertureChanged(int source, float degrees, PlaneBase* plane) override;
    void sourceYawChanged(int source, float degrees, PlaneBase* plane) override;
    void sourceRadiusChanged(int source, float radius, PlaneBase* plane) override;
    void listenerPositionChanged(const zorvodsp::Point3& position, PlaneBase* plane) override;
    void listenerYawChanged(float degrees, PlaneBase* plane) override;
    // The pitch, roll and orientation reports name no sender, so there is no telling which plane
    // would need the copy; they are passed on and the other plane is not touched.
    void listenerPitchChanged(float degrees) override { notifyListenerPitchChanged(degrees); }
    void listenerRollChanged(float degrees) override { notifyListenerRollChanged(degrees); }
    void listenerOrientationChanged(float roll, float pitch, float yaw) override {
        notifyListenerOrientationChanged(roll, pitch, yaw);
    }
    void sourcesSelectionChanged(const std::vector<int16_t>& selected, PlaneBase* plane) override;
    // Speaker selection is passed on to the owner without being copied, so the two planes can
    // differ in it.
    void speakerSelectionChanged(int speaker, bool selected, PlaneBase*) override {
        notifySpeakerSelectionChanged(speaker, selected);
    }
    void mousePositionChanged(const zorvodsp::Point3& position) override { notifyMousePositionChanged(position); }
    void mouseDownChanged(bool down) override { notifyMouseDownChanged(down); }
    void layoutChanged(int& command, PlaneBase* plane) override;
    void zoomChanged(PlaneBase* plane) override;
    void sourceAreasChanged(int source, const std::vector<int16_t>& areas, PlaneBase* plane) override;
    void speakerAreasChanged(int speaker, const std::vector<int16_t>& areas, PlaneBase* plane) override;
    void listenerAreasChanged(const std::vector<int16_t>& areas, PlaneBase* plane) override;

private:
    // Compares addresses: the first plane gives the second, and a pointer to something else, null
    // included, gives the first. The callers therefore rely on the sender being one of the two.
    PlaneComponent* other(PlaneBase* plane) { return plane == &planeA ? &planeB : &planeA; }

    // Written by SetLayout, which can also store a number outside 0 to 2. The constructor sets 1,
    // so an owner starts with the planes side by side.
    int32_t layout = 0;
    // Held by value, so both planes live as long as this object. They are destroyed in reverse
    // order, the second plane first, after the destructor body has unregistered from them.
    PlaneComponent planeA;
    PlaneComponent planeB;
};

}  // namespace zorvogui
}  // namespace legacy
