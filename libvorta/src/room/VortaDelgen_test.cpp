/*
 * Exercises the delay generator from its number sets up to its OSC messages. A test builds a
 * generator, usually at the default 20 to 40 ms, changes it through setters or messages, and
 * compares its delays, bounds, sum or distribution. Up to 16 delays are held against worked values
 * and reference tables; above that, where the set is a seeded walk, the checks are on order, end
 * points, mean position and repeatability. Settings carry over from call to call on one generator,
 * so the order of the calls within a test matters.
 */
#include "room/VortaDelgen.h"

#include "osc/ZspOscInterfaceTestSupport.h"
#include "room/VortaDelgenTestTables.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

using Vorta::Delgen;
using zsp::OscMessage;
using zsp::String;
using Ms = Delgen::Milliseconds;

namespace
{

// Written out instead of taken from Delgen::MinimumWidth, so changing that constant makes the
// limit tests fail. The comparisons are exact, so the digits must round to the same double as
// 145.0 / 44.1.
constexpr double kWidth = 3.2879818594104306; // 145 samples at 44.1 kHz

Delgen MakeGenerator(unsigned int count)
{
    return Delgen(count, Delgen::DefaultMinimum, Delgen::DefaultMaximum, 0.5);
}

// Returns a copy, because GetDelays refers to the generator's own list, which later setters
// overwrite; snapshots taken before a change rely on this.
std::vector<double> Delays(Delgen const& generator)
{
    return std::vector<double>(generator.GetDelays().begin(), generator.GetDelays().end());
}

// Where the delays sit on average inside [minimum, maximum], from 0 to 1.
double MeanPosition(Delgen const& generator)
{
    double total = 0;
    for (double const d : generator.GetDelays())
        total += d;
    double const lo = generator.GetMinimum().count(), hi = generator.GetMaximum().count();
    // The divisor cannot be zero, as recalc widens the interval to at least 3.288 ms. Eight
    // default delays give 238.2996 / 8 = 29.787, hence (29.787 - 20) / 20 = 0.489 for a
    // distribution of 0.5.
    return (total / generator.GetNumDelays() - lo) / (hi - lo);
}

OscMessage DelgenMessage(std::string const& line) { return OscMessage::CreateFromText(String(line)); }

// Builds a message with exact argument types, for integers of a given width, float64 or values
// that are not finite. The comma fold adds the arguments from left to right.
template <typename... Values>
OscMessage Typed(char const* address, Values... values)
{
    OscMessage message{zsp::OscAddressPattern(address)};
    (message.AddArgument(values), ...);
    return message;
}

void ExpectNear(std::vector<double> const& actual, std::vector<double> const& expected, double tolerance)
{
    // ASSERT leaves only this helper, not the calling test; it keeps the loop from indexing past
    // the shorter list.
    ASSERT_EQ(actual.size(), expected.size());
    for (size_t i = 0; i < actual.size(); ++i)
        EXPECT_NEAR(actual[i], expected[i], tolerance) << "delay " << i;
}

} // namespace

// ---- the sets of up to 16 delays ----

TEST(Delgen, WorkedExamples)
{
    // Defaults: 20 to 40 ms at distribution 0.5.
    ExpectNear(Delays(MakeGenerator(1)), {40}, 0);
    ExpectNear(Delays(MakeGenerator(2)), {20, 40}, 0);
    ExpectNear(Delays(MakeGenerator(4)), {20.0000, 26.1638, 32.8458, 40.0000}, 5e-5);

    Delgen eight = MakeGenerator(8);
    ExpectNear(Delays(eight), {20.0000, 23.5185, 25.0498, 27.6531, 31.4969, 33.9352, 36.6461, 40.0000}, 5e-5);
    EXPECT_NEAR(eight.GetSum().count(), 238.2996, 5e-5);

    // Stored as a copy, so the later comparison is between two lists and not of one list with
    // itself. The lower distribution draws the inner delays towards 20 ms while the ends stay: the
    // total of 197.0244 puts the mean at 24.628, position 0.231.
    zsp::Vector<double> const returned = eight.SetMinMax(Ms(20), Ms(40), 0.2);
    ExpectNear(std::vector<double>(returned.begin(), returned.end()),
               {20.0000, 20.0192, 20.0813, 20.4288, 22.1839, 24.7137, 29.5975, 40.0000}, 5e-5);
    EXPECT_EQ(returned, eight.GetDelays());
}

