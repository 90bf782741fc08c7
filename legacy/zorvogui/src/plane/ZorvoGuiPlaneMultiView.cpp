/*
 * Drives two planes as one. Settings go down to both planes through a macro, while what the user
 * does in a plane comes back up through the listener callbacks, which update the other plane and
 * then report to this object's own listeners. Values are copied between planes with notify false,
 * because a plane that reported such a copy would send the change round again. Rotation and
 * SetSourcePosition with notify true change the first plane and let its report update the second.
 * The layout code decides in resized where the planes sit.
 */
#include "plane/ZorvoGuiPlaneMultiView.h"

#include <cmath>

namespace legacy {
namespace zorvogui {

// Both planes, the first then the second, with the same arguments.
#define ZORVOGUI_BOTH_PLANES(call) \
    do {                           \
        planeA.call;               \
        planeB.call;               \
    } while (false)

PlaneMultiView::PlaneMultiView(int numSources, int numSpeakers)
    : planeA(numSources, numSpeakers, 100), planeB(numSources, numSpeakers, 100) {
    addAndMakeVisible(planeA);
    addAndMakeVisible(planeB);
    // From here on this object listens to both planes; without this an edit in one would reach
    // neither the other plane nor the owner.
    planeA.addListener(this);
    planeB.addListener(this);
    planeB.SetFrontView(true);
    setLayout("leftright");
    // Set last, when the layout code is already 1: JUCE calls resized on a change of size, and
    // each plane gets 400 by 400.
    setSize(800, 400);
}

// The body runs while both member planes still exist. Unregistering here means that neither plane
// holds a pointer to this listener when the planes are destroyed.
PlaneMultiView::~PlaneMultiView() {
    planeA.removeListener(this);
    planeB.removeListener(this);
}

// The comparison is case sensitive. "single" is not tested for: it ends in the last return along
// with unknown names, so "LeftRight" gives 0 and not 1.
int PlaneMultiView::layoutFromName(const juce::String& name) {
    if (name == "leftright")
        return 1;
    if (name == "topbottom")
        return 2;
    return 0;
}

void PlaneMultiView::setLayout(const juce::String& name) { SetLayout(layoutFromName(name)); }

// Stores the code without a range check and leaves its meaning to resized. Nothing is reported to
// the owner.
void PlaneMultiView::SetLayout(const int& code) {
    layout = code;
    // Called directly because JUCE calls resized for a change of size, and here the size stays the
    // same.
    resized();
}

void PlaneMultiView::resized() {
    // The halves below use integer division, which drops an odd pixel: at width 801 each plane is
    // 400 wide and the last column belongs to neither.
    const int W = getWidth(), H = getHeight();
    switch (layout) {
        case 1:
            planeA.setVisible(true);
            planeA.setBounds(0, 0, W / 2, H);
            // Needed because layout 0 hides the second plane; without it the plane would stay
            // hidden on the way back.
            planeB.setVisible(true);
            planeB.setBounds(W / 2, 0, W / 2, H);
            break;
        case 2:
            planeA.setVisible(true);
            planeA.setBounds(0, 0, W, H / 2);
            planeB.setVisible(true);
            planeB.setBounds(0, H / 2, W, H / 2);
            break;
        // The first plane fills the area. The second is hidden yet still gets the right half as
        // its bounds: at 800 by 400 that is 400 by 400 from x 400.
        case 0:
            planeA.setVisible(true);
            planeA.setBounds(0, 0, W, H);
            planeB.setVisible(false);
            planeB.setBounds(W / 2, 0, W / 2, H);
            break;
        // An unknown code, such as 7, leaves bounds and visibility as they were, also on later
        // changes of size until a known code is set.
        default:
            break;
    }
}

// ---------------------------------------------------------------- forwarded

void PlaneMultiView::SetShowViewer(bool v) { ZORVOGUI_BOTH_PLANES(SetShowViewer(v)); }
void PlaneMultiView::SetTopView(bool v) { ZORVOGUI_BOTH_PLANES(SetTopView(v)); }
void PlaneMultiView::SetFrontView(bool v) { ZORVOGUI_BOTH_PLANES(SetFrontView(v)); }
void PlaneMultiView::SetZoom(float z, bool r) { ZORVOGUI_BOTH_PLANES(SetZoom(z, r)); }
void PlaneMultiView::SetZoomLock(bool v) { ZORVOGUI_BOTH_PLANES(SetZoomLock(v)); }
void PlaneMultiView::SetRightClickLock(bool v) { ZORVOGUI_BOTH_PLANES(SetRightClickLock(v)); }
void PlaneMultiView::SetBackgroundPicture(const juce::Image& i) { ZORVOGUI_BOTH_PLANES(SetBackgroundPicture(i)); }
void PlaneMultiView::SetBackgroundImageOpacity(float v) { ZORVOGUI_BOTH_PLANES(SetBackgroundImageOpacity(v)); }
void PlaneMultiView::SetBackgroundImageScale(float v) { ZORVOGUI_BOTH_PLANES(SetBackgroundImageScale(v)); }
void PlaneMultiView::SetBackgroundImageXOffset(float v) { ZORVOGUI_BOTH_PLANES(SetBackgroundImageXOffset(v)); }
void PlaneMultiView::SetBackgroundImageYOffset(float v) { ZORVOGUI_BOTH_PLANES(SetBackgroundImageYOffset(v)); }
void PlaneMultiView::SetBackgroundImageAngle(float v) { ZORVOGUI_BOTH_PLANES(SetBackgroundImageAngle(v)); }
void PlaneMultiView::SetBackgroundImageQuality(const int& v) { ZORVOGUI_BOTH_PLANES(SetBackgroundImageQuality(v)); }
void PlaneMultiView::ClearBackgroundImage() { ZORVOGUI_BOTH_PLANES(ClearBackgroundImage()); }
void PlaneMultiView::SetShowBackgroundImage(bool v) { ZORVOGUI_BOTH_PLANES(SetShowBackgroundImage(v)); }
void PlaneMultiView::SetShowAngularDivisions(bool v) { ZORVOGUI_BOTH_PLANES(SetShowAngularDivisions(v)); }
void PlaneMultiView::SetNumAngularDivisions(int v) { ZORVOGUI_BOTH_PLANES(SetNumAngularDivisions(v)); }
void PlaneMultiView::SetGridMode(const int& v) { ZORVOGUI_BOTH_PLANES(SetGridMode(v)); }
void PlaneMultiView::SetGridSpacing(float v) { ZORVOGUI_BOTH_PLANES(SetGridSpacing(v)); }
void PlaneMultiView::SetGridLines(unsigned v) { ZORVOGUI_BOTH_PLANES(SetGridLines(v)); }
void PlaneMultiView::SetShowLegend(bool v) { ZORVOGUI_BOTH_PLANES(SetShowLegend(v)); }
void PlaneMultiView::SetShowSpeakersLevels(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSpeakersLevels(v)); }
void PlaneMultiView::SetShowSourcesLevels(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSourcesLevels(v)); }
void PlaneMultiView::SetXOffset(float v) { ZORVOGUI_BOTH_PLANES(SetXOffset(v)); }
void PlaneMultiView::SetYOffset(float v) { ZORVOGUI_BOTH_PLANES(SetYOffset(v)); }
void PlaneMultiView::SetZOffset(float v) { ZORVOGUI_BOTH_PLANES(SetZOffset(v)); }
void PlaneMultiView::SetBackgroundColour(const juce::Colour& c) { ZORVOGUI_BOTH_PLANES(SetBackgroundColour(c)); }
void PlaneMultiView::SetNumSources(unsigned n, bool r) { ZORVOGUI_BOTH_PLANES(SetNumSources(n, r)); }
void PlaneMultiView::SetNumSpeakers(unsigned n, bool r) { ZORVOGUI_BOTH_PLANES(SetNumSpeakers(n, r)); }
void PlaneMultiView::SetSourcesVisible(bool v) { ZORVOGUI_BOTH_PLANES(SetSourcesVisible(v)); }
void PlaneMultiView::SetSourceVisible(int i, bool v) { ZORVOGUI_BOTH_PLANES(SetSourceVisible(i, v)); }
void PlaneMultiView::SetSourcesName(const zorvodsp::String& n) { ZORVOGUI_BOTH_PLANES(SetSourcesName(n)); }
void PlaneMultiView::SetSourceName(int i, const zorvodsp::String& n) { ZORVOGUI_BOTH_PLANES(SetSourceName(i, n)); }
void PlaneMultiView::SetSpeakersName(const zorvodsp::String& n) { ZORVOGUI_BOTH_PLANES(SetSpeakersName(n)); }
void PlaneMultiView::SetSpeakerName(int i, const zorvodsp::String& n) { ZORVOGUI_BOTH_PLANES(SetSpeakerName(i, n)); }
void PlaneMultiView::SetSpeakersVisible(bool v) { ZORVOGUI_BOTH_PLANES(SetSpeakersVisible(v)); }
void PlaneMultiView::SetSpeakerVisible(int i, bool v) { ZORVOGUI_BOTH_PLANES(SetSpeakerVisible(i, v)); }
void PlaneMultiView::SetShowSpeakers(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSpeakers(v)); }
void PlaneMultiView::SetShowSpeakersLabel(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSpeakersLabel(v)); }
void PlaneMultiView::SetShowSourcesLabel(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSourcesLabel(v)); }
void PlaneMultiView::SetSpeakersEditable(bool v) { ZORVOGUI_BOTH_PLANES(SetSpeakersEditable(v)); }
void PlaneMultiView::SetSourcesEditable(bool v) { ZORVOGUI_BOTH_PLANES(SetSourcesEditable(v)); }
void PlaneMultiView::SetListenerEnabled(bool v) { ZORVOGUI_BOTH_PLANES(SetListenerEnabled(v)); }
void PlaneMultiView::SetCircularConstraint(bool v) { ZORVOGUI_BOTH_PLANES(SetCircularConstraint(v)); }
void PlaneMultiView::SetRadiusConstraint(bool v) { ZORVOGUI_BOTH_PLANES(SetRadiusConstraint(v)); }
void PlaneMultiView::SetListenerEditable(bool v) { ZORVOGUI_BOTH_PLANES(SetListenerEditable(v)); }
void PlaneMultiView::SetShowHeadphones(bool v) { ZORVOGUI_BOTH_PLANES(SetShowHeadphones(v)); }
void PlaneMultiView::SetShowListener(bool v) { ZORVOGUI_BOTH_PLANES(SetShowListener(v)); }
void PlaneMultiView::SetSourceProportion(float v) { ZORVOGUI_BOTH_PLANES(SetSourceProportion(v)); }
void PlaneMultiView::SetSpeakersProportion(float v) { ZORVOGUI_BOTH_PLANES(SetSpeakersProportion(v)); }
void PlaneMultiView::SetListenerProportion(float v) { ZORVOGUI_BOTH_PLANES(SetListenerProportion(v)); }
void PlaneMultiView::SetGlobalProportion(float v) { ZORVOGUI_BOTH_PLANES(SetGlobalProportion(v)); }
void PlaneMultiView::SetNumAnchors(unsigned n) { ZORVOGUI_BOTH_PLANES(SetNumAnchors(n)); }
void PlaneMultiView::SetShowAnchors(bool v) { ZORVOGUI_BOTH_PLANES(SetShowAnchors(v)); }
void PlaneMultiView::SetAnchorPosition(int i, const zorvodsp::Point3& p) { ZORVOGUI_BOTH_PLANES(SetAnchorPosition(i, p)); }
void PlaneMultiView::SetAnchorName(int i, const zorvodsp::String& n) { ZORVOGUI_BOTH_PLANES(SetAnchorName(i, n)); }
void PlaneMultiView::SetShowAnchorsLabel(bool v) { ZORVOGUI_BOTH_PLANES(SetShowAnchorsLabel(v)); }
void PlaneMultiView::SetAutoZoom(bool v) { ZORVOGUI_BOTH_PLANES(SetAutoZoom(v)); }
void PlaneMultiView::AdjustZoom(bool r) { ZORVOGUI_BOTH_PLANES(AdjustZoom(r)); }
// Both planes are handed the same array one after the other, so it has to stay valid for the whole
// call.
void PlaneMultiView::SetSpeakersLevels(const float* l) { ZORVOGUI_BOTH_PLANES(SetSpeakersLevels(l)); }
void PlaneMultiView::SetSpeakerLevel(int i, float db) { ZORVOGUI_BOTH_PLANES(SetSpeakerLevel(i, db)); }
void PlaneMultiView::SetSourcesLevels(const float* l) { ZORVOGUI_BOTH_PLANES(SetSourcesLevels(l)); }
void PlaneMultiView::SetSourceLevel(int i, float db) { ZORVOGUI_BOTH_PLANES(SetSourceLevel(i, db)); }
void PlaneMultiView::SetShowShoebox(bool v) { ZORVOGUI_BOTH_PLANES(SetShowShoebox(v)); }
void PlaneMultiView::SetShoeboxCorners(const float* a, const float* b) { ZORVOGUI_BOTH_PLANES(SetShoeboxCorners(a, b)); }
// The mode name is passed on as text, not turned into a code here as layout names are.
void PlaneMultiView::SetSourceOrientationMode(int i, const juce::String& m) {
    ZORVOGUI_BOTH_PLANES(SetSourceOrientationMode(i, m));
}
void PlaneMultiView::SetSourceOrientationMode(int i, const int& c) { ZORVOGUI_BOTH_PLANES(SetSourceOrientationMode(i, c)); }
void PlaneMultiView::SetSourceShowAperture(int i, bool v) { ZORVOGUI_BOTH_PLANES(SetSourceShowAperture(i, v)); }
void PlaneMultiView::SetShowAperture(bool v) { ZORVOGUI_BOTH_PLANES(SetShowAperture(v)); }
void PlaneMultiView::SetSourcesRadius(float r) { ZORVOGUI_BOTH_PLANES(SetSourcesRadius(r)); }
void PlaneMultiView::SetShowRadius(bool v) { ZORVOGUI_BOTH_PLANES(SetShowRadius(v)); }
void PlaneMultiView::SetShowSpeakersHull(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSpeakersHull(v)); }
void PlaneMultiView::SetShowSpeakersRadius(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSpeakersRadius(v)); }
void PlaneMultiView::SetShowSpeakersProjection(bool v) { ZORVOGUI_BOTH_PLANES(SetShowSpeakersProjection(v)); }
void PlaneMultiView::SetAreaVertices(int a, const zorvodsp::Point3* v, int n) { ZORVOGUI_BOTH_PLANES(SetAreaVertices(a, v, n)); }
void PlaneMultiView::SetAreaName(int a, const zorvodsp::String& n) { ZORVOGUI_BOTH_PLANES(SetAreaName(a, n)); }
void PlaneMultiView::ClearAreas() { ZORVOGUI_BOTH_PLANES(ClearAreas()); }
void PlaneMultiView::ClearArea(int a) { ZORVOGUI_BOTH_PLANES(ClearArea(a)); }
void PlaneMultiView::SetAreaColour(int a, const juce::Colour& c) { ZORVOGUI_BOTH_PLANES(SetAreaColour(a, c)); }
void PlaneMultiView::SetShowAreas(bool v) { ZORVOGUI_BOTH_PLANES(SetShowAreas(v)); }
void PlaneMultiView::SetNumAreas(int n) { ZORVOGUI_BOTH_PLANES(SetNumAreas(n)); }
void PlaneMultiView::SetAreasMonitoring(bool v) { ZORVOGUI_BOTH_PLANES(SetAreasMonitoring(v)); }
void PlaneMultiView::SetAreaVisible(int a, bool v) { ZORVOGUI_BOTH_PLANES(SetAreaVisible(a, v)); }
void PlaneMultiView::SetSpeakerColour(int i, float r, float g, float b, float a) {
    ZORVOGUI_BOTH_PLANES(SetSpeakerColour(i, r, g, b, a));
}
void PlaneMultiView::SetSourceColour(int i, float r, float g, float b, float a) {
    ZORVOGUI_BOTH_PLANES(SetSourceColour(i, r, g, b, a));
}
void PlaneMultiView::SetApertureColour(const juce::Colour& c) { ZORVOGUI_BOTH_PLANES(SetApertureColour(c)); }
// A rotation is relative: with notification the first plane's reports already move the second
// plane's sources (the fan-out below), which must then not turn them a second time.
void PlaneMultiView::RotateSource(int i, float y, float p, float r, bool n) {
    // With notify true this call returns after sourcePositionChanged has copied the new position
    // to the second plane. For a yaw of 90 a source at (0, 1, 0) is then at (-1, 0, 0) in both;
    // turning the second plane again would take it to (0, -1, 0).
    planeA.RotateSource(i, y, p, r, n);
    if (!n)
        planeB.RotateSource(i, y, p, r, false);
}
void PlaneMultiView::RotateSources(float y, float p, float r, bool n) {
    // The same split for the whole set: the reports carry finished positions, so the second plane
    // needs a turn of its own just when there are none.
    planeA.RotateSources(y, p, r, n);
    if (!n)
        planeB.RotateSources(y, p, r, false);
}

