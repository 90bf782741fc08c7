/*
 * Implements a one-column list on top of a JUCE table, a frame controlled by OSC messages, two
 * flex-box containers, a viewport and a tooltip window. The list is the model of its own table:
 * SetItems stores the strings, the table then asks back for row count and painting, and clicks or
 * selection changes are passed on to the listeners. The frame takes messages in ProcessMessage and
 * reports its state with the same addresses, so a reported state can be sent back to restore it.
 */
#include "widgets/ZguiWidgetsLists.h"

#include "common/ZguiCommon.h"
#include "common/ZguiDocumentWindowBase.h"

#include <algorithm>
#include <cmath>

namespace widgets
{

// ---- list ----

TableListBox::TableListBox() : table(juce::String(), this), font(zgui::GetFont(zsp::String("Arial"), zsp::String("plain"), 13.0f))
{
    table.setClickingTogglesRowSelection(true);
    table.setMultipleSelectionEnabled(true);
    table.setColour(juce::ListBox::outlineColourId, juce::Colours::grey);
    table.setColour(juce::ListBox::backgroundColourId, juce::Colours::white.withAlpha(0.5f));
    table.setOutlineThickness(1);
    table.setHeaderHeight(0);
    table.setRowHeight(18);
    table.setModel(this);
    // The column starts 30 pixels wide with a minimum of 20 and no maximum (-1); stretch-to-fit
    // below then widens it to the table's width.
    table.getHeader().addColumn(juce::String(), 1, 30, 20, -1,
                                juce::TableHeaderComponent::visible | juce::TableHeaderComponent::draggable |
                                    juce::TableHeaderComponent::appearsOnColumnMenu);
    table.getHeader().setStretchToFitActive(true);
    repaint();
    table.setLookAndFeel(&scrollLook);
    table.getVerticalScrollBar().setLookAndFeel(&scrollLook);
    table.getHorizontalScrollBar().setLookAndFeel(&scrollLook);
    addAndMakeVisible(table);
    table.updateContent();
    setWantsKeyboardFocus(true);
}

TableListBox::~TableListBox()
{
    // The look-and-feel pointers refer to a member of this object, so they are cleared while that
    // member is still alive.
    table.getVerticalScrollBar().setLookAndFeel(nullptr);
    table.getHorizontalScrollBar().setLookAndFeel(nullptr);
    table.setLookAndFeel(nullptr);
    // Members are destroyed in reverse order of declaration, so items, font and listeners go
    // before the table. Detaching the model keeps the table from calling back into them.
    table.setModel(nullptr);
}

void TableListBox::addListener(Listener* listener)
{
    if (listener == nullptr)
        return;
    // Registering the same pointer twice would otherwise deliver each notification twice.
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        if (listeners[i] == listener)
            return;
    listeners.PushBack(listener);
}

void TableListBox::SetItems(zsp::StringArray const& newItems)
{
    // Callers may hand over the same lines repeatedly, as a periodic refresh does; stopping here
    // spares the table and the listeners that work.
    if (!(newItems != items))
        return;
    items = newItems;
    // Must follow the assignment, because the table asks getNumRows for the new count. Selection
    // is held by row number, so a selected row stays selected even if its text is now different,
    // while rows past the new end lose their selection.
    table.updateContent();
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        listeners[i]->TableListBoxItemsChanged(*this);
    resized();
    repaint();
}

zsp::StringArray TableListBox::GetSelected() const
{
    zsp::StringArray selected;
    // Walks the rows from the top, so the result is in list order whatever order the rows were
    // clicked in.
    for (int row = 0; row < GetNumRows(); ++row)
        if (table.isRowSelected(row))
            selected.PushBack(items[static_cast<unsigned long>(row)]);
    return selected;
}

void TableListBox::SetFontSize(float size)
{
    if (!std::isfinite(size)) // a NaN would pass the clamp and make the row height undefined
        return;
    float const height = std::clamp(size, 1.0f, 120.0f);
    font.setHeight(height);
    // The height is truncated before the 5 is added: 14.7 gives 14 + 5 = 19, and the limits 1 and
    // 120 give 6 and 125.
    table.setRowHeight(static_cast<int>(height) + 5);
    repaint();
}

void TableListBox::IncrementFontSize() { SetFontSize(font.getHeight() + 1.0f); }
void TableListBox::DecrementFontSize() { SetFontSize(font.getHeight() - 1.0f); }

void TableListBox::SetHeaderVisible(bool visible) { table.setHeaderHeight(visible ? 22 : 0); }

void TableListBox::SetMultipleSelectionEnabled(bool enabled)
{
    // Kept here as well as in the table, because keyPressed consults it before taking the
    // select-all key.
    multipleSelection = enabled;
    table.setMultipleSelectionEnabled(enabled);
}

void TableListBox::SetClickingTogglesRowSelection(bool toggles) { table.setClickingTogglesRowSelection(toggles); }

bool TableListBox::keyPressed(juce::KeyPress const& key)
{
    if (multipleSelection && zgui::ShortCuts::CorrespondsTo(key, zgui::ShortCuts::CmdA))
    {
        int const n = GetNumRows();
        // Select-all works as a toggle. With 3 rows and 1 selected it selects rows 0 to 2; with
        // all 3 selected it clears them. An empty list takes the second branch (0 < 0 is false),
        // so no range ending at -1 is requested.
        if (table.getNumSelectedRows() < n)
            table.selectRangeOfRows(0, n - 1);
        else
            table.deselectAllRows();
        return true;
    }
    // Escape is consumed only while there is a selection to clear; otherwise it goes on to the
    // table like other keys.
    if (key == juce::KeyPress::escapeKey && table.getNumSelectedRows() > 0)
    {
        table.deselectAllRows();
        return true;
    }
    return table.keyPressed(key);
}

void TableListBox::resized() { table.setBounds(getLocalBounds()); }

void TableListBox::paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected)
{
    g.setColour(selected ? selectedRowColour : (row % 2 == 0 ? evenRowColour : oddRowColour));
    g.fillRect(0, 0, width, height);
}