TEST(Delgen, PseudoPrimeSetsMatchTheReference)
{
    // Every count from 1 to 16 picks its subset of the list in the fixed selection order; the
    // reference builds the subsets from the listed sets, not from the selection table.
    for (auto const& c : Vorta::DelgenTestTables::minMaxCases)
    {
        Delgen generator = MakeGenerator(c.count);
        generator.SetMinMax(Ms(c.minimum), Ms(c.maximum), c.distribution);
        SCOPED_TRACE(testing::Message() << "N " << c.count << ", " << c.minimum << " to " << c.maximum << " ms, "
                                        << c.distribution);
        ExpectNear(Delays(generator), std::vector<double>(c.delays, c.delays + c.count), 1e-11);
        EXPECT_NEAR(generator.GetSum().count(), c.sum, 1e-10);
        EXPECT_EQ(generator.GetMinimum().count(), c.minimum);
        EXPECT_EQ(generator.GetMaximum().count(), c.widenedMaximum);
        EXPECT_EQ(generator.GetDistribution(), c.distribution);
        // A single delay sits at the maximum, not the minimum, so with one delay First and Last
        // are the same element.
        EXPECT_EQ(generator.GetDelays().First(), c.count == 1 ? generator.GetMaximum().count() : c.minimum);
        EXPECT_EQ(generator.GetDelays().Last(), generator.GetMaximum().count());
    }
}

TEST(Delgen, MaximumFromAWantedSum)
{
    for (auto const& c : Vorta::DelgenTestTables::minSumCases)
    {
        Delgen generator = MakeGenerator(c.count);
        // Before limits, the maximum is minimum + (sum / count - minimum) / distribution. This
        // treats the distribution as the mean position, which the mapped set only approximates, so
        // mappedSum is checked apart from the requested sum.
        zsp::Vector<double> const returned = generator.SetMinSum(Ms(c.minimum), Ms(c.sum), c.distribution);
        SCOPED_TRACE(testing::Message() << "N " << c.count << ", min " << c.minimum << ", sum " << c.sum << ", "
                                        << c.distribution);
        EXPECT_EQ(returned, generator.GetDelays());
        EXPECT_NEAR(generator.GetMinimum().count(), c.storedMinimum, 1e-12);
        EXPECT_NEAR(generator.GetMaximum().count(), c.storedMaximum, 1e-11);
        EXPECT_NEAR(generator.GetSum().count(), c.mappedSum, 1e-10);
        ExpectNear(Delays(generator), std::vector<double>(c.delays, c.delays + c.count), 1e-11);
    }

    // A sum below N × minimum gives a maximum below the minimum: 30 + (100/8 − 30)/0.5 = −5, so
    // the bounds are exchanged and the new minimum raised to 1 ms.
    Delgen generator = MakeGenerator(8);
    generator.SetMinSum(Ms(30), Ms(100), 0.5);
    EXPECT_EQ(generator.GetMinimum().count(), 1.0);
    EXPECT_EQ(generator.GetMaximum().count(), 30.0);

    // SetSum keeps minimum and distribution: 20 + (400/8 − 20)/0.25 = 140.
    generator.SetMinMax(Ms(20), Ms(40), 0.25);
    generator.SetSum(Ms(400));
    EXPECT_EQ(generator.GetMinimum().count(), 20.0);
    EXPECT_EQ(generator.GetDistribution(), 0.25);
    EXPECT_EQ(generator.GetMaximum().count(), 140.0);
    // The sum is at least 1 ms: 20 + (1/8 − 20)/0.25 = −59.5, exchanged with 20, raised to 1.
    generator.SetSum(Ms(-50));
    EXPECT_EQ(generator.GetMinimum().count(), 1.0);
    EXPECT_EQ(generator.GetMaximum().count(), 20.0);
}

