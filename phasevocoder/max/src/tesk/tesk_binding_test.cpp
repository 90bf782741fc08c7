// The container binding: without the container class, with a class lacking a method, and bound.
#include "tesk/tesk_binding_testing.h"
#include "tesk/tesk_testsupport.h"

#include "maxsdk_host.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace {

template <typename R, typename... A> R teskCallEmpty(R (*fn)(A...)) { return fn(A{}...); }

struct TeskForwarder {
  const char* method;
  bool answersDefault; // the forwarder's result equals its missing-method default
  bool dereferences;   // the test container's method reads its arguments
};

// Calls each forwarder with empty arguments; returns, per method, whether the result was the
// forwarder's default. Methods of the test container that read their arguments are left out.
std::vector<TeskForwarder> teskCallEveryForwarder() {
  static const std::set<std::string> reading = {"xRefSet",   "xRefConnect", "xGetTrackIndex",
                                                "xGetTrack", "xTrkRetain",  "xTrkRelease",
                                                "xTrkSetSampleRate"};
  std::vector<TeskForwarder> out;
#define TESK_METHOD(R, fwd, name, dflt, params, args)                                            \
  if (reading.count(name) == 0) {                                                                \
    R result = teskCallEmpty(&fwd);                                                              \
    out.push_back({name, result == static_cast<R>(dflt), false});                              \
  } else {                                                                                       \
    out.push_back({name, false, true});                                                          \
  }
#include "tesk/tesk_methods.def"
#undef TESK_METHOD
  return out;
}

TEST(TeskBinding, AnswersDefaultsUntilEveryMethodOfTheContainerIsBound) {
  maxsdk::host::configure({});
  // No container installed: -1024, and every forwarder answers its default without a call.
  pvmax::teskBindingResetForTesting("pvmax.TeskAbsent");
  pvmaxtest::takeTeskCalls();
  ASSERT_EQ(teskExt_init(), kTeskNotInstalled);
  ASSERT_EQ(teskExt_init(), kTeskNotInstalled);
  for (const TeskForwarder& f : teskCallEveryForwarder()) {
    if (!f.dereferences) {
      EXPECT_TRUE(f.answersDefault) << f.method;
    }
  }
  TeskSt* ref = reinterpret_cast<TeskSt*>(&ref);
  EXPECT_EQ(teskRef_set(&ref, nullptr, gensym("a")), -1);
  EXPECT_EQ(teskRef_connect(&ref, nullptr, gensym("a")), -1);
  EXPECT_EQ(tesk_getTrackIndex(nullptr, gensym("audio")), 0);
  EXPECT_EQ(tesk_getTrack(nullptr, 0, 0), nullptr);
  EXPECT_EQ(teskTrk_release(nullptr), 0);
  EXPECT_TRUE(pvmaxtest::takeTeskCalls().empty());

  // A container whose class answers "xCropTrack" with its catch-all: -1, the other methods work.
  pvmaxtest::registerTeskClassLacking("pvmax.TeskPartial", "xCropTrack");
  pvmax::teskBindingResetForTesting("pvmax.TeskPartial");
  EXPECT_EQ(teskExt_init(), -1);
  EXPECT_EQ(tesk_cropTrack(nullptr, 1, 2, 0.25, 0.5), -1);
  EXPECT_EQ(tesk_getNumBuffers(nullptr), 7) << "fetched methods keep working";
  pvmaxtest::takeTeskCalls();

  // Complete: bound once, every forwarder reaches its own method with its arguments.
  pvmaxtest::restoreTeskMethod("pvmax.TeskPartial", "xCropTrack");
  EXPECT_EQ(teskExt_init(), 0);
  EXPECT_EQ(teskExt_init(), 0);
  EXPECT_EQ(tesk_cropTrack(nullptr, 1, 2, 0.25, 0.5), 1200);
  std::vector<std::string> expected = {"xCropTrack"};
  for (const TeskForwarder& f : teskCallEveryForwarder()) {
    if (f.dereferences) continue;
    EXPECT_FALSE(f.answersDefault) << f.method;
    expected.push_back(f.method);
  }
  EXPECT_EQ(pvmaxtest::takeTeskCalls(), expected);
  pvmax::teskBindingResetForTesting("Tesk"); // as the other tests expect it
}

TEST(TeskBinding, BindsContainersByNameAndHandsOutRetainedTracks) {
  maxsdk::host::configure({});
  pvmaxtest::registerTeskClass();
  ASSERT_EQ(teskExt_init(), 0);
  TeskSt* made = pvmaxtest::makeTeskContainer("pvmax.tesk1", 2, {"audio", "marks"}, 2, 8, 1000.0);
  TeskSt* ref = nullptr;
  EXPECT_EQ(teskRef_connect(&ref, nullptr, gensym("pvmax.none")), -1);
  EXPECT_EQ(ref, nullptr);
  EXPECT_EQ(teskRef_set(&ref, nullptr, gensym("pvmax.tesk1")), 0);
  EXPECT_EQ(ref, made);
  EXPECT_EQ(tesk_getTrackIndex(ref, gensym("marks")), 1);
  TeskTrkSt* trk = tesk_getTrack(ref, 1, 0);
  ASSERT_EQ(trk, pvmaxtest::teskTrackOf(made, 1, 0));
  EXPECT_EQ(pvmaxtest::teskRetainCount(trk), 1);
  EXPECT_EQ(trk->width, 2);
  EXPECT_EQ(trk->size, 8);
  EXPECT_FLOAT_EQ(trk->data[3 * 2 + 1], 1003.5f);
  EXPECT_EQ(teskTrk_setSampleRate(trk, 44100.5), 1);
  EXPECT_EQ(trk->sampleRate, 44100.5);
  teskTrk_release(trk);
  EXPECT_EQ(pvmaxtest::teskRetainCount(trk), 0);
  EXPECT_EQ(tesk_getTrack(ref, 2, 0), nullptr);
  pvmaxtest::freeTeskContainer(made);
}

} // namespace
