/*
 * Drives the view's commands by id, without a command manager or real key events, and checks the
 * resulting state through the view's getters. The first test covers the command table, zoom,
 * shifts, view point and grid, with a recording listener showing which changes are reported. The
 * second fills a view through text messages and works through selection, constraints, visibility
 * and editability, then repeats some commands in operating0. The last compares rendered pixels of
 * a disabled and an enabled view. Within a test the steps build on each other, so their order
 * matters.
 */
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace viewer::testing;
using V = viewer::ViewerComponent;

namespace
{

// Calls perform() directly with an invocation that carries just the id, and passes on whether the
// command was handled.
bool Perform(V& view, int id)
{
    juce::ApplicationCommandTarget::InvocationInfo info(id);
    return view.perform(info);
}

} // namespace

TEST(ViewerCommands, TableZoomShiftsViewPointAndGrid)
{
    V view;
    juce::Array<juce::CommandID> ids;
    view.getAllCommands(ids);
    // The ids run from 8194 to 8211 without a gap, which makes 18; a new row in the table changes
    // these numbers.
    ASSERT_EQ(ids.size(), 18);
    EXPECT_EQ(ids.getFirst(), 8194);
    EXPECT_EQ(ids.getLast(), 8211);
    juce::ApplicationCommandInfo info(8204);
    view.getCommandInfo(8204, info);
    EXPECT_EQ(info.shortName, juce::String("select all sources"));
    EXPECT_EQ(info.categoryName, juce::String("viewer"));
    ASSERT_EQ(info.defaultKeypresses.size(), 1);
    EXPECT_EQ(info.defaultKeypresses[0], juce::KeyPress('a', juce::ModifierKeys::ctrlModifier, 0));
    juce::ApplicationCommandInfo plus(8195);
    view.getCommandInfo(8195, plus);
    EXPECT_EQ(plus.defaultKeypresses.size(), 3);
    // The ids just below and just above the table must be refused, so that JUCE can offer them to
    // another target.
    EXPECT_FALSE(Perform(view, 8193));
    EXPECT_FALSE(Perform(view, 8212));

    RecordingListener rec;
    view.AddViewerListener(&rec);
    viewer::Proportions& p = view.GetProportions();
    // Resetting first gives a known zoom of 1, so the next step must give exactly one factor of
    // 2^0.15.
    EXPECT_TRUE(Perform(view, V::resetZoom));
    EXPECT_FLOAT_EQ(p.GetZoom(), 1.0f);
    ASSERT_EQ(rec.misc.size(), 1u);
    // Only the beginning of the message is compared, which leaves the remaining digits of the
    // number open.
    EXPECT_TRUE(rec.misc[0].StartsWith("/display/zoom 142.85"));
    EXPECT_TRUE(Perform(view, V::increaseZoom));
    EXPECT_FLOAT_EQ(p.GetZoom(), std::pow(2.0f, 0.15f));
    EXPECT_TRUE(Perform(view, V::decreaseZoom));
    // Up and down multiply by two separately rounded powers, so the result is compared with a
    // tolerance.
    EXPECT_NEAR(p.GetZoom(), 1.0f, 1e-6f);

    // Shifts by a tenth of the width, y in the top view point and z in the others; no report.
    rec.misc.clear();
    EXPECT_TRUE(Perform(view, V::shiftRight));
    // A tenth of the width is 60 here, so the expected values below assume a default width of 600.
    EXPECT_EQ(p.GetOffset().x, -60.0);
    EXPECT_TRUE(Perform(view, V::shiftLeft));
    EXPECT_TRUE(Perform(view, V::shiftLeft));
    // One step right and two left: -60 + 60 + 60 = 60.
    EXPECT_EQ(p.GetOffset().x, 60.0);
    EXPECT_TRUE(Perform(view, V::shiftUp));
    EXPECT_EQ(p.GetOffset().y, -60.0);
    EXPECT_TRUE(Perform(view, V::changeViewPoint)); // front
    EXPECT_EQ(p.GetViewPoint(), viewer::ViewPoint::xz);
    // Away from the top view point the same kind of command moves z, and the y set before must
    // stay at -60.
    EXPECT_TRUE(Perform(view, V::shiftDown));
    EXPECT_EQ(p.GetOffset().z, 60.0);
    EXPECT_EQ(p.GetOffset().y, -60.0);
    EXPECT_TRUE(rec.misc.empty());
    // Two more steps reach the last of the four view points, and a third wraps round to the top
    // view.
    EXPECT_TRUE(Perform(view, V::changeViewPoint));
    EXPECT_TRUE(Perform(view, V::changeViewPoint));
    EXPECT_EQ(p.GetViewPoint(), viewer::ViewPoint::azimelev);
    EXPECT_TRUE(Perform(view, V::changeViewPoint));
    EXPECT_EQ(p.GetViewPoint(), viewer::ViewPoint::xy);

    EXPECT_EQ(view.GetGrid().GetMode(), viewer::Grid::circular);
    EXPECT_TRUE(Perform(view, V::changeGrid));
    EXPECT_EQ(view.GetGrid().GetMode(), viewer::Grid::cartesian);
    EXPECT_TRUE(Perform(view, V::changeGrid));
    EXPECT_EQ(view.GetGrid().GetMode(), viewer::Grid::none);
    // The recorder is declared after the view and is destroyed first, so it has to be removed
    // before the test ends.
    view.RemoveViewerListener(&rec);
}

