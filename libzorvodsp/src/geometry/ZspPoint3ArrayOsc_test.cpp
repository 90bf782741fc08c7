/*
 * Exercises the OSC side of Point3Array: messages that change positions in place, messages and
 * bundles built from an array, and arrays built from a message. Addresses come in two forms, one
 * for a position picked by a one-based index or pattern, and one for the whole list, and both end
 * in a coordinate format. Refusals come in two kinds: a false result for a message that does not
 * apply or carries no values, and an exception for one that is addressed properly but wrong. In
 * both cases the tests expect the array to be unchanged.
 */
#include "geometry/ZspPoint3Array.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "memory/ZspAllocationCounter.h"
#include "osc/ZspOscAddress.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::OscMessage;
using zsp::Point3;
using zsp::Point3Array;
using zsp::Coordinates::Format;

namespace
{

// Parses the address and its space-separated arguments from one literal. A quoted argument such as
// "x" arrives as a string, not a number, which the type failures below depend on.
OscMessage Message(std::string const& text)
{
    return OscMessage::CreateFromText(zsp::String(text));
}

Point3Array MakeOscArray(std::vector<Point3> const& points)
{
    Point3Array array;
    for (Point3 const& p : points)
        array.PushBack(p);
    return array;
}

// Three unit vectors on different axes, so a case shows which position was touched. Each has
// length 1, so a distance factor of 2, 3 or 4 can be read straight from the result.
Point3Array Three()
{
    return MakeOscArray({{1, 0, 0}, {0, 1, 0}, {0, 0, 1}});
}

void ExpectNear(Point3Array const& actual, Point3Array const& expected)
{
    // Ends only this helper when the sizes differ, before the loop could index past the shorter
    // array; the calling test goes on.
    ASSERT_EQ(actual.Size(), expected.Size());
    for (unsigned long i = 0; i < actual.Size(); ++i)
    {
        // The tolerance covers the trigonometry of the angular formats and the float precision of
        // OSC arguments.
        EXPECT_NEAR(actual[i].x, expected[i].x, 1e-6) << i;
        EXPECT_NEAR(actual[i].y, expected[i].y, 1e-6) << i;
        EXPECT_NEAR(actual[i].z, expected[i].z, 1e-6) << i;
    }
}

TEST(ZspPoint3ArrayOsc, SetsOneOrAllPositions)
{
    struct Case
    {
        char const* message;
        bool set;
        std::vector<Point3> expected;
    };
    // Indices in addresses start at 1, so "/speaker/2" is points[1]. In aed, azimuth 0 is the
    // front, +y, so "0 0 1" gives {0, 1, 0}. The range [2-3] with "x++ 1" adds 1 to x of the last
    // two positions only, turning {0, 1, 0} into {1, 1, 0}. In the list form the values are shared
    // out in order, one group per position.
    Case const cases[] = {
        {"/speaker/2/xyz 1 2 3", true, {{1, 0, 0}, {1, 2, 3}, {0, 0, 1}}},
        {"/speaker/*/aed 0 0 1", true, {{0, 1, 0}, {0, 1, 0}, {0, 1, 0}}},
        {"/speaker/[2-3]/x++ 1", true, {{1, 0, 0}, {1, 1, 0}, {1, 0, 1}}},
        {"/speakers/xyz 1 2 3 4 5 6 7 8 9", true, {{1, 2, 3}, {4, 5, 6}, {7, 8, 9}}},
        {"/speakers/dist*= 2 3 4", true, {{2, 0, 0}, {0, 3, 0}, {0, 0, 4}}},
        {"/speaker/2/aed", false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},   // no values
        {"/speaker/2", false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},       // neither form
        {"/speakers", false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"/source/2/xyz 1 2 3", false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
        {"/speaker/two/xyz 1 2 3", false, {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}},
    };
    for (Case const& c : cases)
    {
        // Messages modify the array in place, so each case needs a new one.
        Point3Array points = Three();
        EXPECT_EQ(points.ProcessSpeakerMessage(Message(c.message)), c.set) << c.message;
        // Also checked when the result is false: a message that is not applied must leave every
        // position as it was.
        ExpectNear(points, MakeOscArray(c.expected));
    }
}

TEST(ZspPoint3ArrayOsc, Failures)
{
    zsp::testing::ConsoleLogCapture log;
    struct Case
    {
        char const* message;
        char const* error;
        // A null location means that the case checks the message text only.
        char const* location;
    };
    // The count error has a long and a short form. Six xyz values make 2 whole positions against
    // the 3 present, so both numbers are reported; eight values are not a multiple of 3, so no
    // position count can be given.
    Case const cases[] = {
        {"/speaker/4/xyz 1 2 3", "invalid speaker index \"4\" ?", nullptr},
        {"/speaker/2/foo 1", "invalid coordinate format: \"foo\"", "ZspPoint3"},
        {"/speakers/xyz 1 2 3 4 5 6",
         "invalid number of coordinates in list. Expected 3 positions but received 2 in list.", "ZspPoint3Array"},
        {"/speakers/xyz 1 2 3 4 5 6 7 8", "invalid number of coordinates in list", "ZspPoint3Array"},
        {"/speakers/aed", "missing arguments", "ZspPoint3Array"},
        {"/speakers/aed 1 2 \"x\"", "invalid arguments type", "ZspPoint3Array"},
        {"/speakers/number 4", "maybe you meant \"/speaker/number 4\" ?", "ZspPoint3Array"},
        {"/speakers/foo 1", "invalid coordinate format: \"foo\"", "ZspPoint3Array"},
        {"/speakers/none 1 2", "invalid number of coordinates in list", "ZspPoint3Array"},
    };
    for (Case const& c : cases)
    {
        Point3Array points = Three();
        try
        {
            points.ProcessSpeakerMessage(Message(c.message));
            // Reached only when nothing was thrown. It records the failure without leaving the
            // loop, so the remaining cases still run.
            ADD_FAILURE() << c.message;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(e.GetMessage(), zsp::String(c.error));
            if (c.location != nullptr)
            {
                EXPECT_EQ(e.GetLocation().GetFile(), zsp::String(c.location));
            }
        }
        // Compared exactly, not within a tolerance: a message that throws must not have written
        // any position before it failed.
        EXPECT_EQ(points, Three()) << c.message;
    }

    // One position of a one-point array: " position ".
    Point3Array one = MakeOscArray({{1, 0, 0}});
    try
    {
        // Four xy values are 2 positions for an array of 1, which also brings out the singular "1
        // position" in the text.
        one.ProcessSpeakerMessage(Message("/speakers/xy 1 2 3 4"));
        ADD_FAILURE();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(e.GetMessage(),
                  zsp::String("invalid number of coordinates in list. Expected 1 position but received 2 in list."));
    }
    // A wildcard index on an empty array.
    Point3Array empty;
    try
    {
        empty.ProcessSpeakerMessage(Message("/speaker/*/xyz 1 2 3"));
        ADD_FAILURE();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(e.GetMessage(), zsp::String("there is no speaker"));
    }
    // A range that matches no position is just not applied and returns false, whereas a plain
    // index outside the array throws, as the next two lines check. Index 0 is outside for a filled
    // array too, because counting starts at 1.
    EXPECT_FALSE(empty.ProcessSpeakerMessage(Message("/speaker/[1-2]/xyz 1 2 3"))); // no such index check
    EXPECT_THROW(empty.ProcessSpeakerMessage(Message("/speaker/1/xyz 1 2 3")), zsp::Exception);
    EXPECT_THROW(Three().ProcessSpeakerMessage(Message("/speaker/0/xyz 1 2 3")), zsp::Exception);
}

TEST(ZspPoint3ArrayOsc, OtherAddresses)
{
    Point3Array points = Three();
    // ProcessMessage takes the single and the list address from the caller, so the same array can
    // be driven under names other than speaker. An address matching neither gives false, not an
    // exception.
    zsp::OscAddress const one("/source"), all("/sources");
    EXPECT_TRUE(points.ProcessMessage(one, all, Message("/source/3/xyz 7 7 7")));
    EXPECT_EQ(points[2], Point3(7, 7, 7));
    EXPECT_FALSE(points.ProcessMessage(one, all, Message("/speaker/3/xyz 1 1 1")));
}

TEST(ZspPoint3ArrayOsc, ListMessageAndBundle)
{
    Point3Array const points = MakeOscArray({{0, 1, 0}, {1, 0, 0}});
    OscMessage const list = points.CreateOscMessage(Format::Aed, "/speakers");
    EXPECT_EQ(list.ToString(), zsp::String("/speakers/aed 0 0 1 90 0 1"));
    // The size has to be right before reading: a list message never resizes the array, and a
    // different count throws.
    Point3Array read(2);
    EXPECT_TRUE(read.ProcessSpeakerMessage(list));
    ExpectNear(read, points);
    // A prefix of "/" does not lead to a double slash. Azim has no output values, so the message
    // on the next line consists of its address alone.
    EXPECT_EQ(points.CreateOscMessage(Format::Xyz, "/").ToString(), zsp::String("/xyz 0 1 0 1 0 0"));
    EXPECT_EQ(points.CreateOscMessage(Format::Azim, "/speakers").ToString(), zsp::String("/speakers/azim"));

    zsp::OscBundle const bundle = points.CreateOscBundle(Format::Aed);
    // In OSC, time tag 1 means "immediately".
    EXPECT_EQ(bundle.GetTimeTag(), 1u);
    // Each position becomes its own message, addressed by its one-based index and the format.
    EXPECT_EQ(bundle.ToString("|"), zsp::String("/1/aed 0 0 1|/2/aed 90 0 1"));
    EXPECT_TRUE(Point3Array().CreateOscBundle(Format::Aed).IsEmpty());
}

TEST(ZspPoint3ArrayOsc, FromOscMessage)
{
    // Here the size comes from the message: six aed values give two points, the second at azimuth
    // 90 and distance 2, hence {2, 0, 0}.
    ExpectNear(Point3Array::FromOscMessage(Message("/speakers/aed 0 0 1 90 0 2")), MakeOscArray({{0, 1, 0}, {2, 0, 0}}));
    ExpectNear(Point3Array::FromOscMessage(Message("/layout/xy 1 2 3 4 5 6")), MakeOscArray({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}));
    // Into kept storage that held other points (z set): the same new points, with nothing
    // allocated once the storage has the size.
    Point3Array kept = MakeOscArray({{7, 8, 9}, {7, 8, 9}, {7, 8, 9}});
    // Work storage for the argument values. Six doubles are also enough for the two aed points
    // read later, so that call has no reason to grow it.
    zsp::Vector<double> values(6);
    Point3Array::FromOscMessage(Message("/layout/xy 1 2 3 4 5 6"), kept, values);
    ExpectNear(kept, MakeOscArray({{1, 2, 0}, {3, 4, 0}, {5, 6, 0}}));
    // Built before the counter starts, so that the message's own storage is not counted.
    OscMessage const twoPoints = Message("/layout/aed 0 0 1 90 0 2");
    {
        zsp::testing::AllocationCounter const counter;
        Point3Array::FromOscMessage(twoPoints, kept, values);
        // Frees count as well: shrinking from three points to two must keep the storage, not
        // release or exchange it.
        EXPECT_EQ(counter.GetCount() + counter.GetFreeCount(), 0u);
    }
    ExpectNear(kept, MakeOscArray({{0, 1, 0}, {2, 0, 0}}));

    zsp::testing::ConsoleLogCapture log;
    struct Case
    {
        char const* message;
        char const* error;
    };
    // Missing and non-numeric arguments are reported here as a wrong count, unlike in
    // ProcessSpeakerMessage, which has separate texts for them. The hint about "/speaker/number"
    // depends on the whole address: with "/a" in front, number is just an unknown format.
    Case const cases[] = {
        {"/speakers/aed", "invalid number of coordinates in list"},
        {"/speakers/aed 1 2 3 4", "invalid number of coordinates in list"},
        {"/speakers/aed 1 \"x\" 3", "invalid number of coordinates in list"},
        {"/speakers/none 1 2", "invalid number of coordinates in list"},
        {"/speakers/none", "invalid number of coordinates in list"},
        {"/speakers/number 4", "maybe you meant \"/speaker/number 4\" ?"},
        {"/speakers/foo 1", "invalid coordinate format: \"foo\""},
        {"/a/speakers/number 4", "invalid coordinate format: \"number\""},
    };
    for (Case const& c : cases)
    {
        try
        {
            Point3Array::FromOscMessage(Message(c.message));
            ADD_FAILURE() << c.message;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(e.GetMessage(), zsp::String(c.error));
            EXPECT_EQ(e.GetLocation().GetFile(), zsp::String("ZspPoint3Array"));
        }
    }
}

} // namespace
