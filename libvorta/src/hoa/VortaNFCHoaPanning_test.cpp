/*
 * Checks the near-field HOA panners by feeding them steady inputs and comparing the outputs with
 * gains worked out by hand, and by reading matrix gains, weight ramps and texts directly. One
 * helper builds a configured panner and another runs it on a constant until its filters and ramps
 * have died down, so that the last frame shows the response at DC. A panner keeps its filter and
 * ramp state from one call to the next, so within a test the order of moves and processing
 * matters.
 */
#include "hoa/VortaNFCHoaPanning.h"

#include "hoa/VortaHoaEncodingVector.h"
#include "pan/VortaNullPanning.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::NFCHoaPanning;
using Vorta::NFCHoaPanning2D;
using Vorta::NFCHoaPanning3D;
using Vorta::Pan;
using Norm = zsp::SphericalHarmonic::Norm;
using zsp::Immediateness;
using zsp::Point3;

// Gives a null pointer when the channel count fits no order, since Create then hands back a panner
// of another type. Tests that dereference the result must therefore pass a valid count: (L+1)² in
// 3-D, 2L+1 when planar.
std::unique_ptr<NFCHoaPanning> make(unsigned int sources, unsigned int speakers, bool planar = false)
{
    Pan* pan = planar ? NFCHoaPanning2D::Create(sources, speakers) : NFCHoaPanning3D::Create(sources, speakers);
    auto* nfc = dynamic_cast<NFCHoaPanning*>(pan);
    // A failed cast leaves pan as the one pointer to the object, so it is deleted here; otherwise
    // ownership passes to the returned unique_ptr.
    if (nfc == nullptr)
        delete pan;
    else
        nfc->Configure(48000.0, 256, true);
    return std::unique_ptr<NFCHoaPanning>(nfc);
}

// The last frame of every output after `blocks` blocks of a constant input on every source.
std::vector<float> settle(NFCHoaPanning& pan, float value, int blocks = 40)
{
    // The block length equals the maximum given to Configure in make; 40 blocks are 10240 frames,
    // about 213 ms at 48 kHz.
    zsp::AudioBuffer<float> in(pan.GetNumInputs(), 256);
    zsp::AudioBuffer<float> out(pan.GetNumOutputs(), 256);
    for (unsigned int c = 0; c < pan.GetNumInputs(); ++c)
        for (unsigned int i = 0; i < 256; ++i)
            in.GetChannel(c)[i] = value;
    // Nothing is reset before the loop: a second call goes on from the filter and ramp state the
    // first one left.
    for (int b = 0; b < blocks; ++b)
        pan.Process(out, in);
    std::vector<float> last;
    for (unsigned int c = 0; c < pan.GetNumOutputs(); ++c)
        last.push_back(out.GetChannel(c)[255]);
    return last;
}

// 16 = (3+1)² and 7 = 2·3+1 both mean order 3, while a single channel is order 0 in either
// dimension. 15 is no square, 8 is even and 0 fits no order, so these three must give the null
// panner instead of a nearby order.
TEST(VortaNFCHoaPanning, OrdersFromChannelCounts)
{
    EXPECT_EQ(make(2, 16)->GetHoaOrder(), 3u);
    EXPECT_EQ(make(2, 7, true)->GetHoaOrder(), 3u);
    EXPECT_EQ(make(2, 1)->GetHoaOrder(), 0u);
    EXPECT_EQ(make(2, 1, true)->GetHoaOrder(), 0u);
    for (auto [speakers, planar] : {std::pair{15u, false}, std::pair{8u, true}, std::pair{0u, false}})
    {
        std::unique_ptr<Pan> const pan(planar ? NFCHoaPanning2D::Create(1, speakers)
                                              : NFCHoaPanning3D::Create(1, speakers));
        EXPECT_NE(dynamic_cast<Vorta::NullPanning const*>(pan.get()), nullptr) << speakers;
    }
    std::unique_ptr<Pan> const viaFactory(Pan::Create(1, 9, Pan::Type::NfcHoa3D, Pan::SubType::Early));
    EXPECT_EQ(viaFactory->GetTypeAsString(), zsp::String("nfchoa3d"));
    EXPECT_FALSE(viaFactory->Is2DPanner());
}

