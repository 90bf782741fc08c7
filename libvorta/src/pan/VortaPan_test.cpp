/*
 * Checks the behaviour that the panner base class gives its subclasses: default state,
 * listener-relative positions, layout validation, supported output counts and name lookups. Most
 * tests build a small subclass that stores the calls made to its update hooks, then drive the
 * public setters and compare both the stored calls and the getters. Expected local positions are
 * computed here as the rotation of (position minus listener), so the library's own rotation code
 * is not used to check itself. Error cases are compared by their full text, which makes the
 * wording of those messages part of what is tested.
 */
#include "pan/VortaPan.h"

#include "common/ZspExceptions.h"
#include "hrtf/VortaHrtfMetadata.h"
#include "utils/VortaSpeakers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace
{

using Vorta::Pan;
using Type = Pan::Type;
using zsp::Immediateness;
using zsp::Point3;
using zsp::Point3Array;
using zsp::Quaternion;

// Records the hooks the base calls.
class RecordingPan : public Pan
{
public:
    RecordingPan(unsigned int inputs, unsigned int outputs, Type type) : Pan(inputs, outputs, type) {}

    // Silence is enough, since the tests look at positions and hook calls and not at audio.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const&) override { Mute(outputs); }

    // Entries are kept in call order as index and local position, so a test can check the order of
    // updates as well as their values.
    std::vector<std::pair<unsigned int, Point3>> sourceUpdates;
    // One entry per call holding the whole layout, so the size counts updates and not
    // loudspeakers.
    std::vector<Point3Array> speakerUpdates;

protected:
    // The immediateness is dropped, so these tests can't tell a ramped update from an immediate
    // one.
    void updateSourcePosition(unsigned int index, Point3 const& local, Immediateness const&) override
    {
        sourceUpdates.emplace_back(index, local);
    }
    void updateSpeakerPositions(Point3Array const& local, Immediateness const&) override
    {
        speakerUpdates.push_back(local);
    }
};

Point3Array points(std::vector<Point3> const& list)
{
    Point3Array a;
    for (Point3 const& p : list)
        a.PushBack(p);
    return a;
}

// The tolerance is absolute and applies to each axis separately. The default suits values that are
// exact but for double rounding; pass a wider one when stored listener floats take part.
void expectNear(Point3 const& actual, Point3 const& expected, double tolerance = 1e-12)
{
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// The rotation of a unit quaternion (x, y, z, w), written out independently of the library.
Point3 rotate(Quaternion const& q, Point3 const& p)
{
    // Valid for unit quaternions only; any other length would scale the result. For q = (0, 0, h,
    // h) with h² = 0.5, 1 - 2zz is 0 and 2zw is 1, so (x, y, z) becomes (-y, x, z) and the front
    // (0, 1, 0) lands on (-1, 0, 0).
    double const x = q.x, y = q.y, z = q.z, w = q.w;
    return {(1 - 2 * (y * y + z * z)) * p.x + 2 * (x * y - z * w) * p.y + 2 * (x * z + y * w) * p.z,
            2 * (x * y + z * w) * p.x + (1 - 2 * (x * x + z * z)) * p.y + 2 * (y * z - x * w) * p.z,
            2 * (x * z - y * w) * p.x + 2 * (y * z + x * w) * p.y + (1 - 2 * (x * x + y * y)) * p.z};
}

// Returns an empty string when nothing is thrown, so comparing with a non-empty text also fails if
// the expected exception is missing. Other exception types pass through to the test framework.
std::string exceptionText(std::function<void()> const& f)
{
    try
    {
        f();
    }
    catch (zsp::Exception const& e)
    {
        return e.what();
    }
    return "";
}

TEST(VortaPan, NewPannerStartsWithDefaults)
{
    RecordingPan pan(3, 4, Type::Vbap);
    ASSERT_EQ(pan.GetSourcePositions().Size(), 3u);
    for (unsigned int i = 0; i < 3; ++i)
    {
        // The default source is one unit in front, +y being the front. With the listener at the
        // origin and unrotated, the local position is the same.
        EXPECT_EQ(pan.GetSourcePositions()[i], Point3(0, 1, 0));
        EXPECT_EQ(pan.GetLocalSourcePositions()[i], Point3(0, 1, 0));
        EXPECT_FALSE(pan.IsSourceMuted(i));
    }
    EXPECT_EQ(pan.GetListenerPosition(), Point3(0, 0, 0));
    EXPECT_EQ(pan.GetListenerOrientation(), Quaternion(0, 0, 0, 1));
    EXPECT_EQ(pan.GetSubType(), Pan::SubType::Direct);
    // The constructor calls no hook.
    EXPECT_TRUE(pan.sourceUpdates.empty());
    EXPECT_TRUE(pan.speakerUpdates.empty());
}

TEST(VortaPan, DefaultSpeakersFollowTheTypeDimension)
{
    struct Case
    {
        Type type;
        unsigned int dimension;
    };
    // The default layout depends on the type: vbap and hoa3d start with a planar layout like Null,
    // although hoa3d encodes in three dimensions.
    for (Case const c : {Case{Type::Vbap3D, 3}, Case{Type::Vbip3D, 3}, Case{Type::Dbap3D, 3}, Case{Type::Aep3D, 3},
                         Case{Type::Vbap, 2}, Case{Type::Hoa3D, 2}, Case{Type::Null, 2}})
    {
        RecordingPan pan(1, 8, c.type);
        Point3Array const expected = Vorta::Speakers::GetDefaultPositionsForDimension(8, c.dimension);
        ASSERT_EQ(pan.GetSpeakersPositions(Pan::Positioning::Absolute).Size(), 8u);
        for (unsigned int i = 0; i < 8; ++i)
        {
            EXPECT_EQ(pan.GetSpeakersPositions(Pan::Positioning::Absolute)[i], expected[i]);
            // The listener is still at the origin and unrotated, so relative and absolute layouts
            // must match exactly.
            EXPECT_EQ(pan.GetSpeakersPositions(Pan::Positioning::RelativeToListener)[i], expected[i]);
        }
    }
}

TEST(VortaPan, SourcePositionChangesCallTheHookOnlyWhenNeeded)
{
    RecordingPan pan(3, 2, Type::Vbap);
    // Source 1 is already at (0, 1, 0), so setting it again must not reach the hook.
    pan.SetSourcePosition(1, Point3(0, 1, 0), Immediateness::Immediate);
    EXPECT_TRUE(pan.sourceUpdates.empty());
    // The last argument forces the update even though the position is unchanged.
    pan.SetSourcePosition(1, Point3(0, 1, 0), Immediateness::Immediate, true);
    ASSERT_EQ(pan.sourceUpdates.size(), 1u);
    EXPECT_EQ(pan.sourceUpdates[0].first, 1u);

    pan.sourceUpdates.clear();
    // The array setter compares source by source: 0 and 2 keep (0, 1, 0), so only source 1 is
    // reported.
    pan.SetSourcePositions(points({{0, 1, 0}, {2, 0, 0}, {0, 1, 0}}), Immediateness::Ramped);
    ASSERT_EQ(pan.sourceUpdates.size(), 1u);
    EXPECT_EQ(pan.sourceUpdates[0].first, 1u);
    EXPECT_EQ(pan.sourceUpdates[0].second, Point3(2, 0, 0));
}

// Runs a sequence of listener moves and turns on one panner, so each step also proves that the
// state left by the earlier ones is kept.
TEST(VortaPan, LocalPositionsFollowListenerMovesAndRotations)
{
    RecordingPan pan(3, 4, Type::Vbap);
    // The sources differ on all three axes, so a swapped axis or a wrong sign shows up in the
    // comparison.
    pan.SetSourcePositions(points({{1, 1, 0}, {-2, 0.5, 1}, {0, -3, -0.25}}), Immediateness::Immediate);

    double const h = std::sqrt(0.5);
    struct Step
    {
        // Selects which of the two following fields the step uses; the other is ignored.
        bool move;
        Point3 position;
        Quaternion orientation;
    };
    std::vector<Step> const steps = {
        {true, {1, 0, 0}, {0, 0, 0, 1}},
        {false, {}, {0, 0, h, h}},          // 90° about z
        {true, {0.5, -1, 2}, {0, 0, 0, 1}}, // moves keep the orientation
        {false, {}, {0.3, -0.2, 0.4, 0.8}}, // not unit: stored normalised
        {false, {}, {1, 0, 0, 0}},          // half turn about x
    };
    // Mirror of the listener state the panner should hold. It is carried from step to step,
    // because a move must keep the last orientation and a turn the last position.
    Point3 listener(0, 0, 0);
    Quaternion orientation(0, 0, 0, 1);
    // The listener is kept as the 32-bit floats the state reports (within 1e-7 of what was set).
    double const kept = 1e-6;
    for (Step const& step : steps)
    {
        // Cleared for each step so that the sizes checked below count the calls of this step
        // alone.
        pan.sourceUpdates.clear();
        pan.speakerUpdates.clear();
        if (step.move)
        {
            listener = step.position;
            pan.SetListenerPosition(listener, Immediateness::Immediate, true);
        }
        else
        {
            // The expected orientation is normalised here, while the panner gets the raw one. For
            // (0.3, -0.2, 0.4, 0.8) the squares add up to 0.93, so each component is divided by
            // about 0.964.
            double const n = std::sqrt(step.orientation.x * step.orientation.x + step.orientation.y * step.orientation.y +
                                       step.orientation.z * step.orientation.z + step.orientation.w * step.orientation.w);
            orientation = Quaternion(step.orientation.x / n, step.orientation.y / n, step.orientation.z / n,
                                     step.orientation.w / n);
            pan.SetListenerOrientation(step.orientation, Immediateness::Immediate, true);
        }
        // Every source recomputed in index order, with its local position.
        ASSERT_EQ(pan.sourceUpdates.size(), 3u);
        for (unsigned int i = 0; i < 3; ++i)
        {
            // Subtract first, then rotate; the other order would turn the listener's offset too.
            // Source 0 at (1, 1, 0) with the listener at (1, 0, 0) gives (0, 1, 0), and the
            // quarter turn of the second step then gives (-1, 0, 0).
            Point3 const expected = rotate(orientation, pan.GetSourcePositions()[i] - listener);
            EXPECT_EQ(pan.sourceUpdates[i].first, i);
            expectNear(pan.sourceUpdates[i].second, expected, kept);
            expectNear(pan.GetLocalSourcePositions()[i], expected, kept);
        }
        // The whole layout arrives in one call, because updateSpeakers was passed as true.
        ASSERT_EQ(pan.speakerUpdates.size(), 1u);
        // The absolute layout is the fixed reference; listener changes affect only the relative
        // one.
        Point3Array const& absolute = pan.GetSpeakersPositions(Pan::Positioning::Absolute);
        for (unsigned int i = 0; i < 4; ++i)
        {
            Point3 const expected = rotate(orientation, absolute[i] - listener);
            expectNear(pan.GetSpeakersPositions(Pan::Positioning::RelativeToListener)[i], expected, kept);
            expectNear(pan.speakerUpdates[0][i], expected, kept);
        }
    }

    // A source moved under a moved and turned listener is localised the same way.
    pan.SetSourcePosition(0, Point3(4, -1, 0.5), Immediateness::Immediate);
    // At this point the listener is at (0.5, -1, 2) after a half turn about x. The difference
    // (3.5, 0, -1.5) has y and z negated, which gives (3.5, 0, 1.5).
    expectNear(pan.GetLocalSourcePositions()[0], rotate(orientation, Point3(4, -1, 0.5) - listener), kept);
}

TEST(VortaPan, ListenerOffsetGivesTheRelativePosition)
{
    RecordingPan pan(1, 2, Type::Vbap);
    pan.SetSourcePosition(0, Point3(1, 1, 0), Immediateness::Immediate);
    pan.SetListenerPosition(Point3(1, 0, 0), Immediateness::Immediate, false);
    // Compared exactly, since these coordinates are whole numbers that 32-bit floats hold without
    // rounding.
    EXPECT_EQ(pan.GetLocalSourcePositions()[0], Point3(0, 1, 0));
    // A quarter turn about z brings the front (+y) to −x.
    double const h = std::sqrt(0.5);
    pan.SetListenerOrientation(Quaternion(0, 0, h, h), Immediateness::Immediate, false);
    expectNear(pan.GetLocalSourcePositions()[0], Point3(-1, 0, 0));
}

TEST(VortaPan, FixedOutputTypesNeverRelocaliseTheirSpeakers)
{
    // For these types the relative layout must stay put even when updateSpeakers is true.
    for (Type const type : {Type::Hoa3D, Type::Binaural, Type::StereoPan, Type::BFormat, Type::NfcHoa3D})
    {
        RecordingPan pan(1, 4, type);
        // Has to be a copy: a reference could follow later changes and the comparison below would
        // then prove nothing.
        Point3Array const before = pan.GetSpeakersPositions(Pan::Positioning::RelativeToListener);
        pan.SetListenerPosition(Point3(1, 2, 0), Immediateness::Immediate, true);
        EXPECT_TRUE(pan.speakerUpdates.empty()) << Pan::GetTypeName(type);
        EXPECT_EQ(pan.GetSpeakersPositions(Pan::Positioning::RelativeToListener), before);
        // The source still moves relative to the listener, so its hook runs even though the
        // loudspeakers are left alone.
        EXPECT_EQ(pan.sourceUpdates.size(), 1u);
    }
    // A value outside the known types, here 40, is treated like the types whose loudspeakers are
    // relocalised.
    for (Type const type : {Type::Vbap, Type::Surround, Type::Laap, static_cast<Type>(40)})
    {
        RecordingPan pan(1, 4, type);
        pan.SetListenerPosition(Point3(1, 2, 0), Immediateness::Immediate, true);
        // Printed as a number because 40 has no name to look up.
        EXPECT_EQ(pan.speakerUpdates.size(), 1u) << static_cast<int>(type);
    }
    // Without updateSpeakers the layout stays where it was relative to the listener.
    RecordingPan pan(1, 4, Type::Vbap);
    pan.SetListenerPosition(Point3(1, 2, 0), Immediateness::Immediate, false);
    EXPECT_TRUE(pan.speakerUpdates.empty());
}

TEST(VortaPan, LoudspeakerLayoutsAreCheckedForCountAndCoincidence)
{
    RecordingPan pan(1, 3, Type::Vbap);
    Point3Array const original = pan.GetSpeakersPositions(Pan::Positioning::Absolute);

    // Wrong count: ignored silently.
    EXPECT_NO_THROW(pan.SetLoudspeakerPositions(points({{1, 0, 0}, {0, 1, 0}}), Immediateness::Immediate));
    EXPECT_TRUE(pan.speakerUpdates.empty());

    // Speakers 0.02 apart are refused. The message counts from 1, so array entries 0 and 1 are
    // reported as #1 and #2.
    EXPECT_EQ(exceptionText([&] {
                  pan.SetLoudspeakerPositions(points({{1, 0, 0}, {1.02, 0, 0}, {0, 1, 0}}), Immediateness::Immediate);
              }),
              "invalid loudspeaker setup: speaker #1 and #2 are almost coincident");
    // The distance here is about 0.014, spread over two axes, so the check can't be looking at one
    // coordinate alone.
    EXPECT_EQ(exceptionText([&] {
                  pan.SetLoudspeakerPositions(points({{1, 0, 0}, {0, 1, 0}, {0, 1.01, 0.01}}), Immediateness::Immediate);
              }),
              "invalid loudspeaker setup: speaker #2 and #3 are almost coincident");
    // A refused layout must leave the old one in place and call no hook, so the check has to come
    // before anything is stored.
    EXPECT_EQ(pan.GetSpeakersPositions(Pan::Positioning::Absolute), original);
    EXPECT_TRUE(pan.speakerUpdates.empty());

    // A gap of 0.03 is accepted, which places the limit between 0.02 and 0.03.
    Point3Array const accepted = points({{1, 0, 0}, {1.03, 0, 0}, {0, 1, 0}});
    EXPECT_NO_THROW(pan.SetLoudspeakerPositions(accepted, Immediateness::Immediate));
    EXPECT_EQ(pan.GetSpeakersPositions(Pan::Positioning::Absolute), accepted);
    ASSERT_EQ(pan.speakerUpdates.size(), 1u);
    // With the listener at the origin the local layout equals the one passed in.
    EXPECT_EQ(pan.speakerUpdates[0], accepted);

    // No loudspeakers, or just one, form no pair and so can't coincide.
    EXPECT_NO_THROW(Pan::ThrowIfCoincident(Point3Array()));
    EXPECT_NO_THROW(Pan::ThrowIfCoincident(points({{0, 0, 0}})));
    // The clash is between the first and third entries, so comparing neighbours alone would miss
    // it.
    EXPECT_EQ(exceptionText([] { Pan::ThrowIfCoincident(points({{0, 0, 0}, {5, 0, 0}, {0, 0, 0}})); }),
              "invalid loudspeaker setup: speaker #1 and #3 are almost coincident");
}

TEST(VortaPan, SupportsConfigurationTable)
{
    struct Case
    {
        Type type;
        unsigned int outputs;
        bool supported;
        char const* reason;
    };
    // Full 3D ambisonics needs a square count: 16 is (3+1)^2 and 1 is order 0, while 15 and 0 fit
    // no order. The 2D form needs an odd count, so 7 is order 3 and 8 is refused. Some refusals,
    // such as surround with 5 outputs, give no reason text.
    std::vector<Case> const cases = {
        {Type::Hoa3D, 16, true, ""},
        {Type::Hoa3D, 15, false,
         "Invalid number of outputs. Should be in the form (N+1)^2 for \"hoa3d\" (where N is the Ambisonic order)."},
        {Type::NfcHoa3D, 1, true, ""},
        {Type::NfcHoa3D, 0, false,
         "Invalid number of outputs. Should be in the form (N+1)^2 for \"nfchoa3d\" (where N is the Ambisonic order)."},
        {Type::Hoa2D, 7, true, ""},
        {Type::Hoa2D, 8, false,
         "Invalid number of outputs. Should be in the form (2N+1) for \"hoa2d\" (where N is the Ambisonic order)."},
        {Type::NfcHoa2D, 0, false,
         "Invalid number of outputs. Should be in the form (2N+1) for \"nfchoa2d\" (where N is the Ambisonic order)."},
        {Type::Surround, 4, true, ""},
        {Type::Surround, 5, false, ""},
        {Type::BFormat, 3, true, ""},
        {Type::BFormat, 2, false, ""},
        {Type::Panr, 12, true, ""},
        {Type::Panr, 9, false, ""},
        {Type::Panr, 4, true, ""},
        {Type::Wfs, 8, true, ""},
        {Type::Wfs, 7, false, "The \"wfs\" panning type requires at least 8 output channels."},
        {static_cast<Type>(40), 2, false, "Unknown panning type"},
        {Type::Vbap, 0, false, "The \"vbap\" panning type requires at least 1 output channels."},
        {Type::Vbap, 1, true, ""},
        {Type::Binaural, 2, true, ""},
        {Type::SphericalHeadModel, 3, false, "The \"sphericalheadmodel\" panning type requires 2 output channels."},
        {Type::StereoMS, 1, false, "The \"ms\" panning type requires 2 output channels."},
        {Type::Vbap3D, 2, false, "The \"vbap3d\" panning type requires at least 3 output channels."},
        {Type::Dbap2D, 2, false, "The \"dbap2d\" panning type requires at least 3 output channels."},
        {Type::Dbap3D, 3, true, ""},
        {Type::Aep2D, 4, false, "The \"aep2d\" panning type requires at least 5 output channels."},
        {Type::Aep3D, 5, true, ""},
        {Type::Null, 0, true, ""},
        {Type::Knn, 0, false, "The \"knn\" panning type requires at least 1 output channels."},
    };
    for (Case const& c : cases)
    {
        // Starts with old text so that the empty reasons in the table prove that the call clears
        // the string, both on success and on a refusal without text.
        zsp::String reason("left over");
        EXPECT_EQ(Pan::SupportsConfiguration(c.type, c.outputs, reason), c.supported)
            << static_cast<int>(c.type) << " " << c.outputs;
        EXPECT_EQ(std::string(reason.c_str()), c.reason) << static_cast<int>(c.type) << " " << c.outputs;
        // The overload without a reason must give the same verdict.
        EXPECT_EQ(Pan::SupportsConfiguration(c.type, c.outputs), c.supported);
    }
}

// Records the norms that reach the virtual setter. Overriding one overload hides the others of
// that name, so the using declaration for Pan's setters is needed to keep the by-name form
// callable on this class.
class NormalizationPan : public RecordingPan
{
public:
    using RecordingPan::RecordingPan;
    using Pan::SetEncodingNormalization;
    void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm) override { received.push_back(norm); }
    std::vector<zsp::SphericalHarmonic::Norm> received;
};

TEST(VortaPan, EncodingNormalizationByName)
{
    using Norm = zsp::SphericalHarmonic::Norm;
    NormalizationPan hoa2d(1, 5, Type::Hoa2D);
    // N3D is a known name that doesn't suit a 2D encoder, so its message differs from the one for
    // an unknown name.
    EXPECT_EQ(exceptionText([&] { hoa2d.SetEncodingNormalization(zsp::String("N3D")); }),
              "invalid normalization for 2D HOA : \"N3D\"");
    EXPECT_EQ(exceptionText([&] { hoa2d.SetEncodingNormalization(zsp::String("bogus")); }),
              "invalid normalization : \"bogus\"");
    // Both refusals must happen before the virtual setter is called, so a subclass never sees a
    // norm it can't use.
    EXPECT_TRUE(hoa2d.received.empty());
    hoa2d.SetEncodingNormalization(zsp::String("SN2D"));
    ASSERT_EQ(hoa2d.received.size(), 1u);
    EXPECT_EQ(hoa2d.received[0], Norm::SN2D);

    NormalizationPan hoa3d(1, 9, Type::Hoa3D);
    // The same name that 2D accepted is refused here, so the check runs in both directions.
    EXPECT_EQ(exceptionText([&] { hoa3d.SetEncodingNormalization(zsp::String("SN2D")); }),
              "invalid normalization for 3D HOA : \"SN2D\"");
    // Types without ambisonic encoding skip the dimension check.
    NormalizationPan vbap(1, 4, Type::Vbap);
    // Without the dimension check the 2D norm is passed on to the setter, even for a type that
    // encodes nothing.
    vbap.SetEncodingNormalization(zsp::String("SN2D"));
    EXPECT_EQ(vbap.received.size(), 1u);
}

TEST(VortaPan, BaseDefaultsAndPlanarTypes)
{
    RecordingPan pan(2, 4, Type::Vbap3D);
    // The values from here on are what the base reports when a subclass overrides none of these
    // getters.
    EXPECT_EQ(pan.GetInterpolationTime().count(), 0.0);
    EXPECT_EQ(pan.GetInterpolationMode(), zsp::Delay::InterpolationMode::Allpass);
    EXPECT_FALSE(pan.SupportsOmniSpread());
    EXPECT_FALSE(pan.SupportsDivergence());
    EXPECT_EQ(pan.GetRadiusForDivergence(0), 1.0);
    EXPECT_EQ(pan.GetPanningLaw(), Vorta::PanningLaw::Type::SinCos3dB);
    EXPECT_EQ(pan.GetSpreadModeAsString(), zsp::String("omni"));
    EXPECT_EQ(pan.GetSpreadLawAsString(), zsp::String("default"));
    EXPECT_EQ(pan.GetEncodingNormalization(), zsp::SphericalHarmonic::Norm::SN3D);
    Vorta::HoaEncodingInfos const infos = pan.GetHoaEncodingInfos();
    EXPECT_EQ(infos.order, 0u);
    EXPECT_EQ(infos.nfcSpeakersRadius, 1.0);
    EXPECT_EQ(infos.computationMode, Vorta::HoaEncodingMode::Precise);
    EXPECT_EQ(pan.GetDelayMode(), zsp::GenericTapOutMode::VDelay);
    EXPECT_TRUE(pan.GetHrtfMetadata().IsEmpty());
    EXPECT_EQ(pan.GetItdAdaptation(), 100.0);
    EXPECT_EQ(pan.GetListenerHeadRadius(), 8.75);
    EXPECT_EQ(pan.GetListenerNeckHeight(), 5.3);
    EXPECT_EQ(pan.GetListenerTorsoRadius(), 16.9);
    EXPECT_EQ(pan.GetTorsoReflectionCoefficient(), 0.3);
    EXPECT_EQ(pan.GetItdType(), Vorta::InterauralTimeDifference::Type::Measurement);
    EXPECT_EQ(pan.GetCrossFadeType(), zsp::Crossfade::Type::Linear);
    EXPECT_EQ(pan.GetTriangulationModeName(), zsp::String("delaunay"));
    // False says that nothing was exported; the base has no triplets to write.
    EXPECT_FALSE(pan.ExportTripletsAsMatlabScript(zsp::File("/nonexistent/x.m"), zsp::Overwrite{}));
    // The name forms look the name up before doing nothing.
    EXPECT_EQ(exceptionText([&] { pan.SetItdType(zsp::String("bogus")); }), "invalid ITD type : \"bogus\"");
    EXPECT_NO_THROW(pan.SetItdType(zsp::String("woodworth")));

    std::vector<int> planar;
    // Goes through the raw enum values with one output each, so the constructor must accept that
    // count even for types that need more loudspeakers.
    for (int v = 0; v <= 35; ++v)
        if (RecordingPan(1, 1, static_cast<Type>(v)).Is2DPanner())
            planar.push_back(v);
    // The list holds numeric values, so renumbering the Type enum breaks this check even if no
    // panner changed its behaviour. A new planar type in this range has to be added here.
    EXPECT_EQ(planar, (std::vector<int>{7, 10, 11, 12, 15, 16, 17, 19, 20, 22, 24, 25, 26, 27, 29, 30, 31, 32, 34, 35}));
}

TEST(VortaPan, PrintInfosNamesTypeAndSubtype)
{
    RecordingPan pan(1, 2, Type::Vbap);
    zsp::StringArray lines;
    // The old entry must be gone afterwards: two lines are expected, not three, so PrintInfos
    // replaces the array's content instead of appending.
    lines.PushBack("old");
    pan.PrintInfos(lines);
    ASSERT_EQ(lines.Size(), 2u);
    // Both lines use the primary names, the first keys in the keyword tables.
    EXPECT_EQ(lines[0], zsp::String("panning type : vbap"));
    EXPECT_EQ(lines[1], zsp::String("panning subtype : direct"));
}

} // namespace
