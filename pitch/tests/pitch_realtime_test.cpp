// morvi~, velqua~ and tessu~ loaded into this process, their DSP chains running on a harmonic
// tone: every message and attribute their pages document, sent with valid values while blocks
// run, leaves perform allocating and freeing nothing. The operator new/delete family of this
// program counts per thread, C's malloc and free too (sanitizer builds).
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include "DocumentedVocabulary.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using maxhosttest::Counts;
using maxhosttest::documentedNames;
using maxhosttest::expectVocabularyAllocatesNothingInPerform;
using maxhosttest::InProcessBlocks;

// Each test hands this function to its InProcessBlocks, which gets back the heap use of the one
// call passed in as perform. The counts are per thread, so perform has to do its work on the
// calling thread to be counted.
Counts counted(const std::function<void()>& perform) {
  // Constructed right before perform and read right after it, so that loading the external and
  // building the example strings stay out of the count.
  const zsp::testing::AllocationCounter counter;
  perform();
  return counter.GetHeapUse();
}

TEST(PitchExternalsInProcess, MorviVocabularyAllocatesNothingInPerform) {
  InProcessBlocks host("morvi~", "morvi~ 60 700", counted);
  // Keyed by the bare message name; each string is a whole message line. The trans lines carry
  // three, one and four values, so the number of values changes between messages, and pitch and
  // freq are also sent as "off".
  const std::map<std::string, std::vector<std::string>> examples{
      {"trans", {"trans 700 -500 1200", "trans 300", "trans 0 0 0 0"}},
      {"threshold", {"threshold 0.2 0.4", "threshold"}},
      {"pitch", {"pitch 6000", "pitch off"}},
      {"freq", {"freq 330", "freq off"}},
      {"respect", {"respect 100 0.5", "respect 0 0"}},
      {"center", {"center 1", "center 0"}},
      {"resetoutputs", {"resetoutputs"}},
      {"print", {"print"}},
  };
  // The names are read from the page, not from the map's keys, so the map does not follow a change
  // of the page by itself.
  expectVocabularyAllocatesNothingInPerform(host, documentedNames("morvi~", "## Messages"), examples);
}

TEST(PitchExternalsInProcess, VelquaVocabularyAllocatesNothingInPerform) {
  InProcessBlocks host("velqua~", "velqua~ 3", counted);
  // The box has three voices. The voice- messages take a voice number first, where 0 addresses
  // every voice; the plain forms list one value per voice.
  const std::map<std::string, std::vector<std::string>> examples{
      {"voice-trans", {"voice-trans 2 -1200", "voice-trans 0 300"}},
      {"voice-pitch", {"voice-pitch 1 62.5"}},
      {"voice-freq", {"voice-freq 3 180"}},
      {"voice-octave-map", {"voice-octave-map 2 0 200 400 500 700 900 1100", "voice-octave-map 2"}},
      {"voice-respect", {"voice-respect 1 300"}},
      {"voice-delay", {"voice-delay 3 120"}},
      {"trans", {"trans 0 700 -500"}},
      {"pitch", {"pitch 60 64 67"}},
      {"freq", {"freq 200 250 300"}},
      {"respect", {"respect 0 100 -100"}},
      {"delay", {"delay 0 50 390"}},
      {"pitchmod", {"pitchmod 30 200 800", "pitchmod off"}},
      {"tempmod", {"tempmod 40 0.5 2", "tempmod off"}},
      {"rootkey", {"rootkey 62"}},
      {"tuning", {"tuning 442 69", "tuning"}},
      {"threshold", {"threshold 0.15 0.35"}},
      {"resetoutputs", {"resetoutputs"}},
  };
  expectVocabularyAllocatesNothingInPerform(host, documentedNames("velqua~", "## Messages"), examples);
}

TEST(PitchExternalsInProcess, TessuVocabularyAllocatesNothingInPerform) {
  InProcessBlocks host("tessu~", "tessu~", counted);
  // The down, minfreq and period lists end on the box's defaults (2, 60, 5) after values that
  // change the analysis: at 44.1 kHz and down 2, minfreq 40 gives a window of ceil(275.6) + 2 =
  // 278 samples, 300 gives 39 and 60 gives 186. "active 1" comes last so that the analysis is left
  // running.
  const std::map<std::string, std::vector<std::string>> examples{
      {"bang", {"bang"}},
      {"threshold", {"threshold 0.2"}},
      {"active", {"active 0", "active 1"}},
      {"down", {"down 0", "down 3", "down 2"}},
      {"minfreq", {"minfreq 40", "minfreq 300", "minfreq 60"}},
      {"period", {"period 0", "period 250", "period 5"}},
  };
  // Settings such as minfreq are attributes, listed under a heading of their own, so both sections
  // are joined into one list.
  std::vector<std::string> names = documentedNames("tessu~", "## Attributes");
  for (const std::string& name : documentedNames("tessu~", "## Messages")) names.push_back(name);
  expectVocabularyAllocatesNothingInPerform(host, names, examples);
}

}  // namespace
