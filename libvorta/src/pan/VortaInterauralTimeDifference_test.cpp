/*
 * Checks the keyword tables and the delay formulas against values written out here. The keyword
 * tests go from names to enum values and back, including quoted, differently cased and unknown
 * names. The delay tests first call the static computation with a table of positions for five
 * models, then go through an object to cover its defaults, its units and the lookup in a measured
 * set. Expected delays are in ms and positions in metres, and a positive difference means that the
 * left ear lags.
 */
#include "pan/VortaInterauralTimeDifference.h"

#include "pan/VortaPanTestSupport_test.h"

#include "hrtf/VortaHrtf.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Itd = Vorta::InterauralTimeDifference;

// Hands the callable to the panner test support together with this unit's name, and returns the
// message that UnknownKeywordsThrow compares.
template <typename F>
std::string thrownMessage(F&& f)
{
    return PanTest::thrownMessage(std::forward<F>(f), "VortaInterauralTimeDifference");
}

TEST(InterauralTimeDifferenceKeywords, EveryKeywordGivesItsModel)
{
    // The numbers are the enum values written out, so renumbering InterauralTimeDifference::Type
    // fails here even if the names still match.
    std::vector<std::pair<char const*, int>> const keywords = {
        {"basic", 0},       {"BasicModel", 0},         {"SphericalHeadBasicModel", 0},
        {"woodworth", 1},   {"SphericalHeadWoodworthModel", 1}, {"WoodworthModel", 1},
        {"larcherjot", 3},  {"LarcherJotModel", 3},    {"Woodworth3d", 3},
        {"savioja", 4},     {"SaviojaModel", 4},
        {"miller", 5},      {"MillerModel", 5},
        {"measurement", 2}, {"ITDFromMeasurement", 2},
        {"none", 6},        {"NoITD", 6}};
    for (auto const& [name, value] : keywords)
    {
        EXPECT_EQ(static_cast<int>(Itd::GetType(name)), value) << name;
        std::string const quoted = std::string("\"") + name + "\"";
        EXPECT_EQ(static_cast<int>(Itd::GetType(quoted.c_str())), value) << quoted;
    }
    // Catches a keyword added to the map but not to this list: both must hold 17.
    EXPECT_EQ(Itd::getTypeMap().Size(), keywords.size());
    EXPECT_EQ(Itd::GetType("WOODWORTH"), Itd::Type::Woodworth);
    // The stored spelling is "Woodworth3d"; neither a capital D nor a small w may stop the match.
    EXPECT_EQ(Itd::GetType("woodworth3D"), Itd::Type::LarcherJot);
    EXPECT_EQ(Itd::GetType("woodworth3d"), Itd::Type::LarcherJot);
}

TEST(InterauralTimeDifferenceKeywords, NamesAndLists)
{
    // Indexed by enum value, so measurement is third here, while the lists below follow the
    // table's rows and put it sixth.
    std::vector<char const*> const names = {"basic", "woodworth", "measurement", "larcherjot", "savioja", "miller", "none"};
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(Itd::GetTypeName(static_cast<Itd::Type>(v)), names[v]);
    // 7 is the first value past the enum and has no row, so its name is empty rather than an
    // error.
    EXPECT_EQ(Itd::GetTypeName(static_cast<Itd::Type>(7)), "");
    EXPECT_EQ(Itd::GetListOfAvailableITDType(", "), "basic, woodworth, larcherjot, savioja, miller, measurement, none");
    EXPECT_EQ(Itd::GetListOfAvailableITDType(" "), "basic woodworth larcherjot savioja miller measurement none");

    EXPECT_EQ(Itd::GetLatencyMode("fixedlatency"), Itd::LatencyMode::FixedLatency);
    EXPECT_EQ(Itd::GetLatencyMode("Fixed Latency"), Itd::LatencyMode::FixedLatency);
    EXPECT_EQ(Itd::GetLatencyMode("nolatency"), Itd::LatencyMode::NoLatency);
    EXPECT_EQ(Itd::GetLatencyMode("\"no latency\""), Itd::LatencyMode::NoLatency);
    // Two spellings for each of the two modes; the lists and names show the one without a space.
    EXPECT_EQ(Itd::getLatencyModeMap().Size(), 4u);
    EXPECT_EQ(Itd::GetLatencyModeName(Itd::LatencyMode::FixedLatency), "fixedlatency");
    EXPECT_EQ(Itd::GetLatencyModeName(Itd::LatencyMode::NoLatency), "nolatency");
    EXPECT_EQ(Itd::GetLatencyModeName(static_cast<Itd::LatencyMode>(2)), "");
    EXPECT_EQ(Itd::GetListOfAvailableITDLatencyMode(", "), "fixedlatency, nolatency");
}

