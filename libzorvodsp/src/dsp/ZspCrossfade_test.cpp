/*
 * Checks the cross-fade keyword table and the mixing kernel. Keywords are tested from key to type
 * and from type to key, including a rejected key and a value outside the table. The kernel is run
 * once with moving gains, compared within a tolerance against curves computed in double precision,
 * and once with gains held still, compared bit for bit with the sample formula. The running fade
 * variables belong to the caller and are changed by reference, so both kernel tests also look at
 * where a call leaves them.
 */
#include "dsp/ZspCrossfade.h"

#include "common/ZspConsoleLogCapture.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <utility>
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
        // Reached only when GetType returns normally.
        FAIL();
    }
    catch (zsp::Exception const& e)
    {
        // The key goes in as ramp without quotes, so the quotes in the text are added by the
        // message.
        EXPECT_STREQ(e.what(), "invalid type : \"ramp\"");
        EXPECT_EQ(e.GetLocation().GetFile(), "ZspCrossfade");
    }
}

TEST(Crossfade, NamesAndList)
{
    EXPECT_EQ(Crossfade::GetTypeName(Crossfade::Type::Linear), "linear");
    EXPECT_EQ(Crossfade::GetTypeName(Crossfade::Type::Cosine), "cosine");
    EXPECT_EQ(Crossfade::GetTypeName(Crossfade::Type::SquareCosine), "squareCosine");
    // The enum has a fixed underlying type, so 7 is a valid value to hold even though no
    // enumerator names it.
    EXPECT_EQ(Crossfade::GetTypeName(static_cast<Crossfade::Type>(7)), "");
    // The list lower-cases the last key, while GetTypeName above keeps its capital C.
    EXPECT_EQ(Crossfade::GetListOfCrossfadeType(String(", ")), "linear, cosine, squarecosine");
}