// ---------------------------------------------------------------- notify once

void PlaneMultiView::SetSpeakersPositions(const std::vector<zorvodsp::Point3>& positions, bool notify) {
    // Both planes are updated silently first and a single report follows, so a listener that reads
    // either plane from its callback finds the new positions. The report carries the caller's
    // vector as given: eight positions for three speakers are reported as eight.
    ZORVOGUI_BOTH_PLANES(SetSpeakersPositions(positions, false));
    if (notify)
        notifySpeakersPositionsChanged(positions);
}

void PlaneMultiView::SetListenerPosition(const zorvodsp::Point3& position, bool notify) {
    ZORVOGUI_BOTH_PLANES(SetListenerPosition(position, false));
    if (notify)
        notifyListenerPositionChanged(position);
}

void PlaneMultiView::SetListenerYaw(float degrees, bool notify) {
    ZORVOGUI_BOTH_PLANES(SetListenerYaw(degrees, false));
    if (notify)
        notifyListenerYawChanged(degrees);
}

void PlaneMultiView::SetSourceAperture(int source, float degrees, bool notify) {
    // The value reported below is the one passed in, not one read back from a plane; the same
    // holds for yaw and radius.
    ZORVOGUI_BOTH_PLANES(SetSourceAperture(source, degrees, false));
    if (notify)
        notifySourceApertureChanged(source, degrees);
}

