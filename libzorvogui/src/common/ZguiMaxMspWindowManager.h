// The floating window in which a Max object shows its editor component, and at the same time the
// object's OSC entry point: it answers "/window" (its own window), "/help", "/status" and
// "/snapshot" (its information windows), "/keymapping" (the process-wide keyboard shortcuts,
// their editor window and XML files) and the common messages, and passes everything else to the
// hosted component. Its state is the component's followed by the window's ("/window/...").
// Everything runs on the JUCE message thread (Max's main thread); the owner queues incoming OSC.
#pragma once

#include "common/ZguiComponent.h"
#include "common/ZguiDocumentWindow.h"
#include "common/ZguiMaxMspOscHelpAndStatus.h"
#include "containers/ZspVector.h"
#include "files/ZspFile.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"

namespace zgui
{

class MaxMspWindowManager : public DocumentWindow,
                            public zsp::OscInterface,
                            public KeyMappingsSwitch,
                            private juce::ComponentListener
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        // After the window moved, was resized, shown, hidden or retitled; `windowState` is the
        // "/window" state, a copy for each listener.
        virtual void WindowChanged(MaxMspWindowManager& manager, zsp::OscBundle const& windowState) = 0;
    };

    // Limits of the window's numbers: larger requests would make JUCE allocate a window image
    // of that size; non-finite numbers are refused.
    static constexpr int maximumWindowSize = 16384;   // pixels, width and height from 1
    static constexpr int maximumWindowPosition = 16384; // pixels, either sign
    static constexpr int maximumTitleBarHeight = 200; // pixels, from 0
    static constexpr float maximumScale = 1000.0f;    // percent

    // Hidden, centred at the component's size plus the frame; owns the component (not null).
    // Without an X display the component is deleted and "no display: windows cannot be opened"
    // is thrown.
    explicit MaxMspWindowManager(ComponentWithOscInterface* component);
    ~MaxMspWindowManager() override;

    void AddWindowListener(Listener* listener);
    void RemoveWindowListener(Listener* listener);

    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    bool processWindowMessage(zsp::OscMessage const& message);
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;
    zsp::OscDocumentation GetOscDocumentation(bool withCommonMessages) const override;
    zsp::OscBundle getCurrentWindowStateAsOscBundle() const;

    // Every mapping of the process-wide shortcut set, as JUCE's key-mapping XML. True on success.
    bool SaveKeyMappingInXmlFile(zsp::File const& file);
    // Replaces the process-wide shortcuts by those of the file. Files that are not XML, too large
    // or nested too deeply for JUCE's recursive parser give false.
    bool LoadKeyMappingInXmlFile(zsp::File const& file);

    bool AreKeyMappingsActive() const override { return keyMappingsActive; }

    ComponentWithOscInterface& GetComponent() const noexcept { return *component; }
    MaxMspOscHelpAndStatus& GetHelpAndStatus() noexcept { return helpAndStatus; }
    KeyMappingEditorWindow& GetKeyMappingWindow() noexcept { return keyMappingWindow; }
    unsigned long GetNumWindowListeners() const noexcept { return windowListeners.Size(); }

private:
    bool processKeyMappingMessage(zsp::OscMessage const& message);
    void hide();
    void notifyListeners();
    void componentMovedOrResized(juce::Component& changed, bool wasMoved, bool wasResized) override;
    void componentVisibilityChanged(juce::Component& changed) override;
    void componentNameChanged(juce::Component& changed) override;

    ComponentWithOscInterface* component;
    MaxMspOscHelpAndStatus helpAndStatus;
    KeyMappingEditorWindow keyMappingWindow;
    bool keyMappingsActive = true;
    zsp::Vector<Listener*> windowListeners;
};

} // namespace zgui
