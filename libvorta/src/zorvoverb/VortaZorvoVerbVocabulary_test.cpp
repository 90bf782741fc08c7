// The reverberator's whole documented vocabulary on the audio thread: for every panning type, each
// address its documentation lists (the engine's, with the "/dsp" and common entries, and its
// panners') is sent with valid values as a host sends it while audio runs (queued, prepared on
// the sending thread) and the blocks that run the messages neither allocate nor free; so do the
// blocks that install sets changing what the stages are made of. The list is
// read from the objects' documentation, so an address added there is sent here too: one this
// test cannot give valid values to fails it until it is taught them.
#include "memory/ZspAllocationCounter.h"

#include "zorvoverb/VortaZorvoVerb.h"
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
            std::string_view const bytes = text.ToStringView();
            std::size_t const n = std::min(bytes.size(), texts[count].size() - 1);
            std::copy(bytes.begin(), bytes.begin() + static_cast<long>(n), texts[count].begin());
            texts[count][n] = '\0';
        }
        ++count;
    }

    std::size_t count = 0;
    std::array<std::array<char, 256>, 16> texts{};

private:
    zsp::MaxConsoleNotifier& notifier;
};

std::unique_ptr<ZorvoVerb> MakeVocabularyEngine(VocabularyCase const& c)
{
    auto engine = std::make_unique<ZorvoVerb>(8);
    engine->Configure(48000.0, kVocabularyBlock, ZorvoVerbTest::kVocabularySources, c.speakers);
    // As a bundle, whose failures are reported: a line of loudspeakers is refused by the vector-base
    // panners at creation (and kept by the engine), then taken by "laap".
    for (std::string const& text : {VocabularyLayout(c, "aed", 1.0), "/panning/type " + std::string(c.type)})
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
            for (unsigned int ch = 0; ch < in.GetNumChannels(); ++ch)
                for (unsigned int k = 0; k < kVocabularyBlock; ++k)
                    in.GetChannel(ch)[k] = ((block * kVocabularyBlock + k) / (5 + 3 * ch)) % 2 == 0 ? 0.5f : -0.5f;
            ++block;
            std::size_t allocations = 0, frees = 0;
            if (std::getenv("ZSP_ALLOC_TRACE") != nullptr)
                std::fprintf(stderr, "@@ %s | %s\n", texts.front().c_str(), c.type);
            {
                zsp::testing::AllocationCounter const counter;
                engine->Perform(out, in);
                allocations = counter.GetCount();
                frees = counter.GetFreeCount();
            }
            EXPECT_EQ(allocations, 0u) << "round " << round << ": " << texts.front();
            EXPECT_EQ(frees, 0u) << "round " << round << ": " << texts.front();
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

} // namespace
