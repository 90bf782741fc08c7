/*
 * Checks the list, frame, flex boxes and tooltip window by calling their public methods directly
 * and comparing the resulting state. A recorder registered as listener counts what the list
 * reports, and small images or snapshots stand in for a screen where painting matters. Several
 * tests run as a sequence in which a step relies on the state left by the one before, so moving or
 * removing a step can change what later checks mean.
 */
#include "widgets/ZguiWidgetsLists.h"

#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using zsp::String;

namespace
{

// Counts callbacks and keeps the last double-clicked row; -1 is no valid row, so it shows that
// none has arrived.
struct Recorder : widgets::TableListBox::Listener
{
    void TableListBoxSelectionChanged(widgets::TableListBox&) override { ++selections; }
    void TableListBoxItemsChanged(widgets::TableListBox&) override { ++itemChanges; }
    void TableListBoxDoubleClicked(widgets::TableListBox&, int row) override { doubleClicked = row; }
    int selections = 0, itemChanges = 0, doubleClicked = -1;
};

zsp::StringArray Three() { return zsp::StringArray{String("/gain f"), String("/mute i"), String("/name s")}; }

} // namespace

TEST(ZguiTableListBox, ItemsSelectionKeysAndListeners)
{
    widgets::TableListBox list;
    list.setSize(200, 100);
    Recorder recorder;
    list.addListener(&recorder);
    // Added a second time on purpose: the single item change counted below shows that the
    // duplicate was dropped.
    list.addListener(&recorder);
    list.SetItems(Three());
    EXPECT_EQ(recorder.itemChanges, 1);
    // A separate array with equal contents, so the comparison is by value.
    list.SetItems(Three());
    EXPECT_EQ(recorder.itemChanges, 1); // equal items: nothing

    juce::KeyPress const selectAll('a', juce::ModifierKeys::commandModifier, 0);
    EXPECT_TRUE(list.keyPressed(selectAll));
    EXPECT_EQ(list.GetSelected().Size(), 3u);
    // Checks that the listener was told, without fixing how many times the table reports one
    // selection.
    EXPECT_GT(recorder.selections, 0);
    EXPECT_TRUE(list.keyPressed(selectAll)); // all selected: deselects
    EXPECT_EQ(list.GetSelected().Size(), 0u);
    // Selects again so that Escape has something to clear.
    EXPECT_TRUE(list.keyPressed(selectAll));

    EXPECT_TRUE(list.keyPressed(juce::KeyPress(juce::KeyPress::escapeKey)));
    EXPECT_EQ(list.GetSelected().Size(), 0u);
    list.GetTable().selectRow(1);
    // An assertion, since the next line reads the first element.
    ASSERT_EQ(list.GetSelected().Size(), 1u);
    EXPECT_EQ(list.GetSelected()[0], String("/mute i"));

    // Single selection: select-all is not the list's, and the table does not take it either; the
    // selection stays as it was (none, then the one row).
    list.SetMultipleSelectionEnabled(false);
    list.GetTable().deselectAllRows();
    EXPECT_FALSE(list.keyPressed(selectAll));
    EXPECT_EQ(list.GetSelected().Size(), 0u);
    list.GetTable().selectRow(2);
    EXPECT_FALSE(list.keyPressed(selectAll));
    ASSERT_EQ(list.GetSelected().Size(), 1u);
    EXPECT_EQ(list.GetSelected()[0], list.GetItems()[2]);

    // Calls the table's callback directly instead of simulating two clicks. The list ignores the
    // column and the event, so the row, 2, is what has to arrive.
    list.cellDoubleClicked(2, 1, juce::MouseEvent(juce::Desktop::getInstance().getMainMouseSource(), {}, {}, 0.f, 0.f,
                                                  0.f, 0.f, 0.f, &list, &list, juce::Time(), {}, juce::Time(), 2,
                                                  false));
    EXPECT_EQ(recorder.doubleClicked, 2);
}

