// Editing the plane with the mouse, the wheel, the keyboard and the right-click menu. Every edit
// goes through the plane's own operations with notify true.
#include <algorithm>
#include <cmath>

#include "plane/ZorvoGuiPlaneComponent.h"

namespace legacy {
namespace zorvogui {

// Turns mouse, wheel, key and menu input into changes of the plane's sources, loudspeakers,
// listener, zoom and display flags. A left press settles what is grabbed: a loudspeaker, the
// listener, some sources, or a rubber band on empty ground. Later drags act on that choice and
// measure movement from lastMouse, which the press sets and each ordinary drag step advances, so a
// drag relies on a press having come first. The wheel and keys work on the same selection flags.
// The hit tests answer with an index, or -1 when nothing is hit or that kind of item is not
// editable.
int PlaneComponent::hitSource(float x, float y) const {
    if (!HasFlag(kSourcesEditable))
        return -1;
    const float size = static_cast<float>(GetSourceSize());
    for (std::size_t i = 0; i < sources.size(); ++i) {
        const SourceRecord& s = *sources[i];
        // The full size serves as the radius around the centre, and the comparison is strict: with
        // a size of 20, a press 19.9 pixels away hits and one 20 pixels away misses. Where sources
        // overlap, the lowest index wins.
        if (s.visible && std::hypot(s.screenX - x, s.screenY - y) < size)
            return static_cast<int>(i);
    }
    return -1;
}

// Works in screen pixels like hitSource, so the stored screenX and screenY must match the current
// view. Hidden loudspeakers cannot be picked, and of two in reach the one with the lower index is
// returned, even if the other is nearer.
int PlaneComponent::hitSpeaker(float x, float y) const {
    if (!HasFlag(kSpeakersEditable))
        return -1;
    const float size = static_cast<float>(GetSpeakerSize());
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        const SpeakerRecord& s = *speakers[i];
        if (s.visible && std::hypot(s.screenX - x, s.screenY - y) < size)
            return static_cast<int>(i);
    }
    return -1;
}

// Also drops a rubber band in progress. It tells no listener: mouseDown may call it more than once
// per press and sends a single selection notice at its end.
void PlaneComponent::deselectAllSources() {
    for (auto& s : sources)
        s->selected = false;
    rubberBandActive = false;
    rubberX = rubberY = rubberWidth = rubberHeight = 0.0f;
}

bool PlaneComponent::anySourceSelected() const {
    return std::any_of(sources.begin(), sources.end(), [](const auto& s) { return s->selected; });
}

int PlaneComponent::countSelectedSources() const {
    return static_cast<int>(std::count_if(sources.begin(), sources.end(), [](const auto& s) { return s->selected; }));
}

// Shifts the selected sources by the pointer's step since lastMouse, so a group keeps its shape.
// Only the two axes of the current view change: from (0.10, 0.20) to (0.15, 0.18) in the top view
// adds 0.05 to x, takes 0.02 from y and leaves z alone. The caller must update lastMouse
// afterwards, not before.
void PlaneComponent::moveSelectedSources(const zorvodsp::Point3& mouse) {
    const float dx = mouse.x - lastMouse[0];
    const float dy = IsTopView() ? mouse.y - lastMouse[1] : 0.0f;
    const float dz = IsTopView() ? 0.0f : mouse.z - lastMouse[2];
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (!sources[i]->selected)
            continue;
        const SourceRecord& s = *sources[i];
        SetSourcePosition(static_cast<int>(i), zorvodsp::Point3::Cartesian(s.x + dx, s.y + dy, s.z + dz), true);
    }
}

// Angle in radians swept around the origin since lastMouse, in the plane of the current view.
// Going from (1, 0) to (0, 1) in the top view gives a quarter turn, about 1.571. Crossing the
// negative x axis makes the difference jump by a full turn, which rotates a point to the same
// place. With neither view flag set there is no rotation.
float PlaneComponent::dragAngle(const zorvodsp::Point3& mouse) const {
    if (HasFlag(kTopView))
        return std::atan2(mouse.y, mouse.x) - std::atan2(lastMouse[1], lastMouse[0]);
    if (HasFlag(kFrontView))
        return std::atan2(mouse.z, mouse.x) - std::atan2(lastMouse[2], lastMouse[0]);
    return 0.0f;
}

void PlaneComponent::rotatePoint(zorvodsp::Point3& p, float angle) const {
    if (IsTopView()) {
        zorvodsp::Point2 q{p.x, p.y};
        q.Rotate(angle);
        p.x = q.x;
        p.y = q.y;
    } else {
        zorvodsp::RotateXZ(p, angle);
    }
}

