// tramel.trans~ loaded into this process, its DSP chain running on a harmonic tone: every
// attribute its page documents, set and read back ("get<name>"), then "reset" and "getlatency",
// each sent while blocks run, leaves perform allocating nothing, except while the kernel's pools
// (frame queues, analysis and synthesis frames, the transient history) grow to new high-water
// marks, which the kernel does in perform: during a new kernel's first frames (at DSP start and
// after a structural change re-created it on the main thread, "reinitialized"), after a
// transposition first reaches a new extreme, and after "reset" (the kernel restarts). Those
// blocks are left out. The operator new family of this program counts per thread.
#include "DocumentedVocabulary.h"

#include "testsupport/alloc_counter.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

TEST(TramelTransInProcess, DocumentedVocabularyAllocatesNothingInPerform) {
  maxhosttest::InProcessBlocks host("tramel.trans~", "tramel.trans~ 2 512", [](const std::function<void()>& perform) {
    const pvtest::AllocationScope scope;
    perform();
    return maxhosttest::Counts{scope.count(), 0};
  });
  const std::map<std::string, std::vector<std::string>> settings{
      {"windowsize", {"windowsize 1024", "windowsize 512"}},
      {"fftover", {"fftover 1", "fftover 0"}},
      {"oversamp", {"oversamp 8", "oversamp 4"}},
      {"transients", {"transients 1"}},
      {"shapeinv", {"shapeinv 1"}},
      {"stereopres", {"stereopres 1"}},
      {"enable-transpose", {"enable-transpose 1"}},
      {"transpose", {"transpose 700", "transpose -1200", "transpose 1200"}},
      {"transmode", {"transmode auto", "transmode freq", "transmode time"}},
      {"mintrans", {"mintrans -2400"}},
      {"maxtrans", {"maxtrans 2400"}},
      {"envpres", {"envpres 1"}},
      {"enable-envtrans", {"enable-envtrans 1"}},
      {"envtrans", {"envtrans 1.5"}},
      {"enable-envscale", {"enable-envscale 1"}},
      {"envscale", {"envscale 1.2", "envscale 0.8 1.1"}},
      {"envwarp", {"envwarp 0 0 1000 1200 4000 4000"}},
      {"envmode", {"envmode lpc", "envmode trueenv"}},
      {"maxfreq", {"maxfreq 300"}},
      {"lpcorder", {"lpcorder 20"}},
      {"enable-remix", {"enable-remix 1"}},
      {"remix", {"remix 1 0.5 1 0 0.1"}},
      {"sinmode", {"sinmode additive", "sinmode vocoder"}},
  };
  // Each attribute set, then read back; then the page's other messages.
  std::map<std::string, std::vector<std::string>> examples;
  std::vector<std::string> names;
  for (const std::string& name : maxhosttest::documentedNames("tramel.trans~", "## Attributes")) {
    names.push_back(name);
    const auto set = settings.find(name);
    if (set == settings.end()) continue; // reported as a documented name without an example
    examples[name] = set->second;
    examples[name].push_back("get" + name);
  }
  names.push_back("reset");
  examples["reset"] = {"reset"};
  names.push_back("getlatency");
  examples["getlatency"] = {"getlatency"};
  // Those start-ups last up to a tenth of a second; 0.2 s are left out.
  const int startUp = int(0.2 * maxhosttest::InProcessBlocks::kRate) / maxhosttest::InProcessBlocks::kBlock;
  maxhosttest::expectVocabularyAllocatesNothingInPerform(host, names, examples, 4, startUp,
                                                         {{"reinitialized"}, {"transpose ", "reset"}, startUp});
}

}  // namespace
