/*
 * Drives the snapshot panel through its own buttons and checks both what the rows show and what
 * reaches the object behind it. The fixture builds a GainObject and a panel for a test. Store
 * reads the object's state as a bundle, Recall sends the stored bundle back through
 * ProcessMessage, and Export writes it to a file named by a replaced dialog function. Clicks and
 * title changes travel through the JUCE message queue, so a test has to run the dispatch loop
 * before it looks at the result.
 */
#include "widgets/ZguiWidgetsOscSnapshot.h"

#include "common/ZguiFiles.h"
#include "common/ZguiTestSupport.h"

#include <gtest/gtest.h>

#include <stdexcept>

using zsp::String;

namespace
{

// An object with one parameter; its state is "/gain <value>" unless it is told to have none.
class GainObject : public zsp::OscInterface
{
public:
    // Accepts "/gain" with exactly one argument. Anything else returns false before gain or
    // received is touched, so received holds accepted messages only.
    bool ProcessMessage(zsp::OscMessage const& message, zsp::MessageFlag const&) override
    {
        if (!message.PatternMatches("/gain") || message.GetNumArguments() != 1)
            return false;
        gain = message.GetArgument(0).GetValueAsDouble();
        received.Add(message);
        return true;
    }
    zsp::OscBundle GetCurrentStateAsOscBundle() const override
    {
        // Thrown from inside the Store click, which lets a test reach the panel's error path.
        if (failingState)
            throw std::runtime_error("state unavailable");
        zsp::OscBundle state;
        // Without state the bundle stays empty, and storing an empty bundle must leave the slot
        // unused.
        if (hasState)
            state.Add(zsp::OscMessage(zsp::OscAddressPattern("/gain"), gain));
        return state;
    }

    double gain = 0.5;
    bool hasState = true;
    bool failingState = false;
    zsp::OscBundle received;
};

// Collects what the object posts on its console.
class Console : public zsp::MaxConsoleNotifier::Listener
{
public:
    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind, String const& text) override
    {
        // The kind goes in front of the text so that one string comparison checks both.
        lines.push_back((kind.kind == zsp::MaxConsoleNotifier::Notification::kError ? "error " : "post ") +
                        std::string(text.c_str()));
    }
    std::vector<std::string> lines;
};

// triggerClick only posts the click. Running the loop for 5 ms delivers it, along with other
// changes already queued; without that the expectations would run before the button's handler.
void Click(juce::Button& button) { button.triggerClick(); juce::MessageManager::getInstance()->runDispatchLoopUntil(5); }

struct SnapshotPanel : ::testing::Test
{
    // Looks the row up anew on each call, so a test holds no reference across an add or a delete.
    widgets::OscSnapshotOneRow& row(unsigned long i) { return panel.GetRows().GetRow(i); }
    unsigned long numRows() { return panel.GetRows().GetNumRows(); }
    zsp::OscSnapshotManager& manager() { return panel.GetRows().GetSnapshotManager(); }
    void addRow() { Click(panel.GetAddButton()); }

    // Declared before the panel, which is built on a reference to it: the object is constructed
    // first and destroyed last.
    GainObject object;
    widgets::OscSnapshotComponent panel{object};
};

} // namespace

TEST_F(SnapshotPanel, NewPanelHasOneEmptySlot)
{
    EXPECT_EQ(panel.getWidth(), 450);
    EXPECT_EQ(panel.getHeight(), 350);
    EXPECT_EQ(panel.GetRows().getWidth(), 450);
    EXPECT_EQ(panel.GetRows().getHeight(), 400); // one row, but the first size is kept until the count changes
    ASSERT_EQ(numRows(), 1u);
    EXPECT_EQ(row(0).GetNumberLabel().getText(), juce::String("#1"));
    EXPECT_EQ(row(0).GetTitleEditor().getText(), juce::String("untitled"));
    EXPECT_TRUE(row(0).GetStoreButton().isEnabled());
    // The other four buttons need a stored state, so an empty slot offers Store alone.
    for (juce::Button* b : {static_cast<juce::Button*>(&row(0).GetRecallButton()), static_cast<juce::Button*>(&row(0).GetDeleteButton()),
                            static_cast<juce::Button*>(&row(0).GetExportButton()), static_cast<juce::Button*>(&row(0).GetCopyButton())})
        EXPECT_FALSE(b->isEnabled());
    // Layout of the panel and of a row.
    panel.setSize(450, 350);
    // The panel already has this size, and JUCE calls resized() only when the size changes, so the
    // layout is requested directly.
    panel.resized();
    EXPECT_EQ(panel.GetAddButton().getBounds(), juce::Rectangle<int>(4, 5, 25, 19));
    // The viewport starts below the 30-pixel button strip and takes the remaining 350 - 30 = 320
    // pixels.
    EXPECT_EQ(panel.GetViewport().getBounds(), juce::Rectangle<int>(0, 30, 450, 320));
    row(0).setSize(450, 22);
    EXPECT_EQ(row(0).GetTitleEditor().getBounds(), juce::Rectangle<int>(28, 1, 130, 20));
    EXPECT_EQ(row(0).GetDeleteButton().getBounds(), juce::Rectangle<int>(254, 1, 25, 20));
    EXPECT_EQ(row(0).GetCopyButton().getBounds(), juce::Rectangle<int>(336, 1, 45, 20));
    EXPECT_EQ(row(0).GetExportButton().getTooltip(), juce::String("export snapshort"));
}