TEST(ZguiTableListBox, FontSizeLimitsAndRowPainting)
{
    widgets::TableListBox list;
    // The constructor sets font and row height separately; 13 and 18 keep the same 5 pixel
    // difference that SetFontSize maintains.
    EXPECT_FLOAT_EQ(list.GetFontSize(), 13.f);
    EXPECT_EQ(list.GetTable().getRowHeight(), 18);
    struct Case
    {
        float asked, height;
        int row;
    };
    // One case below the lower limit, one above the upper, and one fractional size that is kept
    // for the font but truncated for the row.
    for (Case const& c : {Case{0.5f, 1.f, 6}, Case{500.f, 120.f, 125}, Case{14.7f, 14.7f, 19}})
    {
        list.SetFontSize(c.asked);
        EXPECT_FLOAT_EQ(list.GetFontSize(), c.height);
        EXPECT_EQ(list.GetTable().getRowHeight(), c.row);
    }
    list.SetFontSize(120.f);
    list.IncrementFontSize();
    // A step up from the limit is clamped back to 120, so the next step down gives 119 and not
    // 120.
    EXPECT_FLOAT_EQ(list.GetFontSize(), 120.f);
    list.DecrementFontSize();
    EXPECT_FLOAT_EQ(list.GetFontSize(), 119.f);

    // Three one-pixel strips, one for each kind of row background.
    juce::Image image(juce::Image::ARGB, 10, 3, true);
    {
        juce::Graphics g(image);
        list.paintRowBackground(g, 0, 10, 1, false);
        // setOrigin is relative to the current origin, so two moves by 1 put the second and third
        // strips at y = 1 and y = 2.
        g.setOrigin(0, 1);
        list.paintRowBackground(g, 1, 10, 1, false);
        g.setOrigin(0, 1);
        list.paintRowBackground(g, 1, 10, 1, true);
    }
    // Compared on red, which tells the three colours apart (premultiplied storage rounds by a few).
    EXPECT_NEAR(image.getPixelAt(5, 0).getRed(), list.evenRowColour.getRed(), 3);
    EXPECT_NEAR(image.getPixelAt(5, 1).getRed(), list.oddRowColour.getRed(), 3);
    EXPECT_NEAR(image.getPixelAt(5, 2).getRed(), list.selectedRowColour.getRed(), 3);

    juce::Image cell(juce::Image::ARGB, 50, 18, true);
    {
        juce::Graphics g(cell);
        // The list is empty here, so row 7 is out of range and the cell must stay untouched.
        list.paintCell(g, 7, 1, 50, 18, false); // past the items
    }
    EXPECT_EQ(zgui::testing::CountPaintedPixels(cell), 0);
}

TEST(ZguiSimpleFrame, OscVocabularyStateAndBadArguments)
{
    widgets::SimpleFrame frame;
    frame.setSize(100, 60);
    // Builds a message of float arguments. NaN and infinity survive the narrowing from double, so
    // they reach the frame as such.
    auto message = [](char const* address, std::initializer_list<double> values) {
        zsp::OscMessage m{zsp::OscAddressPattern(address)};
        for (double v : values)
            m.Add(static_cast<float>(v));
        return m;
    };
    double const nan = std::numeric_limits<double>::quiet_NaN();
    double const inf = std::numeric_limits<double>::infinity();
    struct Case
    {
        zsp::OscMessage m;
        bool handled;
    };
    // Text arguments are built by hand, because the helper above makes floats.
    zsp::OscMessage rounderText{zsp::OscAddressPattern("/rounded")};
    rounderText.Add("big");
    zsp::OscMessage visibleText{zsp::OscAddressPattern("/visible")};
    visibleText.Add("yes");
    // Order matters: the last accepted message for an address decides the values checked after the
    // loop. Thickness goes through -3 and 1e30 and ends at 2, and refused messages must leave no
    // trace.
    Case const cases[] = {
        {message("/color", {1, 0, 0}), false},
        {message("/color", {1, 0, 0, 1, 1}), false},
        {message("/color", {nan, 0, 0, 1}), false},
        {rounderText, false},
        {visibleText, false},
        {message("/rounded", {inf}), false},
        {message("/thickness", {nan}), false},
        {message("/thickness", {}), false},
        {message("/unknown", {1}), false},
        {message("/thickness", {-3}), true},
        {message("/thickness", {1e30}), true},
        {message("/rounded", {12}), true},
        {message("/thickness", {2}), true},
        {message("/color", {2, 0.5, -1, 1}), true},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(frame.ProcessMessage(c.m, zsp::MessageFlag()), c.handled) << c.m.ToString().c_str();
        zgui::testing::Snapshot(frame); // keeps drawing whatever was sent
    }
    EXPECT_FLOAT_EQ(frame.GetCornerSize(), 12.f);
    EXPECT_FLOAT_EQ(frame.GetThickness(), 2.f);
    // Colour parts outside 0 to 1 are clamped: the 2 sent for red becomes 1 and the -1 for blue
    // becomes 0.
    EXPECT_EQ(frame.GetColor().getARGB(), juce::Colour::fromFloatRGBA(1.f, 0.5f, 0.f, 1.f).getARGB());

    // Both 0 and 2 are accepted and hide the frame. The 1 comes last, so the frame is visible when
    // its state is taken below.
    for (auto const& [value, visible] : {std::pair{0, false}, std::pair{2, false}, std::pair{1, true}})
    {
        zsp::OscMessage v{zsp::OscAddressPattern("/visible")};
        v.Add(value);
        EXPECT_TRUE(frame.ProcessMessage(v, zsp::MessageFlag()));
        EXPECT_EQ(frame.isVisible(), visible) << value;
    }

    // The state, sent back, restores the frame.
    zsp::OscBundle const state = frame.GetCurrentStateAsOscBundle();
    EXPECT_EQ(state.Size(), 4u);
    widgets::SimpleFrame copy;
    // A new frame may already be visible, so it is hidden first; the check after the replay then
    // proves that the message was applied.
    copy.setVisible(false);
    for (auto const& element : state)
        EXPECT_TRUE(copy.ProcessMessage(*element.GetMessage(), zsp::MessageFlag()));
    EXPECT_TRUE(copy.isVisible());
    EXPECT_EQ(copy.GetColor(), frame.GetColor());
    EXPECT_FLOAT_EQ(copy.GetCornerSize(), 12.f);
    EXPECT_FLOAT_EQ(copy.GetThickness(), 2.f);
}

