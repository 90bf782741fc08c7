/*
 * Checks how the panner's OSC receiver turns messages into setter calls, refusals and console
 * posts, and how it reports its state and documentation. Most tests send a message through run(),
 * which processes it as a bundle and returns whether it was handled together with what was posted.
 * Where the calls themselves matter the target is a SpyPan, which logs each setter as a line of
 * text; where gains, geometry or files matter it is a real panner from make(). The state tests
 * read the bundle back as addresses or text lines, and the round trip feeds the state of one
 * panner into a fresh one. The export tests write real files in a temporary home.
 */
#include "pan/VortaPanOsc.h"

#include "common/ZspExceptions.h"
#include "files/ZspFileTestSupport.h"
#include "geometry/ZspQuaternion.h"
#include "osc/ZspOscInterfaceTestSupport.h"
#include "pan/VortaAmplitudePanning.h"
#include "pan/VortaPan.h"
#include "pan/VortaPanTestSupport_test.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <functional>
#include <limits>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

namespace
{

using Vorta::Pan;
using Type = Pan::Type;
using zsp::Immediateness;
using zsp::OscMessage;
using zsp::Point3;
using zsp::Point3Array;
using Strings = std::vector<std::string>;

// ---- messages ----

struct F64
{
    // Wrapping the number gives it an overload of its own, so a case can ask explicitly for a
    // 64-bit OSC argument. A plain double goes through OscMessage::Add instead.
    double value;
};

// One overload for each argument type, so that the C++ type written in a test decides the OSC
// type: 1 goes in as an integer and true as a boolean, which the receiver treats differently.
void addArgument(OscMessage& m, int v) { m.Add(v); }
void addArgument(OscMessage& m, long long v) { m.Add(v); }
void addArgument(OscMessage& m, float v) { m.Add(v); }
void addArgument(OscMessage& m, double v) { m.Add(v); }
void addArgument(OscMessage& m, F64 v) { m.AddArgument(zsp::OscArgument::FromFloat64(v.value)); }
void addArgument(OscMessage& m, bool v) { m.Add(v); }
// Without this overload a string literal would convert silently to bool and the message would
// carry true instead of the text.
void addArgument(OscMessage& m, char const* v) { m.Add(v); }

// The arguments are taken by value, so a string literal arrives as a char const* and finds its
// overload. The fold over the comma operator runs from left to right and keeps the order of the
// arguments. With no arguments the message has just its address, as the export test uses it.
template <typename... Args> OscMessage M(char const* address, Args... args)
{
    OscMessage m{zsp::OscAddressPattern(address)};
    (addArgument(m, args), ...);
    return m;
}

// For coordinate lists, where the number of values varies and all of them are 32-bit floats.
OscMessage list(char const* address, std::vector<float> const& values)
{
    OscMessage m{zsp::OscAddressPattern(address)};
    for (float v : values)
        m.Add(v);
    return m;
}

// Shortens the call logs to one letter: "divergence 2 1 I" was an immediate change, "source 1 R" a
// ramped one.
std::string immediateness(Immediateness const& i) { return zsp::IsRamped(i) ? "R" : "I"; }

template <typename... Args> std::string join(Args const&... args)
{
    std::ostringstream s;
    char const* separator = "";
    ((s << separator << args, separator = " "), ...);
    return s.str();
}

// ---- a panner that records what the receiver asks of it ----

class SpyPan : public Pan
{
public:
    SpyPan(unsigned int inputs, unsigned int outputs, Type type) : Pan(inputs, outputs, type) {}

    // No audio is needed in these tests; the override gives the class a body for Process and
    // leaves the outputs silent.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const&) override { Mute(outputs); }

    // One line per call, in the order of the calls. The tests compare the whole list, so an extra,
    // missing or reordered call fails.
    Strings calls;
    // These fields are the answers of the getters overridden below. A test sets them before it
    // sends a message, to stand for a panner with or without the feature.
    bool omniSpread = true;
    bool divergenceSupport = true;
    bool exportResult = false;
    // With the order at 0, the message "/order 0" matches and is accepted, while "/order 3" is
    // refused as a change of order.
    unsigned int hoaOrder = 0;
    zsp::SphericalHarmonic::Norm norm = zsp::SphericalHarmonic::Norm::SN3D;

    // Like most setters here it only records and does not call the base, so the panner keeps its
    // old value. A test that reads a setting back therefore needs a real panner.
    void SetInterpolationTime(Milliseconds const& t) override { calls.push_back(join("interpolationTime", t.count())); }
    void SetInterpolationMode(zsp::Delay::InterpolationMode const& m) override
    {
        // Enumerations are logged by number, so an expected "interpolationMode 2" depends on the
        // order of the enumerators.
        calls.push_back(join("interpolationMode", static_cast<int>(m)));
    }
    bool SupportsOmniSpread() const override { return omniSpread; }
    void SetSpreadMode(Vorta::Spread::Mode const& m) override
    {
        calls.push_back(join("spreadMode", static_cast<int>(m)));
    }
    void SetOmniSpreadFactor(unsigned int s, double f, Immediateness const& i) override
    {
        // The source index is logged as the setter gets it, from 0: "/source/2/spread" with 50
        // appears as "omniSpread 1 50 R".
        calls.push_back(join("omniSpread", s, f, immediateness(i)));
    }
    void SetSpreadLaw(Vorta::Spread::Law const& l, Immediateness const& i) override
    {
        calls.push_back(join("spreadLaw", static_cast<int>(l), immediateness(i)));
    }
    void SetStereoPanLawType(Vorta::PanningLaw::Type const& l) override
    {
        calls.push_back(join("panLaw", static_cast<int>(l)));
    }
    bool SupportsDivergence() const override { return divergenceSupport; }
    void SetDivergence(unsigned int s, bool on, Immediateness const& i) override
    {
        calls.push_back(join("divergence", s, on, immediateness(i)));
    }
    void SetRadiusForDivergence(unsigned int s, double r, Immediateness const& i) override
    {
        calls.push_back(join("divergenceRadius", s, r, immediateness(i)));
    }
    zsp::SphericalHarmonic::Norm GetEncodingNormalization() const override { return norm; }
    void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& n) override
    {
        // The normalization is kept as well as recorded, since the getter above answers from the
        // same field and the state reports it.
        norm = n;
        calls.push_back(join("normalization", static_cast<int>(n)));
    }
    void UseHighPassFiltersForNFC(bool use) override { calls.push_back(join("nfcHighpass", use)); }
    unsigned int GetHoaOrder() const override { return hoaOrder; }
    bool LoadHrtfFromFile(zsp::File const& file) override
    {
        calls.push_back(join("loadHrtf", file.GetFileName().GetStdString()));
        // Reports a failed load on purpose: the tests expect "/hrtf" to count as handled all the
        // same.
        return false;
    }
    void SetItdAdaptation(double p) override { calls.push_back(join("itdScaling", p)); }
    void SetListenerHeadRadius(double v) override { calls.push_back(join("headRadius", v)); }
    void SetListenerTorsoRadius(double v) override { calls.push_back(join("torsoRadius", v)); }
    void SetListenerNeckHeight(double v) override { calls.push_back(join("neckHeight", v)); }
    void SetTorsoReflectionCoefficient(double v) override { calls.push_back(join("torsoReflection", v)); }
    void SetItdType(Vorta::InterauralTimeDifference::Type const& t) override
    {
        calls.push_back(join("itdType", static_cast<int>(t)));
    }
    void SetItdLatencyMode(Vorta::InterauralTimeDifference::LatencyMode const& m) override
    {
        calls.push_back(join("itdLatency", static_cast<int>(m)));
    }
    void SetFilterCrossFadeTime(Milliseconds const& t) override { calls.push_back(join("crossfadeTime", t.count())); }
    void SetCrossFadeType(zsp::Crossfade::Type const& t) override
    {
        calls.push_back(join("crossfadeType", static_cast<int>(t)));
    }
    void SetNumNeighborsForKnn(unsigned int s, unsigned int n) override { calls.push_back(join("neighbors", s, n)); }
    void InsertPhantomZenith(bool b) override { calls.push_back(join("phantomZenith", b)); }
    void InsertPhantomNadir(bool b) override { calls.push_back(join("phantomNadir", b)); }
    void SetTriangulationMode(zsp::String const& m) override
    {
        calls.push_back(join("triangulation", m.GetStdString()));
    }
    bool ExportTripletsAsMatlabScript(zsp::File const& file, zsp::Overwrite const&) override
    {
        calls.push_back(join("export", file.GetFileName().GetStdString()));
        // The result decides whether "/export/triplets" counts as handled. It is false unless a
        // test changes it, so the dispatch table expects a refusal although the call was made.
        return exportResult;
    }
    void SetCrossoverFrequency(double hz) override { calls.push_back(join("crossover", hz)); }

