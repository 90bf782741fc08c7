// The main-thread queue (defer, defer_low, queue elements) and clocks. Clocks follow the audio
// time (samples rendered); the host runs due clocks and queued items on its main thread between
// audio blocks. Setting a clock or a queue element takes no lock, so perform routines may do it.
#include "Runtime.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <exception>
#include <iterator>
#include <limits>
#include <thread>

namespace maxsdk {

namespace {

// Collects calls to be made later and makes them from serviceMainThread, round after round: first
// the clocks whose time has come, then the queue. The C functions that schedule work number it,
// store it and raise a hint, queuePending or earliestDue, which mainThreadWorkDue reads without
// the lock. One mutex guards the lists and is released before a callback runs, because callbacks
// may call back into these functions. A pass therefore works from a snapshot and looks at an item
// again just before its call.
constexpr double kNever = std::numeric_limits<double>::infinity();
constexpr long kMaxRounds = 10000; // work that keeps re-arming itself at the same time

// ob must stay the first member: the t_object pointer that clock_new hands out is cast back to
// Clock in asClock and clockFree.
struct Clock {
  t_object ob;
  void* owner = nullptr;
  method fn = nullptr;
  // Milliseconds of audio time; NaN means not armed, so the scans test isnan before they use the
  // value.
  std::atomic<double> due{std::nan("")};
  std::atomic<std::int64_t> seq{0};
};

} // namespace

} // namespace maxsdk

struct maxsdk_qelem {
  t_ptr_uint magic = maxsdk::kQelemMagic;
  void* owner = nullptr;
  method fn = nullptr;
  // While this is true, further qelem_set calls add nothing, so many sets lead to one run.
  std::atomic<bool> pending{false};
  std::atomic<std::int64_t> seq{0};
};