TEST_F(SnapshotPanel, StoreEnablesTheSlotUnlessTheStateIsEmpty)
{
    // Storing an empty state first shows that the click alone does not enable the slot; the second
    // Store differs only in the object having something to give.
    object.hasState = false;
    Click(row(0).GetStoreButton());
    EXPECT_FALSE(row(0).GetRecallButton().isEnabled());
    object.hasState = true;
    Click(row(0).GetStoreButton());
    EXPECT_TRUE(row(0).GetRecallButton().isEnabled());
    EXPECT_TRUE(row(0).GetDeleteButton().isEnabled());
    EXPECT_TRUE(row(0).GetExportButton().isEnabled());
    EXPECT_TRUE(row(0).GetCopyButton().isEnabled());
}

TEST_F(SnapshotPanel, AddingRowsStripesThemAndSizesTheColumn)
{
    for (int i = 0; i < 3; ++i)
        addRow();
    ASSERT_EQ(numRows(), 4u);
    // Four rows of 22 pixels; the first height of 400 is given up once the count changes.
    EXPECT_EQ(panel.GetRows().getHeight(), 88);
    juce::Colour const blue = juce::Colour::fromRGB(237, 243, 254);
    for (unsigned long i = 0; i < 4; ++i)
    {
        // Labels count from 1 and indices from 0, so index 2 shows "#3".
        EXPECT_EQ(row(i).GetNumberLabel().getText(), juce::String("#") + juce::String(static_cast<int>(i + 1)));
        EXPECT_EQ(row(i).GetBackgroundColour(), i % 2 == 0 ? blue : juce::Colours::white) << i;
        EXPECT_EQ(row(i).getBounds(), juce::Rectangle<int>(0, static_cast<int>(22 * i), 450, 22));
    }
    juce::Image const image = zgui::testing::Snapshot(panel, "snapshot-panel");
    // x = 400 lies to the right of the copy button, which ends at 336 + 45 = 381, so the row's
    // background is visible there. y = 62 is the viewport top plus one whole row plus 10, inside
    // the second row; y = 40 below is inside the first.
    EXPECT_EQ(image.getPixelAt(400, 30 + 22 + 10), juce::Colours::white);
    EXPECT_EQ(image.getPixelAt(400, 30 + 10), blue);
}

TEST_F(SnapshotPanel, DeletingASlotMovesTheLaterOnesUp)
{
    addRow();
    addRow();
    for (unsigned long i = 0; i < 3; ++i)
    {
        object.gain = 0.1 * double(i + 1);
        // The title change is posted, and the Store click that follows runs the loop that delivers
        // it.
        row(i).GetTitleEditor().setText(juce::String("take ") + juce::String(static_cast<int>(i + 1)), true);
        Click(row(i).GetStoreButton());
    }
    // Removing the middle of three slots makes "take 3" the second row. Its title moves with it,
    // while number and stripe follow the new position: "#2" and white.
    Click(row(1).GetDeleteButton());
    ASSERT_EQ(numRows(), 2u);
    EXPECT_EQ(row(0).GetTitleEditor().getText(), juce::String("take 1"));
    EXPECT_EQ(row(1).GetTitleEditor().getText(), juce::String("take 3"));
    EXPECT_EQ(row(1).GetNumberLabel().getText(), juce::String("#2"));
    EXPECT_EQ(row(0).GetBackgroundColour(), widgets::OscSnapshotRows::EvenRowColour());
    EXPECT_EQ(row(1).GetBackgroundColour(), juce::Colours::white);
    EXPECT_EQ(panel.GetRows().getHeight(), 44);

    // Recall sends exactly the stored messages back, whatever the object's state is now.
    object.gain = 0.9;
    Click(row(1).GetRecallButton());
    ASSERT_EQ(object.received.Size(), 1u);
    EXPECT_EQ(object.received.ToStringArray()[0], String("/gain 0.3"));
    // The gain travelled as a 32-bit OSC float, so it comes back as 0.3f widened to double, which
    // is not equal to the double 0.3.
    EXPECT_DOUBLE_EQ(object.gain, static_cast<double>(0.3f));
}

