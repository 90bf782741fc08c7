/*
 * Shows what an OSC interface documents or currently holds as a searchable list of text lines. The
 * shared base owns the controls, the refresh timer, filtering and clipboard copying; the two
 * derived panels supply the lines through updateContent. While the panel is visible the timer
 * calls Refresh, which fetches the lines again and passes them to showFiltered. The interface is
 * held by reference and must outlive the panel.
 */
#include "widgets/ZguiWidgetsOscInformation.h"

#include "common/ZguiCommon.h"
#include "common/ZguiDocumentWindowBase.h"
#include "common/ZguiMaxMspWindowManager.h"
#include "common/ZspConsoleLog.h"

#include <algorithm>

namespace widgets
{

OscInformationComponent::OscInformationComponent(zsp::OscInterface& oscInterface)
    : oscInterface(oscInterface), countLabel(zsp::String()), sortButton(zsp::String("sort")),
      clearSearchButton(zsp::String("x"))
{
    juce::Font const font = zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 11.0f);
    listBox.SetHeaderVisible(false);
    listBox.SetMultipleSelectionEnabled(true);
    // A plain click replaces the selection instead of adding to it.
    listBox.SetClickingTogglesRowSelection(false);
    searchField.SetFont(font);
    countLabel.SetFont(font);
    countLabel.JustifyRight();
    sortButton.SetFont(font);
    sortButton.SetTooltip(zsp::String("sort alphabetically"));
    clearSearchButton.SetFont(font);
    clearSearchButton.SetTooltip(zsp::String("reset search field"));

    addAndMakeVisible(listBox);
    addAndMakeVisible(searchField);
    addAndMakeVisible(countLabel);
    addAndMakeVisible(clearSearchButton);
    // Added hidden; the documentation panel shows it, while the status panel leaves it so.
    addChildComponent(sortButton);
    searchField.AddListener(this);
    // Button callbacks run inside JUCE's dispatch: a failure is posted, never thrown into it.
    clearSearchButton.onClick = [this] {
        try
        {
            searchField.Reset(true);
        }
        catch (std::exception const& e)
        {
            zsp::ConsoleLog::Print(zsp::String(e.what()));
        }
    };
    sortButton.onClick = [this] {
        try
        {
            updateContent();
        }
        catch (std::exception const& e)
        {
            zsp::ConsoleLog::Print(zsp::String(e.what()));
        }
    };
    clearSearchButton.setEnabled(!searchField.IsEmpty());
    // Comes after the children are set up, as it triggers the first layout. The first fill is left
    // to the derived constructors, because a virtual call from here would not reach their
    // updateContent.
    setSize(600, 600);
}

// The timer refers back to this panel, so it is stopped before the controls it would touch are
// destroyed.
OscInformationComponent::~OscInformationComponent() { refreshTimer.reset(); }

zsp::StringArray OscInformationComponent::searchWords() const
{
    zsp::StringArray words = const_cast<SearchField&>(searchField).GetAllText(zsp::String(" "));
    // Leaves no words for a blank search field, which showFiltered takes as no filter.
    words.RemoveEmptyStrings(true);
    return words;
}

void OscInformationComponent::showFiltered(zsp::StringArray const& lines)
{
    zsp::StringArray const words = searchWords();
    unsigned long const m = lines.Size();
    // Singular or plural follows the total, not the number of matches: 1 match among 12 lines
    // reads "1 / 12 elements".
    zsp::String const suffix(m > 1 ? " elements" : " element");
    if (words.Size() == 0)
    {
        listBox.SetItems(lines);
        countLabel.SetText(zsp::String(static_cast<unsigned long>(m)) + suffix, false);
        return;
    }
    listBox.SetItems(lines.RetainItemsContainingEach(words, zsp::Case::Insensitive));
    // The first number is read back from the list, so the filtered lines must be set before this.
    countLabel.SetText(zsp::String(listBox.GetNumRows()) + zsp::String(" / ") + zsp::String(static_cast<unsigned long>(m)) +
                           suffix,
                       false);
}

void OscInformationComponent::visibilityChanged()
{
    if (isVisible())
    {
        // Keeps a timer that is already running when the panel is reported visible again.
        if (refreshTimer == nullptr)
            refreshTimer = std::make_unique<RefreshThread>(*this);
    }
    else
    {
        refreshTimer.reset();
    }
}

void OscInformationComponent::Refresh()
{
    // A visible panel can still sit in a hidden parent or a minimised window; then fetching the
    // lines would be wasted work.
    if (!isShowing())
        return;
    clearSearchButton.setEnabled(!searchField.IsEmpty());
    updateContent();
}