namespace maxsdk {

namespace {

// Holds its own copy of the atoms, so the caller's array may go once the call is queued. A null fn
// marks a cancelled entry.
struct Deferred {
  std::int64_t seq;
  void* owner;
  method fn;
  t_symbol* selector;
  std::vector<t_atom> atoms;
};

struct Scheduler {
  std::mutex mutex;
  std::vector<Clock*> clocks;
  std::vector<maxsdk_qelem*> qelems;
  std::deque<Deferred> deferred;
  // Ordinary items count up from 1 and front items count down from -1, so sorting by number yields
  // the run order. Two ordinary items followed by two front ones get 1, 2, -1, -2 and run as -2,
  // -1, 1, 2.
  std::atomic<std::int64_t> nextSeq{1};
  std::atomic<std::int64_t> nextFrontSeq{-1};
  std::atomic<bool> queuePending{false};
  // May be lower than the real earliest time, for example after clock_unset; the next runDueClocks
  // then fires nothing and corrects it.
  std::atomic<double> earliestDue{kNever};
  std::atomic<bool (*)()> serviceStop{nullptr};
  std::vector<std::pair<method, void*>> quitTasks; // under mutex
  std::atomic<std::int64_t> samples{0};
  // The thread that first touches the scheduler counts as the main thread until markMainThread
  // names another.
  std::thread::id mainThread = std::this_thread::get_id();
};

// The instance is never deleted, so calls made while the process shuts down still find it.
Scheduler& scheduler() {
  static Scheduler* instance = new Scheduler;
  return *instance;
}

thread_local bool audioThread = false;

void lowerEarliest(double due) {
  std::atomic<double>& earliest = scheduler().earliestDue;
  double current = earliest.load();
  // A failed exchange reloads current, so the loop ends once another thread has stored a time at
  // least as early. With 30 stored, 20 replaces it and a later 25 changes nothing.
  while (due < current && !earliest.compare_exchange_weak(current, due)) {
  }
}

void clockFree(t_object* x) {
  auto* c = reinterpret_cast<Clock*>(x);
  Scheduler& s = scheduler();
  {
    std::lock_guard lock(s.mutex);
    // Leaves the list before it is buried, so a runDueClocks pass that still holds the pointer no
    // longer finds it and skips it.
    s.clocks.erase(std::remove(s.clocks.begin(), s.clocks.end(), c), s.clocks.end());
  }
  c->due.store(std::nan(""));
  bury(c);
}

ClassImpl* clockClass() {
  static ClassImpl* cls = internalClass("clock", clockFree);
  return cls;
}

// Lock-free check: perform routines arm clocks.
Clock* asClock(void* c, const char* caller) {
  auto* x = static_cast<t_object*>(c);
  // The order matters: the class is looked up only after the magic and runtime tests have passed.
  if (x == nullptr || x->o_magic != kObjectMagic || x->o_runtime == nullptr ||
      rawInstance(x)->cls != clockClass()) {
    runtimeError(nullptr, caller, c ? "not a clock" : "null clock");
    return nullptr;
  }
  return static_cast<Clock*>(c);
}

maxsdk_qelem* asQelem(void* q, const char* caller) {
  auto* qe = static_cast<maxsdk_qelem*>(q);
  if (qe == nullptr || qe->magic != kQelemMagic) {
    runtimeError(nullptr, caller, q ? "not a queue element" : "null queue element");
    return nullptr;
  }
  return qe;
}

void arm(Clock* c, double due) {
  // Each arming takes a new number, so of two clocks due at the same time the one armed last runs
  // last.
  c->seq.store(scheduler().nextSeq.fetch_add(1));
  // Stored before earliestDue is lowered: if runDueClocks overwrites the lowered value, its second
  // scan still finds this due time.
  c->due.store(due);
  lowerEarliest(due);
}

template <typename F>
void guardedCall(void* owner, const char* what, F&& call) {
  // The owner can be any pointer, even a text buffer, so it goes to postLine only if it is a live
  // object.
  const void* postAs = isLive(owner) ? owner : nullptr;
  try {
    call();
  } catch (const std::exception& e) {
    postLine(PostKind::Bug, postAs, format("exception in %s: %s", what, e.what()));
  } catch (...) {
    postLine(PostKind::Bug, postAs, format("exception in %s", what));
  }
}

// The host quits: the quit tasks installed until now run, once each, outside the lock.
void runQuitTasks() {
  Scheduler& s = scheduler();
  std::vector<std::pair<method, void*>> tasks;
  {
    std::lock_guard lock(s.mutex);
    // Emptying the list first gives the once-only rule, and lets a task install another one
    // without deadlock; that one waits for the next stop check.
    tasks.swap(s.quitTasks);
  }
  for (auto& [fn, arg] : tasks)
    guardedCall(arg, "a quit task", [&] { reinterpret_cast<void (*)(void*)>(fn)(arg); });
}

// More than a query: when the stop function holds, this also runs the quit tasks. Repeated calls
// then find the list empty. With no stop function set, service never stops early.
bool stopRequested() {
  bool (*stop)() = scheduler().serviceStop.load();
  if (stop == nullptr || !stop()) return false;
  runQuitTasks();
  return true;
}

bool runDueClocks() {
  Scheduler& s = scheduler();
  // Read once, so that one pass judges all clocks against the same time.
  double now = host::nowMs();
  std::vector<std::pair<std::pair<double, std::int64_t>, Clock*>> due;
  {
    std::lock_guard lock(s.mutex);
    for (Clock* c : s.clocks) {
      double d = c->due.load();
      if (!std::isnan(d) && d <= now) due.push_back({{d, c->seq.load()}, c});
    }
  }
  // Sorts by due time, then by arming number: (5, 9) comes before (10, 3), which comes before (10,
  // 7).
  std::sort(due.begin(), due.end(), [](auto& a, auto& b) { return a.first < b.first; });
  bool ran = false;
  for (auto& [key, c] : due) {
    if (stopRequested()) break; // the rest stays due
    void* owner = nullptr;
    method fn = nullptr;
    {
      std::lock_guard lock(s.mutex);
      // An earlier callback may have freed this clock. Only the pointer is compared, so nothing is
      // read from it until it is found.
      if (std::find(s.clocks.begin(), s.clocks.end(), c) == s.clocks.end()) continue;
      double expected = key.first;
      // Claims the clock only if its due time is still the one in the snapshot: seen at 5 and
      // re-armed for 25, it stays armed for 25. Clearing it before the call lets the callback arm
      // it again.
      if (!c->due.compare_exchange_strong(expected, std::nan(""))) continue; // re-armed or unset
      owner = c->owner;
      fn = c->fn;
    }
    // The owner was freed but the clock was armed again afterwards; it is disarmed without a call.
    if (fn == nullptr) continue;
    ran = true;
    guardedCall(owner, "a clock", [&] { reinterpret_cast<void (*)(void*)>(fn)(owner); });
  }
  std::lock_guard lock(s.mutex);
  // lowerEarliest can only move the time down, so it is rebuilt here, the one place that raises
  // it. After the clock at 5 fired and with another at 40, it goes from 5 to 40.
  double earliest = kNever;
  for (Clock* c : s.clocks) {
    double d = c->due.load();
    if (!std::isnan(d)) earliest = std::min(earliest, d);
  }
  s.earliestDue.store(earliest);
  // A clock armed from another thread since the scan keeps its place.
  for (Clock* c : s.clocks) {
    double d = c->due.load();
    if (!std::isnan(d)) lowerEarliest(d);
  }
  return ran;
}

bool runQueue() {
  Scheduler& s = scheduler();
  // Cleared before the lists are read, so an item added during the pass raises it again and is not
  // forgotten.
  s.queuePending.store(false);
  struct Item {
    std::int64_t seq;
    maxsdk_qelem* qelem;
    Deferred* deferred;
  };
  std::deque<Deferred> taken;
  std::vector<Item> items;
  {
    std::lock_guard lock(s.mutex);
    taken.swap(s.deferred);
    for (maxsdk_qelem* q : s.qelems) {
      if (q->pending.load()) items.push_back({q->seq.load(), q, nullptr});
    }
  }
  // The items point into taken, which therefore must not grow or shrink until the loop is done.
  for (Deferred& d : taken) items.push_back({d.seq, nullptr, &d});
  std::sort(items.begin(), items.end(), [](const Item& a, const Item& b) { return a.seq < b.seq; });
  for (std::size_t next = 0; next < items.size(); ++next) {
    Item& item = items[next];
    if (stopRequested()) {
      // What did not run goes back in front of anything queued since, in its order; queue
      // elements not reached are still pending.
      std::deque<Deferred> left;
      for (std::size_t k = next; k < items.size(); ++k)
        if (items[k].deferred != nullptr) left.push_back(std::move(*items[k].deferred));
      std::lock_guard lock(s.mutex);
      s.deferred.insert(s.deferred.begin(), std::make_move_iterator(left.begin()), std::make_move_iterator(left.end()));
      // The pass lowered this flag at its start; without raising it the host would not see the
      // work left over.
      s.queuePending.store(true);
      return next > 0;
    }
    if (item.qelem != nullptr) {
      void* owner = nullptr;
      method fn = nullptr;
      {
        std::lock_guard lock(s.mutex);
        if (std::find(s.qelems.begin(), s.qelems.end(), item.qelem) == s.qelems.end()) continue;
        // False here means the element was unset since the scan. Clearing it before the call lets
        // the callback set its own element again for the next round.
        if (!item.qelem->pending.exchange(false)) continue;
        owner = item.qelem->owner;
        fn = item.qelem->fn;
      }
      if (fn == nullptr) continue;
      guardedCall(owner, "a queue element", [&] { reinterpret_cast<void (*)(void*)>(fn)(owner); });
    } else {
      Deferred& d = *item.deferred;
      if (d.fn == nullptr) continue; // its object was freed meanwhile
      using Fn = void (*)(void*, t_symbol*, short, t_atom*);
      guardedCall(d.owner, "a deferred call", [&] {
        reinterpret_cast<Fn>(d.fn)(d.owner, d.selector, short(d.atoms.size()),
                                   d.atoms.empty() ? nullptr : d.atoms.data());
      });
    }
  }
  // Counts items found, even if each was then skipped; at worst this costs one more round.
  return !items.empty();
}

void enqueue(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv, bool front,
             const char* caller) {
  // A null argv is fine as long as argc is 0. Bad input is reported and nothing is queued.
  if (fn == nullptr || argc < 0 || (argc > 0 && argv == nullptr)) {
    runtimeError(isLive(ob) ? ob : nullptr, caller, "needs a function and a valid atom list");
    return;
  }
  Scheduler& s = scheduler();
  Deferred d{front ? s.nextFrontSeq.fetch_sub(1) : s.nextSeq.fetch_add(1), ob, fn, sym,
             std::vector<t_atom>(argv, argv + argc)};
  {
    std::lock_guard lock(s.mutex);
    // Front items are appended too; their place comes from the negative number when runQueue
    // sorts.
    s.deferred.push_back(std::move(d));
  }
  // Raised only after the push: otherwise a pass could clear it before the item is in the list.
  s.queuePending.store(true);
}

} // namespace

bool isMainThread() { return std::this_thread::get_id() == scheduler().mainThread; }
bool isAudioThread() { return audioThread; }
void markMainThread() { scheduler().mainThread = std::this_thread::get_id(); }

// Disarms but does not free: clocks and queue elements stay listed until their creator frees them.
// With fn null, arming or setting them again calls nothing. Queued calls stay as entries that
// runQueue skips.
void freeSchedulerItemsOf(t_object* owner) {
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  for (Clock* c : s.clocks) {
    if (c->owner == owner) {
      c->due.store(std::nan(""));
      c->fn = nullptr;
    }
  }
  for (maxsdk_qelem* q : s.qelems) {
    if (q->owner == owner) {
      q->pending.store(false);
      q->fn = nullptr;
    }
  }
  for (Deferred& d : s.deferred) {
    if (d.owner == owner) d.fn = nullptr;
  }
}

} // namespace maxsdk

