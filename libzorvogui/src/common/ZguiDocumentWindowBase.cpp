/*
 * Opens, shows, closes and sizes the floating window, and matches key presses against the shortcut
 * table. Construction checks for a display first, then puts a hidden window on the desktop and
 * ties it to the shared command manager, whose key mappings turn key presses into calls of
 * perform. Closing, by button or by command, hides the window and drops its native window, while
 * the object stays alive and can be shown again. The key-mapping window builds on the same steps
 * with an editor as its content. ShortCuts keeps no state and does not depend on the windows.
 */
#include "common/ZguiDocumentWindowBase.h"

#include "common/ZguiCommon.h"
#include "common/ZguiDisplay.h"
#include "common/ZspExceptions.h"
#include "widgets/ZguiWidgetsKeyMappingEditor.h"

namespace zgui
{

namespace
{

// Runs before any window part is built: without a display nothing is made.
juce::String RequireDisplay(juce::Component* content)
{
    if (!IsDisplayAvailable())
    {
        // The throw leaves the constructor unfinished, so no destructor will free the content
        // later; it must go here. Deleting null does nothing.
        delete content;
        throw zsp::Exception(zsp::String(noDisplayError), ZSP_HERE);
    }
    return "title";
}

} // namespace

// The final false stops JUCE from adding the window to the desktop itself: during base
// construction a virtual call cannot reach this class's getDesktopWindowStyleFlags, so
// addToDesktop waits for the body.
DocumentWindow::DocumentWindow(juce::Component* content)
    : juce::DocumentWindow(RequireDisplay(content), juce::Colours::lightgrey, juce::DocumentWindow::allButtons, false)
{
    setUsingNativeTitleBar(true);
    setDropShadowEnabled(true);
    setOpaque(juce::Desktop::canUseSemiTransparentWindows());
    setResizable(true, true);
    addToDesktop();
    if (content != nullptr)
    {
        // The true makes the window take the content's size, so the centring has to follow it.
        setContentOwned(content, true);
        centreWithSize(getWidth(), getHeight());
    }
    setVisible(false);
    RegisterAllCommandsForTarget(this);
    addKeyListener(GetApplicationCommandManager().getKeyMappings());
    setWantsKeyboardFocus(true);
}

DocumentWindow::~DocumentWindow()
{
    removeKeyListener(GetApplicationCommandManager().getKeyMappings());
    // The desktop holds a plain pointer to its kiosk component, so full screen must end before
    // this window is gone.
    if (juce::Desktop::getInstance().getKioskModeComponent() == this)
        juce::Desktop::getInstance().setKioskModeComponent(nullptr, true);
    removeFromDesktop();
}

// Starts from ResizableWindow and passes over juce::DocumentWindow, which would add flags for the
// allButtons given at construction; so the three fields alone decide the buttons.
int DocumentWindow::getDesktopWindowStyleFlags() const
{
    int flags = juce::ResizableWindow::getDesktopWindowStyleFlags();
    if (minimiseButton)
        flags |= juce::ComponentPeer::windowHasMinimiseButton;
    if (maximiseButton)
        flags |= juce::ComponentPeer::windowHasMaximiseButton;
    if (closeButton)
        flags |= juce::ComponentPeer::windowHasCloseButton;
    return flags;
}

// Stores the choice only. The flags are read when a native window is built, so one already on the
// desktop keeps its buttons until it is built anew.
void DocumentWindow::SetTitleBarButtons(bool minimise, bool maximise, bool close)
{
    minimiseButton = minimise;
    maximiseButton = maximise;
    closeButton = close;
}

void DocumentWindow::closeButtonPressed()
{
    setVisible(false);
    removeFromDesktop();
}

// A window on the desktop has no parent component, so the search for a further target ends here
// with null.
juce::ApplicationCommandTarget* DocumentWindow::getNextCommandTarget() { return findFirstTargetParentComponent(); }

void DocumentWindow::getAllCommands(juce::Array<juce::CommandID>& commands)
{
    commands.add(fullScreenCommand);
    commands.add(closeWindowCommand);
    commands.add(maximizeWindowCommand);
}

void DocumentWindow::getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result)
{
    using M = juce::ModifierKeys;
    switch (commandID)
    {
    case fullScreenCommand:
        result.setInfo("full screen", "set full screen", "window", 0);
        result.addDefaultKeypress('f', M::ctrlModifier);
        result.addDefaultKeypress('f', M::commandModifier);
        break;
    case closeWindowCommand:
        result.setInfo("close window", "close window", "window", 0);
        result.addDefaultKeypress('w', M::ctrlModifier);
        result.addDefaultKeypress('w', M::commandModifier);
        break;
    case maximizeWindowCommand:
        result.setInfo("maximize window", "maximize window", "window", 0);
        result.addDefaultKeypress('f', M::shiftModifier);
        break;
    default: break;
    }
}

