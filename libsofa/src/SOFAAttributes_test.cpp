/*
 * Pins the attribute table, the unit names and the coordinate names against literal expected
 * values. The attribute tests go through the enumeration and through values outside it, while the
 * unit and coordinate tests feed spellings and check the resulting type or the exact exception
 * text. Tests that provoke exceptions first create a QuietExceptions object, which keeps the
 * expected errors out of the test output.
 */
#include "SOFAAttributes.h"
#include "SOFACoordinates.h"
#include "SOFAExceptions.h"
#include "SOFATestSupport_test.h"
#include "SOFAUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using sofa::Attributes;
using sofa::Coordinates;
using sofa::Units;
using sofa::testing::MessageOf;

// Rows stand in the order of GetListOfTypes, not of the enumeration, so row i is compared with
// types[i]. Reordering only one of the two lists breaks the name check of the rows that moved.
TEST(SofaAttributes, TableInWalkOrder)
{
    struct Row
    {
        char const* name;
        bool required;
        char const* defaultValue; // nullptr: none
    };
    std::vector<Row> const expected = {
        {"Conventions", true, "SOFA"},
        {"Version", true, "1.0"},
        {"SOFAConventions", true, "SimpleFreeFieldHRIR"},
        {"SOFAConventionsVersion", true, "1.0"},
        {"APIName", true, ""}, // computed, checked below
        {"APIVersion", true, "2.0.0"},
        {"ApplicationName", false, nullptr},
        {"ApplicationVersion", false, nullptr},
        {"AuthorContact", true, nullptr},
        {"Organization", true, nullptr},
        {"License", true, "No license provided, ask the author for permission."},
        {"Comment", false, nullptr},
        {"History", false, nullptr},
        {"References", false, nullptr},
        {"DataType", true, "FIR"},
        {"RoomType", true, "free field"},
        {"Origin", false, nullptr},
        {"DateCreated", true, nullptr},
        {"DateModified", true, nullptr},
        {"Title", true, nullptr},
        {"RoomShortName", false, nullptr},
        {"RoomDescription", false, nullptr},
        {"RoomLocation", false, nullptr},
        {"ListenerShortName", false, nullptr},
        {"ListenerDescription", false, nullptr},
        {"SourceShortName", false, nullptr},
        {"SourceDescription", false, nullptr},
        {"ReceiverShortName", false, nullptr},
        {"ReceiverDescription", false, nullptr},
        {"EmitterShortName", false, nullptr},
        {"EmitterDescription", false, nullptr},
    };
    auto const& types = Attributes::GetListOfTypes();
    // ASSERT instead of EXPECT, because the loop uses positions in types to index expected and
    // would read past its end if types were longer.
    ASSERT_EQ(types.size(), expected.size());
    int required = 0;
    int withDefault = 0;
    for (std::size_t i = 0; i < types.size(); ++i)
    {
        SCOPED_TRACE(expected[i].name);
        EXPECT_EQ(Attributes::GetName(types[i]), expected[i].name);
        EXPECT_EQ(Attributes::IsRequired(types[i]), expected[i].required);
        EXPECT_EQ(Attributes::HasDefaultValue(types[i]), expected[i].defaultValue != nullptr);
        // For APIName the row's empty text only marks that a default exists; the wording is
        // checked by its prefix after the loop.
        if (expected[i].defaultValue != nullptr && types[i] != Attributes::ATTR_APIName)
        {
            EXPECT_EQ(Attributes::GetDefaultValue(types[i]), expected[i].defaultValue);
        }
        if (expected[i].defaultValue == nullptr)
        {
            EXPECT_EQ(Attributes::GetDefaultValue(types[i]), "");
        }
        // A bool adds 0 or 1, so the two sums count the flagged rows.
        required += expected[i].required;
        withDefault += expected[i].defaultValue != nullptr;
    }
    // Nine of the fourteen required types have a default; AuthorContact, Organization,
    // DateCreated, DateModified and Title have none.
    EXPECT_EQ(required, 14);
    EXPECT_EQ(withDefault, 9);
    // With a start position of 0, rfind can match only at the beginning, which makes this a prefix
    // test.
    EXPECT_EQ(Attributes::GetDefaultValue(Attributes::ATTR_APIName).rfind("SOFA", 0), 0u);
    // Numbering of the enumeration, used by files of the HRTF loaders.
    EXPECT_EQ(types[4], static_cast<Attributes::Type>(9));
    // Position 19 of the walk is Title, whose enumerator is 6; position 14 is DataType, with the
    // value 4.
    EXPECT_EQ(types[19], static_cast<Attributes::Type>(6));
    EXPECT_EQ(types[14], static_cast<Attributes::Type>(4));
}

