// tramel.trans~ loaded into this process, its DSP chain running on a harmonic tone: every
// attribute its page documents, set and read back ("get<name>"), then "reset" and "getlatency",
// each sent while blocks run, and then the cases where the kernel's pools (frame queues, analysis
// and synthesis frames, the transient history) would grow: the first blocks after DSP start and
// after a structural change re-created the kernel ("reinitialized"), the blocks after "reset",
// and transpositions jumping at random over the widest range. No perform allocates or frees. The
// operator new and delete of this program count per thread, C's malloc and free too (sanitizer
// builds).
#include "DocumentedVocabulary.h"

#include "testsupport/alloc_counter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace {

// What one perform allocated and freed.
maxhosttest::Counts countPerform(const std::function<void()>& perform) {
  const pvtest::AllocationScope scope;
  perform();
  return maxhosttest::Counts{scope.count(), scope.frees(), scope.cCount(), scope.cFrees()};
}

// A new kernel's first frames took their pools' room for about a tenth of a second: 0.2 s.
constexpr int kStartUp = int(0.2 * maxhosttest::InProcessBlocks::kRate) / maxhosttest::InProcessBlocks::kBlock;

// Where the kernel's pools would grow, every block counted (each case names itself): the blocks
// after "reset"; the widest range, which re-creates the kernel ("reinitialized"), and its first
// blocks; a jump to a random transposition over -4800 .. 4800 cents before each of `jumps`
// blocks (every extreme reached anew), both ends held, and "reset" in the middle of the jumps.
void expectPoolsStayInPerform(maxhosttest::InProcessBlocks& host, int startUp, int jumps) {
  const auto expectNone = [&](const std::vector<std::string>& lines, int blocks, const std::string& what) {
    for (const std::string& line : lines) ASSERT_TRUE(host.send(line)) << line;
    ZSP_EXPECT_NO_HEAP_USE(host.blocks(blocks)) << what;
  };
  expectNone({"reset"}, startUp, "the blocks after reset");
  const size_t seen = host.lines.size();
  expectNone({"mintrans -4800", "maxtrans 4800"}, startUp, "the first blocks of the kernel built for +-4800 cents");
  EXPECT_TRUE(std::any_of(host.lines.begin() + long(seen), host.lines.end(),
                          [](const std::string& line) { return line.find(": reinitialized") != std::string::npos; }));
  uint32_t seed = 12345;
  const auto jump = [&](int blocks, const std::string& what) {
    maxhosttest::Counts total;
    for (int b = 0; b < blocks; ++b) {
      seed = seed * 1664525u + 1013904223u;
      ASSERT_TRUE(host.send("transpose " + std::to_string(-4800.0 + 9600.0 * double(seed >> 8) / double(1u << 24))));
      total += host.blocks(1);
    }
    ZSP_EXPECT_NO_HEAP_USE(total) << what;
  };
  jump(jumps, "random jumps over +-4800 cents");
  expectNone({"transpose -4800"}, 40, "the lowest transposition held");
  expectNone({"transpose 4800"}, 40, "the highest transposition held");
  expectNone({"reset"}, 1, "reset during the jumps");
  jump(startUp, "random jumps after reset");
  for (const auto& channel : host.outputs())
    for (double s : channel) ASSERT_TRUE(std::isfinite(s));
}

TEST(TramelTransInProcess, DocumentedVocabularyAllocatesNothingInPerform) {
  maxhosttest::InProcessBlocks host("tramel.trans~", "tramel.trans~ 2 512", countPerform);
  const std::map<std::string, std::vector<std::string>> settings{
      // Fixed at creation: the box's own count changes nothing, another is refused.
      {"channels", {"channels 2", "channels 4"}},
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
  // The first blocks after DSP start count, and every block after each message.
  maxhosttest::expectVocabularyAllocatesNothingInPerform(host, names, examples, 8, kStartUp);

  // Every feature is on now, shape invariance with transients among them.
  expectPoolsStayInPerform(host, kStartUp, 1500);
  // The kernel never failed a block (which posts "perform: " and silences the object).
  for (const std::string& line : host.lines)
    EXPECT_EQ(line.find("perform: "), std::string::npos) << line;
}

TEST(TramelTransInProcess, ShapeInvarianceOverTheWidestRangeAllocatesNothingInPerform) {
  // Shape invariance widens its delay search as the transposition falls: from DSP start on, with
  // the envelope kept and phases randomised, over the widest range.
  maxhosttest::InProcessBlocks host("tramel.trans~", "tramel.trans~ 2 1024 @shapeinv 1 @envpres 1", countPerform);
  ASSERT_TRUE(host.ready()) << host.error;
  ZSP_EXPECT_NO_HEAP_USE(host.blocks(kStartUp)) << "the first blocks after DSP start";
  expectPoolsStayInPerform(host, kStartUp, 600);
}

}  // namespace
