// Lists, frames and layout: a one-column list with keyboard selection and adjustable font size,
// a viewport with thin scroll bars, a rounded frame driven by OSC ("/visible", "/color",
// "/rounded", "/thickness"), row and column flex boxes, and the one tooltip window shared by
// every component. Everything runs on the JUCE message thread.
#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include "common/ZguiComponent.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspVector.h"

namespace widgets
{

class TableListBox : public juce::Component, public juce::TableListBoxModel
{
public:
    class Listener
    {
    public:
        virtual ~Listener() = default;
        virtual void TableListBoxSelectionChanged(TableListBox& list) = 0;
        virtual void TableListBoxItemsChanged(TableListBox& list) = 0;
        virtual void TableListBoxDoubleClicked(TableListBox& list, int row) = 0;
    };

    TableListBox();
    ~TableListBox() override;

    // Not owned; must outlive the list. Null and duplicates are ignored.
    void addListener(Listener* listener);

    // Equal items change nothing; new ones refresh the table and tell the listeners.
    void SetItems(zsp::StringArray const& newItems);
    zsp::StringArray const& GetItems() const noexcept { return items; }
    zsp::StringArray GetSelected() const;
    int GetNumRows() const noexcept { return static_cast<int>(items.Size()); }

    // Font height clamped to 1..120 points; rows are 5 pixels taller.
    void SetFontSize(float size);
    void IncrementFontSize();
    void DecrementFontSize();
    float GetFontSize() const { return font.getHeight(); }

    void SetHeaderVisible(bool visible);
    void SetMultipleSelectionEnabled(bool enabled);
    void SetClickingTogglesRowSelection(bool toggles);

    bool keyPressed(juce::KeyPress const& key) override;
    void resized() override;

    int getNumRows() override { return GetNumRows(); }
    void paintRowBackground(juce::Graphics& g, int row, int width, int height, bool selected) override;
    void paintCell(juce::Graphics& g, int row, int column, int width, int height, bool selected) override;
    void backgroundClicked(juce::MouseEvent const&) override;
    void cellDoubleClicked(int row, int column, juce::MouseEvent const&) override;
    void selectedRowsChanged(int lastRowSelected) override;

    juce::TableListBox& GetTable() noexcept { return table; }

    juce::Colour selectedRowColour = juce::Colour(0xff3875d7).withAlpha(0.75f);
    juce::Colour evenRowColour = juce::Colours::white.withAlpha(0.75f);
    juce::Colour oddRowColour = juce::Colour(0xffedf3fe).withAlpha(0.75f);
    juce::Colour textColour = juce::Colours::black;

private:
    juce::LookAndFeel_V3 scrollLook;
    bool multipleSelection = true;
    juce::TableListBox table;
    zsp::StringArray items;
    juce::Font font;
    zsp::Vector<Listener*> listeners;
};

class Viewport : public juce::Viewport
{
public:
    Viewport();
};

class SimpleFrame : public zgui::ComponentWithOscInterface
{
public:
    SimpleFrame();
    ~SimpleFrame() override = default;

    void SetColor(juce::Colour const& newColour);
    void SetCornerSize(float size);
    void SetThickness(float newThickness);
    juce::Colour GetColor() const noexcept { return colour; }
    float GetCornerSize() const noexcept { return cornerSize; }
    float GetThickness() const noexcept { return thickness; }

    void paint(juce::Graphics& g) override;
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const& flag) override;
    zsp::OscBundle GetCurrentStateAsOscBundle() const override;

private:
    juce::Colour colour = juce::Colour(0x66000000);
    float thickness = 4.0f;
    float cornerSize = 5.0f;
};

class HorizontalFlexBox : public juce::Component
{
public:
    HorizontalFlexBox();
    void resized() override;

    int marginStart = 2; // pixels kept free above the row
    int marginEnd = 2;   // and below it
    juce::FlexBox flexBox;
};

class VerticalFlexBox : public juce::Component
{
public:
    VerticalFlexBox();
    void resized() override;

    int marginStart = 0; // pixels kept free left of the column
    int marginEnd = 0;   // and right of it
    juce::FlexBox flexBox;
};

// The one tooltip window of the process, held through juce::SharedResourcePointer: made with
// the first holder (2500 ms delay, grey background), deleted with the last.
class TooltipWindow : public juce::TooltipWindow
{
public:
    TooltipWindow();
};

} // namespace widgets
