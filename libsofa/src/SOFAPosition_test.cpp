/*
 * Checks variable validity, the attribute getters and the object groups against one small netCDF
 * file compiled from CDL text. The text declares variables but no data, since the code under test
 * looks only at types, shapes and attributes. The file is compiled once for the suite and each
 * test gets its own probe on it; var() and position() turn names into handles. The name "absent"
 * is declared nowhere and plays the part of a failed lookup.
 */
#include "SOFAObjectGroups.h"
#include "SOFAPosition.h"
#include "SOFATestSupport_test.h"

#include <gtest/gtest.h>

#include <string>

using sofa::Coordinates;
using sofa::PositionVariable;
using sofa::Units;
using sofa::testing::MessageOf;
using sofa::testing::Probe;

namespace
{
// cartesianMetre is the plain good case, and several others change one thing in it: capitalType
// the case of "Type", floatPosition the element type, oneDimension and fourDimensions the number
// of dimensions, noUnits a missing attribute. The unquoted 1 and 0 in numericUnits and numericType
// make attributes that exist but hold a number instead of text.
char const* const kPositionsCdl = R"(netcdf positions {
dimensions:
	one = 1 ;
	two = 2 ;
	three = 3 ;
	five = 5 ;
	seven = 7 ;
variables:
	double cartesianMetre(one, three) ;
		cartesianMetre:Type = "cartesian" ;
		cartesianMetre:Units = "metre" ;
	double cartesianMeters(one, three) ;
		cartesianMeters:Type = "cartesian" ;
		cartesianMeters:Units = "Meters" ;
	double capitalType(one, three) ;
		capitalType:Type = "Cartesian" ;
		capitalType:Units = "metre" ;
	double sphericalOk(five, three) ;
		sphericalOk:Type = "spherical" ;
		sphericalOk:Units = "degree, degree, metre" ;
	double sphericalPlural(one, three) ;
		sphericalPlural:Type = "spherical" ;
		sphericalPlural:Units = "degrees,degrees,meters" ;
	double sphericalMetre(one, three) ;
		sphericalMetre:Type = "spherical" ;
		sphericalMetre:Units = "metre" ;
	double cartesianDegrees(one, three) ;
		cartesianDegrees:Type = "cartesian" ;
		cartesianDegrees:Units = "degree, degree, metre" ;
	double cartesianSamples(one, three) ;
		cartesianSamples:Type = "cartesian" ;
		cartesianSamples:Units = "samples" ;
	float floatPosition(one, three) ;
		floatPosition:Type = "cartesian" ;
		floatPosition:Units = "metre" ;
	double oneDimension(three) ;
		oneDimension:Type = "cartesian" ;
		oneDimension:Units = "metre" ;
	double fourDimensions(one, one, one, three) ;
		fourDimensions:Type = "cartesian" ;
		fourDimensions:Units = "metre" ;
	double fiveBySeven(five, seven) ;
		fiveBySeven:Type = "cartesian" ;
		fiveBySeven:Units = "metre" ;
	double threeDimensions(two, three, one) ;
		threeDimensions:Type = "cartesian" ;
		threeDimensions:Units = "metre" ;
	double bare(one, three) ;
	double numericUnits(one, three) ;
		numericUnits:Type = "cartesian" ;
		numericUnits:Units = 1 ;
	double numericType(one, three) ;
		numericType:Type = 0 ;
		numericType:Units = "metre" ;
	double noUnits(one, three) ;
		noUnits:Type = "cartesian" ;
}
)";

// The tests share the compiled file through the static path, while the probe is rebuilt for each
// of them. Handles from var() belong to the current probe, so they must not be kept beyond the
// test that made them.
class SofaPositions : public ::testing::Test
{
protected:
    // Runs once, before the first test of the suite; the string allocated here is owned by path
    // until TearDownTestSuite deletes it.
    static void SetUpTestSuite() { path = new std::string(sofa::testing::CompileCdl(kPositionsCdl)); }
    static void TearDownTestSuite()
    {
        delete path;
        path = nullptr;
    }
    void SetUp() override { probe = std::make_unique<Probe>(*path); }

    netCDF::NcVar var(char const* name) const { return probe->getVariable(name); }
    PositionVariable position(char const* name) const { return PositionVariable(var(name)); }