    // Hides the base's overloads by name otherwise.
    using Pan::SetEncodingNormalization;
    using Pan::SetItdLatencyMode;
    using Pan::SetItdType;

protected:
    // The two hooks below are reached from the base class once it has processed a position, so
    // they show which updates the panner really makes. Moving a source to where it already stands
    // logs nothing, while muting one logs an update of that source.
    void updateSourcePosition(unsigned int index, Point3 const&, Immediateness const& i) override
    {
        calls.push_back(join("source", index, immediateness(i)));
    }
    void updateSpeakerPositions(Point3Array const&, Immediateness const& i) override
    {
        calls.push_back(join("speakers", immediateness(i)));
    }
};

// Runs the message as the processor framework does: the result, and what the panner posted.
struct Outcome
{
    bool handled = false;
    // Each post is a pair of the kind of notification and its text.
    std::vector<zsp::testing::ConsoleRecorder::Post_t> posts;
};

Outcome run(Pan& pan, OscMessage const& message)
{
    // The log capture and the recorder have to exist before the message is processed, or the posts
    // would be missed. The message is wrapped in a bundle because that is the entry point that
    // reports a refusal as a post.
    zsp::testing::ConsoleLogCapture const log;
    zsp::testing::ConsoleRecorder recorder(pan);
    zsp::OscBundle bundle;
    bundle.Add(message);
    Outcome outcome;
    outcome.handled = pan.ProcessMessageOrBundle(bundle, zsp::MessageFlag::kNotify);
    // Copied out, because the recorder ends with this function.
    outcome.posts = recorder.posts;
    return outcome;
}

// Reads every element as a message, so it fits a flattened state and not a bundle with bundles
// inside.
Strings addresses(zsp::OscBundle const& bundle)
{
    Strings out;
    for (zsp::OscBundle::Element const& element : bundle)
        out.push_back(element.GetMessage()->GetPattern().ToString().GetStdString());
    return out;
}

// One line per message, the address followed by its arguments, for example "/source/number 3".
// Strings appear in quotes.
Strings texts(zsp::OscBundle const& bundle)
{
    Strings out;
    for (zsp::String const& line : bundle.ToStringArray())
        out.push_back(line.GetStdString());
    return out;
}

// Pan::Create hands back a bare pointer that the caller owns; the unique_ptr takes it over at
// once.
std::unique_ptr<Pan> make(unsigned int inputs, unsigned int outputs, Type type,
                          Pan::SubType subType = Pan::SubType::Direct)
{
    return std::unique_ptr<Pan>(Pan::Create(inputs, outputs, type, subType));
}

Strings times(unsigned int count, std::function<std::string(unsigned int)> const& call)
{
    Strings out;
    for (unsigned int i = 0; i < count; ++i)
        out.push_back(call(i));
    return out;
}

// ---- dispatch ----

