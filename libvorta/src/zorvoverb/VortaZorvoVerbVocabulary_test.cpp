// The reverberator's whole documented vocabulary on the audio thread: for every panning type, each
// address its documentation lists (the engine's, with the "/dsp" and common entries, and its
// panners') is sent with valid values as a host sends it while audio runs (queued, prepared on
// the sending thread) and the blocks that run the messages neither allocate nor free; so do the
// blocks that install sets changing what the stages are made of. The list is
// read from the objects' documentation, so an address added there is sent here too: one this
// test cannot give valid values to fails it until it is taught them.
#include "memory/ZspAllocationCounter.h"

#include "zorvoverb/VortaZorvoVerb.h"
#include "zorvoverb/VortaZorvoVerbTestSupport_test.h"
#include "zorvoverb/VortaZorvoVerbSetLoads_test.h"
#include "zorvoverb/VortaZorvoVerbVocabulary_test.h"

#include "osc/ZspOscBundle.h"
#include "osc/ZspOscDocumentation.h"
#include "osc/ZspOscMessage.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace
{

using Vorta::Pan;
using Vorta::ZorvoVerb;

constexpr unsigned int kVocabularyBlock = 64;

// Block `block` of the input: on channel ch a square wave of period 2 * (5 + 3 * ch) samples, ±0.5.
void FillVocabularySquareWaves(zsp::AudioBuffer<float>& in, int block)
{
    for (unsigned int ch = 0; ch < in.GetNumChannels(); ++ch)
        for (unsigned int k = 0; k < kVocabularyBlock; ++k)
            in.GetChannel(ch)[k] = ((block * kVocabularyBlock + k) / (5 + 3 * ch)) % 2 == 0 ? 0.5f : -0.5f;
}

using ZorvoVerbTest::VocabularyCase;
using ZorvoVerbTest::VocabularyEntry;
using ZorvoVerbTest::VocabularyLayout;
using ZorvoVerbTest::VocabularyMessages;
using ZorvoVerbTest::VocabularyNumber;
using ZorvoVerbTest::VocabularyPanners;

// The documented addresses of the engine and its panners, without repetition.
zsp::OscDocumentation Vocabulary(ZorvoVerb const& engine)
{
    zsp::OscDocumentation all = engine.GetOscDocumentation(true);
    for (Pan const* panner : {engine.GetDirectPanner(), engine.GetEarlyPanner(), engine.GetDiffusePanner()})
        all.Add(panner->GetOscDocumentation(true));
    return all;
}

VocabularyPanners PannersOf(ZorvoVerb const& engine)
{
    VocabularyPanners panners;
    panners.planar = engine.GetDirectPanner()->Is2DPanner();
    panners.order = engine.GetDirectPanner()->GetHoaOrder();
    for (Pan const* p : {engine.GetEarlyPanner(), engine.GetDiffusePanner()})
    {
        panners.sameDimension = panners.sameDimension && p->Is2DPanner() == panners.planar;
        panners.sameOrder = panners.sameOrder && p->GetHoaOrder() == panners.order;
    }
    return panners;
}

// The errors and warnings the engine posts, kept in storage made beforehand: a post made on the
// audio thread allocates nothing here, as with the host's listener, which defers it.
class FixedConsole : public zsp::MaxConsoleNotifier::Listener
{
public:
    explicit FixedConsole(zsp::MaxConsoleNotifier& notifier_) : notifier(notifier_)
    {
        notifier.AddMaxConsoleListener(this);
    }
    ~FixedConsole() override { notifier.RemoveMaxConsoleListener(this); }
    FixedConsole(FixedConsole const&) = delete;
    FixedConsole& operator=(FixedConsole const&) = delete;

    void Post(zsp::MaxConsoleNotifier const&, zsp::MaxConsoleNotifier::Notification const& kind,
              zsp::String const& text) override
    {
        if (kind.kind != zsp::MaxConsoleNotifier::Notification::kError &&
            kind.kind != zsp::MaxConsoleNotifier::Notification::kWarning)
            return;
        if (count < texts.size())
        {
            kinds[count] = kind.kind;
            std::string_view const bytes = text.ToStringView();
            std::size_t const n = std::min(bytes.size(), texts[count].size() - 1);
            std::copy(bytes.begin(), bytes.begin() + static_cast<long>(n), texts[count].begin());
            texts[count][n] = '\0';
        }
        ++count;
    }

    std::size_t count = 0;
    std::array<std::array<char, 512>, 16> texts{};
    std::array<std::int32_t, 16> kinds{};

private:
    zsp::MaxConsoleNotifier& notifier;
};

std::unique_ptr<ZorvoVerb> MakeVocabularyEngine(VocabularyCase const& c)
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(48000.0, kVocabularyBlock, ZorvoVerbTest::kVocabularySources, c.speakers);
    // As a bundle, whose failures are reported. A line of loudspeakers is laid out in "dbap2d",
    // which takes any layout: the vector-base panners of a new box refuse it, "laap" their ring.
    std::string const via = c.tilt < 0 ? "/panning/type dbap2d" : "/panning/type vbap";
    for (std::string const& text : {via, VocabularyLayout(c, "aed", 1.0), "/panning/type " + std::string(c.type)})
    {
        zsp::OscBundle setup;
        setup.Add(zsp::OscMessage::CreateFromText(zsp::String(text)));
        engine->ProcessOsc(setup, 0, false);
    }
    return engine;
}

