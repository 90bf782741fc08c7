/*
 * Turns "/emphasis/..." messages into three switches and writes them back as a state bundle with
 * the same addresses, so a saved state can be replayed.
 */
#include "newviewer/ViewerEmphasis.h"

#include "newviewer/ViewerOscArguments.h"

namespace viewer
{

bool Emphasis::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    if (!m.PatternStartsWith("/emphasis"))
        return false;
    bool handled = false;
    struct Switch
    {
        char const* address;
        // A reference to the member, so that assigning through the table changes the Emphasis
        // object itself.
        bool& value;
    };
    Switch const switches[] = {{"/emphasis/source", sources}, {"/emphasis/speaker", speakers},
                               {"/emphasis/microphone", microphones}};
    // The loop does not stop at a hit, so a pattern that matches several addresses sets each of
    // them. A non-boolean argument leaves the switches alone and the result false.
    for (Switch const& s : switches)
        if (m.PatternMatches(s.address) && args::IsBoolean(m))
        {
            s.value = args::GetBoolean(m);
            handled = true;
        }
    return handled;
}

zsp::OscBundle Emphasis::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    for (auto const& [address, value] : {std::pair{"/source", sources}, std::pair{"/speaker", speakers},
                                         std::pair{"/microphone", microphones}})
    {
        zsp::OscMessage m{zsp::OscAddressPattern(address)};
        m.Add(value);
        b.Add(std::move(m));
    }
    // The common prefix is added once at the end, turning "/source" into "/emphasis/source".
    b.PrependPattern(zsp::OscAddress("/emphasis"));
    return b;
}

zsp::OscDocumentation Emphasis::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/emphasis/source"), 'b', "emphasize sources when mouse in proximity", "");
    d.Add(zsp::OscAddressPattern("/emphasis/speaker"), 'b', "emphasize speakers when mouse in proximity", "");
    d.Add(zsp::OscAddressPattern("/emphasis/microphone"), 'b', "emphasize microphones when mouse in proximity", "");
    return d;
}

} // namespace viewer