TEST(ViewerCommands, SelectionConstraintsAperturesAndEditability)
{
    V view;
    EXPECT_TRUE(view.ProcessMessage(Msg("/source/number 3"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/speaker/number 2"), zsp::MessageFlag()));
    viewer::Sources& sources = view.GetSources();
    // Captures the collection by reference and reads it afresh on each call, returning the
    // selected indices in ascending order.
    auto const selected = [&sources] {
        std::vector<int> s;
        for (unsigned long i = 0; i < sources.GetNumElements(); ++i)
            if (sources.GetElement(i).IsSelected())
                s.push_back(static_cast<int>(i));
        return s;
    };
    EXPECT_TRUE(Perform(view, V::selectNextSource)); // none selected: the first
    EXPECT_EQ(selected(), std::vector<int>{0});
    EXPECT_TRUE(Perform(view, V::selectNextSource));
    EXPECT_TRUE(Perform(view, V::selectNextSource));
    // The steps go 0, 1, 2 and back to 0.
    EXPECT_TRUE(Perform(view, V::selectNextSource)); // wraps
    EXPECT_EQ(selected(), std::vector<int>{0});
    // Backwards from the first source wraps to the last, index 2.
    EXPECT_TRUE(Perform(view, V::selectPreviousSource));
    EXPECT_EQ(selected(), std::vector<int>{2});
    sources.GetElement(2).Select(false);
    EXPECT_TRUE(Perform(view, V::selectPreviousSource)); // none selected: the last
    EXPECT_EQ(selected(), std::vector<int>{2});
    EXPECT_TRUE(Perform(view, V::selectAllSources));
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    EXPECT_TRUE(Perform(view, V::selectNextSource)); // several selected: nothing
    EXPECT_EQ(selected(), (std::vector<int>{0, 1, 2}));
    // Selection is cleared by hand because next and previous do nothing while several sources are
    // selected.
    for (unsigned long i = 0; i < 3; ++i)
        sources.GetElement(i).Select(false);
    // Messages count sources from 1, so this one concerns index 0, the source that "next" picks
    // when none is selected.
    EXPECT_TRUE(view.ProcessMessage(Msg("/source/1/editable 0"), zsp::MessageFlag()));
    EXPECT_TRUE(Perform(view, V::selectNextSource)); // the first is not editable: nothing stays selected
    EXPECT_TRUE(selected().empty());

    // One constrained source and no constrained loudspeaker: sources cleared, loudspeakers set.
    EXPECT_TRUE(view.ProcessMessage(Msg("/source/2/constraint/circular 1"), zsp::MessageFlag()));
    EXPECT_TRUE(Perform(view, V::circularConstraint));
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_FALSE(sources.GetElement(i).IsCircularConstraint());
    for (unsigned long i = 0; i < 2; ++i)
        EXPECT_TRUE(view.GetSpeakers().GetElement(i).IsCircularConstraint());

    // The apertures start hidden, so the first press shows them all and the second hides them all.
    EXPECT_TRUE(Perform(view, V::showHideAperture));
    EXPECT_TRUE(sources.Get(2).GetAperture().isVisible());
    EXPECT_TRUE(Perform(view, V::showHideAperture));
    EXPECT_FALSE(sources.Get(0).GetAperture().isVisible());
    // Loudspeakers start visible, so here the first press hides them.
    EXPECT_TRUE(Perform(view, V::showSpeakers));
    EXPECT_FALSE(view.GetSpeakers().GetElement(0).isVisible());
    EXPECT_TRUE(Perform(view, V::showSpeakers));
    EXPECT_TRUE(view.GetSpeakers().GetElement(1).isVisible());
    // Source 1 was made not editable above while the other two still are; one editable source is
    // enough to switch them all off.
    EXPECT_TRUE(Perform(view, V::sourcesEditable)); // some editable: all off
    for (unsigned long i = 0; i < 3; ++i)
        EXPECT_FALSE(sources.GetElement(i).IsEditable());
    EXPECT_TRUE(Perform(view, V::speakersEditable)); // none editable: all on
    EXPECT_TRUE(view.GetSpeakers().GetElement(0).IsEditable());

    // Operating mode 0 leaves apertures, loudspeakers and their editability alone.
    V old(V::operating0);
    EXPECT_TRUE(old.ProcessMessage(Msg("/source/number 1"), zsp::MessageFlag()));
    EXPECT_TRUE(old.ProcessMessage(Msg("/speaker/number 1"), zsp::MessageFlag()));
    // The command still counts as handled in this mode, although nothing changes.
    EXPECT_TRUE(Perform(old, V::showHideAperture));
    EXPECT_FALSE(old.GetSources().Get(0).GetAperture().isVisible());
    EXPECT_TRUE(Perform(old, V::showSpeakers));
    EXPECT_TRUE(old.GetSpeakers().GetElement(0).isVisible());
    EXPECT_TRUE(Perform(old, V::speakersEditable));
    EXPECT_FALSE(old.GetSpeakers().GetElement(0).IsEditable());
}

// Renders the same view disabled and then enabled, without a window, and expects the disabled one
// to be brighter at the same pixel. Only the relation is tested, so the exact colours may change.
TEST(ViewerCommands, DisabledViewIsVeiled)
{
    V view;
    view.setEnabled(false);
    juce::Image const image = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    juce::Colour const veiled = image.getPixelAt(100, 100);
    view.setEnabled(true);
    juce::Image const plain = view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    EXPECT_GT(veiled.getBrightness(), plain.getPixelAt(100, 100).getBrightness());
}
