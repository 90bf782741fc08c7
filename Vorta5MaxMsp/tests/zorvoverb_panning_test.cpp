// vorta5.zorvoverb~ with its panning type switched by "/panning/type", as a user meets it: the
// box renders an impulse through maxhost with DSP on, the direct part checked against closed
// forms and scipy's spherical harmonics.
#include "ZorvoVerbHost.h"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <string>
#include <utility>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using PanningHostTest = HostTest;

// At 48 kHz this is 100 ms into the run. The ambisonic tests that read a single frame depend on
// the ramps being over by then, since a gain still moving would scale the compared sample.
constexpr int kImpulseFrame = 4800; // after the 30 ms distance and gain ramps
// Leaves 4800 frames, 100 ms, from the impulse to the end. The near-field step test reads the very
// last frame as its settled value, so shortening the run also shortens its settling time.
constexpr int kFrames = 9600;

// The frame of the impulse on every channel, with the room model silenced: the direct part.
class DirectPart : public HostTest
{
protected:
    // Returns one sample per loudspeaker, taken at the impulse's own frame, so it captures a path
    // without delay. The checks inside are EXPECT_ rather than ASSERT_ because a gtest ASSERT_
    // needs a function that returns void; a failed run therefore still returns a frame, possibly
    // of zeros.
    std::vector<float> render(std::string const& type, std::vector<std::string> const& messages, int speakers,
                              Result* result = nullptr, std::vector<std::string> const& options = {})
    {
        std::vector<float> input(kFrames, 0.0f);
        input[kImpulseFrame] = 1.0f;
        std::string const in = writeWav("impulse.wav", 1, input);
        // The type is sent before the caller's messages, so those are handled with the new panner
        // in place. The two mutes and the -200 reverb gain remove the room's share, which would
        // otherwise add to the sample compared with a closed form.
        std::vector<std::string> lines{"/panning/type " + type, "/early/filter/mute 1", "/cluster/filter/mute 1",
                                       "/reverb/gain -200"};
        lines.insert(lines.end(), messages.begin(), messages.end());
        // Queued while DSP runs: the state answers once the blocks have run the messages.
        lines.push_back(":seconds 0.2");
        lines.push_back("/dump");
        std::vector<std::string> args{"--in", in, "--out", path("out.wav")};
        // Further maxhost arguments go after the input and output files.
        args.insert(args.end(), options.begin(), options.end());
        Result const r = script(lines, {"@speakers", std::to_string(speakers)}, args);
        EXPECT_EQ(r.status, 0) << r.err << r.out;
        // Optional copy of the run's output, for callers that also check the printed state or
        // errors.
        if (result != nullptr)
            *result = r;
        int channels = 0;
        std::vector<float> out = readWav("out.wav", channels);
        EXPECT_EQ(channels, speakers);
        for (float s : out)
            EXPECT_TRUE(std::isfinite(s));
        // Stays at zero when the output is too short to hold the impulse frame. The samples are
        // interleaved: with 4 loudspeakers the frame is read from indices 19200 to 19203, which
        // needs at least 19204 samples.
        std::vector<float> frame(size_t(speakers), 0.0f);
        if (out.size() >= size_t(kImpulseFrame + 1) * size_t(speakers))
            for (int c = 0; c < speakers; ++c)
                frame[size_t(c)] = out[size_t(kImpulseFrame) * size_t(speakers) + size_t(c)];
        return frame;
    }
};

// One source, 8 internal channels: the direct path scales by √(N/K) and the distance law 1/d².
double directGain(double distance) { return std::sqrt(1.0 / 8.0) / (distance * distance); }

