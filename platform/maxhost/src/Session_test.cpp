// maxhost as a user meets it: the binary runs the test external from scripts and WAV files;
// standard output is compared byte for byte.
#include "AudioFiles.h"
#include "MaxhostRunner.h"
#include "OutsideFileCases.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using maxhosttest::Result;

class MaxhostTest : public maxhosttest::HostFolderTest {
protected:
  MaxhostTest() : HostFolderTest("maxhost_test_", false) {}

  // Two channels of distinct ramps at 48 kHz, exactly representable after a gain of 0.5.
  std::string writeInput(const std::string& name, int frames, int channels = 2) const {
    std::vector<float> samples(size_t(frames * channels));
    for (int f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) samples[size_t(f * channels + c)] = inputSample(f, c);
    }
    return writeWav(name, channels, samples, 48000);
  }
  static float inputSample(int frame, int channel) {
    return float((frame % 200) - 100) / 128.0f * (channel == 0 ? 1.0f : -0.5f);
  }

  struct Audio {
    int channels = 0;
    int rate = 0;
    bool float32 = false;
    std::vector<float> samples;
    long frames() const { return channels ? long(samples.size()) / channels : 0; }
  };
  Audio readOutput(const std::string& name) const {
    Audio a;
    std::string error;
    auto reader = maxhost::AudioReader::open(path(name), error);
    if (!reader) return a;
    a.channels = reader->channels();
    a.rate = int(reader->sampleRate());
    a.samples.resize(size_t(reader->frames() * a.channels));
    reader->read(a.samples.data(), reader->frames());
    const std::string bytes = slurp(path(name)).substr(0, 256);
    const size_t fmt = bytes.find("fmt ");
    // IEEE float format tag, 32 bits
    a.float32 = fmt != std::string::npos && bytes.size() > fmt + 23 && bytes[fmt + 8] == 3 && bytes[fmt + 22] == 32;
    return a;
  }
};

constexpr const char* kCreated = "post maxhost.test~: dictionary gain: 1.\n"
                                 "post maxhost.test~: dictionary mode: plain\n";
constexpr const char* kFreed = "post maxhost.test~: freed after 0 blocks\n";

TEST_F(MaxhostTest, MessagesAndOutletsInOrder) {
  Result r = run({"-e", "order", "-e", "3", "-e", "2.5", "-e", "bang", "-e", "1 2 3", "-e",
                  "hello world -1 2.5e3 \"a b\" , $1", "-e", "typed 1 2 foo", "-e", "typed 1.5 2",
                  "-e", ":inlet 1 7", "maxhost.test~", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kCreated) +
                       "outlet 3: right\n"
                       "outlet 2: float 0.5\n"
                       "outlet 3: int 3\n"
                       "outlet 2: float 2.5\n"
                       "outlet 3: bang\n"
                       "outlet 3: list 1 2 3\n"
                       "outlet 3: hello world -1 2500. \"a b\" , $1\n"
                       "outlet 3: typed 1 2. foo 0\n"
                       "error maxhost.test~: bad arguments for message \"typed\": argument 3 should be symbol\n"
                       "outlet 3: int 7\n" +
                       kFreed);
}

