/*
 * Tests the message form of a single Point3 in both directions: building a message for a format
 * and prefix, and setting a point from a message. Each input goes through ProcessMessage and
 * ProcessMessageWithoutThrow side by side, which must agree on the result and differ only in how
 * an address error is reported. A point that is not set, for whatever reason, has to keep its old
 * coordinates.
 */
#include "geometry/ZspPoint3.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspCoordinatesFormat.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::OscMessage;
using zsp::Point3;
using zsp::Coordinates::Format;

namespace
{

OscMessage PointMessage(std::string const& text)
{
    return OscMessage::CreateFromText(zsp::String(text));
}

// Reads the arguments back as doubles and checks on the way that each one was stored as an OSC
// float32, type 'f'. A wrong type is recorded but does not stop the reading.
std::vector<double> Arguments(OscMessage const& m)
{
    std::vector<double> values;
    for (unsigned long i = 0; i < m.GetNumArguments(); ++i)
    {
        EXPECT_EQ(m.GetArgument(i).GetType(), 'f');
        values.push_back(m.GetArgument(i).GetValueAsDouble());
    }
    return values;
}

TEST(ZspPoint3Osc, CreateOscMessage)
{
    struct Case
    {
        Point3 p;
        Format format;
        char const* prefix;
        char const* address;
        std::vector<double> arguments;
    };
    // The prefix goes in front of the format name, and "/" adds no second slash. For a point on
    // -x, Wfs gives 90 where the navigational azimuth would be -90.
    Case const cases[] = {
        {{1, 0, 0}, Format::Aed, "", "/aed", {90, 0, 1}},
        {{1, 2, 3}, Format::Xyz, "/", "/xyz", {1, 2, 3}},
        {{1, 2, 3}, Format::Xyz, "/speaker/2", "/speaker/2/xyz", {1, 2, 3}},
        {{-1, 0, 0}, Format::Wfs, "/source/1", "/source/1/wfs", {90, 1}},
        {{1, 2, 3}, Format::Azim, "/", "/azim", {}}, // no output values
        {{1, 2, 3}, Format::None, "/s", "/s/none", {}},
    };
    for (Case const& c : cases)
    {
        OscMessage const m = c.p.CreateOscMessage(c.format, c.prefix);
        EXPECT_EQ(m.GetPattern().ToString(), zsp::String(c.address));
        EXPECT_EQ(Arguments(m), c.arguments) << c.address;
    }
    EXPECT_EQ(Point3(0, 1, 0).CreateOscMessage(Format::Aed).GetPattern().ToString(), zsp::String("/aed"));
}

TEST(ZspPoint3Osc, ProcessMessage)
{
    struct Case
    {
        char const* message;
        bool set;
        Point3 expected;
    };
    // Every case starts from (5, 8, 9), so "x++ 1" gives x = 6 and keeps the rest. Format names
    // are matched without regard to case. Azimuth 90 is +x, which puts "90 0 2" at {2, 0, 0}.
    Case const cases[] = {
        {"/aed 90 0 2", true, {2, 0, 0}},
        {"/AED 90 0 2", true, {2, 0, 0}},
        {"/xyz 1 2 3", true, {1, 2, 3}},
        {"/x++ 1", true, {6, 8, 9}},
        {"/aed", false, {5, 8, 9}},            // no values: unchanged
        {"/aed 1 \"two\" 3", false, {5, 8, 9}}, // not all numbers: no values
        {"/none", false, {5, 8, 9}},
    };
    for (Case const& c : cases)
    {
        Point3 p(5, 8, 9);
        EXPECT_EQ(p.ProcessMessage(PointMessage(c.message)), c.set) << c.message;
        EXPECT_NEAR(p.x, c.expected.x, 1e-6) << c.message;
        EXPECT_NEAR(p.y, c.expected.y, 1e-6) << c.message;
        EXPECT_NEAR(p.z, c.expected.z, 1e-6) << c.message;

        Point3 q(5, 8, 9);
        EXPECT_EQ(q.ProcessMessageWithoutThrow(PointMessage(c.message)), c.set) << c.message;
        // Exact equality: both entry points must compute the same coordinates, not merely close
        // ones.
        EXPECT_EQ(q, p);
    }
}

TEST(ZspPoint3Osc, ProcessMessageFailures)
{
    zsp::testing::ConsoleLogCapture log;
    struct Case
    {
        char const* message;
        char const* error;
        char const* location;
        bool thrownWithoutThrow; // also by ProcessMessageWithoutThrow
    };
    // The location tells where an error arises. The point itself rejects a bad address, which the
    // variant without throw turns into false. A wrong number of values is rejected in the
    // coordinates converter, and that exception passes through both variants.
    Case const cases[] = {
        {"/foo 1 2 3", "invalid coordinate format: \"foo\"", "ZspPoint3", false},
        {"/a/b 1", "invalid coordinate message", "ZspPoint3", false},
        {"/aed 1 2", "invalid number of coordinates in list", "ZspCoordinatesConverter", true},
        {"/none 1", "invalid number of coordinates in list", "ZspCoordinatesConverter", true},
    };
    for (Case const& c : cases)
    {
        Point3 p(5, 8, 9);
        try
        {
            p.ProcessMessage(PointMessage(c.message));
            ADD_FAILURE() << c.message;
        }
        catch (zsp::Exception const& e)
        {
            EXPECT_EQ(e.GetMessage(), zsp::String(c.error));
            EXPECT_EQ(e.GetLocation().GetFile(), zsp::String(c.location));
        }
        // Checked after the exception and again after the second call, since neither may leave a
        // partly written point.
        EXPECT_EQ(p, Point3(5, 8, 9));
        if (c.thrownWithoutThrow)
        {
            EXPECT_THROW(p.ProcessMessageWithoutThrow(PointMessage(c.message)), zsp::Exception);
        }
        else
        {
            EXPECT_FALSE(p.ProcessMessageWithoutThrow(PointMessage(c.message)));
        }
        EXPECT_EQ(p, Point3(5, 8, 9));
    }
}

TEST(ZspPoint3Osc, MessagesReadBack)
{
    Point3 const p(0.25, -1.5, 0.75); // exact in float32
    // These two formats carry Cartesian values, so a point that float32 can represent comes back
    // exactly.
    for (Format f : {Format::Xyz, Format::SofaCartesian})
    {
        Point3 q;
        OscMessage const m = p.CreateOscMessage(f, "/");
        ASSERT_TRUE(q.ProcessMessage(m));
        EXPECT_EQ(q, p);
    }
    Point3 q;
    // Through aed the angles and the distance are rounded to float32 and converted back, so only
    // closeness can be asked for.
    ASSERT_TRUE(q.ProcessMessage(p.CreateOscMessage(Format::Aed, "/")));
    EXPECT_NEAR(q.x, p.x, 1e-5);
    EXPECT_NEAR(q.y, p.y, 1e-5);
    EXPECT_NEAR(q.z, p.z, 1e-5);
}

} // namespace
