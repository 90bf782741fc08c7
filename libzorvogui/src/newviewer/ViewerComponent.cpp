/*
 * Stacks the layers of one view on top of each other, passes incoming OSC messages to them and
 * gathers their answers. The constructor fixes the stacking order and resized() gives the layers
 * the same bounds, so they share one coordinate system. A message travels down through
 * ProcessMessage, and GetCurrentStateAsOscBundle collects the matching messages in the other
 * direction. Changes leave by the notify methods, which call the registered listeners in the order
 * in which they were added.
 */
#include "newviewer/ViewerComponent.h"

#include "common/ZguiCommon.h"
#include "newviewer/ViewerMultiView.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

// The members are built in the order of their declaration in the class, not in the order of this
// list, and most of them get a reference to a view that is still under construction. The starting
// zoom is 0.7 unless the margin asks for more: a margin of 0.8 gives 0.81, so the zoom stays above
// the margin.
ViewerComponent::ViewerComponent(Operating const& op, MultiViewerComponent* multi)
    : operating(op), multiViewer(multi), proportions(*this), backgroundImage(*this), grid(*this), axis(*this),
      legend(*this), ruler(*this), elementMouse(*this), anchors(*this), listenerElement(*this), sources(*this), stereoPairs(*this),
      speakers(*this), subwoofers(*this), hoaFields(*this), smartphones(*this), eigenmikes(*this), microphones(*this),
      multis(*this), areas(*this), speakerHull(*this), lasso(*this), panelSettings(*this)
{
    // With true the lasso also hears the events of all nested children, so a press that lands on
    // an element reaches it too.
    addMouseListener(&lasso, true);
    // The elements made from now on hear the mouse after the lasso, as when each registered itself.
    elementMouse.Attach();
    // 0.7 shows as 100 %; set without telling anybody.
    proportions.SetZoomSilently(std::max(proportions.GetMargin() + 0.01f, 0.7f));
    proportions.updatePointWidth();
    // Bottom to top: later children are drawn above and receive the mouse first.
    addAndMakeVisible(background);
    addAndMakeVisible(backgroundImage);
    addAndMakeVisible(grid);
    addAndMakeVisible(axis);
    addAndMakeVisible(legend);
    // Added without being shown, so the ruler keeps its place in the stack until something makes
    // it visible.
    addChildComponent(ruler);
    for (juce::Component* layer : std::initializer_list<juce::Component*>{&anchors, &lasso, &areas, &smartphones,
                                                                          &eigenmikes, &microphones, &multis})
        addAndMakeVisible(layer);
    addChildComponent(speakerHull);
    for (juce::Component* layer : std::initializer_list<juce::Component*>{&hoaFields, &subwoofers, &speakers,
                                                                          &listenerElement, &stereoPairs, &sources})
        addAndMakeVisible(layer);
    // Only a view alone, or the first view of a multi view, has the settings panel and its gear.
    if (multiViewer == nullptr || &multiViewer->GetFirstView() == this)
    {
        // In the other views of a multi view the panel and the button are never added as children,
        // yet both still get bounds, and the panel still receives messages and adds to the state.
        settingsButton.setTooltip("settings");
        addChildComponent(panelSettings);
        addAndMakeVisible(settingsButton);
        // The button is a member of the view, so this lambda and the pointer it holds go away
        // together with the view.
        settingsButton.onClick = [this] { panelSettings.setVisible(!panelSettings.isVisible()); };
    }
    // mouseEnter depends on this: grabKeyboardFocus gives the focus to a component only if it
    // wants it.
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    // The size changes from 0 × 0 here, so JUCE calls resized() at once and the layers get their
    // first bounds.
    setSize(600, 600);
    zgui::RegisterAllCommandsForTarget(this);
}

// Members die in reverse order of declaration, so viewerListeners, declared last, goes first and
// speakerHull much later. Work that needs both has to be done in this body.
ViewerComponent::~ViewerComponent()
{
    // The hull leaves the listener list while the list still exists.
    speakerHull.setVisible(false);
}

void ViewerComponent::paint(juce::Graphics&) {}

void ViewerComponent::paintOverChildren(juce::Graphics& g)
{
    // The veil lies above all children. A quarter of white lifts a colour channel of 100 to about
    // 139 (0.75 × 100 + 0.25 × 255). isEnabled() is also false when a parent is disabled.
    if (!isEnabled())
    {
        g.setColour(juce::Colours::white.withAlpha(0.25f));
        g.fillRect(getLocalBounds());
    }
}