// The angle is the step since the last drag event, not the total since the press, because it is
// applied to positions that earlier steps have already turned.
void PlaneComponent::rotateSources(float angle, bool selectedOnly) {
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (selectedOnly && !sources[i]->selected)
            continue;
        zorvodsp::Point3 p = sources[i]->Position();
        rotatePoint(p, angle);
        SetSourcePosition(static_cast<int>(i), p, true);
    }
}

// A negative onlySpeaker turns the whole set; an index from 0 up turns just that loudspeaker.
void PlaneComponent::rotateSpeakers(float angle, int onlySpeaker) {
    for (std::size_t i = 0; i < speakers.size(); ++i) {
        if (onlySpeaker >= 0 && static_cast<int>(i) != onlySpeaker)
            continue;
        zorvodsp::Point3 p = speakers[i]->Position();
        rotatePoint(p, angle);
        SetSpeakerPosition(static_cast<int>(i), p, true);
    }
}

// Handles a press in a fixed order: record the pointer, clear the old grab, test sources, then
// listener, then loudspeakers, and finally send the selection notices. Later tests override
// earlier ones, so where items overlap a loudspeaker beats the listener and the listener beats a
// source. A right press returns before any of this and leaves the selection as it was.
void PlaneComponent::mouseDown(const juce::MouseEvent& e) {
    if (!isEnabled())
        return;
    if (e.mods.isRightButtonDown()) {
        if (!HasFlag(kRightClickLock))
            showPopupMenu(BuildPopupMenu());
        return;
    }
    if (!e.mods.isLeftButtonDown())
        return;
    juce::PopupMenu::dismissAllActiveMenus();
    const float mx = e.position.x, my = e.position.y;
    mouseDownPoint[0] = mx;
    mouseDownPoint[1] = my;
    const zorvodsp::Point3 scene = ScreenToScene(mx, my);
    // Starting point for the first drag step. Without it, that step would be measured from
    // wherever the previous drag ended and the grabbed items would jump.
    lastMouse[0] = scene.x;
    lastMouse[1] = scene.y;
    lastMouse[2] = scene.z;
    notifyMouseDownChanged(true);
    notifyMousePositionChanged(scene);
    setFlag(kListenerGrabbed, false);
    const int previousSpeaker = selectedSpeaker;
    // The highlight of a selected loudspeaker is part of the cached layer, so giving up the
    // selection has to mark that layer for redrawing; a repaint alone would show the old
    // highlight.
    if (selectedSpeaker >= 0)
        redraw();
    selectedSpeaker = -1;

    const int source = hitSource(mx, my);
    if (source < 0) {
        deselectAllSources();
    } else {
        SourceRecord& s = *sources[static_cast<std::size_t>(source)];
        if (e.mods.isShiftDown()) {
            s.selected = !s.selected;
        } else {
            // Pressing a source that is already selected keeps the others selected, so a group can
            // be dragged by any of its members. Pressing an unselected one replaces the selection.
            if (anySourceSelected() && !s.selected)
                deselectAllSources();
            s.selected = true;
        }
        if (s.selected)
            setFlag(kListenerGrabbed, false);
    }
    const float point[2] = {mx, my};
    if (listener.HitTest(point)) {
        deselectAllSources();
        setFlag(kListenerGrabbed, true);
    }
    const int speaker = hitSpeaker(mx, my);
    if (speaker >= 0) {
        deselectAllSources();
        setFlag(kListenerGrabbed, false);
        selectedSpeaker = speaker;
        redraw();
    }
    // Compared only once the new choice is final, so pressing the same loudspeaker again sends
    // nothing. Going from loudspeaker 2 to 5 reports 5 as selected first and then 2 as deselected.
    if (selectedSpeaker != previousSpeaker) {
        if (selectedSpeaker >= 0)
            notifySpeakerSelectionChanged(selectedSpeaker, true);
        if (previousSpeaker >= 0)
            notifySpeakerSelectionChanged(previousSpeaker, false);
    }
    // Anything grabbed rules out the rubber band, since mouseDrag checks rubberBandActive first
    // and would otherwise select instead of move. The band starts only on empty ground with
    // sources editable.
    if (anySourceSelected() || HasFlag(kListenerGrabbed) || selectedSpeaker >= 0) {
        setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        rubberBandActive = false;
    } else if (HasFlag(kSourcesEditable)) {
        rubberX = rubberY = rubberWidth = rubberHeight = 0.0f;
        rubberBandActive = true;
        setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
    } else {
        setMouseCursor(juce::MouseCursor::NormalCursor);
        rubberBandActive = false;
    }
    notifySourcesSelectionChanged(selectionFlags());
    triggerAsyncUpdate();
    repaint();
}

