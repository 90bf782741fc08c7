// The main-thread queue and clocks, following the audio time.
#include "TestSupport.h"

#include <gtest/gtest.h>

#include <thread>

namespace {

// Drives the scheduler through its C functions and the host calls, and checks which callbacks ran
// and in what order. The callbacks append to one shared string: note adds the text passed as its
// owner, deferred adds its symbol and atoms in brackets. Audio time moves only when a test
// advances the samples, so due times are exact. The scheduler is shared by the whole process, so
// each test has to free or disarm what it created.
std::string order;
t_class* ownerClass;

void note(void* tag) { order += static_cast<const char*>(tag); }
// The space after the symbol is written even without atoms, hence results such as "[low ]".
void deferred(void*, t_symbol* s, short ac, t_atom* av) {
  order += std::string("[") + s->s_name + " " + maxsdk::host::formatAtoms(ac, av) + "]";
}

class Scheduler : public ::testing::Test {
protected:
  static void SetUpTestSuite() {
    maxsdk::host::Settings s;
    s.sampleRate = 1000; // one sample per millisecond
    s.blockSize = 10;
    maxsdk::host::configure(s);
    ownerClass = class_new("rt.owner", nullptr, nullptr, sizeof(t_object), nullptr, 0);
  }
  // Services the scheduler so that work left over from before does not run inside the test.
  void SetUp() override {
    order.clear();
    maxsdk::host::serviceMainThread();
  }
  maxsdk::test::Lines lines;
};

TEST_F(Scheduler, QueueRunsInOrderOnlyWhenServiced) {
  char a[] = "a", b[] = "b", c[] = "c";
  void* qa = qelem_new(a, (method)note);
  void* qb = qelem_new(b, (method)note);
  void* qc = qelem_new(c, (method)note);
  t_atom one;
  atom_setlong(&one, 1);
  // Run order by number, counted from here: a takes 1, the low call 2, b 3, and c takes a negative
  // number from qelem_front.
  qelem_set(qa);
  defer_low(nullptr, (method)deferred, gensym("low"), 1, &one);
  qelem_set(qb);
  qelem_set(qa); // already pending: keeps its place, runs once
  qelem_front(qc);
  qelem_set(qb);
  qelem_unset(qb);
  defer(nullptr, (method)deferred, gensym("now"), 0, nullptr); // main thread: at once
  EXPECT_EQ(order, "[now ]");
  EXPECT_TRUE(maxsdk::host::mainThreadWorkDue());
  maxsdk::host::serviceMainThread();
  // c comes first through its front number, then a and the low call; b was unset before the
  // service.
  EXPECT_EQ(order, "[now ]ca[low 1]");
  EXPECT_FALSE(maxsdk::host::mainThreadWorkDue());
  // The same defer call that ran at once above is queued here, because the calling thread is not
  // the main one.
  std::thread([&] { defer(nullptr, (method)deferred, gensym("queued"), 1, &one); }).join();
  EXPECT_EQ(order, "[now ]ca[low 1]");
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "[now ]ca[low 1][queued 1]");
  qelem_free(qa);
  qelem_free(qb);
  qelem_free(qc);
}

TEST_F(Scheduler, DeferMediumQueuesEvenOnTheMainThreadInOrderWithDeferLow) {
  t_atom one;
  atom_setlong(&one, 1);
  defer_medium(nullptr, (method)deferred, gensym("medium"), 1, &one);
  defer_low(nullptr, (method)deferred, gensym("low"), 0, nullptr);
  defer_medium(nullptr, (method)deferred, gensym("again"), 0, nullptr);
  EXPECT_EQ(order, "");
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "[medium 1][low ][again ]");
}