TEST(ZguiFlexBoxes, MarginsAndLayout)
{
    widgets::HorizontalFlexBox row;
    juce::Component a, b;
    row.addAndMakeVisible(a);
    row.addAndMakeVisible(b);
    row.flexBox.items.add(juce::FlexItem(a).withFlex(1));
    row.flexBox.items.add(juce::FlexItem(b).withFlex(1));
    // Sizing comes after the items are added, because the layout runs in resized. The two equal
    // flex items share 100 pixels as 50 and 50.
    row.setSize(100, 20);
    EXPECT_EQ(a.getBounds(), juce::Rectangle<int>(0, 2, 50, 16));
    EXPECT_EQ(b.getBounds(), juce::Rectangle<int>(50, 2, 50, 16));

    widgets::VerticalFlexBox column;
    juce::Component c;
    column.addAndMakeVisible(c);
    column.flexBox.items.add(juce::FlexItem(c).withFlex(1));
    // Set before the size, since changing the field does not start a layout by itself.
    column.marginStart = 5;
    column.setSize(30, 40);
    EXPECT_EQ(c.getBounds(), juce::Rectangle<int>(5, 0, 25, 40));
}

TEST(ZguiTooltipWindow, OneSharedWindow)
{
    juce::SharedResourcePointer<widgets::TooltipWindow> first;
    juce::SharedResourcePointer<widgets::TooltipWindow> second;
    EXPECT_EQ(&first.get(), &second.get());
    // The count covers holders in the whole process, so a pointer still held elsewhere would raise
    // it above 2.
    EXPECT_EQ(first.getReferenceCount(), 2);
    EXPECT_EQ(first->findColour(juce::TooltipWindow::backgroundColourId), juce::Colours::grey);
}

TEST(ZguiGallery, ListAndFrameSnapshot)
{
    juce::Component panel;
    panel.setSize(220, 110);
    widgets::TableListBox list;
    list.SetItems(Three());
    list.GetTable().selectRow(1);
    widgets::SimpleFrame frame;
    panel.addAndMakeVisible(list);
    panel.addAndMakeVisible(frame);
    list.setBounds(10, 10, 200, 60);
    frame.setBounds(10, 78, 200, 24);
    // The panel is a plain component that paints nothing, so the pixels come from the list and the
    // frame. The threshold is loose: the panel has 220 x 110 = 24200 pixels.
    EXPECT_GT(zgui::testing::CountPaintedPixels(zgui::testing::Snapshot(panel, "list-and-frame")), 1000);
}