void PlaneMultiView::SetSourceYaw(int source, float degrees, bool notify) {
    ZORVOGUI_BOTH_PLANES(SetSourceYaw(source, degrees, false));
    if (notify)
        notifySourceYawChanged(source, degrees);
}

void PlaneMultiView::SetSourceLookAt(int source, const zorvodsp::Point3& target, bool notify) {
    // The planes work out the yaw from the target, so this has to come before the yaw is read back
    // below.
    ZORVOGUI_BOTH_PLANES(SetSourceLookAt(source, target, false));
    // The yaw is read by index from the first plane, so the index is checked first. With two
    // sources, index 3 gives no report.
    if (notify && source >= 0 && source < planeA.GetNumSources()) {
        // For a yaw of -180 or more this gives a value from -180 up to but not including 180: 270
        // becomes 450, then 90, then -90, and 180 becomes -180.
        const float degrees = std::fmod(planeA.GetSourceYawDegrees(source) + 180.0f, 360.0f) - 180.0f;
        notifySourceYawChanged(source, degrees);
    }
}

void PlaneMultiView::SetSourceRadius(int source, float radius, bool notify) {
    ZORVOGUI_BOTH_PLANES(SetSourceRadius(source, radius, false));
    if (notify)
        notifySourceRadiusChanged(source, radius);
}