void OscInformationComponent::RefreshThread::timerCallback()
{
    // Failures are logged here, so one bad update does not carry an exception into JUCE's timer
    // dispatch.
    try
    {
        panel.Refresh();
    }
    catch (std::exception const& e)
    {
        zsp::ConsoleLog::Print(zsp::String(e.what()));
    }
}

void OscInformationComponent::paint(juce::Graphics& g) { g.fillAll(juce::Colours::white.withAlpha(0.5f)); }

// Joins the rows with line breaks if Shift or Ctrl is held, otherwise with a comma and a space.
zsp::String OscInformationComponent::JoinForClipboard(zsp::StringArray const& rows, juce::ModifierKeys const& held)
{
    bool const lines = held.isShiftDown() || held.isCtrlDown();
    return rows.Flattened(lines ? zsp::String::NewLine() : zsp::String(", "));
}

bool OscInformationComponent::keyPressed(juce::KeyPress const& key)
{
    using zgui::ShortCuts;
    if (ShortCuts::CorrespondsTo(key, ShortCuts::CmdC))
    {
        zsp::StringArray const selected = listBox.GetSelected();
        // With nothing selected the key is reported as unused and the clipboard keeps its
        // contents.
        if (selected.Size() == 0)
            return false;
        // Combines the modifiers held now with those stored in the key press, so either source can
        // ask for line breaks.
        juce::ModifierKeys const held(juce::ModifierKeys::currentModifiers.getRawFlags() |
                                      key.getModifiers().getRawFlags());
        zgui::CopyTextToClipboard(JoinForClipboard(selected, held));
        return true;
    }
    if (ShortCuts::CorrespondsTo(key, ShortCuts::Plus))
    {
        listBox.IncrementFontSize();
        return true;
    }
    if (ShortCuts::CorrespondsTo(key, ShortCuts::Minus))
    {
        listBox.DecrementFontSize();
        return true;
    }
    return false;
}

void OscInformationComponent::resized()
{
    int const w = getWidth(), h = getHeight();
    // The search field takes half the width, up to 300. At 600 wide with the sort button shown, s
    // is 300 and d is 50: sort sits at 320, clear at 382, and the count runs from 400 to the right
    // edge. With it hidden, clear moves to 332 and the count to 350.
    int const s = std::min(w / 2, 300);
    int const d = sortButton.isVisible() ? 50 : 0;
    searchField.setBounds(8, 4, s, 22);
    sortButton.setBounds(s + 20, 6, sortButton.isVisible() ? 50 : 0, 18);
    clearSearchButton.setBounds(s + d + 32, 6, 18, 18);
    countLabel.setBounds(s + d + 50, 6, w - (s + d + 50), 18);
    listBox.setBounds(0, 28, w, h - 28);
}

OscDocumentationComponent::OscDocumentationComponent(zsp::OscInterface& oscInterface)
    : OscInformationComponent(oscInterface)
{
    sortButton.setVisible(true);
    // Showing the button does not change the panel's size, so the layout made by the base
    // constructor has to be repeated to give it room.
    resized();
    updateContent();
}

void OscDocumentationComponent::updateContent()
{
    // A component hosted by a window manager documents what its window answers as a whole.
    zsp::OscDocumentation documentation;
    // The interface need not be a component, nor have a parent; either cast then yields null and
    // the lookup is skipped.
    if (auto const* hosted = dynamic_cast<juce::Component const*>(&oscInterface))
        if (auto const* manager = dynamic_cast<zgui::MaxMspWindowManager const*>(hosted->getParentComponent()))
            documentation = manager->GetOscDocumentation(true);
    // Reached without a hosting manager, or when the manager's documentation is empty.
    if (documentation.IsEmpty())
        documentation = oscInterface.GetOscDocumentation(true);
    // Sorting is applied to a local object on each update, so switching it off brings back the
    // order the interface supplies.
    if (sortButton.getToggleState())
        documentation = documentation.SortedAlphabeticallyByPattern();
    showFiltered(documentation.ToStringArray(false));
}

OscStatusComponent::OscStatusComponent(zsp::OscInterface& oscInterface) : OscInformationComponent(oscInterface)
{
    updateContent();
}

// The lines keep the order of the state bundle.
void OscStatusComponent::updateContent() { showFiltered(oscInterface.GetCurrentStateAsOscBundle().ToStringArray()); }

} // namespace widgets