TEST(ZorvoVerbVocabularyTest, EveryDocumentedMessageAllocatesNothingOnTheAudioThreadForEveryPanningType)
{
    std::filesystem::path const folder =
        std::filesystem::temp_directory_path() / ("zorvoverb_vocabulary_" + std::to_string(::getpid()));
    std::filesystem::create_directories(folder);
    std::set<std::string> sent;
    int types = 0;
    for (VocabularyCase const& c : ZorvoVerbTest::VocabularyCases())
    {
        SCOPED_TRACE(std::string(c.type) + ", " + std::to_string(c.speakers) + " speakers, tilt " + VocabularyNumber(c.tilt));
        std::unique_ptr<ZorvoVerb> engine = MakeVocabularyEngine(c);
        FixedConsole problems(*engine);
        ASSERT_EQ(engine->GetPanningType(), Pan::getPanTypeMap().GetValueOrThrow(c.type, "", ZSP_HERE));
        VocabularyMessages const messages(c, PannersOf(*engine), folder.string(), false);
        zsp::OscDocumentation const vocabulary = Vocabulary(*engine);
        int block = 0;
        // One block of the messages (prepared as a host sends them while audio runs), counted.
        auto runCounted = [&](std::vector<std::string> const& texts, int round) {
            problems.count = 0;
            for (std::string const& text : texts)
                engine->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(text)), 0, true);
            zsp::AudioBuffer<float> in(engine->GetNumInputs(), kVocabularyBlock);
            zsp::AudioBuffer<float> out(engine->GetNumOutputs(), kVocabularyBlock);
            FillVocabularySquareWaves(in, block);
            ++block;
            if (std::getenv("ZSP_ALLOC_TRACE") != nullptr)
                std::fprintf(stderr, "@@ %s | %s\n", texts.front().c_str(), c.type);
            ZorvoVerbTest::BlockAllocations const counted = ZorvoVerbTest::PerformCounted(*engine, out, in);
            ZSP_EXPECT_NO_HEAP_USE(counted) << "round " << round << ": " << texts.front();
            engine->ReleaseInstalledChanges();
            for (std::size_t p = 0; p < problems.count; ++p)
                ADD_FAILURE() << texts.front() << ": "
                              << (p < problems.texts.size() ? problems.texts[p].data() : "(more)");
        };
        // One round per type, its values (on or off, which keyword, ...) changing with the type.
        ++types;
        {
            int const round = types;
            for (unsigned long i = 0; i < vocabulary.GetNumEntries(); ++i)
            {
                zsp::OscDocumentation::Entry const& documented = vocabulary.GetEntry(i);
                VocabularyEntry const entry{documented.pattern.ToString().GetStdString(),
                                            documented.types.GetStdString(), documented.description.GetStdString()};
                std::vector<std::string> texts;
                std::string reason;
                if (!messages.Of(entry, round, texts, reason))
                {
                    ADD_FAILURE() << "no valid values known for " << documented.ToString().GetStdString();
                    continue;
                }
                if (texts.empty())
                    continue;
                sent.insert(entry.pattern);
                runCounted(texts, round);
            }
            // Then the set loads that change what the stages are made of (kind, size, length).
            for (std::vector<std::string> const& texts : ZorvoVerbTest::SetLoadBlocks(c, folder.string()))
                runCounted(texts, round);
        }
    }
    std::filesystem::remove_all(folder);
    // The engine's own addresses, its panners' and the common ones were all among them.
    for (char const* address : {"/reverb/tr0", "/source/[index]/aed", "/speakers/xyz", "/dsp/mute", "/post/state",
                                "/hrtf", "/norm", "/phantom/zenith", "/listener/torso/radius", "/ramp/time"})
        EXPECT_EQ(sent.count(address), 1u) << address;
}