void PlaneMultiView::SetSourcesSelection(const std::vector<int16_t>& selected, bool notify) {
    ZORVOGUI_BOTH_PLANES(SetSourcesSelection(selected, false));
    if (notify)
        notifySourcesSelectionChanged(selected);
}

void PlaneMultiView::SetSourcePosition(int source, const zorvodsp::Point3& position, bool notify) {
    // With notify true the second plane is moved by sourcePositionChanged, which also tells the
    // owner; if the first plane makes no report, as for an index past its sources, neither
    // happens. In the silent branch the do-while in the macro holds both calls together as one
    // statement under the else.
    if (notify)
        planeA.SetSourcePosition(source, position, true);  // its report reaches the fan-out
    else
        ZORVOGUI_BOTH_PLANES(SetSourcePosition(source, position, false));
}

// ---------------------------------------------------------------- fan-out

void PlaneMultiView::sourcePositionChanged(int source, const zorvodsp::Point3& position, PlaneBase* plane) {
    // The copy is silent, or the two planes could go on answering each other. It is made before
    // the owner is told, so that a listener reading the planes in its callback sees them agree.
    // The callbacks for speakers, aperture, yaw, radius, listener and selection follow the same
    // order.
    other(plane)->SetSourcePosition(source, position, false);
    notifySourcePositionChanged(source, position);
}