// Either stretches the rubber band or moves what the press grabbed, never both in one call.
void PlaneComponent::mouseDrag(const juce::MouseEvent& e) {
    if (!isEnabled())
        return;
    if (rubberBandActive) {
        // Keeps the band inside the component when the pointer leaves it. The minimum and absolute
        // difference allow dragging in any direction: a press at (100, 100) dragged to (60, 150)
        // gives origin (60, 100), width 40 and height 50.
        const float mx = std::clamp(e.position.x, 0.0f, static_cast<float>(getWidth()));
        const float my = std::clamp(e.position.y, 0.0f, static_cast<float>(getHeight()));
        rubberX = std::min(mouseDownPoint[0], mx);
        rubberY = std::min(mouseDownPoint[1], my);
        rubberWidth = std::abs(mx - mouseDownPoint[0]);
        rubberHeight = std::abs(my - mouseDownPoint[1]);
        // The selection is rebuilt on each step, so a source drops out again when the band shrinks
        // past it. The right and bottom edges are exclusive, so a band of zero width or height
        // selects nothing.
        for (auto& s : sources)
            s->selected = rubberX <= s->screenX && s->screenX < rubberX + rubberWidth && rubberY <= s->screenY &&
                          s->screenY < rubberY + rubberHeight;
        notifySourcesSelectionChanged(selectionFlags());
    } else if (e.mods.isLeftButtonDown()) {
        const zorvodsp::Point3 mouse = ScreenToScene(e.position.x, e.position.y);
        if (HasFlag(kCircularConstraint)) {
            const float angle = dragAngle(mouse);
            const bool speakersEditable = HasFlag(kSpeakersEditable);
            // With sources locked and no loudspeaker picked, dragging anywhere turns the whole
            // loudspeaker set. A picked loudspeaker turns alone, and only after that are sources
            // considered: the selected ones, or all of them if none is selected.
            if (selectedSpeaker < 0 && speakersEditable && !HasFlag(kSourcesEditable)) {
                rotateSpeakers(angle, -1);
            } else if (selectedSpeaker >= 0 && speakersEditable) {
                rotateSpeakers(angle, selectedSpeaker);
            } else if (HasFlag(kSourcesEditable)) {
                rotateSources(angle, anySourceSelected());
            }
        } else {
            // A loudspeaker or the listener is placed at the pointer itself, while sources move by
            // the pointer's step. Holding shift or alt keeps the sources still.
            if (validSpeaker(selectedSpeaker) && HasFlag(kSpeakersEditable))
                SetSpeakerPosition(selectedSpeaker, mouse, true);
            else if (HasFlag(kListenerGrabbed) && listener.listenerEditable)
                SetListenerPosition(mouse, true);
            else if (anySourceSelected() && !e.mods.isShiftDown() && !e.mods.isAltDown())
                moveSelectedSources(mouse);
        }
        // Must follow the moves above, which measure against the old value. It is updated even
        // when shift or alt held the sources, so releasing the key mid-drag causes no jump.
        lastMouse[0] = mouse.x;
        lastMouse[1] = mouse.y;
        lastMouse[2] = mouse.z;
        notifyMousePositionChanged(mouse);
    } else {
        setMouseCursor(juce::MouseCursor::NormalCursor);
    }
    repaint();
}

void PlaneComponent::mouseUp(const juce::MouseEvent&) {
    // Cleared before the enabled check, so a plane disabled in the middle of a drag does not keep
    // a live band.
    rubberBandActive = false;
    if (!isEnabled())
        return;
    triggerAsyncUpdate();
    notifyMouseDownChanged(false);
    setMouseCursor(juce::MouseCursor::NormalCursor);
    repaint();
}

