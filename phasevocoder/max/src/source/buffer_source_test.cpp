// Sources of the buffer-playing modes: buffer~ first, then a container track; per-block locking.
#include "source/buffer_source.h"
#include "tesk/tesk_testsupport.h"

#include "maxsdk_host.h"

#include <gtest/gtest.h>

#include <mutex>
#include <string>

namespace {

// Registered once for the suite; its name is the prefix of the error lines the tests expect.
t_class* sourceOwnerClass;

// Gives each test a fresh owner and source, with posted lines collected in `lines` and
// reinitialisation requests counted in `reinits`. A test compares the output through takeLines,
// which also empties it, so each comparison covers only what was posted since the last one.
class BufferSourceTest : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    sourceOwnerClass = class_new("pvmax.sourceowner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
    pvmaxtest::registerTeskClass();
    // The container class has to be registered first, since binding looks it up by name and fails
    // without it.
    ASSERT_EQ(teskExt_init(), 0);
  }
  void SetUp() override {
    maxsdk::host::setLineSink([this](std::string_view line) {
      std::lock_guard lock(linesMutex);
      lines += std::string(line) + "\n";
    });
    owner = static_cast<t_object*>(object_alloc(sourceOwnerClass));
    pvmax::bufferSourceInit(source, owner, [](void* c) { ++*static_cast<int*>(c); }, &reinits);
  }
  void TearDown() override {
    // The source goes before its owner, and the sink, which captures this fixture, is removed
    // before the fixture dies.
    pvmax::bufferSourceFree(source);
    object_free(owner);
    maxsdk::host::setLineSink(nullptr);
  }
  std::string takeLines() {
    std::lock_guard lock(linesMutex);
    return std::exchange(lines, {});
  }
  // Fills the buffer with a ramp, so a sample's value is its index: frame f of channel c holds f *
  // channels + c.
  static t_object* makeBuffer(const char* name, long channels, long frames, double rate) {
    std::vector<float> samples(size_t(channels * frames));
    for (size_t i = 0; i < samples.size(); ++i) samples[i] = float(i);
    std::string error;
    return maxsdk::host::newBuffer(gensym(name), channels, frames, rate, samples.data(), error);
  }
  void setIndex(double index) {
    t_atom a;
    atom_setfloat(&a, index);
    pvmax::bufferSourceSetIndex(source, 1, &a);
  }

  t_object* owner = nullptr;
  pvmax::BufferSource source;
  int reinits = 0;
  std::mutex linesMutex;
  std::string lines;
};

