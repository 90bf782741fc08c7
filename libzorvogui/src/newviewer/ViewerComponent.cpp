#include "newviewer/ViewerComponent.h"

#include <algorithm>
#include <cmath>

namespace viewer
{

ViewerComponent::ViewerComponent(Operating const& op, MultiViewerComponent* multi)
    : operating(op), multiViewer(multi), proportions(*this), grid(*this), axis(*this), legend(*this), ruler(*this),
      anchors(*this), sources(*this), stereoPairs(*this), speakers(*this), subwoofers(*this), hoaFields(*this),
      smartphones(*this), eigenmikes(*this), microphones(*this)
{
    // 0.7 shows as 100 %; set without telling anybody.
    proportions.SetZoomSilently(std::max(proportions.GetMargin() + 0.01f, 0.7f));
    proportions.updatePointWidth();
    addAndMakeVisible(background);
    addAndMakeVisible(grid);
    addAndMakeVisible(axis);
    addAndMakeVisible(legend);
    addChildComponent(ruler);
    // Later children are drawn above and receive the mouse first.
    for (juce::Component* layer : layersAboveDecorations())
        addAndMakeVisible(layer);
    setWantsKeyboardFocus(true);
    setBroughtToFrontOnMouseClick(true);
    setSize(600, 600);
}

ViewerComponent::~ViewerComponent() = default;

void ViewerComponent::paint(juce::Graphics&) {}

std::vector<juce::Component*> ViewerComponent::layersAboveDecorations()
{
    return {&anchors, &smartphones, &eigenmikes, &microphones, &hoaFields, &subwoofers, &speakers, &stereoPairs, &sources};
}

std::vector<zsp::OscInterface*> ViewerComponent::oscNodes()
{
    return {&proportions, &background, &grid,     &axis,      &legend,      &ruler,      &anchors,     &sources,
            &stereoPairs, &speakers,   &subwoofers, &hoaFields, &smartphones, &eigenmikes, &microphones};
}

void ViewerComponent::resized()
{
    juce::Rectangle<int> const area = getLocalBounds();
    for (juce::Component* layer : std::initializer_list<juce::Component*>{&background, &grid, &axis, &legend, &ruler})
        layer->setBounds(area);
    for (juce::Component* layer : layersAboveDecorations())
        layer->setBounds(area);
}

bool ViewerComponent::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    bool handled = false;
    for (zsp::OscInterface* node : oscNodes())
        handled = node->ProcessMessage(message, flag) || handled;
    return handled;
}

zsp::OscBundle ViewerComponent::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    for (zsp::OscInterface* node : const_cast<ViewerComponent*>(this)->oscNodes())
        b.AddFlattening(node->GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscDocumentation ViewerComponent::GetOscDocumentation(bool withCommonMessages) const
{
    zsp::OscDocumentation d;
    for (zsp::OscInterface* node : const_cast<ViewerComponent*>(this)->oscNodes())
        d.Add(node->GetOscDocumentation(false));
    if (withCommonMessages)
        d.Add(GetCommonMessagesDocumentation());
    return d;
}

double ViewerComponent::WorldDeltaAngle(zsp::Point3 const& a, zsp::Point3 const& b) const
{
    switch (proportions.GetViewPoint())
    {
    case ViewPoint::xy: return std::atan2(a.y, a.x) - std::atan2(b.y, b.x);
    case ViewPoint::xz:
    case ViewPoint::azimelev: return std::atan2(a.z, a.x) - std::atan2(b.z, b.x);
    case ViewPoint::yz: return std::atan2(a.z, a.y) - std::atan2(b.z, b.y);
    default: return 0.0;
    }
}

void ViewerComponent::AddViewerListener(ViewerComponentListener* listener)
{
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
    std::vector<ViewerComponentListener*> const current = viewerListeners;
    for (ViewerComponentListener* l : current)
        l->ViewerChanged(*this, message);
}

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
