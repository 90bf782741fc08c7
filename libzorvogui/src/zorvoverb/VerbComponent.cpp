/*
 * Joins the filter, viewer and delay pages into one OSC endpoint. An incoming message is offered
 * to the common handler and then to the pages, and a flag collects whether one of them took it.
 * Edits travel the other way: they arrive through NotifyVerbChanged or ViewerChanged and go out to
 * the registered listeners. Saved state and parameter dumps are joined in the fixed order filters,
 * viewer, delays. The viewer's part gains the prefix "/viewer" in the saved state and loses it on
 * the way in, so a saved state can be played back through ProcessMessage.
 */
#include "zorvoverb/VerbComponent.h"

#include "osc/ZspCommonPatterns.h"
#include "osc/ZspOscRefusalReason.h"

#include <optional>

namespace verb
{

VerbComponent::VerbComponent()
{
    addAndMakeVisible(tabs);
    tabs.setTabBarDepth(25);
    tabs.setCurrentTabIndex(-1, true);
    tabs.setLookAndFeel(&tabLook);
    tabs.clearTabs();
    // The false leaves ownership with this object: the pages are members, so the tab control must
    // not delete them. No tab is selected at this point, so JUCE selects the first one added.
    tabs.addTab("Filters", juce::Colours::lightgrey, &filters, false);
    tabs.addTab("Viewer", juce::Colours::lightgrey, &viewer, false);
    tabs.addTab("Delays", juce::Colours::lightgrey, &delays, false);
    viewer.AddListener(this);
    setSize(800, 500);
}

VerbComponent::~VerbComponent()
{
    // Members are destroyed in reverse order of declaration, so the pages and tabLook go before
    // tabs does. Detaching both here keeps the tab control from pointing at objects that are
    // already gone.
    tabs.clearTabs();
    tabs.setLookAndFeel(nullptr);
}

void VerbComponent::AddListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    for (Listener* l : listeners)
        if (l == listener)
            return;
    listeners.PushBack(listener);
}

void VerbComponent::RemoveListener(Listener* listener)
{
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        if (listeners[i] == listener)
        {
            // AddListener admits a pointer at most once, so the first match is the sole one, and i
            // is not used after the removal.
            listeners.Remove(i);
            return;
        }
}

void VerbComponent::NotifyVerbChanged(zsp::OscMessage const& message)
{
    // A copy: a listener may unregister itself while it is called.
    zsp::Vector<Listener*> const current = listeners;
    // A listener that another one unregisters during this round is still in the copy and still
    // called, so it must live until the round ends. One added meanwhile hears from the next change
    // on.
    for (Listener* l : current)
        l->VerbChanged(*this, message);
}

void VerbComponent::NotifyVerbChanged(zsp::OscBundle const& bundle)
{
    zsp::Vector<Listener*> const current = listeners;
    for (Listener* l : current)
        l->VerbChanged(*this, bundle);
}

void VerbComponent::ViewerChanged(viewer::ViewerComponent&, zsp::OscMessage const& message)
{
    // Edits leave without the "/viewer" prefix that the saved state carries: a source change goes
    // out as "/source/...".
    NotifyVerbChanged(message);
}

void VerbComponent::ViewerChanged(viewer::ViewerComponent&, zsp::OscBundle const& bundle) { NotifyVerbChanged(bundle); }

void VerbComponent::paint(juce::Graphics& g) { paintDefaultBackground(g); }

// The tabs start 2 pixels down and keep the full height: 800 by 500 gives the bounds 0, 2, 800,
// 500.
void VerbComponent::resized() { tabs.setBounds(0, 2, getWidth(), getHeight()); }

void VerbComponent::disableTooltipWindow()
{
    // The window is a shared resource, so this silences it for its other holders too.
    tooltipWindow->setEnabled(false);
    tooltipWindow->setVisible(false);
    tooltipWindow->setMillisecondsBeforeTipAppears(1000000000);
}

bool VerbComponent::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    noteRefusalReason(std::string_view()); // an earlier message's reason is not this one's
    // No branch below returns early: a message that one part took is still offered to the others.
    // Filters and delays share first address parts, as in "/early/filter/..." and "/early/min", so
    // both get the whole message.
    bool taken = ProcessCommonMessage(message, flag);
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // Trimming "/viewer" alone would leave no address, so at least two parts are required.
    bool const toViewer = pattern.StartsWith(zsp::CommonPatterns::viewer()) && pattern.GetNumPatterns() >= 2;
    // Outlives the viewer's call because the refusal reason below must use the address as the
    // viewer saw it, "/layout" for "/viewer/layout".
    std::optional<zsp::OscMessage> viewerMessage;
    if (toViewer)
        viewerMessage.emplace(message.WithFirstPatternsTrimmed(1));
    if (toViewer && viewer.ProcessMessage(*viewerMessage, flag))
        taken = true;
    bool const scene = pattern.StartsWith(zsp::CommonPatterns::source()) ||
                       pattern.StartsWith(zsp::CommonPatterns::speaker()) ||
                       pattern.StartsWith(zsp::CommonPatterns::speakers()) ||
                       pattern.StartsWith(zsp::CommonPatterns::listener());
    if (scene && viewer.ProcessMessage(message, flag))
        taken = true;
    if (filters.ProcessMessage(message, flag))
        taken = true;
    if (delays.ProcessMessage(message, flag))
        taken = true;
    // A message for the viewer that nothing took is refused for the viewer's reason: its
    // addresses and argument shapes are the viewer's (this object's documentation and state
    // name the scene only under "/viewer").
    if (!taken && (toViewer || scene))
        noteRefusalReason(zsp::RefusalReason(toViewer ? *viewerMessage : message, viewer.GetOscDocumentation(true),
                                             viewer.GetCurrentStateAsOscBundle()));
    return taken;
}

