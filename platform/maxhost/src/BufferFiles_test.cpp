// Named buffer~ objects made from WAV files, as tests of buffer-playing externals use them.
#include "BufferFiles.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Supplies WAV files whose samples differ by frame and channel, so that a mixed-up order shows.
// The host is configured anew before each test, after the base class has done its own setup.
class BufferFilesTest : public maxhosttest::HostFolderTest {
protected:
  BufferFilesTest() : HostFolderTest("maxhost_buffer_", false) {}
  void SetUp() override {
    HostFolderTest::SetUp();
    maxsdk::host::configure({});
  }
  // Frame f of channel c holds (f + 1) * (c + 1) / 1024, exact in 32-bit float.
  std::string writeWav(const std::string& name, int channels, int frames, double rate) const {
    std::vector<float> samples(size_t(channels) * size_t(frames));
    for (int f = 0; f < frames; ++f) {
      for (int c = 0; c < channels; ++c) samples[size_t(f * channels + c)] = float((f + 1) * (c + 1)) / 1024.f;
    }
    return HostFolderTest::writeWav(name, channels, samples, rate);
  }
};

TEST_F(BufferFilesTest, NamedBufferFromWavIsFoundByReference) {
  std::string error;
  t_object* b = maxhosttest::loadBufferFromWav("bf.voice", writeWav("voice.wav", 3, 100, 22050.0), error);
  ASSERT_NE(b, nullptr) << error;
  t_buffer_ref* ref = buffer_ref_new(nullptr, gensym("bf.voice"));
  ASSERT_EQ(buffer_ref_getobject(ref), b);
  EXPECT_EQ(buffer_getchannelcount(b), 3);
  EXPECT_EQ(buffer_getframecount(b), 100);
  EXPECT_EQ(buffer_getsamplerate(b), 22050.0);
  float* s = buffer_locksamples(b);
  ASSERT_NE(s, nullptr);
  // The first sample is (0 + 1) * (0 + 1) / 1024. The last one checked has index 299 of 300 floats
  // and holds (99 + 1) * (2 + 1) / 1024, so both ends of the interleaved data are covered.
  EXPECT_EQ(s[0], 1.f / 1024.f);
  EXPECT_EQ(s[99 * 3 + 2], 300.f / 1024.f); // last frame, last channel
  buffer_unlocksamples(b);

  // Loading another file under the name replaces the buffer~ (new rate and geometry).
  t_object* b2 = maxhosttest::loadBufferFromWav("bf.voice", writeWav("mono.wav", 1, 7, 96000.0), error);
  ASSERT_NE(b2, nullptr) << error;
  // The reference is not set again: it must follow the name to the new buffer~. The test frees
  // only b2 at its end, as b was replaced by the load.
  t_buffer_obj* now = buffer_ref_getobject(ref);
  ASSERT_EQ(now, b2);
  EXPECT_EQ(buffer_getchannelcount(now), 1);
  EXPECT_EQ(buffer_getframecount(now), 7);
  EXPECT_EQ(buffer_getsamplerate(now), 96000.0);

  // An empty file gives a buffer~ without samples.
  t_object* empty = maxhosttest::loadBufferFromWav("bf.empty", writeWav("empty.wav", 2, 0, 48000.0), error);
  ASSERT_NE(empty, nullptr) << error;
  EXPECT_EQ(buffer_getframecount(empty), 0);
  // With no frames there is nothing to lock, so no unlock follows.
  EXPECT_EQ(buffer_locksamples(empty), nullptr);
  object_free(empty);
  object_free(ref);
  object_free(b2);
}

TEST_F(BufferFilesTest, MissingOrUnreadableFilesMakeNoBuffer) {
  std::string error;
  EXPECT_EQ(maxhosttest::loadBufferFromWav("bf.missing", path("none.wav"), error), nullptr);
  const std::string none = path("none.wav");
  EXPECT_TRUE(contains(error, '"' + none + "\" cannot be opened: No such file or directory")) << error;
  // The temporary stream is closed at the end of this statement, so the bytes are in the file
  // before it is loaded.
  std::ofstream(path("junk.wav")) << "RIFF junk that is no wave";
  // Emptied so that the check below sees a reason from the second load, not the one left by the
  // first.
  error.clear();
  EXPECT_EQ(maxhosttest::loadBufferFromWav("bf.missing", path("junk.wav"), error), nullptr);
  EXPECT_FALSE(error.empty());
  // Neither failed load may leave a buffer~ behind under the name.
  EXPECT_EQ(maxsdk::host::findBuffer(gensym("bf.missing")), nullptr);
}

} // namespace
