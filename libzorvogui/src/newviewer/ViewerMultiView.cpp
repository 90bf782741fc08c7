/*
 * Shows one scene in two views and keeps them in step. A message for the page runs in the first
 * view and, once taken there, is repeated on the second; layout and latency messages are tried
 * only after the first view has declined. A change made inside a view comes back through the
 * listener callbacks, is applied to the other view with flag 1 and then goes to the page's
 * listeners. The stored layout takes visible effect only when resized() runs, so code that changes
 * it must call resized() afterwards.
 */
#include "newviewer/ViewerMultiView.h"

#include "common/ZguiCommon.h"
#include "common/ZspExceptions.h"
#include "newviewer/ViewerOscArguments.h"

#include <algorithm>

namespace viewer
{

// ---- layout ----

zsp::StringMap<Layout::Type> const& Layout::GetLayoutMap()
{
    // Built once, on the first call. "auto" is a second spelling of automatic; GetName gives back
    // "automatic" for both.
    static zsp::StringMap<Type> const map = [] {
        zsp::StringMap<Type> m;
        m.Add(single, {"single"});
        m.Add(leftright, {"leftright"});
        m.Add(topbottom, {"topbottom"});
        m.Add(automatic, {"automatic", "auto"});
        return m;
    }();
    return map;
}

Layout::Type Layout::GetType(zsp::String const& keyword)
{
    return GetLayoutMap().GetValueOrThrow(keyword, zsp::String("invalid layout : "), ZSP_HERE);
}

zsp::String Layout::GetName(Type type)
{
    // The order of the names must follow the enum's values, as the type is the index: topbottom is
    // 2 and reads the third name. A value outside 0 … 3 gives an empty name instead of reading
    // past the array.
    static char const* const names[] = {"single", "leftright", "topbottom", "automatic"};
    return zsp::String(type >= single && type <= automatic ? names[type] : "");
}

bool Layout::ProcessMessage(zsp::OscMessage const& m, zsp::MessageFlag const&)
{
    // A number, a missing argument or another address is declined with false; only a string that
    // names no layout throws.
    if (!m.PatternMatches("/layout") || !args::IsString(m))
        return false;
    // GetType throws before the assignment, so an unknown keyword leaves the present layout in
    // place.
    type = GetType(m.GetArgument(0).GetValueAsString());
    return true;
}

zsp::OscBundle Layout::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle b;
    zsp::OscMessage m{zsp::OscAddressPattern("/layout")};
    m.Add(GetName(type));
    b.Add(std::move(m));
    return b;
}

zsp::OscDocumentation Layout::GetOscDocumentation(bool) const
{
    zsp::OscDocumentation d;
    d.Add(zsp::OscAddressPattern("/layout"), 's', "set the window layout", "", zsp::String("single, leftright, topbottom, automatic"));
    return d;
}

// ---- the page ----

MultiViewerComponent::MultiViewerComponent(ViewerComponent::Operating const& operating)
    : firstView(operating, this), secondView(operating, this)
{
    firstView.AddViewerListener(this);
    secondView.AddViewerListener(this);
    addAndMakeVisible(firstView);
    addAndMakeVisible(secondView);
    if (secondView.GetProportions().GetViewPoint() != ViewPoint::xz)
    {
        // Silently: only the second view's own layers hear it.
        secondView.GetProportions().SetViewPoint(ViewPoint::xz);
        secondView.GetProportions().notifyListeners();
    }
    // Runs resized() while the layout is still single; SetLayout then places the views side by
    // side, 400 × 400 each. Nobody can have registered with the page yet, so its report reaches no
    // one.
    setSize(800, 400);
    SetLayout(Layout::leftright);
    zgui::RegisterAllCommandsForTarget(this);
    setWantsKeyboardFocus(true);
    setBufferedToImage(false);
}

MultiViewerComponent::~MultiViewerComponent()
{
    // Emptied first, so that nothing raised during teardown is passed on to the page's listeners.
    // The views are members and outlive this body, so they can still be asked to drop the page.
    listeners.clear();
    firstView.RemoveViewerListener(this);
    secondView.RemoveViewerListener(this);
}

void MultiViewerComponent::SetLayout(Layout::Type type)
{
    // Automatic uses the automaticType computed last; the loudspeakers are not examined again
    // here.
    layout.type = type;
    resized();
    zsp::OscMessage m{zsp::OscAddressPattern("/layout")};
    m.Add(Layout::GetName(type));
    // The loop runs over a copy because a listener may add another one during its call, which
    // could reallocate the vector. The newcomer hears the next report. The first view is handed
    // over whatever the layout is.
    std::vector<ViewerComponentListener*> const current = listeners;
    for (ViewerComponentListener* l : current)
        l->MouseOrSelectionChanged(firstView, m);
}