void PlaneMultiView::speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, PlaneBase* plane) {
    other(plane)->SetSpeakersPositions(positions, false);
    notifySpeakersPositionsChanged(positions);
}

void PlaneMultiView::sourceApertureChanged(int source, float degrees, PlaneBase* plane) {
    other(plane)->SetSourceAperture(source, degrees, false);
    notifySourceApertureChanged(source, degrees);
}

void PlaneMultiView::sourceYawChanged(int source, float degrees, PlaneBase* plane) {
    other(plane)->SetSourceYaw(source, degrees, false);
    notifySourceYawChanged(source, degrees);
}

void PlaneMultiView::sourceRadiusChanged(int source, float radius, PlaneBase* plane) {
    other(plane)->SetSourceRadius(source, radius, false);
    notifySourceRadiusChanged(source, radius);
}

void PlaneMultiView::listenerPositionChanged(const zorvodsp::Point3& position, PlaneBase* plane) {
    other(plane)->SetListenerPosition(position, false);
    notifyListenerPositionChanged(position);
}

void PlaneMultiView::listenerYawChanged(float degrees, PlaneBase* plane) {
    other(plane)->SetListenerYaw(degrees, false);
    notifyListenerYawChanged(degrees);
}

void PlaneMultiView::sourcesSelectionChanged(const std::vector<int16_t>& selected, PlaneBase* plane) {
    other(plane)->SetSourcesSelection(selected, false);
    notifySourcesSelectionChanged(selected);
}