TEST(VortaPanOsc, DispatchCallsTheSettersWithTheirArgumentForms)
{
    // Expands a pattern into one line for each of the 4 sources of the panner under test:
    // "neighbors # 3" becomes "neighbors 0 3" up to "neighbors 3 3". The text must contain a '#',
    // because replacing at a position that was not found throws.
    auto const all = [](std::string const& what) {
        return times(4, [&what](unsigned int i) {
            std::string text = what;
            text.replace(text.find('#'), 1, std::to_string(i));
            return text;
        });
    };
    struct Case
    {
        OscMessage message;
        bool handled;
        Strings calls;
    };
    float const nan = std::numeric_limits<float>::quiet_NaN();
    // Every case assumes 4 sources, 6 loudspeakers and sources that start at (0, 1, 0). That start
    // explains the "/sources/xyz" case: its points are (1,0,0), (0,1,0), (-1,0,0) and (0,1,0), so
    // the second and fourth source do not move and only indices 0 and 2 are updated.
    std::vector<Case> const cases = {
        // all sources; booleans are T, F or an integer that is true only for 1
        {M("/divergence", 1), true, all("divergence # 1 I")},
        {M("/divergence", 2), true, all("divergence # 0 I")},
        {M("/divergence", -1), true, all("divergence # 0 I")},
        {M("/divergence", true), true, all("divergence # 1 I")},
        {M("/divergence", 1.0f), false, {}},
        {M("/divergence/radius", 2.5f), true, all("divergenceRadius # 2.5 I")},
        // unsigned counts from integers and whole reals only, exactly one argument
        {M("/neighbors", 3.0f), true, all("neighbors # 3")},
        {M("/neighbors", F64{3.0}), true, all("neighbors # 3")},
        {M("/neighbors", 3LL), true, all("neighbors # 3")},
        {M("/neighbors", 2.5f), false, {}},
        {M("/neighbors", -1), false, {}},
        {M("/neighbors", 3, 4), false, {}},
        {M("/spread", 30), true, all("omniSpread # 30 R")},
        {M("/spread/omni", 30.0f), true, all("omniSpread # 30 R")},
        {M("/spread/mode", "xyz"), true, {"spreadMode 1"}},
        {M("/spread/mode", "\"Omni\""), true, {"spreadMode 0"}},
        {M("/spread/law", "pulkki"), true, {"spreadLaw 1 I"}},
        // fixed counts
        {M("/source/number", 4), true, {}},
        {M("/source/number", 4.5f), false, {}},
        {M("/speaker/number", 6.0f), true, {}},
        // HRTF: not a string
        {M("/hrtf", 1), false, {}},
        // the remaining top-level addresses
        {M("/itd/type", "woodworth"), true, {"itdType 1"}},
        {M("/itd/latencymode", "nolatency"), true, {"itdLatency 1"}},
        {M("/itd/scaling", 50), true, {"itdScaling 50"}},
        {M("/crossfade/duration", 20), true, {"crossfadeTime 20"}},
        {M("/crossfade/type", "linear"), true, {"crossfadeType 0"}},
        {M("/interpolation/time", 40), true, {"interpolationTime 40"}},
        {M("/ramp/time", 40), true, {"interpolationTime 40"}},
        {M("/interpolation/mode", "lagrange3"), true, {"interpolationMode 2"}},
        {M("/norm", "N3D"), true, {"normalization 3"}},
        {M("/nfc/highpass", true), true, {"nfcHighpass 1"}},
        {M("/order", 0), true, {}},
        {M("/dimension", 2), true, {}},
        {M("/phantom/zenith", true), true, {"phantomZenith 1"}},
        {M("/phantom/nadir", 0), true, {"phantomNadir 0"}},
        {M("/triangulation/mode", "legacy"), true, {"triangulation legacy"}},
        {M("/crossover", 500), true, {"crossover 500"}},
        {M("/panlaw", "root -4.5dB"), true, {"panLaw 4"}},
        // one source, 1-based, wildcards address every source they match
        {M("/source/2/mute", true), true, {"source 1 R"}},
        {M("/source/2/spread", 50), true, {"omniSpread 1 50 R"}},
        {M("/source/2/spread/omni", 50), true, {"omniSpread 1 50 R"}},
        {M("/source/3/divergence", 1), true, {"divergence 2 1 I"}},
        {M("/source/3/divergence/radius", 2), true, {"divergenceRadius 2 2 I"}},
        {M("/source/4/neighbors", 2), true, {"neighbors 3 2"}},
        {M("/source/1/color", 1, 0, 0, 1), true, {}},
        {M("/source/1/radius", 2), true, {}},
        {M("/source/*/mute", true), true, all("source # R")},
        {M("/source/[2-3]/xyz", 1, 0, 0), true, {"source 1 R", "source 2 R"}},
        {M("/source/{1,4}/aed", 90, 0, 1), true, {"source 0 R", "source 3 R"}},
        {M("/source/1/xyz", 0, 1, 0), true, {}}, // already there: no update
        {list("/sources/xyz", {1, 0, 0, 0, 1, 0, -1, 0, 0, 0, 1, 0}), true, {"source 0 R", "source 2 R"}},
        // loudspeakers
        {list("/speakers/aed", {0, 0, 1, 60, 0, 1, 120, 0, 1, 180, 0, 1, -120, 0, 1, -60, 0, 1}), true, {"speakers I"}},
        {M("/speaker/2/aed", 30, 0, 2), true, {"speakers I"}},
        {M("/speaker/7/aed", 30, 0, 2), false, {}},
        // listener and reference: speakers re-localised, then every source
        {M("/listener/xyz", 1, 0, 0), true, {"speakers R", "source 0 R", "source 1 R", "source 2 R", "source 3 R"}},
        {M("/reference/xyz", 1, 0, 0), true, {"speakers R", "source 0 R", "source 1 R", "source 2 R", "source 3 R"}},
        {M("/listener/head/radius", 9), true, {"headRadius 9"}},
        {M("/listener/neck/height", 5), true, {"neckHeight 5"}},
        {M("/listener/torso/radius", 17), true, {"torsoRadius 17"}},
        {M("/listener/torso/reflection", 0.25f), true, {"torsoReflection 0.25"}},
        // taken by several entries
        {M("/{interpolation,ramp}/time", 40), true, {"interpolationTime 40", "interpolationTime 40"}},
        {M("/{spread,triangulation}/mode", "directional"), true, {"spreadMode 1", "triangulation directional"}},
        // the export counts only when the panner wrote the file
        {M("/export/triplets", "t.m"), false, {"export t.m"}},
        {M("/export/triplets", 1), false, {}},
        // the processor's own vocabulary comes first
        {M("/dsp/mute", 0), true, {}},
        // nothing else
        {M("/nearfield/filters", true), false, {}},
        {M("/spread", nan), false, {}},
        {M("/listener/yaw", nan), false, {}},
        {M("/unknown", 1), false, {}},
    };
    for (Case const& c : cases)
    {
        // A new panner for each case, so that neither logged calls nor moved positions carry over
        // to the next one.
        SpyPan pan(4, 6, Type::Vbap);
        Outcome const outcome = run(pan, c.message);
        std::string const what = c.message.ToString().GetStdString();
        EXPECT_EQ(outcome.handled, c.handled) << what;
        // Checked for refused messages too: a refusal normally leaves the log empty, and the
        // export is the case where the call is made first and its result refuses the message.
        EXPECT_EQ(pan.calls, c.calls) << what;
        if (c.handled)
            EXPECT_TRUE(outcome.posts.empty()) << what;
        else
        {
            // One error naming the message, then why it was refused.
            ASSERT_EQ(outcome.posts.size(), 1u) << what;
            // The assertion on the size has to stop the test before this line, since the first
            // post is read here.
            EXPECT_EQ(outcome.posts[0].first, static_cast<int>(zsp::MaxConsoleNotifier::Notification::kError)) << what;
            // Searching backwards from position 0 finds the text only at the very start, so this
            // tests a prefix. The reason that follows is left open here; the next test compares it
            // in full.
            EXPECT_EQ(outcome.posts[0].second.rfind("when processing \"" + what + "\". Reason: ", 0), 0u)
                << outcome.posts[0].second;
        }
    }
}

// "/hrtf" and "/load" reach the loaders of the types that render from HRTF sets, taken whatever
// the load gives; "/load" that no HRTF panner takes may be a WFS set.
TEST(VortaPanOsc, SetLoadsReachTheTypesThatTakeThem)
{
    for (Type const type : {Type::Binaural, Type::NearfieldBinaural})
    {
        // Both addresses go to the same panner, which is why the log is cleared before each
        // message.
        SpyPan pan(2, 2, type);
        for (char const* address : {"/hrtf", "/load"})
        {
            pan.calls.clear();
            EXPECT_TRUE(run(pan, M(address, "set.sofa")).handled) << address;
            EXPECT_EQ(pan.calls, Strings{"loadHrtf set.sofa"}) << address;
        }
    }
    // No HRTF loader takes the file for this type, yet "/load" is handled without a post, unlike
    // the Vbap panner in the error table, which answers that it does not support it.
    SpyPan wfs(2, 8, Type::Wfs);
    Outcome const outcome = run(wfs, M("/load", "set.sdif"));
    EXPECT_TRUE(outcome.handled);
    EXPECT_TRUE(outcome.posts.empty());
}

