// zorvoverb~'s state saved and loaded back, as a user keeps a scene: a box set up by messages,
// then each form of its state (pattr, the preset object's recall, the JSON file of "exportdict"
// and the dump as box attributes) taken by a new box of the same box text, which dumps the same
// attributes and renders the same audio sample for sample (an input that starts with a quarter
// second of silence, while the glides of the new box run out).
#include "AudioFiles.h"
#include "LegacyStateForms.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

using maxhosttest::Result;

struct Scene {
    const char* name;
    std::vector<std::string> messages;
};

void PrintTo(const Scene& s, std::ostream* os) { *os << s.name; }

class ZorvoVerbState : public maxhosttest::HostFolderTest, public ::testing::WithParamInterface<Scene> {
protected:
    ZorvoVerbState() : HostFolderTest("zorvoverb_state_", true) {}

    // Silence, then a noise of a fixed seed on both sources.
    void writeInput() const {
        constexpr int kSilence = 12000, kFrames = kSilence + 24000;
        std::vector<float> frames(2 * kFrames, 0.0f);
        std::uint32_t state = 777;
        for (size_t i = 2 * kSilence; i < frames.size(); ++i) {
            state = state * 1664525u + 1013904223u;
            frames[i] = 0.25f * (float(state >> 8) / float(1u << 24) - 0.5f);
        }
        std::string error;
        auto writer = maxhost::AudioWriter::create(path("in.wav"), 2, 48000.0, error);
        ASSERT_TRUE(writer) << error;
        writer->write(frames.data(), kFrames, error);
    }

    std::vector<float> samples(const std::string& tag) const {
        int channels = 0;
        return readWav(tag + ".wav", channels);
    }
};

TEST_P(ZorvoVerbState, EveryFormGivesTheSameStateAndAudioInANewBox) {
    writeInput();
    const std::vector<std::string> box{"@numsources", "2", "@numspeakers", "4"};
    maxhosttest::LegacyRun const run = [&](const std::vector<std::string>& lines, const std::vector<std::string>& more,
                                           const std::string& tag) {
        std::vector<std::string> all = box;
        all.insert(all.end(), more.begin(), more.end());
        return script("zorvoverb~", lines, all, {"--in", path("in.wav"), "--out", path(tag + ".wav")});
    };
    // Set with DSP off, rendered after: every form is taken before the first block.
    const maxhosttest::LegacyForms forms =
        maxhosttest::legacyForms(run, GetParam().messages, path("state.json"), {":dsp 0"}, {":dsp 1"});
    ASSERT_FALSE(forms.saved.empty());
    const std::vector<float> audio = samples("saved");
    ASSERT_FALSE(audio.empty());
    for (const auto& [form, dump] : forms.loaded) {
        SCOPED_TRACE(form);
        EXPECT_EQ(dump, forms.saved);
        const std::vector<float> again = samples(form);
        ASSERT_EQ(again.size(), audio.size());
        size_t differing = 0;
        for (size_t i = 0; i < audio.size(); ++i) differing += again[i] != audio[i] ? 1 : 0;
        EXPECT_EQ(differing, 0u) << "samples that differ, of " << audio.size();
    }
}

