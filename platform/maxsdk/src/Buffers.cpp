// buffer~ objects and the references signal objects hold to them by name.
#include "Runtime.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <map>

namespace maxsdk {

namespace {

struct Buffer {
  t_object ob;
  t_symbol* name = nullptr;
  long channels = 0;
  long frames = 0;
  double sampleRate = 0;
  std::vector<float> samples;
  std::atomic<long> locks{0};
};

struct BufferRef {
  t_object ob;
  t_object* owner = nullptr;
  t_symbol* name = nullptr;
};

// Buffers by name, and the live references (to tell their owners of buffers coming and going).
// A buffer~ is read only under the mutex or while locked: a block on the audio thread may look
// one up while the main thread replaces or frees it.
struct BufferRegistry {
  std::mutex mutex;
  std::map<t_symbol*, Buffer*> byName;
  std::unordered_set<const void*> live;
  std::vector<BufferRef*> refs;
  std::vector<Buffer*> freedWhileLocked; // their locks are still given back
};

BufferRegistry& bufferRegistry() {
  static auto* r = new BufferRegistry;
  return *r;
}

void notifyBufferRefs(t_symbol* name, t_symbol* msg, t_object* buffer);

void bufferFree(t_object* x) {
  auto* b = reinterpret_cast<Buffer*>(x);
  t_symbol* name = b->name; // b may be gone once the lock is left (its last unlock deletes it)
  bool locked = false;
  {
    BufferRegistry& r = bufferRegistry();
    std::lock_guard lock(r.mutex);
    auto it = r.byName.find(b->name);
    if (it != r.byName.end() && it->second == b) r.byName.erase(it);
    r.live.erase(b);
    // A block may still read the samples it locked: they stay until the last unlock.
    locked = b->locks.load() != 0;
    if (locked) r.freedWhileLocked.push_back(b);
  }
  notifyBufferRefs(name, gensym("globalsymbol_unbinding"), x);
  if (!locked) delete b;
}

void bufferRefFree(t_object* x) {
  auto* ref = reinterpret_cast<BufferRef*>(x);
  {
    BufferRegistry& r = bufferRegistry();
    std::lock_guard lock(r.mutex);
    std::erase(r.refs, ref);
  }
  delete ref;
}

ClassImpl* bufferClass() {
  static ClassImpl* cls = internalClass("buffer~", bufferFree);
  return cls;
}

ClassImpl* bufferRefClass() {
  static ClassImpl* cls = internalClass("buffer_ref", bufferRefFree);
  return cls;
}

// Calls read(buffer) under the registry's lock when x is a live buffer~; else posts an error
// naming `caller` and returns false.
template <typename Read> bool readBuffer(const void* x, const char* caller, Read read) {
  {
    BufferRegistry& r = bufferRegistry();
    std::lock_guard lock(r.mutex);
    if (x != nullptr && r.live.count(x) != 0) {
      read(*reinterpret_cast<Buffer*>(const_cast<void*>(x)));
      return true;
    }
  }
  runtimeError(nullptr, caller, x ? "not a buffer~" : "null buffer~");
  return false;
}

BufferRef* asBufferRef(const void* x, const char* caller) {
  if (!isLive(x) || rawInstance(x)->cls != bufferRefClass()) {
    runtimeError(nullptr, caller, x ? "not a buffer~ reference" : "null buffer~ reference");
    return nullptr;
  }
  return static_cast<BufferRef*>(const_cast<void*>(x));
}

// Calls the "notify" method of every owner of a reference to `name` (outside the lock).
void notifyBufferRefs(t_symbol* name, t_symbol* msg, t_object* buffer) {
  std::vector<t_object*> owners;
  {
    BufferRegistry& r = bufferRegistry();
    std::lock_guard lock(r.mutex);
    for (BufferRef* ref : r.refs) {
      if (ref->name == name && ref->owner != nullptr) owners.push_back(ref->owner);
    }
  }
  using NotifyFn = t_max_err (*)(void*, t_symbol*, t_symbol*, void*, void*);
  for (t_object* owner : owners) {
    if (!isLive(owner)) continue;
    if (method m = object_getmethod(owner, gensym("notify"))) {
      reinterpret_cast<NotifyFn>(m)(owner, name, msg, buffer, nullptr);
    }
  }
}

} // namespace

} // namespace maxsdk

using namespace maxsdk;