TEST(SofaAttributes, InvalidTypesAnswerEmptyAndChangeNothing)
{
    // 31 equals ATTR_NumAttributes, the first value past the table, and -1 lies just below its
    // first index.
    for (int value : {-1, 31, 1000})
    {
        auto const type = static_cast<Attributes::Type>(value);
        EXPECT_EQ(Attributes::GetName(type), "");
        EXPECT_FALSE(Attributes::IsRequired(type));
        EXPECT_FALSE(Attributes::HasDefaultValue(type));
        EXPECT_EQ(Attributes::GetDefaultValue(type), "");
        Attributes set;
        // The write has to be dropped: used as an index, the value would fall outside the vector's
        // 31 elements.
        set.Set(type, "x");
        EXPECT_EQ(set.Get(type), "");
    }
}

TEST(SofaAttributes, SetStartsFromDefaultsAndResets)
{
    Attributes set;
    EXPECT_EQ(set.Get(Attributes::ATTR_RoomType), "free field");
    EXPECT_EQ(set.Get(Attributes::ATTR_DataType), "FIR");
    EXPECT_EQ(set.Get(Attributes::ATTR_Version), "1.0");
    EXPECT_EQ(set.Get(Attributes::ATTR_SOFAConventionsVersion), "1.0");
    EXPECT_EQ(set.Get(Attributes::ATTR_Title), "");

    set.Set(Attributes::ATTR_Title, "mine");
    set.Set(Attributes::ATTR_RoomType, "reverberant");
    EXPECT_EQ(set.Get(Attributes::ATTR_Title), "mine");
    // Title has no default and must become empty, whereas RoomType must get its default back.
    set.ResetToDefault();
    EXPECT_EQ(set.Get(Attributes::ATTR_Title), "");
    EXPECT_EQ(set.Get(Attributes::ATTR_RoomType), "free field");
    // The numbers are written as given; a negative major number is not refused.
    EXPECT_EQ(sofa::ConventionVersion(-2, 17).ToString(), "-2.17");
}

namespace
{
// All twenty-four spellings of the spherical units.
std::vector<std::string> sphericalSpellings()
{
    std::vector<std::string> names;
    // Two degree words, three separators and four metre words give 2 * 3 * 4 = 24 names. The
    // chosen degree word and separator are used twice within a name, so a mixed form such as
    // "degree, degrees, metre" is not produced; RefusedNames expects that one to fail.
    for (char const* degree : {"degree", "degrees"})
        for (char const* separator : {", ", ",", " "})
            for (char const* metre : {"metre", "metres", "meter", "meters"})
                names.push_back(std::string(degree) + separator + degree + separator + metre);
    return names;
}
} // namespace

