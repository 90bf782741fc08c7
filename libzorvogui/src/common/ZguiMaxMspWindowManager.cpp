/*
 * Puts a hosted component into a window that OSC messages control. ProcessMessage offers each
 * message to the window's vocabulary, the information windows, the key mapping, the common
 * messages and the hosted component, in this order, until one takes it or a prefix settles the
 * answer. The "/window" state is written with addresses that processWindowMessage reads, so a
 * stored state can be sent back. The window also listens to itself: moves, resizes and changes of
 * visibility or name go to the window listeners with a fresh copy of that state.
 */
#include "common/ZguiMaxMspWindowManager.h"

#include "common/ZguiCallbackGuard.h"
#include "common/ZguiCommon.h"
#include "common/ZguiOscArguments.h"
#include "osc/ZspCommonPatterns.h"

#include <algorithm>
#include <cmath>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zgui
{

namespace
{

// The suffix follows "/window"; the types describe the arguments to the reader and are not used to
// check messages.
struct WindowDocumentationEntry
{
    char const* suffix;
    char const* types;
    char const* description;
};

// Feeds the documentation only. A new message also needs a row in processWindowMessage, which
// decides on its own which arguments it takes.
constexpr WindowDocumentationEntry windowDocumentation[] = {
    {"/title", "s", "set the window title"},
    {"/visible", "b", "set the window visibility"},
    {"/moveable", "b", "set the window movability"},
    {"/resizable", "b", "set the window resizability"},
    {"/enable", "b", "enable/disable the window"},
    {"/background/color", "[color]", "set the window background color"},
    {"/opaque", "b", "set the window opaque flag (optimize repaint efficiency)"},
    {"/fullscreen", "b", "enable/disable fullscreen mode"},
    {"/minimise", "b", "minimize the window"},
    {"/open", "", "open the window"},
    {"/close", "", "close the window"},
    {"/openorclose", "", "open the window if it was closed; close it if it was opened"},
    {"/size", "nn", "set the window size (in pixels)"},
    {"/width", "n", "set the window width (in pixels)"},
    {"/height", "n", "set the window height (in pixels)"},
    {"/bounds", "nnnn", "set the window bounds (in pixels)"},
    {"/topleft", "nn", "set the window top left position (in pixels)"},
    {"/centre", "", "open the window, centering it on the screen"},
    {"/rendering/engine", "s", "set the graphical rendering engine of the window"},
    {"/rendering/fps/visible", "b", "display the FPS performances of the window"},
    {"/scale", "f", "set the global scale factor of the window (in %)"},
    {"/floating", "b", "make the window 'floating' (always on top)"},
    {"/hidesondeactivate", "b", "make the window 'hides on deactivate' (when always on top)"},
    {"/buttons/close", "b", "enable/disable the close button"},
    {"/buttons/minimise", "b", "enable/disable the minimise button"},
    {"/buttons/maximise", "b", "enable/disable the maximise button"},
};

// Clamps before the conversion, because a double outside the int range has no defined int value. 0
// and -20 both become 1, and a fraction is dropped. Clamping does not stop NaN, so callers pass
// only numbers that were checked to be finite.
int WindowSize(double pixels)
{
    return static_cast<int>(std::clamp(pixels, 1.0, double(MaxMspWindowManager::maximumWindowSize)));
}

// The range is symmetric because a window may lie left of or above the origin, for example on a
// second screen. As with sizes, the number must be finite.
int WindowPosition(double pixels)
{
    double const limit = MaxMspWindowManager::maximumWindowPosition;
    return static_cast<int>(std::clamp(pixels, -limit, limit));
}

zsp::OscAddress const& WindowAddress()
{
    static zsp::OscAddress const address("/window");
    return address;
}

bool NoArgument(zsp::OscMessage const& message) { return message.GetNumArguments() == 0; }

// The global scale of every window of the process. JUCE keeps the size on the screen of each
// window that has a native window and shrinks its bounds (in the scaled pixels that "/window/..."
// and the state speak) by the change, and rounds its place on the way: at 133 % a state loaded
// into a new box (its bounds, then its scale) came back 1.33 times smaller each time, and each
// reopening moved the window. Every window keeps its bounds in those pixels instead, as a window
// without a native window always does: the scale only draws it larger or smaller. A full-screen
// or minimised window is left to the system.
void SetGlobalScaleKeepingBounds(float scale)
{
    juce::Desktop& desktop = juce::Desktop::getInstance();
    // Sending the current scale again touches no window.
    if (desktop.getGlobalScaleFactor() == scale)
        return;
    // Safe pointers, because changing the scale or the bounds can run callbacks that delete a
    // window; its entry then reads as null and is passed over.
    std::vector<std::pair<juce::Component::SafePointer<juce::Component>, juce::Rectangle<int>>> windows;
    for (int i = 0; i < juce::ComponentPeer::getNumPeers(); ++i)
        if (juce::ComponentPeer* const peer = juce::ComponentPeer::getPeer(i))
            if (!peer->isFullScreen() && !peer->isMinimised() && desktop.getKioskModeComponent() != &peer->getComponent())
                windows.emplace_back(&peer->getComponent(), peer->getComponent().getBounds());
    // The bounds must have been collected before this call, since the call itself may change them.
    desktop.setGlobalScaleFactor(scale);
    for (auto& [window, bounds] : windows)
        if (window != nullptr && window->getBounds() != bounds)
            window->setBounds(bounds);
}

// Adds a real bool argument, a form that the boolean rows of processWindowMessage accept when the
// state is sent back.
zsp::OscMessage BooleanMessage(char const* address, bool value)
{
    zsp::OscMessage message{zsp::OscAddressPattern(address)};
    message.Add(value);
    return message;
}

} // namespace

// The component must not be null: the key mapping window is bound to it by reference. The window
// takes it over and deletes it, even when construction throws for want of a display. The
// information windows get this object as their interface, so they present the window's messages
// along with the component's.
MaxMspWindowManager::MaxMspWindowManager(ComponentWithOscInterface* hosted)
    : DocumentWindow(hosted), component(hosted), helpAndStatus(static_cast<zsp::OscInterface&>(*this)),
      keyMappingWindow(*hosted)
{
    GetPresetManager().AddListener(component);
    // From here on JUCE reports this window's own changes to the component... methods at the end.
    addComponentListener(this);
}

// JUCE's component destructor announces the deletion to its listeners: by then this listener
// part is gone, so it leaves the list first.
MaxMspWindowManager::~MaxMspWindowManager() { removeComponentListener(this); }

// Null and a listener already in the list are ignored, so each listener is called once per change.
void MaxMspWindowManager::AddWindowListener(Listener* listener)
{
    auto& all = windowListeners.GetStorage();
    if (listener == nullptr || std::find(all.begin(), all.end(), listener) != all.end())
        return;
    windowListeners.PushBack(listener);
}

// A listener that is not in the list changes nothing.
void MaxMspWindowManager::RemoveWindowListener(Listener* listener)
{
    auto& all = windowListeners.GetStorage();
    all.erase(std::remove(all.begin(), all.end(), listener), all.end());
}

bool MaxMspWindowManager::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // Final for this prefix: an unknown "/window/..." message is not offered to the component.
    if (pattern.StartsWith(WindowAddress()))
        return processWindowMessage(message);
    // A refusal here is not final: "/help 1" goes on to the common messages and then to the
    // component.
    if (helpAndStatus.ProcessMessage(message, flag))
        return true;
    // Final as well, like "/window".
    if (pattern.StartsWith(zsp::CommonPatterns::keymapping()))
        return processKeyMappingMessage(message);
    if (ProcessCommonMessage(message, flag))
        return true;
    if (component->ProcessMessage(message, flag))
        return true;
    // The component's reason for refusing the message is this object's.
    if (std::string_view const reason = component->GetNotedRefusalReason(); !reason.empty())
        noteRefusalReason(zsp::String(reason));
    return false;
}

