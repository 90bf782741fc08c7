/*
 * Checks the near-field binaural panner from its geometry up to rendered sound and its OSC state.
 * A small subclass opens the position update, so a test can place a source and at once read gains,
 * delays and chosen points from GetSource, without running audio. Compensation sets built from
 * pure gains let a coefficient read back tell which point was picked. Sets that the panner refuses
 * must leave both the panner and the caller's pointer as they were. The last test goes through the
 * factory, renders two impulses and replays the saved state into a fresh panner.
 */
#include "pan/VortaBinauralPanningNearfield.h"

#include "hrtf/VortaSofaFixtures_test.h"

#include "dsp/ZspAudioBuffer.h"
#include "common/ZspConsoleLogCapture.h"
#include "osc/ZspOscInterfaceTestSupport.h"

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace
{

using Vorta::BinauralPanningNearfield;
using Vorta::Hrtf;
using Vorta::NearfieldCompensationFilters;
using Vorta::Pan;
using NearMode = Vorta::BinauralPanning::ProcessingMode;
using zsp::Point3;

class Nearfield : public BinauralPanningNearfield
{
public:
    using BinauralPanningNearfield::BinauralPanningNearfield;
    // Reaches the position update directly, so its results for the ears can be read as soon as the
    // call returns, with no audio block in between.
    void place(unsigned int i, Point3 const& p) { updateSourcePosition(i, p, zsp::Immediateness::Ramped); }
};

// Compensation rows that are pure gains (one section b0 = g), point k holding 1 + k on the left
// and 10 + k on the right.
std::unique_ptr<NearfieldCompensationFilters> gainCompensation(std::vector<Point3> const& where)
{
    unsigned long const count = where.size();
    zsp::Matrix<double> left(count, 6), right(count, 6);
    zsp::Point3Array positions(count);
    for (unsigned long k = 0; k < count; ++k)
    {
        // Point 2 gives 3 on the left and 12 on the right, so with these small sets one gain names
        // both the point and the ear.
        left(k, 0) = 1.0 + k;
        right(k, 0) = 10.0 + k;
        // A row holds b0 b1 b2 a0 a1 a2, so column 3 is a0 and has to be 1 here. The columns left
        // unset must be zero for the section to be a pure gain.
        left(k, 3) = right(k, 3) = 1.0;
        positions[k] = where[k];
    }
    auto set = std::make_unique<NearfieldCompensationFilters>();
    set->CreateFromSOS(left, right, zsp::Vector<double>(count), positions, 44100.0, {});
    return set;
}

double pendingGain(Vorta::HrtfFiltering const& filtering)
{
    // Reads b0 of the first section that waits to be taken up. With nothing pending the answer is
    // -1, which no set made by gainCompensation can hold, as its gains start at 1.
    auto const& pending = filtering.GetBiquadStage().GetPendingCoefficients();
    return pending.Size() == 0 ? -1.0 : pending[0];
}

std::string nearfieldThrown(std::function<void()> const& call)
{
    try
    {
        call();
    }
    catch (std::exception const& e)
    {
        // Hands back the exception's text, so a test compares the wording itself. A call that
        // throws nothing yields the fixed text below, which shows up plainly in a failed
        // comparison.
        return e.what();
    }
    return "(no exception)";
}

TEST(BinauralPanningNearfield, GainsFollowTheDistance)
{
    Nearfield pan(1);
    EXPECT_EQ(pan.GetHrtfMetadata().name, zsp::String("kemar"));
    EXPECT_EQ(pan.GetNearfieldFilterType(), NearMode::PassThrough);
    EXPECT_EQ(pan.GetHrtfFilterType(), NearMode::BiquadFiltering);
    struct Case
    {
        Point3 where;
        double left, right;
    } const cases[] = {
        // Nearer than the near-field radius (0.2 m): 2.08 / 0.2.
        {{0.0, 1.0, 0.0}, 2.08, 2.08}, {{0.0, 0.1, 0.0}, 10.4, 10.4}, {{0.0, 4.0, 0.0}, 0.52, 0.52}};
    for (Case const& c : cases)
    {
        pan.place(0, c.where);
        // The gain is 2.08 m over the distance from the head centre: 4 m gives 2.08 / 4 = 0.52.
        // The gain correction is still off here, so both ears get the same value.
        EXPECT_NEAR(pan.GetSource(0).leftEar.gain, c.left, 1e-12);
        EXPECT_NEAR(pan.GetSource(0).rightEar.gain, c.right, 1e-12);
    }
    // With the correction each ear uses its own distance. The ears sit 0.0875 m either side of the
    // centre, so a source 1 m to the right is 0.9125 m from the right ear and 1.0875 m from the
    // left.
    pan.gainCorrectionEnabled = true;
    pan.place(0, {1.0, 0.0, 0.0});
    EXPECT_NEAR(pan.GetSource(0).rightEar.gain, 2.08 / 0.9125, 1e-12);
    EXPECT_NEAR(pan.GetSource(0).leftEar.gain, 2.08 / 1.0875, 1e-12);
    // A source exactly at an ear: the distance is floored, the direction is the ear's own.
    pan.SetNearfieldRadius(0.0);
    pan.place(0, pan.GetRightEarPosition());
    EXPECT_NEAR(pan.GetSource(0).rightEar.gain, 2.08 / BinauralPanningNearfield::kMinEarDistance, 1e-9);
    // Source minus ear is the zero vector here and has no direction of its own; a plain
    // normalisation would turn the delay into not-a-number.
    EXPECT_TRUE(std::isfinite(pan.GetSource(0).rightEar.delay));
    // The gain correction is still on at this point, so switching the attenuation off has to win
    // over it and leave exactly 1.
    pan.attenuationEnabled = false;
    pan.place(0, {0.0, 0.3, 0.0});
    EXPECT_EQ(pan.GetSource(0).leftEar.gain, 1.0);
}

TEST(BinauralPanningNearfield, CrossEarsPointsAndDelays)
{
    Nearfield pan(1);
    // The line from the ear through the source meets the measurement sphere beyond the source.
    for (Point3 const source : {Point3(0.0, 1.0, 0.0), Point3(-0.3, 0.1, 0.2), Point3(3.0, -1.0, 0.5)})
        for (Point3 const& ear : {pan.GetLeftEarPosition(), pan.GetRightEarPosition()})
        {
            Point3 x;
            pan.getCrossEarsPosition(source, ear, x);
            EXPECT_NEAR(x.Length(), 2.08, 1e-12);
            Point3 const d = source - ear;
            Point3 const e = x - ear;
            // t is the place of x along the line from ear to source, in units of their distance.
            // Above 0 means the source's side of the ear. The source at (3, -1, 0.5) lies about
            // 3.2 m out, past the sphere, so t falls below 1 there and just its sign is tested.
            double const t = e.Dot(d) / d.Dot(d);
            EXPECT_GT(t, 0.0);
            // What remains of e after taking away its part along d is the offset from the line;
            // zero means that ear, source and x are in line.
            EXPECT_NEAR((e - d * t).Length(), 0.0, 1e-12);
        }

    // Biquad sets take the ITD model's delays; the correction moves one ear by the whole
    // travel-time difference of the two chosen points, shorter inside 2.08 m, longer beyond.
    pan.crossEarsEnabled = true;
    for (double distance : {0.6, 2.3})
    {
        // Counts the azimuths where the two chosen points differ in distance. Without this count
        // the loop would also pass if the correction did nothing at all.
        int corrected = 0;
        // Beyond the sphere both lines meet it close together: a fine sweep finds the borders.
        for (double azimuth = 3.0; azimuth < 180.0; azimuth += distance > 2.08 ? 0.25 : 7.0)
        {
            double const a = azimuth * 3.141592653589793 / 180.0;
            Point3 const source(distance * std::sin(a), distance * std::cos(a), 0.0);
            // The same position is placed twice: first without the correction for the plain
            // delays, then with it. The chosen points are read after the second placing.
            pan.delayCorrectionEnabled = false;
            pan.place(0, source);
            double const left = pan.GetSource(0).leftEar.delay;
            double const right = pan.GetSource(0).rightEar.delay;
            pan.delayCorrectionEnabled = true;
            pan.place(0, source);
            double const dL = (source - pan.GetSource(0).leftEar.hrtfPoint.position).Length();
            double const dR = (source - pan.GetSource(0).rightEar.hrtfPoint.position).Length();
            // Metres become milliseconds at 343.2 m/s: a difference of 0.01 m is about 0.029 ms.
            double const change = std::fabs(dL - dR) * 1000.0 / 343.2;
            corrected += change > 0.0;
            double const sign = distance <= 2.08 ? -1.0 : 1.0;
            // The ear farther from its point takes the whole change and the other keeps its plain
            // delay. When both distances are equal the change is 0, so it does not matter which
            // ear is picked.
            bool const leftFarther = dL > dR;
            EXPECT_NEAR(pan.GetSource(0).leftEar.delay, left + (leftFarther ? sign * change : 0.0), 1e-12);
            EXPECT_NEAR(pan.GetSource(0).rightEar.delay, right + (leftFarther ? 0.0 : sign * change), 1e-12);
        }
        EXPECT_GT(corrected, 0) << distance;
    }
    // Without cross-ears both ears take one point: no correction.
    pan.crossEarsEnabled = false;
    pan.delayCorrectionEnabled = false;
    pan.place(0, {0.6, 0.4, 0.0});
    double const plainLeft = pan.GetSource(0).leftEar.delay;
    pan.delayCorrectionEnabled = true;
    pan.place(0, {0.6, 0.4, 0.0});
    EXPECT_EQ(pan.GetSource(0).leftEar.delay, plainLeft);

    // FIR sets: the fixed delay of the measurement distance.
    auto fir = std::make_unique<Hrtf>(zsp::String(Vorta::sofatest::CompileSofa(Vorta::sofatest::SofaFixture{})));
    ASSERT_TRUE(pan.InstallHrtf(fir, false));
    EXPECT_EQ(pan.GetHrtfFilterType(), NearMode::FirFiltering);
    // This source is about 0.37 m from the centre, yet both ears must get the travel time of 2.08
    // m, so the delay does not follow the source.
    pan.place(0, {0.3, -0.2, 0.1});
    EXPECT_NEAR(pan.GetSource(0).leftEar.delay, 2.08 * 1000.0 / 343.2, 1e-12); // 6.0606 ms
    EXPECT_NEAR(pan.GetSource(0).rightEar.delay, 6.0606, 1e-4);
}

TEST(BinauralPanningNearfield, HeadRadiusAndNearfieldRadius)
{
    Nearfield pan(2);
    pan.SetListenerHeadRadius(300.0);
    // The radius is in centimetres and stops at 208, the 2.08 m measurement distance; below zero
    // it stops at 0, which puts both ears in the head centre.
    EXPECT_EQ(pan.GetListenerHeadRadius(), 208.0);
    pan.SetListenerHeadRadius(-5.0);
    EXPECT_EQ(pan.GetListenerHeadRadius(), 0.0);
    EXPECT_EQ(pan.GetLeftEarPosition().Length(), 0.0);
    EXPECT_EQ(pan.GetRightEarPosition().Length(), 0.0);
    pan.SetListenerHeadRadius(8.75);
    // Not a number keeps the present values.
    pan.SetListenerHeadRadius(std::nan(""));
    pan.SetNearfieldRadius(std::nan(""));
    EXPECT_EQ(pan.GetListenerHeadRadius(), 8.75);
    EXPECT_EQ(pan.GetNearfieldRadius(), 0.2);

    // Sends one message in a bundle of its own and returns whether the panner accepted it, so the
    // checks below tell a refused message from one whose value was merely limited.
    auto run = [&](zsp::OscMessage const& m) {
        zsp::testing::ConsoleLogCapture const log;
        zsp::OscBundle bundle;
        bundle.Add(m);
        return pan.ProcessMessageOrBundle(bundle, zsp::MessageFlag::kNotify);
    };
    zsp::OscMessage radius{zsp::OscAddressPattern("/nearfield/radius")};
    radius.Add(0.05f);
    EXPECT_TRUE(run(radius));
    // 0.05 m would lie inside the head, so the radius is raised to the head radius of 8.75 cm. The
    // message still counts as handled.
    EXPECT_NEAR(pan.GetNearfieldRadius(), 0.0875, 1e-12);
    zsp::OscMessage filters{zsp::OscAddressPattern("/nearfield/filters")};
    filters.Add(2);
    EXPECT_TRUE(run(filters));
    EXPECT_FALSE(pan.nearfieldFiltersEnabled); // only 1 is true
    zsp::OscMessage twoArguments{zsp::OscAddressPattern("/nearfield/crossears")};
    twoArguments.Add(1);
    twoArguments.Add(1);
    // A switch takes one argument. With two the message is refused and the switch stays on.
    EXPECT_FALSE(run(twoArguments));
    EXPECT_TRUE(pan.crossEarsEnabled);

    // The near-field addresses belong to the near-field panner: a VBAP panner has to refuse the
    // same kind of message.
    std::unique_ptr<Pan> const vbap(Pan::Create(1, 4, Pan::Type::Vbap, Pan::SubType::Direct));
    zsp::OscMessage on{zsp::OscAddressPattern("/nearfield/filters")};
    on.Add(true);
    zsp::OscBundle bundle;
    bundle.Add(on);
    zsp::testing::ConsoleLogCapture const log;
    EXPECT_FALSE(vbap->ProcessMessageOrBundle(bundle, zsp::MessageFlag::kNotify));
}

TEST(BinauralPanningNearfield, CompensationChosenOnThePlaneAndKeptBeyondTheSet)
{
    Nearfield pan(1);
    // The rate equals that of the set built by gainCompensation, so the coefficients read back are
    // the gains put in.
    pan.SetSamplerate(44100.0);
    pan.SetMaxBlockSize(64);
    auto set = gainCompensation({{0.3, 0.2, 0.0}, {-0.5, 0.0, 0.0}, {0.0, 1.0, 0.0}});
    ASSERT_TRUE(pan.InstallCompensationFilters(set, false));
    EXPECT_EQ(pan.GetNearfieldFilterType(), NearMode::BiquadFiltering);
    auto const& ears = pan.GetSource(0);

    pan.place(0, {0.3, 0.2, 0.5}); // nearest on the plane: point 0, although point 2 is nearer in space
    EXPECT_EQ(pendingGain(*ears.leftEar.nearfieldFiltering), 1.0);
    // Both ears take the same point: point 0 holds 1 + 0 on the left and 10 + 0 on the right.
    EXPECT_EQ(pendingGain(*ears.rightEar.nearfieldFiltering), 10.0);
    zsp::AudioBuffer<float> in(1, 64), out(2, 64);
    // A block has to run here to take up the pending coefficients. Otherwise the check after the
    // next placing could not tell old pending values from new ones.
    pan.Process(out, in);
    EXPECT_FALSE(ears.leftEar.nearfieldFiltering->GetBiquadStage().IsPending());
    pan.place(0, {0.0, -1.5, 0.0}); // beyond the largest distance (1 m): nothing given
    EXPECT_FALSE(ears.leftEar.nearfieldFiltering->GetBiquadStage().IsPending());
    // On the plane this is 0.1 m from point 1, whose left gain is 1 + 1 = 2. It also shows that
    // the filters follow again once the source is back within the set's reach.
    pan.place(0, {-0.4, 0.0, -0.3});
    EXPECT_EQ(pendingGain(*ears.leftEar.nearfieldFiltering), 2.0);
}

class NearfieldPosts : public zsp::MaxConsoleNotifier::Listener
{
public:
    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        (kind.kind == zsp::MaxConsoleNotifier::Notification::kWarning ? warnings : messages)
            .push_back(text.GetStdString());
    }
    std::vector<std::string> messages;
    std::vector<std::string> warnings;
};