TEST(VortaNFCHoaPanning, NearSourcesBoostLowFrequenciesByOrder)
{
    // Order 1, 3-D, loudspeakers at 1 m, source at 0.5 m straight ahead: at DC, W = 1 and
    // Y = (R/r) · 1 = 2 (SN3D), X = Z = 0.
    auto const pan = make(1, 4);
    pan->SetSourcePosition(0, Point3(0, 0.5, 0), Immediateness::Immediate, true);
    std::vector<float> const dc = settle(*pan, 1.0f);
    EXPECT_NEAR(dc[0], 1.0f, 1e-4);
    EXPECT_NEAR(dc[1], 2.0f, 2e-3);
    EXPECT_NEAR(dc[2], 0.0f, 1e-6);
    EXPECT_NEAR(dc[3], 0.0f, 1e-6);

    // Order 3 in 2-D with a source at 2 m outside the circle: order n at (1/2)^n.
    auto const planar = make(1, 7, true);
    planar->SetSourcePosition(0, Point3(2, 0, 0), Immediateness::Immediate, true);
    // Twice the usual number of blocks, as the filters of a source beyond the loudspeakers have
    // poles nearer to 1 and ring longer. The outputs run W, then a sine and cosine pair per order,
    // so the cosine of order n is at 2n: 0.5, 0.25 and 0.125 are expected at outputs 2, 4 and 6.
    std::vector<float> const far = settle(*planar, 1.0f, 80);
    for (unsigned int n = 1; n <= 3; ++n)
        EXPECT_NEAR(far[2 * n], std::pow(0.5, n), 2e-3 * std::pow(0.5, n) + 1e-4) << n; // cos(nφ) = 1 at +x
}

// A source at 0.1 m would have a high-pass weight well above 0 at higher orders. At order 0 there
// is no near-field boost to tame, so the weight stays 0, and two blocks suffice for the output to
// equal the input.
TEST(VortaNFCHoaPanning, OrderZeroIsTheInputTimesW)
{
    auto const pan = make(1, 1);
    pan->SetSourcePosition(0, Point3(0.1, 0, 0), Immediateness::Immediate, true);
    EXPECT_NEAR(settle(*pan, 0.5f, 2)[0], 0.5f, 1e-7);
    Vorta::HoaEncodingInfos const infos = pan->GetHoaEncodingInfos();
    EXPECT_EQ(infos.nfcSpeakersRadius, 1.0);
    EXPECT_EQ(pan->GetSource(0).GetHighPassWeightTarget(), 0.0);
}

TEST(VortaNFCHoaPanning, HighPassBlendWeights)
{
    auto const pan = make(1, 9);
    pan->UseHighPassFiltersForNFC(true);
    EXPECT_TRUE(pan->IsUsingHighPassFiltersForNFC());
    pan->SetSourcePosition(0, Point3(0, 0.2, 0), Immediateness::Immediate, true);
    // w = 1 − 0.2/1 = 0.8 with the loudspeakers at their default 1 m.
    EXPECT_NEAR(pan->GetSource(0).GetHighPassWeightTarget(), 0.8, 1e-12);
    pan->SetSourcePosition(0, Point3(0, 0.05, 0), Immediateness::Immediate, true); // clamped to 0.2 m
    EXPECT_NEAR(pan->GetSource(0).GetHighPassWeightTarget(), 0.8, 1e-12);
    pan->SetSourcePosition(0, Point3(0, 1.0, 0), Immediateness::Immediate, true);
    // At the radius itself 1 − 1/1 gives 0, so the weight reaches the outside value without a
    // jump. At 3 m the formula would give −2, which must not get through: outside the loudspeakers
    // the weight is 0.
    EXPECT_EQ(pan->GetSource(0).GetHighPassWeightTarget(), 0.0);
    pan->SetSourcePosition(0, Point3(3, 0, 0), Immediateness::Immediate, true);
    EXPECT_EQ(pan->GetSource(0).GetHighPassWeightTarget(), 0.0);
    // With the high-passes on, a source at the loudspeaker radius keeps its flat response.
    pan->SetSourcePosition(0, Point3(0, 0, 1), Immediateness::Immediate, true);
    // The source is straight above, so its order-1 signal lands in Z (channel 2) with an SN3D gain
    // of 1; distance and radius are equal, hence no boost.
    std::vector<float> const dc = settle(*pan, 1.0f);
    EXPECT_NEAR(dc[0], 1.0f, 1e-4);
    EXPECT_NEAR(dc[2], 1.0f, 1e-3); // Z
}