TEST(SofaUnits, AcceptedNamesInAnyCase)
{
    struct Case
    {
        std::string name;
        Units::Type type;
    };
    std::vector<Case> cases = {
        {"metre", Units::Meter},           {"Meter", Units::Meter},           {"METRES", Units::Meter},
        {"meters", Units::Meter},          {"cubic metre", Units::CubicMeter}, {"Cubic Meters", Units::CubicMeter},
        {"cubic metres", Units::CubicMeter}, {"cubic meter", Units::CubicMeter}, {"hertz", Units::Hertz},
        {"HERTZ", Units::Hertz},           {"samples", Units::Samples},      {"Kelvin", Units::Kelvin},
        {"degree kelvin", Units::Kelvin},  {"Degrees Kelvin", Units::Kelvin},
        {"Degree, Degree, Metre", Units::SphericalUnits},
    };
    std::vector<std::string> const spherical = sphericalSpellings();
    // Guards the generator itself: a shorter list would leave spellings untested without any
    // failure below.
    ASSERT_EQ(spherical.size(), 24u);
    for (std::string const& name : spherical)
        cases.push_back({name, Units::SphericalUnits});
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_TRUE(Units::IsValid(c.name));
        EXPECT_EQ(Units::GetType(c.name), c.type);
    }
}

// Abbreviations, mixed singular and plural, doubled or mixed separators and a trailing space are
// all refused, so a name is neither trimmed nor repaired before it is looked up.
TEST(SofaUnits, RefusedNames)
{
    sofa::testing::QuietExceptions quiet;
    for (char const* name : {"m", "Hz", "rad", "degree, degrees, metre", "degree,  degree,  metre",
                             "degree; degree; metre", "degree, degree metre", "", "metre ", "kelvins"})
    {
        SCOPED_TRACE(name);
        EXPECT_FALSE(Units::IsValid(name));
        // The message repeats the name unchanged, so the empty name gives a message that ends
        // after the colon and space.
        EXPECT_EQ(MessageOf([&] { Units::GetType(name); }), std::string("invalid Units name : ") + name);
    }
}

// Several accepted spellings share one written name: GetType takes "meters", but GetName answers
// "metre" for its type.
TEST(SofaUnits, NamesAndFrequencyTest)
{
    sofa::testing::QuietExceptions quiet;
    EXPECT_EQ(Units::GetName(Units::Kelvin), "kelvin");
    EXPECT_EQ(Units::GetName(Units::SphericalUnits), "degree, degree, metre");
    EXPECT_EQ(Units::GetName(Units::Meter), "metre");
    EXPECT_EQ(Units::GetName(Units::CubicMeter), "cubic metre");
    EXPECT_EQ(Units::GetName(Units::Hertz), "hertz");
    EXPECT_EQ(Units::GetName(Units::Samples), "samples");
    // A value that names no unit gives an empty text here, not an exception.
    EXPECT_EQ(Units::GetName(static_cast<Units::Type>(6)), "");
    EXPECT_EQ(Units::GetName(static_cast<Units::Type>(-1)), "");

    EXPECT_TRUE(Units::IsFrequencyUnit("hertz"));
    EXPECT_TRUE(Units::IsFrequencyUnit("HeRtZ"));
    EXPECT_FALSE(Units::IsFrequencyUnit("samples"));
    // A text that is no unit at all raises the same error as GetType, whereas the known unit
    // "samples" merely answers false.
    EXPECT_EQ(MessageOf([] { Units::IsFrequencyUnit("Hz"); }), "invalid Units name : Hz");
}

// Unlike unit names, coordinate names are matched byte for byte, so a capital letter or a trailing
// space is an error.
TEST(SofaCoordinates, ExactNames)
{
    sofa::testing::QuietExceptions quiet;
    EXPECT_EQ(Coordinates::GetType("cartesian"), Coordinates::Cartesian);
    EXPECT_EQ(Coordinates::GetType("spherical"), Coordinates::Spherical);
    EXPECT_EQ(Coordinates::GetName(Coordinates::Cartesian), "cartesian");
    EXPECT_EQ(Coordinates::GetName(Coordinates::Spherical), "spherical");
    // 2 is NumCoordinatesTypes, which counts the systems and is not one itself.
    EXPECT_EQ(Coordinates::GetName(static_cast<Coordinates::Type>(2)), "");
    EXPECT_EQ(MessageOf([] { Coordinates::GetType("Cartesian"); }), "invalid Coordinates type : Cartesian");
    EXPECT_EQ(MessageOf([] { Coordinates::GetType("spherical "); }), "invalid Coordinates type : spherical ");
}