    static std::string* path;
    std::unique_ptr<Probe> probe;
    sofa::testing::QuietExceptions quiet;
};
std::string* SofaPositions::path = nullptr;
} // namespace

TEST_F(SofaPositions, ValidityWithAndWithoutTypeAndUnits)
{
    struct Case
    {
        char const* name;
        bool withTypeAndUnits;
        bool withoutTypeAndUnits;
    };
    // floatPosition, oneDimension, fourDimensions and absent fail in both columns because they are
    // turned down before the attributes are read. Where only the first flag is false, as for
    // sphericalMetre, the array is well formed and the attributes are at fault. fiveBySeven passes
    // both: validity counts dimensions but does not look at their lengths.
    Case const cases[] = {
        {"cartesianMetre", true, true},    {"cartesianMeters", true, true},   {"capitalType", false, true},
        {"sphericalOk", true, true},       {"sphericalPlural", true, true},   {"sphericalMetre", false, true},
        {"cartesianDegrees", false, true}, {"cartesianSamples", false, true}, {"floatPosition", false, false},
        {"oneDimension", false, false},    {"fourDimensions", false, false},  {"fiveBySeven", true, true},
        {"threeDimensions", true, true},   {"bare", false, true},             {"numericUnits", false, true},
        {"numericType", false, true},      {"noUnits", false, true},          {"absent", false, false},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(position(c.name).IsValid(true), c.withTypeAndUnits);
        EXPECT_EQ(position(c.name).IsValid(false), c.withoutTypeAndUnits);
    }
    // The unequal lengths 5 and 7 make a swapped order show, and the call with a trailing 1 shows
    // that an extra dimension of length one is not ignored.
    EXPECT_TRUE(position("fiveBySeven").HasDimensions(5, 7));
    EXPECT_FALSE(position("fiveBySeven").HasDimensions(7, 5));
    EXPECT_FALSE(position("fiveBySeven").HasDimensions(5, 7, 1));
    EXPECT_TRUE(position("threeDimensions").HasDimensions(2, 3, 1));
    // A null variable answers false to a shape question instead of throwing.
    EXPECT_FALSE(position("absent").HasDimensions(1, 3));
}

TEST_F(SofaPositions, CoordinatesAndUnitsOrTheirMessages)
{
    // The unspaced plural "degrees,degrees,meters" must give the same units value as the spelling
    // "degree, degree, metre".
    EXPECT_EQ(position("sphericalPlural").GetCoordinates(), Coordinates::Spherical);
    EXPECT_EQ(position("sphericalPlural").GetUnits(), Units::SphericalUnits);
    EXPECT_EQ(position("cartesianMeters").GetCoordinates(), Coordinates::Cartesian);
    EXPECT_EQ(position("cartesianMeters").GetUnits(), Units::Meter);
    // Samples are a known unit, so the getter succeeds, even though this variable fails
    // IsValid(true) for pairing them with cartesian coordinates.
    EXPECT_EQ(position("cartesianSamples").GetUnits(), Units::Samples);

    // The text after the colon tells two failures apart: a missing attribute is null and has an
    // empty name, while one that exists with unusable content still gives its own name.
    EXPECT_EQ(MessageOf([&] { position("noUnits").GetUnits(); }), "invalid Units attribute : ");
    EXPECT_EQ(MessageOf([&] { position("numericUnits").GetUnits(); }), "invalid Units attribute : Units");
    EXPECT_EQ(MessageOf([&] { position("capitalType").GetCoordinates(); }), "invalid Coordinates attribute : Type");
    EXPECT_EQ(MessageOf([&] { position("bare").GetCoordinates(); }), "invalid Coordinates attribute : ");
    EXPECT_EQ(MessageOf([&] { position("absent").GetUnits(); }), "invalid Units attribute : ");
}

TEST_F(SofaPositions, AttributeTestsOfUnitsAndCoordinates)
{
    // getAtt can be called directly here because these attributes are all declared in the CDL; a
    // default-built NcVarAtt takes the place of an absent one.
    EXPECT_TRUE(Units::IsValid(var("cartesianMeters").getAtt("Units")));
    EXPECT_FALSE(Units::IsValid(var("numericUnits").getAtt("Units")));
    EXPECT_FALSE(Units::IsValid(netCDF::NcVarAtt()));
    EXPECT_TRUE(Coordinates::IsValid(var("sphericalOk").getAtt("Type")));
    EXPECT_FALSE(Coordinates::IsValid(var("capitalType").getAtt("Type")));
    EXPECT_FALSE(Coordinates::IsValid(var("numericType").getAtt("Type")));
    EXPECT_FALSE(Coordinates::IsValid(netCDF::NcVarAtt()));
}

