/*
 * Tests the loudspeaker array through its setters, its OSC messages and the bundles it gives out.
 * Small arrays with round numbers are used, so that positions, region limits and lengths can be
 * worked out by hand. The last test covers explicit positions: what is accepted, what is refused
 * with which text, and that a refusal changes nothing.
 */
#include "wfs/WFSArray.h"

#include "common/ZspExceptions.h"
#include "osc/ZspOscBundle.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

// Values are added as doubles, so a count such as 8 reaches the array as a whole number in
// floating point, and 2.5 or −1 can be sent to see them refused.
zsp::OscMessage message(char const* address, std::vector<double> const& values = {})
{
    zsp::OscMessage m{zsp::OscAddressPattern(address)};
    for (double v : values)
        m.Add(v);
    return m;
}

// Every address of a bundle, in order.
std::vector<std::string> arrayAddresses(zsp::OscBundle const& bundle)
{
    std::vector<std::string> a;
    for (auto const& e : bundle)
        a.push_back(e.GetMessage()->GetPattern().ToString().c_str());
    return a;
}

TEST(WfsArray, PositionsFromCountSpacingAndDistance)
{
    wfs::WfsArray array;
    EXPECT_EQ(array.GetSpacing(), 16.5);
    EXPECT_EQ(array.GetDistanceToRef(), 5.0);
    EXPECT_EQ(array.GetNumSpeakers(), 0u);

    array.SetNumSpeakers(4);
    array.SetSpacing(50);
    array.SetDistanceToRef(4);
    double const x[] = {-0.75, -0.25, 0.25, 0.75};
    ASSERT_EQ(array.GetNumSpeakers(), 4u);
    for (unsigned i = 0; i < 4; ++i)
    {
        EXPECT_NEAR(array.GetSpeakerPositions()[i].x, x[i], 1e-15);
        EXPECT_EQ(array.GetSpeakerPositions()[i].y, 4.0);
        EXPECT_EQ(array.GetSpeakerPositions()[i].z, 0.0);
    }

    // Five at the default spacing: centred, 16.5 cm apart, 5 m ahead.
    wfs::WfsArray fresh;
    fresh.SetNumSpeakers(5);
    for (unsigned i = 0; i < 5; ++i)
    {
        // The positions are accumulated by adding 0.165, which has no exact binary form, so they
        // are compared with a tolerance while y is compared exactly.
        EXPECT_NEAR(fresh.GetSpeakerPositions()[i].x, 0.165 * (i - 2.0), 1e-12);
        EXPECT_EQ(fresh.GetSpeakerPositions()[i].y, 5.0);
    }
}

TEST(WfsArray, SpacingAndDistanceAreClamped)
{
    struct Case
    {
        double asked;
        double spacing;
        double distance;
    };
    // The same number is given as centimetres to the spacing and as metres to the distance, so 100
    // is kept by the first and cut to 60 by the second.
    for (Case const c : {Case{1, 2, 1}, Case{1000, 400, 60}, Case{0.5, 2, 1}, Case{100, 100, 60}, Case{30, 30, 30}})
    {
        wfs::WfsArray array;
        array.SetSpacing(c.asked);
        array.SetDistanceToRef(c.asked);
        EXPECT_EQ(array.GetSpacing(), c.spacing) << c.asked;
        EXPECT_EQ(array.GetDistanceToRef(), c.distance) << c.asked;
    }
}

TEST(WfsArray, FocusRegionNeedsThreeLoudspeakers)
{
    wfs::WfsArray array;
    for (unsigned n : {0u, 1u, 2u})
    {
        array.SetNumSpeakers(n);
        EXPECT_EQ(array.GetFocusSourceRegion(), nullptr) << n;
    }
    array.SetNumSpeakers(3);
    array.SetSpacing(100);
    array.SetDistanceToRef(2);
    ASSERT_NE(array.GetFocusSourceRegion(), nullptr);
    // The rectangle from the listener's line to the array (x in ±1, y in 0 … 2), enlarged by 2 %.
    zsp::ConvexHull2D const& region = *array.GetFocusSourceRegion();
    // The limits are 1 · 1.02 = 1.02 in x and 2 · 1.02 = 2.04 in y, and the points lie closely on
    // either side of them. The side through the listener stays at y = 0, so a point 10 cm behind
    // is outside.
    EXPECT_TRUE(region.Contains({0.0, 1.0, 0.0}));
    EXPECT_TRUE(region.Contains({1.01, 2.03, 0.0}));
    EXPECT_FALSE(region.Contains({1.03, 1.0, 0.0}));
    EXPECT_FALSE(region.Contains({0.0, 2.05, 0.0}));
    EXPECT_FALSE(region.Contains({0.0, -0.1, 0.0}));
}