TEST(InterauralTimeDifferenceKeywords, UnknownKeywordsThrow)
{
    EXPECT_EQ(thrownMessage([] { Itd::GetType("foo"); }), "invalid ITD type : \"foo\"");
    // A valid keyword of the other table is still unknown here: the two maps are separate.
    EXPECT_EQ(thrownMessage([] { Itd::GetType("fixedlatency"); }), "invalid ITD type : \"fixedlatency\"");
    // Part of a keyword isn't enough: "latency" occurs in all four spellings and matches none.
    EXPECT_EQ(thrownMessage([] { Itd::GetLatencyMode("latency"); }), "invalid latency mode : \"latency\"");
}

// One source position with its expected delays in both latency modes. The two pairs have the same
// left minus right: for basic at (1, 0, 0), 1.25495 − 0.74505 = 0.50991 − 0.
struct DelayCase
{
    // A keyword, resolved through GetType when the test runs.
    char const* model;
    zsp::Point3 point;
    double fixedLeft, fixedRight, noLatencyLeft, noLatencyRight;
};

// From scripts/generate/itd_fixture.py (the model formulas written independently).
DelayCase const delayCases[] = {
    {"basic", {1.0, 0.0, 0.0}, 1.2549533799533799, 0.74504662004662014, 0.50990675990675971, 0},
    {"basic", {-2.0, 0.5, 0.3}, 0.7526717443506995, 1.2473282556493004, 0, 0.494656511298601},
    {"basic", {0.3, -1.0, 0.4}, 1.073055240784629, 0.92694475921537112, 0.14611048156925779, 0},
    {"basic", {0.0, 1.0, 0.0}, 1, 1, 0, -0},
    {"basic", {0.0, -1.0, 0.0}, 1, 1, 0, -0},
    {"basic", {0.0, 0.0, 0.0}, 1.2549533799533799, 0.74504662004662003, 0.50990675990675993, 0},
    {"basic", {0.02, 0.01, 0.0}, 1.1895568357532991, 0.81044316424670082, 0.3791136715065983, 0},
    {"basic", {0.5, 0.5, -0.2}, 1.1796391488376292, 0.82036085116237079, 0.35927829767525854, 0},
    {"woodworth", {1.0, 0.0, 0.0}, 1.3277166063440464, 0.67228339365595358, 0.65543321268809285, 0},
    {"woodworth", {-2.0, 0.5, 0.3}, 0.70731859799873331, 1.2926814020012667, 0, 0.58536280400253327},
    {"woodworth", {0.3, -1.0, 0.4}, 1.0737841047550531, 0.92621589524494674, 0.14756820951010649, 0},
    {"woodworth", {0.0, 1.0, 0.0}, 1, 1, 0, -0},
    {"woodworth", {0.0, -1.0, 0.0}, 1, 1, 0, 3.1222784069170574e-17},
    {"woodworth", {0.0, 0.0, 0.0}, 1.3277166063440464, 0.67228339365595358, 0.65543321268809285, 0},
    {"woodworth", {0.02, 0.01, 0.0}, 1.2551542715901451, 0.74484572840985497, 0.51030854318029006, 0},
    {"woodworth", {0.5, 0.5, -0.2}, 1.1902595901094108, 0.80974040989058915, 0.38051918021882175, 0},
    {"larcherjot", {1.0, 0.0, 0.0}, 1.3277166063440464, 0.67228339365595358, 0.65543321268809274, 0},
    {"larcherjot", {-2.0, 0.5, 0.3}, 0.71354168934275042, 1.2864583106572496, 0, 0.57291662131449916},
    {"larcherjot", {0.3, -1.0, 0.4}, 1.0688355362551507, 0.93116446374484918, 0.13767107251030156, 0},
    {"larcherjot", {0.0, 1.0, 0.0}, 1, 1, 0, -0},
    {"larcherjot", {0.0, -1.0, 0.0}, 1, 1, 0, 6.2445568138341147e-17},
    {"larcherjot", {0.0, 0.0, 0.0}, 1.3277166063440464, 0.67228339365595358, 0.65543321268809274, 0},
    {"larcherjot", {0.02, 0.01, 0.0}, 1.2551542715901449, 0.74484572840985508, 0.51030854318028995, 0},
    {"larcherjot", {0.5, 0.5, -0.2}, 1.1821311722035688, 0.81786882779643122, 0.36426234440713762, 0},
    {"savioja", {1.0, 0.0, 0.0}, 1.3277166063440464, 0.67228339365595358, 0.65543321268809285, 0},
    {"savioja", {-2.0, 0.5, 0.3}, 0.71036921124124319, 1.2896307887587568, 0, 0.5792615775175135},
    {"savioja", {0.3, -1.0, 0.4}, 1.0689002907675147, 0.93109970923248531, 0.13780058153502944, 0},
    {"savioja", {0.0, 1.0, 0.0}, 1, 1, 0, -0},
    {"savioja", {0.0, -1.0, 0.0}, 1, 1, 0, 3.1222784069170574e-17},
    {"savioja", {0.0, 0.0, 0.0}, 1.3277166063440464, 0.67228339365595358, 0.65543321268809285, 0},
    {"savioja", {0.02, 0.01, 0.0}, 1.2551542715901451, 0.74484572840985497, 0.51030854318029006, 0},
    {"savioja", {0.5, 0.5, -0.2}, 1.183077375942627, 0.81692262405737293, 0.36615475188525409, 0},
    {"miller", {1.0, 0.0, 0.0}, 1.3332972780408689, 0.66670272195913105, 0.66659455608173779, 0},
    {"miller", {-2.0, 0.5, 0.3}, 0.71108272968203834, 1.2889172703179617, 0, 0.57783454063592343},
    {"miller", {0.3, -1.0, 0.4}, 1.0691049379596707, 0.93089506204032924, 0.13820987591934145, 0},
    {"miller", {0.0, 1.0, 0.0}, 1, 1, 0, -0},
    {"miller", {0.0, -1.0, 0.0}, 1, 1, 0, -0},
    {"miller", {0.0, 0.0, 0.0}, 1.4004798327347128, 0.59952016726528723, 0.80095966546942565, 0},
    {"miller", {0.02, 0.01, 0.0}, 1.2822713077126542, 0.71772869228734582, 0.56454261542530837, 0},
    {"miller", {0.5, 0.5, -0.2}, 1.1853044471416048, 0.81469555285839523, 0.37060889428320964, 0},
};