// The error of the mean position must not grow as the list sets go from 4 to 8 to 16 delays. The
// 100 ms interval makes an error of 0.05 equal to 5 ms.
TEST(Delgen, MeanPositionApproachesTheDistribution)
{
    for (double const d : {0.1, 0.2, 0.5, 0.8, 0.9})
    {
        double previousError = 1;
        for (unsigned int n : {4u, 8u, 16u})
        {
            Delgen generator = MakeGenerator(n);
            generator.SetMinMax(Ms(10), Ms(110), d);
            double const error = std::abs(MeanPosition(generator) - d);
            EXPECT_LE(error, previousError) << n << " delays, distribution " << d;
            previousError = error;
        }
        EXPECT_LT(previousError, 0.05) << d;

        Delgen walk = MakeGenerator(64);
        walk.SetMinMax(Ms(10), Ms(110), d);
        EXPECT_LT(std::abs(MeanPosition(walk) - d), 0.04) << d;
    }
}

// ---- the random walk above 16 delays ----

TEST(Delgen, RandomWalkSets)
{
    for (unsigned int n : {17u, 31u, 64u})
    {
        Delgen generator = MakeGenerator(n);
        generator.SetMinMax(Ms(5), Ms(95), 0.3);
        std::vector<double> const delays = Delays(generator);
        ASSERT_EQ(delays.size(), n);
        EXPECT_EQ(delays.front(), 5.0);
        EXPECT_EQ(delays.back(), 95.0);
        for (unsigned int i = 1; i < n; ++i)
            EXPECT_LE(delays[i - 1], delays[i]) << n << " delays, index " << i;
        // This is the mean of the normalised sequence, not of the delays in ms, hence the limits 0
        // and 1.
        EXPECT_GT(generator.GetMean(), 0.0);
        EXPECT_LT(generator.GetMean(), 1.0);

        // The walk restarts from the same seed: the same count gives the same set, whatever ran
        // in between and on any generator.
        generator.SetNumDelays(40);
        generator.SetNumDelays(n);
        // SetNumDelays has put the distribution back to 0.5, so 0.3 must be given again before
        // comparing.
        generator.SetMinMax(Ms(5), Ms(95), 0.3);
        EXPECT_EQ(Delays(generator), delays);
        Delgen other = MakeGenerator(n);
        other.SetMinMax(Ms(5), Ms(95), 0.3);
        EXPECT_EQ(Delays(other), delays);
        // init leaves the delays at zero until recalc maps the new sequence; bounds and
        // distribution survive both.
        other.init();
        other.recalc();
        EXPECT_EQ(Delays(other), delays);
    }

    // The walk is not the list: its 17 values are not the 16 pseudo-primes plus one.
    std::vector<double> const seventeen = Delays(MakeGenerator(17));
    EXPECT_NE(std::vector<double>(seventeen.begin(), seventeen.begin() + 16), Delays(MakeGenerator(16)));
}

// ---- limits ----

TEST(Delgen, ConstructionAndCountLimits)
{
    // The fourth argument is not used; bounds are limited as by SetMinMax.
    Delgen generator(4, Ms(0.5), Ms(0.25), 0.8);
    EXPECT_EQ(generator.GetDistribution(), 0.5);
    // 0.5 is raised to 1 and 0.25 to that minimum; the empty interval is then widened, giving 1 to
    // 4.288 ms.
    EXPECT_EQ(generator.GetMinimum().count(), 1.0);
    EXPECT_EQ(generator.GetMaximum().count(), 1.0 + kWidth);
    EXPECT_EQ(generator.GetNumDelays(), 4u);

    // A distribution other than 0.5 makes the reset by SetNumDelays visible.
    generator.SetMinMax(Ms(10), Ms(30), 0.7);
    generator.SetNumDelays(0);
    EXPECT_EQ(generator.GetNumDelays(), 1u);
    EXPECT_EQ(Delays(generator), std::vector<double>{30.0});
    // A new count resets the distribution but keeps the bounds.
    EXPECT_EQ(generator.GetDistribution(), 0.5);
    EXPECT_EQ(generator.GetMinimum().count(), 10.0);
    EXPECT_EQ(generator.GetMaximum().count(), 30.0);

    generator.SetNumDelays(100);
    EXPECT_EQ(generator.GetNumDelays(), 64u);
    EXPECT_EQ(generator.GetDelays().Size(), 64u);

    // N = 2 gives exactly the bounds whatever the distribution.
    generator.SetNumDelays(2);
    // Two delays have the normalised values 0 and 1, which a power law leaves as they are, so the
    // exponent has no effect.
    for (double const d : {0.1, 0.37, 0.9})
    {
        generator.SetDistribution(d);
        EXPECT_EQ(Delays(generator), (std::vector<double>{10.0, 30.0})) << d;
    }
}

