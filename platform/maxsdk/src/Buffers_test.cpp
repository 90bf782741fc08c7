// buffer~ objects, references by name, locking, geometry and notifications of reference owners.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Drives buffer~ objects through the public C calls and the host helpers, and compares both
// results and console lines. A test makes a named buffer~ with newBuffer, reaches it directly or
// through a reference, and frees it before it ends. The references' owner is an object of a small
// class registered once for the suite; its notify method records what arrives. Lines are drained
// with take(), so an expected error belongs to the stretch of calls since the previous take().
struct BufferUser {
  // Has to stay first: object_alloc returns the object's address, which the test casts straight to
  // BufferUser*.
  t_object ob;
  // The test never sets this, so its first expected count of 1 relies on object_alloc handing out
  // zeroed memory.
  long notifications;
  t_symbol* lastMessage;
};

t_class* bufferUserClass;

// Keeps only the latest message: when a replacement sends unbinding and then binding, the count
// shows both but lastMessage shows one.
t_max_err bufferUserNotify(BufferUser* x, t_symbol*, t_symbol* msg, void*, void*) {
  ++x->notifications;
  x->lastMessage = msg;
  return MAX_ERR_NONE;
}

class Buffers : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::configure({});
    bufferUserClass = class_new("rt.bufferuser", nullptr, nullptr, sizeof(BufferUser), nullptr, 0);
    // A_CANT keeps notify out of message dispatch, where hostOnly() passes over such entries.
    class_addmethod(bufferUserClass, (method)bufferUserNotify, "notify", A_CANT, 0);
  }
  maxsdk::test::Lines lines;
};

TEST_F(Buffers, ReferencesFollowTheBufferOfTheirName) {
  auto* user = static_cast<BufferUser*>(object_alloc(bufferUserClass));
  t_buffer_ref* ref = buffer_ref_new(&user->ob, gensym("rt.buf"));
  // A reference may name a buffer~ that does not exist yet; asking it is no error and prints
  // nothing.
  EXPECT_EQ(buffer_ref_exists(ref), 0);
  EXPECT_EQ(buffer_ref_getobject(ref), nullptr);

  // Interleaved by frame: channel 0 holds 0, 1, 2 and channel 1 holds 10, 11, 12.
  const float samples[] = {0.f, 10.f, 1.f, 11.f, 2.f, 12.f};
  std::string error;
  t_object* b = maxsdk::host::newBuffer(gensym("rt.buf"), 2, 3, 48000.0, samples, error);
  ASSERT_NE(b, nullptr) << error;
  EXPECT_EQ(user->notifications, 1);
  EXPECT_EQ(user->lastMessage, gensym("globalsymbol_binding"));
  EXPECT_EQ(buffer_ref_exists(ref), 1);
  ASSERT_EQ(buffer_ref_getobject(ref), b);
  EXPECT_EQ(buffer_getchannelcount(b), 2);
  EXPECT_EQ(buffer_getframecount(b), 3);
  EXPECT_EQ(buffer_getsamplerate(b), 48000.0);
  EXPECT_EQ(buffer_getname(b), gensym("rt.buf"));
  float* locked = buffer_locksamples(b);
  ASSERT_NE(locked, nullptr);
  EXPECT_EQ(maxsdk::host::bufferLocks(b), 1);
  // Frame 2, channel 1 of 2 channels is index 2 * 2 + 1 = 5, the last sample.
  EXPECT_EQ(locked[2 * 2 + 1], 12.f);
  buffer_unlocksamples(b);
  EXPECT_EQ(maxsdk::host::bufferLocks(b), 0);
  EXPECT_EQ(buffer_ref_notify(ref, gensym("rt.buf"), gensym("buffer_modified"), b, nullptr), MAX_ERR_NONE);

  // Replaced under the name: the reference finds the new one at once.
  t_object* b2 = maxsdk::host::newBuffer(gensym("rt.buf"), 1, 4, 44100.0, nullptr, error);
  ASSERT_NE(b2, nullptr);
  EXPECT_EQ(buffer_ref_getobject(ref), b2);
  EXPECT_EQ(buffer_getsamplerate(buffer_ref_getobject(ref)), 44100.0);
  EXPECT_EQ(user->notifications, 3); // unbinding of the old, binding of the new

  // Pointed at another name, then that buffer~ goes away.
  t_object* other = maxsdk::host::newBuffer(gensym("rt.other"), 1, 1, 8000.0, nullptr, error);
  buffer_ref_set(ref, gensym("rt.other"));
  EXPECT_EQ(buffer_ref_getobject(ref), other);
  object_free(other);
  EXPECT_EQ(user->lastMessage, gensym("globalsymbol_unbinding"));
  EXPECT_EQ(buffer_ref_exists(ref), 0);
  EXPECT_EQ(maxsdk::host::findBuffer(gensym("rt.other")), nullptr);
  EXPECT_EQ(maxsdk::host::findBuffer(gensym("rt.buf")), b2);
  EXPECT_EQ(lines.take(), "");
  // The reference goes before its owner, because notifications are sent to that owner.
  object_free(ref);
  object_free(b2);
  object_free(&user->ob);
}

