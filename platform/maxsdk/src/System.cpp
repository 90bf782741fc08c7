// Host version, thread queries, mutexes and critical regions.
#include "Runtime.h"

namespace {

// Gives C callers opaque handles to standard mutexes, and answers which thread is calling. A
// handle points to a struct that holds both a recursive and a plain mutex; a flag fixed at
// creation picks the one that lock, unlock and trylock use. Critical regions are the same struct
// but use only the recursive mutex, and a null region stands for one shared by the whole process.
struct Mutex {
  t_ptr_uint magic;
  bool recursive;
  std::recursive_mutex r;
  std::mutex m;
};

constexpr t_ptr_uint kMutexMagic = 0x5A4F52564F4D5458ULL;

Mutex* asMutex(void* m, const char* caller) {
  auto* mutex = static_cast<Mutex*>(m);
  if (mutex == nullptr || mutex->magic != kMutexMagic) {
    maxsdk::runtimeError(nullptr, caller, m ? "not a mutex" : "null mutex");
    return nullptr;
  }
  return mutex;
}

// Built on first use and never deleted, so there is always a region behind a null handle.
Mutex* globalCritical() {
  static Mutex* m = new Mutex{kMutexMagic, true, {}, {}};
  return m;
}

} // namespace

extern "C" {

short maxversion(void) { return maxsdk::host::settings().maxVersion; }

long systhread_ismainthread(void) { return maxsdk::isMainThread() ? 1 : 0; }
long systhread_istimerthread(void) { return 0; } // the scheduler runs on the main thread
long systhread_isaudiothread(void) { return maxsdk::isAudioThread() ? 1 : 0; }
long isr(void) { return maxsdk::isAudioThread() ? 1 : 0; }

long systhread_mutex_new(t_systhread_mutex* pmutex, long flags) {
  if (pmutex == nullptr) {
    maxsdk::runtimeError(nullptr, "systhread_mutex_new", "null pointer");
    return MAX_ERR_INVALID_PTR;
  }
  *pmutex = new Mutex{kMutexMagic, (flags & SYSTHREAD_MUTEX_RECURSIVE) != 0, {}, {}};
  return MAX_ERR_NONE;
}

// No thread may hold the mutex or wait for it at this point.
long systhread_mutex_free(t_systhread_mutex pmutex) {
  Mutex* m = asMutex(pmutex, "systhread_mutex_free");
  if (m == nullptr) return MAX_ERR_INVALID_PTR;
  m->magic = 0;
  delete m;
  return MAX_ERR_NONE;
}

long systhread_mutex_lock(t_systhread_mutex pmutex) {
  Mutex* m = asMutex(pmutex, "systhread_mutex_lock");
  if (m == nullptr) return MAX_ERR_INVALID_PTR;
  // A thread may lock again only if the mutex is recursive, and then needs as many unlocks.
  if (m->recursive) m->r.lock(); else m->m.lock();
  return MAX_ERR_NONE;
}

long systhread_mutex_unlock(t_systhread_mutex pmutex) {
  Mutex* m = asMutex(pmutex, "systhread_mutex_unlock");
  if (m == nullptr) return MAX_ERR_INVALID_PTR;
  if (m->recursive) m->r.unlock(); else m->m.unlock();
  return MAX_ERR_NONE;
}

long systhread_mutex_trylock(t_systhread_mutex pmutex) {
  Mutex* m = asMutex(pmutex, "systhread_mutex_trylock");
  if (m == nullptr) return MAX_ERR_INVALID_PTR;
  bool locked = m->recursive ? m->r.try_lock() : m->m.try_lock();
  // MAX_ERR_GENERIC means the mutex is busy; a bad handle gives MAX_ERR_INVALID_PTR above.
  return locked ? MAX_ERR_NONE : MAX_ERR_GENERIC;
}

void critical_new(t_critical* x) {
  if (x == nullptr) {
    maxsdk::runtimeError(nullptr, "critical_new", "null pointer");
    return;
  }
  *x = reinterpret_cast<t_critical>(new Mutex{kMutexMagic, true, {}, {}});
}

void critical_enter(t_critical x) {
  Mutex* m = x ? asMutex(x, "critical_enter") : globalCritical();
  if (m) m->r.lock();
}

void critical_exit(t_critical x) {
  Mutex* m = x ? asMutex(x, "critical_exit") : globalCritical();
  if (m) m->r.unlock();
}

short critical_tryenter(t_critical x) {
  Mutex* m = x ? asMutex(x, "critical_tryenter") : globalCritical();
  // 0 means entered; 1 means busy or a bad handle, and critical_exit must not follow.
  return m && m->r.try_lock() ? 0 : 1;
}

void critical_free(t_critical x) {
  // Null is an error here, unlike in critical_enter, so the shared region cannot be freed.
  Mutex* m = asMutex(x, "critical_free");
  if (m == nullptr) return;
  m->magic = 0;
  delete m;
}

} // extern "C"