// A smoke test over the ambisonic family: the switch must show in the dumped state, print no error
// and leave audible output. Exact values are left to the tests that follow.
TEST_F(DirectPart, EveryAmbisonicTypeRendersAfterTheSwitch)
{
    struct Case
    {
        char const* type;
        int speakers;
    };
    // The ambisonic counts fit whole orders: 2N+1 channels in 2D (5 for order 2, 7 for order 3)
    // and (N+1)² in 3D (4 for order 1, 9 for order 2). A count that fits no order is refused, as
    // the sixteen-loudspeaker test shows for "hoa2d".
    for (Case const c : {Case{"bformat", 4}, Case{"hoa2d", 5}, Case{"hoa3d", 9}, Case{"aep2d", 6}, Case{"aep3d", 9},
                         Case{"nfchoa2d", 7}, Case{"nfchoa3d", 4}})
    {
        Result r;
        std::vector<float> const frame = render(c.type, {"/source/1/aed 40 10 1.5"}, c.speakers, &r);
        // The state's outlet number equals the loudspeaker count, so the expected prefix changes
        // with each case.
        EXPECT_TRUE(contains(r.out, std::string("outlet ") + std::to_string(c.speakers) + ": /panning/type \"" +
                                        c.type + "\""))
            << c.type << r.out;
        EXPECT_FALSE(contains(r.out, "error")) << c.type << r.out;
        double energy = 0.0;
        for (float s : frame)
            energy += double(s) * s;
        // A low floor that only rules out silence: at 1.5 m the direct gain is about 0.157, so a
        // channel of unit harmonic alone would bring an energy near 0.025.
        EXPECT_GT(energy, 1e-4) << c.type;
    }
}

// Compares a third-order encoding, 16 channels, with independently computed harmonics. No "/norm"
// message is sent, so this also pins the default normalisation to SN3D.
TEST_F(DirectPart, Hoa3dGivesTheScipyHarmonicsTimesTheDirectGain)
{
    // Zenith 1.2 rad, azimuth −2.5 rad (from +x towards +y): scipy's N3D values up to order 3.
    double const n3d[16] = {0.9999999999999999,  -0.9661369534830742, 0.6276220412701674,  -1.293317424465592,
                            1.6131256510350676,  -0.7828188152233715, -0.6776298612235786, -1.0479189418000394,
                            0.47718340195334163, -1.588525651483878,  1.5465172796373359,  0.31041993035281584,
                            -1.1233591583347668, 0.4155430587551019,  0.45747978541129053, 0.5870352960823599};
    // At 2 m the direct gain is about 0.0884, a quarter of its value at 1 m, so the distance law
    // is checked together with the harmonics.
    double const d = 2.0;
    // The polar angle is measured from the zenith, so its sine scales the horizontal part and its
    // cosine gives the height. std::to_string later keeps six decimals, a rounding far below the
    // 2e-5 tolerance.
    double const x = d * std::sin(1.2) * std::cos(-2.5), y = d * std::sin(1.2) * std::sin(-2.5), z = d * std::cos(1.2);
    std::vector<float> const frame = render(
        "hoa3d", {"/source/1/xyz " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(z)}, 16);
    for (int k = 0; k < 16; ++k)
    {
        // Order of channel k in ACN numbering: 0 is order 0, 1 to 3 are order 1, 4 to 8 order 2
        // and 9 to 15 order 3.
        int const n = int(std::floor(std::sqrt(double(k))));
        // N3D exceeds SN3D by √(2n+1). For channel 2, 0.62762 / √3 = 0.36236, the cosine of the
        // 1.2 rad zenith angle; times the direct gain that makes about 0.0320.
        double const sn3d = n3d[k] / std::sqrt(2.0 * n + 1.0);
        EXPECT_NEAR(frame[size_t(k)], sn3d * directGain(d), 2e-5) << "channel " << k;
    }
}