TEST(VortaPanOsc, ErrorsReachTheCallerWithTheirTexts)
{
    constexpr int error = zsp::MaxConsoleNotifier::Notification::kError;
    constexpr int warning = zsp::MaxConsoleNotifier::Notification::kWarning;
    // Returns a factory, so that each case builds its panner only when it runs. The capture must
    // be by value: the parameters are gone by the time the factory is called.
    auto const spy = [](unsigned int inputs, unsigned int outputs, Type type) {
        return [=] { return std::unique_ptr<Pan>(new SpyPan(inputs, outputs, type)); };
    };
    // The switch has to be cleared before the panner is handed over as a plain Pan, which does not
    // show the field.
    auto const withoutSpread = [] {
        auto pan = std::make_unique<SpyPan>(3, 2, Type::Binaural);
        pan->omniSpread = false;
        return std::unique_ptr<Pan>(std::move(pan));
    };
    struct Case
    {
        std::function<std::unique_ptr<Pan>()> makePanner;
        OscMessage message;
        int kind;
        // The text after "Reason: ", compared word for word below.
        std::string reason;
    };
    // Two of the numbers are chosen with care. 4294967302 is 2^32 + 6: cut down to 32 bits it
    // would be 6, the real number of loudspeakers, and would be accepted, so it shows that large
    // values saturate. The quaternion (0, 0, 1e-5, 0) is not zero but has a length of 0.00001,
    // under the limit of 0.0001.
    std::vector<Case> const cases = {
        {spy(4, 6, Type::Vbap), M("/source/number", 5), error, "cannot dynamically change /source/number"},
        // "/speaker/number" is not tried when the address is "/source/number"
        {spy(4, 6, Type::Vbap), M("/{source,speaker}/number", 6), error, "cannot dynamically change /source/number"},
        {spy(4, 6, Type::Vbap), M("/speaker/number", 8), error, "cannot dynamically change /speaker/number"},
        {spy(4, 6, Type::Vbap), M("/speaker/number", 4294967302LL), error, "cannot dynamically change /speaker/number"},
        {spy(4, 6, Type::Vbap), M("/order", 3), error, "cannot dynamically change /order"},
        {[] { return make(1, 8, Type::Vbap3D); }, M("/dimension", 2), error, "cannot dynamically change /dimension"},
        {spy(4, 6, Type::Vbap), list("/speakers/aed", {0, 0, 1, 60, 0, 1, 120, 0, 1, 180, 0, 1, -120, 0, 1}), error,
         "invalid number of coordinates in list. Expected 6 positions but received 5 in list."},
        {spy(1, 6, Type::Vbap), list("/sources/xyz", {0, 1, 0, 1, 0, 0}), error,
         "invalid number of coordinates in list. Expected 1 position but received 2 in list."},
        {spy(1, 6, Type::Vbap), list("/speakers/abc", {0, 1, 0}), error, "invalid coordinate format: \"abc\""},
        {spy(1, 6, Type::Vbap), list("/sources/xyz", {0, 1}), error, "invalid number of coordinates in list"},
        {spy(1, 6, Type::Vbap), M("/panlaw", "sin -3dB"), error, "invalid law : \"sin -3dB\""},
        {spy(1, 6, Type::Vbap), M("/crossfade/type", "steep"), error, "invalid type : \"steep\""},
        {spy(1, 6, Type::Vbap), M("/interpolation/mode", "cubic"), error, "invalid interpolation mode : \"cubic\""},
        {spy(1, 6, Type::Vbap), M("/spread/mode", "spread"), error, "invalid spread mode : \"spread\""},
        {spy(1, 6, Type::Vbap), M("/spread/law", "wide"), error, "invalid spread law : \"wide\""},
        {spy(1, 6, Type::Vbap), M("/norm", "N5D"), error, "invalid normalization : \"N5D\""},
        {spy(1, 5, Type::Hoa2D), M("/norm", "N3D"), error, "invalid normalization for 2D HOA : \"N3D\""},
        {spy(8, 6, Type::Vbap), M("/source/9/xyz", 0, 1, 0), error, "invalid source index \"9\" ?"},
        {spy(8, 6, Type::Vbap), M("/source/0/xyz", 0, 1, 0), error, "invalid source index \"0\" ?"},
        {spy(0, 6, Type::Vbap), M("/source/*/xyz", 0, 1, 0), error, "there is no source"},
        {spy(2, 6, Type::Vbap), M("/source/1/aperture", 10), warning, "panner does not support aperture"},
        {spy(2, 6, Type::Vbap), M("/source/1/orientation", 0, 0, 0, 1), warning, "panner does not support orientation"},
        // a type that renders from no HRTF set (nor, for "/load", a WFS set) says so
        {spy(2, 6, Type::Vbap), M("/hrtf", "set.sofa"), warning, "panner does not support hrtf"},
        {spy(2, 6, Type::Vbap), M("/load", "set.sofa"), warning, "panner does not support load"},
        {spy(2, 2, Type::SphericalHeadModel), M("/hrtf", "set.sofa"), warning, "panner does not support hrtf"},
        {spy(2, 8, Type::Wfs), M("/hrtf", "set.sdif"), warning, "panner does not support hrtf"},
        // a setting of a source refused for the argument that does not fit
        {spy(2, 6, Type::Vbap), M("/source/1/orientation", 0, 0, 1), error,
         "wrong number of arguments (3 given), expects [quaternion]"},
        {spy(2, 6, Type::Vbap), M("/source/1/orientation", "nan", 0, 0, 1), error,
         "not a number: \"nan\" (expects [quaternion])"},
        {spy(2, 6, Type::Vbap), M("/source/1/mute", "yes"), error,
         "not a boolean (true, false, 1 or 0): \"yes\" (expects [boolean])"},
        {spy(2, 6, Type::Vbap), M("/source/1/color", 1, 0, 0), error,
         "wrong number of arguments (3 given), expects [number][number][number][number]"},
        {spy(2, 6, Type::Vbap), M("/source/1/divergence/radius", "far"), error, "not a number: \"far\" (expects [number])"},
        // a listener orientation without length names none
        {spy(2, 6, Type::Vbap), M("/listener/orientation", 0, 0, 0, 0), error,
         "a quaternion shorter than 0.0001 names no orientation"},
        {spy(2, 6, Type::Vbap), M("/reference/orientation", 0, 0, 1e-5, 0), error,
         "a quaternion shorter than 0.0001 names no orientation"},
        // what is no entry goes to the coordinate parser
        {spy(2, 6, Type::Vbap), M("/speaker/1/gain", 1), error, "invalid coordinate format: \"gain\""},
        {spy(2, 6, Type::Vbap), M("/listener/head/radius", "9"), error, "invalid coordinate message"},
        {spy(2, 6, Type::Vbap), M("/reference/head/radius", 9), error, "invalid coordinate message"},
        {spy(2, 6, Type::Vbap), M("/reference/ypr", 90, 0, 0), error, "invalid coordinate format: \"ypr\""},
        {withoutSpread, M("/spread/omni", 10), warning, "panner does not support spread"},
        {[] {
             std::unique_ptr<Pan> pan = make(1, 4, Type::Vbap2D);
             pan->SetLoudspeakerPositions(PanTest::ring({0, 90, 180, -90}), Immediateness::Immediate);
             return pan;
         },
         M("/speaker/2/aed", 0, 0, 1), error, "invalid loudspeaker setup: speaker #1 and #2 are almost coincident"},
    };
    for (Case const& c : cases)
    {
        std::unique_ptr<Pan> const pan = c.makePanner();
        std::string const what = c.message.ToString().GetStdString();
        Outcome const outcome = run(*pan, c.message);
        EXPECT_FALSE(outcome.handled) << what;
        std::string const report = "when processing \"" + what + "\". Reason: " + c.reason;
        // Comparing the whole list also proves that there was exactly one post. The kind separates
        // a value that is refused (error) from a feature the panner does not have (warning).
        EXPECT_EQ(outcome.posts, (std::vector<zsp::testing::ConsoleRecorder::Post_t>{{c.kind, report}})) << what;
    }
}

// The receiver's own refusals are noted with their kind, never thrown (a thrown exception
// allocates its text on the audio thread), and a refusal ends the dispatch.
TEST(VortaPanOsc, OwnRefusalsAreNotedWithTheirKind)
{
    // One panner is used to the end of this test, and the messages go straight to ProcessMessage
    // instead of through a bundle, so the noted refusal can be read from the panner itself.
    SpyPan pan(2, 6, Type::Vbap);
    EXPECT_FALSE(pan.ProcessMessage(M("/order", 2), zsp::MessageFlag::kNotify));
    EXPECT_EQ(pan.GetNotedRefusalReason(), "cannot dynamically change /order");
    EXPECT_EQ(pan.GetNotedRefusalKind(), zsp::MaxConsoleNotifier::Notification::kError);
    EXPECT_FALSE(pan.ProcessMessage(M("/source/2/aperture", 1), zsp::MessageFlag::kNotify));
    EXPECT_EQ(pan.GetNotedRefusalReason(), "panner does not support aperture");
    EXPECT_EQ(pan.GetNotedRefusalKind(), zsp::MaxConsoleNotifier::Notification::kWarning);
    // The next message's run clears it.
    EXPECT_TRUE(pan.ProcessMessage(M("/source/2/aed", 10, 0, 1), zsp::MessageFlag::kNotify));
    // The refusal of "/source/2/aperture" was still noted before the last message, so an empty
    // reason shows that a successful run clears it.
    EXPECT_TRUE(pan.GetNotedRefusalReason().empty());
}

TEST(VortaPanOsc, SourcesListReturnsBeforeTheLaterSteps)
{
    // The listener family would take the same message, but is never offered it.
    SpyPan pan(1, 2, Type::Binaural);
    // The pattern matches "/sources/xyz" as well as "/listener/xyz", and three values suit both:
    // one position for the single source, or one listener position.
    Outcome const outcome = run(pan, list("/{sources,listener}/xyz", {1, 1, 0}));
    EXPECT_TRUE(outcome.handled);
    EXPECT_EQ(pan.calls, Strings{"source 0 R"});
    EXPECT_EQ(pan.GetSourcePositions()[0], Point3(1, 1, 0));
    // The listener is still at the origin, which shows that the sources list ended the dispatch.
    EXPECT_EQ(pan.GetListenerPosition(), Point3(0, 0, 0));

    // Without the early return, a message both lists take.
    pan.calls.clear();
    EXPECT_TRUE(run(pan, list("/{listener,reference}/xyz", {0, 2, 0})).handled);
    // Each of the two entries re-localises the one source, hence two equal lines. No "speakers R"
    // comes before them, as it does in the dispatch table, because a binaural panner has no
    // loudspeaker layout.
    EXPECT_EQ(pan.calls, (Strings{"source 0 R", "source 0 R"}));
}

