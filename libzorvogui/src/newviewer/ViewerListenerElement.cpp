#include "newviewer/ViewerListenerElement.h"

#include "newviewer/ViewerOscArguments.h"

namespace viewer
{

Listener::Listener(ViewerComponent& view) : ElementOnVortaViewer(view, listener, 1) {}

Listener::~Listener() = default;

bool Listener::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (!message.PatternStartsWith(rootPattern.ToString()))
        return false;
    bool const handled = ElementOnVortaViewer::ProcessMessage(message, flag);
    if (message.PatternEndsWith("/visible") && args::IsBoolean(message) &&
        message.PatternMatches("/listener/headphones/visible"))
    {
        headphonesVisible = args::GetBoolean(message);
        repaint();
        return true;
    }
    return handled;
}

zsp::OscBundle Listener::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b = ElementOnVortaViewer::GetCurrentStateAsOscBundle();
    zsp::OscMessage m{zsp::OscAddressPattern("/listener/headphones/visible")};
    m.Add(headphonesVisible);
    b.Add(std::move(m));
    return b;
}

zsp::OscDocumentation Listener::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/visible"), "b", "set the visibility of the listener", "");
    d.Add(zsp::OscAddressPattern("/editable"), "b", "set the listener editable", "");
    d.Add(zsp::OscAddressPattern("/headphones/visible"), "b", "set the visibility of the headphones", "");
    d.Add(zsp::OscAddressPattern("/orientation"), "[quaternion]", "set the orientation of the listener", "");
    d.Add(zsp::OscAddressPattern("/proportion"), "n", "set the display proportion of the listener", "");
    d.Add(zsp::OscAddressPattern("/select"), "b", "select/unselect the listener", "");
    d.Add(zsp::OscAddressPattern("/aed"), "[number][number][number]",
          "set the listener position (azimuth/elevation/distance)", "");
    return d.WithPatternPrepended("/listener");
}

} // namespace viewer