TEST(BinauralPanningNearfield, SetsOfAnotherRateAreInstalledWithAWarning)
{
    Nearfield pan(1);
    pan.SetSamplerate(44100.0);
    NearfieldPosts posts;
    pan.AddMaxConsoleListener(&posts);
    Vorta::sofatest::SofaFixture fixture; // 48 kHz
    // One compiled file serves both as the HRTF set and as the compensation set, so both loads
    // meet the same difference of rates.
    std::string const path = Vorta::sofatest::CompileSofa(fixture);
    ASSERT_TRUE(pan.LoadHrtfFromFile(zsp::File(path)));
    ASSERT_TRUE(pan.LoadCompensationFilters(path));
    std::vector<std::string> const messages{"hrtf loaded from: \"" + path + "\"",
                                            "hrtf-nf loaded from: \"" + path + "\""};
    EXPECT_EQ(posts.messages, messages);
    std::string const warning =
        "sampling rate in \"" + path + "\" (48 kHz) differs from Max current samplerate (44.1 kHz)";
    // The warning comes once per load, hence twice, and does not stop the set from being
    // installed, as the two names below confirm.
    EXPECT_EQ(posts.warnings, std::vector<std::string>({warning, warning}));
    EXPECT_EQ(pan.GetHrtfMetadata().name, zsp::String(path));
    EXPECT_EQ(pan.GetCompensationMetadata().name, zsp::String(path));
}