TEST(VortaPanOsc, AllSourceEntriesAreTakenWithoutSources)
{
    SpyPan pan(0, 2, Type::Vbap);
    for (OscMessage const& m : {M("/divergence", 1), M("/divergence/radius", 2), M("/neighbors", 2), M("/spread", 10)})
    {
        Outcome const outcome = run(pan, m);
        EXPECT_TRUE(outcome.handled) << m.ToString().GetStdString();
        EXPECT_TRUE(outcome.posts.empty()) << m.ToString().GetStdString();
    }
    EXPECT_TRUE(pan.calls.empty());
}

TEST(VortaPanOsc, FixedOutputTypesAcceptAnyLayoutMessageWithoutEffect)
{
    for (Type type : {Type::Binaural, Type::StereoPan, Type::Hoa3D})
    {
        SpyPan pan(1, 9, type);
        // A copy, so that the comparison at the end is with the layout as it was before the
        // messages.
        Point3Array const before = pan.GetSpeakersPositions(Pan::Positioning::Absolute);
        // A panner with a layout of 9 loudspeakers would refuse each of these: 2 positions for 9
        // outputs, loudspeaker 12 of 9, and a count of 8.
        for (OscMessage const& m :
             {list("/speakers/aed", {0, 0, 1, 90, 0, 1}), M("/speaker/12/aed", 30, 0, 1), M("/speaker/number", 8)})
        {
            Outcome const outcome = run(pan, m);
            EXPECT_TRUE(outcome.handled) << m.ToString().GetStdString();
            EXPECT_TRUE(outcome.posts.empty());
        }
        EXPECT_TRUE(pan.calls.empty());
        for (unsigned int j = 0; j < 9; ++j)
            EXPECT_EQ(pan.GetSpeakersPositions(Pan::Positioning::Absolute)[j], before[j]);
    }
}

// ---- the families on real panners ----

TEST(VortaPanOsc, MuteDropsAndRestoresTheGains)
{
    std::unique_ptr<Pan> const pan = make(2, 4, Type::Angular);
    // The cast to a reference throws when the panner is of another class, so the test fails here
    // and not later on wrong gains.
    auto& amplitude = dynamic_cast<Vorta::AmplitudePanning&>(*pan);
    ASSERT_TRUE(run(*pan, M("/source/2/aed", 45, 0, 1)).handled);
    std::vector<double> const first = PanTest::row(amplitude, 0);
    std::vector<double> const second = PanTest::row(amplitude, 1);
    // Makes sure the source has audible gains to begin with; otherwise the zeros expected after
    // muting would prove nothing.
    ASSERT_GT(PanTest::energy(second), 0.5);

    ASSERT_TRUE(run(*pan, M("/source/2/mute", true)).handled);
    EXPECT_TRUE(pan->IsSourceMuted(1));
    PanTest::expectGains(PanTest::row(amplitude, 1), {0, 0, 0, 0}, 0.0, "muted");
    // The tolerance of 0 demands that muting one source leaves the gains of the other exactly as
    // they were.
    PanTest::expectGains(PanTest::row(amplitude, 0), first, 0.0, "other source");

    // Any integer but 1 counts as false, so the 5 takes the mute off again.
    ASSERT_TRUE(run(*pan, M("/source/2/mute", 5)).handled); // only 1 is true
    EXPECT_FALSE(pan->IsSourceMuted(1));
    // The gains are compared with a small tolerance here, in contrast to the exact checks while
    // the source was muted.
    PanTest::expectGains(PanTest::row(amplitude, 1), second, 1e-12, "restored");
}

TEST(VortaPanOsc, ListenerOrientationFromAnglesAndQuaternions)
{
    // A yaw of 90 degrees about z: (0, 0, sin 45°, cos 45°), up to the sign of the quaternion; the
    // orientation is kept as the 32-bit floats the state reports (within 1e-7 of what was set).
    auto const expectOrientation = [](Pan const& pan, zsp::Quaternion const& q, std::string const& what) {
        zsp::Quaternion const& o = pan.GetListenerOrientation();
        // A quaternion and its negative describe the same rotation. When the dot product of the
        // two is negative they lie on opposite sides, and the expected one is flipped before the
        // components are compared.
        double const sign = (o.w * q.w + o.x * q.x + o.y * q.y + o.z * q.z) < 0.0 ? -1.0 : 1.0;
        EXPECT_NEAR(o.x, sign * q.x, 1e-7) << what;
        EXPECT_NEAR(o.y, sign * q.y, 1e-7) << what;
        EXPECT_NEAR(o.z, sign * q.z, 1e-7) << what;
        EXPECT_NEAR(o.w, sign * q.w, 1e-7) << what;
        // Its floats, normalised, give it back exactly: the state sent back turns the listener so.
        zsp::Quaternion const floats(float(o.x), float(o.y), float(o.z), float(o.w));
        // This comparison is exact. The state sends the orientation as 32-bit floats, so a stored
        // value that did not survive the conversion and the normalisation would drift when the
        // state is sent back.
        EXPECT_EQ(floats.Normalized(), o) << what;
    };
    // The sine and the cosine of 45 degrees, half of the yaw of 90, are both the square root of
    // one half.
    double const h = std::sqrt(0.5);
    zsp::Quaternion const yaw90(0.0, 0.0, h, h);
    // Turning the reference gives the same listener orientation as turning the listener. Each
    // address gets a fresh panner, so the second one cannot pass on the result of the first.
    for (char const* address : {"/listener/yaw", "/reference/yaw"})
    {
        std::unique_ptr<Pan> const pan = make(1, 4, Type::Angular);
        ASSERT_TRUE(run(*pan, M(address, 90)).handled);
        expectOrientation(*pan, yaw90, address);
    }
    {
        std::unique_ptr<Pan> const pan = make(1, 4, Type::Angular);
        ASSERT_TRUE(run(*pan, M("/listener/ypr", 90, 0, 0)).handled);
        expectOrientation(*pan, yaw90, "ypr");
        // A pitch keeps the yaw: Rz(90°)·Ry(30°) = (−sin15°·sin45°, sin15°·cos45°, cos15°·sin45°, cos15°·cos45°).
        ASSERT_TRUE(run(*pan, M("/listener/pitch", 30)).handled);
        // Quaternions hold half angles, so the pitch of 30 degrees enters as 15.
        double const s = std::sin(15.0 * PanTest::kDeg);
        double const c = std::cos(15.0 * PanTest::kDeg);
        expectOrientation(*pan, zsp::Quaternion(-s * h, s * h, c * h, c * h), "pitch after yaw");
    }
    {
        std::unique_ptr<Pan> const pan = make(1, 4, Type::Angular);
        // The quaternion (0, 0, 2, 2) has a length of about 2.83; divided by it, both components
        // become about 0.707, the same yaw of 90 degrees.
        ASSERT_TRUE(run(*pan, M("/listener/orientation", 0, 0, 2, 2)).handled); // normalised by the panner
        expectOrientation(*pan, yaw90, "quaternion");
    }
}