namespace maxsdk::host {

void setAudioThread(bool isAudio) { audioThread = isAudio; }
std::int64_t samplesElapsed() { return scheduler().samples.load(); }
void advanceSamples(std::int64_t frames) { scheduler().samples.fetch_add(frames); }

double nowMs() {
  double sr = settings().sampleRate;
  // At 48000 samples per second, 480 samples give 480 * 1000 / 48000 = 10 ms. Without a positive
  // rate the time stands at 0.
  return sr > 0 ? double(scheduler().samples.load()) * 1000.0 / sr : 0.0;
}

// May be true with nothing left to run, as after qelem_unset; a service pass then clears the hint.
bool mainThreadWorkDue() {
  Scheduler& s = scheduler();
  return s.queuePending.load() || s.earliestDue.load() <= nowMs();
}

void setServiceStop(bool (*stop)()) { scheduler().serviceStop.store(stop); }

// Returns the number of rounds that found work, 0 when idle. Further rounds pick up what callbacks
// scheduled, and an item queued by a clock runs in the same round.
long serviceMainThread() {
  long rounds = 0;
  for (; rounds < kMaxRounds; ++rounds) {
    if (stopRequested()) return rounds;
    bool clocks = runDueClocks();
    bool queue = runQueue();
    if (!clocks && !queue) return rounds;
  }
  postLine(PostKind::Bug, nullptr, "scheduler: clocks and queue keep re-arming; left for later");
  return rounds;
}

} // namespace maxsdk::host

