/*
 * Checks the generated address list and its effect on the global map. The first test compares
 * size, order and distinctness, with fixed indices at the seams between groups; the second
 * registers the list twice and looks addresses up. The map belongs to the process, so entries made
 * earlier must not upset the counts.
 */
#include "utils/KaleidorStrips.h"

#include "osc/ZspOscAddressMap.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

TEST(KaleidorStrips, SymbolList)
{
    zsp::StringArray const list = Kaleidor::Strips::GetSymbolList();
    // Fatal on mismatch, because the fixed indices below would read past the end of a shorter
    // list.
    ASSERT_EQ(list.Size(), 3024u); // 128 × 23 + 8 × 7 + 6 × 4

    zsp::StringArray const firstStrip = {
        "/speaker/1", "/speaker/1/delay", "/source/1", "/track/1", "/bus/1", "/channel/1", "/channel/1/equalizer",
        "/filter/1", "/filter/1/order", "/filter/1/freq", "/filter/1/Q", "/filter/1/gain", "/routing/input/1/adc",
        "/routing/output/1/master", "/output/1", "/microphone/1", "/source/1/xyz", "/source/1/aed", "/speaker/1/aed",
        "/speaker/1/name", "/speaker/1/gain", "/row/1/name", "/col/1/name"};
    for (unsigned long i = 0; i < firstStrip.Size(); ++i)
        EXPECT_EQ(list[i], firstStrip[i]) << i;

    EXPECT_EQ(list[23], "/speaker/2");
    EXPECT_EQ(list[2943], "/col/128/name");
    zsp::StringArray const firstBeam = {"/beam/1/direction", "/beam/1/direction/ae", "/beam/1/selectivity",
                                        "/beam/1/color",     "/beam/1/visible",      "/marker/1/freq",
                                        "/marker/1/color"};
    for (unsigned long i = 0; i < firstBeam.Size(); ++i)
        EXPECT_EQ(list[2944 + i], firstBeam[i]) << i;
    EXPECT_EQ(list[2999], "/marker/8/color");
    EXPECT_EQ(list[3000], "/bus/A");
    EXPECT_EQ(list[3001], "/bus/A/gain");
    EXPECT_EQ(list[3002], "/bus/A/mute");
    EXPECT_EQ(list[3023], "/bus/F/destination");

    // A set drops duplicates, so equal sizes prove that all texts differ.
    std::set<std::string> distinct;
    for (zsp::String const& text : list)
        distinct.insert(text.GetStdString());
    EXPECT_EQ(distinct.size(), list.Size());
    for (char const* present : {"/speaker/128/gain", "/bus/F/destination", "/speaker/10", "/filter/99/Q"})
        EXPECT_EQ(distinct.count(present), 1u) << present;
    for (char const* absent : {"/speaker/129", "/speaker/0", "/speaker/01", "/bus/G", "/beam/9/color"})
        EXPECT_EQ(distinct.count(absent), 0u) << absent;
}

TEST(KaleidorStrips, InitializeSymbolListFillsTheGlobalMapOnce)
{
    zsp::OscAddressMap& map = zsp::OscAddressMap::GetGlobalSymbols();
    unsigned long const before = map.Size();
    Kaleidor::Strips::InitializeSymbolList();
    unsigned long const after = map.Size();
    // Some texts may already be present, so the growth has only an upper bound. If the map shrank,
    // the unsigned difference would wrap to a huge value and fail here.
    EXPECT_LE(after - before, 3024u);
    EXPECT_GE(after, 3024u);
    for (zsp::String const& text : Kaleidor::Strips::GetSymbolList())
        ASSERT_NE(map.Find(text.ToStringView()), nullptr) << text;
    ASSERT_NE(map.Find("/speaker/128/gain"), nullptr);
    // The patterns are speaker, 128 and gain. The null check before this must stay fatal, since
    // the result is dereferenced here.
    EXPECT_EQ(map.Find("/speaker/128/gain")->GetNumPatterns(), 3u);
    EXPECT_NE(map.Find("/bus/F/destination"), nullptr);
    for (char const* absent : {"/speaker/129", "/speaker/0", "/bus/G"})
        EXPECT_EQ(map.Find(absent), nullptr) << absent;

    // The second call finds every text present, so the size must not move.
    Kaleidor::Strips::InitializeSymbolList();
    EXPECT_EQ(map.Size(), after);
}