// The keyboard focus follows the pointer, so key commands reach the view under the mouse without a
// click.
void ViewerComponent::mouseEnter(juce::MouseEvent const&) { grabKeyboardFocus(); }

// Without the repaint the veil of paintOverChildren would not appear or vanish until something
// else redrew the view.
void ViewerComponent::enablementChanged() { repaint(); }

void ViewerComponent::resized()
{
    juce::Rectangle<int> const area = getLocalBounds();
    for (juce::Component* layer : std::initializer_list<juce::Component*>{
             &background, &backgroundImage, &axis, &grid, &legend, &ruler, &anchors, &areas, &lasso, &smartphones,
             &eigenmikes, &microphones, &multis, &speakerHull, &subwoofers, &hoaFields, &speakers, &listenerElement,
             &stereoPairs, &sources})
        layer->setBounds(area);
    settingsButton.setBounds(5, 5, 20, 20);
    // Wide views are capped: at 600 × 600 the width is min(590, 390) = 390 and the height min(540,
    // 100) = 100. In a tiny view the differences turn negative, and JUCE takes a negative width or
    // height as 0.
    panelSettings.setBounds(5, 30, std::min(getWidth() - 10, 390), std::min(getHeight() - 60, 100));
}

bool ViewerComponent::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    // Every child sees the message, in this order; one message may be handled by several.
    zsp::MessageFlag const none;
    bool handled = ProcessCommonMessage(message, flag);
    // The call stands to the left of ||, so it runs even when handled is already true. Swapping
    // the operands would let the first taker hide the message from the rest.
    handled = sources.ProcessMessage(message, flag) || handled;
    handled = stereoPairs.ProcessMessage(message, flag) || handled;
    handled = speakers.ProcessMessage(message, flag) || handled;
    handled = subwoofers.ProcessMessage(message, flag) || handled;
    handled = listenerElement.ProcessMessage(message, flag) || handled;
    // Children called with none get a default flag, so whatever the caller put into flag does not
    // reach them.
    handled = background.ProcessMessage(message, none) || handled;
    handled = proportions.ProcessMessage(message, flag) || handled;
    handled = axis.ProcessMessage(message, none) || handled;
    handled = grid.ProcessMessage(message, none) || handled;
    handled = legend.ProcessMessage(message, none) || handled;
    handled = hoaFields.ProcessMessage(message, flag) || handled;
    handled = anchors.ProcessMessage(message, flag) || handled;
    handled = backgroundImage.ProcessMessage(message, none) || handled;
    handled = smartphones.ProcessMessage(message, flag) || handled;
    handled = eigenmikes.ProcessMessage(message, flag) || handled;
    handled = microphones.ProcessMessage(message, flag) || handled;
    handled = multis.ProcessMessage(message, flag) || handled;
    handled = areas.ProcessMessage(message, flag) || handled;
    handled = speakerHull.ProcessMessage(message, none) || handled;
    handled = emphasis.ProcessMessage(message, none) || handled;
    handled = ruler.ProcessMessage(message, none) || handled;
    handled = panelSettings.ProcessMessage(message, none) || handled;
    // The view's own address, after all children.
    if (message.GetNumArguments() == 1 && message.GetArgument(0).GetType() == 's' && message.PatternMatches("/format"))
    {
        // Reached only with exactly one string argument; any other form leaves the format as it
        // was.
        coordinatesFormat = zsp::Coordinates::GetFormat(message.GetArgument(0).GetValueAsString());
        handled = true;
    }
    return handled;
}