// The state's lines of these addresses, as "/dump" reports them.
std::string DumpedLines(ZorvoVerb const& engine, std::vector<std::string> const& addresses)
{
    std::string lines;
    zsp::OscBundle const state = engine.GetCurrentStateAsOscBundle().Flattened();
    for (zsp::OscBundle::Element const& element : state)
        if (zsp::OscMessage const* message = element.GetMessage(); message != nullptr)
            if (std::find(addresses.begin(), addresses.end(), message->GetPattern().ToString().GetStdString()) !=
                addresses.end())
                lines += message->ToString().GetStdString() + "\n";
    return lines;
}

// The loudspeaker layout of the state and the listener it reports.
std::string DumpedLayout(ZorvoVerb const& engine)
{
    return DumpedLines(engine, {"/speakers/aed", "/reference/xyz", "/reference/orientation"});
}

// What a refusal must leave as it was: the state's layout and listener, and the direct and early
// panners' layout, settings and listener (their tables go with them): the state is what plays.
struct RefusalWitness
{
    explicit RefusalWitness(ZorvoVerb const& engine) : layout(DumpedLayout(engine))
    {
        for (int i = 0; i < 2; ++i)
        {
            Pan const* const panner = i == 0 ? engine.GetDirectPanner() : engine.GetEarlyPanner();
            speakers[i] = panner->GetSpeakersPositions(Pan::Positioning::Absolute);
            settings[i] = panner->GetLayoutSettings().Packed();
            position[i] = panner->GetListenerPosition();
            orientation[i] = panner->GetListenerOrientation();
        }
    }
    bool operator==(RefusalWitness const& other) const
    {
        for (int i = 0; i < 2; ++i)
            if (!(speakers[i] == other.speakers[i]) || settings[i] != other.settings[i] ||
                !(position[i] == other.position[i]) || !(orientation[i] == other.orientation[i]))
                return false;
        return layout == other.layout;
    }

    std::string layout;
    zsp::Point3Array speakers[2];
    std::uint32_t settings[2] = {0, 0};
    zsp::Point3 position[2];
    zsp::Quaternion orientation[2] = {zsp::Quaternion::Identity(), zsp::Quaternion::Identity()};
};

// N loudspeakers placed by `place` (x, y, z in metres) as one "/speakers/<format>": "aed",
// "xyz", "xy", "ae" or "az" (the last three keep only what they name of each position).
template <typename Place>
std::string LayoutIn(std::string const& format, unsigned int n, Place&& place)
{
    std::string text = "/speakers/" + format;
    for (unsigned int k = 0; k < n; ++k)
    {
        auto const [x, y, z] = place(k);
        double const a = std::atan2(x, y) * 180.0 / 3.141592653589793;
        double const e = std::atan2(z, std::hypot(x, y)) * 180.0 / 3.141592653589793;
        double const d = std::sqrt(x * x + y * y + z * z);
        std::vector<double> const values = format == "aed"  ? std::vector<double>{a, e, d}
                                           : format == "xyz" ? std::vector<double>{x, y, z}
                                           : format == "xy"  ? std::vector<double>{x, y}
                                           : format == "ae"  ? std::vector<double>{a, e}
                                                             : std::vector<double>{a};
        for (double const v : values)
            text += " " + VocabularyNumber(v);
    }
    return text;
}

struct Place3
{
    double x, y, z;
};