void PlaneComponent::mouseWheelMove(const juce::MouseEvent& e, const juce::MouseWheelDetails& wheel) {
    if (!isEnabled())
        return;
    const float delta = wheel.deltaY;
    // An infinite or NaN delta would pass into positions, angles and zoom; std::clamp does not
    // stop a NaN.
    if (!std::isfinite(delta))
        return;
    const bool ctrl = e.mods.isCtrlDown(), alt = e.mods.isAltDown(), shift = e.mods.isShiftDown();
    // Exponential, so equal turns up and down cancel: a delta of 1 gives about 1.11, a delta of -1
    // about 0.90, and their product is 1.
    const float factor = std::pow(2.0f, 0.15f * delta);
    // True when sources are editable and some are selected, or when neither holds. In the second
    // case the loops below find nothing to change, so a modifier that picks one of them makes the
    // wheel do nothing rather than zoom.
    if (HasFlag(kSourcesEditable) == anySourceSelected()) {
        if (ctrl && !alt && HasFlag(kShowAperture)) {
            // Degrees, kept from 10 to 180: a delta of 0.5 adds 10, so 175 ends at 180 and not
            // 185. With apertures hidden, ctrl does not lead here and the wheel goes on to the
            // shift or zoom case.
            for (int i = 0; i < GetNumSources(); ++i)
                if (sources[static_cast<std::size_t>(i)]->selected)
                    SetSourceAperture(i, std::clamp(GetSourceApertureDegrees(i) + 20.0f * delta, 10.0f, 180.0f), true);
        } else if (alt && !ctrl && HasFlag(kShowAperture)) {
            for (int i = 0; i < GetNumSources(); ++i)
                if (sources[static_cast<std::size_t>(i)]->selected)
                    SetSourceYaw(i, GetSourceYawDegrees(i) + 20.0f * delta, true);
        } else if (shift) {
            for (int i = 0; i < GetNumSources(); ++i)
                if (sources[static_cast<std::size_t>(i)]->selected) {
                    zorvodsp::Point3 p = sources[static_cast<std::size_t>(i)]->Position();
                    p.z += delta;
                    SetSourcePosition(i, p, true);
                }
        } else {
            SetZoom(factor * zoom, true);
        }
    } else if (HasFlag(kListenerGrabbed) && listener.listenerEditable && alt && !ctrl) {
        // The stored yaw is in radians and the setter takes degrees, hence the conversion before
        // adding up to 20 degrees per unit of delta.
        SetListenerYaw(listener.yaw * zorvodsp::kRadiansToDegrees + 20.0f * delta, true);
    } else {
        SetZoom(factor * zoom, true);
    }
}

void PlaneComponent::selectAllSources() {
    if (HasFlag(kSourcesEditable))
        for (auto& s : sources)
            if (s->visible)
                s->selected = true;
    notifySourcesSelectionChanged(selectionFlags());
    repaint();
}

// Steps a single selection on by one index and wraps round. With three sources, none selected
// leads to 0 and 2 leads back to 0. A selection of several sources is left alone, and the check
// for an empty list also keeps the modulo from dividing by zero.
void PlaneComponent::selectNextSource() {
    if (HasFlag(kSourcesEditable) && countSelectedSources() <= 1 && !sources.empty()) {
        int current = -1;
        for (std::size_t i = 0; i < sources.size(); ++i)
            if (sources[i]->selected)
                current = static_cast<int>(i);
        if (current >= 0)
            sources[static_cast<std::size_t>(current)]->selected = false;
        const int next = (current + 1) % GetNumSources();
        sources[static_cast<std::size_t>(next)]->selected = true;
    }
    notifySourcesSelectionChanged(selectionFlags());
    repaint();
}

// Returns true only for keys it acts on, so that JUCE can offer the others elsewhere. Layout
// shortcuts change nothing here; they are only passed to the listeners by number.
bool PlaneComponent::keyPressed(const juce::KeyPress& key) {
    juce::PopupMenu::dismissAllActiveMenus();
    if (IsShortcutKey(key, 0)) {
        notifyLayoutChanged(0);
    } else if (IsShortcutKey(key, 1)) {
        notifyLayoutChanged(1);
    } else if (IsShortcutKey(key, 2)) {
        notifyLayoutChanged(2);
    } else if (IsShortcutKey(key, 3)) {
        ZoomIn();
    } else if (IsShortcutKey(key, 4)) {
        ZoomOut();
    } else if (IsShortcutKey(key, 5)) {
        SetZoom(1.0f, true);
    } else if (IsShortcutKey(key, 6)) {
        SetShowAperture(!HasFlag(kShowAperture));
    } else if (IsShortcutKey(key, 7)) {
        SetShowSpeakers(!HasFlag(kShowSpeakers));
    } else if (IsShortcutKey(key, 8)) {
        SetShowListener(!GetShowListener());
    } else if (IsShortcutKey(key, 11)) {
        SetCircularConstraint(!HasFlag(kCircularConstraint));
    } else if (IsShortcutKey(key, 9)) {
        ToggleViewPoint();
    } else if (IsShortcutKey(key, 12)) {
        notifyLayoutChanged(12);
    } else if (IsShortcutKey(key, 10)) {
        selectAllSources();
    } else if (IsShortcutKey(key, 13)) {
        // Cycles through 0, 1 and 2. The remainder keeps the sign of a negative mode, so -3
        // becomes -2 and the addition below brings it to 1.
        gridMode = (gridMode + 1) % 3;
        if (gridMode < 0)
            gridMode += 3;
        notifyZoomChanged();
        // The grid belongs to the cached layer, so that layer must be marked before the repaint.
        redraw();
        repaint();
    } else if (key.getKeyCode() == juce::KeyPress::tabKey && !key.getModifiers().isAnyModifierKeyDown()) {
        selectNextSource();
    } else {
        return false;
    }
    return true;
}

