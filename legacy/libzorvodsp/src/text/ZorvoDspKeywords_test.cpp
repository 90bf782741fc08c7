/*
 * Checks the size and aliases of the filter keyword table, then the name lookups at valid indexes
 * and just outside their ranges.
 */
#include "text/ZorvoDspKeywords.h"

#include <gtest/gtest.h>

namespace legacy {
namespace {

TEST(LegacyKeywords, FilterTypes) {
    const auto& table = zorvodsp::FilterTypeNames();
    EXPECT_EQ(table.size(), 24u);
    for (const char* gain : {"Gain", "gain", "SimpleGain"}) EXPECT_EQ(table.at(gain), 10) << gain;
    EXPECT_EQ(table.at("lowpass"), 1);
    EXPECT_EQ(table.at("LowPass"), 1);
    EXPECT_EQ(table.at("VortaDoubleShelving"), 0);
    EXPECT_EQ(table.at("null"), 11);
    // Just the listed spellings exist; the lookup does no case folding.
    EXPECT_EQ(table.count("LOWPASS"), 0u);
    // The same address and the same size on a second call show one static table that is filled
    // only while it is empty.
    EXPECT_EQ(&zorvodsp::FilterTypeNames(), &table);
    EXPECT_EQ(zorvodsp::FilterTypeNames().size(), 24u);  // filled once
}

TEST(LegacyKeywords, EnumerationNames) {
    // The out-of-range rows show both kinds of fallback: an empty text for filter type, binaural
    // mode and normalization, a default name for decoder type, decoding method and precision.
    struct Case {
        zorvodsp::String name;
        const char* expected;
    } cases[] = {
        {Vorta::HrtfFilterTypeName(0), "BiquadCells"},
        {Vorta::HrtfFilterTypeName(5), "SH_COEFF"},
        {Vorta::HrtfFilterTypeName(6), ""},
        {Vorta::BinauralModeName(8), "BinauralToTransauralLeastSquares"},
        {Vorta::BinauralModeName(9), ""},
        {Vorta::BinauralModeName(-1), ""},
        {Vorta::HoaDecoderTypeName(5), "inphasemaxre"},
        {Vorta::HoaDecoderTypeName(7), "basic"},
        {Vorta::HoaDecodingMethodName(1), "pseudoinverse"},
        {Vorta::HoaDecodingMethodName(-1), "energypreserving"},
        {Vorta::DefaultCoordinateTypeName(), "aed"},
        {Vorta::HoaNormalizationName(5), "FuMa"},
        {Vorta::HoaNormalizationName(7), ""},
        {Vorta::HoaNormalizationName(-1), ""},
        {Vorta::HoaPrecisionName(1), "fast"},
        {Vorta::HoaPrecisionName(2), "precise"},
        {Vorta::HoaPrecisionName(-1), "precise"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.name, c.expected);
}

}  // namespace
}  // namespace legacy