// A refused message (and the messages run before it, where they arrive, to set the scene up).
struct RefusedCase
{
    std::vector<std::string> setup;
    std::string message;
    std::string reason; // a part of what follows "Reason: " on the console
    bool whole = false; // the reason is all that follows "Reason: "
    bool warning = false; // posted as a warning (what the engine does not support)
};

// The types whose refusals differ: one of each family of panners (binaural, vector-base, HOA,
// WFS, layer-based, line), and those whose settings or listener a refusal is about.
bool RefusalsDifferFor(Pan::Type const& type)
{
    return type == Pan::Type::Binaural || type == Pan::Type::Vbap || type == Pan::Type::Hoa3D ||
           type == Pan::Type::Wfs || type == Pan::Type::Lbap || type == Pan::Type::Laap ||
           Pan::LayoutSettingsShapeTables(type) || type == Pan::Type::Vbap2D || type == Pan::Type::Vbip2D;
}

std::vector<RefusedCase> RefusedCases(VocabularyCase const& c, Pan::Type const& type)
{
    double a = 0.0, e = 0.0, d = 0.0;
    ZorvoVerbTest::SpeakerAed(c, 0, 1.0, a, e, d);
    std::string const onFirst =
        ZorvoVerbTest::VocabularyNumber(a) + " " + ZorvoVerbTest::VocabularyNumber(e) + " " +
        ZorvoVerbTest::VocabularyNumber(d);
    // The whole layout with loudspeaker 2 on loudspeaker 1.
    std::string coincident = "/speakers/aed";
    for (unsigned int k = 0; k < c.speakers; ++k)
    {
        ZorvoVerbTest::SpeakerAed(c, k == 1 ? 0 : k, 1.0, a, e, d);
        for (double v : {a, e, d})
        {
            coincident += ' ';
            coincident += ZorvoVerbTest::VocabularyNumber(v);
        }
    }
    std::vector<RefusedCase> cases = {
        {{}, "/speaker/2/aed " + onFirst, "almost coincident"},
        {{}, coincident, "almost coincident"},
        {{}, "/*/2/aed " + onFirst, "almost coincident"}, // source 2 moves, loudspeaker 2 is refused
    };
    // The listener moved where the layout does not surround it.
    if (type == Pan::Type::Vbap || type == Pan::Type::Vbip || type == Pan::Type::Vbap2D || type == Pan::Type::Lbap)
        cases.push_back({{}, "/reference/x 7", "the reference position must be"});
    if (type == Pan::Type::Vbap3D || type == Pan::Type::Vbip3D)
        cases.push_back({{}, "/reference/z 3", "the reference position must be"});

    // Layouts the type refuses (its phantoms as a new box has them: before the cases that set
    // them), in every form that keeps what it refuses them for: nothing of them enters the state
    // or the panners (a state would hold a layout that does not play).
    unsigned int const n = c.speakers;
    auto const frontLine = [n](unsigned int k) { return Place3{-1.5 + 3.0 * k / (n - 1), 4.0, 0.0}; };
    auto const ring = [n](unsigned int k) {
        double const t = 2.0 * 3.141592653589793 * (k + 0.5) / n;
        return Place3{2.0 * std::sin(t), 2.0 * std::cos(t), 0.0};
    };
    auto const dome = [n](unsigned int k) {
        double const t = 2.0 * 3.141592653589793 * k / n;
        double const e = (k % 2 == 0 ? 30.0 : -30.0) * 3.141592653589793 / 180.0;
        return Place3{2.0 * std::cos(e) * std::sin(t), 2.0 * std::cos(e) * std::cos(t), 2.0 * std::sin(e)};
    };
    auto const refusedIn = [&](std::vector<char const*> const& formats, auto&& place, char const* reason) {
        for (char const* format : formats)
            cases.push_back({{}, LayoutIn(format, n, place), reason});
    };
    // Loudspeaker 2 moved (by itself, as "/speaker/2/...", and with source 2 by a wildcard).
    ZorvoVerbTest::SpeakerAed(c, 1, 1.0, a, e, d);
    std::string const second = VocabularyNumber(a);
    bool const surrounds = type == Pan::Type::Vbap || type == Pan::Type::Vbip || type == Pan::Type::DualBandVbp ||
                           type == Pan::Type::Lbap || type == Pan::Type::Vbap2D || type == Pan::Type::Vbip2D;
    if (surrounds)
    {
        refusedIn({"aed", "xyz", "xy", "ae"}, frontLine, "the reference position must be");
        cases.push_back({{}, "/set" + LayoutIn("xyz", n, frontLine), "the reference position must be"});
    }
    if (type == Pan::Type::Vbap2D || type == Pan::Type::Vbip2D)
    {
        refusedIn({"aed", "xyz", "ae"}, dome, "not planar");
        cases.push_back({{}, "/speaker/2/aed " + second + " 40 2", "not planar"});
        cases.push_back({{}, "/speaker/2/ae " + second + " 40", "not planar"});
        cases.push_back({{}, "/*/2/aed " + second + " 40 2", "not planar"}); // source 2 moves
    }
    if (type == Pan::Type::Vbap3D || type == Pan::Type::Vbip3D)
    {
        refusedIn({"aed", "xyz", "xy", "ae", "az"}, ring, "is planar");
        refusedIn({"xyz"}, frontLine, "is planar");
    }
    if (type == Pan::Type::Laap)
    {
        refusedIn({"aed", "xyz", "xy", "ae", "az"}, ring, "must be linear");
        cases.push_back({{}, "/speaker/2/xyz -0.5 5 0", "must be linear"});
        cases.push_back({{}, "/speaker/2/xy -0.5 5", "must be linear"});
        cases.push_back({{}, "/speaker/2/az 60", "must be linear"});
        cases.push_back({{}, "/*/2/xyz -0.5 5 0", "must be linear"}); // source 2 moves
    }
    // Values the engine refuses, with one type of each family of panners (the state, whose
    // addresses some reasons are read from, differs with them).
    if (type == Pan::Type::Binaural || type == Pan::Type::Vbap || type == Pan::Type::Hoa3D ||
        type == Pan::Type::Wfs || type == Pan::Type::Laap)
    {
        cases.insert(cases.end(), {{{}, "/reverb/tr0 foo", "not a number: \"foo\""},
                                   {{}, "/early/width 10 20", "wrong number of arguments (2 given)"},
                                   {{}, "/source/number 9", "cannot change the number of sources"},
                                   {{}, "/speaker/number 3", "cannot change the number of speakers"},
                                   {{}, "/source/9/aed 10 0 1", "invalid source index \"9\" ?"},
                                   {{}, "/nothing/here 1", "unknown address"}});
        // Forms whose handlers refuse them with a reason made from the message (a hint, the
        // unknown form, the counts), and what the panners do not support or cannot change.
        std::string const sources = std::to_string(ZorvoVerbTest::kVocabularySources);
        std::string const speakers = std::to_string(c.speakers);
        RefusedCase const whole[] = {
            {{}, "/sources/number 4", "maybe you meant \"/source/number 4\" ?"},
            {{}, "/speakers/number 4 5", "maybe you meant \"/speaker/number 4 5\" ?"},
            {{}, "/sources/foo 1 2 3", "invalid coordinate format: \"foo\""},
            {{}, "/speakers/foo 1 2 3", "invalid coordinate format: \"foo\""},
            {{}, "/speaker/2/foo 1 2 3", "invalid coordinate format: \"foo\""},
            {{}, "/source/1/foo 1 2 3", "invalid coordinate format: \"foo\""},
            {{}, "/source/*/neighbors -1", "invalid coordinate format: \"neighbors\""},
            {{}, "/reference/foo 1 2 3", "invalid coordinate format: \"foo\""},
            {{}, "/listener/head/foo 1", "invalid coordinate message"},
            {{}, "/speakers/aed", "missing arguments"},
            {{}, "/speakers/aed foo bar baz", "invalid arguments type"},
            {{}, "/speakers/aed 1 2", "invalid number of coordinates in list"},
            {{}, "/speakers/aed 10 0 1", "invalid number of coordinates in list. Expected " + speakers +
                                             " positions but received 1 in list."},
            {{}, "/sources/aed 10 0 1", "invalid number of coordinates in list. Expected " + sources +
                                            " positions but received 1 in list."},
            {{}, "/sources/none 1 2", "invalid number of coordinates in list"},
            {{}, "/source/1/aed 1 2", "invalid number of coordinates in list"},
            {{}, "/source/1/xyz 1 2 3 4 5 6 7 8 9", "invalid number of coordinates in list"},
            {{}, "/speaker/2/aed 1 2", "invalid number of coordinates in list"},
            {{}, "/reference/xyz 1 2", "invalid number of coordinates in list"},
            {{}, "/speaker/99/aed 10 0 1", "invalid speaker index \"99\" ?"},
            {{}, "/early/delays 1 2", "invalid number of delays. Expected 8 values but received 2 in list."},
            {{}, "/reverb/delays 1", "invalid number of delays. Expected 8 values but received 1 in list."},
            {{}, "/source/1/aperture 10", "panner does not support aperture", true, true},
            {{}, "/source/*/orientation 0 0 0 1", "panner does not support orientation", true, true},
            {{}, "/spread/mode foo", "invalid spread mode : \"foo\""},
            {{}, "/spread/law foo", "invalid spread law : \"foo\""},
            {{}, "/itd/type foo", "invalid ITD type : \"foo\""},
            {{}, "/itd/latencymode foo", "invalid latency mode : \"foo\""},
            {{}, "/crossfade/type foo", "invalid type : \"foo\""},
            {{}, "/interpolation/mode foo", "invalid interpolation mode : \"foo\""},
            {{}, "/norm foo", "invalid normalization : \"foo\""},
            {{}, "/panlaw foo", "invalid law : \"foo\""},
            {{}, "/order 7", "cannot dynamically change /order"},
            {{}, "/dimension 5", "cannot dynamically change /dimension"},
            {{}, "/dsp/samplerate 1e999", "the sample rate must be a finite number of Hz"},
        };
        for (RefusedCase refused : whole)
        {
            refused.whole = true;
            cases.push_back(refused);
        }
        // A spread where the direct sources have none (the tail's panner has none in any type: a
        // spread the direct panner takes is no refusal).
        std::unique_ptr<Pan> const direct(Pan::Create(1, c.speakers, type, Pan::SubType::Direct));
        if (direct != nullptr && !direct->SupportsOmniSpread())
            cases.push_back({{}, "/spread 0.5", "panner does not support spread", true, true});
        // The list of names is longer than the console copy kept here: its start.
        cases.push_back({{}, "/panning/type 3", "/panning/type takes one panning type name (binaural, "});
        if (type == Pan::Type::Hoa3D)
            cases.push_back({{}, "/norm SN2D", "invalid normalization for 3D HOA : \"SN2D\"", true});
    }
    if (Pan::LayoutSettingsShapeTables(type) && c.tilt > 0.0)
    {
        // A dome, which needs the phantom nadir: without it the layout is refused.
        std::string dome = "/speakers/aed";
        for (unsigned int k = 0; k < c.speakers; ++k)
            dome += " " + std::to_string(360 * k / c.speakers) + (k % 2 == 0 ? " 10 2" : " 45 2");
        cases.push_back({{}, "/triangulation/mode nonsense", "invalid triangulation mode"});
        cases.push_back({{"/phantom/nadir 1", dome}, "/phantom/nadir 0", "must be inside"});
        cases.push_back({{"/phantom/nadir 1", dome}, "/phantom/* 0", "must be inside"});
    }
    // A planar type seeing its layout tilted by the listener.
    if (type == Pan::Type::Vbap2D || type == Pan::Type::Vbip2D)
    {
        cases.push_back({{}, "/reference/pitch 30", "not planar"});
        cases.push_back({{}, "/reference/roll 25", "not planar"});
    }
    return cases;
}

