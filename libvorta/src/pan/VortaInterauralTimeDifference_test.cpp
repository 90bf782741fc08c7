#include "pan/VortaInterauralTimeDifference.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Itd = Vorta::InterauralTimeDifference;

template <typename F>
std::string thrownMessage(F&& f)
{
    return PanTest::thrownMessage(std::forward<F>(f), "VortaInterauralTimeDifference");
}

TEST(InterauralTimeDifferenceKeywords, EveryKeywordGivesItsModel)
{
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
    EXPECT_EQ(Itd::getTypeMap().Size(), keywords.size());
    EXPECT_EQ(Itd::GetType("WOODWORTH"), Itd::Type::Woodworth);
    EXPECT_EQ(Itd::GetType("woodworth3D"), Itd::Type::LarcherJot);
    EXPECT_EQ(Itd::GetType("woodworth3d"), Itd::Type::LarcherJot);
}

TEST(InterauralTimeDifferenceKeywords, NamesAndLists)
{
    std::vector<char const*> const names = {"basic", "woodworth", "measurement", "larcherjot", "savioja", "miller", "none"};
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(Itd::GetTypeName(static_cast<Itd::Type>(v)), names[v]);
    EXPECT_EQ(Itd::GetTypeName(static_cast<Itd::Type>(7)), "");
    EXPECT_EQ(Itd::GetListOfAvailableITDType(", "), "basic, woodworth, larcherjot, savioja, miller, measurement, none");
    EXPECT_EQ(Itd::GetListOfAvailableITDType(" "), "basic woodworth larcherjot savioja miller measurement none");

    EXPECT_EQ(Itd::GetLatencyMode("fixedlatency"), Itd::LatencyMode::FixedLatency);
    EXPECT_EQ(Itd::GetLatencyMode("Fixed Latency"), Itd::LatencyMode::FixedLatency);
    EXPECT_EQ(Itd::GetLatencyMode("nolatency"), Itd::LatencyMode::NoLatency);
    EXPECT_EQ(Itd::GetLatencyMode("\"no latency\""), Itd::LatencyMode::NoLatency);
    EXPECT_EQ(Itd::getLatencyModeMap().Size(), 4u);
    EXPECT_EQ(Itd::GetLatencyModeName(Itd::LatencyMode::FixedLatency), "fixedlatency");
    EXPECT_EQ(Itd::GetLatencyModeName(Itd::LatencyMode::NoLatency), "nolatency");
    EXPECT_EQ(Itd::GetLatencyModeName(static_cast<Itd::LatencyMode>(2)), "");
    EXPECT_EQ(Itd::GetListOfAvailableITDLatencyMode(", "), "fixedlatency, nolatency");
}

TEST(InterauralTimeDifferenceKeywords, UnknownKeywordsThrow)
{
    EXPECT_EQ(thrownMessage([] { Itd::GetType("foo"); }), "invalid ITD type : \"foo\"");
    EXPECT_EQ(thrownMessage([] { Itd::GetType("fixedlatency"); }), "invalid ITD type : \"fixedlatency\"");
    EXPECT_EQ(thrownMessage([] { Itd::GetLatencyMode("latency"); }), "invalid latency mode : \"latency\"");
}

} // namespace
