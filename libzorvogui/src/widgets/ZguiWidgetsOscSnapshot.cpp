/*
 * Keeps a scrolling column of rows in step with a snapshot manager that holds the titles and
 * contents. A row finds its slot by its position in the column and, on a click, writes its title
 * to the manager, acts on that slot and has the column update. Update is the path back from
 * manager to screen: it matches the number of rows and refills each of them. Deleting and adding
 * slots change the manager first and then call Update. The work of button and title callbacks runs
 * inside GuardCallback.
 */
#include "widgets/ZguiWidgetsOscSnapshot.h"

#include "common/ZguiCallbackGuard.h"
#include "common/ZguiCommon.h"
#include "common/ZguiFiles.h"

namespace widgets
{

OscSnapshotOneRow::OscSnapshotOneRow(OscSnapshotRows& rows)
    : rows(rows), numberLabel(zsp::String()), titleEditor(zsp::String()), storeButton(zsp::String("store")),
      recallButton(zsp::String("recall")), deleteButton(zsp::String("x")), exportButton(zsp::String("export")),
      copyButton(zsp::String("copy"))
{
    juce::Font const font = zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 13.0f);
    numberLabel.SetFont(font);
    titleEditor.setFont(font);
    titleEditor.setMultiLine(false, false);
    titleEditor.setReturnKeyStartsNewLine(false);
    titleEditor.setTabKeyUsedAsCharacter(false);
    titleEditor.setColour(juce::TextEditor::outlineColourId, juce::Colours::white.withAlpha(0.5f));
    titleEditor.setTextToShowWhenEmpty(juce::String(), juce::Colours::transparentBlack);
    storeButton.SetTooltip(zsp::String("store snapshot in the current slot"));
    recallButton.SetTooltip(zsp::String("recall snapshot from the current slot"));
    deleteButton.SetTooltip(zsp::String("delete the slot"));
    exportButton.SetTooltip(zsp::String("export snapshort"));
    copyButton.SetTooltip(zsp::String("copy to clipboard"));

    addAndMakeVisible(numberLabel);
    addAndMakeVisible(titleEditor);
    for (PushButton* button : {&storeButton, &recallButton, &deleteButton, &exportButton, &copyButton})
        addAndMakeVisible(*button);
    // The delete button is left out: the column listens to it, because removing a slot changes the
    // other rows too.
    for (PushButton* button : {&storeButton, &recallButton, &exportButton, &copyButton})
        button->addListener(this);
    titleEditor.addListener(this);
    setSize(450, 30);
}

OscSnapshotOneRow::~OscSnapshotOneRow() = default;

// Looked up on each call rather than stored, so the row has to be in the column's list already.
unsigned long OscSnapshotOneRow::index() const { return rows.IndexOf(this); }

void OscSnapshotOneRow::Set(zsp::OscSnapshotManager::OneSnapshot const& snapshot, bool notify)
{
    numberLabel.SetText(zsp::String("#") + zsp::String(index() + 1), false);
    titleEditor.SetText(snapshot.title, notify);
    bool const stored = snapshot.content.IsNotEmpty();
    storeButton.setEnabled(true);
    for (PushButton* button : {&recallButton, &deleteButton, &exportButton, &copyButton})
        button->setEnabled(stored);
}

void OscSnapshotOneRow::SetBackgroundColour(juce::Colour const& colour)
{
    if (colour == backgroundColour)
        return;
    backgroundColour = colour;
    repaint();
}

void OscSnapshotOneRow::paint(juce::Graphics& g) { g.fillAll(backgroundColour); }

void OscSnapshotOneRow::resized()
{
    int const h = getHeight() - 2;
    numberLabel.setBounds(1, 1, 25, h);
    titleEditor.setBounds(28, 1, 130, h);
    storeButton.setBounds(160, 1, 45, h);
    recallButton.setBounds(207, 1, 45, h);
    deleteButton.setBounds(254, 1, 25, h);
    exportButton.setBounds(289, 1, 45, h);
    copyButton.setBounds(336, 1, 45, h);
}

void OscSnapshotOneRow::storeTitle()
{
    rows.GetSnapshotManager().SetSnapshotTitle(index(), zgui::FromJuce(titleEditor.getText()));
}

void OscSnapshotOneRow::act(juce::Button* button)
{
    unsigned long const i = index();
    // The title goes to the manager before the action, because the Update that follows a click
    // refills the editor from there.
    storeTitle();
    zsp::OscSnapshotManager& manager = rows.GetSnapshotManager();
    if (button == &storeButton)
    {
        manager.StoreSnaphot(i);
    }
    else if (button == &recallButton)
    {
        manager.RecallSnaphot(i);
    }
    else if (button == &exportButton)
    {
        std::optional<juce::File> const file = zgui::ChooseFile(
            {"export snapshot...", juce::File::getSpecialLocation(juce::File::userHomeDirectory), "*.txt", true});
        // The manager's content is read after the dialog: the panel may have changed meanwhile.
        if (file && manager.GetSnapshotContent(i).IsNotEmpty())
            manager.GetSnapshotContent(i).SaveAsTextFile(zsp::File(zgui::FromJuce(file->getFullPathName())),
                                                       zsp::Overwrite::Allowed, zsp::String::NewLine());
    }
    else if (button == &copyButton)
    {
        zsp::OscBundle const& content = manager.GetSnapshotContent(i);
        if (content.IsNotEmpty())
        {
            juce::ModifierKeys const held = juce::ModifierKeys::currentModifiers;
            bool const lines = held.isShiftDown() || held.isCtrlDown();
            content.CopyToClipboard(lines ? zsp::String::NewLine() : zsp::String(", "));
        }
    }
}