TEST(Delgen, SetterLimits)
{
    Delgen generator = MakeGenerator(8);

    // Minimum at least 1 ms, maximum at least the minimum, then widened by 145/44.1 ms.
    generator.SetMinMax(Ms(-3), Ms(0.5), 0.05);
    EXPECT_EQ(generator.GetMinimum().count(), 1.0);
    EXPECT_EQ(generator.GetMaximum().count(), 1.0 + kWidth);
    EXPECT_EQ(generator.GetDistribution(), 0.1);
    generator.SetMinMax(Ms(50), Ms(50), 0.95);
    EXPECT_EQ(generator.GetMaximum().count(), 50.0 + kWidth);
    EXPECT_EQ(generator.GetDistribution(), 0.9);
    EXPECT_EQ(generator.GetDelays().Last(), 50.0 + kWidth);
    // 3 ms is narrower than 3.288 and is widened to end at 13.288; the 3.5 ms of the next call
    // stay as given.
    generator.SetMinMax(Ms(10), Ms(13), 0.5);
    EXPECT_EQ(generator.GetMaximum().count(), 10 + kWidth);
    generator.SetMinMax(Ms(10), Ms(13.5), 0.5);
    EXPECT_EQ(generator.GetMaximum().count(), 13.5);

    // "/min" above the maximum: the minimum becomes the maximum, which is then widened.
    generator.SetMinMax(Ms(20), Ms(40), 0.5);
    // SetMinimum yields to the other bound, whereas SetMinMax raises the maximum: here 55 becomes
    // 40 and the empty interval is widened to end at 43.288.
    generator.SetMinimum(Ms(55));
    EXPECT_EQ(generator.GetMinimum().count(), 40.0);
    EXPECT_EQ(generator.GetMaximum().count(), 40.0 + kWidth);
    // "/max" below the minimum: the maximum becomes the minimum, then widened.
    generator.SetMaximum(Ms(12));
    EXPECT_EQ(generator.GetMaximum().count(), 40.0 + kWidth);
    generator.SetMinimum(Ms(0));
    EXPECT_EQ(generator.GetMinimum().count(), 1.0);
    generator.SetMaximum(Ms(-7));
    EXPECT_EQ(generator.GetMaximum().count(), 1.0 + kWidth);

    generator.SetDistribution(0.95);
    EXPECT_EQ(generator.GetDistribution(), 0.9);
    generator.SetDistribution(0.01);
    EXPECT_EQ(generator.GetDistribution(), 0.1);
}

TEST(Delgen, NumbersThatAreNotFiniteChangeNothing)
{
    double const inf = std::numeric_limits<double>::infinity(), nan = std::numeric_limits<double>::quiet_NaN();
    Delgen generator = MakeGenerator(8);
    std::vector<double> const before = Delays(generator);
    // NaN fails every ordered comparison, so limiting by comparisons alone would let it through;
    // it needs a check of its own. Each call has one bad value and otherwise the current settings,
    // and that one must cancel the whole call.
    for (double const bad : {inf, -inf, nan})
    {
        generator.SetMinMax(Ms(bad), Ms(40), 0.5);
        generator.SetMinMax(Ms(20), Ms(bad), 0.5);
        generator.SetMinMax(Ms(20), Ms(40), bad);
        generator.SetMinSum(Ms(20), Ms(bad), 0.5);
        generator.SetSum(Ms(bad));
        generator.SetMinimum(Ms(bad));
        generator.SetMaximum(Ms(bad));
        generator.SetDistribution(bad);
    }
    EXPECT_EQ(Delays(generator), before);
    EXPECT_EQ(generator.GetMaximum().count(), 40.0);

    // A distribution of 0 passed to SetMinSum would divide by 0: the limited one is used.
    generator.SetMinSum(Ms(20), Ms(400), 0.0);
    EXPECT_EQ(generator.GetDistribution(), 0.1);
    EXPECT_EQ(generator.GetMaximum().count(), 20 + (50 - 20) / 0.1);
    // A sum near the largest double keeps the maximum finite.
    generator.SetMinSum(Ms(1), Ms(std::numeric_limits<double>::max()), 0.1);
    // The largest double divided by 8 and then by 0.1 is about 2.2e308, beyond the double range of
    // 1.8e308, so the plain formula would overflow to infinity.
    for (double const d : generator.GetDelays())
        EXPECT_TRUE(std::isfinite(d));
}

