/*
 * Holds the state of a plane view (sources, loudspeakers, one listener, areas and snapshots) and
 * keeps cached screen points, listener notifications and drawing in step with it. Setters drop bad
 * indexes and NaN or non-finite numbers without a message, store scene coordinates and radians,
 * and cache the screen point through SceneToScreen. Source moves meet in applySourcePosition,
 * loudspeaker moves in speakerMovedFollowUp. Loudspeaker and area changes may also call redraw(),
 * while source setters only repaint. After a change of the scene-to-screen mapping, UpdateLayout
 * has to run, or the cached screen points no longer match the scene.
 */
#include "plane/ZorvoGuiPlaneComponent.h"

#include <algorithm>
#include <cmath>
#include <iostream>

#include "files/ZorvoDspFile.h"
#include "geometry/ZorvoDspTriangulation.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "plane/ZorvoGuiPlaneIcons.h"

namespace legacy {
namespace zorvogui {

namespace {

constexpr float kPi = 3.1415927f;

// One NaN or infinite coordinate would spread from the stored position into screen points,
// outlines and distances, so the position setters test the whole point first and keep the old one
// if it fails.
bool FinitePoint(const zorvodsp::Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

// Degrees into [-180, 180).
float WrapDegrees(float degrees) { return zorvodsp::WrapAngle(degrees + 180.0f, 360.0f) - 180.0f; }
// Radians into [-pi, pi).
float WrapRadians(float radians) { return zorvodsp::WrapAngle(radians + kPi, 2.0f * kPi) - kPi; }
float Length(const zorvodsp::Point3& p) { return std::sqrt(p.x * p.x + p.y * p.y + p.z * p.z); }
// Navigational azimuth in degrees (0 in front on +y, +90 on +x).
float AzimuthDegrees(float x, float y) {
    // Turns the counterclockwise angle from +x into a clockwise one from +y. For (1, 0) atan2
    // gives 0, so 270 - 180 = 90; for (0, 1) it gives 90, so 180 - 180 = 0. The jump from +180 to
    // -180 lies straight behind, on -y.
    return zorvodsp::WrapAngle(270.0f - std::atan2(y, x) * 57.29578f, 360.0f) - 180.0f;
}

}  // namespace

PlaneComponent::PlaneComponent(int numSources, int numSpeakers, int size) {
    projectionIcon = MakeProjectionIcon();
    setBufferedToImage(false);
    // Negative counts become 0 before the cast; otherwise -1 would turn into a huge unsigned
    // count.
    SetNumSources(static_cast<unsigned>(std::max(0, numSources)), false);
    SetNumSpeakers(static_cast<unsigned>(std::max(0, numSpeakers)), false);
    const int side = std::clamp(size, 100, 1600);
    // The size is fixed before the items are placed, because placing an item also caches its
    // screen coordinates.
    setSize(side, side);
    const int n = GetNumSources();
    for (int i = 0; i < n; ++i) {
        // Spreads the sources evenly on the unit circle, clockwise from the front. Four sources
        // get 0, 90, 180 and 270 degrees, that is (0, 1), (1, 0), (0, -1) and (-1, 0). The
        // division is reached only with n above 0.
        const float az = static_cast<float>(i) * 360.0f / static_cast<float>(n) * zorvodsp::kDegreesToRadians;
        SetSourcePosition(i, zorvodsp::Point3::Cartesian(std::sin(az), std::cos(az), 0.0f), false);
    }
    const int m = GetNumSpeakers();
    for (int i = 0; i < m; ++i) {
        const float az = static_cast<float>(i) * 360.0f / static_cast<float>(m) * zorvodsp::kDegreesToRadians;
        // Writes the record directly instead of calling SetSpeakerPosition, which would redraw the
        // plane for each loudspeaker. The single redraw() after the loop covers them all.
        SpeakerRecord& s = *speakers[static_cast<std::size_t>(i)];
        s.x = std::sin(az);
        s.y = std::cos(az);
        s.z = 0.0f;
        speakerMovedFollowUp(i);
    }
    redraw();
    repaintUnlessSuspended();
    for (int i = 0; i < 3; ++i)
        notifyZoomChanged();
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    setPaintingIsUnclipped(false);
}

// A pending asynchronous update would call handleAsyncUpdate on a destroyed object, so it is
// cancelled first. dismissAllActiveMenus closes the open popup menus of the whole application, not
// just those of this plane.
PlaneComponent::~PlaneComponent() {
    cancelPendingUpdate();
    juce::PopupMenu::dismissAllActiveMenus();
}

// ---------------------------------------------------------------- sources

void PlaneComponent::SetNumSources(unsigned count, bool repaintNow) {
    const std::size_t old = sources.size();
    if (count < old) {
        sources.resize(count);
    } else if (count > old) {
        zorvodsp::ResizeOrThrow(sources, count);
        // All new records are created before the next loop starts, since the setters used there
        // dereference entries of the vector and a null one would crash.
        for (std::size_t i = old; i < count; ++i) {
            sources[i] = std::make_unique<SourceRecord>();
            sources[i]->icon = MakeSourceIcon(MakeColour(0.4902f, 1.0f, 0.0f, 1.0f));
        }
        for (std::size_t k = old; k < count; ++k) {
            const int i = static_cast<int>(k);
            SourceRecord& s = *sources[k];
            // The defaults go through the public setters so that they are clamped, cached and
            // announced like later changes. Names count from 1, so index 0 is called "1". Aperture
            // and yaw are stored in radians while their setters take degrees, hence the
            // conversion.
            SetSourceName(i, zorvodsp::String(static_cast<unsigned>(k + 1)));
            SetSourcePosition(i, s.Position(), false);
            SetSourceAperture(i, s.aperture * zorvodsp::kRadiansToDegrees, false);
            SetSourceYaw(i, s.yaw * zorvodsp::kRadiansToDegrees, false);
            SetSourceOrientationMode(i, s.orientationMode);
        }
    }
    if (repaintNow)
        repaint();
}

// Common end of the source moves: constrain, store, cache the screen point, notify, then turn the
// source. Callers must have checked the index and the point. The notify argument governs the
// position message only; area messages depend on kAreasMonitoring, and yaw messages on the
// orientation mode.
void PlaneComponent::applySourcePosition(int i, zorvodsp::Point3 p, bool notify) {
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    if (HasFlag(kRadiusConstraint)) {
        const float oldDistance = Length(s.Position());
        const float newDistance = Length(p);
        // A point at the origin has no direction to keep: the source stays where it was.
        if (newDistance > 0.0f) {
            // Keeps the new direction but the old distance. A source at distance 2 sent to (3, 4,
            // 0), which is 5 away, gets k = 0.4 and lands on (1.2, 1.6, 0). A source at the origin
            // has k = 0 and remains there while the constraint is on.
            const float k = oldDistance / newDistance;
            p = zorvodsp::Point3::Cartesian(p.x * k, p.y * k, p.z * k);
        } else {
            p = s.Position();
        }
    }
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    SceneToScreen(p, s.screenX, s.screenY);
    if (HasFlag(kAreasMonitoring))
        notifySourceAreasChanged(i, areaMembership(s.x, s.y));
    if (notify)
        notifySourcePositionChanged(i, p);
    // Must follow the storing of x and y, because the orientation is worked out from the stored
    // position.
    applyOrientation(i, true);
    repaintUnlessSuspended();
}

void PlaneComponent::SetSourcePosition(int i, const zorvodsp::Point3& p, bool notify) {
    if (!validSource(i) || !FinitePoint(p))
        return;
    applySourcePosition(i, p, notify);
}

// With the radius constraint on, the requested distance is ignored, but the unchanged position
// still goes through applySourcePosition, so listeners are told where the source stands.
void PlaneComponent::SetSourceDistance(int i, float d, bool notify) {
    if (!validSource(i) || !std::isfinite(d))
        return;
    zorvodsp::Point3 p = sources[static_cast<std::size_t>(i)]->Position();
    if (!HasFlag(kRadiusConstraint))
        zorvodsp::SetDistance(p, d);
    applySourcePosition(i, p, notify);
}

// Takes radians, as SetSourceElevation does, whereas the yaw and aperture setters take degrees.
// The change is made on a copy of the position, so the radius constraint can still correct it
// before it is stored.
void PlaneComponent::SetSourceAzimuth(int i, float radians, bool notify) {
    if (!validSource(i) || !std::isfinite(radians))
        return;
    zorvodsp::Point3 p = sources[static_cast<std::size_t>(i)]->Position();
    zorvodsp::SetAzimuthRadians(p, radians);
    applySourcePosition(i, p, notify);
}

void PlaneComponent::SetSourceElevation(int i, float radians, bool notify) {
    if (!validSource(i) || !std::isfinite(radians))
        return;
    zorvodsp::Point3 p = sources[static_cast<std::size_t>(i)]->Position();
    zorvodsp::SetElevationRadians(p, radians);
    applySourcePosition(i, p, notify);
}

// Keeps yaw and yawOffset consistent after a change of position, yaw or mode. In mode 0 yaw is the
// master and the offset follows; in mode 1 the offset is the master and yaw follows the direction
// from the origin. Modes without a case leave both alone.
void PlaneComponent::applyOrientation(int i, bool notify) {
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    const float direction = std::atan2(s.y, s.x);
    switch (s.orientationMode) {
        case 0:
            // The exact inverse of the formula in mode 1, so a switch from 0 to 1 does not turn
            // the source. At (0, 1) with yaw 0 the offset becomes -pi, and mode 1 then gives pi/2
            // - pi + pi/2 = 0.
            s.yawOffset = s.yaw - direction - kPi / 2.0f;
            break;
        case 1:
            // Turns the source along with its direction. With an offset of -pi, a move from (0, 1)
            // to (1, 0) takes yaw from 0 to -pi/2.
            s.yaw = WrapRadians(direction + s.yawOffset + kPi / 2.0f);
            if (notify)
                notifySourceYawChanged(i, WrapDegrees(s.yaw * zorvodsp::kRadiansToDegrees));
            break;
        case 3:
            // Measures the offset from the direction listener to source rather than origin to
            // source, and leaves yaw itself unchanged.
            s.yawOffset = s.yaw - std::atan2(s.y - listener.y, s.x - listener.x) - kPi / 2.0f;
            // The viewers store the source's yaw: that is what the listeners hear.
            if (notify)
                notifySourceYawChanged(i, WrapDegrees(s.yaw * zorvodsp::kRadiansToDegrees));
            break;
        default:
            break;
    }
}

void PlaneComponent::SetSourceVisible(int i, bool visible) {
    if (!validSource(i))
        return;
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    if (s.visible == visible)
        return;
    s.visible = visible;
    repaint();
}

// Sets the global flag as well as the mark of each source, so individual visibility choices made
// earlier are overwritten.
void PlaneComponent::SetSourcesVisible(bool visible) {
    setFlag(kShowSources, visible);
    for (int i = 0; i < GetNumSources(); ++i)
        SetSourceVisible(i, visible);
}

void PlaneComponent::SetSourcesName(const zorvodsp::String& name) {
    for (int i = 0; i < GetNumSources(); ++i)
        SetSourceName(i, name);
}

// An unchanged name returns early, which spares listeners a message and stops a listener that
// writes the same name back from starting a loop.
void PlaneComponent::SetSourceName(int i, const zorvodsp::String& name) {
    if (!validSource(i))
        return;
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    if (s.name == name)
        return;
    s.name = name;
    notifySourceNameChanged(i, name);
    if (HasFlag(kShowSourcesLabel))
        repaint();
}

// Only the text "translation" selects mode 1; any other text, including a misspelt one, gives mode
// 0. Mode 3 can be reached only through the integer overload.
void PlaneComponent::SetSourceOrientationMode(int i, const juce::String& mode) {
    SetSourceOrientationMode(i, mode == "translation" ? 1 : 0);
}

void PlaneComponent::SetSourceOrientationMode(int i, const int& code) {
    if (!validSource(i))
        return;
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    if (s.orientationMode == code)
        return;
    s.orientationMode = code;
    // Applies the new mode at once. Leaving mode 1 for 0 freezes the last followed yaw and derives
    // a fresh offset from it.
    applyOrientation(i, true);
    if (HasFlag(kShowAperture))
        repaint();
}

void PlaneComponent::SetSourceAperture(int i, float degrees, bool notify) {
    // Only NaN has to be refused: std::clamp would let it through, while an infinity simply ends
    // at a limit, for instance +infinity at 180 degrees.
    if (!validSource(i) || std::isnan(degrees))
        return;
    const float clamped = std::clamp(degrees, 10.0f, 180.0f);
    sources[static_cast<std::size_t>(i)]->aperture = clamped * zorvodsp::kDegreesToRadians;
    if (notify)
        notifySourceApertureChanged(i, clamped);
    if (HasFlag(kShowAperture))
        repaintUnlessSuspended();
}

void PlaneComponent::SetSourceYaw(int i, float degrees, bool notify) {
    if (!validSource(i) || !std::isfinite(degrees))
        return;
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    const float radians = WrapDegrees(degrees) * zorvodsp::kDegreesToRadians;
    if (s.orientationMode == 0)
        s.yaw = radians;
    else if (s.orientationMode == 1)
        s.yawOffset = radians - std::atan2(s.y, s.x) - kPi / 2.0f;
    // Called without notification because the yaw message is sent just after, from the yaw
    // actually stored and not from the argument. That way listeners get one message instead of
    // two.
    applyOrientation(i, false);
    if (notify)
        notifySourceYawChanged(i, WrapDegrees(s.yaw * zorvodsp::kRadiansToDegrees));
    repaintUnlessSuspended();
}

// Solves the triangle of origin, source and target. Source (0, 1) and target (1, 0) have r = w = 1
// and a = 1.414, so beta is 45 degrees, theta is 0 + 180 - 90 - 45 = 45 and yaw is -45, the
// direction of (1, -1) from source to target.
void PlaneComponent::SetSourceLookAt(int i, const zorvodsp::Point3& t, bool notify) {
    if (!validSource(i) || !FinitePoint(t))
        return;
    const zorvodsp::Point3 p = sources[static_cast<std::size_t>(i)]->Position();
    const float sa = std::atan2(p.y, p.x), ta = std::atan2(t.y, t.x);
    const float d = AzimuthDegrees(t.x, t.y) - AzimuthDegrees(p.x, p.y);
    const float r = Length(p), w = Length(t);
    const float a = Length(zorvodsp::Point3::Cartesian(p.x - t.x, p.y - t.y, p.z - t.z));
    // With the target at the origin or on the source there is no triangle and the division below
    // would be by zero, so the source keeps its yaw.
    if (w * a <= 0.00001f)
        return;
    // Law of cosines for the angle at the target. Rounding can push the quotient slightly past 1
    // when the three points lie on a line, and acos would then return NaN, so it is clamped.
    const float k = std::clamp((a * a - r * r + w * w) / (2.0f * w * a), -1.0f, 1.0f);
    const float beta = std::acos(k);
    float yaw = 0.0f;
    // Azimuths jump straight behind the origin. Values of 170 and -170 are 20 degrees apart but
    // differ by 340, so a difference above 180 means that the pair straddles the jump and needs
    // the separate formulas below.
    if (std::abs(d) <= 180.0f) {
        const float theta = d >= 0.0f ? ta + kPi - sa - beta : -(sa + kPi - ta - beta);
        yaw = zorvodsp::WrapAngle(270.0f - 57.29578f * theta, 360.0f) - 180.0f - 90.0f;
    } else {
        const float G = std::abs(sa), H = std::abs(ta);
        if (sa >= kPi / 2.0f && ta <= 0.0f)
            yaw = 57.29578f * (kPi - (2.0f * kPi - G - H) - beta);
        else if (sa <= kPi / 4.0f && ta <= -kPi / 2.0f)
            yaw = -57.29578f * (ta + kPi - sa - beta);
        else if (sa <= -kPi / 2.0f && ta <= kPi)
            yaw = 57.29578f * (sa + kPi - ta - beta);
        else if (ta >= kPi / 2.0f && sa <= 0.0f)
            yaw = -57.29578f * (kPi - (2.0f * kPi - G - H) - beta);
        else
            std::cerr << "PlaneComponent::SetSourceLookAt unexpected case" << std::endl;
    }
    // The yaw here may lie below -180; SetSourceYaw wraps it and also handles the orientation
    // mode.
    SetSourceYaw(i, yaw, notify);
}

void PlaneComponent::SetSourceShowAperture(int i, bool show) {
    if (!validSource(i))
        return;
    sources[static_cast<std::size_t>(i)]->showAperture = show;
    repaint();
}

void PlaneComponent::SetSourcesRadius(float radius) {
    for (int i = 0; i < GetNumSources(); ++i)
        SetSourceRadius(i, radius, true);
}

void PlaneComponent::SetSourceRadius(int i, float radius, bool notify) {
    if (!validSource(i) || std::isnan(radius))
        return;
    const float clamped = std::clamp(radius, 0.2f, 30.0f);
    sources[static_cast<std::size_t>(i)]->radius = clamped;
    if (notify)
        notifySourceRadiusChanged(i, clamped);
    if (HasFlag(kShowSourceRadius))
        repaintUnlessSuspended();
}

// The array must hold at least as many values as there are sources, since its length cannot be
// checked here. A NaN entry keeps that source's old level, and minus infinity, the level of
// silence, is stored as -60.
void PlaneComponent::SetSourcesLevels(const float* levels) {
    if (levels == nullptr)
        return;
    for (std::size_t i = 0; i < sources.size(); ++i)
        if (!std::isnan(levels[i]))
            sources[i]->level = std::clamp(levels[i], -60.0f, 6.0f);
    repaintUnlessSuspended();
}

void PlaneComponent::SetSourceLevel(int i, float db) {
    if (!validSource(i) || std::isnan(db))
        return;
    sources[static_cast<std::size_t>(i)]->level = std::clamp(db, -60.0f, 6.0f);
    repaintUnlessSuspended();
}

void PlaneComponent::SetSourceColour(int i, float r, float g, float b, float a) {
    if (!validSource(i) || !std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a))
        return;
    SourceRecord& s = *sources[static_cast<std::size_t>(i)];
    s.icon.reset();
    s.icon = MakeSourceIcon(MakeColour(r, g, b, a));
    // Icon and image are replaced together, so that nothing of the old colour stays behind in the
    // record.
    s.iconImage = juce::Image();
    repaintUnlessSuspended();
}

void PlaneComponent::SetApertureColour(const juce::Colour& colour) {
    apertureColour = colour;
    repaint();
}

// Angles are in degrees. The rotated copy goes through SetSourcePosition, so the finite check, the
// radius constraint and the notifications apply as for any other move.
void PlaneComponent::RotateSource(int i, float yaw, float pitch, float roll, bool notify) {
    if (!validSource(i) || !std::isfinite(yaw) || !std::isfinite(pitch) || !std::isfinite(roll))
        return;
    zorvodsp::Point3 p = sources[static_cast<std::size_t>(i)]->Position();
    p.Rotate(yaw * zorvodsp::kDegreesToRadians, pitch * zorvodsp::kDegreesToRadians,
             roll * zorvodsp::kDegreesToRadians);
    SetSourcePosition(i, p, notify);
}

void PlaneComponent::RotateSources(float yaw, float pitch, float roll, bool notify) {
    for (int i = 0; i < GetNumSources(); ++i)
        RotateSource(i, yaw, pitch, roll, notify);
}

float PlaneComponent::GetSourceYawDegrees(int i) const {
    return validSource(i) ? sources[static_cast<std::size_t>(i)]->yaw * zorvodsp::kRadiansToDegrees : 0.0f;
}

// An invalid index gives 0, which cannot be mistaken for a value set through SetSourceAperture, as
// that keeps at least 10 degrees.
float PlaneComponent::GetSourceApertureDegrees(int i) const {
    return validSource(i) ? sources[static_cast<std::size_t>(i)]->aperture * zorvodsp::kRadiansToDegrees : 0.0f;
}

// ---------------------------------------------------------------- selection

std::vector<int16_t> PlaneComponent::selectionFlags() const {
    std::vector<int16_t> flagsOut(sources.size(), 0);
    for (std::size_t i = 0; i < sources.size(); ++i)
        flagsOut[i] = sources[i]->selected ? 1 : 0;
    return flagsOut;
}

void PlaneComponent::SetSourcesSelection(const std::vector<int16_t>& selected, bool) {
    // Entries beyond the plane's sources are ignored; sources beyond the list are deselected.
    for (std::size_t i = 0; i < sources.size(); ++i)
        sources[i]->selected = i < selected.size() && selected[i] == 1;
    repaint();
}

bool PlaneComponent::IsSourceSelected(int i) { return validSource(i) && sources[static_cast<std::size_t>(i)]->selected; }

void PlaneComponent::GetSourcesSelection(std::vector<int16_t>& selected) { selected = selectionFlags(); }

// ---------------------------------------------------------------- loudspeakers

void PlaneComponent::SetNumSpeakers(unsigned count, bool repaintNow) {
    const std::size_t old = speakers.size();
    if (count < old) {
        speakers.resize(count);
        // speakerDelays runs parallel to speakers by index. It is cut after speakers here and
        // grown before it below, so it is at no point the shorter of the two.
        speakerDelays.resize(count);
        // A selection that pointed at a removed loudspeaker is cleared. Going from 8 to 4 turns a
        // selected 5 into -1, while a selected 3 stays.
        if (selectedSpeaker >= static_cast<int>(count))
            selectedSpeaker = -1;
        hullStale = projectionStale = triangulationStale = true;
    } else if (count > old) {
        zorvodsp::ResizeOrThrow(speakerDelays, count);
        hullStale = triangulationStale = true;
        zorvodsp::ResizeOrThrow(speakers, count);
        for (std::size_t i = old; i < count; ++i) {
            speakers[i] = std::make_unique<SpeakerRecord>();
            speakers[i]->icon = MakeSpeakerIcon(0.0f, 0.0f, 0.0f, 1.0f);
        }
        for (std::size_t k = old; k < count; ++k) {
            SetSpeakerName(static_cast<int>(k), zorvodsp::String(static_cast<unsigned>(k + 1)));
            SetSpeakerVisible(static_cast<int>(k), true);
        }
    }
    if (repaintNow) {
        redraw();
        repaint();
    }
}

// Brings the cached data up to date once a loudspeaker's x, y and z have been written. It does not
// redraw or report the positions, so callers that move several loudspeakers can do that once at
// the end.
void PlaneComponent::speakerMovedFollowUp(int i) {
    SpeakerRecord& s = *speakers[static_cast<std::size_t>(i)];
    SceneToScreen(s.Position(), s.screenX, s.screenY);
    if (HasFlag(kAreasMonitoring))
        notifySpeakerAreasChanged(i, areaMembership(s.x, s.y));
    triangulationStale = projectionStale = hullStale = true;
    if (HasFlag(kShowSpeakersRadius)) {
        std::vector<zorvodsp::Point3> points;
        for (const auto& sp : speakers)
            points.push_back(sp->Position());
        // Searches all loudspeakers again, because the one that moved may have been the farthest
        // and have come closer.
        farthestSpeakerDistance = zorvodsp::MaxDistance(points.data(), static_cast<int>(points.size()));
    }
}

// Second half of a loudspeaker move. handleAsyncUpdate is called directly, so listeners receive
// the positions before this method returns and before the plane is redrawn.
void PlaneComponent::speakersMoved(bool notify) {
    if (notify) {
        setFlag(kSpeakersMoved, true);
        handleAsyncUpdate();
    }
    redraw();
    repaintUnlessSuspended();
}

void PlaneComponent::SetSpeakerPosition(int i, const zorvodsp::Point3& p, bool notify) {
    if (!validSpeaker(i) || !FinitePoint(p))
        return;
    SpeakerRecord& s = *speakers[static_cast<std::size_t>(i)];
    s.x = p.x;
    s.y = p.y;
    s.z = p.z;
    speakerMovedFollowUp(i);
    speakersMoved(notify);
}

void PlaneComponent::SetSpeakersPositions(const std::vector<zorvodsp::Point3>& positions, bool notify) {
    // A shorter list moves only the loudspeakers it has points for.
    const std::size_t n = std::min(positions.size(), speakers.size());
    // All positions are written before any follow-up runs, so the farthest distance and the
    // messages sent there rest on the new layout and not on a mixture of old and new points. A
    // non-finite entry leaves its loudspeaker in place without stopping the rest.
    for (std::size_t i = 0; i < n; ++i) {
        if (!FinitePoint(positions[i]))
            continue;
        speakers[i]->x = positions[i].x;
        speakers[i]->y = positions[i].y;
        speakers[i]->z = positions[i].z;
    }
    for (std::size_t i = 0; i < n; ++i)
        speakerMovedFollowUp(static_cast<int>(i));
    speakersMoved(notify);
    repaint();
}

// Sends all loudspeaker positions as one message if a move is waiting. Cancelling first prevents a
// queued update from sending the same thing again.
void PlaneComponent::handleAsyncUpdate() {
    cancelPendingUpdate();
    // With no listeners the method returns before kSpeakersMoved is cleared, so the move stays
    // pending and a later call can still deliver it.
    if (!HasFlag(kSpeakersMoved) || listeners.empty())
        return;
    std::vector<zorvodsp::Point3> positions;
    positions.reserve(speakers.size());
    for (const auto& s : speakers)
        positions.push_back(s->Position());
    notifySpeakersPositionsChanged(positions);
    setFlag(kSpeakersMoved, false);
}

void PlaneComponent::SetSpeakerVisible(int i, bool visible) {
    if (!validSpeaker(i))
        return;
    SpeakerRecord& s = *speakers[static_cast<std::size_t>(i)];
    if (s.visible == visible)
        return;
    s.visible = visible;
    redraw();
    repaint();
}

void PlaneComponent::SetSpeakersVisible(bool visible) {
    for (int i = 0; i < GetNumSpeakers(); ++i)
        SetSpeakerVisible(i, visible);
}

void PlaneComponent::SetSpeakersName(const zorvodsp::String& name) {
    for (int i = 0; i < GetNumSpeakers(); ++i)
        SetSpeakerName(i, name);
}

// juceName is a converted copy of name, and both must be written together. Unlike SetSourceName,
// this sends no message.
void PlaneComponent::SetSpeakerName(int i, const zorvodsp::String& name) {
    if (!validSpeaker(i))
        return;
    SpeakerRecord& s = *speakers[static_cast<std::size_t>(i)];
    s.name = name;
    s.juceName = ToJuceString(name);
    if (HasFlag(kShowSpeakersLabel)) {
        redraw();
        repaint();
    }
}

void PlaneComponent::SetSpeakersLevels(const float* levels) {
    if (levels == nullptr)
        return;
    for (std::size_t i = 0; i < speakers.size(); ++i)
        if (!std::isnan(levels[i]))
            speakers[i]->level = std::clamp(levels[i], -60.0f, 6.0f);
    repaintUnlessSuspended();
}

void PlaneComponent::SetSpeakerLevel(int i, float db) {
    if (!validSpeaker(i) || std::isnan(db))
        return;
    speakers[static_cast<std::size_t>(i)]->level = std::clamp(db, -60.0f, 6.0f);
    repaintUnlessSuspended();
}

void PlaneComponent::SetSpeakerColour(int i, float r, float g, float b, float a) {
    if (!validSpeaker(i) || !std::isfinite(r) || !std::isfinite(g) || !std::isfinite(b) || !std::isfinite(a))
        return;
    SpeakerRecord& s = *speakers[static_cast<std::size_t>(i)];
    s.icon.reset();
    s.icon = MakeSpeakerIcon(r, g, b, a);
    redraw();
    repaintUnlessSuspended();
}

// For an invalid index out is left untouched, so the caller should give it a sensible value
// beforehand.
void PlaneComponent::GetItemPosition(int i, zorvodsp::Point3& out) const {
    if (validSpeaker(i))
        out = speakers[static_cast<std::size_t>(i)]->Position();
}

zorvodsp::String PlaneComponent::GetSpeakerName(int i) const {
    return validSpeaker(i) ? speakers[static_cast<std::size_t>(i)]->name : zorvodsp::String();
}

// ---------------------------------------------------------------- listener

void PlaneComponent::SetListenerPosition(const zorvodsp::Point3& p, bool notify) {
    if (!listenerEnabled || !FinitePoint(p))
        return;
    listener.x = p.x;
    listener.y = p.y;
    listener.z = p.z;
    if (notify)
        notifyListenerPositionChanged(p);
    if (!listener.listenerEditable)
        redraw();
    SceneToScreen(p, listener.screenX, listener.screenY);
    if (HasFlag(kAreasMonitoring))
        notifyListenerAreasChanged(areaMembership(p.x, p.y));
    repaintUnlessSuspended();
}

void PlaneComponent::SetListenerYaw(float degrees, bool notify) {
    if (!listenerEnabled || !std::isfinite(degrees))
        return;
    const float wrapped = WrapDegrees(degrees);
    listener.yaw = wrapped * zorvodsp::kDegreesToRadians;
    if (notify)
        notifyListenerYawChanged(wrapped);
    // A listener that is not editable needs redraw() as well as the repaint; an editable one gets
    // by with the repaint alone.
    if (!listener.listenerEditable)
        redraw();
    repaintUnlessSuspended();
}

// Pitch and roll are stored and reported but, unlike yaw, cause no redraw or repaint.
void PlaneComponent::SetListenerPitch(float degrees, bool notify) {
    if (!listenerEnabled || !std::isfinite(degrees))
        return;
    const float wrapped = WrapDegrees(degrees);
    listener.pitch = wrapped * zorvodsp::kDegreesToRadians;
    if (notify)
        notifyListenerPitchChanged(wrapped);
}

void PlaneComponent::SetListenerRoll(float degrees, bool notify) {
    if (!listenerEnabled || !std::isfinite(degrees))
        return;
    const float wrapped = WrapDegrees(degrees);
    listener.roll = wrapped * zorvodsp::kDegreesToRadians;
    if (notify)
        notifyListenerRollChanged(wrapped);
}

// Sets the three angles together and sends one message instead of three, so listeners never see a
// half-changed orientation. The arguments come in the order roll, pitch, yaw, and one non-finite
// angle rejects them all.
void PlaneComponent::SetListenerOrientation(float roll, float pitch, float yaw, bool notify) {
    if (!listenerEnabled || !std::isfinite(roll) || !std::isfinite(pitch) || !std::isfinite(yaw))
        return;
    const float r = WrapDegrees(roll), p = WrapDegrees(pitch), y = WrapDegrees(yaw);
    listener.roll = r * zorvodsp::kDegreesToRadians;
    listener.pitch = p * zorvodsp::kDegreesToRadians;
    listener.yaw = y * zorvodsp::kDegreesToRadians;
    if (notify)
        notifyListenerOrientationChanged(r, p, y);
    if (!listener.listenerEditable)
        redraw();
    repaintUnlessSuspended();
}

void PlaneComponent::SetListenerEnabled(bool enabled) { listenerEnabled = enabled; }

void PlaneComponent::SetListenerEditable(bool editable) {
    // Takes effect only while the listener is enabled, so SetListenerEnabled(true) has to come
    // before this call.
    listener.listenerEditable = listenerEnabled && editable;
    notifyZoomChanged();
    if (listener.listenerEditable)
        redraw();
}

// ---------------------------------------------------------------- display switches

void PlaneComponent::SetShowSpeakers(bool show) {
    // While the headphones are shown the request is dropped, which keeps loudspeakers and
    // headphones from appearing together.
    if (listener.showHeadphones)
        return;
    setFlag(kShowSpeakers, show);
    redraw();
    // notifyZoomChanged also serves to announce the display and editing switches, even though the
    // zoom itself does not change.
    notifyZoomChanged();
    repaint();
}

void PlaneComponent::SetShowHeadphones(bool show) {
    if (listener.showHeadphones == show)
        return;
    listener.showHeadphones = show;
    redraw();
    notifyZoomChanged();
    repaint();
    // The headphones replace the loudspeakers.
    setFlag(kSpeakersEditable, !show);
    // Uses setFlag because SetShowSpeakers refuses to act while the headphones are shown. Hiding
    // the headphones makes the loudspeakers visible and editable whatever they were before.
    setFlag(kShowSpeakers, !show);
}

void PlaneComponent::SetShowSpeakersLabel(bool show) {
    setFlag(kShowSpeakersLabel, show);
    redraw();
    notifyZoomChanged();
    repaint();
}

void PlaneComponent::SetShowSourcesLabel(bool show) {
    setFlag(kShowSourcesLabel, show);
    notifyZoomChanged();
    repaint();
}

void PlaneComponent::SetSpeakersEditable(bool editable) {
    setFlag(kSpeakersEditable, editable);
    notifyZoomChanged();
}

void PlaneComponent::SetSourcesEditable(bool editable) {
    setFlag(kSourcesEditable, editable);
    notifyZoomChanged();
}

void PlaneComponent::SetCircularConstraint(bool on) {
    setFlag(kCircularConstraint, on);
    notifyZoomChanged();
}

void PlaneComponent::SetRadiusConstraint(bool on) {
    setFlag(kRadiusConstraint, on);
    if (on)
        for (int i = 0; i < GetNumSources(); ++i)
            SetSourcePosition(i, sources[static_cast<std::size_t>(i)]->Position(), true);
    notifyZoomChanged();
}

void PlaneComponent::SetAutoZoom(bool on) {
    if (autoZoom == on)
        return;
    autoZoom = on;
    // The automatic zoom runs during painting, so switching it on shows no effect until the next
    // repaint.
    repaint();
}

void PlaneComponent::SetShowAperture(bool show) {
    setFlag(kShowAperture, show);
    notifyZoomChanged();
    repaint();
}

void PlaneComponent::SetShowRadius(bool show) {
    setFlag(kShowSourceRadius, show);
    notifyZoomChanged();
    repaint();
}

void PlaneComponent::SetShowSpeakersHull(bool show) {
    setFlag(kShowSpeakersHull, show);
    if (show)
        hullStale = true;
    redraw();
    repaint();
    notifyZoomChanged();
}

void PlaneComponent::SetShowSpeakersRadius(bool show) {
    setFlag(kShowSpeakersRadius, show);
    // speakerMovedFollowUp maintains the farthest distance only while this display is on, so moves
    // made in the meantime have to be caught up with here.
    if (show) {
        std::vector<zorvodsp::Point3> points;
        for (const auto& sp : speakers)
            points.push_back(sp->Position());
        farthestSpeakerDistance = zorvodsp::MaxDistance(points.data(), static_cast<int>(points.size()));
    }
    redraw();
    notifyZoomChanged();
    repaint();
}

void PlaneComponent::SetShowSpeakersProjection(bool show) {
    setFlag(kShowSpeakersProjection, show);
    if (show)
        projectionStale = true;
    notifyZoomChanged();
    redraw();
    repaint();
}

// Needs no stale mark of its own: moves, count changes and UpdateLayout set triangulationStale
// whether or not the triangulation is shown.
void PlaneComponent::SetShowSpeakersTriangulation(bool show) {
    setFlag(kShowSpeakersTriangulation, show);
    redraw();
    notifyZoomChanged();
    repaint();
}

// ---------------------------------------------------------------- areas

std::vector<int16_t> PlaneComponent::areaMembership(float x, float y) const {
    std::vector<int16_t> member(areas.size(), 0);
    // Tests against the outline in scene coordinates, so the answer does not depend on zoom.
    // Height is ignored, an area without vertices contains nothing, and a hidden area still
    // counts.
    for (std::size_t a = 0; a < areas.size(); ++a)
        member[a] = (!areas[a]->sceneOutline.isEmpty() && areas[a]->sceneOutline.contains(x, y, 1.0f)) ? 1 : 0;
    return member;
}

void PlaneComponent::sendAllAreaMemberships() {
    notifyListenerAreasChanged(areaMembership(listener.x, listener.y));
    for (std::size_t i = 0; i < speakers.size(); ++i)
        notifySpeakerAreasChanged(static_cast<int>(i), areaMembership(speakers[i]->x, speakers[i]->y));
    for (std::size_t i = 0; i < sources.size(); ++i)
        notifySourceAreasChanged(static_cast<int>(i), areaMembership(sources[i]->x, sources[i]->y));
}

// Builds two outlines from the same vertices: one in screen coordinates, which goes out of date
// with the mapping, and one in scene coordinates for the membership test. The early return leaves
// an empty area with two empty paths and avoids taking the barycenter of no points.
void PlaneComponent::rebuildArea(AreaRecord& area) {
    area.screenOutline.clear();
    area.sceneOutline.clear();
    if (area.vertices.empty())
        return;
    for (std::size_t v = 0; v < area.vertices.size(); ++v) {
        float sx, sy;
        SceneToScreen(area.vertices[v], sx, sy);
        if (v == 0) {
            area.screenOutline.startNewSubPath(sx, sy);
            area.sceneOutline.startNewSubPath(area.vertices[v].x, area.vertices[v].y);
        } else {
            area.screenOutline.lineTo(sx, sy);
            area.sceneOutline.lineTo(area.vertices[v].x, area.vertices[v].y);
        }
    }
    area.screenOutline.closeSubPath();
    area.sceneOutline.closeSubPath();
    SceneToScreen(zorvodsp::Barycenter(area.vertices), area.screenX, area.screenY);
}

void PlaneComponent::SetNumAreas(int count) {
    const std::size_t n = static_cast<std::size_t>(std::max(0, count));
    const std::size_t old = areas.size();
    // Handles growth and shrinking alike. When shrinking, old is not below n, so the loop that
    // creates records does not run.
    zorvodsp::ResizeOrThrow(areas, n);
    for (std::size_t i = old; i < n; ++i)
        areas[i] = std::make_unique<AreaRecord>();
    if (HasFlag(kAreasMonitoring))
        sendAllAreaMemberships();
    redraw();
    repaint();
}

void PlaneComponent::SetAreaVertices(int a, const zorvodsp::Point3* vertices, int count) {
    if (!validArea(a) || (vertices == nullptr && count > 0))
        return;
    // Copies and checks the complete list before the area is touched, so one bad vertex leaves the
    // old shape whole. The copy also makes it harmless if the pointer leads into the area's own
    // vertices. A null pointer with count 0 is valid and empties the area.
    std::vector<zorvodsp::Point3> copy;
    for (int v = 0; v < count; ++v) {
        if (!FinitePoint(vertices[v]))
            return;
        copy.push_back(vertices[v]);
    }
    AreaRecord& area = *areas[static_cast<std::size_t>(a)];
    area.vertices = copy;
    rebuildArea(area);
    if (HasFlag(kAreasMonitoring))
        for (std::size_t i = 0; i < sources.size(); ++i)
            notifySourceAreasChanged(static_cast<int>(i), areaMembership(sources[i]->x, sources[i]->y));
    redraw();
    repaint();
}

void PlaneComponent::ClearArea(int a) {
    if (!validArea(a))
        return;
    SetAreaVertices(a, nullptr, 0);
}

void PlaneComponent::ClearAreas() {
    for (int a = 0; a < GetNumAreas(); ++a)
        ClearArea(a);
}

void PlaneComponent::SetAreaName(int a, const zorvodsp::String& name) {
    if (!validArea(a))
        return;
    areas[static_cast<std::size_t>(a)]->name = name;
    redraw();
    repaint();
}

void PlaneComponent::SetAreaColour(int a, const juce::Colour& colour) {
    if (!validArea(a))
        return;
    areas[static_cast<std::size_t>(a)]->colour = colour;
    redraw();
    repaint();
}

void PlaneComponent::SetAreaVisible(int a, bool visible) {
    if (!validArea(a))
        return;
    areas[static_cast<std::size_t>(a)]->visible = visible ? 1 : 0;
    redraw();
    repaint();
}

void PlaneComponent::SetShowAreas(bool show) {
    setFlag(kShowAreas, show);
    notifyZoomChanged();
    redraw();
    repaint();
}

void PlaneComponent::SetAreasMonitoring(bool on) {
    setFlag(kAreasMonitoring, on);
    notifyZoomChanged();
    // Later messages come only with moves, area edits and layout changes, so the complete present
    // state is sent when monitoring starts.
    if (on)
        sendAllAreaMemberships();
}

// ---------------------------------------------------------------- snapshots

void PlaneComponent::StoreSnapshot(const zorvodsp::String& name) {
    // A snapshot is just the source positions in index order, without names, yaw or other
    // settings. It is therefore matched to sources by index when recalled.
    std::vector<zorvodsp::Point3> points;
    for (const auto& s : sources)
        points.push_back(s->Position());
    snapshots.Store(name, points);
}

void PlaneComponent::RecallSnapshot(const zorvodsp::String& name) {
    std::vector<zorvodsp::Point3> points;
    snapshots.Recall(points, name);
    // If the snapshot and the plane differ in size, only the indexes they share are used. Each
    // point passes through SetSourcePosition, so an active radius constraint alters the recalled
    // positions too.
    for (std::size_t i = 0; i < points.size() && i < sources.size(); ++i)
        SetSourcePosition(static_cast<int>(i), points[i], true);
    repaint();
}

void PlaneComponent::InterpolateSnapshots(const zorvodsp::String& first, const zorvodsp::String& second, float x) {
    // NaN would pass through the clamp below and spoil each interpolated point, so it is refused
    // first.
    if (std::isnan(x))
        return;
    std::vector<zorvodsp::Point3> points;
    snapshots.Interpolate(points, first, second, std::clamp(x, 0.0f, 1.0f));
    for (std::size_t i = 0; i < points.size() && i < sources.size(); ++i)
        SetSourcePosition(static_cast<int>(i), points[i], true);
    repaint();
}

void PlaneComponent::RemoveSnapshot(const zorvodsp::String& name) { snapshots.Remove(name); }
void PlaneComponent::ClearSnapshots() { snapshots.Clear(); }

bool PlaneComponent::WriteSnapshots(const zorvodsp::String& path, const zorvodsp::String& version, bool overwrite) {
    return snapshots.WriteFile(zorvodsp::File(path), version, overwrite);
}

bool PlaneComponent::ReadSnapshots(const zorvodsp::String& path) { return snapshots.ReadFile(zorvodsp::File(path)); }

void PlaneComponent::GetSnapshotNames(std::vector<zorvodsp::String>& names) { snapshots.GetNames(names); }

// ---------------------------------------------------------------- layout and zoom

void PlaneComponent::UpdateLayout() {
    const bool monitoring = HasFlag(kAreasMonitoring);
    for (std::size_t i = 0; i < sources.size(); ++i) {
        SourceRecord& s = *sources[i];
        SceneToScreen(s.Position(), s.screenX, s.screenY);
        if (monitoring)
            notifySourceAreasChanged(static_cast<int>(i), areaMembership(s.x, s.y));
    }
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        SpeakerRecord& s = *speakers[i];
        SceneToScreen(s.Position(), s.screenX, s.screenY);
        if (monitoring)
            notifySpeakerAreasChanged(static_cast<int>(i), areaMembership(s.x, s.y));
    }
    // The triangulation is made of screen points.
    triangulationStale = true;
    for (auto& area : areas) {
        rebuildArea(*area);
        if (monitoring)
            for (std::size_t i = 0; i < sources.size(); ++i)
                notifySourceAreasChanged(static_cast<int>(i), areaMembership(sources[i]->x, sources[i]->y));
    }
    SceneToScreen(GetListenerPosition(), listener.screenX, listener.screenY);
    if (monitoring)
        notifyListenerAreasChanged(areaMembership(listener.x, listener.y));
    for (auto& a : anchors)
        SceneToScreen(a.position, a.screenX, a.screenY);
}

void PlaneComponent::ToggleViewPoint() { SetViewPoint(zorvodsp::String(IsTopView() ? "front" : "top")); }

// Steps are factors, not sums: one unit multiplies the zoom by 2^0.15, about 1.11, and ten units
// by about 2.83. ZoomIn equals a delta of 1 and ZoomOut of -1, so one undoes the other unless a
// limit is hit.
void PlaneComponent::ZoomByWheel(float delta) { SetZoom(std::pow(2.0f, 0.15f * delta) * zoom, true); }
void PlaneComponent::ZoomIn() { SetZoom(std::pow(2.0f, 0.15f) * zoom, true); }
void PlaneComponent::ZoomOut() { SetZoom(std::pow(2.0f, -0.15f) * zoom, true); }

// Looks for the largest zoom at which the outermost visible source is still within the component.
// It tries steps of 0.01, upwards if the source is inside now and downwards if it is outside.
void PlaneComponent::AdjustZoom(bool repaintNow) {
    if (sources.empty())
        return;
    int chosen = -1;
    float largest = -1.0f;
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i]->visible)
            continue;
        // Uses the larger of |x| and |y| because the visible region is a rectangle: (3, 0) counts
        // as farther out than (2, 2.5). On a tie the later source wins.
        const float m = std::max(std::abs(sources[i]->x), std::abs(sources[i]->y));
        if (m >= largest) {
            largest = m;
            chosen = static_cast<int>(i);
        }
    }
    if (chosen < 0)
        chosen = 0;
    const SourceRecord& s = *sources[static_cast<std::size_t>(chosen)];
    const float W = static_cast<float>(getWidth()), H = static_cast<float>(getHeight());
    float sx = s.screenX, sy = s.screenY;
    // Fixes the scene point to follow. sx and sy are overwritten by each trial, and inside() reads
    // them by reference, so it judges the latest trial zoom.
    const zorvodsp::Point3 P = ScreenToScene(sx, sy);
    auto inside = [&]() { return sx >= 0.0f && sx <= W && sy >= 0.0f && sy <= H; };
    // The zoom is searched on the mapping alone and then set once: set at every step, each would
    // lay out, notify and redraw the plane, and a box that repaints on a change (autozoom runs
    // in paint) would repaint for ever.
    const float current = zoom;
    const auto tryZoom = [&](float z) {
        zoom = std::clamp(z, globalProportion + 0.01f, 100.0f);
        recomputeMapping();
        SceneToScreen(P, sx, sy);
    };
    float z = zoom;
    float found = zoom;
    if (inside()) {
        do {
            z += 0.01f;
            tryZoom(z);
        } while (inside() && z < 100.0f);
        // z is now one step past the last zoom that fitted, and a further step is taken off as a
        // margin. If the source leaves at 1.06, 1.05 still fitted and 1.04 is chosen. The limit of
        // 100 ends the search for a source that stays in view at any zoom.
        found = z - 0.02f;
    } else {
        while (!inside()) {
            z -= 0.01f;
            tryZoom(z);
            // tryZoom clamps the zoom it applies, so below that limit the picture stops changing
            // and a source still outside would keep the loop running for ever. This bound ends it.
            if (z <= 0.1f) {
                found = z - 0.02f;
                break;
            }
            // Here the first zoom that fits is taken without a margin, say 0.90. The next pass
            // then starts inside, leaves at 0.91 and finds 0.89; that is only 0.01 away, so the
            // threshold of 0.015 below drops it and the zoom does not flicker between two values.
            found = z;
        }
    }
    // Puts the real zoom and mapping back, so that SetZoom starts from the true state and not from
    // the last trial, and so that the search leaves no trace when no change is needed.
    zoom = current;
    recomputeMapping();
    // A change smaller than a step is the search's rounding: the zoom already fits (or can fit
    // no better, at a limit).
    if (std::abs(std::clamp(found, globalProportion + 0.01f, 100.0f) - current) >= 0.015f)
        SetZoom(found, false);
    if (repaintNow)
        repaint();
}

}  // namespace zorvogui
}  // namespace legacy
