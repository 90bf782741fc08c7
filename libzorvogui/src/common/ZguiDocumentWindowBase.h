// The floating window of the GUI layer: a JUCE document window with the platform's title bar,
// three window commands (full screen, close, maximise) with default keys, title-bar buttons
// chosen by three flags, and a stored hides-on-deactivate setting. Also the key-mapping window
// and the table of shortcuts that widgets test in their key handlers.
// Everything runs on the JUCE message thread (Max's main thread).
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ZspString.h"

namespace widgets
{
class KeyMappingEditorComponent;
}

namespace zgui
{

class ComponentWithOscInterface;

class DocumentWindow : public juce::DocumentWindow, public juce::ApplicationCommandTarget
{
public:
    enum CommandIDs
    {
        fullScreenCommand = 0x9000,
        closeWindowCommand = 0x9001,
        maximizeWindowCommand = 0x9002
    };

    // Hidden, on the desktop, owning `content` (may be null). Without an X display it deletes
    // `content` and throws "no display: windows cannot be opened".
    explicit DocumentWindow(juce::Component* content);
    ~DocumentWindow() override;

    int getDesktopWindowStyleFlags() const override;
    // Hides the window and takes it off the desktop; it can be shown again.
    void closeButtonPressed() override;

    juce::ApplicationCommandTarget* getNextCommandTarget() override;
    void getAllCommands(juce::Array<juce::CommandID>& commands) override;
    void getCommandInfo(juce::CommandID commandID, juce::ApplicationCommandInfo& result) override;
    bool perform(juce::ApplicationCommandTarget::InvocationInfo const& info) override;

    void SetTitle(zsp::String const& newTitle);
    zsp::String const& GetTitle() const noexcept { return title; }
    void SetVisibleAndToFront();
    void SetCenterOnScreen();
    // Centred on the given user area (integer halves rounding toward zero).
    static juce::Rectangle<int> CentredIn(juce::Rectangle<int> userArea, int width, int height);

    // Stored and reported only: on Linux windows do not hide when the host is deactivated.
    void SetHidesOnDeactivate(bool hides) noexcept { hidesOnDeactivate = hides; }
    bool GetHidesOnDeactivate() const noexcept { return hidesOnDeactivate; }
    void SetTitleBarButtons(bool minimise, bool maximise, bool close);

    // Runs a change after which the window keeps its bounds. A change that builds the native
    // window anew (showing a closed window, its style, opacity, title bar, buttons, resizer or
    // floating) carries the window's place over to the new one rounded through the display scale
    // (JUCE truncates it twice): at 133 % the window moved one or two pixels up and left each time.
    template <typename Change>
    void KeepingBounds(Change&& change)
    {
        juce::Rectangle<int> const before = getBounds();
        change();
        if (getBounds() != before && !isKioskMode() && !isMinimised())
            setBounds(before);
    }

protected:
    bool hidesOnDeactivate = false;
    bool minimiseButton = true;
    bool maximiseButton = true;
    bool closeButton = true;
    zsp::String title;
};

class KeyMappingEditorWindow : public DocumentWindow
{
public:
    // The argument is not read; the editor works on the shared command manager's mappings.
    explicit KeyMappingEditorWindow(ComponentWithOscInterface& owner);
    ~KeyMappingEditorWindow() override;

    widgets::KeyMappingEditorComponent* GetEditorComponent() const noexcept { return editorComponent; }

private:
    widgets::KeyMappingEditorComponent* editorComponent = nullptr;
};

// Key combinations that the widgets test in their key handlers. On Linux Cmd is Ctrl, so each
// Ctrl/Cmd pair of a row is one key press.
struct ShortCuts
{
    enum Type
    {
        CmdW = 0,
        CmdF,
        CtrlPlus,
        CtrlMinus,
        Plus,
        Minus,
        Equal,
        KeyA,
        KeyS,
        KeyL,
        KeyV,
        CmdA,
        KeyC,
        KeyM,
        KeyG,
        CmdC,
        CmdV
    };
    static bool CorrespondsTo(juce::KeyPress const& press, Type const& type);
};

} // namespace zgui