// ---- OSC ----

TEST(Delgen, OscVocabulary)
{
    using zsp::OscArgument;
    Delgen generator = MakeGenerator(8);
    zsp::MessageFlag const flag;

    // Every numeric type is read as a double.
    EXPECT_TRUE(generator.ProcessMessage(Typed("/min", OscArgument::FromInt32(15)), flag));
    EXPECT_EQ(generator.GetMinimum().count(), 15.0);
    EXPECT_TRUE(generator.ProcessMessage(Typed("/max", OscArgument::FromInt64(90)), flag));
    EXPECT_EQ(generator.GetMaximum().count(), 90.0);
    EXPECT_TRUE(generator.ProcessMessage(Typed("/distr", OscArgument::FromFloat64(0.35)), flag));
    EXPECT_EQ(generator.GetDistribution(), 0.35);
    EXPECT_TRUE(generator.ProcessMessage(Typed("/distr", OscArgument::FromFloat32(0.95f)), flag));
    EXPECT_EQ(generator.GetDistribution(), 0.9);
    EXPECT_TRUE(generator.ProcessMessage(DelgenMessage("/sum 400"), flag)); // 15 + (50 − 15)/0.9
    EXPECT_DOUBLE_EQ(generator.GetMaximum().count(), 15 + 35 / 0.9);

    EXPECT_TRUE(generator.ProcessMessage(DelgenMessage("/minmax 10 50 0.2"), flag));
    EXPECT_EQ(generator.GetDistribution(), 0.2f); // text numbers travel as float32
    EXPECT_EQ(generator.GetMaximum().count(), 50.0);
    // Without a third number the distribution goes back to 0.5 and does not stay at 0.2.
    EXPECT_TRUE(generator.ProcessMessage(DelgenMessage("/minmax 12 60"), flag));
    EXPECT_EQ(generator.GetDistribution(), 0.5);
    EXPECT_EQ(generator.GetMinimum().count(), 12.0);
    EXPECT_TRUE(generator.ProcessMessage(DelgenMessage("/minsum 10 400 0.25"), flag)); // 10 + 40/0.25
    EXPECT_EQ(generator.GetMaximum().count(), 170.0);
    EXPECT_EQ(generator.GetDistribution(), 0.25);
    // The same default enters the formula here: 90 ms instead of the 170 that a kept 0.25 would
    // give.
    EXPECT_TRUE(generator.ProcessMessage(DelgenMessage("/minsum 10 400"), flag)); // 10 + 40/0.5
    EXPECT_EQ(generator.GetMaximum().count(), 90.0);
    EXPECT_EQ(generator.GetDistribution(), 0.5);

    // The count and its aliases take a whole number of any type.
    struct CountCase
    {
        OscMessage message;
        unsigned int count;
    };
    // Counts must be limited before they are narrowed: 1e12 does not fit a 32-bit unsigned int,
    // and C++ leaves such a conversion from floating point undefined. Zero becomes 1, and a
    // floating value passes if it is whole, as 12.0 is.
    CountCase const counts[] = {
        {Typed("/delay/number", OscArgument::FromInt32(5)), 5},
        {Typed("/delay/number", OscArgument::FromInt32(0)), 1},
        {Typed("/delay/number", OscArgument::FromInt64(5000000000)), 64},
        {Typed("/delay/number", OscArgument::FromFloat32(1e12f)), 64},
        {Typed("/delay/number", OscArgument::FromFloat64(12.0)), 12},
        {DelgenMessage("/internals 3"), 3},
        {DelgenMessage("/numinternals 6"), 6},
        {DelgenMessage("/numchannels 20"), 20},
        {DelgenMessage("/numdelays 7"), 7},
    };
    for (CountCase const& c : counts)
    {
        // Moved away from 0.5 for each case, so the reset that comes with a new count can be seen.
        generator.SetDistribution(0.8);
        EXPECT_TRUE(generator.ProcessMessage(c.message, flag)) << c.message.ToString().GetStdString();
        EXPECT_EQ(generator.GetNumDelays(), c.count) << c.message.ToString().GetStdString();
        EXPECT_EQ(generator.GetDistribution(), 0.5);
    }

    // One pattern may match several entries, which all act: "/m??" is "/min" and "/max".
    generator.SetMinMax(Ms(10), Ms(20), 0.5);
    // "/minmax" does not match, since each ? stands for one character. The order of the two
    // actions shows in the result: with "/max" first, 30 would have been accepted as the minimum
    // too and the maximum widened to 33.288.
    EXPECT_TRUE(generator.ProcessMessage(DelgenMessage("/m?? 30"), flag));
    EXPECT_EQ(generator.GetMinimum().count(), 20.0); // "/min" first: limited to the maximum
    EXPECT_EQ(generator.GetMaximum().count(), 30.0);
}