// The weight glides follow every move that changes w, also one arriving in mid-glide at the
// value of the glide's start; a move that keeps a resting w leaves both banks resting there.
TEST(VortaNFCHoaPanning, HighPassWeightsGlideOnlyWhenTheyChange)
{
    auto const pan = make(1, 9);
    pan->UseHighPassFiltersForNFC(true);
    Vorta::NFCHoaPanningOneSource& source = pan->GetSource(0);
    // Returns a reference to the ramp held by the source, so each use reads the state at that
    // moment, not a copy taken before the moves.
    auto ramp = [&](bool highPass) -> zsp::Ramp const& {
        return (highPass ? source.GetHighPassWeight() : source.GetDirectWeight()).GetChannel(0).GetRamp();
    };
    // Starts from a known rest outside the loudspeakers; the assertion after it stops the test if
    // the glide has not ended, since the later checks would then mean nothing.
    pan->SetSourcePosition(0, Point3(0, 3, 0), Immediateness::Ramped, true);
    settle(*pan, 0.5f, 40); // w = 0 reached
    ASSERT_FALSE(ramp(true).IsRamping());
    pan->SetSourcePosition(0, Point3(0, 0.2, 0), Immediateness::Ramped, true);
    EXPECT_TRUE(ramp(true).IsRamping());
    // The two targets are w and 1 − w, here 0.8 and 0.2, so the high-passed and direct paths add
    // up to 1.
    EXPECT_NEAR(ramp(true).GetTargetValue(), 0.8, 1e-12);
    EXPECT_NEAR(ramp(false).GetTargetValue(), 0.2, 1e-12);
    // 512 frames, about 10.7 ms, move the weight off 0. The next target equals the value this
    // glide started from, so comparing the new target with that old start instead of the present
    // target would miss the move.
    settle(*pan, 0.5f, 2); // mid-glide, back to w = 0: glides again
    pan->SetSourcePosition(0, Point3(0, 2, 0), Immediateness::Ramped, true);
    EXPECT_TRUE(ramp(true).IsRamping());
    EXPECT_EQ(ramp(true).GetTargetValue(), 0.0);
    EXPECT_EQ(ramp(false).GetTargetValue(), 1.0);
    settle(*pan, 0.5f, 40);
    // Distances of 2.5 m and √17 ≈ 4.12 m both give w = 0, the value already held, so no new ramp
    // may start and the current values must be exactly 0 and 1.
    for (Point3 const& p : {Point3(0, 2.5, 0), Point3(1, 4, 0)})
    {
        pan->SetSourcePosition(0, p, Immediateness::Ramped, true);
        for (bool highPass : {true, false})
        {
            EXPECT_FALSE(ramp(highPass).IsRamping());
            EXPECT_EQ(ramp(highPass).GetCurrentValue(), highPass ? 0.0 : 1.0);
        }
    }
}

TEST(VortaNFCHoaPanning, MutedSourcesAddNothingAndOutputsAreCleared)
{
    auto const pan = make(2, 4);
    pan->SetSourcePosition(0, Point3(0, 1, 0), Immediateness::Immediate, true);
    pan->SetSourcePosition(1, Point3(1, 0, 0), Immediateness::Immediate, true);
    pan->SetSourceMuted(1, true);
    zsp::AudioBuffer<float> in(2, 256);
    zsp::AudioBuffer<float> out(4, 256);
    in.Zero();
    // The impulse goes to the muted source alone while the other one gets silence, so a nonzero
    // output could come from leakage. Filling the last output with 7 beforehand shows that Process
    // overwrites its outputs instead of adding to them.
    in.GetChannel(1)[10] = 1.0f;
    for (unsigned int i = 0; i < 256; ++i)
        out.GetChannel(3)[i] = 7.0f;
    pan->Process(out, in);
    for (unsigned int c = 0; c < 4; ++c)
        for (unsigned int i = 0; i < 256; ++i)
            ASSERT_EQ(out.GetChannel(c)[i], 0.0f);
}

