// The three information windows of one OSC-addressable object: help (its OSC documentation),
// status (its current state, refreshed while shown) and snapshots of that state, with the
// "/help", "/status" and "/snapshot" vocabularies that open, close and tune them.
// The windows need an X display: without one, building them throws "no display: windows cannot
// be opened". Everything runs on the JUCE message thread (Max's main thread).
#pragma once

#include "common/ZguiDocumentWindow.h"
#include "osc/ZspMessageFlag.h"
#include "osc/ZspOscInterface.h"
#include "osc/ZspOscMessage.h"

namespace widgets
{
class OscDocumentationComponent;
class OscStatusComponent;
class OscSnapshotComponent;
} // namespace widgets

namespace zgui
{

class MaxMspOscHelpWindow : public DocumentWindow
{
public:
    // Hidden and centred at the panel's size, titled "help window". The interface must outlive it.
    explicit MaxMspOscHelpWindow(zsp::OscInterface& oscInterface);
    ~MaxMspOscHelpWindow() override;
    widgets::OscDocumentationComponent& GetPanel() const noexcept { return *documentationComponent; }

private:
    widgets::OscDocumentationComponent* documentationComponent = nullptr; // owned as the content
};

class MaxMspOscStatusWindow : public DocumentWindow
{
public:
    explicit MaxMspOscStatusWindow(zsp::OscInterface& oscInterface);
    ~MaxMspOscStatusWindow() override;
    widgets::OscStatusComponent& GetPanel() const noexcept { return *statusComponent; }

private:
    widgets::OscStatusComponent* statusComponent = nullptr;
};

class MaxMspOscSnapshotWindow : public DocumentWindow
{
public:
    explicit MaxMspOscSnapshotWindow(zsp::OscInterface& oscInterface);
    ~MaxMspOscSnapshotWindow() override;
    widgets::OscSnapshotComponent& GetPanel() const noexcept { return *snapshotComponent; }

private:
    widgets::OscSnapshotComponent* snapshotComponent = nullptr;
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
    // P/open show the window, P/close hides it, P/openorclose toggles it, P/font/size (one finite
    // number) sets the panel's font size, P/floating and P/hidesondeactivate (one boolean) set
    // those flags. True when the message was one of these; false, and nothing changes,
    // otherwise. The flag is not used.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag);

    // Shows the status window as "/status/open" does.
    void OpenStatusWinwdow();

    MaxMspOscHelpWindow helpWindow;
    MaxMspOscStatusWindow statusWindow;
    MaxMspOscSnapshotWindow snapshotWindow;
};

} // namespace zgui
