/*
 * Backs each HWND with a heap object that owns one JUCE document window. CreateWindowExA checks
 * for a usable display, which also installs the quiet Xlib error handler, then builds the window
 * and hands ownership to the caller as a raw handle. The other calls reach the window through that
 * handle and answer a null one with zero, false, null or an empty string. Hiding a window keeps
 * its object, so the handle stays usable until DestroyWindow.
 */
#include "win32window.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <memory>

namespace {

// Xlib's default handler ends the process on any protocol error (a window-manager atom missing on
// a bare X server, for instance); a plug-in relies on its host for a quiet one, as here.
int Win32IgnoreXError(Display*, XErrorEvent*) { return 0; }

void Win32InstallXErrorHandlerOnce() {
    // The static initialiser runs once per process, and a failed attempt is remembered, not
    // retried.
    static const bool installed = [] {
        void* const x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (x11 == nullptr) return false;
        using SetHandler = XErrorHandler (*)(XErrorHandler);
        auto const setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
        if (setHandler != nullptr) setHandler(Win32IgnoreXError);
        return setHandler != nullptr;  // the library stays loaded: JUCE uses it too
    }();
    (void)installed;
}

class Win32TopLevel : public juce::DocumentWindow {
public:
    Win32TopLevel(const juce::String& title, bool resizeable)
        : juce::DocumentWindow(title, juce::Colours::darkgrey,
                               juce::DocumentWindow::closeButton | juce::DocumentWindow::minimiseButton, true) {
        // With the system's title bar JUCE draws none inside the window, so the component's bounds
        // are the content area; the size calculations below rely on this.
        setUsingNativeTitleBar(true);
        setResizable(resizeable, false);
    }
    // The close box hides the window; the owner decides when it goes away.
    void closeButtonPressed() override { setVisible(false); }
};

}  // namespace

struct Win32Window {
    std::unique_ptr<Win32TopLevel> window;
};

bool Win32IsDisplayAvailable() {
    const char* const display = std::getenv("DISPLAY");
    // Tested before JUCE's Desktop is touched, so a process without a display stops here.
    if (display == nullptr || *display == '\0') return false;
    // Must precede the Desktop query, whose X traffic could already raise a protocol error.
    Win32InstallXErrorHandlerOnce();
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

HWND CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR title, DWORD style, int x, int y, int width,
                     int height, HWND parent, HMENU menu, HINSTANCE instance, LPVOID parameter) {
    (void)exStyle, (void)className, (void)parent, (void)menu, (void)instance, (void)parameter;
    if (!Win32IsDisplayAvailable()) return nullptr;
    auto created = std::make_unique<Win32Window>();
    // Of the style bits, only WS_THICKFRAME (resizable) and WS_VISIBLE have an effect.
    created->window = std::make_unique<Win32TopLevel>(juce::String(title != nullptr ? title : ""),
                                                      (style & WS_THICKFRAME) != 0);
    // An outer size of 405 × 322 leaves 400 × 300 for the content; sizes smaller than the frame
    // are held at 1 pixel.
    created->window->setBounds(x, y, std::max(1, width - kWin32FrameWidth), std::max(1, height - kWin32FrameHeight));
    // Without a peer there is no native window; the unique_ptr frees what was built.
    if (created->window->getPeer() == nullptr) return nullptr;
    created->window->setVisible((style & WS_VISIBLE) != 0);
    return created.release();
}

// Returns whether the window was visible before the call, not whether the call succeeded. Any
// command other than SW_HIDE shows the window and raises it without asking for keyboard focus.
BOOL ShowWindow(HWND window, int command) {
    if (window == nullptr) return 0;
    const bool wasVisible = window->window->isVisible();
    window->window->setVisible(command != SW_HIDE);
    if (command != SW_HIDE) window->window->toFront(false);
    return wasVisible ? 1 : 0;
}

BOOL SetWindowTextA(HWND window, LPCSTR text) {
    if (window == nullptr) return 0;
    window->window->setName(juce::String(text != nullptr ? text : ""));
    return 1;
}

// Deleting the object also destroys the JUCE window, so the handle must not be used afterwards.
BOOL DestroyWindow(HWND window) {
    if (window == nullptr) return 0;
    delete window;
    return 1;
}

void* Win32GetNativeHandle(HWND window) { return window != nullptr ? window->window->getWindowHandle() : nullptr; }

const char* Win32GetWindowTitle(HWND window) {
    return window != nullptr ? window->window->getName().toRawUTF8() : "";
}

// The frame was already taken off at creation, so nothing is subtracted here. A null handle leaves
// the outputs unchanged.
bool Win32GetWindowBounds(HWND window, int& x, int& y, int& contentWidth, int& contentHeight) {
    if (window == nullptr) return false;
    const juce::Rectangle<int> bounds = window->window->getBounds();
    x = bounds.getX();
    y = bounds.getY();
    contentWidth = bounds.getWidth();
    contentHeight = bounds.getHeight();
    return true;
}

bool Win32IsWindowVisible(HWND window) { return window != nullptr && window->window->isVisible(); }