TEST_F(BufferSourceTest, BufferOfTheNameWinsOverTheContainerAndIsLockedPerBlock) {
  // Both sources share one name but differ in rate, channels and frames, so the values read later
  // tell which one answered.
  TeskSt* tesk = pvmaxtest::makeTeskContainer("pvmax.both", 1, {"audio"}, 4, 16, 8000.0);
  t_object* buf = makeBuffer("pvmax.both", 2, 10, 44100.0);
  pvmax::bufferSourceSet(source, gensym("pvmax.both"));
  EXPECT_EQ(takeLines(), "post : tmx buffer sample rate change: 0.000000 -> 44100.000000\n");
  EXPECT_EQ(reinits, 1);
  EXPECT_TRUE(pvmax::bufferSourceCheck(source));

  ASSERT_EQ(pvmax::bufferSourceRetain(source), 1);
  EXPECT_EQ(source.bufferObject, buf);
  EXPECT_EQ(source.sourceRate, 44100.0);
  EXPECT_EQ(maxsdk::host::bufferLocks(buf), 1);
  EXPECT_EQ(pvmax::bufferSourceChannels(source), 2);
  EXPECT_EQ(pvmax::bufferSourceFrames(source), 10);
  // Two channels of 10 frames make 20 samples; index 9 * 2 + 1 = 19 is the last one, the second
  // channel of frame 9.
  EXPECT_EQ(source.samples[19], 19.f);
  pvmax::bufferSourceRelease(source);
  EXPECT_EQ(maxsdk::host::bufferLocks(buf), 0);
  EXPECT_EQ(source.samples, nullptr);

  // The buffer~ goes: the next block plays the container's track, retained for the block only.
  object_free(buf);
  EXPECT_TRUE(pvmax::bufferSourceCheck(source));
  // The check binds the container itself, because the buffer~ reference no longer finds an object.
  EXPECT_EQ(source.container, tesk);
  ASSERT_EQ(pvmax::bufferSourceRetain(source), 1);
  EXPECT_EQ(source.bufferObject, nullptr);
  EXPECT_EQ(source.container, tesk);
  TeskTrkSt* trk = pvmaxtest::teskTrackOf(tesk, 0, 0);
  EXPECT_EQ(source.track, trk);
  EXPECT_EQ(pvmaxtest::teskRetainCount(trk), 1);
  EXPECT_EQ(source.sourceRate, 8000.0);
  EXPECT_EQ(pvmax::bufferSourceChannels(source), 4);
  EXPECT_EQ(pvmax::bufferSourceFrames(source), 16);
  EXPECT_EQ(source.samples, trk->data);
  pvmax::bufferSourceRelease(source);
  EXPECT_EQ(pvmaxtest::teskRetainCount(trk), 0);
  // Retain left bufferObject null and release cleared the track, so no source remains to measure.
  EXPECT_EQ(pvmax::bufferSourceFrames(source), 0);
  pvmaxtest::freeTeskContainer(tesk);
  EXPECT_EQ(takeLines(), "");
  // Neither is left: the check fails even though a container was bound before.
  EXPECT_FALSE(pvmax::bufferSourceCheck(source));
  EXPECT_EQ(source.container, nullptr);
  EXPECT_EQ(takeLines(), "error pvmax.sourceowner: cannot find buffer~ nor Tesk named \"pvmax.both\"\n");
}

TEST_F(BufferSourceTest, ContainerBufferAndTrackAreChosenByIndexAndName) {
  TeskSt* tesk = pvmaxtest::makeTeskContainer("pvmax.multi", 3, {"marks", "audio"}, 1, 8, 16000.0);
  pvmax::bufferSourceSet(source, gensym("pvmax.multi"));
  // The container's 16000 Hz differs from the initial 0, which counts as one change.
  EXPECT_EQ(reinits, 1);
  takeLines();
  // Index 3 from outside is container buffer 2 from 0, and "audio" is the second track name, hence
  // teskTrackOf(tesk, 2, 1) below.
  setIndex(3);
  ASSERT_EQ(pvmax::bufferSourceRetain(source), 1);
  EXPECT_EQ(source.track, pvmaxtest::teskTrackOf(tesk, 2, 1));
  EXPECT_EQ(source.samples[5], 6.f); // frame 5 of buffer 3: 5 + 0.5 * 2
  pvmax::bufferSourceRelease(source);

  setIndex(0); // below 1: 1
  EXPECT_EQ(source.bufferIndex, 1);
  setIndex(-7);
  EXPECT_EQ(source.bufferIndex, 1);
  // A message without atoms leaves the index as it was and posts the one error expected at the
  // end; the values below 1 are corrected silently.
  pvmax::bufferSourceSetIndex(source, 0, nullptr);
  EXPECT_EQ(source.bufferIndex, 1);

  // A track name the container does not have: rate 0, no samples, nothing held.
  source.trackName = gensym("nosuch");
  EXPECT_EQ(pvmax::bufferSourceRetain(source), 0);
  EXPECT_EQ(source.sourceRate, 0.0);
  EXPECT_EQ(source.track, nullptr);
  pvmax::bufferSourceRelease(source);
  // Every track's count is back at 0: neither the played block nor the failed lookup left a retain
  // behind.
  for (int b = 0; b < 3; ++b) {
    for (int t = 0; t < 2; ++t) EXPECT_EQ(pvmaxtest::teskRetainCount(pvmaxtest::teskTrackOf(tesk, b, t)), 0);
  }
  // A buffer index past the container's buffers: no track.
  source.trackName = gensym("audio");
  // 9 becomes 8 from 0, while the three buffers end at 2.
  setIndex(9);
  EXPECT_EQ(pvmax::bufferSourceRetain(source), 0);
  pvmax::bufferSourceRelease(source);
  pvmaxtest::freeTeskContainer(tesk);
  EXPECT_EQ(takeLines(), "error pvmax.sourceowner: missing or invalid argument for bufferindex attribute\n");
}