void OscSnapshotOneRow::buttonClicked(juce::Button* button)
{
    OscSnapshotRows& column = rows;
    zgui::GuardCallback(column.GetOscInterface(), "snapshot", [&] { act(button); });
    // The column's state is shown again whatever happened (titles and enabled buttons).
    zgui::GuardCallback(column.GetOscInterface(), "snapshot", [&] { column.Update(); });
}

// Runs on each change of the text, so the manager's title keeps up with the editor while typing.
void OscSnapshotOneRow::textEditorTextChanged(juce::TextEditor&)
{
    zgui::GuardCallback(rows.GetOscInterface(), "snapshot title", [this] { storeTitle(); });
}
void OscSnapshotOneRow::textEditorReturnKeyPressed(juce::TextEditor& editor) { textEditorTextChanged(editor); }
// Escape keeps the typed title, like Return; it does not bring back the old one.
void OscSnapshotOneRow::textEditorEscapeKeyPressed(juce::TextEditor& editor) { textEditorTextChanged(editor); }
void OscSnapshotOneRow::textEditorFocusLost(juce::TextEditor& editor) { textEditorTextChanged(editor); }

OscSnapshotRows::OscSnapshotRows(zsp::OscInterface& oscInterface)
    : oscInterface(oscInterface), snapshotManager(oscInterface)
{
    snapshotManager.AddNewSnapshot();
    Update();
    setSize(450, 400);
}

OscSnapshotRows::~OscSnapshotRows()
{
    // Rows go before the manager (a member declared earlier); they are children of this column.
    removeAllChildren();
    rowList.DeleteAllElements();
}

unsigned long OscSnapshotRows::IndexOf(OscSnapshotOneRow const* row) const
{
    for (unsigned long i = 0; i < rowList.Size(); ++i)
        if (rowList[i] == row)
            return i;
    return rowList.Size();
}

void OscSnapshotRows::Update()
{
    unsigned long const n = snapshotManager.GetNumSnapshots();
    unsigned long const c = rowList.Size();
    for (unsigned long i = c; i < n; ++i)
    {
        auto row = std::make_unique<OscSnapshotOneRow>(*this);
        row->GetDeleteButton().addListener(this);
        // The colour belongs to the position; since rows come and go at the end only, the stripes
        // stay regular.
        row->SetBackgroundColour(i % 2 == 0 ? EvenRowColour() : juce::Colours::white);
        // The list owns the row from here on; the unique_ptr keeps its claim until release, so a
        // row that PushBack failed to take would still be freed.
        rowList.PushBack(row.get());
        addAndMakeVisible(*row.release());
    }
    while (rowList.Size() > n)
        rowList.DeleteAndRemove(rowList.Size() - 1);
    // Changing the height runs resized, which places the rows: 3 slots give 66 pixels. With the
    // same count nothing moves.
    if (n != c)
        setSize(450, static_cast<int>(22 * n));
    // Every row is filled again, not only new ones, because a removed slot shifts the later ones
    // up. No notification is requested, as the titles come from the manager and need no writing
    // back.
    for (unsigned long i = 0; i < n; ++i)
        rowList[i]->Set(snapshotManager.GetSnapshot(i), false);
}

// A click beside the controls takes the keyboard focus from a title editor, which stores its title
// on losing it.
void OscSnapshotRows::mouseDown(juce::MouseEvent const&) { juce::Component::unfocusAllComponents(); }

void OscSnapshotRows::resized()
{
    for (unsigned long i = 0; i < rowList.Size(); ++i)
        rowList[i]->setBounds(0, static_cast<int>(22 * i), getWidth(), 22);
}

void OscSnapshotRows::buttonClicked(juce::Button* button)
{
    zgui::GuardCallback(oscInterface, "snapshot", [&] {
        for (unsigned long i = 0; i < rowList.Size(); ++i)
            if (&rowList[i]->GetDeleteButton() == button)
            {
                // With 3 slots, deleting the second one moves the third into its place; Update
                // then drops the last row and the clicked row shows the former third slot.
                snapshotManager.RemoveSnapshot(i);
                Update();
                // The list has changed and may have lost the clicked row, so the loop must not go
                // on.
                return;
            }
    });
}

OscSnapshotComponent::OscSnapshotComponent(zsp::OscInterface& oscInterface)
    : snapshotRows(oscInterface), addButton(zsp::String("+"))
{
    addButton.SetTooltip(zsp::String("add new snapshot"));
    addButton.SetFont(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f));
    // False leaves ownership with this panel: the column is a member, not the viewport's to
    // delete.
    viewport.setViewedComponent(&snapshotRows, false);
    addAndMakeVisible(viewport);
    addAndMakeVisible(addButton);
    addButton.addListener(this);
    setSize(450, 350);
}

// The column is declared after the viewport and so destroyed before it; it is detached while it
// still exists.
OscSnapshotComponent::~OscSnapshotComponent() { viewport.setViewedComponent(nullptr, false); }

void OscSnapshotComponent::mouseDown(juce::MouseEvent const&) { juce::Component::unfocusAllComponents(); }

void OscSnapshotComponent::resized()
{
    addButton.setBounds(4, 5, 25, 19);
    // The top 30 pixels hold the add button; at the default height of 350 the viewport gets 320,
    // room for 14 whole rows of 22.
    viewport.setBounds(0, 30, getWidth(), getHeight() - 30);
}

void OscSnapshotComponent::buttonClicked(juce::Button*)
{
    zgui::GuardCallback(snapshotRows.GetOscInterface(), "snapshot", [this] {
        snapshotRows.GetSnapshotManager().AddNewSnapshot();
        snapshotRows.Update();
    });
}

} // namespace widgets