// The gains follow the curves of the table at every step of the running variables.
TEST(Crossfade, MixFollowsTheCurves)
{
    // With a power of two the linear step 1/16 is exact in single precision, so that variable runs
    // from 1 to 0 without rounding.
    constexpr unsigned long n = 16;
    std::vector<float> a(n, 1.0f), b(n, 0.0f), out(n, 0.0f);
    float const halfPi = static_cast<float>(std::numbers::pi / 2);
    for (Crossfade::Type type : {Crossfade::Type::Linear, Crossfade::Type::Cosine, Crossfade::Type::SquareCosine})
    {
        bool const linear = type == Crossfade::Type::Linear;
        float const step = linear ? 1.0f / n : halfPi / n;
        // Outgoing gain alone: a = 1, b = 0.
        float u1 = linear ? 1.0f : 0.0f, u2 = 0.0f;
        // The linear variable is the outgoing gain and must fall; the cosine curves take a rising
        // phase and fall by themselves, hence the two signs of the first step.
        Crossfade::Mix(type, out.data(), a.data(), b.data(), n, u1, u2, linear ? -step : step, step, false);
        for (unsigned long k = 0; k < n; ++k)
        {
            // The position is computed afresh for each sample, so rounding that builds up in the
            // running phase counts against the tolerance. At k = 8, t is 0.5 and the expected
            // gains are 0.5, about 0.7071 and 0.5.
            double const t = double(k) / n;
            double const c = std::cos(std::numbers::pi / 2 * t);
            double const expected = linear ? 1.0 - t : (type == Crossfade::Type::Cosine ? c : c * c);
            EXPECT_NEAR(out[k], expected, 1e-6) << Crossfade::GetTypeName(type).GetStdString() << " k=" << k;
        }
        // The last sample was mixed at 15/16 of the fade; the step taken after it brings the
        // variable to the end.
        EXPECT_NEAR(u1, linear ? 0.0f : halfPi, 1e-6);
        // Incoming gain alone, added: a = 0, b = 1.
        std::vector<float> acc(n, 1.0f);
        // The first call advanced both variables, so they go back to the start of the fade.
        u1 = linear ? 1.0f : 0.0f;
        u2 = 0.0f;
        // The buffers trade places: the zeros are now outgoing and the ones incoming. What is left
        // is the incoming gain on top of the 1 already in acc.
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

// Gains held by steps of 0 (a fade armed, not started): every sample is g1·a + g2·b in single
// precision, written, added, and in place over either signal, for lengths around the groups of
// four; the variables stay (a −0 becomes +0, as one step of 0 makes it).
TEST(Crossfade, MixWithHeldGainsIsTheSampleFormula)
{
    float const halfPi = static_cast<float>(std::numbers::pi / 2);
    struct Row
    {
        Crossfade::Type type;
        float u1, u2;
    } const rows[] = {
        {Crossfade::Type::Linear, 1.0f, 0.0f},         {Crossfade::Type::Linear, 0.3f, 0.7f},
        {Crossfade::Type::Linear, -0.0f, 1.0f},        {Crossfade::Type::Cosine, 0.0f, 0.0f},
        {Crossfade::Type::Cosine, halfPi, halfPi},     {Crossfade::Type::Cosine, -0.0f, -0.0f},
        {Crossfade::Type::SquareCosine, 0.4f, 1.1f},
    };
    // Works in float throughout, since the results are compared bit for bit; squaring after the
    // cosine is part of the formula under test.
    auto gains = [](Crossfade::Type type, float u1, float u2) {
        if (type == Crossfade::Type::Linear)
            return std::pair<float, float>(u1, u2);
        float const c = std::cos(u1);
        float const s = std::sin(u2);
        return type == Crossfade::Type::Cosine ? std::pair<float, float>(c, s) : std::pair<float, float>(c * c, s * s);
    };
    for (Row const& row : rows)
        for (unsigned long n : {1ul, 2ul, 3ul, 4ul, 5ul, 8ul, 13ul, 64ul})
            for (int aliasing = 0; aliasing < 3; ++aliasing)
                for (bool adding : {false, true})
                {
                    std::vector<float> a(n), b(n), out(n);
                    for (unsigned long k = 0; k < n; ++k)
                    {
                        a[k] = std::sin(0.7f * float(k) + 0.1f) * 3.0f;
                        b[k] = std::cos(1.3f * float(k)) - 0.5f;
                        out[k] = 0.25f * float(k);
                    }
                    // For the in-place cases out starts as a copy of one signal and is passed in
                    // its place below. The vectors a and b are never written and keep the original
                    // samples.
                    if (aliasing == 1)
                        out = a;
                    if (aliasing == 2)
                        out = b;
                    std::vector<float> expected(n);
                    for (unsigned long k = 0; k < n; ++k)
                    {
                        // Sample 0 uses the variables as given, later ones after a step of 0. For
                        // the row starting at −0 the first gain is therefore −0 and the following
                        // ones +0, which can decide the sign of a zero product.
                        auto const g = k == 0 ? gains(row.type, row.u1, row.u2)
                                              : gains(row.type, row.u1 + 0.0f, row.u2 + 0.0f);
                        float const sample = g.first * a[k] + g.second * b[k];
                        // Worked out before the call, because Mix overwrites out. When adding in
                        // place, the old out[k] is also the input sample, so it enters the sum
                        // twice.
                        expected[k] = adding ? out[k] + sample : sample;
                    }
                    float const* pa = aliasing == 1 ? out.data() : a.data();
                    float const* pb = aliasing == 2 ? out.data() : b.data();
                    float u1 = row.u1, u2 = row.u2;
                    Crossfade::Mix(row.type, out.data(), pa, pb, n, u1, u2, 0.0f, 0.0f, adding);
                    // Comparing bit patterns tells −0 from +0, which a float comparison treats as
                    // equal.
                    for (unsigned long k = 0; k < n; ++k)
                        EXPECT_EQ(std::bit_cast<std::uint32_t>(out[k]), std::bit_cast<std::uint32_t>(expected[k]))
                            << Crossfade::GetTypeName(row.type).GetStdString() << " n=" << n << " k=" << k
                            << " aliasing=" << aliasing << " adding=" << adding;
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(u1), std::bit_cast<std::uint32_t>(row.u1 + 0.0f));
                    EXPECT_EQ(std::bit_cast<std::uint32_t>(u2), std::bit_cast<std::uint32_t>(row.u2 + 0.0f));
                }
}
