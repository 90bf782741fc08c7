// Searchable text panels on an object's OSC interface: its documentation (one row per address)
// and its current state (one row per message). Shown panels refresh every 300 ms from the
// object; the search keeps the rows that hold every word, case ignored.
// Everything runs on the JUCE message thread (Max's main thread).
#pragma once

#include "common/ZguiComponent.h"
#include "widgets/ZguiWidgetsButtons.h"
#include "widgets/ZguiWidgetsLists.h"
#include "widgets/ZguiWidgetsValue.h"

#include <memory>

namespace widgets
{

class OscInformationComponent : public zgui::Component, public juce::TextEditor::Listener
{
public:
    // The interface is read only and must outlive the panel.
    explicit OscInformationComponent(zsp::OscInterface& oscInterface);
    ~OscInformationComponent() override;

    void SetFontSize(float size) { listBox.SetFontSize(size); }
    virtual void updateContent() {}
    void textEditorTextChanged(juce::TextEditor&) override { updateContent(); }

    void visibilityChanged() override;
    void paint(juce::Graphics& g) override;
    bool keyPressed(juce::KeyPress const& key) override;
    void resized() override;

    // One refresh tick (what the 300 ms timer does).
    void Refresh();
    bool IsRefreshing() const noexcept { return refreshTimer != nullptr; }

    TableListBox& GetListBox() noexcept { return listBox; }
    SearchField& GetSearchField() noexcept { return searchField; }
    Label& GetCountLabel() noexcept { return countLabel; }
    ToggleTextButton& GetSortButton() noexcept { return sortButton; }
    PushButton& GetClearSearchButton() noexcept { return clearSearchButton; }

    // The texts copied by the copy shortcut: rows joined by a line feed with Shift or Ctrl held
    // (always on Linux, where Cmd is Ctrl), else by ", ".
    static zsp::String JoinForClipboard(zsp::StringArray const& rows, juce::ModifierKeys const& held);

protected:
    // Shows the lines that hold every search word and sets the count label.
    void showFiltered(zsp::StringArray const& lines);
    zsp::StringArray searchWords() const;

    zsp::OscInterface& oscInterface;
    TableListBox listBox;
    SearchField searchField;
    Label countLabel;
    ToggleTextButton sortButton;
    juce::SharedResourcePointer<TooltipWindow> tooltipWindow;
    PushButton clearSearchButton;

private:
    class RefreshThread : private juce::Timer
    {
    public:
        explicit RefreshThread(OscInformationComponent& panel) : panel(panel) { startTimer(300); }
        ~RefreshThread() override { stopTimer(); }

    private:
        void timerCallback() override;
        OscInformationComponent& panel;
    };
    std::unique_ptr<RefreshThread> refreshTimer;
};

class OscDocumentationComponent : public OscInformationComponent
{
public:
    explicit OscDocumentationComponent(zsp::OscInterface& oscInterface);
    void updateContent() override;
};

class OscStatusComponent : public OscInformationComponent
{
public:
    explicit OscStatusComponent(zsp::OscInterface& oscInterface);
    void updateContent() override;
};

} // namespace widgets
