// Shared helpers of the panner tests: directions in navigational degrees, loudspeaker rings and
// a panner's gain rows.
#pragma once

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"
#include "geometry/ZspPoint3Array.h"
#include "pan/VortaAmplitudePanning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <vector>

namespace PanTest
{

// Runs f, which must throw; returns the message and checks the location's file and that the
// failure was posted once to the console log.
template <typename F>
std::string thrownMessage(F&& f, char const* file)
{
    zsp::testing::ConsoleLogCapture log;
    try
    {
        f();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(e.GetLocation().GetFile(), file);
        EXPECT_EQ(log.GetTexts().size(), 1u);
        return e.what();
    }
    ADD_FAILURE() << "no exception";
    return {};
}

constexpr double kDeg = std::numbers::pi / 180.0;

// Azimuth clockwise from the front, elevation upward, in degrees.
inline zsp::Point3 aed(double azimuth, double elevation = 0.0, double distance = 1.0)
{
    return {distance * std::cos(elevation * kDeg) * std::sin(azimuth * kDeg),
            distance * std::cos(elevation * kDeg) * std::cos(azimuth * kDeg), distance * std::sin(elevation * kDeg)};
}

inline zsp::Point3Array ring(std::vector<double> const& azimuths, double elevation = 0.0)
{
    zsp::Point3Array p;
    for (double a : azimuths)
        p.PushBack(aed(a, elevation));
    return p;
}

// n loudspeakers evenly around the listener, the first in front.
inline zsp::Point3Array evenRing(unsigned n, double elevation = 0.0)
{
    std::vector<double> a;
    for (unsigned i = 0; i < n; ++i)
        a.push_back(i * 360.0 / n);
    return ring(a, elevation);
}

// The gains handed to the matrix for a source.
inline std::vector<double> row(Vorta::AmplitudePanning const& panner, unsigned source)
{
    std::vector<double> g;
    for (unsigned o = 0; o < panner.GetNumOutputs(); ++o)
        g.push_back(panner.GetPendingGain(source, o));
    return g;
}

inline double energy(std::vector<double> const& g)
{
    double e = 0.0;
    for (double v : g)
        e += v * v;
    return e;
}

inline void expectGains(std::vector<double> const& actual, std::vector<double> const& expected, double tolerance,
                        std::string const& what = {})
{
    ASSERT_EQ(actual.size(), expected.size()) << what;
    for (std::size_t o = 0; o < actual.size(); ++o)
        EXPECT_NEAR(actual[o], expected[o], tolerance) << what << " output " << o;
}

// The panner refuses the message without throwing (its handlers run on the audio thread): not
// taken, `reason` noted for its console line.
inline void expectRefused(Vorta::Pan& pan, zsp::OscMessage const& message, std::string const& reason)
{
    EXPECT_FALSE(pan.ProcessMessage(message, zsp::MessageFlag::kNotify)) << message.ToString().GetStdString();
    EXPECT_EQ(std::string(pan.GetNotedRefusalReason()), reason) << message.ToString().GetStdString();
}

// The call throws a zsp::Exception whose text is `message`.
inline void expectThrowsText(std::function<void()> const& call, std::string const& message)
{
    try
    {
        call();
        ADD_FAILURE() << "no exception; expected: " << message;
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_EQ(std::string(e.what()), message);
    }
}

} // namespace PanTest