// A state written before the time structure as stored and the source of the early reflections
// were kept (those two come last) still loads: the flat state ends where they begin, the JSON file
// and the dump lack their entries. A count that fits neither is still refused. The flat state
// sets the time structure from the attributes "timestructure" gathers, together and last, so a
// structure beyond the attributes' ranges comes back from it too; box attributes clip such a
// structure as the attributes of their names do.
TEST_F(ZorvoVerbState, AStateWrittenWithoutTheAppendedSettingsStillLoads) {
    const std::vector<std::string> box{"@numsources", "2", "@numspeakers", "4"};
    const struct {
        std::vector<std::string> messages;
        bool withinRanges;
    } scenes[] = {
        {{"tr0 2.7", "early_start 15.3", "direct -3 2 0 -4 300 5000", "source 1 aed 33.3 0 1.2",
          "source 2 xyz 0.5 1.5 0.2"},
         true},
        {{"early start 150", "early width 5", "cluster start 350", "source 1 aed 33.3 0 1.2",
          "source 2 xyz 0.5 1.5 0.2"},
         false},
    };
    auto joined = [](std::vector<std::string>::const_iterator from, std::vector<std::string>::const_iterator to) {
        std::string text;
        for (auto it = from; it != to; ++it) text += (text.empty() ? "" : " ") + *it;
        return text;
    };
    constexpr size_t kAppended = 9 + 1;  // the nine time-structure values, the source
    for (const auto& scene : scenes) {
        SCOPED_TRACE(scene.messages.front());
        std::vector<std::string> saving = scene.messages;
        saving.insert(saving.end(), {"dump", ":getvalueof"});
        const Result saved = script("zorvoverb~", saving, box, {});
        ASSERT_EQ(saved.status, 0) << saved.err;
        const std::string dump = maxhosttest::lastDumpList(saved.out);
        const std::vector<std::string> state = maxhosttest::boxWords(maxhosttest::flatState(saved.out));
        ASSERT_GT(state.size(), kAppended);
        std::vector<std::string> older = box;
        std::string olderList;
        for (const std::string& entry : maxhosttest::dumpEntries(dump))
            if (entry.rfind("timestructure ", 0) != 0 && entry.rfind("early_source ", 0) != 0)
                olderList += entry + " \",\" ";
        const std::vector<std::string> fromDump = maxhosttest::attributesFromDump(olderList);
        older.insert(older.end(), fromDump.begin(), fromDump.end());

        const struct {
            const char* form;
            std::vector<std::string> lines;
            std::vector<std::string> box;
            bool clipped;  // a form that sets the attributes one by one
        } cases[] = {
            {"flat state", {"recallpreset " + joined(state.begin(), state.end() - kAppended), "dump"}, box, false},
            {"box attributes", {"dump"}, older, true},
        };
        for (const auto& c : cases) {
            SCOPED_TRACE(c.form);
            if (c.clipped && !scene.withinRanges) continue;
            const Result loaded = script("zorvoverb~", c.lines, c.box, {});
            EXPECT_EQ(loaded.status, 0) << loaded.err;
            EXPECT_EQ(maxhosttest::lastDumpList(loaded.out), dump);
            EXPECT_EQ(loaded.out.find("error"), std::string::npos) << loaded.out;
        }
        const Result shorter =
            script("zorvoverb~", {"recallpreset " + joined(state.begin(), state.end() - 1)}, box, {});
        EXPECT_NE(shorter.out.find("setvalueof error (received " + std::to_string(state.size() - 1) + " atoms. " +
                                   std::to_string(state.size()) + " atoms were expected)"),
                  std::string::npos)
            << shorter.out;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, ZorvoVerbState,
    ::testing::Values(
        Scene{"new_box", {}},
        // The early reflections follow the source positioned last: here the last one, as a state
        // places them (see the page).
        Scene{"room",
              {"tr0 2.7", "trh 0.37", "early_start 15.3", "early_end 33.7", "cluster_end 130.1", "reverb_start 110",
               "modaldensity 1.13", "gain -2.5", "direct -3 2 0 -4 300 5000", "room -1 0 1 0 200 3000",
               "airfreq 7000", "speakers aed -40 0 1.5 40 0 1.5 -140 0 2 140 0 2", "source 1 aed 33.3 0 1.2",
               "source 2 xyz 0.5 1.5 0.2"}},
        // Around another source than the last one, which a state places after the others.
        Scene{"early_pair_on_the_first_source",
              {"speakers aed -40 0 1.5 40 0 1.5 -140 0 2 140 0 2", "source 2 xyz 0.5 1.5 0.2",
               "source 1 aed -60 0 1.2"}},
        // A time-structure change places every source again: the pair goes to the last one, and
        // moves with the first one again when it moves.
        Scene{"early_pair_after_a_structure_change",
              {"source 1 aed -60 0 1.2", "early_width 50", "source 2 xyz 0.5 1.5 0.2", "source 1 aed -70 0 1.2"}},
        // A cluster that starts after the tail: the tail's delays at their lower bound, 64 samples
        // of the rate that runs (a new box takes its state at another rate before DSP starts).
        Scene{"late_delays_at_their_bound", {"cluster_start 150", "source 1 aed -60 0 1.2"}},
        // At half the rate, with the switches of the options.
        Scene{"half_rate", {"downsampling2x 1", "cluster_start 150", "early start 130", "source 1 aed -60 0 1.2",
                            "automute 0.1", "mute 0"}},
        // The two-word forms keep values outside the attributes' ranges (early start 150 where the
        // attribute stops at 120, a width of 5 where it starts at 10, a cluster start of 350).
        Scene{"unclipped_structure",
              {"early start 150", "early width 5", "early shape 1.5", "cluster start 350", "cluster distr 0.95",
               "source 2 xyz -0.5 1.5 0.2", "source 1 aed 70 0 1.5"}}),
    [](const ::testing::TestParamInfo<Scene>& info) { return std::string(info.param.name); });

}  // namespace