// The origin has no direction and is computed as due right, so its rows have the left ear lagging.
// Basic and Miller also move it out to the head's surface, which is why Miller gives 0.801 ms
// there against 0.667 at 1 m.
TEST(InterauralTimeDifferenceDelays, EveryModelAheadBehindBesideAtAndInsideTheHead)
{
    // A default point will do, since none of the five models in the table reads it.
    Vorta::HrtfPoint const unused;
    for (DelayCase const& c : delayCases)
    {
        Itd::Type const type = Itd::GetType(c.model);
        // No delay can be negative, so an output left unwritten by the first call would show as
        // −1.
        double l = -1.0, r = -1.0;
        // 0.0875 m is the object's default radius of 8.75 cm; the static function takes metres.
        Itd::ComputeMonauralDelays(type, c.point, unused, 0.0875, l, r, Itd::LatencyMode::FixedLatency);
        EXPECT_NEAR(l, c.fixedLeft, 1e-12) << c.model << " " << c.point.x << " " << c.point.y << " " << c.point.z;
        EXPECT_NEAR(r, c.fixedRight, 1e-12) << c.model << " " << c.point.x << " " << c.point.y << " " << c.point.z;
        Itd::ComputeMonauralDelays(type, c.point, unused, 0.0875, l, r, Itd::LatencyMode::NoLatency);
        // Directly behind, theta is −π, whose sine isn't exactly 0 in floating point, so some
        // models leave about 1e-17 ms on one ear. The tolerance absorbs this, and −0 compares
        // equal to 0.
        EXPECT_NEAR(l, c.noLatencyLeft, 1e-12) << c.model << " " << c.point.x << " " << c.point.y;
        EXPECT_NEAR(r, c.noLatencyRight, 1e-12) << c.model << " " << c.point.x << " " << c.point.y;
    }
}