TEST(VortaPanOsc, ListenerPositionRelocatesSources)
{
    std::unique_ptr<Pan> const pan = make(1, 4, Type::Angular);
    ASSERT_TRUE(run(*pan, M("/source/1/xyz", 1, 1, 0)).handled);
    ASSERT_TRUE(run(*pan, M("/listener/xyz", 1, 0, 0)).handled);
    EXPECT_EQ(pan->GetListenerPosition(), Point3(1, 0, 0));
    // The local position is the source as seen from the listener: (1, 1, 0) minus (1, 0, 0) is (0,
    // 1, 0). The listener is not turned here, so the difference is the whole result.
    EXPECT_EQ(pan->GetLocalSourcePositions()[0], Point3(0, 1, 0));
}

TEST(VortaPanOsc, SpeakerMessagesMoveOneLoudspeaker)
{
    std::unique_ptr<Pan> const pan = make(1, 4, Type::Vbap2D);
    Point3Array const before = pan->GetSpeakersPositions(Pan::Positioning::Absolute);
    // The address counts from 1, so this moves the entry at index 2 of the layout.
    ASSERT_TRUE(run(*pan, M("/speaker/3/xyz", 0, -2, 0)).handled);
    Point3Array const& after = pan->GetSpeakersPositions(Pan::Positioning::Absolute);
    EXPECT_EQ(after[2], Point3(0, -2, 0));
    for (unsigned int j : {0u, 1u, 3u})
        EXPECT_EQ(after[j], before[j]);

    // A refused move changes nothing.
    Point3Array const kept = after;
    // Puts loudspeaker 1 exactly on loudspeaker 2. Two loudspeakers in one place make an invalid
    // layout, so the panner has to refuse the move and keep all four positions.
    EXPECT_FALSE(run(*pan, M("/speaker/1/xyz", kept[1].x, kept[1].y, kept[1].z)).handled);
    for (unsigned int j = 0; j < 4; ++j)
        EXPECT_EQ(pan->GetSpeakersPositions(Pan::Positioning::Absolute)[j], kept[j]);

    std::unique_ptr<Pan> const stereo = make(1, 2, Type::Vbap);
    // There are only two loudspeakers, so the number 3 is out of range and the message is refused.
    EXPECT_FALSE(run(*stereo, M("/speaker/3/aed", 0, 0, 1)).handled);
}

TEST(VortaPanOsc, DimensionAndOrderOfRealPanners)
{
    // The dimension is a fixed property that a message can confirm but not change; 2 is right for
    // the planar panner and 3 for the spatial one. The whole real 3.0 counts as an integer. The
    // temporary panner lives until the end of the statement, long enough for the call.
    EXPECT_TRUE(run(*make(1, 4, Type::Vbap2D), M("/dimension", 2)).handled);
    EXPECT_TRUE(run(*make(1, 8, Type::Vbap3D), M("/dimension", 3.0f)).handled);
    EXPECT_TRUE(run(*make(1, 4, Type::Vbap), M("/order", 0)).handled);
}

TEST(VortaPanOsc, SpreadReachesTheGainsOfAmplitudePanners)
{
    std::unique_ptr<Pan> const pan = make(3, 6, Type::Vbap);
    // An address without a source index sets all three sources, which the loop then checks on the
    // panner itself.
    ASSERT_TRUE(run(*pan, M("/spread", 30)).handled);
    for (unsigned int i = 0; i < 3; ++i)
        EXPECT_EQ(pan->GetOmniSpreadFactor(i), 30.0);
    ASSERT_TRUE(run(*pan, M("/spread/law", "pulkki")).handled);
    // The text "pulkki" selects the law whose enumerator is Legacy; the round trip below uses the
    // text "legacy" for a law as well.
    EXPECT_EQ(pan->GetSpreadLaw(), Vorta::Spread::Law::Legacy);
    ASSERT_TRUE(run(*pan, M("/source/2/divergence", true)).handled);
    EXPECT_TRUE(pan->GetDivergence(1));
    // The address named source 2 only, so index 0 must still be off.
    EXPECT_FALSE(pan->GetDivergence(0));

    // Silently accepted at 0 by a panner without spread.
    std::unique_ptr<Pan> const diffuse = make(2, 4, Type::Vbap, Pan::SubType::Diffuse);
    // A spread of 0 asks for nothing the panner cannot do, so it passes. A positive spread on a
    // panner without support is refused with a warning, as the error table shows for 10.
    Outcome const outcome = run(*diffuse, M("/spread", 0));
    EXPECT_TRUE(outcome.handled);
    EXPECT_TRUE(outcome.posts.empty());
}

// ---- state ----

TEST(VortaPanOsc, StateOfAVectorBasePanner)
{
    std::unique_ptr<Pan> const pan = make(3, 4, Type::Vbap);
    ASSERT_TRUE(run(*pan, M("/source/2/aed", 90, 0, 2)).handled);
    ASSERT_TRUE(run(*pan, M("/source/3/mute", true)).handled);
    zsp::OscBundle const state = pan->GetOscReceiver().GetCurrentStateAsOscBundle();
    // The order counts as much as the addresses. The positions of all sources come before the
    // first mute, whereas divergence and its radius alternate source by source.
    Strings const expected = {"/source/number",        "/source/1/aed",
                              "/source/2/aed",         "/source/3/aed",
                              "/source/1/mute",        "/source/2/mute",
                              "/source/3/mute",        "/spread/mode",
                              "/spread/law",           "/source/1/spread/omni",
                              "/source/2/spread/omni", "/source/3/spread/omni",
                              "/source/1/divergence",  "/source/1/divergence/radius",
                              "/source/2/divergence",  "/source/2/divergence/radius",
                              "/source/3/divergence",  "/source/3/divergence/radius",
                              "/speaker/number",       "/speakers/aed",
                              "/phantom/zenith",       "/phantom/nadir",
                              "/triangulation/mode",   "/ramp/time"};
    EXPECT_EQ(addresses(state), expected);
    Strings const lines = texts(state);
    // The lines below are read by index, so the test has to stop here if there are fewer of them.
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[0], "/source/number 3");
    // Source 1 was never moved, so this is the starting position: straight ahead at distance 1. As
    // a point it is the (0, 1, 0) the dispatch table relies on.
    EXPECT_EQ(lines[1], "/source/1/aed 0 0 1");
    EXPECT_EQ(lines[2], "/source/2/aed 90 0 2");
    EXPECT_EQ(lines[4], "/source/1/mute false");
    EXPECT_EQ(lines[6], "/source/3/mute true");
    EXPECT_EQ(lines[7], "/spread/mode \"omni\"");
    EXPECT_EQ(lines[8], "/spread/law \"default\"");
    EXPECT_EQ(lines[13], "/source/1/divergence/radius 1");
    EXPECT_EQ(lines[18], "/speaker/number 4");
    EXPECT_EQ(lines[22], "/triangulation/mode \"delaunay\"");
    // No message set the ramp time, so 30 is the value a new panner starts with.
    EXPECT_EQ(lines[23], "/ramp/time 30");
}