// If the window was shown, its listeners hear of this through componentVisibilityChanged, with
// "/visible" already false in the state.
void MaxMspWindowManager::hide()
{
    setVisible(false);
    removeFromDesktop();
}

bool MaxMspWindowManager::processWindowMessage(zsp::OscMessage const& full)
{
    // The bare "/window" has a single part and names no action.
    if (full.GetPattern().GetNumPatterns() < 2)
        return false;
    // "/window/size 300 200" is read below as "/size 300 200".
    zsp::OscMessage const m = full.WithFirstPatternsTrimmed(1);
    bool taken = false;
    // Tests one row and records whether any row applied. Unlike the information windows, the rows
    // do not return: all are tried in order, so a pattern that matches several addresses takes
    // effect in each row whose argument form fits.
    auto row = [&m, &taken](char const* address, bool formMatches) {
        bool const applies = formMatches && m.PatternMatches(address);
        taken = taken || applies;
        return applies;
    };
    // The arguments are decoded once in each form. A row may read a form only after passing its
    // check to row(), since the optional is empty otherwise.
    std::optional<bool> const boolean = oscargs::Boolean(m);
    std::optional<double> const number = oscargs::FiniteNumber(m);
    double values[4] = {0.0, 0.0, 0.0, 0.0};
    bool const two = oscargs::FiniteNumbers(m, 2, values);
    bool const none = NoArgument(m);
    // A change of the window's style builds its native window anew: the window keeps its bounds
    // (at 133 % each state sent back moved it three pixels up and left).
    auto keepingBounds = [this](auto&& change) { KeepingBounds(change); };

    if (row("/open", none))
        SetVisibleAndToFront();
    if (row("/close", none) || row("/wclose", none))
        hide();
    if (row("/openorclose", none))
    {
        if (isVisible())
            hide();
        else
            SetVisibleAndToFront();
    }
    if (std::optional<zsp::String> const title = oscargs::Text(m); row("/title", title.has_value()))
        SetTitle(*title);
    // "/size 0 200" gives a width of 1, the smallest size allowed.
    if (row("/size", two))
        setSize(WindowSize(values[0]), WindowSize(values[1]));
    if (row("/width", number.has_value()))
        setSize(WindowSize(*number), getHeight());
    if (row("/height", number.has_value()))
        setSize(getWidth(), WindowSize(*number));
    if (row("/topleft", two))
        setTopLeftPosition(WindowPosition(values[0]), WindowPosition(values[1]));
    // The order is x, y, width, height, the same in which the state writes them; positions and
    // sizes have different limits.
    if (double b[4]; row("/bounds", oscargs::FiniteNumbers(m, 4, b)))
        setBounds(WindowPosition(b[0]), WindowPosition(b[1]), WindowSize(b[2]), WindowSize(b[3]));
    if (row("/buttons/close", boolean.has_value()))
    {
        // Stored before lookAndFeelChanged(), on which JUCE's document window builds its title bar
        // buttons anew.
        closeButton = *boolean;
        keepingBounds([this] { lookAndFeelChanged(); });
    }
    if (row("/buttons/minimise", boolean.has_value()))
    {
        minimiseButton = *boolean;
        keepingBounds([this] { lookAndFeelChanged(); });
    }
    if (row("/buttons/maximise", boolean.has_value()))
    {
        maximiseButton = *boolean;
        keepingBounds([this] { lookAndFeelChanged(); });
    }
    if (row("/fullscreen", boolean.has_value()))
    {
        // JUCE has one kiosk component for the whole desktop. Checking isKioskMode() first keeps
        // "/fullscreen 0" from ending the full-screen mode of another window, and a repeated
        // "/fullscreen 1" from entering it again.
        juce::Desktop& desktop = juce::Desktop::getInstance();
        if (*boolean && !isKioskMode())
            desktop.setKioskModeComponent(this, true);
        else if (!*boolean && isKioskMode())
            desktop.setKioskModeComponent(nullptr, true);
    }
    // Fills the display that holds the window's top left corner, without the area the system
    // reserves for its bars. Only the bounds change, so the full-screen state stays as it was.
    if (row("/maximize", none))
        if (auto const* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
            setBounds(display->userArea);
    if (row("/visible", boolean.has_value()))
    {
        if (*boolean)
            SetVisibleAndToFront();
        else
            hide();
    }
    if (row("/minimise", boolean.has_value()) || row("/minimize", boolean.has_value()))
        setMinimised(*boolean);
    if (row("/moveable", boolean.has_value()))
        setDraggable(*boolean);
    if (row("/resizable", boolean.has_value()))
        keepingBounds([&] { setResizable(*boolean, false); });
    // Acts on the hosted component, not on the window around it.
    if (row("/enable", boolean.has_value()))
        component->setEnabled(*boolean);
    // Four finite numbers or a single string. The array only receives the numbers for the check,
    // and the rows that needed its earlier content are done; the colour itself is read from the
    // message.
    bool const colourForm = oscargs::FiniteNumbers(m, 4, values) ||
                            (m.GetNumArguments() == 1 && m.GetArgument(0).GetType() == 's');
    if (row("/background/color", colourForm))
    {
        zsp::ColorRGBA const c = m.GetArgumentsAsRGBA();
        keepingBounds([&] { setBackgroundColour(juce::Colour::fromFloatRGBA(c.red, c.green, c.blue, c.alpha)); });
    }
    if (row("/opaque", boolean.has_value()))
        keepingBounds([&] { setOpaque(*boolean); });
    if (row("/titlebar/height", number.has_value()))
        setTitleBarHeight(static_cast<int>(std::clamp(*number, 0.0, double(maximumTitleBarHeight))));
    if (row("/titlebar", boolean.has_value()))
        keepingBounds([&] {
            setUsingNativeTitleBar(*boolean);
            // Without the native bar JUCE draws its own; a height of 0 leaves the window with no
            // title bar until "/titlebar/height" gives it one.
            if (!*boolean)
                setTitleBarHeight(0);
        });
    if (row("/centre", none) || row("/center", none))
    {
        SetCenterOnScreen();
        SetVisibleAndToFront();
    }
    if (row("/scale", number.has_value()))
    {
        float const percent = static_cast<float>(std::min(*number, double(maximumScale)));
        // 133 becomes the factor 1.33. Values of 5 or less, zero and negatives included, leave the
        // scale alone, though the message still counts as taken.
        if (percent > 5.0f)
            SetGlobalScaleKeepingBounds(percent / 100.0f);
        // The bounds stay the same across a change of scale, so JUCE would not call this by
        // itself; the component lays itself out again here.
        component->resized();
    }
    if (row("/floating", boolean.has_value()))
        keepingBounds([&] { setAlwaysOnTop(*boolean); });
    if (row("/hidesondeactivate", boolean.has_value()))
        SetHidesOnDeactivate(*boolean);
    if (std::optional<zsp::String> const engine = oscargs::Text(m); row("/rendering/engine", engine.has_value()))
    {
        // The state of a window that never had a peer names no engine: sent back, it keeps the
        // current one.
        if (engine->IsNotEmpty())
            component->SetCurrentRenderingEngine(*engine);
    }
    // row() comes first so that the message counts as taken even when the value is already set;
    // the comparison only saves the repaint.
    if (row("/rendering/fps/visible", boolean.has_value()) && component->IsFpsVisible() != *boolean)
    {
        component->SetFpsVisible(*boolean);
        component->repaint();
    }
    return taken;
}

// Writes the messages without their "/window" part, in the forms that the rows of
// processWindowMessage expect.
zsp::OscBundle MaxMspWindowManager::getCurrentWindowStateAsOscBundle() const
{
    zsp::OscBundle state;
    {
        zsp::OscMessage title{zsp::OscAddressPattern("/title")};
        title.Add(GetTitle());
        state.Add(std::move(title));
    }
    state.Add(BooleanMessage("/visible", isVisible()));
    state.Add(BooleanMessage("/moveable", isDraggable()));
    state.Add(BooleanMessage("/resizable", isResizable()));
    state.Add(BooleanMessage("/enable", isEnabled()));
    {
        // In the scaled pixels that "/bounds" takes. "/scale" follows later in the bundle, and
        // applying it keeps these bounds.
        juce::Rectangle<int> const b = getBounds();
        zsp::OscMessage bounds{zsp::OscAddressPattern("/bounds")};
        for (int v : {b.getX(), b.getY(), b.getWidth(), b.getHeight()})
            bounds.Add(v);
        state.Add(std::move(bounds));
    }
    {
        // Four floats from 0 to 1 in the order red, green, blue, alpha, which fits the four-number
        // form of the colour row.
        juce::Colour const c = getBackgroundColour();
        zsp::OscMessage colour{zsp::OscAddressPattern("/background/color")};
        for (float v : {c.getFloatRed(), c.getFloatGreen(), c.getFloatBlue(), c.getFloatAlpha()})
            colour.Add(v);
        state.Add(std::move(colour));
    }
    state.Add(BooleanMessage("/opaque", isOpaque()));
    state.Add(BooleanMessage("/titlebar", isUsingNativeTitleBar()));
    state.Add(BooleanMessage("/fullscreen", isKioskMode()));
    state.Add(BooleanMessage("/minimise", isMinimised()));
    // The inverse of the "/scale" row: a factor of 1.33 is written as 133.
    state.Add(zsp::OscMessage(zsp::OscAddressPattern("/scale"), juce::Desktop::getInstance().getGlobalScaleFactor() * 100.0f));
    {
        zsp::OscMessage engine{zsp::OscAddressPattern("/rendering/engine")};
        engine.Add(component->GetCurrentRenderingEngine());
        state.Add(std::move(engine));
    }
    state.Add(BooleanMessage("/rendering/fps/visible", component->IsFpsVisible()));
    state.Add(BooleanMessage("/floating", isAlwaysOnTop()));
    state.Add(BooleanMessage("/hidesondeactivate", hidesOnDeactivate));
    state.Add(BooleanMessage("/buttons/close", closeButton));
    state.Add(BooleanMessage("/buttons/minimise", minimiseButton));
    state.Add(BooleanMessage("/buttons/maximise", maximiseButton));
    // Adds the prefix to the collected messages in one go, so "/title" becomes "/window/title".
    state.PrependPattern(WindowAddress());
    return state;
}

zsp::OscBundle MaxMspWindowManager::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle state = component->GetCurrentStateAsOscBundle();
    // The window's messages join the component's in one flat bundle instead of nesting as a bundle
    // of their own.
    state.AddFlattening(getCurrentWindowStateAsOscBundle());
    return state;
}