TEST(Delgen, MessagesThatFitNoEntry)
{
    Delgen generator = MakeGenerator(8);
    zsp::testing::ConsoleRecorder console(generator);
    std::vector<double> const before = Delays(generator);
    std::vector<OscMessage> refused;
    // Wrong argument counts, wrong types, a negative and a fractional number, and addresses
    // outside this vocabulary, such as "/delays", which is no alias of "/numdelays".
    for (char const* line : {"/minmax 10 20 0.5 1", "/minsum 10", "/min", "/min 1 2", "/max \"long\"", "/distr true",
                             "/delay/number -1", "/delay/number 2.5", "/internals 1 2", "/delays 8", "/dsp/mute 1"})
        refused.push_back(DelgenMessage(line));
    // Numbers that are not finite are refused as a wrong type is.
    double const inf = std::numeric_limits<double>::infinity();
    refused.push_back(Typed("/min", zsp::OscArgument::FromFloat32(std::numeric_limits<float>::quiet_NaN())));
    refused.push_back(Typed("/max", zsp::OscArgument::FromFloat64(inf)));
    // The valid 10 must not be applied on its own: one unusable argument refuses the whole
    // message.
    refused.push_back(Typed("/minmax", zsp::OscArgument::FromInt32(10), zsp::OscArgument::FromFloat64(-inf)));
    // Infinity is refused, not limited to 64 as the finite 1e12 is.
    refused.push_back(Typed("/delay/number", zsp::OscArgument::FromFloat64(inf)));
    std::vector<std::string> expected;
    for (OscMessage const& message : refused)
    {
        std::string const text = message.ToString().GetStdString();
        // The message goes through both entry points, yet a single console text is expected for
        // it, as the size check below shows.
        EXPECT_FALSE(generator.ProcessMessage(message, zsp::MessageFlag())) << text;
        EXPECT_FALSE(generator.ProcessMessageOrBundle(message, zsp::MessageFlag())) << text;
        expected.push_back("when processing \"" + text + "\"");
    }
    EXPECT_EQ(Delays(generator), before);
    // Each refusal names the message, then why it was refused.
    ASSERT_EQ(console.Texts().size(), expected.size());
    for (std::size_t i = 0; i < expected.size(); ++i)
        EXPECT_EQ(console.Texts()[i].rfind(expected[i] + ". Reason: ", 0), 0u) << console.Texts()[i];
    // Only this text is compared whole. It names the form with three numbers, although two are
    // accepted as well.
    EXPECT_EQ(console.Texts()[0],
              "when processing \"/minmax 10 20 0.5 1\". Reason: wrong number of arguments (4 given), expects "
              "[number][number][number]");
}