void TableListBox::paintCell(juce::Graphics& g, int row, int, int width, int height, bool)
{
    // Checked before the cast below, which would turn a negative row into a huge index.
    if (row < 0 || row >= GetNumRows())
        return;
    g.setFont(font);
    g.setColour(textColour);
    // Leaves 3 pixels free on both sides; text that doesn't fit is shortened with an ellipsis.
    g.drawText(zgui::ToJuce(items[static_cast<unsigned long>(row)]), 3, 0, width - 6, height,
               juce::Justification::centredLeft, true);
    g.setColour(juce::Colours::black.withAlpha(0.2f));
    // One-pixel separator along the cell's right edge.
    g.fillRect(width - 1, 0, 1, height);
}

void TableListBox::backgroundClicked(juce::MouseEvent const&) { table.deselectAllRows(); }

void TableListBox::cellDoubleClicked(int row, int, juce::MouseEvent const&)
{
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        listeners[i]->TableListBoxDoubleClicked(*this, row);
}

void TableListBox::selectedRowsChanged(int)
{
    // The row number from JUCE is dropped; a listener that needs the selection asks the list for
    // it.
    for (unsigned long i = 0; i < listeners.Size(); ++i)
        listeners[i]->TableListBoxSelectionChanged(*this);
}

// ---- viewport ----

Viewport::Viewport() : juce::Viewport(juce::String())
{
    setScrollBarThickness(8);
    // Both bars appear when needed; the last two arguments disallow scrolling in a direction whose
    // bar is not shown.
    setScrollBarsShown(true, true, false, false);
}

// ---- frame ----

SimpleFrame::SimpleFrame() { setPaintingIsUnclipped(true); }

void SimpleFrame::SetColor(juce::Colour const& newColour)
{
    if (newColour == colour)
        return;
    colour = newColour;
    repaint();
}

void SimpleFrame::SetCornerSize(float size)
{
    cornerSize = size;
    repaint();
}

void SimpleFrame::SetThickness(float newThickness)
{
    thickness = newThickness;
    repaint();
}

void SimpleFrame::paint(juce::Graphics& g)
{
    // A disabled frame is drawn at half its opacity; the default alpha 0x66 (102) becomes 51.
    g.setColour(colour.withMultipliedAlpha(isEnabled() ? 1.0f : 0.5f));
    g.drawRoundedRectangle(getLocalBounds().toFloat(), cornerSize, thickness);
}