// The sender does not matter, as the layout belongs to the pair. Commands 0 to 2 are handed to the
// owner and change nothing here; 12 moves on to the next layout without a report; other values are
// ignored.
void PlaneMultiView::layoutChanged(int& command, PlaneBase*) {
    if (command >= 0 && command <= 2) {
        notifyLayoutChanged(command);
    } else if (command == 12) {
        // Runs 0, 1, 2 and back to 0. A stored code of 7 also ends on a known one: 8 % 3 is 2.
        SetLayout((layout + 1) % 3);
    }
}

void PlaneMultiView::zoomChanged(PlaneBase* plane) {
    // The first plane leads: a zoom made in the second stays there and is not reported. The check
    // also stops a report the second plane might make while settings are copied to it below.
    if (plane != &planeA)
        return;
    // The copied settings include the view direction, so the second plane's own is kept aside and
    // put back; otherwise it would show the scene from above like the first.
    const bool bTop = planeB.IsTopView();
    planeB.ApplyDisplaySettings(planeA.GetDisplaySettings());
    planeB.SetTopView(bTop);
    notifyZoomChanged();
}

void PlaneMultiView::sourceAreasChanged(int source, const std::vector<int16_t>& areas, PlaneBase* plane) {
    // Both planes watch the same areas in the same scene, so both can report the same change.
    // Passing on the first plane's report keeps it to one: four sources give four reports, not
    // eight.
    if (plane == &planeA)
        notifySourceAreasChanged(source, areas);
}

void PlaneMultiView::speakerAreasChanged(int speaker, const std::vector<int16_t>& areas, PlaneBase* plane) {
    if (plane == &planeA)
        notifySpeakerAreasChanged(speaker, areas);
}

void PlaneMultiView::listenerAreasChanged(const std::vector<int16_t>& areas, PlaneBase* plane) {
    if (plane == &planeA)
        notifyListenerAreasChanged(areas);
}

#undef ZORVOGUI_BOTH_PLANES

}  // namespace zorvogui
}  // namespace legacy
