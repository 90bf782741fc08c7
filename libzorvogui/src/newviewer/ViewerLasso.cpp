/*
 * Turns the view's mouse events into selection changes on its elements and into reports. A press
 * hit-tests kind after kind, then clears the kinds that lose by priority; if nothing is selected
 * at the end, it raises the lassoing flag. That flag lets drags recompute the band from the stored
 * anchor and lets paint draw it, until a release clears it. The selection itself lives in the
 * elements, so every step reads it back from them. Positions are converted to the view's
 * coordinates first, because an event may come from a child component.
 */
#include "newviewer/ViewerLasso.h"

#include "newviewer/ViewerComponent.h"

namespace viewer
{

namespace
{

void lassoDeselectAll(CollectionBase& collection)
{
    for (unsigned long i = 0; i < collection.GetNumElements(); ++i)
        collection.GetElement(i).Select(false);
}

bool lassoAnySelected(CollectionBase const& collection)
{
    for (unsigned long i = 0; i < collection.GetNumElements(); ++i)
        if (collection.GetElement(i).IsSelected())
            return true;
    return false;
}

// Compares addresses, not values. A hit is found among the child components, so this confirms that
// it is also one of the collection's elements before it is acted on.
bool lassoHolds(CollectionBase const& collection, ElementOnVortaViewer const* element)
{
    for (unsigned long i = 0; i < collection.GetNumElements(); ++i)
        if (&collection.GetElement(i) == element)
            return true;
    return false;
}

// The frontmost child of class T whose icon is under the position.
template <typename T>
T* lassoHit(CollectionOfElements<T>& collection, juce::Point<float> position)
{
    // JUCE keeps children from back to front, so counting down finds the topmost one first. The
    // cast skips children of other classes.
    for (int i = collection.getNumChildComponents(); --i >= 0;)
        if (auto* element = dynamic_cast<T*>(collection.getChildComponent(i)); element != nullptr &&
                                                                               element->MouseCanSelect(position))
            return element;
    return nullptr;
}

// The rubber band's rule: editable, unmuted and visible elements whose centre lies in the
// rectangle (left and top edges in, right and bottom edges out).
void lassoSelectInside(ElementOnVortaViewer& e, juce::Rectangle<float> const& r)
{
    juce::Point<float> const p = e.GetScreenPosition();
    bool const inside = e.IsEditable() && !e.IsMuted() && e.isVisible() && r.getX() <= p.x &&
                        p.x < r.getX() + r.getWidth() && r.getY() <= p.y && p.y < r.getY() + r.getHeight();
    // Also called with false, so an element that the band no longer covers is deselected. With a
    // left edge of 300 and a width of 60, a centre at 300 is in and one at 360 is out; an empty
    // band selects nothing.
    e.Select(inside);
}

} // namespace

// With both flags false, JUCE's hit test passes over this component and its children, so clicks
// reach what lies beneath.
Lasso::Lasso(ViewerComponent& v) : viewer(v) { setInterceptsMouseClicks(false, false); }

Lasso::~Lasso() = default;

template <typename T>
Lasso::MouseDownActivity Lasso::handleMouseDown(CollectionOfElements<T>& collection, juce::Point<float> position,
                                                bool toggle)
{
    T* const hit = lassoHit(collection, position);
    if (hit == nullptr || !lassoHolds(collection, hit))
        return NoneHit;
    // Read before any change, because the result tells the state before the click. With toggle,
    // WasSelected therefore means that the element is now deselected.
    bool const was = hit->IsSelected();
    if (toggle)
    {
        hit->Select(!was);
        return was ? WasSelected : NewlySelected;
    }
    // A plain click on a selected element leaves the rest of its kind selected, so a group
    // survives it.
    if (was)
        return WasSelected;
    if (lassoAnySelected(collection))
        lassoDeselectAll(collection);
    hit->Select(true);
    return NewlySelected;
}

template <typename T>
void Lasso::handleDoubleClick(CollectionOfElements<T>& collection, juce::Point<float> position)
{
    T* const hit = lassoHit(collection, position);
    if (hit == nullptr || !lassoHolds(collection, hit))
        return;
    // Appends to the element's own address, giving for example "/source/1/doubleclick true".
    zsp::OscMessage m{zsp::OscAddressPattern(hit->GetRootPattern().ToString() + zsp::String("/doubleclick"))};
    m.Add(true);
    viewer.notifyMouseOrSelectionChanged(m);
}

void Lasso::reportMouse(char const* what, juce::MouseEvent const& e)
{
    zsp::Point3 world;
    viewer.GetProportions().ScreenToWorld(e.getEventRelativeTo(&viewer).position, world);
    world += zsp::Point3(0.0, 0.0, 0.0); // −0 on the view's axes is reported as 0
    viewer.notifyMouseOrSelectionChanged(
        world.CreateOscMessage(viewer.GetCoordinatesFormat(), zsp::String("/mouse/") + zsp::String(what)));
}

void Lasso::mouseDown(juce::MouseEvent const& e)
{
    if (!isEnabled() || !e.mods.isLeftButtonDown())
        return;
    // A mouse callback: failures are posted by the view, never thrown into JUCE's dispatch.
    viewer.RunGuarded([&] {
        juce::PopupMenu::dismissAllActiveMenus();
        juce::Point<float> const position = e.getEventRelativeTo(&viewer).position;
        // The fixed corner of a band that may start with this press; updateLassoSelection measures
        // from it.
        anchor = position;
        // Reported before any selection changes, so listeners get the press ahead of the select
        // messages it causes.
        reportMouse("down", e);
        bool const toggle = e.mods.isShiftDown();

        Sources& sources = viewer.GetSources();
        StereoPairs& stereos = viewer.GetStereoPairs();
        // Stereo pairs go first and sources second, so a source wins where both lie under a plain
        // click: the pair is selected and clears the sources, then the source counts as newly
        // selected and clears the pairs.
        MouseDownActivity const a = handleMouseDown(stereos, position, toggle);
        if (a == NewlySelected && !toggle)
            lassoDeselectAll(sources);
        MouseDownActivity const b = handleMouseDown(sources, position, toggle);
        if (b == NewlySelected && !toggle)
            lassoDeselectAll(stereos);
        // Holds with shift too: shift-clicking a loudspeaker away from both kinds still deselects
        // all sources and stereo pairs.
        if (a == NoneHit && b == NoneHit)
        {
            lassoDeselectAll(sources);
            lassoDeselectAll(stereos);
        }

        // Each remaining kind is handled by itself, and a miss clears that kind even with shift.
        // Several kinds may be selected until the priorities below are applied.
        if (handleMouseDown(viewer.GetSpeakers(), position, toggle) == NoneHit)
            lassoDeselectAll(viewer.GetSpeakers());
        if (handleMouseDown(viewer.GetSubwoofers(), position, toggle) == NoneHit)
            lassoDeselectAll(viewer.GetSubwoofers());
        if (handleMouseDown(viewer.GetEigenmikes(), position, toggle) == NoneHit)
            lassoDeselectAll(viewer.GetEigenmikes());
        if (handleMouseDown(viewer.GetHoaFields(), position, toggle) == NoneHit)
            lassoDeselectAll(viewer.GetHoaFields());
        if (handleMouseDown(viewer.GetMicrophones(), position, toggle) == NoneHit)
            lassoDeselectAll(viewer.GetMicrophones());
        if (handleMouseDown(viewer.GetSmartphones(), position, toggle) == NoneHit)
            lassoDeselectAll(viewer.GetSmartphones());

        // Priorities: sources and stereo pairs over loudspeakers over the third group.
        CollectionBase* const third[] = {&viewer.GetSmartphones(), &viewer.GetEigenmikes(), &viewer.GetMicrophones(),
                                         &viewer.GetHoaFields()};
        // Asks what is selected, not what was hit: shift-deselecting one of two selected sources
        // still clears the devices.
        if (lassoAnySelected(sources) || lassoAnySelected(stereos))
        {
            lassoDeselectAll(viewer.GetSubwoofers());
            lassoDeselectAll(viewer.GetSpeakers());
            for (CollectionBase* c : third)
                lassoDeselectAll(*c);
        }
        // Subwoofers give way here but clear nothing themselves, so a subwoofer and a microphone
        // under the same click can both stay selected.
        if (lassoAnySelected(viewer.GetSpeakers()))
        {
            lassoDeselectAll(viewer.GetSubwoofers());
            for (CollectionBase* c : third)
                lassoDeselectAll(*c);
        }

        Listener& listener = viewer.GetListener();
        // The listener follows the hit test alone: shift does not toggle it, and no other kind
        // clears it.
        listener.Select(listener.MouseCanSelect(position));

        bool anything = listener.IsSelected();
        for (CollectionBase* c : std::initializer_list<CollectionBase*>{
                 &sources, &stereos, &viewer.GetSpeakers(), &viewer.GetSubwoofers(), &viewer.GetEigenmikes(),
                 &viewer.GetHoaFields(), &viewer.GetMicrophones(), &viewer.GetSmartphones()})
            anything = anything || lassoAnySelected(*c);
        // Judged by the remaining selection, so shift-clicking the only selected source also
        // starts a band.
        if (!anything)
        {
            if (!lassoing)
            {
                // Drops the previous band's rectangle, which would otherwise be painted until the
                // first drag.
                lassoRect = {};
                lassoing = true;
                setMouseCursor(juce::MouseCursor::UpDownLeftRightResizeCursor);
            }
        }
        else
            setMouseCursor(juce::MouseCursor::DraggingHandCursor);
        repaint();
    });
}

void Lasso::updateLassoSelection(juce::MouseEvent const& e)
{
    juce::Point<float> const p = e.getEventRelativeTo(&viewer).position;
    // Limits the moving corner to this component's size, so its bounds must match the view's. In a
    // 600 × 600 view with the anchor at (304, 304), a drag to (900, -50) becomes (600, 0) and
    // gives x 304, y 0, width 296, height 304.
    float const x = juce::jlimit(0.0f, static_cast<float>(getWidth()), p.x);
    float const y = juce::jlimit(0.0f, static_cast<float>(getHeight()), p.y);
    lassoRect = {std::min(anchor.x, x), std::min(anchor.y, y), std::abs(x - anchor.x), std::abs(y - anchor.y)};
    for (CollectionBase* c : std::initializer_list<CollectionBase*>{&viewer.GetSources(), &viewer.GetSpeakers(),
                                                                    &viewer.GetStereoPairs(), &viewer.GetSubwoofers()})
        for (unsigned long i = 0; i < c->GetNumElements(); ++i)
            lassoSelectInside(c->GetElement(i), lassoRect);
    lassoSelectInside(viewer.GetListener(), lassoRect);
    // HOA fields are in neither list, so a band leaves their selection as it is.
    for (CollectionBase* c : std::initializer_list<CollectionBase*>{&viewer.GetEigenmikes(), &viewer.GetMicrophones(),
                                                                    &viewer.GetSmartphones()})
        for (unsigned long i = 0; i < c->GetNumElements(); ++i)
            lassoSelectInside(c->GetElement(i), lassoRect);
}

void Lasso::mouseDrag(juce::MouseEvent const& e)
{
    // Without a band, a drag neither selects nor reports anything here.
    if (!isEnabled() || !lassoing)
        return;
    viewer.RunGuarded([&] {
        updateLassoSelection(e);
        reportMouse("drag", e);
        repaint();
    });
}

void Lasso::mouseUp(juce::MouseEvent const& e)
{
    if (!isEnabled())
        return;
    viewer.RunGuarded([&] {
        // The selection stays as the last drag left it; the release position is only reported.
        lassoing = false;
        setMouseCursor(juce::MouseCursor::NormalCursor);
        reportMouse("up", e);
        repaint();
    });
}

void Lasso::mouseDoubleClick(juce::MouseEvent const& e)
{
    if (!isEnabled())
        return;
    viewer.RunGuarded([&] {
        juce::Point<float> const position = e.getEventRelativeTo(&viewer).position;
        reportMouse("doubleclick", e);
        // No priorities apply: each kind reports its own frontmost hit, in this order.
        handleDoubleClick(viewer.GetSources(), position);
        handleDoubleClick(viewer.GetSpeakers(), position);
        handleDoubleClick(viewer.GetStereoPairs(), position);
        handleDoubleClick(viewer.GetSubwoofers(), position);
        handleDoubleClick(viewer.GetEigenmikes(), position);
        handleDoubleClick(viewer.GetMicrophones(), position);
        handleDoubleClick(viewer.GetSmartphones(), position);
        handleDoubleClick(viewer.GetHoaFields(), position);
        // Relies on the selection state left by the preceding press instead of a new hit test.
        if (viewer.GetListener().IsSelected())
        {
            zsp::OscMessage m{zsp::OscAddressPattern("/listener/doubleclick")};
            m.Add(true);
            viewer.notifyMouseOrSelectionChanged(m);
        }
    });
}

void Lasso::paint(juce::Graphics& g)
{
    // The rectangle keeps its last value after a release, so the flag alone hides it.
    if (!lassoing)
        return;
    g.setColour(juce::Colours::white.withAlpha(0.75f));
    g.drawRect(lassoRect, 1.0f);
    g.setColour(juce::Colours::white.withAlpha(0.15f));
    g.fillRect(lassoRect);
}

} // namespace viewer
