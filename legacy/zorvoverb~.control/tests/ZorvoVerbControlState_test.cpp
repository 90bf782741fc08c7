// zorvoverb~.control's state saved and loaded back: a box set up by messages, then each form of
// its state (pattr, the preset object's recall, the JSON file of "exportdict" and the dump as box
// attributes) taken by a new box of the same box text, which dumps the same attributes.
#include "LegacyStateForms.h"
#include "ZorvoVerbControlHost.h"

#include <string>
#include <vector>

namespace controltest {
namespace {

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
                                   "windowtitle Mine", "windowtopleft 100 200", "zoom 1.5", "showradius 1"}}) {
        SCOPED_TRACE(messages.empty() ? "new box" : "scene");
        const maxhosttest::LegacyForms forms = maxhosttest::legacyForms(run, messages, path("state.json"));
        ASSERT_FALSE(forms.saved.empty());
        for (const auto& [form, dump] : forms.loaded) EXPECT_EQ(dump, forms.saved) << form;
    }
}

}  // namespace
}  // namespace controltest
