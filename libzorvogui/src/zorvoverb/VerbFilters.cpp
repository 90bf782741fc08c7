/*
 * Lays out four shelving filters, one per stage, in the quadrants of the page and routes OSC
 * between them and the editor. The stage number is the shared key: it indexes the prefixes, names,
 * colours and filter pointers, so all four tables must keep the same order. Incoming messages lose
 * their stage prefix before a filter sees them; state and edits get it back on the way out.
 */
#include "zorvoverb/VerbFilters.h"

#include "osc/ZspCommonPatterns.h"
#include "zorvoverb/VerbComponent.h"

#include <algorithm>

namespace verb
{

// Each prefix has exactly two address parts, which ProcessMessage relies on when it trims two. The
// index is not checked, so numStages must not be passed.
char const* FiltersComponent::GetPrefix(Stage stage) noexcept
{
    static char const* const prefixes[numStages] = {"/direct/filter", "/room/filter", "/early/filter",
                                                    "/cluster/filter"};
    return prefixes[stage];
}

char const* FiltersComponent::GetStageName(Stage stage) noexcept
{
    static char const* const names[numStages] = {"direct", "room", "early", "cluster"};
    return names[stage];
}

FiltersComponent::FiltersComponent(VerbComponent& editor)
    : owner(editor), filters{&directFilter, &roomFilter, &earlyFilter, &clusterFilter}
{
    for (widgets::HLShelf* filter : filters)
    {
        filter->SetCurveColor(juce::Colours::black.withAlpha(0.75f));
        filter->AddListener(this);
        addAndMakeVisible(*filter);
    }
    for (int s = 0; s < numStages; ++s)
        filters[s]->SetTitle(zsp::String(GetStageName(static_cast<Stage>(s))));
    juce::Colour const foregrounds[numStages] = {juce::Colours::black, juce::Colours::maroon, juce::Colours::green,
                                                 juce::Colours::blue};
    for (int s = 0; s < numStages; ++s)
        filters[s]->SetForegroundColor(foregrounds[s].withAlpha(0.5f));
    // Comes last because a change of size makes JUCE call resized(), which places the four
    // filters.
    setSize(800, 500);
}

FiltersComponent::~FiltersComponent() = default;

void FiltersComponent::paint(juce::Graphics& g)
{
    float const w = static_cast<float>(getWidth());
    float const h = static_cast<float>(getHeight());
    g.setColour(juce::Colours::black);
    g.drawLine(0.f, h * 0.5f, w, h * 0.5f, 1.f);
    g.drawLine(w * 0.5f, 0.f, w * 0.5f, h, 1.f);
}

void FiltersComponent::resized()
{
    int const hw = getWidth() / 2;
    int const hh = getHeight() / 2;
    // Leaves 4 pixels on each side: at 800 x 500 a filter is 392 x 242 and the right column starts
    // at 404. The limit of 0 avoids negative sizes on a very small page.
    int const w = std::max(hw - 8, 0);
    int const h = std::max(hh - 8, 0);
    directFilter.setBounds(4, 4, w, h);
    roomFilter.setBounds(hw + 4, 4, w, h);
    earlyFilter.setBounds(4, hh + 4, w, h);
    clusterFilter.setBounds(hw + 4, hh + 4, w, h);
}

bool FiltersComponent::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    bool taken = false;
    for (int s = 0; s < numStages; ++s)
        if (message.PatternStartsWith(GetPrefix(static_cast<Stage>(s))) &&
            message.GetPattern().GetNumPatterns() >= 2 &&
            filters[s]->ProcessMessage(message.WithFirstPatternsTrimmed(2), flag))
            taken = true;
    return taken;
}

zsp::OscBundle FiltersComponent::Bang() const
{
    zsp::OscBundle b;
    for (int s = 0; s < numStages; ++s)
        b.AddFlattening(filters[s]->Bang().WithPatternPrepended(zsp::String(GetPrefix(static_cast<Stage>(s)))));
    return b;
}

zsp::OscBundle FiltersComponent::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    for (int s = 0; s < numStages; ++s)
        b.AddFlattening(filters[s]->GetCurrentStateAsOscBundle().WithPatternPrepended(
            zsp::String(GetPrefix(static_cast<Stage>(s)))));
    return b;
}

// Every change sends parameters, mute and bypass together, even if only one of them moved. The
// stage is found by comparing addresses, so a filter that is not one of the four sends nothing.
void FiltersComponent::ParametersChanged(widgets::HLShelf const& filter, zsp::HLShelf::Parameters const& parameters,
                                         bool bypass, bool mute)
{
    zsp::OscBundle b;
    b.Add(parameters.CreateOscMessage(zsp::String()));
    b.AddNewMessage(zsp::OscAddressPattern(zsp::CommonPatterns::mute()), mute);
    b.AddNewMessage(zsp::OscAddressPattern(zsp::CommonPatterns::bypass()), bypass);
    for (int s = 0; s < numStages; ++s)
        if (filters[s] == &filter)
        {
            owner.NotifyVerbChanged(b.WithPatternPrepended(zsp::String(GetPrefix(static_cast<Stage>(s)))));
            return;
        }
}

} // namespace verb