zsp::OscBundle VerbComponent::Bang() const
{
    zsp::OscBundle b;
    b.AddFlattening(filters.Bang());
    // Not prefixed here, unlike in GetCurrentStateAsOscBundle.
    b.AddFlattening(viewer.Bang());
    b.AddFlattening(delays.GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscBundle VerbComponent::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    b.AddFlattening(filters.GetCurrentStateAsOscBundle());
    b.AddFlattening(viewer.GetCurrentStateAsOscBundle().WithPatternPrepended(zsp::String("/viewer")));
    b.AddFlattening(delays.GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscDocumentation VerbComponent::GetOscDocumentation(bool withCommonMessages) const
{
    zsp::OscDocumentation doc;
    auto const add = [&doc](zsp::String const& address, char const* types, zsp::String const& description,
                            char const* title) {
        doc.Add(zsp::OscAddressPattern(address), zsp::String(types), description, zsp::String(title));
    };
    // The stage entries come first, three per stage in the order params, mute, bypass, so stage s
    // starts at entry 3 * s. With four stages the table rows below begin at entry 12.
    for (int s = 0; s < FiltersComponent::numStages; ++s)
    {
        zsp::String const stage(FiltersComponent::GetStageName(static_cast<FiltersComponent::Stage>(s)));
        zsp::String const prefix = zsp::String("/") + stage + "/filter";
        add(prefix + "/params", "[number][number]...", zsp::String("set ") + stage + " filter parameters", "");
        add(prefix + "/mute", "b", zsp::String("mute ") + stage + " filter", "");
        add(prefix + "/bypass", "b", zsp::String("bypass ") + stage + " filter", "");
    }
    struct Row
    {
        char const* address;
        char const* types;
        char const* description;
        char const* title;
    };
    static Row const rows[] = {
        {"/early/min", "n", "set the early start (in msec)", ""},
        {"/early/max", "n", "set the early end (in msec)", ""},
        {"/early/distr", "n", "set the early distribution", ""},
        {"/early/width", "n", "set the early width angle (in deg)", "set early width angle"},
        {"/early/shape", "n", "set the early shape (in %)", "set early shape"},
        {"/cluster/min", "n", "set the cluster start (in msec)", ""},
        {"/cluster/max", "n", "set the cluster end (in msec)", ""},
        {"/cluster/distr", "n", "set the cluster distribution", ""},
        {"/reverb/min", "n", "set the reverb start (in msec)", ""},
        {"/reverb/density", "n", "set the reverb modal density", ""},
        {"/reverb/air", "b", "enable air absorption", ""},
        {"/reverb/air/freq", "n", "set air absorption frequency", ""},
        {"/reverb/tr0", "n", "set global reverberation time (in seconds)", ""},
        {"/reverb/trl", "n", "set relative decay time in low frequencies", ""},
        {"/reverb/trm", "n", "set relative decay time in mid frequencies", ""},
        {"/reverb/trh", "n", "set relative decay time in high frequencies", ""},
        {"/reverb/fl", "n", "set reverb low/mid crossover frequency (in Hz)", ""},
        {"/reverb/fh", "n", "set reverb mid/high crossover frequency (in Hz)", ""},
        {"/reverb/gain", "n", "set reverb gain (in dB)", ""},
        {"/reverb/roomoffset", "n", "set room offset (in msec)", ""},
    };
    for (Row const& row : rows)
        add(zsp::String(row.address), row.types, zsp::String(row.description), row.title);
    doc.Add(zsp::OscDocumentation::GetSourcePositionDoc());
    doc.Add(zsp::OscDocumentation::GetSpeakerPositionDoc());
    doc.Add(zsp::OscInterface::GetOscDocumentation(withCommonMessages));
    return doc;
}

zsp::MaxMspDocumentation VerbComponent::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation doc;
    doc.digest = "Low-level control interface for <o>vorta5.zorvoverb~</o>";
    doc.description = "vorta5.zorvoverb is a control interface for <o>vorta5.zorvoverb~</o>";
    // The family's externals.
    doc.seeAlso = "vorta5.zorvoverb~, zorvoverb~, zorvoverb~.control, vorta.viewer, vorta.viewer.embedded, "
                  "tramel.trans~, tessu~, velqua~, morvi~";
    return doc;
}

} // namespace verb
