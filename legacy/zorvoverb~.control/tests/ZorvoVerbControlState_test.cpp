// zorvoverb~.control's state saved and loaded back: a box set up by messages, then each form of
// its state (pattr, the preset object's recall, the JSON file of "exportdict" and the dump as box
// attributes) taken by a new box of the same box text, which dumps the same attributes.
#include "LegacyStateForms.h"
#include "ZorvoVerbControlHost.h"

#include <cstddef>
#include <string>
#include <vector>

namespace controltest {
namespace {

constexpr std::size_t kTimeStructureAtoms = 9;

TEST_F(ControlHostTest, EveryFormOfTheStateGivesTheSameAttributesInANewBox) {
    const std::vector<std::string> box{"@numsources", "2", "@numspeakers", "4"};
    maxhosttest::LegacyRun const run = [&](const std::vector<std::string>& lines, const std::vector<std::string>& more,
                                           const std::string&) {
        std::vector<std::string> all = box;
        all.insert(all.end(), more.begin(), more.end());
        return control(lines, all);
    };
    for (const std::vector<std::string>& messages :
         {std::vector<std::string>{},
          std::vector<std::string>{"tr0 2.7", "early_start 15.3", "cluster_distr 0.73", "roomairrolloff 7000",
                                   "direct -3 2 0 -4 300 5000", "source 1 aed 30 0 2", "source 2 xyz -1 1.5 0",
                                   "windowtitle Mine", "windowtopleft 100 200", "zoom 1.5", "showradius 1"},
          // The messages' own forms: the two-word time structure (beyond an attribute's range),
          // a room volume, the filter words, the layout and one loudspeaker's coordinate.
          std::vector<std::string>{"roomsize 500", "early start 150", "cluster distr 0.95", "reverb air 1",
                                   "direct gains 1 2 3 4", "room freqs 300 6000", "early G0 -3",
                                   "speakers aed -40 0 1.5 40 0 1.5 -140 0 2 140 0 2", "speaker 2 azim 60",
                                   "source 2 aed 100 0 3"},
          // A structure the editor reaches by moving one bound past another: an early start after
          // the cluster start, a reverb start before it.
          std::vector<std::string>{"cluster end 250", "reverb start 60", "cluster start 80", "early end 100",
                                   "early start 90"}}) {
        SCOPED_TRACE(messages.empty() ? "new box" : messages.front());
        // A state written before "timestructure" was appended holds the same nine values in the
        // attributes it gathers: the structure comes back whole from them too.
        const maxhosttest::LegacyForms forms =
            maxhosttest::legacyForms(run, messages, path("state.json"), {}, {}, kTimeStructureAtoms);
        ASSERT_FALSE(forms.saved.empty());
        for (const auto& [form, dump] : forms.loaded) EXPECT_EQ(dump, forms.saved) << form;
    }
}

}  // namespace
}  // namespace controltest