TEST(BinauralPanningNearfield, RefusedSetsLeaveThePannerAsItWas)
{
    Nearfield pan(1);
    // Fills a set of either class with three points of unit-gain sections. A set made this way has
    // points and filters, which leaves the architecture changed afterwards as the ground for its
    // refusal.
    auto const sosSet = [](auto& set) {
        zsp::Matrix<double> rows(3, 6);
        zsp::Point3Array positions(3);
        for (unsigned r = 0; r < 3; ++r)
        {
            rows(r, 0) = rows(r, 3) = 1.0;
            positions[r] = Point3(r, 1.0, 0.0);
        }
        set->CreateFromSOS(rows, rows, zsp::Vector<double>(3), positions, 44100.0, {});
    };
    auto oneChannel = std::make_unique<Hrtf>();
    oneChannel->metadata.numReceivers = 1;
    auto transaural = std::make_unique<Hrtf>();
    sosSet(transaural);
    transaural->metadata.architecture = Vorta::Hrtfs::Architecture::BinauralToTransauralShufflerSymmetric;
    auto unknown = std::make_unique<Hrtf>();
    unknown->metadata.filterType = Vorta::Hrtfs::FilterType::Unknown;
    // Pointers to the owners are listed, because InstallHrtf takes the owning pointer itself and
    // may empty it.
    for (auto* set : {&oneChannel, &transaural, &unknown})
    {
        EXPECT_FALSE(pan.InstallHrtf(*set, false));
        // On refusal the set stays with the caller, so its pointer must not have been emptied.
        EXPECT_NE(set->get(), nullptr);
    }
    EXPECT_EQ(pan.GetHrtfMetadata().name, zsp::String("kemar"));

    // A compensation set with two receivers but no point, or of the binaural architecture.
    auto empty = std::make_unique<NearfieldCompensationFilters>();
    empty->metadata.numReceivers = 2;
    EXPECT_FALSE(pan.InstallCompensationFilters(empty, false));
    auto binaural = std::make_unique<NearfieldCompensationFilters>();
    sosSet(binaural);
    binaural->metadata.architecture = Vorta::Hrtfs::Architecture::Binaural;
    EXPECT_FALSE(pan.InstallCompensationFilters(binaural, false));
    EXPECT_EQ(pan.GetNearfieldFilterType(), NearMode::PassThrough);
    // No value is compared: the update has to get through the head centre with no compensation set
    // installed.
    pan.place(0, {0.0, 0.0, 0.0});

    // A wrong extension is reported by an exception that quotes the path, not by a false return
    // value as with a refused set.
    EXPECT_EQ(nearfieldThrown([&] { pan.LoadCompensationFilters("/tmp/set.wav"); }),
              "invalid file extension \"/tmp/set.wav\"");
}

