// Creating maxmsp.test~ as a user does: the creation dictionary and its errors, the channel
// limits of the host, the signal inlets and outlets with the dump outlet, the multichannel
// layout and its channel-count warnings, and "initwith".
#include "MaxmspHost.h"

namespace maxmsptest {
namespace {

using Creation = HostTest;

TEST_F(Creation, AttributesComeFromTheDictionary) {
  Result r = script({":assist in 0", ":assist in 2", ":assist out 0", ":assist out 1", "/dump/dsp/latency"},
                    {"@inputs", "3", "@outputs", "1"});
  ASSERT_EQ(r.status, 0) << r.err;
  // "/dsp/latency" leaves by the dump outlet, right of the signal outlet, also when it is sent
  // while the object is created, before the signal outlet exists.
  EXPECT_EQ(r.out,
            "outlet 1: /dsp/latency 0\n"
            "assist in 0: input #1\n"
            "assist in 2: input #3\n"
            "assist out 0: output #1\n"
            "assist out 1: dumpout\n"
            "outlet 1: /dsp/latency 0\n");
}

TEST_F(Creation, AMissingAttributeFailsTheCreation) {
  // "inputs" has a default, "outputs" none: the first is set, the second reported.
  Result r = script({}, {});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out,
            "error maxmsp.test~: dictionary doesnt have entry for outputs \n"
            "error maxmsp.test~: error parsing dictionary \n");
  EXPECT_TRUE(contains(r.err, "could not create an object of class \"maxmsp.test~\""));
}

TEST_F(Creation, ChannelLimitsFollowTheHostVersion) {
  struct Case {
    const char* version;
    const char* inputs;
    const char* outputs;
    int status;
    const char* error;
  };
  const Case cases[] = {
      {"735", "251", "1", 1, "error maxmsp.test~: too many input channels : 251 \n"},
      {"735", "1", "251", 1, "error maxmsp.test~: too many output channels : 251 \n"},
      {"735", "250", "250", 0, ""},
      {"812", "251", "1", 0, ""},
      {"4812", "251", "1", 0, ""}, // the 0x4000 bit is not part of the version
      {"812", "8193", "1", 1, "error maxmsp.test~: too many input channels : 8193 \n"},
  };
  for (const Case& c : cases) {
    Result r = script({}, {"@inputs", c.inputs, "@outputs", c.outputs}, {"--maxversion", c.version});
    EXPECT_EQ(r.status, c.status) << c.version << " " << c.inputs << " " << c.outputs;
    if (c.status != 0) {
      EXPECT_EQ(r.out, c.error);
    } else {
      EXPECT_EQ(r.out, "outlet " + std::string(c.outputs) + ": /dsp/latency 0\n"); // right of the outputs
    }
  }
}

TEST_F(Creation, TheMultichannelAttributeExistsFromMax8) {
  Result r = script({}, {"@outputs", "1", "@mc", "1"}, {"--maxversion", "735"});
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(contains(r.out, "error maxmsp.test~: no attribute \"mc\"")) << r.out;
}

TEST_F(Creation, WithoutChannelsThereIsNoSignalInletNorOutlet) {
  for (const char* mc : {"0", "1"}) {
    Result r = script({":dsp 1", "/dump/dsp/latency"}, {"@inputs", "0", "@outputs", "0", "@mc", mc});
    ASSERT_EQ(r.status, 0) << r.err;
    // The dump outlet stays the only outlet.
    EXPECT_EQ(r.out, "outlet 0: /dsp/latency 0\noutlet 0: /dsp/latency 0\noutlet 0: /dsp/latency 0\n") << mc;
  }
}

TEST_F(Creation, MultichannelCordsWarnOnlyAboutExtraChannels) {
  struct Case {
    const char* cords;
    const char* warning;
  };
  const Case cases[] = {
      {"7", ""},
      {"8", ""},
      {"9", "warn maxmsp.test~: inlet #1 expects 8 signals, but receives 9. The extra channel is discarded. \n"},
      {"12", "warn maxmsp.test~: inlet #1 expects 8 signals, but receives 12. The 4 extra channels are discarded. \n"},
  };
  for (const Case& c : cases) {
    Result r = script({":dsp 1", ":assist in 0", ":assist out 0"}, {"@mc", "1", "@inputs", "8", "@outputs", "4"},
                      {"--cords", c.cords});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.out, std::string("outlet 1: /dsp/latency 0\n") + c.warning +
                         "outlet 1: /dsp/latency 0\n"
                         "assist in 0: input (8 channels)\n"
                         "assist out 0: output (4 channels)\n")
        << c.cords;
  }
}

TEST_F(Creation, TheMultichannelOutletCarriesEveryOutput) {
  std::vector<float> in;
  for (int frame = 0; frame < 128; ++frame) {
    for (int channel = 0; channel < 3; ++channel) in.push_back(0.125f * float(channel + 1) + 0.001f * float(frame));
  }
  Result r = script({"/gain 2"}, {"@mc", "1", "@inputs", "3", "@outputs", "4"},
                    {"--in", writeWav("in.wav", 3, in), "--out", path("out.wav")});
  ASSERT_EQ(r.status, 0) << r.err;
  int channels = 0;
  std::vector<float> out = readWav("out.wav", channels);
  ASSERT_EQ(channels, 4);
  ASSERT_EQ(out.size(), 128u * 4);
  for (size_t frame = 0; frame < 128; ++frame) {
    for (size_t channel = 0; channel < 3; ++channel) {
      ASSERT_EQ(out[frame * 4 + channel], 2.0f * in[frame * 3 + channel]) << frame << " " << channel;
    }
    ASSERT_EQ(out[frame * 4 + 3], 0.0f); // an output without input
  }
}

TEST_F(Creation, SeparateCordsExpectMonoSignals) {
  Result r = script({":dsp 1"}, {"@inputs", "3", "@outputs", "1"}, {"--cords", "1,1,2"});
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out,
            "outlet 1: /dsp/latency 0\n"
            "warn maxmsp.test~: inlet #3 expects mono signal. Ony the first channel will be processed. \n"
            "outlet 1: /dsp/latency 0\n");
}

TEST_F(Creation, InitwithMessagesFollowThePathOfPatchMessages) {
  Result r = script({"/info"}, {"@outputs", "1", "@initwith", "\"/gain 0.5, /name hello, /nothing 2 3, oops\""});
  ASSERT_EQ(r.status, 0) << r.err;
  // Each message in order; the failures are reported and creation goes on.
  EXPECT_EQ(r.out,
            "outlet 1: /dsp/latency 0\n"
            "error maxmsp.test~: error occurred when processing \"/nothing 2 3\". Reason: unknown address \n"
            "error maxmsp.test~: malformed OSC address (missing initial '/') : oops  \n"
            "post maxmsp.test~: maxmsp test processor\n"
            "post maxmsp.test~: gain 0.5\n"
            "post maxmsp.test~: name hello\n");
}

} // namespace
} // namespace maxmsptest
