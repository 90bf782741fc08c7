// The mapping between world positions (metres; x to the right, y to the front, z up) and the
// pixels of one view of the scene: view point, zoom, offset, the derived drawing sizes, the
// "/display" OSC node, the mouse-wheel zoom and the listeners that redraw when it changes.
// Everything runs on the JUCE message thread (Max's main thread).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "containers/ZspStringMap.h"
#include "geometry/ZspPoint3.h"
#include "newviewer/ViewerRegistry.h"
#include "osc/ZspOscInterface.h"

#include <vector>

namespace viewer
{

class ViewerComponent;

struct ViewPoint
{
    enum Type : int
    {
        xy = 0,        // top: x to the right, y up on the screen
        xz = 1,        // front: x to the right, z up
        yz = 2,        // side: y to the right, z up
        azimelev = 3,  // equirectangular: azimuth across, elevation up
    };

    static zsp::StringMap<Type> const& getTypeMap();
    // Throws "invalid viewpoint : " and the quoted name for a name not in the table.
    static Type GetType(zsp::String const& name);
};

class Proportions : private juce::ComponentListener, public zsp::OscInterface, private juce::MouseListener
{
public:
    // Told after every change of zoom, offset, view point or view size.
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void WorldScreenProportionChanged() = 0;
    };

    explicit Proportions(ViewerComponent& viewer);
    ~Proportions() override;
    Proportions(Proportions const&) = delete;
    Proportions& operator=(Proportions const&) = delete;

    // In the planar view points only the two shown coordinates of `world` are written; in the
    // equirectangular one the point's distance is kept (a point at the origin becomes a unit
    // vector). Nothing is written while the scale is not positive (a view too small for its
    // zoom), so a drag never produces an infinite, NaN or mirrored position.
    void ScreenToWorld(juce::Point<float> const& screen, zsp::Point3& world) const;
    void WorldToScreen(juce::Point<float>& screen, zsp::Point3 const& world) const;

    void updatePointWidth();
    // Clamped to [margin + 0.01, 100]; with notify the new percentage goes to the view's
    // listeners as "/display/zoom".
    void SetZoom(float newZoom, bool notify);
    // Zoom as users see it: 0.7 is 100 %.
    float GetZoomPercent() const noexcept { return zoom * 100.0f / 0.7f; }

    // For the view's constructor and commands, which change these directly and then tell the
    // listeners.
    void SetZoomSilently(float newZoom) noexcept { zoom = newZoom; }
    void SetViewPoint(ViewPoint::Type type) noexcept { viewPoint = type; }
    void SetOffset(zsp::Point3 const& newOffset) noexcept { offset = newOffset; }
    void notifyListeners();

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;

    // Adding a listener already present does nothing; removing takes its first occurrence.
    void AddListener(Listener* listener);
    void RemoveListener(Listener* listener);
    bool HasListener(Listener const* listener) const;

    float GetZoom() const noexcept { return zoom; }
    float GetMargin() const noexcept { return margin; }
    float GetPointWidthProportion() const noexcept { return pointWidthProportion; }
    zsp::Point3 const& GetOffset() const noexcept { return offset; }
    int GetPointWidth() const noexcept { return pointWidth; }
    int GetLabelWidth() const noexcept { return labelWidth; }
    float GetCentreX() const noexcept { return centreX; }
    float GetCentreY() const noexcept { return centreY; }
    float GetScale() const noexcept { return scale; }
    ViewPoint::Type GetViewPoint() const noexcept { return viewPoint; }
    bool IsZoomLocked() const noexcept { return zoomLocked; }

    void mouseWheelMove(juce::MouseEvent const& event, juce::MouseWheelDetails const& wheel) override;

private:
    void componentMovedOrResized(juce::Component& component, bool wasMoved, bool wasResized) override;

    ViewerComponent& viewer;
    float zoom = 1.0f;
    float pointWidthProportion = 0.02f;
    float margin = 0.1f;
    zsp::Point3 offset;
    int pointWidth = 0;
    int labelWidth = 0;
    float centreX = 0.0f;
    float centreY = 0.0f;
    float scale = 0.0f;
    ViewPoint::Type viewPoint = ViewPoint::xy;
    bool zoomLocked = false;
    Registry<Listener> listeners; // not owned, in order of addition
};

} // namespace viewer