TEST(Delgen, StateBundle)
{
    Delgen generator = MakeGenerator(6);
    generator.SetMinMax(Ms(12), Ms(34), 0.25);
    zsp::OscBundle const state = generator.GetCurrentStateAsOscBundle();
    ASSERT_EQ(state.Size(), 5u);
    // The order matters on replay: the count comes before "/distr" because a new count resets the
    // distribution to 0.5.
    char const* const addresses[] = {"/delay/number", "/min", "/max", "/sum", "/distr"};
    double const values[] = {6, 12, 34, generator.GetSum().count(), 0.25};
    char const types[] = {'i', 'f', 'f', 'f', 'f'};
    for (unsigned long i = 0; i < 5; ++i)
    {
        // An element of an OSC bundle may itself be a bundle, so the pointer is tested before use.
        OscMessage const* message = state[i].GetMessage();
        ASSERT_NE(message, nullptr);
        EXPECT_EQ(message->GetPattern().ToString(), addresses[i]);
        ASSERT_EQ(message->GetNumArguments(), 1u);
        EXPECT_EQ(message->GetArgument(0).GetType(), types[i]) << addresses[i];
        // The state carries float32, so the expected value is rounded the same way; 0.25 is exact,
        // the sum in general is not.
        EXPECT_EQ(message->GetArgument(0).GetValueAsDouble(), static_cast<float>(values[i])) << addresses[i];
    }

    // Every state message is understood by a generator.
    Delgen other = MakeGenerator(8);
    zsp::testing::ConsoleRecorder console(other);
    EXPECT_TRUE(other.ProcessMessageOrBundle(state, zsp::MessageFlag()));
    EXPECT_TRUE(console.Texts().empty());
    EXPECT_EQ(other.GetNumDelays(), 6u);
    EXPECT_EQ(other.GetMinimum().count(), 12.0);
    EXPECT_EQ(other.GetDistribution(), 0.25);
}

TEST(Delgen, Documentation)
{
    Delgen const generator = MakeGenerator(8);
    zsp::OscDocumentation const own = generator.GetOscDocumentation(false);
    struct Expected
    {
        char const *pattern, *types, *description;
    };
    // Compared by position, so the order is part of what is checked. "/minmax" and "/minsum" have
    // one entry for each argument count, the longer form first; the aliases of "/delay/number"
    // have none.
    Expected const entries[] = {
        {"/min", "[number]", "set minimum delay (in msec)"},
        {"/max", "[number]", "set maximum delay (in msec)"},
        {"/distr", "[number]", "set delay distribution"},
        {"/sum", "[number]", "set sum of delays (in msec)"},
        {"/minmax", "[number][number][number]", "set minimum, maximum, and distribution of delays (in msec)"},
        {"/minmax", "[number][number]", "set minimum and maximum of delays (in msec)"},
        {"/minsum", "[number][number][number]", "set minimum, sum, and distribution of delays (in msec)"},
        {"/minsum", "[number][number]", "set minimum and sum of delays (in msec)"},
        {"/delay/number", "[int]", "set number of delays"},
    };
    ASSERT_EQ(own.GetNumEntries(), 9u);
    for (unsigned long i = 0; i < 9; ++i)
    {
        EXPECT_EQ(own.GetEntry(i).GetPattenAsString(), entries[i].pattern);
        EXPECT_EQ(own.GetEntry(i).types, entries[i].types) << entries[i].pattern;
        EXPECT_EQ(own.GetEntry(i).description, entries[i].description);
    }

    // The common entries follow when asked for.
    zsp::OscDocumentation const all = generator.GetOscDocumentation(true);
    zsp::OscDocumentation const common = zsp::OscInterface::GetCommonMessagesDocumentation();
    // An empty common list would let the loop below pass without checking anything.
    ASSERT_GT(common.GetNumEntries(), 0u);
    ASSERT_EQ(all.GetNumEntries(), 9u + common.GetNumEntries());
    for (unsigned long i = 0; i < common.GetNumEntries(); ++i)
        EXPECT_EQ(all.GetEntry(9 + i), common.GetEntry(i));

    zsp::MaxMspDocumentation const max = generator.GetMaxMspDocumentation();
    EXPECT_EQ(max.digest, "Delay distribution generator");
    // Only fragments are looked for, so the rest of the text may change; the digest above must
    // match whole.
    EXPECT_NE(max.description.GetStdString().find("It is based on algorithms that attempt to maximize the "
                                                  "decorrelation between delayed signals for perceptually "
                                                  "smoothed reverberation"),
              std::string::npos);
    EXPECT_NE(max.seeAlso.GetStdString().find("tapout~"), std::string::npos);
}
