#include "common/ZguiDisplay.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>

namespace zgui
{

namespace
{

// Xlib's default handler ends the process on any protocol error (for example a window-manager
// atom missing on a bare X server). JUCE installs its own only in standalone applications; a
// plug-in relies on its host, so the layer installs a quiet one, as a host would.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

void InstallXErrorHandlerOnce()
{
    static bool const installed = [] {
        void* const x11 = dlopen("libX11.so.6", RTLD_LAZY | RTLD_GLOBAL);
        if (x11 == nullptr)
            return false;
        using SetHandler = XErrorHandler (*)(XErrorHandler);
        auto const setHandler = reinterpret_cast<SetHandler>(dlsym(x11, "XSetErrorHandler"));
        if (setHandler != nullptr)
            setHandler(IgnoreXError);
        return setHandler != nullptr; // the library stays loaded: JUCE uses it too
    }();
    (void)installed;
}

} // namespace

bool IsDisplayAvailable()
{
    char const* const display = std::getenv("DISPLAY");
    if (display == nullptr || *display == '\0')
        return false;
    InstallXErrorHandlerOnce();
    return juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() != nullptr;
}

} // namespace zgui
