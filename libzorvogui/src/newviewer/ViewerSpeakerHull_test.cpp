// The loudspeaker hull and the emphasis switches: vocabularies, dumps, freshness and drawing.
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerTestSupport.h"

#include <gtest/gtest.h>

#include <limits>

using namespace viewer::testing;

namespace
{

// Turns the hull's dump into text, one line per top-level entry in dump order. Each entry is
// dereferenced as a message, so the helper relies on the dump being flat, with no nested bundle.
std::vector<zsp::String> hullDumpLines(viewer::SpeakerHull const& hull)
{
    std::vector<zsp::String> lines;
    for (auto const& e : hull.GetCurrentStateAsOscBundle())
        lines.push_back(e.GetMessage()->ToString());
    return lines;
}

} // namespace

// The steps build on each other in one view: the settings are made while hidden, then the hull is
// shown, drawn, made stale by a report, kept stale in another view point and finally hidden again.
TEST(ViewerSpeakerHull, VocabularyFreshnessAndDump)
{
    viewer::ViewerComponent view;
    viewer::SpeakerHull& hull = view.GetSpeakerHull();
    // Hidden: only the four settings.
    EXPECT_EQ(hullDumpLines(hull).size(), 4u);
    struct Case
    {
        zsp::OscMessage message;
        bool handled;
    };
    // The rows run in order on the same view, so the fill switch and the half-transparent blue
    // stay set for the pixel check further down. The refused rows show that a colour needs more
    // than three numbers, that the fill switch takes no float64 even when it equals 1, and that
    // visible needs an argument.
    Case const cases[] = {
        {Msg("/speakerhull/fill 1"), true},
        {Msg("/speakerhull/fill/color 0 0 1 0.5"), true},
        {Msg("/speakerhull/color \"red\""), true},
        {Msg("/speakerhull/vertex/3/xyz 1 2 3"), true}, // taken, no effect
        {Msg("/speakerhull/color 1 0 0"), false},
        {MsgD("/speakerhull/fill", 1.0), false},
        {Msg("/speakerhull/visible"), false},
        {Msg("/speakerhull 1"), false},
        {MsgD("/speakerhull/color", std::numeric_limits<double>::quiet_NaN()), false},
    };
    for (Case const& c : cases)
        EXPECT_EQ(view.ProcessMessage(c.message, zsp::MessageFlag()), c.handled) << c.message.ToString();
    EXPECT_TRUE(hull.IsFilled());
    // With false the common messages are left out, leaving four entries.
    EXPECT_EQ(hull.GetOscDocumentation(false).GetNumEntries(), 4u);

    // A square of loudspeakers and one inside: four vertices once drawn from above.
    for (char const* m : {"/speaker/number 5", "/speaker/1/xyz 1 1 0", "/speaker/2/xyz -1 1 0",
                          "/speaker/3/xyz -1 -1 0", "/speaker/4/xyz 1 -1 0", "/speaker/5/xyz 0.2 0.1 0"})
        view.ProcessMessage(Msg(m), zsp::MessageFlag());
    // The loudspeakers were placed while the hull was hidden, so no vertices exist yet; showing it
    // does not compute them either.
    EXPECT_TRUE(view.ProcessMessage(Msg("/speakerhull/visible 1"), zsp::MessageFlag()));
    EXPECT_TRUE(hull.IsStale());
    EXPECT_EQ(hullDumpLines(hull).size(), 4u); // stale: no vertices yet
    // The snapshot runs paint, and that is what refreshes the vertices. The checks below depend on
    // it.
    juce::Image const drawn = SnapshotToPng(view, "speaker-hull-filled");
    EXPECT_FALSE(hull.IsStale());
    // The fifth loudspeaker at (0.2, 0.1) lies inside the square from -1 to 1 and adds no corner.
    EXPECT_EQ(hull.GetVertices().Size(), 4u);
    std::vector<zsp::String> const lines = hullDumpLines(hull);
    // Four settings, one vertex count and four vertices make nine lines, so index 4 holds the
    // count and index 5 the first vertex.
    ASSERT_EQ(lines.size(), 4u + 1u + 4u);
    EXPECT_EQ(lines[4], zsp::String("/speakerhull/vertex/number 4"));
    EXPECT_TRUE(lines[5].StartsWith(zsp::String("/speakerhull/vertex/1/xyz ")));
    // Filled with translucent blue inside, over the grey background.
    juce::Colour const inside = drawn.getPixelAt(300 + 90, 300 - 60);
    // A grey has equal red and blue, so blue leading by more than 20 can only come from the fill.
    // The pixel lies up and to the right of the centre, away from the fifth loudspeaker.
    EXPECT_GT(inside.getBlue(), inside.getRed() + 20);

    // A loudspeaker moved by a reported change makes it stale; the next paint recomputes.
    RecordingListener rec;
    // rec is declared after view and is therefore destroyed before it, so it has to be removed
    // again at the end of the test.
    view.AddViewerListener(&rec);
    view.ProcessMessage(Msg("/speaker/5/xyz 3 0 0"), zsp::MessageFlag());
    EXPECT_TRUE(hull.IsStale());
    view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    // The point (3, 0) lies beyond the right edge at x = 1, so it becomes a fifth corner while the
    // four old ones remain.
    EXPECT_EQ(hull.GetVertices().Size(), 5u);
    // Not drawn (nor recomputed) in the other view points.
    view.ProcessMessage(Msg("/speaker/5/xyz 0 0 0"), zsp::MessageFlag());
    // The move back to the origin has just made the hull stale. The snapshot in this view point
    // must leave it so, which shows that the recomputation is tied to drawing the top view.
    view.ProcessMessage(Msg("/display/viewpoint \"xz\""), zsp::MessageFlag());
    view.createComponentSnapshot(view.getLocalBounds(), false, 1.0f);
    EXPECT_TRUE(hull.IsStale());
    // Hidden again: only the settings, and changes are not heard.
    EXPECT_TRUE(view.ProcessMessage(Msg("/speakerhull/visible 0"), zsp::MessageFlag()));
    EXPECT_EQ(hullDumpLines(hull).size(), 4u);
    view.RemoveViewerListener(&rec);
}

