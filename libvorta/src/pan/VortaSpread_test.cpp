/*
 * Checks the keyword tables that turn names into panning laws, spread laws and spread modes. Each
 * table is tried in both directions: a spelling goes through the lookup to an enum value, and a
 * value goes back to its one canonical name. Names the tables don't hold must throw, and the exact
 * message is compared through one shared helper.
 */
#include "pan/VortaSpread.h"

#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace
{

using Vorta::PanningLaw;
using Vorta::Spread;
using Law = PanningLaw::Type;

// The result is the message alone: the expected texts in the tests don't contain the name
// "VortaSpread" passed along here.
template <typename F>
std::string spreadThrownMessage(F&& f)
{
    return PanTest::thrownMessage(std::forward<F>(f), "VortaSpread");
}

TEST(PanningLawKeywords, EveryNameGivesItsLaw)
{
    // The numbers are the raw enum values, so reordering the enum breaks this test even if the
    // names still match their laws.
    std::vector<std::pair<char const*, int>> const names = {
        {"sin/cos -6 dB", 0}, {"sin/cos -6dB", 0}, {"sin -6 dB", 0}, {"sin/cos (constant amplitude)", 0},
        {"sin/cos -4.5 dB", 1}, {"sin/cos -4.5dB", 1}, {"sin -4.5 dB", 1},
        {"sin/cos -3 dB", 2}, {"sin/cos -3dB", 2}, {"sin -3 dB", 2}, {"sin/cos (constant power)", 2},
        {"sqrt -6 dB", 3}, {"sqrt -6dB", 3}, {"sqrt (constant amplitude)", 3}, {"root -6 dB", 3}, {"root -6dB", 3},
        {"root (constant amplitude)", 3},
        {"sqrt -4.5 dB", 4}, {"sqrt -4.5dB", 4}, {"root -4.5 dB", 4}, {"root -4.5dB", 4},
        {"sqrt -3 dB", 5}, {"sqrt -3dB", 5}, {"sqrt (constant power)", 5}, {"root -3 dB", 5}, {"root -3dB", 5},
        {"root (constant power)", 5},
        {"pmap", 6}};
    for (auto const& [name, value] : names)
    {
        EXPECT_EQ(static_cast<int>(PanningLaw::GetPanningLaw(name)), value) << name;
        // The same name wrapped in double quotes must give the same law as the bare one.
        std::string const quoted = std::string("\"") + name + "\"";
        EXPECT_EQ(static_cast<int>(PanningLaw::GetPanningLaw(quoted.c_str())), value) << quoted;
    }
    // Every name is listed above, and a second call gives the same table.
    EXPECT_EQ(PanningLaw::getPanLawMap().Size(), names.size());
    // Compares addresses, not contents: both calls have to return the same object.
    EXPECT_EQ(&PanningLaw::getPanLawMap(), &PanningLaw::getPanLawMap());
}

TEST(PanningLawKeywords, CaseAndCanonicalNames)
{
    EXPECT_EQ(PanningLaw::GetPanningLaw("SIN/COS -3 DB"), Law::SinCos3dB);
    EXPECT_EQ(PanningLaw::GetPanningLaw("Root -4.5dB"), Law::Sqrt4_5dB);
    EXPECT_EQ(PanningLaw::GetPanningLaw("PMAP"), Law::PMap);
    // The index is the enum value, so this order has to follow the enum.
    std::vector<char const*> const canonical = {"sin/cos -6 dB", "sin/cos -4.5 dB", "sin/cos -3 dB", "sqrt -6 dB",
                                                "sqrt -4.5 dB", "sqrt -3 dB", "pmap"};
    for (int v = 0; v < 7; ++v)
        EXPECT_EQ(PanningLaw::GetPanningLawName(static_cast<Law>(v)), canonical[v]);
    // A value past the last law gives an empty name and doesn't throw.
    EXPECT_EQ(PanningLaw::GetPanningLawName(static_cast<Law>(7)), "");
    EXPECT_EQ(PanningLaw::DefaultType, Law::SinCos3dB);
}

TEST(PanningLawKeywords, UnknownNamesThrow)
{
    // "-3dB" without its space exists only in the "sin/cos" spelling.
    EXPECT_EQ(spreadThrownMessage([] { PanningLaw::GetPanningLaw("sin -3dB"); }), "invalid law : \"sin -3dB\"");
    EXPECT_EQ(spreadThrownMessage([] { PanningLaw::GetPanningLaw(""); }), "invalid law : \"\"");
    // Spaces are significant: the doubled space isn't collapsed, and the message repeats the input
    // as it was given.
    EXPECT_EQ(spreadThrownMessage([] { PanningLaw::GetPanningLaw("sin/cos  -3 dB"); }), "invalid law : \"sin/cos  -3 dB\"");
}

TEST(SpreadKeywords, LawsAndModes)
{
    for (char const* name : {"default", "Default", "vorta", "VORTA4", "\"vorta\""})
        EXPECT_EQ(Spread::GetLaw(name), Spread::Law::Default) << name;
    for (char const* name : {"legacy", "VBAP", "pulkki", "\"Legacy\""})
        EXPECT_EQ(Spread::GetLaw(name), Spread::Law::Legacy) << name;
    for (char const* name : {"omni", "omnidirectional", "OMNI", "\"omni\""})
        EXPECT_EQ(Spread::GetMode(name), Spread::Mode::Omni) << name;
    for (char const* name : {"directional", "xyz", "XYZ"})
        EXPECT_EQ(Spread::GetMode(name), Spread::Mode::Directional) << name;

    // Six names for two laws and four for two modes. The loops above try more strings because they
    // add upper-case and quoted variants, which are not entries of their own.
    EXPECT_EQ(Spread::getLawMap().Size(), 6u);
    EXPECT_EQ(Spread::getModeMap().Size(), 4u);
    EXPECT_EQ(Spread::GetLawName(Spread::Law::Default), "default");
    EXPECT_EQ(Spread::GetLawName(Spread::Law::Legacy), "legacy");
    EXPECT_EQ(Spread::GetModeName(Spread::Mode::Omni), "omni");
    EXPECT_EQ(Spread::GetModeName(Spread::Mode::Directional), "directional");
    EXPECT_EQ(Spread::GetModeName(static_cast<Spread::Mode>(2)), "");
    EXPECT_EQ(Spread::DefaultLaw, Spread::Law::Default);
    EXPECT_EQ(Spread::DefaultMode, Spread::Mode::Omni);
    // One name per value: the six law names shrink to the two canonical ones.
    EXPECT_EQ(Spread::getLawMap().GetUniqueListOfKeys(", ", true), "default, legacy");
}

TEST(SpreadKeywords, UnknownNamesThrow)
{
    EXPECT_EQ(spreadThrownMessage([] { Spread::GetMode("spread"); }), "invalid spread mode : \"spread\"");
    // "omni" is a known mode and, below, "vbap" a known law. Each must fail in the other lookup,
    // which shows that the two tables don't share names.
    EXPECT_EQ(spreadThrownMessage([] { Spread::GetLaw("omni"); }), "invalid spread law : \"omni\"");
    EXPECT_EQ(spreadThrownMessage([] { Spread::GetMode("vbap"); }), "invalid spread mode : \"vbap\"");
}

} // namespace
