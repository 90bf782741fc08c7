// The snapshot panel of an object's OSC interface: numbered, titled in-memory snapshots of its
// state that the user stores, recalls, deletes, exports to a text file (one OSC message per line)
// or copies to the clipboard. The snapshots live as long as the panel.
// Everything runs on the JUCE message thread (Max's main thread).
#pragma once

#include "common/ZguiComponent.h"
#include "containers/ZspOwnedVector.h"
#include "osc/ZspOscSnapshotManager.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsLists.h"
#include "widgets/ZguiWidgetsValue.h"

namespace widgets
{

class OscSnapshotRows;

// One slot: "#n", its title and the store, recall, delete, export and copy buttons.
class OscSnapshotOneRow : public zgui::Component, public juce::Button::Listener, public juce::TextEditor::Listener
{
public:
    explicit OscSnapshotOneRow(OscSnapshotRows& rows);
    ~OscSnapshotOneRow() override;

    // Shows the snapshot; buttons acting on the content are enabled only when it is not empty.
    void Set(zsp::OscSnapshotManager::OneSnapshot const& snapshot, bool notify);
    void SetBackgroundColour(juce::Colour const& colour);
    juce::Colour GetBackgroundColour() const noexcept { return backgroundColour; }

    void paint(juce::Graphics& g) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;
    void textEditorTextChanged(juce::TextEditor&) override;
    void textEditorReturnKeyPressed(juce::TextEditor&) override;
    void textEditorEscapeKeyPressed(juce::TextEditor&) override;
    void textEditorFocusLost(juce::TextEditor&) override;

    Label& GetNumberLabel() noexcept { return numberLabel; }
    TextEditor& GetTitleEditor() noexcept { return titleEditor; }
    PushButton& GetStoreButton() noexcept { return storeButton; }
    PushButton& GetRecallButton() noexcept { return recallButton; }
    PushButton& GetDeleteButton() noexcept { return deleteButton; }
    PushButton& GetExportButton() noexcept { return exportButton; }
    PushButton& GetCopyButton() noexcept { return copyButton; }

private:
    unsigned long index() const;
    void storeTitle();
    void act(juce::Button* button);

    OscSnapshotRows& rows;
    juce::Colour backgroundColour = juce::Colours::transparentWhite;
    Label numberLabel;
    TextEditor titleEditor;
    PushButton storeButton;
    PushButton recallButton;
    PushButton deleteButton;
    PushButton exportButton;
    PushButton copyButton;
};

// The column of rows; owns the snapshots.
class OscSnapshotRows : public zgui::Component, public juce::Button::Listener
{
public:
    explicit OscSnapshotRows(zsp::OscInterface& oscInterface);
    ~OscSnapshotRows() override;

    // Makes the rows match the snapshots: rows are added or removed at the end only.
    void Update();

    void mouseDown(juce::MouseEvent const& event) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    zsp::OscSnapshotManager& GetSnapshotManager() noexcept { return snapshotManager; }
    zsp::OscInterface& GetOscInterface() noexcept { return oscInterface; }
    unsigned long GetNumRows() const noexcept { return rowList.Size(); }
    OscSnapshotOneRow& GetRow(unsigned long i) { return *rowList[i]; }
    // Position of the row in the column, counted from 0; the row must be one of the column's.
    unsigned long IndexOf(OscSnapshotOneRow const* row) const;

    static juce::Colour EvenRowColour() { return juce::Colour::fromRGB(237, 243, 254); }

private:
    zsp::OscInterface& oscInterface;
    zsp::OscSnapshotManager snapshotManager;
    zsp::OwnedVector<OscSnapshotOneRow> rowList;
};

class OscSnapshotComponent : public zgui::ComponentWithOscInterface, public juce::Button::Listener
{
public:
    // The interface is the object's; it must outlive the panel.
    explicit OscSnapshotComponent(zsp::OscInterface& oscInterface);
    ~OscSnapshotComponent() override;

    // The snapshot panel has no font-size setting.
    void SetFontSize(float) noexcept {}

    void mouseDown(juce::MouseEvent const& event) override;
    void resized() override;
    void buttonClicked(juce::Button* button) override;

    OscSnapshotRows& GetRows() noexcept { return snapshotRows; }
    PushButton& GetAddButton() noexcept { return addButton; }
    Viewport& GetViewport() noexcept { return viewport; }

private:
    Viewport viewport;
    OscSnapshotRows snapshotRows;
    PushButton addButton;
};

} // namespace widgets
