/*
 * Pins down the keyword table and the lookups built on it: the order of keys, the number behind
 * each format, its values per point, and the conversion from key to format and back. It also
 * checks how keys are matched and what an unknown key throws. A new format needs an entry in the
 * first test, which compares the table's size as well.
 */
#include "geometry/ZspCoordinatesFormat.h"

#include "common/ZspConsoleLogCapture.h"
#include "common/ZspExceptions.h"

#include <gtest/gtest.h>

#include <vector>

using zsp::Coordinates::Format;

namespace
{

TEST(ZspCoordinatesFormat, TableOrderValuesAndCounts)
{
    struct Entry
    {
        char const* key;
        Format format;
        int value;
        unsigned int count;
    };
    // In the table's order.
    std::vector<Entry> const entries = {
        {"xyz", Format::Xyz, 0, 3},           {"xy", Format::Xy, 1, 2},
        {"ade", Format::Ade, 5, 3},           {"aed", Format::Aed, 6, 3},
        {"ae", Format::Ae, 7, 2},             {"ad", Format::Ad, 8, 2},
        {"az", Format::Az, 9, 1},             {"x", Format::X, 21, 1},
        {"y", Format::Y, 22, 1},              {"z", Format::Z, 23, 1},
        {"azim", Format::Azim, 10, 1},        {"elev", Format::Elev, 12, 1},
        {"dist", Format::Dist, 16, 1},        {"azimelev", Format::AzimElev, 14, 2},
        {"azimdist", Format::AzimDist, 15, 2}, {"x++", Format::XIncrement, 2, 1},
        {"y++", Format::YIncrement, 3, 1},    {"z++", Format::ZIncrement, 4, 1},
        {"azim++", Format::AzimIncrement, 11, 1}, {"elev++", Format::ElevIncrement, 13, 1},
        {"dist++", Format::DistIncrement, 17, 1}, {"dist*=", Format::DistScale, 18, 1},
        {"vorta3", Format::Vorta3, 19, 3},    {"wfs", Format::Wfs, 20, 2},
        {"sofacartesian", Format::SofaCartesian, 24, 3}, {"sofaspherical", Format::SofaSpherical, 25, 3},
        {"none", Format::None, 26, 0},
    };
    auto const& map = zsp::Coordinates::getCoordinatesFormatMap();
    // Stops the test on a different size, because the loop indexes the map's keys and values by
    // the position of the entry.
    ASSERT_EQ(map.Size(), entries.size());
    for (unsigned long i = 0; i < entries.size(); ++i)
    {
        Entry const& e = entries[i];
        SCOPED_TRACE(e.key);
        EXPECT_EQ(map.GetKeys()[i], zsp::String(e.key));
        EXPECT_EQ(map.GetValues()[i], e.format);
        EXPECT_EQ(static_cast<int>(e.format), e.value);
        EXPECT_EQ(zsp::Coordinates::GetNumValuesPerPoint(e.format), e.count);
        EXPECT_EQ(zsp::Coordinates::GetFormat(e.key), e.format);
        EXPECT_EQ(zsp::Coordinates::GetFormatName(e.format), zsp::String(e.key));
    }
    EXPECT_EQ(zsp::Coordinates::DefaultFormat, Format::Aed);
    // One past the last format and one below the first, the nearest values outside the table.
    EXPECT_EQ(zsp::Coordinates::GetNumValuesPerPoint(static_cast<Format>(27)), 0u);
    EXPECT_EQ(zsp::Coordinates::GetNumValuesPerPoint(static_cast<Format>(-1)), 0u);
    // The 18 characters cover the first five keys, each with the space after it.
    EXPECT_EQ(map.GetUniqueListOfKeys(" ", true).GetStdString().substr(0, 18), "xyz xy ade aed ae ");
}

TEST(ZspCoordinatesFormat, KeysIgnoreCaseAndQuotes)
{
    // The last two keys carry the double quotes as part of the text.
    for (char const* key : {"aed", "AED", "aEd", "\"aed\"", "\"AeD\""})
        EXPECT_EQ(zsp::Coordinates::GetFormat(key), Format::Aed) << key;
    EXPECT_TRUE(zsp::Coordinates::IsValidFormatName("Dist*="));
    EXPECT_FALSE(zsp::Coordinates::IsValidFormatName("aedx"));
}

TEST(ZspCoordinatesFormat, UnknownKeyThrows)
{
    zsp::testing::ConsoleLogCapture log;
    // A key has to match as a whole: a known key with a letter added or a space inside is unknown.
    for (char const* key : {"aedx", "", "a ed"})
    {
        try
        {
            zsp::Coordinates::GetFormat(key);
            ADD_FAILURE() << key;
        }
        catch (zsp::Exception const& e)
        {
            // The key is quoted in the message as it was given: invalid coordinate format :
            // "aedx".
            EXPECT_EQ(e.GetMessage(), zsp::String("invalid coordinate format : \"") + key + "\"");
            EXPECT_EQ(e.GetLocation().GetFile(), zsp::String("ZspCoordinatesFormat"));
        }
    }
}

} // namespace
