// zorvoverb~ loaded into this process, its DSP chain running: every attribute and message its page
// documents (the reference tables, and the message words named above them), sent with valid
// values while blocks run, leaves perform allocating and freeing nothing. The operator new/delete
// family of this program counts per thread, C's malloc and free too (sanitizer builds).
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include "DocumentedVocabulary.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <unistd.h>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

namespace {

// The box has 2 sources, 4 loudspeakers and 8 internal channels, and the position examples below
// are sized for it: six numbers in "sourcespositions", twelve in "speakerspositions". Changing a
// count in the box text means resizing those lists too.
TEST(ZorvoVerbInProcess, DocumentedVocabularyAllocatesNothingInPerform) {
    // "generatexml" writes its reference page under HOME: a folder of this test's own meanwhile.
    const std::filesystem::path home =
        std::filesystem::temp_directory_path() / ("zorvoverb_vocabulary_home_" + std::to_string(getpid()));
    // The folder must exist before HOME points to it, since "generatexml" writes under it. The
    // process id in its name keeps two runs of this test at the same time from sharing, and
    // removing, one folder.
    std::filesystem::create_directories(home);
    // The pointer from getenv refers to the environment's own storage, which the setenv below may
    // replace, so the text is copied first. Later the pointer serves just to tell an unset HOME
    // from an empty one.
    const char* const previous = std::getenv("HOME");
    const std::string previousHome = previous != nullptr ? previous : "";
    setenv("HOME", home.c_str(), 1);
    maxhosttest::InProcessBlocks host("zorvoverb~", "zorvoverb~ @numsources 2 @numspeakers 4 @numinternals 8",
                                      [](const std::function<void()>& perform) {
                                          // The counter is built right before perform and read
                                          // right after it, on the thread that runs the block, so
                                          // heap use by message handling between blocks stays out
                                          // of the figure.
                                          const zsp::testing::AllocationCounter counter;
                                          perform();
                                          return counter.GetHeapUse();
                                      });
    // Six values in the order readFilter takes them: gain 0, low -3, mid 0 and high -6 dB, then
    // crossovers at 250 and 8000 Hz. The string starts with a space because it is appended to the
    // attribute's name.
    const std::string filter = " 0 -3 0 -6 250 8000";
    // The key is a documented name, the value the lines sent for it. Switches get two lines, such
    // as "air 1" then "air 0", because a setting at its current value is not handed to perform:
    // from the default 0 both lines make a change, while "air 0" alone would test nothing.
    const std::map<std::string, std::vector<std::string>> examples{
        // Attributes.
        {"air", {"air 1", "air 0"}},
        {"airfreq", {"airfreq 6000"}},
        {"automute", {"automute 5", "automute 20"}},
        {"bypass", {"bypass 1", "bypass 0"}},
        {"cluster", {"cluster" + filter, "cluster start 60", "cluster distr 0.3"}},
        {"cluster_distr", {"cluster_distr 0.4"}},
        {"cluster_end", {"cluster_end 140"}},
        {"cluster_start", {"cluster_start 50"}},
        {"delays", {"delays 5 10"}},
        {"direct", {"direct" + filter}},
        {"downsampling2x", {"downsampling2x 1", "downsampling2x 0"}},
        {"early", {"early" + filter, "early start 20", "early width 40", "early shape 0.3"}},
        {"early_distr", {"early_distr 0.6"}},
        {"early_end", {"early_end 45"}},
        {"early_shape", {"early_shape 0.7"}},
        {"early_source", {"early_source 1", "early_source 2"}},
        {"early_start", {"early_start 18"}},
        {"early_width", {"early_width 20"}},
        {"fh", {"fh 6000"}},
        {"fl", {"fl 300"}},
        {"gain", {"gain -6"}},
        {"infinite", {"infinite 1", "infinite 0"}},
        {"modaldensity", {"modaldensity 1.5"}},
        {"mute", {"mute 1", "mute 0"}},
        {"numinternals", {"numinternals 16"}}, // fixed at creation: refused
        {"numsources", {"numsources 3"}},
        {"numspeakers", {"numspeakers 5"}},
        {"reverb_start", {"reverb_start 120"}},
        {"room", {"room" + filter}},
        {"sourcespositions", {"sourcespositions 1 1 0 -1 2 0"}},
        {"speakerspositions", {"speakerspositions 1 1 0 -1 1 0 -1 -1 0 1 -1 0"}},
        {"timestructure", {"timestructure 20 45 0.5 30 0.5 150 160 0.5 100"}},
        {"tr0", {"tr0 3.5", "tr0 1"}},
        {"trh", {"trh 0.3"}},
        {"trl", {"trl 1.5"}},
        {"trm", {"trm 0.9"}},
        // Messages.
        {"reverb", {"reverb tr0 2.5", "reverb start 80", "reverb gain -3"}},
        {"source", {"source 1 aed 30 0 2", "source 2 xyz -1 1 0", "source 1 dist 3"}},
        {"generatexml", {"generatexml"}},
        {"version", {"version"}},
        {"postattributes", {"postattributes tr0", "postattributes"}},
        {"recallpreset", {"recallpreset"}},
        {"exportdict", {"exportdict"}},
        {"dumpdict", {"dumpdict"}},
        {"reset", {"reset tr0", "reset"}},
        {"postdspstatus", {"postdspstatus"}},
        {"dump", {"dump early_start", "dump"}},
        {"postdspstate", {"postdspstate"}},
        {"clear", {"clear"}},
        {"loudspeakers", {"loudspeakers aed -30 0 1 30 0 1 110 0 1 -110 0 1"}},
        {"speakers", {"speakers aed -45 0 1 45 0 1 135 0 1 -135 0 1", "speakers xyz 1 1 0 -1 1 0 -1 -1 0 1 -1 0"}},
        {"loudspeaker", {"loudspeaker 2 aed 50 0 1"}},
        {"speaker", {"speaker 2 azim 40", "speaker 3 dist 2", "speaker 4 xy 1 -1", "speaker 1 vorta3 -45 1 0"}},
    };
    // Names come from the page, so an attribute or message added there is picked up without an
    // edit here. "reverb" and "source" are appended by hand because they stand outside the two
    // tables that are read.
    std::vector<std::string> names = maxhosttest::documentedNames("zorvoverb~", "## Attributes");
    names.insert(names.end(), {"reverb", "source"});
    for (const std::string& name : maxhosttest::documentedNames("zorvoverb~", "## Messages")) names.push_back(name);
    maxhosttest::expectVocabularyAllocatesNothingInPerform(host, names, examples);
    // An unset HOME is unset again instead of being set to an empty string, which other code in
    // this process could tell apart.
    if (previous != nullptr)
        setenv("HOME", previousHome.c_str(), 1);
    else
        unsetenv("HOME");
    std::filesystem::remove_all(home);
}

}  // namespace