TEST_F(Buffers, FreedWhileLockedKeepsItsSamplesAndBadCallsAreReported) {
  std::string error;
  const float one = 0.5f;
  t_object* b = maxsdk::host::newBuffer(gensym("rt.locked"), 1, 1, 1000.0, &one, error);
  float* locked = buffer_locksamples(b);
  ASSERT_NE(locked, nullptr);
  object_free(b);
  EXPECT_EQ(*locked, 0.5f); // still readable by the block that locked it
  buffer_unlocksamples(b);
  EXPECT_EQ(lines.take(), "");

  t_object* empty = maxsdk::host::newBuffer(gensym("rt.empty"), 1, 0, 1000.0, nullptr, error);
  ASSERT_NE(empty, nullptr);
  // With no frames there is nothing to lock, so the unlock below has no lock to match and gives
  // the first of the expected error lines.
  EXPECT_EQ(buffer_locksamples(empty), nullptr);
  buffer_unlocksamples(empty);
  object_free(empty);

  struct Bad {
    long channels, frames;
    double rate;
    const char* error;
  };
  // Both channel limits are missed by one. Zero frames were accepted above, so -1 is the first bad
  // count. NaN has its own row because a test such as rate <= 0 is false for it.
  for (const Bad& bad : {Bad{0, 4, 1000.0, "buffer~ \"rt.bad\": 0 channels (1 to 1024)"},
                         Bad{1025, 4, 1000.0, "buffer~ \"rt.bad\": 1025 channels (1 to 1024)"},
                         Bad{1, -1, 1000.0, "buffer~ \"rt.bad\": -1 frames"},
                         Bad{1, 4, 0.0, "buffer~ \"rt.bad\": sample rate 0"},
                         Bad{1, 4, std::nan(""), "buffer~ \"rt.bad\": sample rate nan"}}) {
    error.clear();
    EXPECT_EQ(maxsdk::host::newBuffer(gensym("rt.bad"), bad.channels, bad.frames, bad.rate, nullptr, error),
              nullptr);
    EXPECT_EQ(error, bad.error);
  }
  EXPECT_EQ(buffer_getframecount(nullptr), 0);
  EXPECT_EQ(buffer_getsamplerate(nullptr), 0.0);
  EXPECT_EQ(buffer_ref_getobject(nullptr), nullptr);
  // The class name stands before the colon; a call on null has no object to name, hence "error :".
  EXPECT_EQ(lines.take(),
            "error buffer~: buffer_unlocksamples: the buffer~ is not locked\n"
            "error : buffer_getframecount: null buffer~\n"
            "error : buffer_getsamplerate: null buffer~\n"
            "error : buffer_ref_getobject: null buffer~ reference\n");
}

} // namespace