TEST_F(Scheduler, ClocksFireWhenTheAudioTimeReachesThem) {
  char a[] = "a", b[] = "b";
  void* ca = clock_new(a, (method)note);
  void* cb = clock_new(b, (method)note);
  double start = 0;
  clock_getftime(&start);
  // Counted from start, a is due at 15 and b at 5, so advancing to 10 fires b alone.
  clock_fdelay(ca, 15);
  clock_delay(cb, 5);
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "");
  maxsdk::host::advanceSamples(10);
  EXPECT_TRUE(maxsdk::host::mainThreadWorkDue());
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "b");
  // Now at 10, a moves from 15 to 30. At 20 the old time would have fired it, the new one does
  // not.
  clock_fdelay(ca, 20); // re-arming replaces the due time
  maxsdk::host::advanceSamples(10);
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "b");
  // b becomes due at 20 and a is still due at 30; when both are served at 30, the earlier due time
  // goes first.
  std::thread([&] { clock_fdelay(cb, 0); }).join(); // from another thread, without a lock
  maxsdk::host::advanceSamples(10);
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "bba");
  EXPECT_EQ(gettime(), long(start) + 30);
  clock_fdelay(ca, 0);
  clock_unset(ca);
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "bba");
  object_free(ca);
  clock_free(cb);
  // The clock is already freed: the call must be refused with an error line instead of arming it.
  clock_fdelay(ca, 1);
  EXPECT_EQ(lines.take(), "error : clock_fdelay: not a clock\n");
}

TEST_F(Scheduler, FreeingTheOwnerDisarmsItsWork) {
  t_object* x = static_cast<t_object*>(object_alloc(ownerClass));
  void* c = clock_new(x, (method)note);
  void* q = qelem_new(x, (method)note);
  clock_fdelay(c, 0);
  qelem_set(q);
  defer_low(x, (method)deferred, gensym("gone"), 0, nullptr);
  // All three kinds of work are waiting at this point, and none of them may reach its callback.
  object_free(x);
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "");
  // Freeing the owner only disarmed the clock and the queue element, so both still have to be
  // freed here.
  object_free(c);
  qelem_free(q);
}

// Carries the clock to its own callback, which gets only the owner pointer.
struct Loop {
  void* clock;
};

void rearm(void* l) {
  order += "r";
  // The audio time stands still during service, so a delay of 0 is due again in the very next
  // round.
  clock_fdelay(static_cast<Loop*>(l)->clock, 0);
}

TEST_F(Scheduler, WorkThatKeepsRearmingIsCutOff) {
  Loop loop;
  loop.clock = clock_new(&loop, (method)rearm);
  clock_fdelay(loop.clock, 0);
  maxsdk::host::serviceMainThread();
  // The clock fires once per round, so the count equals the round limit of 10000.
  EXPECT_EQ(order.size(), 10000u);
  EXPECT_EQ(lines.take(), "bug : scheduler: clocks and queue keep re-arming; left for later\n");
  // The cut-off leaves the clock armed, and its owner is a local variable, so it is disarmed
  // before the test ends.
  clock_unset(loop.clock);
  object_free(loop.clock);
}

// The stop function is a plain function pointer and cannot capture, so its answer lives in a
// global.
bool stopService = false;
bool serviceStops() { return stopService; }

// A host that quits (its service's stop holds) runs each quit task installed until then once,
// before the rest of its deferred work, which stays queued.
TEST_F(Scheduler, AHostThatQuitsRunsItsQuitTasksOnceAndStopsItsDeferredWork) {
  char a[] = "a", b[] = "b", c[] = "c";
  quittask_install((method)note, a);
  quittask_install((method)note, b);
  quittask_install((method)note, c);
  quittask_remove((method)note, b);
  defer_low(nullptr, (method)deferred, gensym("low"), 0, nullptr);
  maxsdk::host::setServiceStop(serviceStops);
  stopService = true;
  maxsdk::host::serviceMainThread();
  // The stop is seen before the first round: a and c run, b was removed, and the low call stays
  // queued.
  EXPECT_EQ(order, "ac");
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "ac"); // once each
  stopService = false;
  maxsdk::host::serviceMainThread();
  EXPECT_EQ(order, "ac[low ]");
  // The stop function is kept in the shared scheduler and would otherwise outlast this test.
  maxsdk::host::setServiceStop(nullptr);
}

} // namespace
