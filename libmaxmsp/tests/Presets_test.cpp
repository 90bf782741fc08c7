// Presets of maxmsp.test~ as a user handles them: "/preset/export" and "/preset/load" with a
// name or a dialog, their errors, and preset messages of the common vocabulary, which never read
// or write a file on the audio thread.
#include "MaxmspHost.h"

namespace maxmsptest {
namespace {

// An OSC string: the bytes, a 0 byte, zero bytes up to a multiple of 4.
std::string OscString(const std::string& text) {
  std::string bytes = text;
  bytes.push_back('\0');
  while (bytes.size() % 4 != 0) bytes.push_back('\0');
  return bytes;
}

std::string BigEndian32(std::uint32_t value) {
  return {char(value >> 24), char((value >> 16) & 0xff), char((value >> 8) & 0xff), char(value & 0xff)};
}

// A message whose arguments are all strings.
std::string OscMessage(const std::string& address, const std::vector<std::string>& strings) {
  std::string bytes = OscString(address) + OscString("," + std::string(strings.size(), 's'));
  for (const std::string& s : strings) bytes += OscString(s);
  return bytes;
}

std::string OscBundle(const std::vector<std::string>& elements) {
  std::string bytes = OscString("#bundle") + std::string(7, '\0') + std::string(1, '\1');
  for (const std::string& element : elements) bytes += BigEndian32(std::uint32_t(element.size())) + element;
  return bytes;
}

class Presets : public HostTest {
protected:
  const std::vector<std::string> box{"@inputs", "1", "@outputs", "1"};
  const std::string created = "outlet 1: /dsp/latency 0\n";

  std::string quoted(const std::string& name) const { return "\"" + path(name) + "\""; }
  std::string writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
};

TEST_F(Presets, ExportAndLoadWaitForTheMainThread) {
  std::filesystem::create_directories(path("presets")); // an export makes no folder
  Result r = script({"/gain 0.5", "/preset/export presets/a.txt", "/report", ":pump", "/gain 2",
                     "/preset/load presets/a.txt", "/info", ":pump", "/info"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  // A name that is not absolute is taken in the home folder.
  EXPECT_EQ(r.out, created +
                       "post maxmsp.test~: gain 0.5 name none on the main thread \n"
                       "post maxmsp.test~: preset saved to a.txt on the main thread \n"
                       "post maxmsp.test~: file saved: " + quoted("presets/a.txt") + " \n"
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 2\n"
                       "post maxmsp.test~: name none\n"
                       // "/dsp/mute" and "/dsp/bypass" of the preset report the latency.
                       "outlet 1: /dsp/latency 0\n"
                       "outlet 1: /dsp/latency 0\n"
                       "post maxmsp.test~: preset loaded from a.txt on the main thread \n"
                       "post maxmsp.test~: file loaded: " + quoted("presets/a.txt") + " \n"
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 0.5\n"
                       "post maxmsp.test~: name none\n");
  EXPECT_EQ(slurp(path("presets/a.txt")).rfind("/gain 0.5\n/name \"none\"\n/dsp/mute false\n", 0), 0u);
}

TEST_F(Presets, DialogsChooseTheFile) {
  Result r = script({":dialog " + path("d.txt"), "/gain 0.25", "/preset/export", ":pump", ":dialog cancel",
                     "/preset/export", ":pump", "/gain 1", ":dialog " + path("d.txt"), "/preset/load", ":dialog cancel",
                     "/preset/load", ":pump", "/report"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "post maxmsp.test~: preset saved to d.txt on the main thread \n"
                       "post maxmsp.test~: file saved: " + quoted("d.txt") + " \n"
                       "outlet 1: /dsp/latency 0\n"
                       "outlet 1: /dsp/latency 0\n"
                       "post maxmsp.test~: preset loaded from d.txt on the main thread \n"
                       "post maxmsp.test~: file loaded: " + quoted("d.txt") + " \n"
                       "post maxmsp.test~: gain 0.25 name none on the main thread \n");
}

TEST_F(Presets, WrongArgumentsAndMissingFilesAreReported) {
  Result r = script({"/preset/load none", "/preset/load nothere.txt", "/preset/export a b", "/preset/load 3",
                     "/preset/export 1.5", ":pump"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "error maxmsp.test~: Couldn't locate file: \"none\" \n"
                       "error maxmsp.test~: Couldn't locate file: \"nothere.txt\" \n"
                       "error maxmsp.test~: invalid message: /preset/export a b \n"
                       "error maxmsp.test~: invalid message: /preset/load 3 \n"
                       "error maxmsp.test~: invalid message: /preset/export 1.5 \n");
}

TEST_F(Presets, ALoadWhileAudioRunsIsAppliedByTheAudioThread) {
  writeFile("q.txt", "/gain 0.125\n/name \"loaded\"\n");
  Result r = script({":dsp 1", "/preset/load q.txt", ":pump", "/info", ":tick 1", "/info"}, box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "outlet 1: /dsp/latency 0\n"
                       "post maxmsp.test~: preset loaded from q.txt on the main thread \n"
                       "post maxmsp.test~: file loaded: " + quoted("q.txt") + " \n"
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 1\n"
                       "post maxmsp.test~: name none\n"
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 0.125\n"
                       "post maxmsp.test~: name loaded\n");
}

TEST_F(Presets, PresetMessagesNeverTouchFilesOnTheAudioThread) {
  writeFile("r.txt", "/name \"recalled\"\n");
  const std::string bundle =
      writeFile("bundle.osc", OscBundle({OscMessage("/name", {"bundled"}),
                                         OscMessage("/preset/recall", {path("r.txt")}),
                                         OscMessage("/preset/store", {path("t.txt")})}));
  Result r = script({":dsp 1", "/preset/save " + path("s.txt"), "/set/preset/save " + path("u.txt"),
                     ":packet " + bundle, ":tick 1", ":tick 1", ":tick 1", "/report", ":tick 1"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  // File work moves to the main thread, in the message order; what a recall loads is still run
  // by the audio thread, after the messages queued before it. Each save takes the state where the
  // audio thread's run reaches it (one save a block): the first when the first block has run, the
  // second after the second, and the load reads its file on the main thread once both are
  // written; the save behind it holds what it loaded.
  EXPECT_EQ(r.out, created +
                       "outlet 1: /dsp/latency 0\n"
                       "post maxmsp.test~: preset saved to s.txt on the main thread \n"
                       "post maxmsp.test~: preset saved to u.txt on the main thread \n"
                       "post maxmsp.test~: preset loaded from r.txt on the main thread \n"
                       "post maxmsp.test~: preset saved to t.txt on the main thread \n"
                       "post maxmsp.test~: gain 1 name recalled on the audio thread \n");
  for (const char* name : {"s.txt", "u.txt", "t.txt"}) EXPECT_TRUE(fs::exists(path(name))) << name;
}

TEST_F(Presets, WithoutAudioPresetMessagesRunAtOnce) {
  writeFile("r.txt", "/name \"recalled\"\n");
  Result r = script({"/preset/recall " + path("r.txt"), "/report", "/preset/save " + path("s.txt")}, box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "post maxmsp.test~: preset loaded from r.txt on the main thread \n"
                       "post maxmsp.test~: gain 1 name recalled on the main thread \n"
                       "post maxmsp.test~: preset saved to s.txt on the main thread \n");
}

} // namespace
} // namespace maxmsptest