TEST(VortaNFCHoaPanning, NormalisationReencodesAndInfos)
{
    auto const pan = make(1, 16);
    pan->SetSourcePosition(0, Point3(0, 2, 0), Immediateness::Immediate, true);
    EXPECT_NEAR(pan->GetSource(0).GetMatrix().GetPendingGain(1, 1), 1.0, 1e-12); // Y, SN3D
    // SN2D is refused by a 3-D panner; the calls after it show that the panner still accepts a
    // valid norm.
    EXPECT_THROW(pan->SetEncodingNormalization(Norm::SN2D), zsp::Exception);
    pan->SetEncodingNormalization(Norm::N3D);
    EXPECT_EQ(pan->GetEncodingNormalization(), Norm::N3D);
    // N3D is SN3D times √(2n+1), so Y of order 1 goes from 1 to √3 ≈ 1.732. No block is processed
    // in between: the pending gain is the ramp's target and changes with the call.
    EXPECT_NEAR(pan->GetSource(0).GetMatrix().GetPendingGain(1, 1), std::sqrt(3.0), 1e-12); // at once
    pan->SetHoaComputationMode(zsp::String("fast"));
    // The fast mode must keep the norm set before; the wider tolerance leaves room for its
    // approximation.
    EXPECT_NEAR(pan->GetSource(0).GetMatrix().GetPendingGain(1, 1), std::sqrt(3.0), 1e-6);

    zsp::StringArray lines;
    pan->PrintInfos(lines);
    std::vector<std::string> text;
    for (zsp::String const& l : lines)
        text.push_back(l.GetStdString());
    EXPECT_EQ(text, (std::vector<std::string>{"order : 3", "encoding norm : N3D", "nfc compensation : true",
                                              "nfc high pass : false", "nfc speakers radius : 1 m",
                                              "computation mode : fast"}));
    EXPECT_EQ(pan->GetOutletDescription(0, zsp::PatchCordType(1)), "output - 3rd order HOA 3D (16 channels ACN)");
    EXPECT_EQ(pan->GetOutletDescription(1, zsp::PatchCordType(1)), "dumpout");
    // With cord type 0 each component has its own outlet. In ACN order the index is n² + n + m, so
    // index 3 is n = 1, m = 1, which is X, and the dump outlet follows the 16 components at index
    // 16. With cord type 1 all components share outlet 0 and the dump outlet is 1.
    EXPECT_EQ(pan->GetOutletDescription(3, zsp::PatchCordType(0)), "output #4 : Y(1,1) (X)");
    EXPECT_EQ(pan->GetOutletDescription(16, zsp::PatchCordType(0)), "dumpout");
    pan->SetSpeakersRadiusForNFCFilters(2.5);
    EXPECT_EQ(pan->GetHoaEncodingInfos().nfcSpeakersRadius, 2.5);
    pan->SetInterpolationTime(Pan::Milliseconds(12.0));
    EXPECT_EQ(pan->GetInterpolationTime().count(), 12.0);
}

// The order comes from the channel count and is known without a source, 9 = (2+1)². The norm,
// high-pass flag, interpolation time and encoding infos fall back to defaults, which is why
// infos.order is 0 here although GetHoaOrder answers 2.
TEST(VortaNFCHoaPanning, WithoutSourcesTheGettersAnswerTheDefaults)
{
    auto const pan = make(0, 9);
    ASSERT_NE(pan, nullptr);
    EXPECT_EQ(pan->GetHoaOrder(), 2u);
    EXPECT_EQ(pan->GetEncodingNormalization(), Norm::SN3D);
    EXPECT_FALSE(pan->IsUsingHighPassFiltersForNFC());
    EXPECT_EQ(pan->GetInterpolationTime().count(), 0.0);
    EXPECT_EQ(pan->GetHoaEncodingInfos().order, 0u);
    pan->SetEncodingNormalization(Norm::N3D); // nothing to change, no failure
    zsp::AudioBuffer<float> in(0, 64), out(9, 64);
    pan->Process(out, in);
    EXPECT_EQ(out.GetChannel(8)[63], 0.0f);
}

TEST(VortaNFCHoaPanning, UnboundedAndUndefinedPositionsStayFinite)
{
    auto const pan = make(1, 9);
    double const inf = std::numeric_limits<double>::infinity();
    // Covers the origin, which has no direction and zero distance, a NaN, infinities on several
    // axes, and 1e30, whose square 1e60 fits a double but not a float. One panner takes them in
    // turn, so a NaN left in a recursive filter by one position would also show up at the next.
    for (Point3 const& p : {Point3(0, 0, 0), Point3(std::nan(""), 0, 0), Point3(inf, 0, inf), Point3(0, 1e30, 0),
                            Point3(-inf, inf, 0)})
    {
        pan->SetSourcePosition(0, p, Immediateness::Immediate, true);
        for (float v : settle(*pan, 1.0f, 3))
            ASSERT_TRUE(std::isfinite(v)) << p.x << " " << p.y << " " << p.z;
    }
}

} // namespace
