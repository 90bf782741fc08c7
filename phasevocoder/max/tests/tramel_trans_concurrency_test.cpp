// tramel.trans~ in maxhost --threaded: blocks run on the audio thread while the script deletes
// and re-creates the object, changes its structure, resets it and mutes it. Under ThreadSanitizer a race ends maxhost with a report (non-zero
// status); under AddressSanitizer a use after free does.
#include "StressScript.h"
#include "TramelTransHost.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

using namespace tramel;

using TramelTransThreaded = HostTest;

TEST_F(TramelTransThreaded, DeletionWhileBlocksRunIsClean) {
  writeWav("in.wav", 2, spread(sine(440, 48000), 2));
  std::vector<std::string> lines = {":dsp 1"};
  for (int round = 0; round < 6; ++round) {
    lines.push_back(":tick " + std::to_string(10 + 17 * round));
    lines.push_back(":reopen");
    lines.push_back(":dsp 1");
  }
  lines.push_back(":tick 60");
  const Result r = script(lines, {"2", "512"}, {"--threaded", "--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(errors(r.out).empty()) << r.out;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(channels, 2);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rms(out, out.size() - 2000, out.size()), 0.05);
}

TEST_F(TramelTransThreaded, StructuralChangesResetsAndTranspositionsWhileBlocksRun) {
  writeWav("in.wav", 2, spread(sine(440, 96000), 2));
  std::vector<std::string> lines = {":dsp 1"};
  for (int round = 0; round < 12; ++round) {
    lines.push_back(":tick " + std::to_string(3 + round % 5));
    lines.push_back(round % 2 ? "windowsize 512" : "windowsize 1024");
    lines.push_back(":tick 2");
    lines.push_back("reset");
    lines.push_back("transpose " + std::to_string(-1000 + 170 * round));
    lines.push_back(round % 3 ? "envpres 1" : "envpres 0");
    lines.push_back(":enable 0");  // muted by the host while blocks run
    lines.push_back(":tick 2");
    lines.push_back(":enable 1");
    lines.push_back(":pump");
    lines.push_back(":tick 4");
  }
  // A pure tone keeps its level only without the envelope kept (its envelope is the tone).
  lines.push_back("envpres 0");
  lines.push_back(":sync");
  lines.push_back(":pump");
  lines.push_back(":tick 100");
  const Result r = script(lines, {"2"}, {"--threaded", "--in", path("in.wav"), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(errors(r.out).empty()) << r.out;
  EXPECT_TRUE(contains(r.out, "outlet 2: reinitialized")) << r.out;
  int channels = 0;
  const std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(channels, 2);
  for (float v : out) ASSERT_TRUE(std::isfinite(v));
  EXPECT_GT(rms(out, out.size() - 4000, out.size()), 0.05);
}

// The whole documented vocabulary (every attribute of the page's table, its "get" form, "reset",
// "getlatency"), valid and spoiled values drawn at random, with the host's enable switched and
// the object deleted and re-created, in rounds of queued blocks.
TEST_F(TramelTransThreaded, DocumentedVocabularyWhileBlocksRun) {
  maxhosttest::StressForms forms = maxhosttest::tableForms(kClass, "## Attributes");
  const maxhosttest::StressForms given{
      {"channels", {"channels {1..4}"}},  // fixed at creation: refused but for the box's own count
      {"windowsize", {"windowsize {256|512|1024|2048}"}},
      {"fftover", {"fftover {0..2}"}},
      {"oversamp", {"oversamp {2|4|8}"}},
      {"transpose", {"transpose {-4800..4800.}", "transpose {on|off}"}},
      {"mintrans", {"mintrans {-2400..0.}"}},
      {"maxtrans", {"maxtrans {0..2400.}"}},
      {"envtrans", {"envtrans {-1200..1200.}"}},
      {"envscale", {"envscale {0.5..2.}", "envscale {0.5..2.} {0.5..2.}"}},
      {"envwarp", {"envwarp 0. 0. {500..1000.} {400..1200.} 4000. 4000."}},
      {"maxfreq", {"maxfreq {10..2000.}"}},
      {"lpcorder", {"lpcorder {0..40}"}},
      {"remix", {"remix {0..2.} {0..2.} {0..2.} {0..1.} {0..1.}"}},
      {"reset", {"reset"}},
      {"getlatency", {"getlatency"}},
  };
  for (const auto& [name, lines] : given) forms[name] = lines;
  std::vector<std::string> names = maxhosttest::documentedNames(kClass, "## Attributes");
  std::string queries = "{";
  for (const std::string& name : names) queries += (queries.size() > 1 ? "|get" : "get") + name;
  forms["get<name>"] = {queries + "}"};
  names.insert(names.end(), {"get<name>", "reset", "getlatency"});

  const unsigned seed = maxhosttest::stressSeed(4545);
  maxhosttest::StressGenerator g(names, forms, seed);
  ASSERT_FALSE(g.empty());
  // Many messages re-create the kernel (about one in three lines): few rounds.
  std::vector<std::string> lines = maxhosttest::stressRounds(7, 14, [&g] {
    switch (g.uniform(24)) {
    case 0: return g.fill(":enable 0\n:tick {1..3}\n:enable 1");
    case 1: return std::string(":reopen\n:dsp 1");
    default: return g.next();
    }
  });
  lines.push_back("getwindowsize");  // the object still answers
  const Result r = maxhosttest::runStress(dir_, kClass, {"2"}, lines, seed, 2);
  EXPECT_TRUE(contains(r.out, ": windowsize ")) << r.out;
}

} // namespace