zsp::OscDocumentation MaxMspWindowManager::GetOscDocumentation(bool withCommonMessages) const
{
    zsp::OscDocumentation documentation = component->GetOscDocumentation(withCommonMessages);
    for (WindowDocumentationEntry const& entry : windowDocumentation)
        documentation.Add(zsp::OscAddressPattern(zsp::String("/window") + entry.suffix), zsp::String(entry.types),
                          zsp::String(entry.description), zsp::String());
    // The class name in front matters: it selects the base version, while a plain call would come
    // back to this method without end.
    documentation.Add(zsp::OscInterface::GetOscDocumentation(withCommonMessages));
    return documentation;
}

void MaxMspWindowManager::notifyListeners()
{
    // Called from JUCE's dispatch: a failing listener is posted, never thrown into JUCE.
    GuardCallback(*this, "window listener", [this] {
        // The index and the size are read anew at each turn, so the loop stays within the list
        // when a callback adds or removes a listener.
        for (unsigned long i = 0; i < windowListeners.Size(); ++i)
        {
            // Built for each listener separately, because the one before may have changed the
            // window.
            zsp::OscBundle const state = getCurrentWindowStateAsOscBundle();
            windowListeners[i]->WindowChanged(*this, state);
        }
    });
}

// Moves and resizes are reported alike; a listener finds the new bounds in the state it receives.
void MaxMspWindowManager::componentMovedOrResized(juce::Component& changed, bool, bool)
{
    if (&changed == this)
        notifyListeners();
}

void MaxMspWindowManager::componentVisibilityChanged(juce::Component& changed)
{
    if (&changed == this)
        notifyListeners();
}

// The title is also the component's name, so "/window/title" reaches the listeners this way.
void MaxMspWindowManager::componentNameChanged(juce::Component& changed)
{
    if (&changed == this)
        notifyListeners();
}

} // namespace zgui