TEST_F(SofaPositions, GroupsNeedAViewWithAnUp)
{
    // A default-constructed NcVar is null, which the groups take as "variable not present".
    netCDF::NcVar const none;
    struct Case
    {
        char const* label;
        netCDF::NcVar position, up, view;
        bool valid, hasUp, hasView;
    };
    // "bare" serves as a good up vector because up is tested without type and units. A view
    // lacking units does no harm while there is no up, since IsValid then returns before looking
    // at it, yet hasView is false. In "invalid up" the float variable is present, so the group
    // fails, but the view is judged by itself and still reported.
    Case const cases[] = {
        {"position only", var("cartesianMetre"), none, none, true, false, false},
        {"up without view", var("cartesianMetre"), var("bare"), none, false, true, false},
        {"up and view", var("cartesianMetre"), var("bare"), var("cartesianMetre"), true, true, true},
        {"view without units, no up", var("cartesianMetre"), none, var("noUnits"), true, false, false},
        {"view without units, with up", var("cartesianMetre"), var("bare"), var("noUnits"), false, true, false},
        {"invalid up", var("cartesianMetre"), var("floatPosition"), var("cartesianMetre"), false, false, true},
        {"invalid position", var("sphericalMetre"), none, none, false, false, false},
        {"absent position", none, none, none, false, false, false},
    };
    // The same expectations go through all four classes, so one whose accessors stray from the
    // shared base fails under the label in the trace.
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.label);
        sofa::Listener const listener(c.position, c.up, c.view);
        EXPECT_EQ(listener.IsValid(), c.valid);
        EXPECT_EQ(listener.HasListenerUp(), c.hasUp);
        EXPECT_EQ(listener.HasListenerView(), c.hasView);
        sofa::Source const source(c.position, c.up, c.view);
        EXPECT_EQ(source.IsValid(), c.valid);
        EXPECT_EQ(source.HasSourceUp(), c.hasUp);
        EXPECT_EQ(source.HasSourceView(), c.hasView);
        sofa::Receiver const receiver(c.position, c.up, c.view);
        EXPECT_EQ(receiver.IsValid(), c.valid);
        EXPECT_EQ(receiver.HasReceiverUpVariable(), c.hasUp);
        EXPECT_EQ(receiver.HasReceiverViewVariable(), c.hasView);
        sofa::Emitter const emitter(c.position, c.up, c.view);
        EXPECT_EQ(emitter.IsValid(), c.valid);
        EXPECT_EQ(emitter.HasEmitterUpVariable(), c.hasUp);
        EXPECT_EQ(emitter.HasEmitterViewVariable(), c.hasView);
    }

    // The view is 5 by 3 while position and up are 1 by 3, so a view accessor that looked at
    // either of the other two would fail here.
    sofa::Listener const listener(var("cartesianMetre"), var("bare"), var("sphericalOk"));
    EXPECT_TRUE(listener.ListenerPositionHasDimensions(1, 3));
    EXPECT_TRUE(listener.ListenerUpHasDimensions(1, 3));
    EXPECT_TRUE(listener.ListenerViewHasDimensions(5, 3));
    EXPECT_FALSE(listener.ListenerViewHasDimensions(1, 3));
    // An up without a view makes this group invalid, yet the shape questions still get answers:
    // they go straight to each variable and do not depend on IsValid.
    sofa::Receiver const receiver(var("threeDimensions"), var("threeDimensions"), none);
    EXPECT_TRUE(receiver.ReceiverPositionHasDimensions(2, 3, 1));
    EXPECT_TRUE(receiver.ReceiverUpHasDimensions(2, 3, 1));
    EXPECT_FALSE(receiver.ReceiverViewHasDimensions(2, 3, 1));
    sofa::Emitter const emitter(var("threeDimensions"), none, none);
    EXPECT_TRUE(emitter.EmitterPositionHasDimensions(2, 3, 1));
    // Only the last length differs, 5 against 1, which shows that the third one is compared too.
    EXPECT_FALSE(emitter.EmitterPositionHasDimensions(2, 3, 5));
}
