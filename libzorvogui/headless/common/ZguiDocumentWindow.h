// A top-level window of the GUI toolkit, headless: it keeps the state a real window would show
// (title, visibility, place on the desktop, keyboard focus, always-on-top, hide-on-deactivate)
// so that what opens and closes which window can be checked without a display.
#pragma once

#include "common/ZspString.h"

namespace zgui
{

class DocumentWindow
{
public:
    // Hidden and not on the desktop, titled `title`.
    explicit DocumentWindow(zsp::String const& title);
    virtual ~DocumentWindow();
    DocumentWindow(DocumentWindow const&) = delete;
    DocumentWindow& operator=(DocumentWindow const&) = delete;

    // Stores the title and makes it the window's name (its title-bar text).
    void SetTitle(zsp::String const& title);
    zsp::String const& GetTitle() const noexcept { return title; }
    zsp::String const& GetName() const noexcept { return name; }

    // Adds the window to the desktop when needed, makes it visible, brings it to the front and
    // gives it the keyboard focus; a pending hide-on-deactivate setting reaches the native
    // window now.
    void SetVisibleAndToFront();
    // Makes the window invisible, then removes it from the desktop. Hiding never destroys it.
    void Hide();

    void SetAlwaysOnTop(bool onTop) noexcept { alwaysOnTop = onTop; }
    // Stored; applied to the native window at once when the window is on the desktop, else
    // when it is next shown.
    void SetHidesOnDeactivate(bool hides) noexcept;

    bool IsVisible() const noexcept { return visible; }
    bool IsOnDesktop() const noexcept { return onDesktop; }
    bool HasKeyboardFocus() const noexcept { return keyboardFocus; }
    bool IsAlwaysOnTop() const noexcept { return alwaysOnTop; }
    bool GetHidesOnDeactivate() const noexcept { return hidesOnDeactivate; }
    // What the native window was last told; false until a peer existed.
    bool GetNativeHidesOnDeactivate() const noexcept { return nativeHidesOnDeactivate; }
    // Times the window was brought to the front.
    int GetNumTimesBroughtToFront() const noexcept { return numTimesToFront; }

private:
    zsp::String title;
    zsp::String name;
    bool visible = false;
    bool onDesktop = false;
    bool keyboardFocus = false;
    bool alwaysOnTop = false;
    bool hidesOnDeactivate = false;
    bool nativeHidesOnDeactivate = false;
    int numTimesToFront = 0;
};

} // namespace zgui