void MultiViewerComponent::AddListener(ViewerComponentListener* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

void MultiViewerComponent::AdjustLayoutForSpeakers()
{
    if (layout.type != Layout::automatic)
        return;
    // Single unless a loudspeaker is above the plane (those below it do not count).
    bool above = false;
    Speakers& speakers = firstView.GetSpeakers();
    // The small threshold keeps rounding noise from counting as height: 0.00005 is still in the
    // plane, 0.5 is above it. Without loudspeakers the result is single.
    for (unsigned long i = 0; i < speakers.GetNumElements(); ++i)
        above = above || speakers.GetElement(i).GetPosition().z > 0.0001;
    layout.automaticType = above ? Layout::leftright : Layout::single;
    resized();
}

void MultiViewerComponent::mouseEnter(juce::MouseEvent const&) { grabKeyboardFocus(); }

void MultiViewerComponent::resized()
{
    int const w = getWidth();
    int const h = getHeight();
    // From here on the mode is a concrete one. automaticType holds single or leftright, so the
    // last branch below serves leftright, chosen or computed.
    Layout::Type const mode = layout.type == Layout::automatic ? layout.automaticType : layout.type;
    firstView.setVisible(true);
    if (mode == Layout::single)
    {
        secondView.setVisible(false);
        firstView.setBounds(0, 0, w, h);
        // The hidden view keeps half the width as its bounds, so it has a usable size while
        // messages continue to be replayed on it.
        secondView.setBounds(w / 2, 0, w / 2, h);
    }
    else if (mode == Layout::topbottom)
    {
        secondView.setVisible(true);
        firstView.setBounds(0, 0, w, h / 2);
        secondView.setBounds(0, h / 2, w, h / 2);
    }
    else
    {
        secondView.setVisible(true);
        // Integer halves: a width of 801 gives two views of 400, and the last pixel column belongs
        // to neither.
        firstView.setBounds(0, 0, w / 2, h);
        secondView.setBounds(w / 2, 0, w / 2, h);
    }
    // JUCE then skips clipping for the views, so each must keep its drawing within its own bounds
    // or it would paint over its neighbour.
    firstView.setPaintingIsUnclipped(true);
    secondView.setPaintingIsUnclipped(true);
}

bool MultiViewerComponent::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    if (ProcessCommonMessage(message, flag))
        return true;
    bool taken = false;
    {
        // The former value is restored rather than false, so a message nested in another one does
        // not end the outer one's protection. The exception path restores it too; otherwise later
        // changes in the first view would no longer reach the second.
        bool const outer = firstViewTakingMessage;
        firstViewTakingMessage = true;
        try
        {
            taken = firstView.ProcessMessage(message, flag);
        }
        catch (...)
        {
            firstViewTakingMessage = outer;
            throw;
        }
        firstViewTakingMessage = outer;
    }
    if (taken)
    {
        // Flag 1 whatever the caller's flag was, and the answer is ignored: the first view alone
        // decides whether the message counts as taken. If it threw, this line is not reached.
        secondView.ProcessMessage(message, zsp::MessageFlag(1));
        return true;
    }
    if (message.PatternStartsWith("/layout"))
    {
        if (!layout.ProcessMessage(message, flag))
            return false;
        // ProcessMessage only stored the type; the views move here. Unlike SetLayout, this path
        // tells the listeners nothing.
        resized();
        return true;
    }
    if (message.PatternStartsWith("/dsp"))
    {
        if (message.GetNumArguments() != 1 || !message.PatternMatches("/dsp/latency"))
            return false;
        // Only the argument's type matters; the value is not kept.
        char const t = message.GetArgument(0).GetType();
        return t == 'd' || t == 'f' || t == 'h' || t == 'i';
    }
    return false;
}

zsp::OscBundle MultiViewerComponent::GetCurrentStateAsOscBundle() const
{
    // The first view stands for the scene, so the second view's own view point is not in the
    // state. The layout comes last.
    zsp::OscBundle b = firstView.GetCurrentStateAsOscBundle();
    b.AddFlattening(layout.GetCurrentStateAsOscBundle());
    return b;
}

