// A message reaches the numbered children its address names, found from its index part: the same
// children as when every child was offered it and tested the whole address itself. The reference
// here is that test written out: a literal index part names the children whose number is written
// so, a part with wildcards those whose number's text it matches (OSC pattern matching, numeric
// ranges included). Every numbered container of the view is probed with the same parts, after
// deletions that leave gaps and, for the multi-point elements, numbers that repeat.
#include "newviewer/ViewerNumberedChildren.h"

#include "newviewer/ViewerArea.h"
#include "newviewer/ViewerComponent.h"
#include "newviewer/ViewerMulti.h"
#include "newviewer/ViewerTestSupport.h"

#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace viewer::testing;

namespace
{

// Index parts a user may write: literal numbers (present, absent, with a leading zero, zero), words,
// and the OSC wildcards and numeric forms.
std::vector<std::string> const kParts{"1",  "2",  "3",     "5",     "6",     "02",    "0",     "x",     "*",
                                      "?",  "1*", "[1-3]", "[2-4]", "{1,3}", "{2,5}", "[!2]",  "[0-9]", "[3]",
                                      "{3}", "[1-40]"};

// Whether the index part names the child of number `index`, as testing the child's whole root
// address against the message decides it.
bool Names(std::string const& part, unsigned int index)
{
    zsp::String const text(std::to_string(index).c_str());
    zsp::String const pattern(part.c_str());
    if (!zsp::OscAddressPattern::HasWildcardCharacters(part))
        return pattern == text;
    return zsp::OscAddressPattern::matchOscPattern(pattern, text);
}

void Send(viewer::ViewerComponent& view, std::string const& text)
{
    try
    {
        view.ProcessMessage(Msg(text.c_str()), zsp::MessageFlag());
    }
    catch (std::exception const& e)
    {
        // An index that no element has is reported; what matters here is who took the message.
        zsp::MarkReported(e);
    }
}

TEST(ViewerNumberedChildren, AMessageReachesTheElementsItsIndexPartNames)
{
    for (std::string const& part : kParts)
    {
        SCOPED_TRACE(part);
        viewer::ViewerComponent view;
        // Sources 1 … 5, source 2 deleted, then a fifth again: it takes the free index 2, last.
        for (char const* setup : {"/source/number 5", "/source/2/delete", "/source/number 5"})
            Send(view, setup);
        viewer::Sources const& sources = view.GetSources();
        ASSERT_EQ(sources.GetNumElements(), 5u);
        Send(view, "/source/" + part + "/mute 1");
        Send(view, "/source/" + part + "/delete");
        std::vector<unsigned int> reached, expected;
        for (unsigned long i = 0; i < sources.GetNumElements(); ++i)
        {
            viewer::ElementOnVortaViewer const& e = sources.GetElement(i);
            if (e.IsMuted())
                reached.push_back(e.GetIndexForMaxMsp());
        }
        for (unsigned int index : {1u, 3u, 4u, 5u, 2u})
            if (Names(part, index))
                expected.push_back(index);
        // The deletion takes the first element named, in collection order.
        unsigned long const deleted = expected.empty() ? 0 : 1;
        EXPECT_EQ(sources.GetNumElements(), 5u - deleted);
        if (!expected.empty())
            expected.erase(expected.begin());
        EXPECT_EQ(reached, expected);
    }
}

TEST(ViewerNumberedChildren, MultisTheirChannelsAreasAndTheirVertices)
{
    for (std::string const& part : kParts)
    {
        SCOPED_TRACE(part);
        viewer::ViewerComponent view;
        // Multis 1, 2, 3; the second deleted, then a third again: numbers 1, 3, 3.
        for (char const* setup : {"/multi/number 3", "/multi/2/delete", "/multi/number 3", "/multi/*/numchannels 5",
                                  "/area/number 5", "/area/2/vertex/number 6"})
            Send(view, setup);
        viewer::Multis const& multis = view.GetMultis();
        ASSERT_EQ(multis.GetNumElements(), 3u);
        Send(view, "/multi/" + part + "/color 1 0 0 1");
        Send(view, "/multi/1/channel/" + part + "/mute 1");
        Send(view, "/area/" + part + "/fill 0");
        Send(view, "/area/2/vertex/" + part + "/xyz 7 7 0");

        std::vector<unsigned int> const numbers{1, 3, 3};
        for (unsigned long i = 0; i < multis.GetNumElements(); ++i)
        {
            viewer::Multi const& multi = multis.GetElement(i);
            ASSERT_EQ(multi.GetIndex(), numbers[i]);
            EXPECT_EQ(multi.GetColor() == juce::Colour::fromFloatRGBA(1.0f, 0.0f, 0.0f, 1.0f), Names(part, numbers[i]))
                << "multi at " << i;
        }
        viewer::Multi const& first = multis.GetElement(0);
        for (unsigned long j = 0; j < first.GetNumChannels(); ++j)
            EXPECT_EQ(first.GetChannel(j).IsMuted(), Names(part, unsigned(j + 1))) << "channel " << j + 1;
        viewer::Areas const& areas = view.GetAreas();
        for (unsigned long i = 0; i < areas.GetNumAreas(); ++i)
            EXPECT_EQ(!areas.GetArea(i).IsFilled(), Names(part, unsigned(i + 1))) << "area " << i + 1;
        viewer::Area const& area = areas.GetArea(1);
        for (unsigned long k = 0; k < area.GetNumVertices(); ++k)
            EXPECT_EQ(area.GetVertex(k).GetPosition().x == 7.0, Names(part, unsigned(k + 1))) << "vertex " << k + 1;
    }
}

// An address too short to hold an index part, or one whose first part is a wildcard, is decided
// by the children themselves, as before.
TEST(ViewerNumberedChildren, ShortAddressesAndWildcardRoots)
{
    viewer::ViewerComponent view;
    Send(view, "/source/number 3");
    Send(view, "/*/2/mute 1");
    Send(view, "/source/mute 1");
    Send(view, "/source");
    viewer::Sources const& sources = view.GetSources();
    for (unsigned long i = 0; i < sources.GetNumElements(); ++i)
        EXPECT_EQ(sources.GetElement(i).IsMuted(), sources.GetElement(i).GetIndexForMaxMsp() == 2) << i;

    viewer::NumberedChildren children;
    children.Rebuild(4, [](unsigned long position) { return std::vector<unsigned long>{2, 0, 2, 7}[position]; });
    auto visited = [&children](char const* text, unsigned long part) {
        std::vector<unsigned long> positions;
        children.ForEachNamedBy(zsp::OscAddressPattern(text), part, [&](unsigned long p) { positions.push_back(p); });
        return positions;
    };
    EXPECT_EQ(visited("/a/2/b", 1), (std::vector<unsigned long>{0, 2})); // a number twice: both, in order
    EXPECT_EQ(visited("/a/7/b", 1), (std::vector<unsigned long>{3}));
    EXPECT_TRUE(visited("/a/0/b", 1).empty()); // 0 names nothing
    EXPECT_TRUE(visited("/a/99999999999999999999/b", 1).empty());
    EXPECT_EQ(visited("/a/*/b", 1), (std::vector<unsigned long>{0, 1, 2, 3}));
    EXPECT_EQ(visited("/a", 1), (std::vector<unsigned long>{0, 1, 2, 3})); // no index part: every child
    EXPECT_EQ(visited("/*/2", 1), (std::vector<unsigned long>{0, 2}));    // wildcards elsewhere only
}

} // namespace