// Ticks mirror the flags at the moment of building, so the menu is built anew for each right
// click. The item numbers must agree with the cases in HandleMenuCommand; their order on screen is
// free.
juce::PopupMenu PlaneComponent::BuildPopupMenu() {
    juce::PopupMenu menu;
    menu.addItem(1, "speakers editable", true, HasFlag(kSpeakersEditable));
    menu.addItem(2, "sources editable", true, HasFlag(kSourcesEditable));
    menu.addItem(3, "listener editable", true, GetListenerEditable());
    menu.addSeparator();
    menu.addItem(4, "show speakers", true, HasFlag(kShowSpeakers));
    menu.addItem(5, "show speaker label", true, HasFlag(kShowSpeakersLabel));
    menu.addItem(6, "show source label", true, HasFlag(kShowSourcesLabel));
    menu.addItem(11, "show source aperture", true, HasFlag(kShowAperture));
    menu.addItem(14, "show listener", true, GetShowListener());
    menu.addSeparator();
    menu.addItem(7, "constrains to circular", true, HasFlag(kCircularConstraint));
    menu.addSeparator();
    menu.addItem(8, "Top View (xy)", true, HasFlag(kTopView));
    menu.addItem(9, "Front View (xz)", true, HasFlag(kFrontView));
    menu.addSeparator();
    return menu;
}

void PlaneComponent::showPopupMenu(juce::PopupMenu menu) {
    // The menu is answered later, when the plane may already have been deleted. The safe pointer
    // then reads as null and the choice is dropped.
    juce::Component::SafePointer<PlaneComponent> self(this);
    menu.showMenuAsync(juce::PopupMenu::Options().withTargetComponent(this), [self](int result) {
        if (self != nullptr)
            self->HandleMenuCommand(result);
    });
}

// Each command flips the state as it is now, not as it was when the menu opened. It accepts more
// numbers than BuildPopupMenu lists, and ignores unknown ones, including the 0 that JUCE reports
// when a menu is dismissed without a choice.
void PlaneComponent::HandleMenuCommand(int command) {
    switch (command) {
        case 1: SetSpeakersEditable(!HasFlag(kSpeakersEditable)); break;
        case 2: SetSourcesEditable(!HasFlag(kSourcesEditable)); break;
        case 3: SetListenerEditable(!GetListenerEditable()); break;
        case 4: SetShowSpeakers(!HasFlag(kShowSpeakers)); break;
        case 5: SetShowSpeakersLabel(!HasFlag(kShowSpeakersLabel)); break;
        case 6: SetShowSourcesLabel(!HasFlag(kShowSourcesLabel)); break;
        case 7: SetCircularConstraint(!HasFlag(kCircularConstraint)); break;
        case 8: SetTopView(!HasFlag(kTopView)); break;
        case 9: SetFrontView(!HasFlag(kFrontView)); break;
        case 10: SetShowHeadphones(!GetShowHeadphones()); break;
        case 11: SetShowAperture(!HasFlag(kShowAperture)); break;
        case 12: SetShowBackgroundImage(!GetShowBackgroundImage()); break;
        case 13: SetShowRadius(!HasFlag(kShowSourceRadius)); break;
        case 14: SetShowListener(!GetShowListener()); break;
        case 15: SetShowShoebox(!GetShowShoebox()); break;
        case 17: SetShowSpeakersHull(!HasFlag(kShowSpeakersHull)); break;
        case 18: SetShowAngularDivisions(!showAngularDivisions); break;
        case 19: SetShowSpeakersRadius(!HasFlag(kShowSpeakersRadius)); break;
        case 20: SetShowSpeakersProjection(!HasFlag(kShowSpeakersProjection)); break;
        default: break;
    }
}

}  // namespace zorvogui
}  // namespace legacy