zsp::OscDocumentation MultiViewerComponent::GetOscDocumentation(bool withCommonMessages) const
{
    zsp::OscDocumentation d = firstView.GetOscDocumentation(withCommonMessages);
    d.Add(layout.GetOscDocumentation(false));
    return d;
}

zsp::MaxMspDocumentation MultiViewerComponent::GetMaxMspDocumentation() const
{
    zsp::MaxMspDocumentation d;
    d.digest = zsp::String("Sources and speakers visualization and manipulation");
    d.description = zsp::String("vorta5.viewer is a 2D graphical representation of the spatial sound scene.<br/>vorta5.viewer "
                                "allows you to manipulate the sound sources or the speakers positions.");
    // The family's externals that render, edit or show the scene, then Max's conversions.
    d.seeAlso = zsp::String("vorta5.zorvoverb~, vorta5.zorvoverb, vorta.viewer, vorta.viewer.embedded, zorvoverb~, "
                            "zorvoverb~.control, poltocar, cartopol");
    return d;
}

zsp::OscBundle MultiViewerComponent::Bang() const
{
    zsp::OscBundle b;
    auto& view = const_cast<ViewerComponent&>(firstView);
    // Sources give their messages one by one, loudspeakers a single message for all: one source
    // and four loudspeakers make two entries. An empty group adds nothing.
    if (view.GetSources().GetNumElements() > 0)
        b.AddFlattening(view.GetSources().GetPositionsAsOscBundle());
    if (view.GetSpeakers().GetNumElements() > 0)
        b.Add(view.GetSpeakers().GetPositionsAsOscMessage());
    return b;
}

// ---- replay between the views ----

bool MultiViewerComponent::replayedAnyway(ViewerComponent const& view) const noexcept
{
    return firstViewTakingMessage && &view == &firstView;
}

void MultiViewerComponent::ViewerChanged(ViewerComponent& view, zsp::OscMessage const& message)
{
    // The other view is updated before the listeners are called, so they find both views in
    // agreement. Flag 1 keeps that view from reporting back, which would otherwise bounce the
    // change between the two.
    if (!replayedAnyway(view))
        other(view).ProcessMessage(message, zsp::MessageFlag(1));
    std::vector<ViewerComponentListener*> const current = listeners;
    for (ViewerComponentListener* l : current)
        l->ViewerChanged(view, message);
}

void MultiViewerComponent::ViewerChanged(ViewerComponent& view, zsp::OscBundle const& bundle)
{
    if (!replayedAnyway(view))
        other(view).ProcessMessageOrBundle(bundle, zsp::MessageFlag(1));
    std::vector<ViewerComponentListener*> const current = listeners;
    for (ViewerComponentListener* l : current)
        l->ViewerChanged(view, bundle);
}

void MultiViewerComponent::MiscChanged(ViewerComponent& view, zsp::OscMessage const& message)
{
    if (!replayedAnyway(view))
        other(view).ProcessMessageOrBundle(message, zsp::MessageFlag(1));
    std::vector<ViewerComponentListener*> const current = listeners;
    for (ViewerComponentListener* l : current)
        l->MiscChanged(view, message);
}

void MultiViewerComponent::MouseOrSelectionChanged(ViewerComponent& view, zsp::OscMessage const& message)
{
    // Passed on but not replayed: pointer and selection reports stay with the view they come from.
    std::vector<ViewerComponentListener*> const current = listeners;
    for (ViewerComponentListener* l : current)
        l->MouseOrSelectionChanged(view, message);
}

// ---- command ----

juce::ApplicationCommandTarget* MultiViewerComponent::getNextCommandTarget() { return findFirstTargetParentComponent(); }

void MultiViewerComponent::getAllCommands(juce::Array<juce::CommandID>& commands) { commands.add(changeLayout); }

void MultiViewerComponent::getCommandInfo(juce::CommandID id, juce::ApplicationCommandInfo& result)
{
    if (id == changeLayout)
    {
        result.setInfo("change layout", "change display layout", "viewer", 0);
        result.addDefaultKeypress('m', juce::ModifierKeys());
    }
    if (!IsApplicationCommandManagerActive())
        result.setActive(false);
}

bool MultiViewerComponent::perform(juce::ApplicationCommandTarget::InvocationInfo const& info)
{
    if (info.commandID != changeLayout)
        return false;
    // The modulus of 3 leaves automatic out of the cycle: single, leftright, topbottom, single.
    // From automatic, (3 + 1) % 3 = 1 gives leftright.
    SetLayout(static_cast<Layout::Type>((static_cast<int>(layout.type) + 1) % 3));
    return true;
}

} // namespace viewer
