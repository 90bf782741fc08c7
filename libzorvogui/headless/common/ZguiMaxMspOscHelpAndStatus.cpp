/*
 * Routes OSC messages to one of three information windows. ProcessMessage picks the window by the
 * first address part, then ProcessWindowMessage compares the whole pattern with that window's
 * addresses, checks the arguments and only then changes the window or its panel. The vocabularies
 * are function-local statics shared by all instances, while visibility, flags and font size belong
 * to each window.
 */
#include "common/ZguiMaxMspOscHelpAndStatus.h"

#include "osc/ZspOscAddress.h"

#include <optional>

namespace zgui
{

namespace
{

// The addresses of one window's vocabulary, parsed once.
struct WindowAddresses
{
    // In the initialisers "prefix" is the character pointer passed in, which hides the member of
    // that name, so no address depends on another member being built first.
    explicit WindowAddresses(char const* prefix)
        : prefix(prefix), open(zsp::String(prefix) + "/open"), close(zsp::String(prefix) + "/close"),
          openOrClose(zsp::String(prefix) + "/openorclose"), fontSize(zsp::String(prefix) + "/font/size"),
          floating(zsp::String(prefix) + "/floating"), hidesOnDeactivate(zsp::String(prefix) + "/hidesondeactivate")
    {
    }

    zsp::OscAddress prefix;
    zsp::OscAddress open;
    zsp::OscAddress close;
    zsp::OscAddress openOrClose;
    zsp::OscAddress fontSize;
    zsp::OscAddress floating;
    zsp::OscAddress hidesOnDeactivate;
};

WindowAddresses const& HelpAddresses()
{
    // Built on the first call and kept for the rest of the process; C++ makes this initialisation
    // thread-safe.
    static WindowAddresses const addresses("/help");
    return addresses;
}

WindowAddresses const& StatusAddresses()
{
    static WindowAddresses const addresses("/status");
    return addresses;
}

WindowAddresses const& SnapshotAddresses()
{
    static WindowAddresses const addresses("/snapshot");
    return addresses;
}

// Accepts exactly one argument, a 32- or 64-bit integer, float or double; nullopt tells the caller
// to refuse the message.
std::optional<double> NumberArgument(zsp::OscMessage const& message)
{
    if (message.GetNumArguments() != 1)
        return std::nullopt;
    zsp::OscArgument const& argument = message.GetArgument(0);
    switch (argument.GetType())
    {
    case 'i':
    case 'h':
    case 'f':
    case 'd':
        return argument.GetValueAsDouble();
    default:
        return std::nullopt;
    }
}

// T and F carry their value in the type tag itself. An integer 2 is a valid false, whereas a float
// 1.0 gives nullopt and the message is refused.
std::optional<bool> BooleanArgument(zsp::OscMessage const& message)
{
    if (message.GetNumArguments() != 1)
        return std::nullopt;
    zsp::OscArgument const& argument = message.GetArgument(0);
    switch (argument.GetType())
    {
    case 'T':
        return true;
    case 'F':
        return false;
    case 'i':
        return argument.GetInt32() == 1;
    case 'h':
        return argument.GetInt64() == 1;
    default:
        return std::nullopt;
    }
}

// The first matching address decides: a pattern that matches several acts only on the earliest one
// tested here. Wrong arguments for that address return false at once, before any change, and later
// addresses are not tried.
bool ProcessWindowMessage(MaxMspOscInformationWindow& window, WindowAddresses const& a, zsp::OscMessage const& message)
{
    bool const noArgument = message.GetNumArguments() == 0;
    if (message.PatternMatches(a.prefix) || message.PatternMatches(a.open))
    {
        if (!noArgument)
            return false;
        window.SetVisibleAndToFront();
        return true;
    }
    if (message.PatternMatches(a.close))
    {
        if (!noArgument)
            return false;
        window.Hide();
        return true;
    }
    if (message.PatternMatches(a.openOrClose))
    {
        if (!noArgument)
            return false;
        // The toggle looks at visibility alone, so a window that is visible but lies behind others
        // is hidden, not raised.
        if (window.IsVisible())
            window.Hide();
        else
            window.SetVisibleAndToFront();
        return true;
    }
    if (message.PatternMatches(a.fontSize))
    {
        std::optional<double> const size = NumberArgument(message);
        if (!size)
            return false;
        window.GetPanel().SetFontSize(static_cast<float>(*size));
        return true;
    }
    if (message.PatternMatches(a.floating))
    {
        std::optional<bool> const onTop = BooleanArgument(message);
        if (!onTop)
            return false;
        window.SetAlwaysOnTop(*onTop);
        return true;
    }
    if (message.PatternMatches(a.hidesOnDeactivate))
    {
        std::optional<bool> const hides = BooleanArgument(message);
        if (!hides)
            return false;
        window.SetHidesOnDeactivate(*hides);
        return true;
    }
    return false;
}

} // namespace

// The panel is created after the window base and destroyed before it; it holds a reference to the
// interface, not a copy.
MaxMspOscInformationWindow::MaxMspOscInformationWindow(zsp::OscInterface& oscInterface, zsp::String const& title)
    : DocumentWindow(title), panel(std::make_unique<OscInformationPanel>(oscInterface))
{
}

MaxMspOscInformationWindow::~MaxMspOscInformationWindow() = default;

MaxMspOscHelpWindow::MaxMspOscHelpWindow(zsp::OscInterface& oscInterface)
    : MaxMspOscInformationWindow(oscInterface, "help window")
{
}

MaxMspOscHelpWindow::~MaxMspOscHelpWindow() = default;

MaxMspOscStatusWindow::MaxMspOscStatusWindow(zsp::OscInterface& oscInterface)
    : MaxMspOscInformationWindow(oscInterface, "status window")
{
}

MaxMspOscStatusWindow::~MaxMspOscStatusWindow() = default;

MaxMspOscSnapshotWindow::MaxMspOscSnapshotWindow(zsp::OscInterface& oscInterface)
    : MaxMspOscInformationWindow(oscInterface, "snapshot window")
{
}

MaxMspOscSnapshotWindow::~MaxMspOscSnapshotWindow() = default;

MaxMspOscHelpAndStatus::MaxMspOscHelpAndStatus(zsp::OscInterface& oscInterface)
    : helpWindow(oscInterface), statusWindow(oscInterface), snapshotWindow(oscInterface)
{
}

MaxMspOscHelpAndStatus::~MaxMspOscHelpAndStatus() = default;

// Once a prefix fits, that window's answer is final: "/help/unknown" returns false without
// reaching the status or snapshot vocabulary.
bool MaxMspOscHelpAndStatus::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    if (pattern.StartsWith(HelpAddresses().prefix))
        return ProcessWindowMessage(helpWindow, HelpAddresses(), message);
    if (pattern.StartsWith(StatusAddresses().prefix))
        return ProcessWindowMessage(statusWindow, StatusAddresses(), message);
    if (pattern.StartsWith(SnapshotAddresses().prefix))
        return ProcessWindowMessage(snapshotWindow, SnapshotAddresses(), message);
    return false;
}

// Calls the window directly, so no message is parsed or matched.
void MaxMspOscHelpAndStatus::OpenStatusWinwdow() { statusWindow.SetVisibleAndToFront(); }

} // namespace zgui