TEST_F(BufferSourceTest, MissingSourcesAndBadMessagesArePostedAndTheSourceIsKept) {
  EXPECT_FALSE(pvmax::bufferSourceCheck(source));
  EXPECT_EQ(pvmax::bufferSourceRetain(source), 0);
  pvmax::bufferSourceRelease(source);
  EXPECT_EQ(takeLines(), "error pvmax.sourceowner: no buffer~ nor tesk\n");

  t_atom name;
  atom_setsym(&name, gensym("pvmax.nothing"));
  pvmax::bufferSourceSetMessage(source, 1, &name);
  EXPECT_EQ(reinits, 0) << "nothing found: no rate change";
  EXPECT_FALSE(pvmax::bufferSourceCheck(source));
  EXPECT_EQ(pvmax::bufferSourceRetain(source), 0);
  EXPECT_EQ(source.sourceRate, 0.0);
  pvmax::bufferSourceRelease(source);
  // Neither a number nor an empty message reaches bufferSourceSet, so the earlier name survives.
  t_atom number;
  atom_setlong(&number, 3);
  pvmax::bufferSourceSetMessage(source, 1, &number);
  pvmax::bufferSourceSetMessage(source, 0, nullptr);
  EXPECT_EQ(source.bufferName, gensym("pvmax.nothing"));
  EXPECT_EQ(takeLines(),
            "error pvmax.sourceowner: cannot find buffer~ nor Tesk named \"pvmax.nothing\"\n"
            "error pvmax.sourceowner: missing or invalid argument for set\n"
            "error pvmax.sourceowner: missing or invalid argument for set\n");

  // An empty buffer~: no samples, and no lock to give back.
  t_object* empty = makeBuffer("pvmax.nothing", 1, 0, 22050.0);
  EXPECT_TRUE(pvmax::bufferSourceCheck(source));
  // The object and its rate are found, yet there are no samples, so the result is 0 while
  // sourceRate is 22050.
  EXPECT_EQ(pvmax::bufferSourceRetain(source), 0);
  EXPECT_EQ(source.sourceRate, 22050.0);
  pvmax::bufferSourceRelease(source);
  EXPECT_EQ(maxsdk::host::bufferLocks(empty), 0);
  object_free(empty);
  // The reference outlives the buffer~ it named, so notifications still go through it until the
  // name is cleared.
  EXPECT_EQ(pvmax::bufferSourceNotify(source, gensym("pvmax.nothing"), gensym("buffer_modified"), nullptr,
                                      nullptr),
            MAX_ERR_NONE);
  pvmax::bufferSourceSet(source, nullptr);
  EXPECT_EQ(source.bufferRef, nullptr);
  EXPECT_EQ(source.bufferName, nullptr);
  EXPECT_EQ(takeLines(), "");
}

TEST_F(BufferSourceTest, RateChangeOfTheNamedSourceIsPostedOnceAndReinitialises) {
  t_object* a = makeBuffer("pvmax.rate1", 1, 4, 44100.0);
  t_object* b = makeBuffer("pvmax.rate2", 1, 4, 48000.0);
  pvmax::bufferSourceSet(source, gensym("pvmax.rate1"));
  pvmax::bufferSourceSet(source, gensym("pvmax.rate2"));
  // Repeating the name finds 48000 again, equal to the stored rate: three calls give two posts and
  // two requests.
  pvmax::bufferSourceSet(source, gensym("pvmax.rate2"));
  EXPECT_EQ(takeLines(),
            "post : tmx buffer sample rate change: 0.000000 -> 44100.000000\n"
            "post : tmx buffer sample rate change: 44100.000000 -> 48000.000000\n");
  EXPECT_EQ(reinits, 2);
  object_free(a);
  object_free(b);
}

} // namespace