TEST(InterauralTimeDifferenceDelays, WoodworthAtNinetyDegreesAndTheObjectSettings)
{
    Itd itd;
    // A new object starts with Measurement, so without a set it gives 0 on both ears until another
    // type is chosen.
    EXPECT_EQ(itd.GetType(), Itd::Type::Measurement);
    EXPECT_EQ(itd.GetLatencyMode(), Itd::LatencyMode::FixedLatency);
    EXPECT_EQ(itd.GetListenerHeadRadius(), 8.75);
    itd.SetType(Itd::Type::Woodworth);
    double l = 0.0, r = 0.0;
    // The typed null selects the overload that takes a set. Woodworth returns before the set is
    // looked at, so null is fine here and no zeros come back.
    itd.GetMonauralDelays(zsp::Point3(1, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    // Half of 0.25495 ms (the radius at the speed of sound) times π/2 + 1 is 0.32772, added to the
    // 1 ms base for the left ear and taken from it for the right.
    EXPECT_NEAR(l, 1.32772, 5e-6);
    EXPECT_NEAR(r, 0.67228, 5e-6);
    itd.SetLatencyMode(Itd::LatencyMode::NoLatency);
    itd.GetMonauralDelays(zsp::Point3(1, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    EXPECT_NEAR(l, 0.65543, 5e-6);
    // An exact comparison works because the negative value is replaced by 0, not computed to be
    // near it.
    EXPECT_EQ(r, 0.0);
    itd.SetType(Itd::Type::LarcherJot);
    // At 3 m the result equals Woodworth's at 1 m: neither formula uses the distance, and at
    // elevation 0 they agree.
    itd.GetMonauralDelays(zsp::Point3(3, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    EXPECT_NEAR(l, 0.65543, 5e-6);

    // A larger head, a larger ITD: the radius is in centimetres.
    itd.SetListenerHeadRadius(17.5);
    itd.SetType(Itd::Type::Woodworth);
    itd.GetMonauralDelays(zsp::Point3(1, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    // The delay is proportional to the radius, so 17.5 cm gives twice the value of 8.75 cm.
    EXPECT_NEAR(l, 2 * 0.65543, 1e-5);

    // "none" is 1 ms on both ears with a fixed latency, nothing without.
    itd.SetType(Itd::Type::None);
    itd.GetMonauralDelays(zsp::Point3(1, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(r, 0.0);
    itd.SetLatencyMode(Itd::LatencyMode::FixedLatency);
    itd.GetMonauralDelays(zsp::Point3(1, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    EXPECT_EQ(l, 1.0);
    EXPECT_EQ(r, 1.0);
}

TEST(InterauralTimeDifferenceDelays, MeasurementReadsTheNearestPointOfTheSet)
{
    Itd itd; // measurement, fixed latency
    double l = -1.0, r = -1.0;
    itd.GetMonauralDelays(zsp::Point3(1, 0, 0), static_cast<Vorta::Hrtf const*>(nullptr), l, r);
    // Without a set, Measurement gives 0 even with the fixed latency, unlike "none", which gives 1
    // ms.
    EXPECT_EQ(l, 0.0);
    EXPECT_EQ(r, 0.0);

    // A default-built set already holds measured points, so the lookups below find a nearest one
    // without loading anything.
    Vorta::Hrtf const kemar;
    itd.GetMonauralDelays(zsp::Point3(2, 0, 0), &kemar, l, r); // point 314, ITD 0.341544
    // tau is half the stored ITD, 0.170772, so the ears get 1.170772 and 0.829228.
    EXPECT_DOUBLE_EQ(l, 1.0 + 0.341544 / 2);
    EXPECT_DOUBLE_EQ(r, 1.0 - 0.341544 / 2);
    itd.SetLatencyMode(Itd::LatencyMode::NoLatency);
    // On the left side the stored ITD is negative, so the right ear carries it and the left gets
    // exactly 0.
    itd.GetMonauralDelays(zsp::Point3(-2, 0, 0), &kemar, l, r); // point 278
    EXPECT_EQ(l, 0.0);
    EXPECT_DOUBLE_EQ(r, 0.341544);

    // ITDs above 2 ms grow the fixed base so that the nearer ear reaches 0.
    Vorta::HrtfPoint wide;
    wide.itd = 3.0;
    // The position straight ahead plays no part: Measurement takes its ITD from the point it is
    // given. Here tau = 1.5 raises the base from 1 to 1.5, giving 3 and 0.
    Itd::ComputeMonauralDelays(Itd::Type::Measurement, zsp::Point3(0, 1, 0), wide, 0.0875, l, r,
                               Itd::LatencyMode::FixedLatency);
    EXPECT_DOUBLE_EQ(l, 3.0);
    EXPECT_DOUBLE_EQ(r, 0.0);
}

} // namespace