namespace maxsdk::host {

t_object* newBuffer(t_symbol* name, long channels, long frames, double sampleRate,
                    const float* interleaved, std::string& error) {
  if (name == nullptr || name->s_name[0] == '\0') {
    error = "a buffer~ needs a name";
    return nullptr;
  }
  if (channels < 1 || channels > 1024) {
    error = format("buffer~ \"%s\": %ld channels (1 to 1024)", name->s_name, channels);
    return nullptr;
  }
  if (frames < 0 || frames > (long(1) << 40) / channels) {
    error = format("buffer~ \"%s\": %ld frames", name->s_name, frames);
    return nullptr;
  }
  if (!std::isfinite(sampleRate) || sampleRate <= 0) {
    error = format("buffer~ \"%s\": sample rate %g", name->s_name, sampleRate);
    return nullptr;
  }
  if (t_object* old = findBuffer(name)) object_free(old);
  auto* b = new Buffer;
  b->name = name;
  b->channels = channels;
  b->frames = frames;
  b->sampleRate = sampleRate;
  size_t count = size_t(channels) * size_t(frames);
  if (interleaved != nullptr) {
    b->samples.assign(interleaved, interleaved + count);
  } else {
    b->samples.assign(count, 0.0f);
  }
  registerObject(&b->ob, bufferClass());
  {
    BufferRegistry& r = bufferRegistry();
    std::lock_guard lock(r.mutex);
    r.byName[name] = b;
    r.live.insert(b);
  }
  notifyBufferRefs(name, gensym("globalsymbol_binding"), &b->ob);
  return &b->ob;
}

t_object* findBuffer(t_symbol* name) {
  BufferRegistry& r = bufferRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(name);
  return it == r.byName.end() ? nullptr : &it->second->ob;
}

long bufferLocks(t_object* buffer) {
  long locks = 0;
  readBuffer(buffer, "bufferLocks", [&](Buffer& b) { locks = b.locks.load(); });
  return locks;
}

} // namespace maxsdk::host

extern "C" {

t_buffer_ref* buffer_ref_new(t_object* self, t_symbol* name) {
  auto* ref = new BufferRef;
  ref->owner = self;
  ref->name = name;
  registerObject(&ref->ob, bufferRefClass());
  BufferRegistry& r = bufferRegistry();
  std::lock_guard lock(r.mutex);
  r.refs.push_back(ref);
  return &ref->ob;
}

void buffer_ref_set(t_buffer_ref* x, t_symbol* name) {
  BufferRef* ref = asBufferRef(x, "buffer_ref_set");
  if (ref == nullptr) return;
  BufferRegistry& r = bufferRegistry();
  std::lock_guard lock(r.mutex);
  ref->name = name;
}

t_atom_long buffer_ref_exists(t_buffer_ref* x) { return buffer_ref_getobject(x) != nullptr; }

t_buffer_obj* buffer_ref_getobject(t_buffer_ref* x) {
  BufferRef* ref = asBufferRef(x, "buffer_ref_getobject");
  if (ref == nullptr || ref->name == nullptr) return nullptr;
  BufferRegistry& r = bufferRegistry();
  std::lock_guard lock(r.mutex);
  auto it = r.byName.find(ref->name);
  return it == r.byName.end() ? nullptr : &it->second->ob;
}

t_max_err buffer_ref_notify(t_buffer_ref* x, t_symbol*, t_symbol*, void*, void*) {
  // References look their buffer~ up by name at every use: nothing to update.
  return asBufferRef(x, "buffer_ref_notify") ? MAX_ERR_NONE : MAX_ERR_INVALID_PTR;
}

float* buffer_locksamples(t_buffer_obj* x) {
  float* samples = nullptr;
  readBuffer(x, "buffer_locksamples", [&](Buffer& b) {
    if (b.samples.empty()) return;
    b.locks.fetch_add(1);
    samples = b.samples.data();
  });
  return samples;
}

void buffer_unlocksamples(t_buffer_obj* x) {
  bool wasLocked = false, known = false;
  Buffer* lastOfFreed = nullptr;
  {
    BufferRegistry& r = bufferRegistry();
    std::lock_guard lock(r.mutex);
    auto freed = std::find_if(r.freedWhileLocked.begin(), r.freedWhileLocked.end(),
                              [x](const Buffer* f) { return &f->ob == x; });
    Buffer* b = nullptr;
    if (freed != r.freedWhileLocked.end()) {
      b = *freed;
    } else if (x != nullptr && r.live.count(x) != 0) {
      b = reinterpret_cast<Buffer*>(x);
    }
    if (b != nullptr) {
      known = true;
      wasLocked = b->locks.load() > 0;
      if (wasLocked) b->locks.fetch_sub(1);
      // A buffer~ freed while locked goes with its last unlock.
      if (freed != r.freedWhileLocked.end() && b->locks.load() == 0) {
        r.freedWhileLocked.erase(freed);
        lastOfFreed = b;
      }
    }
  }
  delete lastOfFreed;
  if (!known) {
    runtimeError(nullptr, "buffer_unlocksamples", x ? "not a buffer~" : "null buffer~");
  } else if (!wasLocked) {
    runtimeError(lastOfFreed ? nullptr : x, "buffer_unlocksamples", "the buffer~ is not locked");
  }
}

t_atom_long buffer_getchannelcount(t_buffer_obj* x) {
  t_atom_long n = 0;
  readBuffer(x, "buffer_getchannelcount", [&](Buffer& b) { n = b.channels; });
  return n;
}

t_atom_long buffer_getframecount(t_buffer_obj* x) {
  t_atom_long n = 0;
  readBuffer(x, "buffer_getframecount", [&](Buffer& b) { n = b.frames; });
  return n;
}

t_atom_float buffer_getsamplerate(t_buffer_obj* x) {
  t_atom_float rate = 0;
  readBuffer(x, "buffer_getsamplerate", [&](Buffer& b) { rate = b.sampleRate; });
  return rate;
}

t_symbol* buffer_getname(t_buffer_obj* x) {
  t_symbol* name = emptySymbol();
  readBuffer(x, "buffer_getname", [&](Buffer& b) { name = b.name; });
  return name;
}

} // extern "C"
