// Base of every element drawn at a room position in a view of the scene: position and its
// screen mirror, orientation and how it follows moves, colour, size proportion, selection, mute
// and editability, the element's OSC vocabulary and state under its root address, and mouse
// dragging in every view point. Kinds add only their drawing and their own messages.
// JUCE message thread only.
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspStringMap.h"
#include "geometry/ZspPoint3.h"
#include "geometry/ZspQuaternion.h"
#include "newviewer/ViewerElementLabel.h"
#include "newviewer/ViewerProportions.h"
#include "osc/ZspOscAddress.h"

#include <memory>

namespace viewer
{

class ElementOnVortaViewer : public zgui::ComponentWithOscInterface, private Proportions::Listener
{
public:
    enum Type : int
    {
        source = 0,
        speaker = 1,
        subwoofer = 2,
        listener = 3,
        anchor = 4,
        eigenmike = 5,
        microphone = 6,
        multiVertex = 7,
        phone = 8,
        ruler = 9,
        stereo = 10,
        hoa = 11,
    };

    enum OrientationMode : int
    {
        toOrigin = 0,
        fixedYaw = 1,
        lookAt = 2,
    };

    // parentIndex only names a multi-point element's vertex ("/multi/<parent>/channel/<index>").
    ElementOnVortaViewer(ViewerComponent& viewer, Type const& type, unsigned int index, unsigned int parentIndex = 1);
    ~ElementOnVortaViewer() override;

    // ---- what every kind shares, by kind ----
    static float GetDefaultProportion(Type type);
    static bool HasOrientation(Type type);
    static bool HasMute(Type type);
    static bool IsEditableAtCreation(Type type);
    static bool HasLabel(Type type);
    static bool HasVumeter(Type type);

    // ---- setters; notify reports the change to the view's listeners ----
    // Changes below 0.001 on every axis are skipped unless forced.
    void SetPosition(zsp::Point3 const& p, bool notify, bool force);
    void SetOrientation(zsp::Quaternion const& q, bool notify, bool force);
    void SetLookAt(zsp::Point3 const& p, bool notify);
    void SetColor(juce::Colour const& c, bool notify);
    void SetMute(bool m, bool notify);
    virtual void SetEditable(bool e);
    void Select(bool s);
    void SetOrientationMode(OrientationMode mode) noexcept { orientationMode = mode; }
    // Without a message or a notification (the view's keyboard toggles); repaints on a change.
    void SetCircularConstraint(bool on);
    void SetEditableSilently(bool on);

    virtual bool MouseCanSelect(juce::Point<float> const& p) const;
    unsigned int GetIndexForMaxMsp() const noexcept { return index; }
    juce::String GetTextFromPosition(zsp::Point3 const& p) const;
    // The icon's side in pixels: view width × proportion (rounded) × zoom (× 0.5 in the
    // equirectangular view point), limited to 10 … 1000 and truncated.
    int GetIconSize() const;

    static zsp::StringMap<OrientationMode> const& getOrientationModeMap();
    // Throws "invalid orientation mode : " and the quoted keyword.
    static OrientationMode GetOrientationMode(zsp::String const& keyword);

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

    void resized() override;
    void mouseDown(juce::MouseEvent const& e) override;
    void mouseMove(juce::MouseEvent const& e) override;
    void mouseDrag(juce::MouseEvent const& e) override;
    void mouseUp(juce::MouseEvent const& e) override;

    Type GetType() const noexcept { return type; }
    ViewerComponent& GetViewer() const noexcept { return viewer; }
    // Null for kinds without them.
    LabelForElementOnVortaViewer* GetLabel() const noexcept { return label.get(); }
    VumeterForElementOnVortaViewer* GetVumeter() const noexcept { return vumeter.get(); }
    zsp::OscAddress const& GetRootPattern() const noexcept { return rootPattern; }
    zsp::Point3 const& GetPosition() const noexcept { return position; }
    zsp::Quaternion const& GetOrientation() const noexcept { return orientation; }
    OrientationMode GetOrientationMode() const noexcept { return orientationMode; }
    zsp::Point3 const& GetLookAt() const noexcept { return lookAtPoint; }
    juce::Colour const& GetColor() const noexcept { return color; }
    float GetProportion() const noexcept { return proportion; }
    juce::Point<float> const& GetScreenPosition() const noexcept { return screenPosition; }
    float GetMouseDistance() const noexcept { return mouseDistance; }
    bool IsSelected() const noexcept { return selected; }
    bool IsEditable() const noexcept { return editable; }
    bool IsMuted() const noexcept { return mute; }
    bool IsDragging() const noexcept { return dragging; }
    bool IsCircularConstraint() const noexcept { return circularConstraint; }
    bool AreCoordinatesVisible() const noexcept { return coordinatesVisible; }

protected:
    void WorldScreenProportionChanged() override;
    // Hooks called after the field changed; nothing here.
    virtual void updateRootOscPattern() {}
    virtual void colorChanged() {}
    virtual void editabilityChanged() {}
    virtual void muteChanged() {}
    virtual void updatePositionHistory(zsp::Point3 const&) {}

    zsp::OscAddress createRootPattern() const;
    void sendDragNotification();
    void translate(juce::MouseEvent const& e, bool notify);
    zsp::OscMessage positionMessage() const;
    zsp::OscMessage orientationMessage() const;
    void refuseWithoutOrientation(char const* what) const;

    ViewerComponent& viewer;
    Type const type;
    unsigned int const index;
    zsp::OscAddress rootPattern;
    zsp::OscAddress dragPattern;
    zsp::OscAddress selectPattern;
    juce::Colour color{0x00000000};
    bool mute = false;
    bool dragging = false;
    bool editable;
    zsp::Point3 position;
    zsp::Quaternion orientation{0.0, 0.0, 0.0, 1.0};
    OrientationMode orientationMode = toOrigin;
    zsp::Point3 lookAtPoint;
    float proportion;
    bool coordinatesVisible = true;
    juce::Point<float> screenPosition;
    bool selected = false;
    bool circularConstraint = false;
    juce::Point<float> lastMousePosition;
    float mouseDistance = -1.0f;
    std::unique_ptr<LabelForElementOnVortaViewer> label;     // destroyed after the meter
    std::unique_ptr<VumeterForElementOnVortaViewer> vumeter;
};

} // namespace viewer