void RunInPlace(ZorvoVerb& engine, std::string const& text)
{
    zsp::OscBundle bundle;
    bundle.Add(zsp::OscMessage::CreateFromText(zsp::String(text)));
    engine.ProcessOsc(bundle, 0, false);
}

// Refused messages while blocks run, for the panning types whose refusals differ: a refused layout (coincident
// loudspeakers, also through a wildcard first word, or one the panning type refuses, in each form a
// layout takes), a refused phantom or triangulation change, a planar type's layout tilted by
// "/reference/...", a listener moved where the layout does not surround it, values the engine
// refuses. The block that runs each neither allocates nor frees; the refusal is posted with its
// reason, the same line as when the message runs where it arrives (no audio); the layout and
// listener the state reports and the panners' layout, settings and listener are those before it.
TEST(ZorvoVerbVocabularyTest, RefusedMessagesAllocateNothingAndLeaveThePreviousLayout)
{
    int block = 0;
    int settingsRefusals = 0, referenceRefusals = 0;
    for (VocabularyCase const& c : ZorvoVerbTest::VocabularyCases())
    {
        Pan::Type const type = Pan::getPanTypeMap().GetValueOrThrow(c.type, "", ZSP_HERE);
        if (!RefusalsDifferFor(type))
            continue;
        // One engine whose messages are queued while blocks run, one that runs them as they
        // arrive; a refusal changes neither, so the cases follow one another on the same two.
        std::unique_ptr<ZorvoVerb> queued = MakeVocabularyEngine(c);
        std::unique_ptr<ZorvoVerb> inPlace = MakeVocabularyEngine(c);
        for (RefusedCase const& refused : RefusedCases(c, type))
        {
            SCOPED_TRACE(std::string(c.type) + ": " + refused.message);
            for (std::string const& text : refused.setup)
            {
                RunInPlace(*queued, text);
                RunInPlace(*inPlace, text);
            }
            FixedConsole queuedPosts(*queued);
            FixedConsole inPlacePosts(*inPlace);
            RefusalWitness const before(*queued);
            double const rate = queued->GetSamplerate();
            ASSERT_TRUE(RefusalWitness(*inPlace) == before);

            queued->ProcessOsc(zsp::OscMessage::CreateFromText(zsp::String(refused.message)), 0, true);
            zsp::AudioBuffer<float> in(queued->GetNumInputs(), kVocabularyBlock);
            zsp::AudioBuffer<float> out(queued->GetNumOutputs(), kVocabularyBlock);
            FillVocabularySquareWaves(in, block);
            ++block;
            ZorvoVerbTest::BlockAllocations const counted = ZorvoVerbTest::PerformCounted(*queued, out, in);
            queued->ReleaseInstalledChanges();
            ZSP_EXPECT_NO_HEAP_USE(counted);
            RunInPlace(*inPlace, refused.message);

            ASSERT_EQ(queuedPosts.count, 1u);
            std::string const line = queuedPosts.texts[0].data();
            EXPECT_EQ(line.rfind("when processing \"", 0), 0u) << line;
            EXPECT_NE(line.find("Reason: "), std::string::npos) << line;
            EXPECT_NE(line.find(refused.reason, line.find("Reason: ")), std::string::npos) << line;
            if (refused.whole)
            {
                EXPECT_EQ(line.substr(line.find("Reason: ") + 8), refused.reason);
            }
            ASSERT_EQ(inPlacePosts.count, 1u);
            EXPECT_EQ(line, std::string(inPlacePosts.texts[0].data()));
            std::int32_t const kind = refused.warning ? zsp::MaxConsoleNotifier::Notification::kWarning
                                                      : zsp::MaxConsoleNotifier::Notification::kError;
            EXPECT_EQ(queuedPosts.kinds[0], kind);
            EXPECT_EQ(inPlacePosts.kinds[0], kind);
            EXPECT_TRUE(RefusalWitness(*queued) == before) << DumpedLayout(*queued) << "\n" << before.layout;
            EXPECT_EQ(queued->GetSamplerate(), rate);
            EXPECT_EQ(inPlace->GetSamplerate(), rate);
            EXPECT_TRUE(RefusalWitness(*inPlace) == before) << DumpedLayout(*inPlace) << "\n" << before.layout;
            settingsRefusals += refused.message.rfind("/phantom", 0) == 0 || refused.message.rfind("/tri", 0) == 0;
            referenceRefusals += refused.message.rfind("/reference", 0) == 0;
        }
    }
    // The types the cases are meant for were among them.
    EXPECT_GE(settingsRefusals, 12);
    EXPECT_GE(referenceRefusals, 4);
}

} // namespace