TEST(WfsArray, StateAndObservers)
{
    struct Recorder : zsp::OscObserver
    {
        std::vector<zsp::OscBundle> received;
        void OscStateChanged(zsp::OscBundle const& bundle) override { received.push_back(bundle); }
    } recorder;

    wfs::WfsArray array;
    // Without loudspeakers the positions message is left out and only the count, 0, remains.
    zsp::OscBundle const empty = array.GetSpeakersAsOscBundle();
    ASSERT_EQ(empty.Size(), 1u);
    EXPECT_TRUE(empty[0].GetMessage()->PatternMatches("/speaker/number"));
    EXPECT_EQ(empty[0].GetMessage()->GetArgument(0).GetValueAsDouble(), 0.0);

    // The observer is attached for one setter call only, so exactly one bundle is expected. It is
    // removed before the spacing changes, which would otherwise add a second.
    array.AddOscObserver(&recorder);
    array.SetNumSpeakers(2);
    array.RemoveOscObserver(&recorder);
    ASSERT_EQ(recorder.received.size(), 1u);
    EXPECT_EQ(arrayAddresses(recorder.received[0]), (std::vector<std::string>{"/speaker/number", "/speakers/xy"}));
    zsp::OscMessage const& xy = *recorder.received[0][1].GetMessage();
    ASSERT_EQ(xy.GetNumArguments(), 4u);
    // Two loudspeakers at the default 16.5 cm stand 8.25 cm to either side of the centre. The
    // arguments alternate x and y, four numbers for two positions.
    EXPECT_NEAR(xy.GetArgument(0).GetValueAsDouble(), -0.0825, 1e-7);
    EXPECT_NEAR(xy.GetArgument(1).GetValueAsDouble(), 5.0, 1e-7);

    array.SetSpacing(25);
    zsp::OscBundle const state = array.GetCurrentStateAsOscBundle();
    EXPECT_EQ(arrayAddresses(state),
              (std::vector<std::string>{"/speaker/number", "/speakers/xy", "/spacing", "/distance", "/length"}));
    EXPECT_NEAR(state[4].GetMessage()->GetArgument(0).GetValueAsDouble(), 0.25, 1e-7);
}

TEST(WfsArray, CountSpacingAndDistanceMessages)
{
    wfs::WfsArray array;
    zsp::MessageFlag const flag;
    EXPECT_TRUE(array.ProcessMessage(message("/speaker/number", {8}), flag));
    EXPECT_EQ(array.GetNumSpeakers(), 8u);
    // A count that is fractional or negative is not an error: the message goes unhandled and the
    // array keeps its eight loudspeakers.
    EXPECT_FALSE(array.ProcessMessage(message("/speaker/number", {2.5}), flag));
    EXPECT_FALSE(array.ProcessMessage(message("/speaker/number", {-1}), flag));
    EXPECT_EQ(array.GetNumSpeakers(), 8u);
    EXPECT_TRUE(array.ProcessMessage(message("/spacing", {1000}), flag));
    EXPECT_EQ(array.GetSpacing(), 400.0);
    EXPECT_TRUE(array.ProcessMessage(message("/dist", {2}), flag));
    EXPECT_TRUE(array.ProcessMessage(message("/distance", {3}), flag));
    EXPECT_EQ(array.GetDistanceToRef(), 3.0);
    EXPECT_FALSE(array.ProcessMessage(message("/distance"), flag));
    EXPECT_FALSE(array.ProcessMessage(message("/volume", {1}), flag));
}

TEST(WfsArray, ExplicitPositionsAreChecked)
{
    struct Case
    {
        std::vector<double> xy;
        char const* error; // null: accepted
    };
    // Each refused case fails a different check. The second has its middle point 0.5 m off the
    // line; the third is a proper line but runs along y, so it passes the collinearity check and
    // fails the one for the x-axis; the fourth is only 0.5 m ahead.
    std::vector<Case> const cases{
        {{-1, 2, 0, 2, 1, 2}, nullptr},
        {{-1, 2, 0, 2.5, 1, 2}, "the speaker array must be linear"},
        {{0, 2, 0, 3, 0, 4}, "the speaker array must be along the x-axis."},
        {{-1, 0.5, 0, 0.5, 1, 0.5}, "the speaker y-coordinate must be >= 1.0 m"},
    };
    for (Case const& c : cases)
    {
        wfs::WfsArray array;
        array.SetNumSpeakers(3);
        array.SetSpacing(40);
        zsp::Point3Array const before = array.GetSpeakerPositions();
        try
        {
            EXPECT_TRUE(array.ProcessMessage(message("/speakers/xy", c.xy), zsp::MessageFlag()));
            // Reached only when nothing was thrown, so it fails for a case that expected an error.
            // The handler below checks the opposite, and each case is therefore tested both ways.
            EXPECT_EQ(c.error, nullptr);
            EXPECT_EQ(array.GetSpeakerPositions()[2].x, 1.0);
            EXPECT_EQ(array.GetDistanceToRef(), 2.0);
            EXPECT_EQ(array.GetSpacing(), 40.0); // kept although the positions are 1 m apart
        }
        catch (zsp::Exception const& e)
        {
            ASSERT_NE(c.error, nullptr) << e.what();
            EXPECT_EQ(std::string(e.what()), c.error);
            // The comparison with the earlier positions shows that the checks ran on a copy.
            EXPECT_EQ(array.GetSpeakerPositions(), before);
            EXPECT_EQ(array.GetDistanceToRef(), 5.0);
        }
    }

    // Heights are refused; so is a single loudspeaker moved off the line.
    wfs::WfsArray array;
    array.SetNumSpeakers(3);
    // These points form a uniform line along x at y = 2, so the height of 1 m is the one thing
    // left to refuse.
    EXPECT_THROW(array.ProcessMessage(message("/speakers/xyz", {-1, 2, 1, 0, 2, 1, 1, 2, 1}), zsp::MessageFlag()),
                 zsp::Exception);
    // The refusal above left the line at y = 5, so moving the middle loudspeaker to y = 6 breaks
    // it.
    EXPECT_THROW(array.ProcessMessage(message("/speaker/2/xy", {0, 6}), zsp::MessageFlag()), zsp::Exception);

    // A non-uniform line is accepted with a warning; the state then leaves out the spacing.
    EXPECT_TRUE(array.ProcessMessage(message("/speakers/xy", {-1, 2, 0.2, 2, 1, 2}), zsp::MessageFlag()));
    EXPECT_EQ(arrayAddresses(array.GetCurrentStateAsOscBundle()),
              (std::vector<std::string>{"/speaker/number", "/speakers/xy"}));
}

} // namespace