zsp::OscBundle ViewerComponent::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    // AddFlattening puts the messages of each part directly into b, so a reader meets messages and
    // no nested bundles. Moving a node in these lists changes the order of the dump.
    for (zsp::OscInterface const* node : std::initializer_list<zsp::OscInterface const*>{
             &sources, &speakers, &stereoPairs, &subwoofers, &listenerElement, &multis, &microphones, &eigenmikes})
        b.AddFlattening(node->GetCurrentStateAsOscBundle());
    zsp::OscMessage format{zsp::OscAddressPattern("/format")};
    format.Add(zsp::Coordinates::GetFormatName(coordinatesFormat));
    b.Add(std::move(format));
    for (zsp::OscInterface const* node : std::initializer_list<zsp::OscInterface const*>{
             &background, &backgroundImage, &proportions, &axis, &grid, &legend, &emphasis, &ruler, &hoaFields,
             &anchors, &smartphones, &areas, &speakerHull, &panelSettings})
        b.AddFlattening(node->GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscDocumentation ViewerComponent::GetOscDocumentation(bool withCommonMessages) const
{
    // Collections without documentation of their own answer the base documentation, which is
    // the common vocabulary when asked; the merge keeps each entry once.
    zsp::OscDocumentation d;
    // A plain false asks for a child's own entries alone; the flag is passed on only where a child
    // may answer with the common vocabulary.
    d.Add(sources.GetOscDocumentation(false));
    d.Add(speakers.GetOscDocumentation(false));
    d.Add(stereoPairs.GetOscDocumentation(false));
    d.Add(subwoofers.GetOscDocumentation(withCommonMessages));
    d.Add(listenerElement.GetOscDocumentation(false));
    d.Add(multis.GetOscDocumentation(withCommonMessages));
    d.Add(microphones.GetOscDocumentation(withCommonMessages));
    d.Add(eigenmikes.GetOscDocumentation(withCommonMessages));
    d.Add(hoaFields.GetOscDocumentation(false));
    for (zsp::OscInterface const* node : std::initializer_list<zsp::OscInterface const*>{
             &background, &backgroundImage, &proportions, &axis, &grid, &legend, &emphasis, &ruler})
        d.Add(node->GetOscDocumentation(false));
    d.Add(anchors.GetOscDocumentation(withCommonMessages));
    d.Add(smartphones.GetOscDocumentation(withCommonMessages));
    d.Add(areas.GetOscDocumentation(false));
    d.Add(speakerHull.GetOscDocumentation(false));
    d.Add(panelSettings.GetOscDocumentation(withCommonMessages));
    return d;
}

double ViewerComponent::WorldDeltaAngle(zsp::Point3 const& a, zsp::Point3 const& b) const
{
    // Each atan2 lies between -π and π, so the difference can come close to 2π: with a at 170° and
    // b at -170° the result is 340°, not -20°. A point at the origin of the plane counts as angle
    // 0.
    switch (proportions.GetViewPoint())
    {
    // Counterclockwise from b to a is positive here: a = (0, 1) and b = (1, 0) give π/2 - 0.
    case ViewPoint::xy: return std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
    case ViewPoint::xz:
    case ViewPoint::azimelev: return std::atan2(a.z, a.x) - std::atan2(b.z, b.x);
    case ViewPoint::yz: return std::atan2(a.z, a.y) - std::atan2(b.z, b.y);
    default: return 0.0;
    }
}

void ViewerComponent::AddViewerListener(ViewerComponentListener* listener)
{
    // Refusing duplicates means that a listener is called once per change and that a single
    // removal is enough.
    if (listener != nullptr && std::find(viewerListeners.begin(), viewerListeners.end(), listener) == viewerListeners.end())
        viewerListeners.push_back(listener);
}

void ViewerComponent::RemoveViewerListener(ViewerComponentListener* listener)
{
    auto const it = std::find(viewerListeners.begin(), viewerListeners.end(), listener);
    if (it != viewerListeners.end())
        viewerListeners.erase(it);
}

void ViewerComponent::notifyViewerChanged(zsp::OscMessage const& message)
{
    // The loop runs over a copy, so a listener may add or remove listeners while it is called. One
    // removed during the round is still called in it and must live until the round ends; one added
    // hears from the next change on.
    std::vector<ViewerComponentListener*> const current = viewerListeners;
    for (ViewerComponentListener* l : current)
        l->ViewerChanged(*this, message);
}

// The bundle goes out whole through its own overload, which does nothing by default, so a listener
// that overrides only the message form hears nothing of it.
void ViewerComponent::notifyViewerChanged(zsp::OscBundle const& bundle)
{
    std::vector<ViewerComponentListener*> const current = viewerListeners;
    for (ViewerComponentListener* l : current)
        l->ViewerChanged(*this, bundle);
}

void ViewerComponent::notifyMiscChanged(zsp::OscMessage const& message)
{
    std::vector<ViewerComponentListener*> const current = viewerListeners;
    for (ViewerComponentListener* l : current)
        l->MiscChanged(*this, message);
}

void ViewerComponent::notifyMouseOrSelectionChanged(zsp::OscMessage const& message)
{
    std::vector<ViewerComponentListener*> const current = viewerListeners;
    for (ViewerComponentListener* l : current)
        l->MouseOrSelectionChanged(*this, message);
}

} // namespace viewer