TEST(ViewerEmphasis, SwitchesDumpAndDocumentation)
{
    viewer::ViewerComponent view;
    viewer::Emphasis& e = view.GetEmphasis();
    EXPECT_TRUE(e.sources);
    EXPECT_FALSE(e.speakers);
    EXPECT_FALSE(e.microphones);
    struct Case
    {
        zsp::OscMessage message;
        bool handled;
        bool speakers;
    };
    // The rows run in order and speakers is the state expected after each one. The second row
    // switches it off again, so the refused rows that follow must leave it false.
    Case const cases[] = {
        {Msg("/emphasis/speaker 1"), true, true},
        {Msg("/emphasis/speaker 2"), true, false}, // an integer other than 1 is false
        {MsgD("/emphasis/speaker", 1.0), false, false},
        {Msg("/emphasis/speaker"), false, false},
        {Msg("/emphasis/speaker \"on\""), false, false},
        {Msg("/emphasis/loudspeaker 1"), false, false},
    };
    for (Case const& c : cases)
    {
        EXPECT_EQ(view.ProcessMessage(c.message, zsp::MessageFlag()), c.handled) << c.message.ToString();
        EXPECT_EQ(e.speakers, c.speakers) << c.message.ToString();
    }
    EXPECT_TRUE(view.ProcessMessage(Msg("/emphasis/microphone 1"), zsp::MessageFlag()));
    EXPECT_TRUE(view.ProcessMessage(Msg("/emphasis/source 0"), zsp::MessageFlag()));
    // The dump order is source, speaker, microphone. The switches were set with integers but are
    // written as true and false; speaker is still false from the table above.
    zsp::OscBundle const state = e.GetCurrentStateAsOscBundle();
    ASSERT_EQ(state.Size(), 3u);
    EXPECT_EQ(state[0].GetMessage()->ToString(), zsp::String("/emphasis/source false"));
    EXPECT_EQ(state[1].GetMessage()->ToString(), zsp::String("/emphasis/speaker false"));
    EXPECT_EQ(state[2].GetMessage()->ToString(), zsp::String("/emphasis/microphone true"));
    // Asking for the common messages adds nothing here, and index 1 is the speaker switch, as in
    // the dump.
    zsp::OscDocumentation const doc = e.GetOscDocumentation(true);
    ASSERT_EQ(doc.GetNumEntries(), 3u);
    EXPECT_EQ(doc.GetEntry(1).description, zsp::String("emphasize speakers when mouse in proximity"));
}