TEST(VortaPanOsc, StateEntriesByType)
{
    Strings const sources = {"/source/number", "/source/1/aed", "/source/1/mute"};
    // Every expected list begins with the entries of the one source, which the table then need not
    // repeat.
    auto const with = [&sources](Strings const& rest) {
        Strings all = sources;
        all.insert(all.end(), rest.begin(), rest.end());
        return all;
    };
    Strings const binaural = {"/itd/type",           "/itd/scaling",         "/itd/latencymode",
                              "/interpolation/time", "/interpolation/mode",  "/crossfade/duration",
                              "/crossfade/type",     "/listener/orientation"};
    // Places the common binaural entries between two type-specific parts: "/hrtf" comes before
    // them, the head and torso sizes after them. The head is taken by value because it is extended
    // in place.
    auto const binauralWith = [&](Strings head, Strings const& tail) {
        head.insert(head.end(), binaural.begin(), binaural.end());
        head.insert(head.end(), tail.begin(), tail.end());
        return with(head);
    };
    struct Case
    {
        Type type;
        unsigned int outputs;
        Strings expected;
    };
    // The table also shows what is absent: StereoAB has no pan law, and StereoAB, DualBandVbp and
    // Wfs have no ramp time.
    std::vector<Case> const cases = {
        {Type::Binaural, 2, binauralWith({"/hrtf"}, {})},
        {Type::SphericalHeadModel, 2, binauralWith({}, {"/listener/head/radius"})},
        {Type::SnowmanModel, 2,
         binauralWith({}, {"/listener/head/radius", "/listener/neck/height", "/listener/torso/radius",
                           "/listener/torso/reflection"})},
        {Type::StereoPan, 2, with({"/panlaw", "/speaker/number", "/ramp/time"})},
        {Type::StereoAB, 2, with({"/speaker/number"})},
        {Type::Hoa3D, 16, with({"/norm", "/nfc/highpass", "/dimension", "/order", "/ramp/time"})},
        {Type::Knn, 5, with({"/source/1/neighbors", "/speaker/number", "/speakers/aed", "/ramp/time"})},
        {Type::DualBandVbp, 5,
         with({"/speaker/number", "/speakers/aed", "/phantom/zenith", "/phantom/nadir", "/triangulation/mode",
               "/crossover"})},
        {Type::Wfs, 8, with({"/speaker/number", "/speakers/aed"})},
    };
    for (Case const& c : cases)
    {
        SpyPan pan(1, c.outputs, c.type);
        // Spread and divergence depend on the panner and not on its type, so they are switched off
        // to leave only the entries that follow from the type.
        pan.omniSpread = false;
        pan.divergenceSupport = false;
        pan.hoaOrder = 3;
        EXPECT_EQ(addresses(pan.GetOscReceiver().GetCurrentStateAsOscBundle()), c.expected)
            << Pan::GetTypeName(c.type).GetStdString();
    }

    // Looks for the address followed by a space, so that a longer address with the same beginning
    // does not match. An entry that is missing gives an empty string, and the comparison then
    // fails with the expected line in the message.
    auto const lineOf = [](Pan const& pan, std::string const& address) {
        for (std::string const& line : texts(pan.GetOscReceiver().GetCurrentStateAsOscBundle()))
            if (line.rfind(address + " ", 0) == 0)
                return line;
        return std::string();
    };
    SpyPan const stereo(1, 2, Type::StereoPan);
    EXPECT_EQ(lineOf(stereo, "/panlaw"), "/panlaw \"sin/cos -3 db\"");
    EXPECT_EQ(lineOf(stereo, "/speaker/number"), "/speaker/number 2");
    // Order 3 goes with 16 outputs, since a full sphere needs (3 + 1) squared channels. The 2D
    // panner below has 2 * 3 + 1 = 7.
    SpyPan hoa3d(1, 16, Type::Hoa3D);
    hoa3d.hoaOrder = 3;
    EXPECT_EQ(lineOf(hoa3d, "/dimension"), "/dimension 3");
    EXPECT_EQ(lineOf(hoa3d, "/order"), "/order 3");
    EXPECT_EQ(lineOf(hoa3d, "/norm"), "/norm \"SN3D\"");
    SpyPan const hoa2d(1, 7, Type::Hoa2D);
    EXPECT_EQ(lineOf(hoa2d, "/dimension"), "/dimension 2");
    SpyPan const binauralPan(1, 2, Type::Binaural);
    EXPECT_EQ(lineOf(binauralPan, "/listener/orientation"), "/listener/orientation 0 0 0 1");
    EXPECT_EQ(lineOf(binauralPan, "/itd/type"), "/itd/type \"measurement\"");
}

// The state of one panner, sent to a fresh panner of the same type, is taken entry by entry and
// leaves the fresh panner in the same state.
void expectStateRoundTrip(std::function<std::unique_ptr<Pan>()> const& makePanner,
                          std::vector<OscMessage> const& changes, std::string const& what)
{
    // The changes make the state differ from that of a new panner; without them the comparison at
    // the end could succeed although nothing was restored. An assertion that fails in this helper
    // leaves only the helper, and the calling test goes on with its next panner.
    std::unique_ptr<Pan> const original = makePanner();
    for (OscMessage const& m : changes)
        ASSERT_TRUE(run(*original, m).handled) << what << ": " << m.ToString().GetStdString();
    // The whole state, the processor's "/dsp" part included, is sent; the panner's part is compared.
    zsp::OscBundle const state = original->GetCurrentStateAsOscBundle();
    zsp::OscBundle const panState = original->GetOscReceiver().GetCurrentStateAsOscBundle();
    // Guards against an empty comparison: two states with next to no entries would be equal as
    // well.
    ASSERT_GT(panState.Size(), 3u);

    // Comes from the same factory, so the counts, the dimension and the order match. The receiver
    // refuses these entries when they differ from its own panner.
    std::unique_ptr<Pan> const fresh = makePanner();
    zsp::testing::ConsoleLogCapture const log;
    // Has to be in place before the state is sent. An entry that is refused would show up as a
    // post, whose text is then printed.
    zsp::testing::ConsoleRecorder recorder(*fresh);
    EXPECT_TRUE(fresh->ProcessMessageOrBundle(state, zsp::MessageFlag::kNotify)) << what;
    EXPECT_TRUE(recorder.posts.empty()) << what << ": " << (recorder.posts.empty() ? "" : recorder.posts[0].second);
    // Compared as text, so both the order of the entries and their values have to agree.
    EXPECT_EQ(texts(fresh->GetOscReceiver().GetCurrentStateAsOscBundle()), texts(panState)) << what;
}

TEST(VortaPanOsc, StateSentBackRestoresThePanner)
{
    std::vector<OscMessage> const common = {M("/source/1/aed", 30, 10, 2), M("/source/2/mute", true)};
    // Adds the changes of one panner to a copy of the common ones, leaving the common list as it
    // is for the next call.
    auto const plus = [&common](std::vector<OscMessage> const& more) {
        std::vector<OscMessage> all = common;
        all.insert(all.end(), more.begin(), more.end());
        return all;
    };
    std::vector<OscMessage> const amplitude =
        plus({M("/spread", 20), M("/source/2/divergence", true), M("/source/1/divergence/radius", 2),
              M("/spread/law", "legacy"), M("/ramp/time", 50)});
    expectStateRoundTrip([] { return make(2, 4, Type::Angular); }, amplitude, "angular");
    expectStateRoundTrip([] { return make(2, 4, Type::Vbap2D); }, plus({M("/speaker/3/aed", 170, 0, 1)}), "vbap2d");
    expectStateRoundTrip(
        [] { return make(2, 8, Type::Vbap3D); },
        plus({M("/phantom/nadir", true), M("/triangulation/mode", "legacy"), M("/speaker/1/aed", 10, 20, 1)}),
        "vbap3d");
    expectStateRoundTrip([] { return make(2, 6, Type::Vbap); }, amplitude, "vbap");
    // Only the common changes are made, because this panner has neither spread nor divergence and
    // a positive spread would be refused.
    expectStateRoundTrip([] { return make(2, 4, Type::Vbap, Pan::SubType::Diffuse); }, common, "diffuse");
    expectStateRoundTrip([] { return make(2, 3, Type::Null); }, common, "null");
    // Without outputs the state holds "/speaker/number" but no "/speakers" message, since an empty
    // list would be refused when sent back.
    expectStateRoundTrip([] { return make(2, 0, Type::Null); }, common, "null without outputs");

    // Types whose panners live elsewhere: the vocabulary alone.
    for (Type type :
         {Type::Binaural, Type::SnowmanModel, Type::StereoPan, Type::Hoa2D, Type::Hoa3D, Type::Knn, Type::DualBandVbp})
        expectStateRoundTrip(
            [type] {
                // Most setters of the spy record without storing, so here the test shows that each
                // entry of the state is accepted, not that its value is restored. The 9 outputs
                // suit a 3D panner of order 2, as (2 + 1) squared is 9.
                auto pan = std::make_unique<SpyPan>(2, 9, type);
                pan->hoaOrder = 2;
                // The spy starts with SN3D. A 2D panner refuses a 3D normalization, as the error
                // table shows for N3D, so the state would not be taken back without a 2D one.
                if (type == Type::Hoa2D)
                    pan->norm = zsp::SphericalHarmonic::Norm::SN2D;
                return std::unique_ptr<Pan>(std::move(pan));
            },
            common, Pan::GetTypeName(type).GetStdString());
}