TEST_F(SnapshotPanel, TitlesFollowTyping)
{
    row(0).GetTitleEditor().setText("mix A", true);
    // Adding a row also runs the loop, so the posted title has reached the manager before it is
    // read.
    addRow();
    EXPECT_EQ(manager().GetSnapshot(0).title, String("mix A"));
    EXPECT_EQ(row(0).GetTitleEditor().getText(), juce::String("mix A"));
    EXPECT_EQ(row(1).GetTitleEditor().getText(), juce::String("untitled"));
    // Clicking the column's background ends editing and keeps the title.
    row(1).GetTitleEditor().setText("mix B", true);
    juce::MessageManager::getInstance()->runDispatchLoopUntil(5); // JUCE posts the change
    // A hand-made single click at (5, 5) with the rows component as both target and originator,
    // passed straight to mouseDown without a window.
    juce::MouseEvent const click(juce::Desktop::getInstance().getMainMouseSource(), {5.0f, 5.0f}, {}, 0.0f, 0.0f, 0.0f,
                                 0.0f, 0.0f, &panel.GetRows(), &panel.GetRows(), juce::Time::getCurrentTime(), {5.0f, 5.0f},
                                 juce::Time::getCurrentTime(), 1, false);
    panel.GetRows().mouseDown(click);
    EXPECT_EQ(manager().GetSnapshot(1).title, String("mix B"));
}

TEST_F(SnapshotPanel, ExportWritesOneMessagePerLineToTheChosenName)
{
    // createTempFile only picks an unused name; the folder has to be created from it.
    juce::File const folder = juce::File::createTempFile("snapshot-export");
    ASSERT_TRUE(folder.createDirectory());
    std::optional<juce::File> answer = folder.getChildFile("mix");
    // The answer is captured by reference, so changing the variable later changes what the next
    // dialog returns. Because the function refers to a local, the previous one must be put back
    // before the test ends.
    zgui::FileDialogFunction const previous = zgui::SetFileDialogFunction([&answer](zgui::FileDialogRequest const& request) {
        EXPECT_TRUE(request.save);
        EXPECT_EQ(request.patterns, juce::String("*.txt"));
        return answer;
    });
    object.gain = 0.25;
    Click(row(0).GetStoreButton());
    Click(row(0).GetExportButton());
    // The dialog answered "mix" and the file is "mix.txt", so the export adds the extension. The
    // single message has no line break after it.
    EXPECT_EQ(folder.getChildFile("mix.txt").loadFileAsString(), juce::String("/gain 0.25"));

    // Cancelling writes nothing; a name that cannot be written is silently not written.
    answer.reset();
    Click(row(0).GetExportButton());
    // A path below a regular file cannot be created, which forces the write to fail.
    answer = folder.getChildFile("mix.txt").getChildFile("inside-a-file");
    Click(row(0).GetExportButton());
    // The one entry is mix.txt from the first export; neither later click left anything behind.
    EXPECT_EQ(folder.getNumberOfChildFiles(juce::File::findFilesAndDirectories), 1);
    zgui::SetFileDialogFunction(previous);
    folder.deleteRecursively();
}

TEST_F(SnapshotPanel, AFailureInAClickIsPostedAndChangesNothing)
{
    Console console;
    object.AddMaxConsoleListener(&console);
    object.failingState = true;
    Click(row(0).GetStoreButton());
    // The console is a local and the object outlives it, so the listener has to be removed before
    // the test returns.
    object.RemoveMaxConsoleListener(&console);
    ASSERT_EQ(console.lines.size(), 1u);
    // The exception's text arrives behind the "snapshot: " prefix, posted as an error and not as a
    // plain post.
    EXPECT_EQ(console.lines[0], "error snapshot: state unavailable");
    EXPECT_FALSE(row(0).GetRecallButton().isEnabled());
    EXPECT_EQ(numRows(), 1u);
    panel.SetFontSize(14.0f); // accepted, changes nothing
}
