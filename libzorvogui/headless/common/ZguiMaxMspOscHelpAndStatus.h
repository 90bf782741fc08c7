// The three information windows of one OSC-addressable object: help (its OSC documentation),
// status (its current state) and snapshots, with the "/help", "/status" and "/snapshot"
// vocabularies that open, close and tune them. Headless: each window keeps what it would show,
// and its panel keeps its font size.
#pragma once

#include "common/ZguiDocumentWindow.h"
#include "osc/ZspMessageFlag.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

#include <memory>

namespace zgui
{

// The panel of one information window; it only reads the interface.
class OscInformationPanel
{
public:
    explicit OscInformationPanel(zsp::OscInterface& oscInterface) noexcept : oscInterface(oscInterface) {}
    void SetFontSize(float size) noexcept { fontSize = size; }
    float GetFontSize() const noexcept { return fontSize; }
    zsp::OscInterface& GetOscInterface() const noexcept { return oscInterface; }

private:
    zsp::OscInterface& oscInterface;
    float fontSize = 11.0f;
};

// A document window owning its panel.
class MaxMspOscInformationWindow : public DocumentWindow
{
public:
    MaxMspOscInformationWindow(zsp::OscInterface& oscInterface, zsp::String const& title);
    ~MaxMspOscInformationWindow() override;
    OscInformationPanel& GetPanel() noexcept { return *panel; }
    OscInformationPanel const& GetPanel() const noexcept { return *panel; }

private:
    std::unique_ptr<OscInformationPanel> panel;
};

class MaxMspOscHelpWindow : public MaxMspOscInformationWindow
{
public:
    explicit MaxMspOscHelpWindow(zsp::OscInterface& oscInterface);
    ~MaxMspOscHelpWindow() override;
};

class MaxMspOscStatusWindow : public MaxMspOscInformationWindow
{
public:
    explicit MaxMspOscStatusWindow(zsp::OscInterface& oscInterface);
    ~MaxMspOscStatusWindow() override;
};

class MaxMspOscSnapshotWindow : public MaxMspOscInformationWindow
{
public:
    explicit MaxMspOscSnapshotWindow(zsp::OscInterface& oscInterface);
    ~MaxMspOscSnapshotWindow() override;
};

class MaxMspOscHelpAndStatus
{
public:
    // Builds the help, status and snapshot windows, in this order, hidden. The interface is not
    // owned and must outlive this object.
    explicit MaxMspOscHelpAndStatus(zsp::OscInterface& oscInterface);
    // Destroys the snapshot, status and help windows, in this order.
    ~MaxMspOscHelpAndStatus();
    MaxMspOscHelpAndStatus(MaxMspOscHelpAndStatus const&) = delete;
    MaxMspOscHelpAndStatus& operator=(MaxMspOscHelpAndStatus const&) = delete;

    // For P in "/help", "/status", "/snapshot" (whole address parts, tried in this order): P and
    // P/open show the window, P/close hides it, P/openorclose toggles it, P/font/size (one
    // number) sets the panel's font size, P/floating and P/hidesondeactivate (one boolean: T,
    // F, or an integer that is true only when 1) set those flags. True when the message was
    // one of these; false, and nothing changes, otherwise. The flag is not used.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag);

    // Shows the status window as "/status/open" does.
    void OpenStatusWinwdow();

    MaxMspOscHelpWindow helpWindow;
    MaxMspOscStatusWindow statusWindow;
    MaxMspOscSnapshotWindow snapshotWindow;
};

} // namespace zgui