bool DocumentWindow::perform(juce::ApplicationCommandTarget::InvocationInfo const& info)
{
    switch (info.commandID)
    {
    case fullScreenCommand:
        if (isKioskMode())
            juce::Desktop::getInstance().setKioskModeComponent(nullptr, true);
        else
            juce::Desktop::getInstance().setKioskModeComponent(this, true);
        return true;
    case closeWindowCommand:
        setVisible(false);
        removeFromDesktop();
        return true;
    case maximizeWindowCommand:
        // Sets the bounds once and is no toggle: the earlier bounds are not kept, and repeating
        // the command does not bring them back.
        if (auto const* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
            setBounds(display->userArea);
        return true;
    default: return false;
    }
}

void DocumentWindow::SetTitle(zsp::String const& newTitle)
{
    // GetTitle returns this copy; the JUCE name below is what the title bar shows.
    title = newTitle;
    setName(ToJuce(newTitle));
}

void DocumentWindow::SetVisibleAndToFront()
{
    // A closed window has lost its native window and needs a new one before it can be shown or
    // take the keyboard focus.
    if (!isOnDesktop())
        KeepingBounds([this] { addToDesktop(); });
    setVisible(true);
    toFront(true);
    grabKeyboardFocus();
    // Hiding on deactivation is an AppKit window setting; X11 windows have none (stored only).
}

// Each half is truncated by itself: width 301 in an area 1440 wide gives 720 - 150 = 570, where
// (1440 - 301) / 2 would give 569. A window larger than the area starts before its edge.
juce::Rectangle<int> DocumentWindow::CentredIn(juce::Rectangle<int> ua, int width, int height)
{
    return {ua.getX() + ua.getWidth() / 2 - width / 2, ua.getY() + ua.getHeight() / 2 - height / 2, width, height};
}

void DocumentWindow::SetCenterOnScreen()
{
    if (auto const* display = juce::Desktop::getInstance().getDisplays().getDisplayForPoint(getScreenPosition()))
        setBounds(CentredIn(display->userArea, getWidth(), getHeight()));
}

KeyMappingEditorWindow::KeyMappingEditorWindow(ComponentWithOscInterface&) : DocumentWindow(nullptr)
{
    editorComponent = new widgets::KeyMappingEditorComponent(*GetApplicationCommandManager().getKeyMappings());
    SetTitle(zsp::String("key mapping window"));
    setContentOwned(editorComponent, true);
    // The base constructor got null content and skipped its centring, so it is done here, once the
    // editor has given the window its size.
    centreWithSize(getWidth(), getHeight());
}

KeyMappingEditorWindow::~KeyMappingEditorWindow()
{
    clearContentComponent(); // deletes the owned editor once
    editorComponent = nullptr;
}

bool ShortCuts::CorrespondsTo(juce::KeyPress const& press, Type const& type)
{
    using K = juce::KeyPress;
    using M = juce::ModifierKeys;
    // KeyPress equality compares modifiers exactly, so an extra Shift prevents a match; a text
    // character of 0 matches any other.
    auto any = [&press](std::initializer_list<K> keys) {
        for (K const& k : keys)
            if (press == k)
                return true;
        return false;
    };
    switch (type)
    {
    case CmdW: return any({K('w', M::ctrlModifier, 0), K('w', M::commandModifier, 0)});
    case CmdF: return any({K('f', M::ctrlModifier, 0), K('f', M::commandModifier, 0)});
    case CtrlPlus:
        return any({K(K::numberPadAdd, M::ctrlModifier, 0), K('+', M::ctrlModifier, 0), K(',', M::ctrlModifier, 0)});
    case CtrlMinus: return any({K(K::numberPadSubtract, M::ctrlModifier, 0), K('-', M::ctrlModifier, 0)});
    case Plus: return any({K(K::numberPadAdd), K('+'), K('+', M::shiftModifier, 0)});
    case Minus: return any({K(K::numberPadSubtract), K('-')});
    case Equal: return any({K(K::numberPadEquals), K('=')});
    case KeyA: return any({K('a')});
    case KeyS: return any({K('s')});
    case KeyL: return any({K('l')});
    case KeyV: return any({K('v')});
    case CmdA: return any({K('a', M::ctrlModifier, 0), K('a', M::commandModifier, 0)});
    case KeyC: return any({K('c')});
    case KeyM: return any({K('m')});
    case KeyG: return any({K('g')});
    case CmdC: return any({K('c', M::ctrlModifier, 0), K('c', M::commandModifier, 0)});
    case CmdV: return any({K('v', M::ctrlModifier, 0), K('v', M::commandModifier, 0)});
    default: return false;
    }
}

} // namespace zgui