using namespace maxsdk;

extern "C" {

void* defer(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv) {
  // On the main thread the call is made at once with the caller's own atoms, ahead of whatever is
  // queued. Invalid arguments fall through to enqueue, which reports them.
  if (isMainThread() && fn != nullptr && argc >= 0 && (argc == 0 || argv != nullptr)) {
    using Fn = void (*)(void*, t_symbol*, short, t_atom*);
    guardedCall(ob, "a deferred call", [&] { reinterpret_cast<Fn>(fn)(ob, sym, argc, argv); });
    return nullptr;
  }
  enqueue(ob, fn, sym, argc, argv, false, "defer");
  return nullptr;
}

void* defer_low(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv) {
  enqueue(ob, fn, sym, argc, argv, false, "defer_low");
  return nullptr;
}

// Shares queue and numbering with defer_low, so calls to both run in the order made.
void* defer_medium(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv) {
  enqueue(ob, fn, sym, argc, argv, false, "defer_medium");
  return nullptr;
}

// The latest front call runs first: a second one overtakes the first.
void* defer_front(void* ob, method fn, t_symbol* sym, short argc, t_atom* argv) {
  enqueue(ob, fn, sym, argc, argv, true, "defer_front");
  return nullptr;
}

void* qelem_new(void* obj, method fn) {
  if (fn == nullptr) {
    runtimeError(isLive(obj) ? obj : nullptr, "qelem_new", "null function");
    return nullptr;
  }
  auto* q = new maxsdk_qelem;
  q->owner = obj;
  q->fn = fn;
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  s.qelems.push_back(q);
  return q;
}

void qelem_set(void* q) {
  maxsdk_qelem* qe = asQelem(q, "qelem_set");
  if (qe == nullptr) return;
  Scheduler& s = scheduler();
  if (!qe->pending.load()) {
    // The number is written before pending, so a scan that sees the element pending also sees its
    // new place.
    qe->seq.store(s.nextSeq.fetch_add(1));
    qe->pending.store(true);
  }
  s.queuePending.store(true);
}

void qelem_unset(void* q) {
  if (maxsdk_qelem* qe = asQelem(q, "qelem_unset")) qe->pending.store(false);
}

void qelem_front(void* q) {
  maxsdk_qelem* qe = asQelem(q, "qelem_front");
  if (qe == nullptr) return;
  Scheduler& s = scheduler();
  // Unlike qelem_set, this renumbers an element that is already pending and so moves it to the
  // front.
  qe->seq.store(s.nextFrontSeq.fetch_sub(1));
  qe->pending.store(true);
  s.queuePending.store(true);
}

void qelem_free(void* q) {
  maxsdk_qelem* qe = asQelem(q, "qelem_free");
  if (qe == nullptr) return;
  Scheduler& s = scheduler();
  {
    std::lock_guard lock(s.mutex);
    s.qelems.erase(std::remove(s.qelems.begin(), s.qelems.end(), qe), s.qelems.end());
  }
  // Later calls with this pointer are told apart by the magic, which asQelem tests.
  qe->magic = 0;
  qe->pending.store(false);
  bury(qe);
}

void* clock_new(void* obj, method fn) {
  if (fn == nullptr) {
    runtimeError(isLive(obj) ? obj : nullptr, "clock_new", "null function");
    return nullptr;
  }
  auto* c = new Clock;
  c->owner = obj;
  c->fn = fn;
  // Gives the clock the class that asClock checks for.
  registerObject(&c->ob, clockClass());
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  s.clocks.push_back(c);
  return &c->ob;
}

void clock_delay(void* c, long ms) { clock_fdelay(c, double(ms)); }

void clock_fdelay(void* c, double ms) {
  Clock* clock = asClock(c, "clock_fdelay");
  if (clock == nullptr) return;
  // NaN fails every comparison, so the negated test sends it to 0 along with negative delays. A
  // delay of 0 is due at the next pass.
  if (!(ms > 0)) ms = 0; // also NaN
  arm(clock, host::nowMs() + ms);
}

void clock_set(void* c, long when) { clock_fset(c, double(when)); }

void clock_fset(void* c, double when) {
  Clock* clock = asClock(c, "clock_fset");
  if (clock == nullptr) return;
  // A NaN due time would mean not armed. A time already past is kept and is due at the next pass.
  if (std::isnan(when)) when = 0;
  arm(clock, when);
}

void clock_unset(void* c) {
  if (Clock* clock = asClock(c, "clock_unset")) clock->due.store(std::nan(""));
}

void clock_free(void* c) {
  if (asClock(c, "clock_free") != nullptr) object_free(c);
}

long gettime(void) { return long(std::floor(host::nowMs())); }

void clock_getftime(double* time) {
  if (time == nullptr) {
    runtimeError(nullptr, "clock_getftime", "null pointer");
    return;
  }
  *time = host::nowMs();
}

double gettime_forobject(void*) { return host::nowMs(); }

void quittask_install(method m, void* a) {
  if (m == nullptr) {
    runtimeError(nullptr, "quittask_install", "null function");
    return;
  }
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  // The same pair may be installed twice and then runs twice; quittask_remove takes out one entry
  // per call and ignores an unknown pair.
  s.quitTasks.emplace_back(m, a);
}

void quittask_remove(method m, void* a) {
  Scheduler& s = scheduler();
  std::lock_guard lock(s.mutex);
  auto found = std::find(s.quitTasks.begin(), s.quitTasks.end(), std::make_pair(m, a));
  if (found != s.quitTasks.end()) s.quitTasks.erase(found);
}

} // extern "C"