// ---- documentation ----

TEST(VortaPanOsc, DocumentationByType)
{
    auto const patterns = [](Pan const& pan) {
        Strings out;
        for (zsp::String const& p : pan.GetOscReceiver().GetOscDocumentation(false).GetAllPatterns())
            out.push_back(p.GetStdString());
        return out;
    };
    auto const has = [](Strings const& list, std::string const& pattern) {
        return std::find(list.begin(), list.end(), pattern) != list.end();
    };
    struct Case
    {
        std::function<std::unique_ptr<Pan>()> makePanner;
        Strings present;
        // Addresses that must not be documented for this panner. The receiver picks its entries by
        // type, so a condition that is too wide shows up here.
        Strings absent;
    };
    auto const spy = [](Type type, unsigned int outputs) {
        return [=] { return std::unique_ptr<Pan>(new SpyPan(1, outputs, type)); };
    };
    // The first and the third case have the same type and differ only in the subtype: the Diffuse
    // panner documents the layout and the export but no spread and no divergence.
    std::vector<Case> const cases = {
        {[] { return make(1, 6, Type::Vbap); },
         {"/panning/type", "/source/[index]/mute", "/source/[index]/xyz", "/speakers/aed", "/spread/mode",
          "/source/[index]/spread/omni", "/source/[index]/divergence", "/ramp/time", "/export/triplets",
          "/phantom/zenith", "/triangulation/mode"},
         {"/hrtf", "/itd/type", "/norm"}},
        {[] { return make(1, 4, Type::Vbap2D); }, {"/speakers/aed", "/ramp/time"}, {"/export/triplets"}},
        {[] { return make(1, 4, Type::Vbap, Pan::SubType::Diffuse); },
         {"/speakers/aed", "/export/triplets"},
         {"/spread/mode", "/source/[index]/divergence"}},
        {spy(Type::Binaural, 2),
         {"/hrtf", "/itd/scaling", "/itd/type", "/listener/orientation", "/listener/ypr", "/crossfade/type"},
         {"/speakers/aed", "/export/triplets", "/listener/head/radius", "/ramp/time"}},
        {spy(Type::SnowmanModel, 2),
         {"/listener/head/radius", "/listener/torso/radius", "/listener/neck/height", "/listener/torso/reflection"},
         {"/hrtf"}},
        {spy(Type::Hoa3D, 9), {"/norm", "/order", "/dimension", "/ramp/time"}, {"/speakers/aed", "/hrtf"}},
        {spy(Type::DualBandVbp, 5), {"/export/triplets", "/phantom/nadir"}, {"/ramp/time"}},
    };
    for (Case const& c : cases)
    {
        std::unique_ptr<Pan> const pan = c.makePanner();
        Strings const list = patterns(*pan);
        for (std::string const& p : c.present)
            EXPECT_TRUE(has(list, p)) << pan->GetTypeAsString().GetStdString() << " lacks " << p;
        for (std::string const& p : c.absent)
            EXPECT_FALSE(has(list, p)) << pan->GetTypeAsString().GetStdString() << " has " << p;
        // The flag has no influence on the receiver's own documentation, so both calls must give
        // the same entries in the same order.
        zsp::OscDocumentation const a = pan->GetOscReceiver().GetOscDocumentation(true);
        zsp::OscDocumentation const b = pan->GetOscReceiver().GetOscDocumentation(false);
        // The sizes are compared first because the loop below runs over the entries of the first
        // documentation only and would not notice extra ones in the second.
        EXPECT_EQ(a.ToStringArray(false).Size(), b.ToStringArray(false).Size());
        for (unsigned long i = 0; i < a.GetNumEntries(); ++i)
            EXPECT_TRUE(a.GetEntry(i) == b.GetEntry(i));
    }

    // Descriptions with their possible values, and the titles.
    SpyPan const hoa(1, 9, Type::Hoa3D);
    zsp::OscDocumentation const doc = hoa.GetOscReceiver().GetOscDocumentation(false);
    ASSERT_GT(doc.GetNumEntries(), 1u);
    // The panning type is the first entry for every panner, so it can be read by index. Its title
    // stays short, while its description carries the list of types.
    EXPECT_EQ(doc.GetEntry(0).title.GetStdString(), "set panning type");
    EXPECT_EQ(doc.GetEntry(0).description.GetStdString(),
              "set panning type. Possible values: " + Pan::GetListOfAvailablePanType(", ").GetStdString());
    // Records that the entry was met. Without it the loop would pass when "/dimension" is not
    // documented at all.
    bool dimensionFound = false;
    for (unsigned long i = 0; i < doc.GetNumEntries(); ++i)
        if (doc.GetEntry(i).GetPattenAsString() == "/dimension")
        {
            dimensionFound = true;
            EXPECT_EQ(doc.GetEntry(i).ToString().GetStdString(),
                      "/dimension [int] : set HOA dimension. Possible values: 2, 3");
        }
    EXPECT_TRUE(dimensionFound);
}

// ---- export of the triplets ----

class VortaPanOscExport : public zsp::testing::TemporaryHomeTest
{
protected:
    // The place of the trash below the home directory on Linux desktops. The fixture's home is a
    // temporary one, so the user's own trash is not touched.
    std::filesystem::path trash() const { return m_home / ".local/share/Trash/files"; }
};

TEST_F(VortaPanOscExport, ExistingScriptsGoToTheTrash)
{
    std::unique_ptr<Pan> const pan = make(1, 4, Type::Vbap3D);
    // The file used when the message names none. It is created beforehand, so that the export
    // finds an older script in its way.
    std::filesystem::path const home = m_home / "vorta_triplets.m";
    WriteText(home, "old script");
    ASSERT_TRUE(run(*pan, M("/export/triplets")).handled);
    // The new script must start with its own header, which shows that the old text was replaced
    // and not added to.
    EXPECT_EQ(ReadText(home).rfind("%%\n% File vorta_triplets.m", 0), 0u) << ReadText(home);
    // The old script is moved aside with its content intact; it is neither overwritten nor
    // deleted.
    EXPECT_EQ(ReadText(trash() / "vorta_triplets.m"), "old script");

    std::filesystem::path const chosen = m_work / "layout.m";
    WriteText(chosen, "chosen before");
    ASSERT_TRUE(run(*pan, M("/export/triplets", chosen.string().c_str())).handled);
    // The matrix has 4 rows of 3 loudspeakers. That agrees with the geometry: a closed surface of
    // triangles over 4 points has 2 * 4 - 4 = 4 faces.
    EXPECT_NE(ReadText(chosen).find("triplets_m = zeros( 4, 3 );"), std::string::npos) << ReadText(chosen);
    EXPECT_EQ(ReadText(trash() / "layout.m"), "chosen before");

    // A planar panner knows no triplets: unhandled, nothing written.
    std::filesystem::path const untouched = m_work / "planar.m";
    // The file exists before the attempt, so the test can tell whether a refused export leaves it
    // alone.
    WriteText(untouched, "kept");
    EXPECT_FALSE(run(*make(1, 4, Type::Vbap2D), M("/export/triplets", untouched.string().c_str())).handled);
    EXPECT_EQ(ReadText(untouched), "kept");
    // Nothing reached the trash either, so the refusal comes before an existing file is moved out
    // of the way.
    EXPECT_FALSE(std::filesystem::exists(trash() / "planar.m"));
}

} // namespace