// Returns true if the message was applied. An unknown address, a wrong argument count and an
// unsuitable type all return false and leave the frame as it was.
bool SimpleFrame::ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&)
{
    unsigned long const count = message.GetNumArguments();
    if (message.PatternMatches("/visible") && count == 1)
    {
        char const type = message.GetArgument(0).GetType();
        if (type != 'T' && type != 'F' && type != 'i' && type != 'h')
            return false;
        zsp::OscArgument const& a = message.GetArgument(0);
        // Of the integers, 1 shows the frame and other values hide it. A 2 therefore counts as
        // handled and hides.
        bool const on = type == 'T' || (type == 'i' && a.GetInt32() == 1) || (type == 'h' && a.GetInt64() == 1);
        setVisible(on);
        return true;
    }
    // Non-finite numbers are refused (not handled): a NaN corner or line width has no drawing.
    bool const numbers = message.AllArgumentsAreNumbers() && !message.HasNonFiniteNumber();
    bool const oneNumber = count == 1 && numbers;
    if (message.PatternMatches("/color") && count == 4 && numbers)
    {
        SetColor(zgui::GetJuceColorFrom(message));
        return true;
    }
    if (message.PatternMatches("/rounded") && oneNumber)
    {
        SetCornerSize(static_cast<float>(message.GetArgument(0).GetValueAsDouble()));
        return true;
    }
    if (message.PatternMatches("/thickness") && oneNumber)
    {
        SetThickness(static_cast<float>(message.GetArgument(0).GetValueAsDouble()));
        return true;
    }
    return false;
}

// The addresses and argument counts must stay in step with ProcessMessage, or replaying the bundle
// would no longer restore the frame.
zsp::OscBundle SimpleFrame::GetCurrentStateAsOscBundle() const
{
    zsp::OscBundle bundle;
    zsp::OscMessage visible(zsp::OscAddressPattern("/visible"));
    visible.Add(isVisible());
    bundle.Add(std::move(visible));
    zsp::ColorRGBA const c = zgui::JuceColor2ZorvoColor(colour);
    zsp::OscMessage color(zsp::OscAddressPattern("/color"));
    color.Add(c.red);
    color.Add(c.green);
    color.Add(c.blue);
    color.Add(c.alpha);
    bundle.Add(std::move(color));
    zsp::OscMessage rounded(zsp::OscAddressPattern("/rounded"));
    rounded.Add(cornerSize);
    bundle.Add(std::move(rounded));
    zsp::OscMessage thick(zsp::OscAddressPattern("/thickness"));
    thick.Add(thickness);
    bundle.Add(std::move(thick));
    return bundle;
}

// ---- flex boxes ----

namespace
{
// Shared by both boxes, which differ in direction alone: one unwrapped line, packed from the
// start, with items stretched across the other axis.
void ConfigureFlexBox(juce::FlexBox& box, juce::FlexBox::Direction direction)
{
    box.flexDirection = direction;
    box.flexWrap = juce::FlexBox::Wrap::noWrap;
    box.alignContent = juce::FlexBox::AlignContent::stretch;
    box.alignItems = juce::FlexBox::AlignItems::stretch;
    box.justifyContent = juce::FlexBox::JustifyContent::flexStart;
}
} // namespace

HorizontalFlexBox::HorizontalFlexBox() { ConfigureFlexBox(flexBox, juce::FlexBox::Direction::row); }

void HorizontalFlexBox::resized()
{
    // The margins come off the height: 20 pixels with margins of 2 and 2 leave a row at y = 2 that
    // is 16 high.
    juce::Rectangle<int> const b = getLocalBounds();
    flexBox.performLayout(juce::Rectangle<int>(b.getX(), b.getY() + marginStart, b.getWidth(),
                                               std::max(b.getHeight() - marginStart, 0) - marginEnd));
}

VerticalFlexBox::VerticalFlexBox() { ConfigureFlexBox(flexBox, juce::FlexBox::Direction::column); }

void VerticalFlexBox::resized()
{
    juce::Rectangle<int> const b = getLocalBounds();
    // Here the margins come off the width: 30 pixels with a start margin of 5 and no end margin
    // leave a column at x = 5 that is 25 wide.
    flexBox.performLayout(juce::Rectangle<int>(b.getX() + marginStart, b.getY(),
                                               std::max(b.getWidth() - marginStart, 0) - marginEnd, b.getHeight()));
}

// ---- tooltip window ----

TooltipWindow::TooltipWindow() : juce::TooltipWindow(nullptr, 700)
{
    // Replaces the 700 ms given to the base class.
    setMillisecondsBeforeTipAppears(2500);
    setColour(juce::TooltipWindow::backgroundColourId, juce::Colours::grey);
}

} // namespace widgets