TEST(BinauralPanningNearfield, RendersFiniteSoundAndItsStateRoundTrips)
{
    std::unique_ptr<Pan> const pan(Pan::Create(2, 2, Pan::Type::NearfieldBinaural, Pan::SubType::Direct));
    // Makes sure the factory built the near-field class, since later lines use its members through
    // the same cast.
    ASSERT_NE(dynamic_cast<BinauralPanningNearfield*>(pan.get()), nullptr);
    pan->SetSamplerate(48000.0);
    pan->SetMaxBlockSize(64);
    pan->SetSourcePosition(0, {0.0, 0.15, 0.0}, zsp::Immediateness::Immediate);
    pan->SetSourcePosition(1, {-2.0, 0.5, 0.0}, zsp::Immediateness::Immediate);
    zsp::AudioBuffer<float> in(2, 64), out(2, 64);
    in.GetChannel(0)[0] = 1.0f;
    in.GetChannel(1)[3] = 1.0f;
    double energy[2] = {0.0, 0.0};
    // The impulses are in the first block alone, as the input is zeroed after it. The other 19
    // blocks collect the delayed rest; 20 blocks of 64 samples are about 27 ms at 48 kHz.
    for (int block = 0; block < 20; ++block)
    {
        pan->Process(out, in);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 64; ++i)
            {
                ASSERT_TRUE(std::isfinite(out.GetChannel(c)[i]));
                energy[c] += out.GetChannel(c)[i] * out.GetChannel(c)[i];
            }
        in.Zero();
    }
    EXPECT_GT(energy[0], energy[1] * 0.5); // source 2 on the left
    EXPECT_GT(energy[1], 0.0);

    auto* nearfield = dynamic_cast<BinauralPanningNearfield*>(pan.get());
    // Cross-ears off and a radius of 0.5 m differ from the starting values true and 0.2, so a
    // state that is saved but not restored would be noticed.
    nearfield->crossEarsEnabled = false;
    nearfield->delayCorrectionEnabled = true;
    nearfield->SetNearfieldRadius(0.5);
    zsp::OscBundle const state = pan->GetOscReceiver().GetCurrentStateAsOscBundle();
    // The lines are kept in the order of the state, so the comparison covers the order of the
    // parameters as well as their values.
    std::vector<std::string> lines;
    for (zsp::String const& line : state.ToStringArray())
        if (line.StartsWith("/nearfield") || line.StartsWith("/listener/head"))
            lines.push_back(line.GetStdString());
    std::vector<std::string> const expected = {
        "/listener/head/radius 8.75",  "/nearfield/file \"\"",           "/nearfield/filters true",
        "/nearfield/crossears false",  "/nearfield/attenuation true",   "/nearfield/delay/correction true",
        "/nearfield/gain/correction false", "/nearfield/radius 0.5"};
    EXPECT_EQ(lines, expected);

    std::unique_ptr<Pan> const fresh(Pan::Create(2, 2, Pan::Type::NearfieldBinaural, Pan::SubType::Direct));
    // Every element travels in its own bundle, so a refused one is named in the failure text
    // instead of spoiling the whole state.
    for (zsp::OscBundle::Element const& element : state)
    {
        zsp::OscBundle one;
        one.Add(*element.GetMessage());
        zsp::testing::ConsoleLogCapture const log;
        EXPECT_TRUE(fresh->ProcessMessageOrBundle(one, zsp::MessageFlag::kNotify))
            << element.GetMessage()->ToString().GetStdString();
    }
    // Compares the complete state, not just the near-field lines picked out above.
    EXPECT_EQ(fresh->GetOscReceiver().GetCurrentStateAsOscBundle().ToStringArray(), state.ToStringArray());
    // The switches also come back from 0 and 1.
    zsp::OscMessage zero{zsp::OscAddressPattern("/nearfield/attenuation")};
    zero.Add(0);
    zsp::OscBundle one;
    one.Add(zero);
    EXPECT_TRUE(fresh->ProcessMessageOrBundle(one, zsp::MessageFlag::kNotify));
    EXPECT_FALSE(dynamic_cast<BinauralPanningNearfield*>(fresh.get())->attenuationEnabled);
}

} // namespace
