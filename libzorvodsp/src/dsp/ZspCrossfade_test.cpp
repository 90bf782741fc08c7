#include "dsp/ZspCrossfade.h"

#include "common/ZspConsoleLogCapture.h"

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <vector>

using zsp::Crossfade;
using zsp::String;

TEST(Crossfade, KeywordsInAnyCaseAndQuoted)
{
    struct Row
    {
        char const* key;
        Crossfade::Type type;
    } const rows[] = {
        {"linear", Crossfade::Type::Linear},       {"LINEAR", Crossfade::Type::Linear},
        {"\"Linear\"", Crossfade::Type::Linear},   {"cosine", Crossfade::Type::Cosine},
        {"CoSiNe", Crossfade::Type::Cosine},       {"squareCosine", Crossfade::Type::SquareCosine},
        {"squarecosine", Crossfade::Type::SquareCosine}, {"\"SQUARECOSINE\"", Crossfade::Type::SquareCosine},
    };
    for (Row const& row : rows)
        EXPECT_EQ(Crossfade::GetType(String(row.key)), row.type) << row.key;
    EXPECT_EQ(Crossfade::DefaultCrossFadeType, Crossfade::Type::Linear);
}

TEST(Crossfade, UnknownKeyThrowsWithTheQuotedKey)
{
    zsp::testing::ConsoleLogCapture log;
    try
    {
        Crossfade::GetType(String("ramp"));
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        EXPECT_STREQ(e.what(), "invalid type : \"ramp\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspCrossfade");
    }
}

TEST(Crossfade, NamesAndList)
{
    EXPECT_EQ(Crossfade::GetTypeName(Crossfade::Type::Linear), "linear");
    EXPECT_EQ(Crossfade::GetTypeName(Crossfade::Type::Cosine), "cosine");
    EXPECT_EQ(Crossfade::GetTypeName(Crossfade::Type::SquareCosine), "squareCosine");
    EXPECT_EQ(Crossfade::GetTypeName(static_cast<Crossfade::Type>(7)), "");
    EXPECT_EQ(Crossfade::GetListOfCrossfadeType(String(", ")), "linear, cosine, squarecosine");
}

// The gains follow the curves of the table at every step of the running variables.
TEST(Crossfade, MixFollowsTheCurves)
{
    constexpr unsigned long n = 16;
    std::vector<float> a(n, 1.0f), b(n, 0.0f), out(n, 0.0f);
    float const halfPi = static_cast<float>(std::numbers::pi / 2);
    for (Crossfade::Type type : {Crossfade::Type::Linear, Crossfade::Type::Cosine, Crossfade::Type::SquareCosine})
    {
        bool const linear = type == Crossfade::Type::Linear;
        float const step = linear ? 1.0f / n : halfPi / n;
        // Outgoing gain alone: a = 1, b = 0.
        float u1 = linear ? 1.0f : 0.0f, u2 = 0.0f;
        Crossfade::Mix(type, out.data(), a.data(), b.data(), n, u1, u2, linear ? -step : step, step, false);
        for (unsigned long k = 0; k < n; ++k)
        {
            double const t = double(k) / n;
            double const c = std::cos(std::numbers::pi / 2 * t);
            double const expected = linear ? 1.0 - t : (type == Crossfade::Type::Cosine ? c : c * c);
            EXPECT_NEAR(out[k], expected, 1e-6) << Crossfade::GetTypeName(type).GetStdString() << " k=" << k;
        }
        EXPECT_NEAR(u1, linear ? 0.0f : halfPi, 1e-6);
        // Incoming gain alone, added: a = 0, b = 1.
        std::vector<float> acc(n, 1.0f);
        u1 = linear ? 1.0f : 0.0f;
        u2 = 0.0f;
        Crossfade::Mix(type, acc.data(), b.data(), a.data(), n, u1, u2, linear ? -step : step, step, true);
        for (unsigned long k = 0; k < n; ++k)
        {
            double const t = double(k) / n;
            double const s = std::sin(std::numbers::pi / 2 * t);
            double const expected = linear ? t : (type == Crossfade::Type::Cosine ? s : s * s);
            EXPECT_NEAR(acc[k], 1.0 + expected, 1e-6);
        }
    }
}
