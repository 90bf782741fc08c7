/*
 * Turns OSC messages into actions on three information windows that share one set of rows.
 * ProcessMessage picks the window by the start of the address; one template then walks that
 * window's address table and acts on the first row that matches. Each window builds its panel on
 * the heap, hands it to JUCE as owned content and keeps a raw pointer for typed access, so that
 * pointer is good only while the content is in place.
 */
#include "common/ZguiMaxMspOscHelpAndStatus.h"

#include "common/ZguiOscArguments.h"
#include "osc/ZspOscAddress.h"
#include "widgets/ZguiWidgetsOscInformation.h"
#include "widgets/ZguiWidgetsOscSnapshot.h"

#include <algorithm>

namespace zgui
{

namespace
{

// The addresses of one window's vocabulary, parsed once.
struct InformationWindowAddresses
{
    explicit InformationWindowAddresses(char const* prefix)
        : prefix(prefix), open(zsp::String(prefix) + "/open"), close(zsp::String(prefix) + "/close"),
          openOrClose(zsp::String(prefix) + "/openorclose"), fontSize(zsp::String(prefix) + "/font/size"),
          floating(zsp::String(prefix) + "/floating"), hidesOnDeactivate(zsp::String(prefix) + "/hidesondeactivate")
    {
    }

    // Used in two ways: StartsWith() on it selects the window, and a full match makes the bare
    // "/help" mean open.
    zsp::OscAddress prefix;
    zsp::OscAddress open;
    zsp::OscAddress close;
    zsp::OscAddress openOrClose;
    zsp::OscAddress fontSize;
    zsp::OscAddress floating;
    zsp::OscAddress hidesOnDeactivate;
};

InformationWindowAddresses const& HelpAddresses()
{
    // Built at the first call rather than at load, so it does not depend on the order in which
    // static objects of other files are made.
    static InformationWindowAddresses const addresses("/help");
    return addresses;
}

InformationWindowAddresses const& StatusAddresses()
{
    static InformationWindowAddresses const addresses("/status");
    return addresses;
}

InformationWindowAddresses const& SnapshotAddresses()
{
    static InformationWindowAddresses const addresses("/snapshot");
    return addresses;
}

// Gives up the native window too: after a close isOnDesktop() is false, whereas a window that was
// built but not yet shown is hidden and still on the desktop.
void HideWindow(DocumentWindow& window)
{
    window.setVisible(false);
    window.removeFromDesktop();
}

// The rows of one window's column, in order; the first matching row decides.
template <typename Window>
bool ProcessInformationWindowMessage(Window& window, InformationWindowAddresses const& a, zsp::OscMessage const& message)
{
    bool const noArgument = message.GetNumArguments() == 0;
    if (message.PatternMatches(a.prefix) || message.PatternMatches(a.open))
    {
        // A matching address with the wrong arguments ends the search: "/help 1" is refused here
        // and no later row sees it.
        if (!noArgument)
            return false;
        window.SetVisibleAndToFront();
        return true;
    }
    if (message.PatternMatches(a.close))
    {
        if (!noArgument)
            return false;
        HideWindow(window);
        return true;
    }
    if (message.PatternMatches(a.openOrClose))
    {
        if (!noArgument)
            return false;
        // Reads the window's own state, so a window hidden by its close button opens at the next
        // toggle.
        if (window.isVisible())
            HideWindow(window);
        else
            window.SetVisibleAndToFront();
        return true;
    }
    if (message.PatternMatches(a.fontSize))
    {
        // Empty for a string, NaN, infinity, no argument or two of them, so the clamp below works
        // on one finite number. 1e30 becomes 1e6 there, and -5 passes unchanged.
        std::optional<double> const size = oscargs::FiniteNumber(message);
        if (!size)
            return false;
        // Within float range before the conversion; the panel keeps its own limits.
        window.GetPanel().SetFontSize(static_cast<float>(std::clamp(*size, -1.0e6, 1.0e6)));
        return true;
    }
    if (message.PatternMatches(a.floating))
    {
        // An integer other than 1 counts as false: "/help/floating 2" is taken and clears the
        // flag, while the float 1.0 is refused.
        std::optional<bool> const onTop = oscargs::Boolean(message);
        if (!onTop)
            return false;
        window.setAlwaysOnTop(*onTop);
        return true;
    }
    if (message.PatternMatches(a.hidesOnDeactivate))
    {
        std::optional<bool> const hides = oscargs::Boolean(message);
        if (!hides)
            return false;
        window.SetHidesOnDeactivate(*hides);
        return true;
    }
    return false;
}

// Makes the panel the window's content and centres the window at the panel's size.
void ShowPanelIn(DocumentWindow& window, juce::Component* panel, char const* title)
{
    window.SetTitle(zsp::String(title));
    // Ownership passes to the window here. With true the window resizes to fit the panel, so the
    // width and height read on the next line are already the fitted ones.
    window.setContentOwned(panel, true);
    window.centreWithSize(window.getWidth(), window.getHeight());
}

} // namespace

MaxMspOscHelpWindow::MaxMspOscHelpWindow(zsp::OscInterface& oscInterface) : DocumentWindow(nullptr)
{
    documentationComponent = new widgets::OscDocumentationComponent(oscInterface);
    ShowPanelIn(*this, documentationComponent, "help window");
}

MaxMspOscHelpWindow::~MaxMspOscHelpWindow()
{
    clearContentComponent(); // deletes the owned panel once
    documentationComponent = nullptr;
}

MaxMspOscStatusWindow::MaxMspOscStatusWindow(zsp::OscInterface& oscInterface) : DocumentWindow(nullptr)
{
    statusComponent = new widgets::OscStatusComponent(oscInterface);
    ShowPanelIn(*this, statusComponent, "status window");
}

MaxMspOscStatusWindow::~MaxMspOscStatusWindow()
{
    clearContentComponent();
    statusComponent = nullptr;
}

MaxMspOscSnapshotWindow::MaxMspOscSnapshotWindow(zsp::OscInterface& oscInterface) : DocumentWindow(nullptr)
{
    snapshotComponent = new widgets::OscSnapshotComponent(oscInterface);
    ShowPanelIn(*this, snapshotComponent, "snapshot window");
}

MaxMspOscSnapshotWindow::~MaxMspOscSnapshotWindow()
{
    clearContentComponent();
    snapshotComponent = nullptr;
}

MaxMspOscHelpAndStatus::MaxMspOscHelpAndStatus(zsp::OscInterface& oscInterface)
    : helpWindow(oscInterface), statusWindow(oscInterface), snapshotWindow(oscInterface)
{
}

MaxMspOscHelpAndStatus::~MaxMspOscHelpAndStatus() = default;

bool MaxMspOscHelpAndStatus::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    zsp::OscAddressPattern const& pattern = message.GetPattern();
    // Once a prefix fits, that window's answer is final: "/help/unknown" is not tried on the other
    // two.
    if (pattern.StartsWith(HelpAddresses().prefix))
        return ProcessInformationWindowMessage(helpWindow, HelpAddresses(), message);
    if (pattern.StartsWith(StatusAddresses().prefix))
        return ProcessInformationWindowMessage(statusWindow, StatusAddresses(), message);
    if (pattern.StartsWith(SnapshotAddresses().prefix))
        return ProcessInformationWindowMessage(snapshotWindow, SnapshotAddresses(), message);
    return false;
}

void MaxMspOscHelpAndStatus::OpenStatusWinwdow() { statusWindow.SetVisibleAndToFront(); }

} // namespace zgui
