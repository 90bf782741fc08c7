// Messages to maxmsp.test~ as a user sends them: run at once with DSP off and queued for the audio
// thread with DSP on, failures and malformed messages on the console, "FullPacket" bundles, the
// help and status windows, information, version, long console texts and latency reports.
#include "MaxmspHost.h"

#include <cstdint>
#include <cstdlib>
#include <optional>

namespace maxmsptest {
namespace {

class Messages : public HostTest {
protected:
  // Box of a one-input, one-output object.
  const std::vector<std::string> box{"@inputs", "1", "@outputs", "1"};
  // Output of the object before the script.
  const std::string created = "outlet 1: /dsp/latency 0\n";

  std::string writeFile(const std::string& name, const std::string& bytes) const {
    std::ofstream(path(name), std::ios::binary) << bytes;
    return path(name);
  }
};

TEST_F(Messages, RunAtOnceWithDspOffAndQueuedWithDspOn) {
  Result r = script({"/gain 0.5", "/report", ":dsp 1", "/gain 0.25", "/report", "/info", ":tick 1", "/info", ":dsp 0",
                     "/gain 2", "/report"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "post maxmsp.test~: gain 0.5 name none on the main thread \n"
                       "outlet 1: /dsp/latency 0\n"
                       // "/info" is the wrapper's own: it runs at once and shows the gain not yet changed.
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 0.5\n"
                       "post maxmsp.test~: name none\n"
                       "post maxmsp.test~: gain 0.25 name none on the audio thread \n"
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 0.25\n"
                       "post maxmsp.test~: name none\n"
                       "post maxmsp.test~: gain 2 name none on the main thread \n");
}

TEST_F(Messages, FailuresNameTheMessageAndTheReason) {
  Result r = script({"/fail", "/warn", "/nothing 3", ":dsp 1", "/fail 1", ":tick 1"}, box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "error maxmsp.test~: error occurred when processing \"/fail\". Reason: the test processor "
                       "refuses this \n"
                       "warn maxmsp.test~: warning occurred when processing \"/warn\". Reason: only a warning \n"
                       "error maxmsp.test~: error occurred when processing \"/nothing 3\". Reason: unknown address \n"
                       "outlet 1: /dsp/latency 0\n"
                       // Queued, it fails on the audio thread and is reported the same way.
                       "error maxmsp.test~: error occurred when processing \"/fail 1\". Reason: the test processor "
                       "refuses this \n");
}

TEST_F(Messages, MalformedAddressesAndAtomsAreReported) {
  // A word longer than any address is shown by its start only.
  Result r = script({"reverb/tr0 2", std::string(5000, 'x') + " 1", "/a[1 2", "/a 1 , 2", "/a 1 ; 2", "/a $1",
                     "/b 1.5 sym 3", "/gain 0.5", "/info"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "error maxmsp.test~: malformed OSC address (missing initial '/') : reverb/tr0 2 \n"
                       "error maxmsp.test~: malformed OSC address (missing initial '/') : \"" +
                       std::string(64, 'x') + " ...\" \n"
                       "error maxmsp.test~: OSC format error: missing ']' \n"
                       "error maxmsp.test~: unexpected atom type (A_COMMA) in \"/a 1  2\" \n"
                       "error maxmsp.test~: unexpected atom type (A_SEMI) in \"/a 1  2\" \n"
                       "error maxmsp.test~: unexpected atom type (A_DOLLAR) in \"/a \" \n"
                       "error maxmsp.test~: error occurred when processing \"/b 1.5 \"sym\" 3\". Reason: unknown address \n"
                       // The object goes on working.
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 0.5\n"
                       "post maxmsp.test~: name none\n");
}

TEST_F(Messages, FullPacketsAreCheckedBeforeTheyAreRead) {
  const std::string bad = writeFile("bad.osc", "garbage!");
  // A bundle whose element announces 16 bytes of which only 12 follow.
  const std::string truncated =
      writeFile("truncated.osc", std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x10/gain\0\0\0,f\0\0?\0", 32));
  Result r = script({"FullPacket 1", "FullPacket 1.5 3", "FullPacket -1 0", "FullPacket 100000000000 5",
                     "FullPacket 16 0", ":packet " + bad, ":packet " + truncated, "/info"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  const std::string corrupted =
      "error maxmsp.test~: Corrupted FullPacket message. Make sure you don't use [speedlim] or [zl] or [defer] or "
      "[deferlow], etc. \n";
  EXPECT_EQ(r.out, created +
                       "error maxmsp.test~: invalid FullPacket message  : 1 \n"
                       "error maxmsp.test~: invalid FullPacket message  : 1.5 3 \n"
                       // A negative, implausibly large or addressless packet is never read.
                       "error maxmsp.test~: invalid FullPacket message  : -1 0 \n"
                       "error maxmsp.test~: invalid FullPacket message  : 100000000000 5 \n"
                       "error maxmsp.test~: invalid FullPacket message  : 16 0 \n" +
                       corrupted +
                       "error maxmsp.test~: OSC input stream exhausted while reading bundle element content \n"
                       "post maxmsp.test~: maxmsp test processor\n"
                       "post maxmsp.test~: gain 1\n"
                       "post maxmsp.test~: name none\n");
}

TEST_F(Messages, FullPacketBundlesRunLikeMessages) {
  // "/gain 0.25" alone, then a bundle of "/name b" and "/report".
  const std::string message = writeFile("message.osc", std::string("/gain\0\0\0,f\0\0\x3e\x80\0\0", 16));
  const std::string bundle = writeFile(
      "bundle.osc", std::string("#bundle\0\0\0\0\0\0\0\0\1"
                                "\0\0\0\x10/name\0\0\0,s\0\0b\0\0\0"
                                "\0\0\0\x0c/report\0,\0\0\0",
                                52));
  Result r = script({":packet " + message, ":packet " + bundle, ":dsp 1", ":packet " + bundle, ":tick 1"}, box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "post maxmsp.test~: gain 0.25 name b on the main thread \n"
                       "outlet 1: /dsp/latency 0\n"
                       "post maxmsp.test~: gain 0.25 name b on the audio thread \n");
}

TEST_F(Messages, DumpSendsTheStateAsOneFullPacket) {
  Result r = script({"/gain 0.5", "/name dumped", "/dump"}, box, {"--sr", "48000", "--vs", "32"});
  ASSERT_EQ(r.status, 0) << r.err;
  // maxhost decodes the packet during the outlet call: a string argument shows quoted and a
  // boolean as false, which a plain Max message would carry as a symbol and a long.
  EXPECT_EQ(r.out, created +
                       "outlet 1: /gain 0.5\n"
                       "outlet 1: /name \"dumped\"\n"
                       "outlet 1: /dsp/mute false\n"
                       "outlet 1: /dsp/bypass false\n"
                       "outlet 1: /dsp/samplerate 48000\n"
                       "outlet 1: /dsp/buffersize 32\n"
                       "outlet 1: /dsp/automute/attack 20\n"
                       "outlet 1: /dsp/automute false\n"
                       "outlet 1: /dsp/latency 0\n");
}

TEST_F(Messages, TheBlockSizeChangesOnlyWhileDspIsOff) {
  // With DSP off "/dsp/buffersize" sets the size (DSP start sets the host's); while DSP runs a
  // block runs the queued message, and another size would leave the block's buffers and the
  // processor's of two sizes: refused, the object goes on at the host's size.
  Result r = script({"/dsp/buffersize 32", "/dump", ":dsp 1", "/dsp/buffersize 512", "/dsp/buffersize 64", ":tick 2",
                     "/gain 0.5", "/report", ":tick 1", "/dump"},
                    box, {"--vs", "64"});
  ASSERT_EQ(r.status, 0) << r.err;
  const auto dump = [](const char* gain, const char* size) {
    return std::string("outlet 1: /gain ") + gain + "\noutlet 1: /name \"none\"\noutlet 1: /dsp/mute false\n" +
           "outlet 1: /dsp/bypass false\noutlet 1: /dsp/samplerate 44100\noutlet 1: /dsp/buffersize " + size +
           "\noutlet 1: /dsp/automute/attack 20\noutlet 1: /dsp/automute false\noutlet 1: /dsp/latency 0\n";
  };
  EXPECT_EQ(r.out, created + dump("1", "32") + "outlet 1: /dsp/latency 0\n" +
                       "error maxmsp.test~: error occurred when processing \"/dsp/buffersize 512\". Reason: the block "
                       "size changes only when DSP starts \n"
                       "post maxmsp.test~: gain 0.5 name none on the audio thread \n" +
                       dump("0.5", "64"));
}

// The JUCE windows need an X display (scripts/test.sh runs the tests under Xvfb).
TEST_F(Messages, WindowsAnswerTheirAddressesBeforeTheProcessor) {
  const char* display = std::getenv("DISPLAY");
  if (display == nullptr || *display == '\0') GTEST_SKIP() << "no X display";
  Result r = script({"/test/windows", ":dsp 1", "/status/open", "/help/font/size 14", "/help/floating 1",
                     "/status/openorclose", "/status/openorclose", "/status/bogus", "/snapshot/open", ":tick 1",
                     "/help/font/size 1e999", ":dblclick", "/status/close", ":dblclick", "/test/windows"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "post maxmsp.test~: gui runtime started 1, instances 1\n"
                       "post maxmsp.test~: no windows\n"
                       "outlet 1: /dsp/latency 0\n"
                       "error maxmsp.test~: error occurred when processing \"/status/bogus\". Reason: error occurred "
                       "when processing \"/status/bogus\" \n"
                       // "/snapshot" is the processor's, which does not know it.
                       "error maxmsp.test~: error occurred when processing \"/snapshot/open\". Reason: unknown address \n"
                       // Non-finite sizes are refused.
                       "error maxmsp.test~: error occurred when processing \"/help/font/size inf\". Reason: error "
                       "occurred when processing \"/help/font/size inf\" \n"
                       "post maxmsp.test~: gui runtime started 1, instances 1\n"
                       "post maxmsp.test~: help window [ maxmsp.test~ ]: visible 0, on desktop 1, floating 1, hides on "
                       "deactivate 0, font size 14\n"
                       // A double-click opens the status window again.
                       "post maxmsp.test~: status window [ maxmsp.test~ ]: visible 1, on desktop 1, floating 0, hides "
                       "on deactivate 0, font size 13\n"
                       "post maxmsp.test~: snapshot window [ maxmsp.test~ ]: visible 0, on desktop 1, floating 0, "
                       "hides on deactivate 0, no font size\n");
}

TEST_F(Messages, WithoutADisplayTheWindowsRefuseToOpen) {
  std::optional<std::string> saved;
  if (const char* display = std::getenv("DISPLAY")) saved = display;
  unsetenv("DISPLAY");
  Result r = script({"/help", ":dblclick", "/status/openorclose", "/gain 0.5", "/report", "/test/windows"}, box);
  if (saved) setenv("DISPLAY", saved->c_str(), 1);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "error maxmsp.test~: error occurred when processing \"/help\". Reason: no display: windows "
                       "cannot be opened \n"
                       "error maxmsp.test~: no display: windows cannot be opened \n"
                       "error maxmsp.test~: error occurred when processing \"/status/openorclose\". Reason: no "
                       "display: windows cannot be opened \n"
                       "post maxmsp.test~: gain 0.5 name none on the main thread \n"
                       "post maxmsp.test~: gui runtime started 1, instances 1\n"
                       "post maxmsp.test~: no windows\n");
}

TEST_F(Messages, InformationAndVersion) {
  Result r = script({"/info", "/post/version"}, box);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 5u) << r.out;
  EXPECT_EQ(out[1], "post maxmsp.test~: maxmsp test processor");
  EXPECT_EQ(out[2], "post maxmsp.test~: gain 1");
  EXPECT_EQ(out[3], "post maxmsp.test~: name none");
  EXPECT_EQ(out[4].rfind("post maxmsp.test~: version 5.1.2 -- 32-bit float -- x64 -- Build ", 0), 0u) << out[4];
}

TEST_F(Messages, LongTextsArePostedInChunks) {
  Result r = script({"/text/long 2047", "/text/long 2048", "/text/long 4500"}, box);
  ASSERT_EQ(r.status, 0) << r.err;
  std::vector<std::string> out = lines(r.out);
  ASSERT_EQ(out.size(), 1u + 1 + 2 + 3) << r.out;
  const std::string prefix = "post maxmsp.test~: ";
  // The text is 1000 'a', 1000 'b', 1000 'c', ...; every line ends with the console's blank.
  auto text = [](size_t from, size_t to) {
    std::string t;
    for (size_t i = from; i < to; ++i) t += char('a' + (i / 1000) % 26);
    return t;
  };
  EXPECT_EQ(out[1], prefix + text(0, 2047) + " ");
  EXPECT_EQ(out[2], prefix + text(0, 2000) + " ... ");
  EXPECT_EQ(out[3], prefix + " ... " + text(2000, 2048) + " ");
  EXPECT_EQ(out[4], prefix + text(0, 2000) + " ... ");
  EXPECT_EQ(out[5], prefix + " ... " + text(2000, 4000) + " ... ");
  EXPECT_EQ(out[6], prefix + " ... " + text(4000, 4500) + " ");
}

TEST_F(Messages, LatencyLeavesByTheDumpOutlet) {
  Result r = script({"/latency 32", "/dump/dsp/latency", ":dsp 1", "/latency 16", ":tick 1", "/dsp/mute 1", ":tick 1"},
                    box);
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, created +
                       "outlet 1: /dsp/latency 32\n"
                       "outlet 1: /dsp/latency 32\n"
                       "outlet 1: /dsp/latency 32\n" // every start of audio
                       "outlet 1: /dsp/latency 16\n" // changed on the audio thread, sent from the main thread
                       "outlet 1: /dsp/latency 0\n");
}

} // namespace
} // namespace maxmsptest
