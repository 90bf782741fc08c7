/*
 * Pins the static bounding rules of the room's time structure with hand-worked numbers in
 * milliseconds. Tables of cases run through the delay shift and the span bounds, and single calls
 * cover the distribution. The functions keep no state, so cases can be added or reordered freely.
 */
#include "zorvoverb/VortaRoomIRParameters.h"

#include <gtest/gtest.h>

#include <limits>

namespace
{

using Vorta::RoomIRParameters;

TEST(RoomIRParametersTest, RoomOffsetShiftsTheSetAndStopsAtItsSmallestDelay)
{
    struct Case
    {
        double offset;
        zsp::Vector<double> expected;
    };
    Case const cases[] = {
        {10.0, {30.0, 35.0, 50.0}},
        {0.0, {20.0, 25.0, 40.0}},
        {-5.0, {15.0, 20.0, 35.0}},
        // No further than the smallest delay, which then lies on the 0.1 ms floor.
        {-50.0, {0.1, 5.0, 20.0}},
        {-20.0, {0.1, 5.0, 20.0}},
    };
    for (Case const& c : cases)
    {
        // Rebuilt for each case because the shift works in place; a shared set would carry one
        // offset into the next.
        zsp::Vector<double> delays{20.0, 25.0, 40.0};
        RoomIRParameters::ApplyRoomOffset(delays, c.offset);
        ASSERT_EQ(delays.Size(), c.expected.Size());
        for (unsigned long i = 0; i < delays.Size(); ++i)
            EXPECT_DOUBLE_EQ(delays[i], c.expected[i]) << "offset " << c.offset << " delay " << i;
    }
    // With no smallest delay to find, the minimum counts as 0, so -3 becomes a shift of 0.
    zsp::Vector<double> empty;
    RoomIRParameters::ApplyRoomOffset(empty, -3.0);
    EXPECT_EQ(empty.Size(), 0u);
}

TEST(RoomIRParametersTest, SpansAreBoundedAsTheEarlyStageNeeds)
{
    double const nan = std::numeric_limits<double>::quiet_NaN();
    struct Case
    {
        double start, end, expectedStart, expectedEnd;
    };
    Case const cases[] = {
        {22.22, 39.71, 22.22, 39.71},
        {0.5, 39.71, 1.0, 39.71},   // start raised to 1 ms
        {200.0, 300.0, 120.0, 120.0}, // both capped
        {50.0, 30.0, 50.0, 50.0},   // start after end: both the start
        {30.0, 500.0, 30.0, 120.0}, // end capped
        {nan, 40.0, 1.0, 40.0},
        {30.0, nan, 30.0, 30.0},
    };
    for (Case const& c : cases)
    {
        // Both caps are literals equal to the Early defaults, so changing those defaults does not
        // change this test.
        RoomIRParameters::Span const span = RoomIRParameters::BoundSpan(c.start, c.end, 120.0, 120.0);
        EXPECT_DOUBLE_EQ(span.start, c.expectedStart) << c.start << " " << c.end;
        EXPECT_DOUBLE_EQ(span.end, c.expectedEnd) << c.start << " " << c.end;
    }
    // A cap below the start swaps the two.
    RoomIRParameters::Span const swapped = RoomIRParameters::BoundSpan(100.0, 200.0, 120.0, 80.0);
    // Start 100 passes its cap of 120, end 200 is cut to 80, and the swap gives 80 to 100.
    EXPECT_DOUBLE_EQ(swapped.start, 80.0);
    EXPECT_DOUBLE_EQ(swapped.end, 100.0);
}

TEST(RoomIRParametersTest, DistributionsStayInsideTheGeneratorsRange)
{
    EXPECT_DOUBLE_EQ(RoomIRParameters::BoundDistribution(0.5), 0.5);
    EXPECT_DOUBLE_EQ(RoomIRParameters::BoundDistribution(0.0), 0.1);
    EXPECT_DOUBLE_EQ(RoomIRParameters::BoundDistribution(2.0), 0.9);
    // NaN fails the >= 0.1 test and so takes the lower bound; std::min alone would return it
    // unchanged.
    EXPECT_DOUBLE_EQ(RoomIRParameters::BoundDistribution(std::numeric_limits<double>::quiet_NaN()), 0.1);
}

} // namespace