TEST_F(DirectPart, Aep2dOnEightLoudspeakersMatchesTheClosedForm)
{
    // The source lies off the loudspeakers and off the midpoints between them, so the eight
    // expected gains differ from one another and a swapped or mirrored channel shows.
    std::vector<std::string> messages{"/source/1/aed 20 0 1"};
    for (int i = 0; i < 8; ++i)
        messages.push_back("/speaker/" + std::to_string(i + 1) + "/aed " + std::to_string(45 * i) + " 0 1");
    std::vector<float> const frame = render("aep2d", messages, 8);
    for (int i = 0; i < 8; ++i)
    {
        // The angle needs no wrapping, because cosines of its whole multiples repeat every 360
        // degrees: for the last loudspeaker, |20 - 315| = 295 degrees gives the same values as 65.
        double const gamma = std::fabs(20.0 - 45.0 * i) * std::numbers::pi / 180.0;
        // The sum of the circular orders 0 to 3, shared among 8 loudspeakers. At the first one, 20
        // degrees away, it is (1 + 0.940 + 0.766 + 0.5) / 8 = 0.401, or about 0.142 after the
        // direct gain.
        double const expected = (1.0 + std::cos(gamma) + std::cos(2 * gamma) + std::cos(3 * gamma)) / 8.0;
        EXPECT_NEAR(frame[size_t(i)], expected * directGain(1.0), 2e-5) << "speaker " << i;
    }
}

TEST_F(DirectPart, BformatGivesWXYZ)
{
    std::vector<float> const frame = render("bformat", {"/source/1/aed 30 0 1"}, 4);
    // Converts the box's azimuth, clockwise from the front, to the mathematical angle from +x
    // (right) towards +y (front): 90 - 30 = 60 degrees.
    double const phi = 60.0 * std::numbers::pi / 180.0; // 30 degrees to the right of the front
    // Channel 1 follows x, to the right, and channel 2 follows y, to the front. The values are
    // about 0.577, 0.707, 1.225 and 0; the last is zero because the source has no elevation.
    double const expected[4] = {1.0 / std::sqrt(3.0), std::sqrt(2.0) * std::cos(phi), std::sqrt(2.0) * std::sin(phi),
                                0.0};
    for (int k = 0; k < 4; ++k)
        EXPECT_NEAR(frame[size_t(k)], expected[k] * directGain(1.0), 2e-5) << "channel " << k;
}

