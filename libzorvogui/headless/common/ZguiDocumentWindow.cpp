/*
 * Models a window as flags that showing and hiding switch together; the hide-on-deactivate wish
 * reaches its native copy only while the window is on the desktop.
 */
#include "common/ZguiDocumentWindow.h"

namespace zgui
{

DocumentWindow::DocumentWindow(zsp::String const& initialTitle) { SetTitle(initialTitle); }

DocumentWindow::~DocumentWindow() = default;

void DocumentWindow::SetTitle(zsp::String const& newTitle)
{
    title = newTitle;
    name = newTitle;
}

void DocumentWindow::SetVisibleAndToFront()
{
    if (!onDesktop)
    {
        onDesktop = true;
        nativeHidesOnDeactivate = hidesOnDeactivate;
    }
    visible = true;
    keyboardFocus = true;
    // Counts each call, even if the window was already visible.
    ++numTimesToFront;
}

void DocumentWindow::Hide()
{
    visible = false;
    keyboardFocus = false;
    onDesktop = false;
}

void DocumentWindow::SetHidesOnDeactivate(bool hides) noexcept
{
    hidesOnDeactivate = hides;
    if (onDesktop)
        nativeHidesOnDeactivate = hides;
}

} // namespace zgui