TEST_F(MaxhostTest, CreationDictionaryAndAttributes) {
  Result r = run({"-e", "getgain", "-e", "gain 20", "-e", "getgain", "-e", "mode odd", "-e", "getvalues",
                  "-e", "channels 3", "maxhost.test~", "2", "@gain", "0.5", "@values", "1", "2.5",
                  "@bogus", "x"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "post maxhost.test~: dictionary gain: 0.5\n"
                   "post maxhost.test~: dictionary mode: plain\n"
                   "post maxhost.test~: dictionary values: 1 2.5\n"
                   "post maxhost.test~: dictionary bogus: x\n"
                   "error maxhost.test~: no attribute \"bogus\"\n"
                   "outlet 3: gain 0.5\n"
                   "outlet 3: gain 10.\n"
                   "error maxhost.test~: mode must be plain or loud\n"
                   "outlet 3: values 1. 2.5\n"
                   "error maxhost.test~: attribute \"channels\" is read-only\n" +
                       std::string(kFreed));
}

TEST_F(MaxhostTest, ConsoleLinesAndBadCalls) {
  Result r = run({"-e", "posts", "-e", "badcalls", "-e", "version", "maxhost.test~"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kCreated) +
                       "post maxhost.test~: a post 1\n"
                       "warn maxhost.test~: a warning\n"
                       "error maxhost.test~: an error: details\n"
                       "bug maxhost.test~: a bug\n"
                       "post : no object 0.25\n"
                       "error : outlet_int: null outlet\n"
                       "error maxhost.test~: no attribute \"nosuchattr\"\n"
                       "error : object_post: not a live object; posting without it\n"
                       "post : posted with a pointer that is no object\n"
                       "error : clock_fdelay: null clock\n"
                       "error : qelem_set: null queue element\n"
                       "error : class_addmethod: not a class\n"
                       "post maxhost.test~: maxversion 812\n" +
                       kFreed);
  Result old = run({"--maxversion", "0x735", "-e", "version", "maxhost.test~"});
  EXPECT_NE(old.out.find("post maxhost.test~: maxversion 735\n"), std::string::npos);
}

TEST_F(MaxhostTest, RendersInputThroughGainWithDsp64Counts) {
  std::string in = writeInput("in.wav", 1000);
  Result r = run({"--in", in, "--out", path("out.wav"), "maxhost.test~", "2", "@gain", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "post maxhost.test~: dictionary gain: 0.5\n"
                   "post maxhost.test~: dictionary mode: plain\n"
                   "outlet 3: dsp64 48000. 64 1 1 1 1\n"
                   "outlet 3: inputchannels 1 1\n"
                   "post maxhost.test~: freed after 16 blocks\n");
  Audio out = readOutput("out.wav");
  ASSERT_EQ(out.channels, 2);
  EXPECT_EQ(out.rate, 48000);
  EXPECT_TRUE(out.float32);
  ASSERT_EQ(out.frames(), 1024); // whole blocks
  for (int f = 0; f < 1024; ++f) {
    for (int c = 0; c < 2; ++c) {
      float expected = f < 1000 ? inputSample(f, c) * 0.5f : 0.0f;
      ASSERT_EQ(out.samples[size_t(f * 2 + c)], expected) << "frame " << f << " channel " << c;
    }
  }
}

// --perform-vs hands perform blocks of another length than dsp64 was told (a host fault, for the
// externals' tests of that case): dsp64 sees 64, perform 100 frames a block, the file is rendered
// in such blocks.
TEST_F(MaxhostTest, PerformVsHandsPerformBlocksOfAnotherLength) {
  std::string in = writeInput("in.wav", 1000);
  Result r = run({"--vs", "64", "--perform-vs", "100", "--in", in, "--out", path("out.wav"), "maxhost.test~", "2",
                  "@gain", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("outlet 3: dsp64 48000. 64 1 1 1 1\n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("freed after 10 blocks"), std::string::npos) << r.out;
  Audio out = readOutput("out.wav");
  ASSERT_EQ(out.frames(), 1000);
  for (int f = 0; f < 1000; ++f)
    ASSERT_EQ(out.samples[size_t(f * 2)], inputSample(f, 0) * 0.5f) << "frame " << f;
}

TEST_F(MaxhostTest, ScriptedBlocksCordsAndMultichannel) {
  std::string in = writeInput("in.wav", 1000);
  // A script that runs blocks itself renders only those; without --out outlets count as unconnected.
  Result ticks = run({"--in", in, "--out", path("ticks.wav"), "-e", ":tick 2", "-e", "gain 2",
                      "-e", ":seconds 0.002", "maxhost.test~", "2"});
  EXPECT_EQ(ticks.status, 0) << ticks.err;
  Audio t = readOutput("ticks.wav");
  ASSERT_EQ(t.frames(), 4 * 64); // 2 blocks, then 96 frames rounded up to 2 blocks
  EXPECT_EQ(t.samples[2 * 127], inputSample(127, 0));
  EXPECT_EQ(t.samples[2 * 128 + 1], inputSample(128, 1) * 2.0f);

  Result plain = run({"--in", in, "--cords", "2,1", "-e", ":tick 1", "maxhost.test~", "2"});
  EXPECT_NE(plain.out.find("outlet 3: dsp64 48000. 64 1 1 0 0\noutlet 3: inputchannels 2 1\n"),
            std::string::npos) << plain.out;
  EXPECT_NE(plain.err.find("the cords take 3 channels"), std::string::npos);

  Result mc = run({"--in", in, "--out", path("mc.wav"), "maxhost.test~", "3", "@mc", "1"});
  EXPECT_EQ(mc.status, 0) << mc.err;
  EXPECT_NE(mc.out.find("outlet 2: dsp64 48000. 64 1 1\noutlet 2: inputchannels 2\n"), std::string::npos)
      << mc.out;
  Audio m = readOutput("mc.wav");
  ASSERT_EQ(m.channels, 3);
  for (int f : {0, 99, 517, 999}) {
    EXPECT_EQ(m.samples[size_t(f * 3 + 0)], inputSample(f, 0));
    EXPECT_EQ(m.samples[size_t(f * 3 + 1)], inputSample(f, 1));
    EXPECT_EQ(m.samples[size_t(f * 3 + 2)], inputSample(f, 0)); // third output reads input 0 again
  }
}

// Cords that leave channels of the --in file unfed are said on standard error: a cord of several
// channels into an inlet that takes one (as Max feeds such an inlet its cord's first channel),
// more cords than the box has signal inlets, more or fewer channels than the file has.
TEST_F(MaxhostTest, CordsThatLeaveFileChannelsUnfedAreSaid) {
  const std::string in = writeInput("in.wav", 64);
  const std::string plain = "maxhost: warning: inlet ";
  struct Case {
    std::vector<std::string> box;
    std::string cords;
    std::string err;
  } cases[] = {
      {{"2"}, "1,1", ""},
      {{"2"}, "0,2", plain + "1 is no multichannel inlet and takes one of the 2 channels of its cord: 1 channel of " +
                         in + " feeds nothing\n"},
      {{"2"}, "2,1", plain + "0 is no multichannel inlet and takes one of the 2 channels of its cord: 1 channel of " +
                         in + " feeds nothing\nmaxhost: warning: the cords take 3 channels and " + in + " has 2\n"},
      {{"2"}, "1,1,1", "maxhost: warning: --cords gives 3 cords and the box has 2 signal inlets: the last 1 connects to "
                       "nothing\n"},
      {{"3", "@mc", "1"}, "2", ""},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--in", in, "--cords", c.cords, "-e", ":tick 1", "maxhost.test~"};
    args.insert(args.end(), c.box.begin(), c.box.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << c.cords << r.err;
    EXPECT_EQ(r.err, c.err) << c.cords;
  }
  // Without --cords each inlet takes one channel of the file: what is left over on either side
  // is said in the file's and the box's terms.
  const std::string mono = writeInput("mono.wav", 64, 1);
  const struct Default {
    std::string file;
    std::vector<std::string> box;
    std::string err;
  } defaults[] = {
      {in, {"2"}, ""},
      {in, {"1"}, "maxhost: warning: " + in + " has 2 channels and the box has 1 signal inlet: the last 1 channel of "
                  "the file feeds nothing\n"},
      {mono, {"4"}, "maxhost: warning: " + mono + " has 1 channel and the box has 4 signal inlets: inlets 1 to 3 get "
                    "silence\n"},
      {in, {"3"}, "maxhost: warning: " + in + " has 2 channels and the box has 3 signal inlets: inlet 2 gets silence\n"},
      {mono, {"3", "@mc", "1"}, ""},
  };
  for (const Default& c : defaults) {
    std::vector<std::string> args{"--in", c.file, "-e", ":tick 1", "maxhost.test~"};
    args.insert(args.end(), c.box.begin(), c.box.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << c.box[0] << r.err;
    EXPECT_EQ(r.err, c.err) << c.file << " into " << c.box[0];
  }
}

// An option that takes one value, given again: the last one counts, said on standard error.
TEST_F(MaxhostTest, OptionsGivenTwiceAreSaid) {
  Result r = run({"--sr", "44100", "--vs", "32", "--sr", "48000", "--vs=64", "-e", ":dsp 1", "-e", ":tick 1",
                  "maxhost.test~"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, ": dsp64 48000. 64")) << r.out;
  EXPECT_EQ(r.err, "maxhost: warning: --sr is given more than once: the last one (48000) counts\n"
                   "maxhost: warning: --vs is given more than once: the last one (64) counts\n");
  // Options that add (-e, -f, --search) are not said.
  Result adding = run({"--search", path(""), "--search", path(""), "-e", ":tick 1", "-e", ":tick 1", "maxhost.test~"});
  EXPECT_EQ(adding.status, 0) << adding.err;
  EXPECT_EQ(adding.err, "");
}

TEST_F(MaxhostTest, DeferredWorkQueueElementsAndClocksRunOnTheMainThread) {
  Result r = run({"-e", ":dsp 1", "-e", "defer 1 two", "-e", "7", "-e", ":pump", "-e", "later 10",
                  "-e", ":tick 7", "-e", "8", "-e", ":tick 1", "-e", "pulse", "-e", ":tick 3",
                  "--sr", "48000", "maxhost.test~"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kCreated) +
                       "outlet 2: dsp64 48000. 64 0 0\n"
                       "outlet 2: inputchannels 0\n"
                       "outlet 2: int 7\n"
                       "outlet 2: deferred 1 two\n"
                       "outlet 2: int 8\n"
                       "outlet 2: tock 1 8\n"  // 10 ms = 7.5 blocks: due after the 8th
                       "outlet 2: tock 1 9\n"  // armed by perform, run right after its block
                       "post maxhost.test~: queue element on the main thread: 1\n"
                       "post maxhost.test~: freed after 11 blocks\n");
}

TEST_F(MaxhostTest, EnableSwitchTakesOneOrZero) {
  Result ok = run({"-e", ":enable 0", "-e", ":enable 1", "maxhost.test~"});
  EXPECT_EQ(ok.status, 0) << ok.err;
  EXPECT_EQ(ok.out, std::string(kCreated) + kFreed);
  Result bad = run({"-e", ":enable yes", "maxhost.test~"});
  EXPECT_EQ(bad.status, 2);
  EXPECT_NE(bad.err.find(":enable takes 1 or 0"), std::string::npos) << bad.err;
}

TEST_F(MaxhostTest, FullPacketsPrintOneLinePerMessage) {
  std::ofstream(path("bundle.osc"), std::ios::binary)
      .write("#bundle\0\0\0\0\0\0\0\0\1" "\0\0\0\x14" "/x/y\0\0\0\0" ",h\0\0" "\0\0\0\0\0\0\0\x2a", 40);
  std::ofstream(path("bad.osc"), std::ios::binary).write("nope", 4);
  Result r = run({"-e", "packet", "-e", ":packet " + path("bundle.osc"), "-e", ":packet " + path("bad.osc"),
                  "maxhost.test~"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kCreated) +
                       "outlet 2: /a 1 2.5 \"hi\"\n"
                       "outlet 2: /b\n"
                       "outlet 2: /x/y 42\n"
                       "error maxhost.test~: outlet 2: corrupt FullPacket: invalid OSC message address\n" +
                       kFreed);
}

TEST_F(MaxhostTest, DialogsSearchPathsAndAssistance) {
  fs::create_directories(dir_ / "sub" / "deeper");
  std::ofstream(dir_ / "sub" / "deeper" / "preset.txt") << "x";
  Result r = run({"--search", dir_.string(), "-e", ":dialog " + path("a b.txt"), "-e", "open", "-e",
                  ":dialog cancel", "-e", "open", "-e", "locate preset.txt", "-e", "locate none.txt",
                  "-e", ":assist in 1", "-e", ":assist out 2", "maxhost.test~", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kCreated) + "post maxhost.test~: open: " + path("a b.txt") + "\n" +
                       "post maxhost.test~: open: cancelled\n"
                       "post maxhost.test~: found: " + (dir_ / "sub" / "deeper" / "preset.txt").string() +
                       "\n"
                       "post maxhost.test~: not found: none.txt\n"
                       "assist in 1: (signal) input 2\n"
                       "assist out 2: (float) values\n" +
                       kFreed);
}

// ":attributes" lists what the class declared, in its order: the value (through the accessors),
// the clip range and the attribute-attributes; a write-only value is left out.
TEST_F(MaxhostTest, AttributesAreListedAsTheClassDeclaresThem) {
  Result r = run({"-e", "values 1 2.5", "-e", ":attributes", "maxhost.test~", "2", "@gain", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, "post maxhost.test~: dictionary gain: 0.5\n"
                   "post maxhost.test~: dictionary mode: plain\n"
                   "attribute gain: float64 0.5\n"
                   "attribute gain min: 0.\n"
                   "attribute gain max: 10.\n"
                   "attribute gain label: \"Output Gain\"\n"
                   "attribute gain default: 1.\n"
                   "attribute mode: symbol plain\n"
                   "attribute mode default: plain\n"
                   "attribute channels: long 2\n"
                   "attribute values: float64 1. 2.5\n"
                   "attribute mc: long 0\n"
                   "attribute mc style: onoff\n"
                   "attribute announce: long 0\n" +
                       std::string(kFreed));
  Result extra = run({"-e", ":attributes gain", "maxhost.test~"});
  EXPECT_EQ(extra.status, 2);
  EXPECT_EQ(extra.err, "maxhost: -e #1: :attributes takes no argument\n");
}

TEST_F(MaxhostTest, ThreadedModeRendersTheSameAudio) {
  std::string in = writeInput("in.wav", 3000);
  Result r = run({"--threaded", "--in", in, "--out", path("out.wav"), "-e", ":tick 30", "-e", "getgain",
                  "-e", ":sync", "maxhost.test~", "2", "@gain", "0.5"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_NE(r.out.find("outlet 3: gain 0.5\n"), std::string::npos);
  Audio out = readOutput("out.wav");
  ASSERT_EQ(out.frames(), 30 * 64);
  for (int f = 0; f < 30 * 64; ++f) ASSERT_EQ(out.samples[size_t(f * 2 + 1)], inputSample(f, 1) * 0.5f);
}

TEST_F(MaxhostTest, FailuresGiveExitStatusAndReason) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string err;
  } cases[] = {
      {{"no.such~"}, 1, "no external \"no.such~\""},
      {{"maxhost.test~", "fail"}, 1, "could not create an object of class \"maxhost.test~\""},
      {{"-e", ":frobnicate", "maxhost.test~"}, 2, "-e #1: unknown command :frobnicate"},
      {{"-e", ":tick -1", "maxhost.test~"}, 2, ":tick takes a number of blocks"},
      {{"-e", ":inlet 9 1", "maxhost.test~"}, 2, "the object has no inlet 9"},
      {{"-e", ":assist out 9", "maxhost.test~"}, 2, "-e #1: the object has no outlet 9"},
      {{"-e", ":assist in 7", "maxhost.test~"}, 2, "-e #1: the object has no inlet 7"},
      {{"--in", "/no/such.wav", "maxhost.test~"}, 2,
       "cannot read input sound: \"/no/such.wav\" cannot be opened: No such file or directory"},
      {{"--vs", "0", "maxhost.test~"}, 2, "--vs needs a block size"},
      {{"--perform-vs", "70000", "maxhost.test~"}, 2, "--perform-vs needs a block length"},
      {{"-f", "/no/script.txt", "maxhost.test~"}, 2,
       "cannot read script: \"/no/script.txt\" cannot be opened: No such file or directory"},
      {{}, 2, "missing EXTERNAL"},
  };
  for (const Case& c : cases) {
    Result r = run(c.args);
    EXPECT_EQ(r.status, c.status) << c.err;
    EXPECT_NE(r.err.find(c.err), std::string::npos) << r.err;
  }
  Result help = run({"--help"});
  EXPECT_EQ(help.status, 0);
  EXPECT_EQ(help.out.rfind("usage: maxhost [options] EXTERNAL [BOX ARGUMENTS...]\n", 0), 0u);
}

// Sample rates are taken from 1 to 768000 Hz, from --sr or from the --in file; others stop the
// run before the object is created. The object sees the rate given (its dsp64 prints it).
TEST_F(MaxhostTest, SampleRatesOutsideTheRangeAreRefused) {
  const std::string refused = "maxhost: --sr needs a sample rate from 1 to 768000 Hz\n";
  struct Case {
    std::string rate;
    std::string err; // empty: accepted
  } cases[] = {
      {"1e12", refused}, {"768001", refused}, {"0", refused},   {"-48000", refused}, {"0.5", refused},
      {"nan", refused},  {"inf", refused},    {"-inf", refused}, {"", refused},      {"48k", refused},
      {"1", ""},         {"768000", ""},      {"44100.5", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rate);
    Result r = run({"--sr", c.rate, "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~"});
    if (!c.err.empty()) {
      EXPECT_EQ(r.status, 2);
      EXPECT_EQ(r.err, c.err);
      EXPECT_EQ(r.out, "");
      continue;
    }
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, ": dsp64 " + c.rate + (c.rate.find('.') == std::string::npos ? "." : "") + " 64"))
        << r.out;
  }
  // A WAV header holds whole hertz: a fractional rate renders, but not into a file.
  Result fractional = run({"--sr", "22050.5", "--out", path("f.wav"), "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~"});
  EXPECT_EQ(fractional.status, 2);
  EXPECT_EQ(fractional.err, "maxhost: --out " + path("f.wav") + ": a WAV file holds a whole sample rate, and --sr "
                            "22050.5 is none (give a whole one)\n");
  EXPECT_FALSE(fs::exists(path("f.wav")));
  // A file at a rate outside the range: refused unless --sr replaces its rate.
  const std::string fast = writeWav("fast.wav", 1, std::vector<float>(64, 0.25f), 1000000);
  Result r = run({"--in", fast, "maxhost.test~"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.err, "maxhost: cannot read " + fast + ": its sample rate 1000000 Hz is outside 1 to 768000 Hz (give --sr)\n");
  r = run({"--sr", "48000", "--in", fast, "maxhost.test~"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_TRUE(contains(r.out, ": dsp64 48000. 64")) << r.out;
}

TEST_F(MaxhostTest, ScriptFilesRunInCommandLineOrder) {
  std::ofstream(path("script.txt")) << "# a comment\n\n2\n:inlet 1 3.5\n";
  Result r = run({"-e", "1", "-f", path("script.txt"), "-e", "4", "maxhost.test~", "2"});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, std::string(kCreated) +
                       "outlet 3: int 1\n"
                       "outlet 3: int 2\n"
                       "outlet 2: float 3.5\n"
                       "outlet 3: int 4\n" +
                       kFreed);
  // A script costs its bytes, not a string for each of its ten million blank lines (1.6 GB).
  {
    std::ofstream blank(path("blank.txt"), std::ios::binary);
    blank << std::string(10'000'000, '\n') << "5";
  }
  Result many = maxhosttest::runMaxhostWithin(dir_, {"-f", path("blank.txt"), "maxhost.test~", "2"}, 512);
  EXPECT_EQ(many.status, 0) << many.err;
  EXPECT_EQ(many.out, std::string(kCreated) + "outlet 3: int 5\n" + kFreed);
}

// Every file the host reads fails the same way when it is empty or unreadable, or is no regular
// file within its limit (a fifo, a socket, a device, a folder, a loop of links, a sparse file one
// byte over the limit: the neighbours of a real name, refused before a byte is read and without
// waiting, within a memory limit): one line on standard error naming the file and the fault,
// exit status 2, nothing rendered after it.
TEST_F(MaxhostTest, FilesThatCannotBeReadStopTheRunWithOneLine) {
  std::ofstream(path("empty")).close();
  std::ofstream(path("locked")) << "x";
  fs::permissions(path("locked"), fs::perms::none);
  const bool permissionsHold = geteuid() != 0; // root reads everything
  const std::string empty = path("empty"), locked = path("locked");
  const std::string denied = "\"" + locked + "\" cannot be opened: Permission denied";
  const std::string noFrames = writeInput("noframes.wav", 0); // a header, no audio
  struct Case {
    std::vector<std::string> args;
    std::string err;
    bool needsPermissions = false;
  };
  std::vector<Case> cases = {
      {{"--in", empty}, "cannot read input sound: \"" + empty + "\" is empty"},
      {{"--in", locked}, "cannot read input sound: " + denied, true},
      {{"--in", noFrames}, "cannot read " + noFrames + ": it holds no audio frames"},
      {{"-f", empty}, "cannot read script: \"" + empty + "\" is empty"},
      {{"-f", locked}, "cannot read script: " + denied, true},
      {{"-e", ":packet " + empty}, "-e #1: cannot read packet: \"" + empty + "\" is empty"},
      {{"-e", ":packet " + locked}, "-e #1: cannot read packet: " + denied, true},
      {{"-e", ":packet " + path("missing")},
       "-e #1: cannot read packet: \"" + path("missing") + "\" cannot be opened: No such file or directory"},
      {{"-e", ":dialog " + empty}, "-e #1: cannot read dialog answer: \"" + empty + "\" is empty"},
      {{"-e", ":dialog " + locked}, "-e #1: cannot read dialog answer: " + denied, true},
  };
  struct Reader {
    std::string option, what, name;
    outside::Format format;
  };
  for (const Reader& reader : {Reader{"--in", "input sound", "in.wav", outside::formats::HostSound},
                               Reader{"-f", "script", "script.txt", outside::formats::HostScript},
                               Reader{":packet", "packet", "bundle.osc", outside::formats::OscPacket},
                               Reader{":dialog", "dialog answer", "answer.txt", outside::formats::DialogAnswer}}) {
    const fs::path folder = dir_ / fs::path(reader.name).stem();
    fs::create_directories(folder);
    // A dialog answer has no size limit: its "oversize" file is left out.
    const bool unlimited = reader.format.maxBytes == UINT64_MAX;
    std::vector<maxhosttest::OutsideFileCase> made =
        maxhosttest::makeOutsideFileCases(folder, reader.name, unlimited ? 0 : reader.format.maxBytes);
    made.push_back({"the device itself", "/dev/zero", "is a character device, not a file"});
    for (const maxhosttest::OutsideFileCase& c : made) {
      if (unlimited && c.label == "oversize sparse file") continue;
      const bool scripted = reader.option[0] == ':';
      const std::string refusal = "cannot read " + reader.what + ": \"" + c.path + "\" " + c.fault;
      cases.push_back({scripted ? std::vector<std::string>{"-e", reader.option + " " + c.path}
                                : std::vector<std::string>{reader.option, c.path},
                       scripted ? "-e #1: " + refusal : refusal});
    }
  }
  for (const Case& c : cases) {
    if (c.needsPermissions && !permissionsHold) continue;
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"-e", ":tick 1", "maxhost.test~"});
    Result r = maxhosttest::runMaxhostWithin(dir_, args, 512);
    EXPECT_EQ(r.status, 2) << c.err;
    EXPECT_EQ(r.err.rfind("maxhost: " + c.err, 0), 0u) << r.err; // the fault's text may go on (a size)
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_FALSE(contains(r.out, "freed after 1 blocks")) << "the script went on after " << c.err;
  }
  // A dialog answer that does not exist yet names a file to be written.
  Result save = run({"-e", ":dialog " + path("new.txt"), "-e", "open", "maxhost.test~"});
  EXPECT_EQ(save.status, 0) << save.err;
  EXPECT_TRUE(contains(save.out, "open: " + path("new.txt"))) << save.out;
}

// More signal channels than a WAV file holds are refused when DSP starts, before anything is
// rendered; no file is left behind and nothing more is said.
TEST_F(MaxhostTest, OutputChannelLimitIsCheckedBeforeRendering) {
  std::string in = writeInput("in.wav", 1000);
  Result tooMany = run({"--in", in, "--out", path("out.wav"), "maxhost.test~", "1025", "@mc", "1"});
  EXPECT_EQ(tooMany.status, 2);
  EXPECT_EQ(tooMany.err, "maxhost: --out: the object has 1025 signal outlet channels; a WAV file holds at most 1024\n");
  EXPECT_FALSE(fs::exists(path("out.wav")));
  Result scripted = run({"--out", path("out.wav"), "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~", "4096", "@mc", "1"});
  EXPECT_EQ(scripted.status, 2);
  EXPECT_EQ(scripted.err, "maxhost: -e #1: --out: the object has 4096 signal outlet channels; a WAV file holds at most 1024\n");
  EXPECT_FALSE(fs::exists(path("out.wav")));

  // A named pipe is refused without waiting for a reader (a WAV file needs its header completed).
  ASSERT_EQ(mkfifo(path("pipe.wav").c_str(), 0600), 0);
  Result pipe = run({"--out", path("pipe.wav"), "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~"});
  EXPECT_EQ(pipe.status, 2);
  EXPECT_EQ(pipe.err, "maxhost: -e #1: \"" + path("pipe.wav") + "\" is a named pipe (fifo), not a file\n");

  Result most = run({"--out", path("most.wav"), "-e", ":dsp 1", "-e", ":tick 1", "maxhost.test~", "1024", "@mc", "1"});
  EXPECT_EQ(most.status, 0) << most.err;
  Audio m = readOutput("most.wav");
  EXPECT_EQ(m.channels, 1024);
  EXPECT_EQ(m.frames(), 64);
}

// What was not rendered is said on standard error: --out with DSP never on, and input frames a
// script left unrendered.
TEST_F(MaxhostTest, UnrenderedOutputAndInputAreReported) {
  Result noDsp = run({"--out", path("out.wav"), "-e", ":tick 4", "maxhost.test~"});
  EXPECT_EQ(noDsp.status, 0);
  EXPECT_EQ(noDsp.err, "maxhost: warning: --out " + path("out.wav") +
                           ": DSP was never switched on (no --in, no :dsp 1): nothing rendered, no file written\n");
  EXPECT_FALSE(fs::exists(path("out.wav")));

  std::string in = writeInput("in.wav", 1000);
  struct Case {
    std::vector<std::string> script;
    std::string err;
  } cases[] = {
      {{":tick 2"}, "maxhost: rendered 128 of 1000 input frames\n"},
      {{":tick 2", ":dsp 0", ":tick 5", ":dsp 1", ":tick 1"}, "maxhost: rendered 192 of 1000 input frames\n"},
      {{":tick 15"}, "maxhost: rendered 960 of 1000 input frames\n"},
      {{":tick 16"}, ""},
      {{":tick 40"}, ""},
      {{}, ""}, // no blocks in the script: the whole input is rendered
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"--in", in, "--out", path("ticks.wav")};
    for (const std::string& line : c.script) args.insert(args.end(), {"-e", line});
    args.insert(args.end(), {"maxhost.test~", "2"});
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, c.err) << c.script.size();
  }
}

// Outlets are created right to left: a message sent while the object is created, before the
// outlets to the left of its outlet exist, is printed with the outlet's final position.
TEST_F(MaxhostTest, CreationMessagesNameTheOutletsFinalPosition) {
  struct Case {
    std::vector<std::string> box;
    std::string created;
  } cases[] = {
      {{"3", "@announce", "1"}, "outlet 4: created\n"},
      {{"1", "@announce", "1"}, "outlet 2: created\n"},
      {{"2", "@mc", "1", "@announce", "1"}, "outlet 2: created\n"},
  };
  for (const Case& c : cases) {
    std::vector<std::string> args{"-e", "bang", "maxhost.test~"};
    args.insert(args.end(), c.box.begin(), c.box.end());
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    // In order with the posts around it, and numbered as the later messages of the same outlet.
    std::vector<std::string> out = lines(r.out);
    ASSERT_GE(out.size(), 4u) << r.out;
    EXPECT_EQ(out[out.size() - 3] + "\n", c.created) << r.out;
    EXPECT_EQ(out[out.size() - 2], c.created.substr(0, c.created.find(':')) + ": bang") << r.out;
  }
}

// :reopen while DSP runs starts DSP for the new object, as a host does for a reopened patcher: the
// render goes on into the same file, and the --in file is rendered after a script without blocks.
// With DSP off it stays off.
TEST_F(MaxhostTest, ReopenWithDspOnStartsTheNewObjectsDsp) {
  const std::string in = writeInput("in.wav", 1000);
  const struct {
    std::vector<std::string> args;
    long frames;
    std::vector<std::string> freed; // each object's blocks
  } cases[] = {
      {{"--in", in, "-e", ":tick 2", "-e", ":reopen", "-e", ":tick 3"}, 5 * 64, {"2", "3"}},
      {{"--in", in, "-e", ":reopen"}, 16 * 64, {"0", "16"}},
      {{"--threaded", "--in", in, "-e", ":tick 2", "-e", ":reopen", "-e", ":tick 3", "-e", ":sync"},
       5 * 64,
       {"2", "3"}},
      {{"-e", ":dsp 1", "-e", ":tick 2", "-e", ":dsp 0", "-e", ":reopen", "-e", ":tick 3"}, 2 * 64, {"2", "0"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.args[c.args.size() - 2] + " " + c.args.back());
    std::vector<std::string> args = c.args;
    args.insert(args.end(), {"--out", path("out.wav"), "maxhost.test~", "2", "@gain", "0.5"});
    fs::remove(path("out.wav"));
    Result r = run(args);
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(maxhosttest::withoutRenderNote(r.err), "");
    std::vector<std::string> freed;
    const std::string prefix = "post maxhost.test~: freed after ";
    for (const std::string& line : lines(r.out)) {
      if (line.rfind(prefix, 0) == 0) freed.push_back(line.substr(prefix.size(), line.find(' ', prefix.size()) - prefix.size()));
    }
    EXPECT_EQ(freed, c.freed) << r.out;
    Audio out = readOutput("out.wav");
    ASSERT_EQ(out.frames(), c.frames);
    // Each object renders the input where the file has reached.
    for (long f = 0; f < out.frames(); ++f) {
      const bool fed = c.args[0] != "-e" && f < 1000;
      ASSERT_EQ(out.samples[size_t(f * 2)], fed ? inputSample(int(f), 0) * 0.5f : 0.0f) << f;
    }
  }
}

} // namespace