TEST_F(DirectPart, NfcHoa3dBoostsLowFrequenciesOfNearSources)
{
    // A source at 0.5 m inside the 1 m loudspeaker sphere: order n gains (R/r)^n = 2^n at low
    // frequencies. The settled response to a step (DC), relative to W, is 2^n times the SN3D
    // harmonics of the direction (0.6, 0, 0.8).
    std::vector<float> input(kFrames, 0.0f);
    // A step instead of an impulse: once the filters have settled, its constant level reads off
    // their gain at 0 Hz directly.
    for (int i = kImpulseFrame; i < kFrames; ++i)
        input[size_t(i)] = 1.0f;
    std::string const in = writeWav("step.wav", 1, input);
    // The position (0.3, 0, 0.4) is 0.5 m long and points along (0.6, 0, 0.8), the unit vector
    // used for the harmonics below.
    Result const r = script({"/panning/type nfchoa3d", "/early/filter/mute 1", "/cluster/filter/mute 1",
                             "/reverb/gain -200", "/source/1/xyz 0.3 0 0.4"},
                            {"@speakers", "9"}, {"--in", in, "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    int channels = 0;
    std::vector<float> const out = readWav("out.wav", channels);
    ASSERT_EQ(channels, 9);
    double const x = 0.6, y = 0.0, z = 0.8, s3 = std::sqrt(3.0);
    // SN3D harmonics in ACN order, so x comes after y and z. With y = 0 three of them vanish, and
    // those channels check that the boost adds nothing where the direction has no component.
    double const harmonics[9] = {1.0,       y,   z, x, s3 * x * y, s3 * y * z, (3.0 * z * z - 1.0) / 2.0,
                                 s3 * x * z, s3 / 2.0 * (x * x - y * y)};
    size_t const last = size_t(kFrames - 1) * 9;
    double const w = out[last];
    // W is the divisor of the ratios below, so a silent output has to stop the test here.
    ASSERT_GT(std::fabs(w), 1e-3);
    // Order 0 gets no boost, (R/r)^0 = 1, so W must equal the plain direct gain at 0.5 m, about
    // 1.414.
    EXPECT_NEAR(w, directGain(0.5), 1e-3 * directGain(0.5));
    for (int k = 1; k < 9; ++k)
    {
        int const n = k < 4 ? 1 : 2;
        // Dividing by W cancels the direct gain and leaves boost times harmonic: channel 2 expects
        // 2 · 0.8 = 1.6, channel 6 expects 4 · 0.46 = 1.84.
        EXPECT_NEAR(out[last + size_t(k)] / w, std::pow(2.0, n) * harmonics[k], 5e-3) << "channel " << k;
    }
}

// Sends seven type messages that must each be refused and then checks that the starting type is
// still in force and still sounds. "hoa3d" would fit 16 channels, so "hoa3d vbap" can fail only
// for its extra word.
TEST_F(PanningHostTest, BinauralOnSixteenSpeakersIsRefusedAndTheBoxKeepsRendering)
{
    std::vector<float> input(kFrames, 0.0f);
    // The early frame is enough here: energy is summed over the whole output with the room model
    // left on, and no exact sample is compared.
    input[100] = 1.0f;
    std::string const in = writeWav("impulse.wav", 1, input);
    Result const r = script({"/panning/type binaural", "/panning/type hoa2d", "/panning/type nfchoa3d 4",
                             "/panning/type foo", "/panning/type 3",
                             "/panning/type hoa3d vbap", "/panning/type", ":seconds 0.2", "/dump"},
                            {"@speakers", "16"}, {"--in", in, "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_TRUE(contains(r.out, "The \"binaural\" panning type requires 2 output channels.")) << r.out;
    EXPECT_TRUE(contains(r.out, "Invalid number of outputs. Should be in the form (2N+1) for \"hoa2d\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "invalid panning type : \"foo\"")) << r.out;
    EXPECT_TRUE(contains(r.out, "/panning/type takes one panning type name")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 16: /panning/type \"vbap\"")) << r.out;
    int channels = 0;
    std::vector<float> const out = readWav("out.wav", channels);
    double energy = 0.0;
    for (float s : out)
    {
        ASSERT_TRUE(std::isfinite(s));
        energy += double(s) * s;
    }
    EXPECT_GT(energy, 1e-3);
}

// Treats the dump as a saved preset: the printed state of one box is sent line by line to a second
// one, which must accept it without an error and report the same type and normalisation.
TEST_F(PanningHostTest, StateSentToAFreshBoxSwitchesIt)
{
    Result const first = script({"/panning/type hoa3d", "/norm N3D", "/dump"}, {"@speakers", "9"});
    ASSERT_EQ(first.status, 0) << first.err << first.out;
    std::vector<std::string> state;
    // The state outlet of a box with 9 loudspeakers; cutting this prefix off turns a printed line
    // back into a message.
    std::string const prefix = "outlet 9: ";
    for (std::string const& line : lines(first.out))
        if (line.rfind(prefix, 0) == 0)
        {
            // The printed booleans read back as symbols: as numbers they are the box's booleans.
            std::string message = line.substr(prefix.size());
            // Rewrites a trailing word, so a line ending in " true" ends in " 1". The size check
            // comes first because the subtraction is unsigned and would wrap around on a message
            // shorter than the word.
            for (auto const& [word, number] : {std::pair<std::string, std::string>{" false", " 0"}, {" true", " 1"}})
                if (message.size() > word.size() && message.compare(message.size() - word.size(), word.size(), word) == 0)
                    message.replace(message.size() - word.size(), word.size(), number);
            state.push_back(message);
        }
    // The box's creation report (its latency) comes out of the same outlet before the dump.
    auto const dump = std::find_if(state.begin(), state.end(),
                                   [](std::string const& m) { return m.rfind("/panning/type", 0) == 0; });
    state.erase(state.begin(), dump);
    ASSERT_FALSE(state.empty()) << first.out;
    // The type has to lead the dump, because the lines are replayed in order and a value such as
    // the normalisation must meet the panner it belongs to.
    EXPECT_EQ(state[0], "/panning/type \"hoa3d\"");
    // Gives the replayed messages blocks to run in before the state is asked for.
    state.push_back(":tick 2");
    state.push_back("/dump");
    std::vector<float> silence(4800, 0.0f);
    std::string const in = writeWav("silence.wav", 1, silence);
    Result const second = script(state, {"@speakers", "9"}, {"--in", in, "--out", path("out.wav")});
    ASSERT_EQ(second.status, 0) << second.err << second.out;
    EXPECT_FALSE(contains(second.out, "error")) << second.out;
    EXPECT_TRUE(contains(second.out, "outlet 9: /panning/type \"hoa3d\"")) << second.out;
    EXPECT_TRUE(contains(second.out, "outlet 9: /norm \"N3D\"")) << second.out;
}

// Changes type three times while audio runs in threaded mode. The result is checked for finite
// samples, the absence of errors and the last type sent; no sample value is compared with an
// expected level.
TEST_F(PanningHostTest, ThreadedSwitchLandsBetweenBlocks)
{
    std::vector<float> input(kFrames, 0.0f);
    input[kImpulseFrame] = 1.0f;
    std::string const in = writeWav("impulse.wav", 1, input);
    // Nine loudspeakers suit both types, so neither switch can be refused for its channel count.
    Result const r = script({":tick 5", "/panning/type hoa3d", "/source/1/aed 0 90 1", ":tick 10",
                             "/panning/type aep3d", ":tick 10", "/panning/type hoa3d", ":tick 100", ":sync", "/dump"},
                            {"@speakers", "9"}, {"--threaded", "--in", in, "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    EXPECT_FALSE(contains(r.out, "error")) << r.out;
    EXPECT_TRUE(contains(r.out, "outlet 9: /panning/type \"hoa3d\"")) << r.out;
    int channels = 0;
    std::vector<float> const out = readWav("out.wav", channels);
    ASSERT_EQ(channels, 9);
    for (float s : out)
        ASSERT_TRUE(std::isfinite(s));
}

// Feeds each ambisonic type unsuitable normalisations and extreme positions under continuous
// noise. A NaN or infinity that got into a filter's or ramp's memory would show in the output,
// which must stay finite to the end.
TEST_F(PanningHostTest, HostileNormalisationsAndPositionsLeaveTheBoxWorking)
{
    for (std::string const type : {"hoa3d", "hoa2d", "nfchoa3d", "nfchoa2d", "aep3d", "aep2d"})
    {
        bool const planar = type.find("2d") != std::string::npos;
        std::vector<std::string> script_{"/panning/type " + type};
        // Valid and invalid names are mixed on purpose: "N3D" must be refused by the 2D types,
        // "N2D" by the 3D types and "bogus" by both. The ticks after each one make the box render
        // with the outcome before the next arrives.
        for (char const* norm : {"Unnormalized", "SN3D", "SN2D", "N3D", "N2D", "FuMa", "MaxN", "bogus"})
        {
            script_.push_back(std::string("/norm ") + norm);
            script_.push_back(":tick 2");
        }
        // Covers the origin, where the direction is undefined, NaN and infinities, 1e30, which
        // fits a float but whose square does not, 1e300, beyond the float range itself, and a
        // point 0.1 mm away, where 1/d² reaches 1e8. The list ends on an ordinary position.
        for (char const* position : {"0 0 0", "nan 0 0", "inf 0 0", "inf 0 inf", "-inf inf nan", "0 1e30 0",
                                     "1e30 1e30 1e30", "1e300 -1e300 1e300", "0 0.0001 0", "0.1 0 0"})
        {
            script_.push_back(std::string("/source/1/xyz ") + position);
            script_.push_back(":tick 2");
        }
        script_.push_back("/source/1/aed 0 0 0");
        script_.push_back("/source/1/aed 10 0 1e30");
        script_.push_back(":tick 20");
        script_.push_back("/dump");
        script_.push_back(":tick 1");
        std::vector<float> noise(9600);
        // The fixed seed makes the noise the same for each type and each run, so a failure can be
        // repeated.
        unsigned int seed = 7;
        for (float& s : noise)
        {
            seed = seed * 1664525u + 1013904223u;
            // The upper 24 bits of the state, 0 to 16777215, are centred on zero and scaled to
            // -0.5 up to just below 0.5. Unsigned overflow in the step before is well defined and
            // simply wraps.
            s = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.5f;
        }
        std::string const in = writeWav("noise.wav", 1, noise);
        // Order 3 in 2D (2·3 + 1) and order 2 in 3D (3²).
        int const speakers = planar ? 7 : 9;
        Result const r = script(script_, {"@speakers", std::to_string(speakers)}, {"--in", in, "--out", path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(contains(r.out, "bug ")) << r.out;
        EXPECT_TRUE(contains(r.out, std::string("invalid normalization for ") + (planar ? "2D" : "3D") + " HOA : \"" +
                                        (planar ? "N3D" : "N2D") + "\""))
            << type << r.out;
        EXPECT_TRUE(contains(r.out, "invalid normalization : \"bogus\"")) << type << r.out;
        EXPECT_TRUE(contains(r.out, "/internals 8")) << type << r.out; // the dump still answers
        EXPECT_TRUE(contains(r.out, "/panning/type \"" + type + "\"")) << type << r.out;
        int channels = 0;
        std::vector<float> const out = readWav("out.wav", channels);
        ASSERT_EQ(channels, speakers);
        for (float s : out)
            ASSERT_TRUE(std::isfinite(s)) << type;
    }
}

// A source in front, the room model silenced: for each type, an impulse with the listener facing
// the front, then "/reference/yaw 90" and the same impulse again. The types that keep the scene
// in the room turn their loudspeakers with the sources: the second response is the first. The
// others turn the scene: a source in front is then at the listener's left. One maxhost run per
// loudspeaker count, the types in turn (a type switch puts the listener back at the front).
struct TurnCase
{
    char const* type;
    int speakers;
    // True when a turned listener turns the scene, false when the scene stays in the room and the
    // two responses must match.
    bool turns;
    char const* layout; // sent before the type ("" for the box's default ring)
};

// Azimuth, elevation and distance triples: four loudspeakers at ear height, two raised by 40
// degrees and two lowered by 30, all at 2 m. It serves the 3D types and "lbap".
constexpr char const* kDome = "/speakers/aed 0 0 2 90 0 2 180 0 2 -90 0 2 45 40 2 -135 40 2 0 -30 2 180 -30 2";
// Eight loudspeakers, 45 degrees apart, at 2 m.
constexpr char const* kRing = "/speakers/aed 0 0 2 45 0 2 90 0 2 135 0 2 180 0 2 -135 0 2 -90 0 2 -45 0 2";

// Rows that share a loudspeaker count and layout run in the same maxhost session, in table order.
// A new type needs a count it accepts, since a refused switch prints an error and fails its whole
// group.
TurnCase const kTurnCases[] = {
    {"vbap", 8, false, kRing},   {"vbip", 8, false, kRing},      {"vbap2d", 8, false, kRing},
    {"vbip2d", 8, false, kRing}, {"vbap3d", 8, false, kDome},    {"vbip3d", 8, false, kDome},
    {"dualbandvbp", 8, false, kRing}, {"angular", 8, false, kRing}, {"dbap2d", 8, false, kRing},
    {"dbap3d", 8, false, kDome}, {"spcap", 8, false, kRing},     {"knn", 8, false, kRing},
    {"lbap", 8, false, kDome},   {"subwoofers", 8, false, kRing}, {"aep2d", 8, false, kRing},
    {"aep3d", 8, false, kDome},  {"surround", 4, false, ""},
    {"panr", 6, false, ""},      {"bformat", 4, true, ""},       {"hoa2d", 5, true, ""},
    {"nfchoa2d", 5, true, ""},   {"hoa3d", 16, true, ""},        {"nfchoa3d", 16, true, ""},
    {"binaural", 2, true, ""},   {"nearfieldbinaural", 2, true, ""}, {"sphericalheadmodel", 2, true, ""},
    {"snowmanmodel", 2, true, ""}, {"xy", 2, true, ""},          {"ms", 2, true, ""},
    {"ab", 2, true, ""},         {"stereopan", 2, true, ""},
};

// Equals 14400 frames at 48 kHz and must match the two 0.15 s waits scripted per type; otherwise
// messages and impulses drift apart from one type to the next.
constexpr double kTurnSlot = 0.3;     // seconds per type
// The impulses fall on frames 4800 and 12000 of a slot and the yaw message on frame 7200, so the
// first response is over before the turn and the turn has 100 ms to settle before the second.
constexpr double kTurnImpulse = 0.1;  // the first impulse into its slot; the second 0.15 s later
// Windows open 100 frames ahead of their impulse, so they span frames 4700 to 7100 and 11900 to
// 14300 of the slot. A longer window would run into the yaw message and into the next type's slot.
constexpr int kTurnWindow = 2400;     // frames of each response (the snowman's torso echo: 26 ms)

TEST_F(PanningHostTest, TurnedListenerTurnsTheSceneOrKeepsItInTheRoom)
{
    // One run per loudspeaker count and layout.
    std::vector<std::pair<int, char const*>> groups;
    // Layouts are compared as pointers, here and when the cases are picked. Both places use the
    // same rule, so each row lands in exactly one group.
    for (TurnCase const& c : kTurnCases)
        if (std::find(groups.begin(), groups.end(), std::pair<int, char const*>{c.speakers, c.layout}) == groups.end())
            groups.emplace_back(c.speakers, c.layout);
    for (auto const& [speakers, layout] : groups)
    {
        std::vector<TurnCase> cases;
        for (TurnCase const& c : kTurnCases)
            if (c.speakers == speakers && c.layout == layout)
                cases.push_back(c);
        int const slot = int(kTurnSlot * 48000.0);
        std::vector<float> input(size_t(slot) * cases.size(), 0.0f);
        // Silences the room model, leaving the panner's own response to compare.
        std::vector<std::string> lines{"/room/filter/mute true"};
        if (*layout != '\0')
            lines.push_back(layout);
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            int const first = int(k) * slot + int(kTurnImpulse * 48000.0);
            // For the second type in a group the impulses are at frames 19200 and 26400.
            input[size_t(first)] = input[size_t(first + 7200)] = 1.0f;
            lines.push_back(std::string("/panning/type ") + cases[k].type);
            lines.push_back("/source/1/aed 0 0 2");
            lines.push_back(":seconds 0.15");
            lines.push_back("/reference/yaw 90");
            lines.push_back(":seconds 0.15");
        }
        std::string const in = writeWav("impulses.wav", 1, input);
        Result const r = script(lines, {"@speakers", std::to_string(speakers)}, {"--in", in, "--out", path("out.wav")});
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        EXPECT_FALSE(contains(r.out, "error")) << r.out;
        int channels = 0;
        std::vector<float> const out = readWav("out.wav", channels);
        ASSERT_EQ(channels, speakers);
        // The windows below index the output without further checks, so a short render has to stop
        // the test here.
        ASSERT_GE(out.size(), input.size() * size_t(speakers));
        for (std::size_t k = 0; k < cases.size(); ++k)
        {
            TurnCase const& c = cases[k];
            // A multiple of the loudspeaker count, so that i modulo that count is the channel
            // within the window.
            std::size_t const first = (k * size_t(slot) + size_t(kTurnImpulse * 48000.0) - 100) * size_t(speakers);
            std::size_t const second = first + 7200 * size_t(speakers);
            double difference = 0.0, level = 0.0;
            std::vector<double> before(static_cast<size_t>(speakers)), after(static_cast<size_t>(speakers));
            for (std::size_t i = 0; i < size_t(kTurnWindow) * size_t(speakers); ++i)
            {
                difference = std::max(difference, double(std::fabs(out[first + i] - out[second + i])));
                level = std::max(level, double(std::fabs(out[first + i])));
                before[i % size_t(speakers)] += double(out[first + i]);
                // With two loudspeakers this sums squares, the energy of each ear; otherwise it is
                // a signed sum, because the ambisonic checks below need the polarity.
                after[i % size_t(speakers)] += double(out[second + i]) * (c.speakers == 2 ? out[second + i] : 1.0f);
            }
            EXPECT_GT(level, 1e-4) << c.type; // "subwoofers": its low-passed share
            if (!c.turns)
            {
                // Relative to the peak, so quiet types are held to the same precision as loud
                // ones.
                EXPECT_LE(difference, 1e-6 * level) << c.type << ": the scene stays in the room";
                continue;
            }
            EXPECT_GT(difference, 0.1 * level) << c.type << ": the scene turns";
            std::string const type = c.type;
            if (c.speakers == 2 && type != "ms")
            {
                EXPECT_GT(after[0], 2.0 * after[1]) << type << ": heard at the left (energy of the ears)";
            }
            if (type == "hoa3d" || type == "nfchoa3d")
            {
                // ACN 1 is the front axis and ACN 3 the right axis. A source that gave +1 on
                // channel 1 should give about -1 on channel 3 after the turn; half of that is
                // required.
                EXPECT_LT(after[3], -0.5 * std::fabs(before[1])) << type << ": negative ACN 3 (the left)";
            }
            if (type == "bformat")
            {
                // The same check in this format's channel order, where x is channel 1 and y
                // channel 2.
                EXPECT_LT(after[1], -0.5 * std::fabs(before[2])) << type << ": X (right) negative";
            }
        }
    }
    // "laap" keeps its line along the x axis: a turn that would take it off is refused (the
    // line is laid out in "dbap2d", which takes any layout, as the box's vector-base panners
    // refuse it and "laap" their ring).
    std::vector<float> input(14400, 0.0f);
    // The timing of one slot above: impulses 7200 frames apart with the yaw message between them.
    input[4800] = input[12000] = 1.0f;
    std::string const in = writeWav("impulses.wav", 1, input);
    Result const r = script({"/room/filter/mute true", "/panning/type dbap2d",
                             "/speakers/xyz -3 4 0 -2 4 0 -1 4 0 0 4 0 1 4 0 2 4 0 3 4 0 4 4 0",
                             "/panning/type laap", "/source/1/aed 0 0 2", ":seconds 0.15", "/reference/yaw 10",
                             ":seconds 0.15"},
                            {"@speakers", "8"}, {"--in", in, "--out", path("out.wav")});
    ASSERT_EQ(r.status, 0) << r.err << r.out;
    // The refusal must name the message and the rule it breaks.
    EXPECT_TRUE(contains(r.out, "error occurred when processing \"/reference/yaw 10\". Reason: the speaker array "
                                "must be linear, along the x-axis."))
        << r.out;
    int channels = 0;
    std::vector<float> const out = readWav("out.wav", channels);
    ASSERT_EQ(channels, 8);
    ASSERT_GE(out.size(), size_t(14400) * 8);
    double level = 0.0;
    for (std::size_t i = 4700 * 8; i < 7100 * 8; ++i)
    {
        // Exact equality, with no tolerance: a refused turn must leave the gains untouched, so the
        // second impulse repeats the first bit for bit.
        EXPECT_EQ(out[i], out[i + 7200 * 8]) << "laap, sample " << i;
        level = std::max(level, double(std::fabs(out[i])));
    }
    // Without this, two silent windows would also count as equal.
    EXPECT_GT(level, 1e-3);
}

} // namespace
} // namespace zorvoverbtest
