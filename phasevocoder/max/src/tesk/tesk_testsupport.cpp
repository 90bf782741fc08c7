/*
 * Registers Max classes that answer the container's method names, and builds in-memory containers
 * for those methods to work on. Registration binds each name in tesk_methods.def to the function
 * teskOwnMethod picks, either one with behaviour or a generated stub. Those functions log their
 * names in one shared list, which takeTeskCalls empties. Containers join a second list, where the
 * reference methods find them by symbol, so a container must be made before a reference to it can
 * resolve.
 */
#include "tesk/tesk_testsupport.h"

#include <cstring>
#include <memory>
#include <utility>
#include <mutex>

namespace pvmaxtest {
namespace {

// `record.data` points into `samples`, so the vector must not be resized once the pointer is set.
struct TeskTestTrack {
  TeskTrkSt record{};
  std::vector<float> samples;
};

struct TeskTestContainer {
  t_symbol* name = nullptr;
  std::vector<t_symbol*> trackNames;
  // Indexed by buffer, then track. The unique_ptr keeps each record at a fixed address while the
  // vectors grow.
  std::vector<std::vector<std::unique_ptr<TeskTestTrack>>> buffers;
};

std::mutex teskTestMutex;
std::vector<std::string> teskTestCalls;
std::vector<TeskTestContainer*> teskTestContainers;
std::vector<t_class*> teskTestClasses;

void teskRecord(const char* name) {
  std::lock_guard lock(teskTestMutex);
  teskTestCalls.emplace_back(name);
}

TeskTestContainer* teskFind(t_symbol* name) {
  for (TeskTestContainer* c : teskTestContainers) {
    // gensym returns one symbol per name, so comparing pointers compares names.
    if (c->name == name) return c;
  }
  return nullptr;
}

TeskTestContainer* teskCast(TeskSt* tesk) { return reinterpret_cast<TeskTestContainer*>(tesk); }

// Methods with behaviour.
int teskXRefSet(TeskSt** ref, t_object*, t_symbol* name) {
  teskRecord("xRefSet");
  *ref = reinterpret_cast<TeskSt*>(teskFind(name));
  // An unknown name leaves the reference null and answers -1.
  return *ref ? 0 : -1;
}
int teskXRefConnect(TeskSt** ref, t_object*, t_symbol* name) {
  teskRecord("xRefConnect");
  *ref = reinterpret_cast<TeskSt*>(teskFind(name));
  return *ref ? 0 : -1;
}
int teskXGetTrackIndex(TeskSt* tesk, t_symbol* name) {
  teskRecord("xGetTrackIndex");
  const auto& names = teskCast(tesk)->trackNames;
  for (size_t i = 0; i < names.size(); ++i) {
    // This position also indexes the tracks of each buffer, because makeTeskContainer fills both
    // in the same order.
    if (names[i] == name) return int(i);
  }
  return -1;
}
TeskTrkSt* teskXGetTrack(TeskSt* tesk, int buffer, int track) {
  teskRecord("xGetTrack");
  TeskTrkSt* trk = teskTrackOf(tesk, buffer, track);
  // containerField0 serves as the retain count here. A successful lookup takes one retain, which
  // xTrkRelease gives back; an index out of range returns null and counts nothing.
  if (trk) ++trk->containerField0;
  return trk;
}
int teskXTrkRetain(TeskTrkSt* trk) {
  teskRecord("xTrkRetain");
  return ++trk->containerField0;
}
int teskXTrkRelease(TeskTrkSt* trk) {
  teskRecord("xTrkRelease");
  return --trk->containerField0;
}
int teskXTrkSetSampleRate(TeskTrkSt* trk, double rate) {
  teskRecord("xTrkSetSampleRate");
  trk->sampleRate = rate;
  return 1;
}
int teskXCropTrack(TeskSt*, int buffer, int track, double begin, double end) {
  teskRecord("xCropTrack");
  // The result carries the arguments back to the test: buffer 1, track 2, begin 3 and end 4 give
  // 1207.
  return int(buffer * 1000 + track * 100 + begin + end);
}

// Every other method records its name and answers 7 (or a non-null pointer).
template <typename R> R teskStubResult() {
  if constexpr (std::is_pointer_v<R>) {
    // The address only serves as a non-null answer; there is no object of the pointed-to type
    // behind it.
    static char marker;
    return reinterpret_cast<R>(&marker);
  } else {
    return R(7);
  }
}
template <typename... A> void teskStubIgnore(A&&...) {}
// `args` arrives with its parentheses, so `teskStubIgnore args` becomes a call that uses up the
// parameters. Each include of the list expands its entries with the TESK_METHOD defined at that
// point.
#define TESK_METHOD(R, fwd, name, dflt, params, args)                                            \
  R teskStub_##fwd params {                                                                      \
    teskStubIgnore args;                                                                         \
    teskRecord(name);                                                                            \
    return teskStubResult<R>();                                                                  \
  }
#include "tesk/tesk_methods.def"
#undef TESK_METHOD

void teskXAnything(t_object*, t_symbol*, long, t_atom*) { teskRecord("anything"); }

method teskOwnMethod(const char* name) {
  struct Entry { const char* name; method fn; };
  // The scan returns the first match, so the functions with behaviour must stay ahead of the
  // generated stubs, or a stub of the same name would win.
  static const Entry own[] = {
      {"xRefSet", (method)teskXRefSet},
      {"xRefConnect", (method)teskXRefConnect},
      {"xGetTrackIndex", (method)teskXGetTrackIndex},
      {"xGetTrack", (method)teskXGetTrack},
      {"xTrkRetain", (method)teskXTrkRetain},
      {"xTrkRelease", (method)teskXTrkRelease},
      {"xTrkSetSampleRate", (method)teskXTrkSetSampleRate},
      {"xCropTrack", (method)teskXCropTrack},
#define TESK_METHOD(R, fwd, name, dflt, params, args) {name, (method)teskStub_##fwd},
#include "tesk/tesk_methods.def"
#undef TESK_METHOD
  };
  for (const Entry& e : own) {
    if (std::strcmp(e.name, name) == 0) return e.fn;
  }
  return nullptr;
}

void* teskXNew() { return nullptr; } // the container's instances are made by the tests

t_class* teskTestClassNamed(const char* className) {
  for (t_class* c : teskTestClasses) {
    if (c->c_sym == gensym(className)) return c;
  }
  return nullptr;
}

} // namespace

// For an existing class only `missing` is rebound, and null changes nothing. Methods made missing
// by earlier calls stay so until restoreTeskMethod, so tests sharing a class name must restore
// what they took away.
void registerTeskClassLacking(const char* className, const char* missing) {
  if (t_class* existing = teskTestClassNamed(className)) {
    if (missing != nullptr) class_addmethod(existing, (method)teskXAnything, missing, A_CANT, 0);
    return;
  }
  t_class* c = class_new(className, (method)teskXNew, nullptr, sizeof(t_object), nullptr, 0);
  class_addmethod(c, (method)teskXAnything, "anything", A_GIMME, 0);
#define TESK_METHOD(R, fwd, name, dflt, params, args)                                            \
  class_addmethod(c,                                                                             \
                  missing && std::strcmp(missing, name) == 0 ? (method)teskXAnything             \
                                                             : teskOwnMethod(name),              \
                  name, A_CANT, 0);
#include "tesk/tesk_methods.def"
#undef TESK_METHOD
  class_register(CLASS_NOBOX, c);
  // Later calls find the class through this list and do not register it twice.
  teskTestClasses.push_back(c);
}

void registerTeskClass() { registerTeskClassLacking("Tesk", nullptr); }

// The class must already be registered through this support code, since the lookup otherwise
// yields null.
void restoreTeskMethod(const char* className, const char* name) {
  class_addmethod(teskTestClassNamed(className), teskOwnMethod(name), name, A_CANT, 0);
}

std::vector<std::string> takeTeskCalls() {
  std::lock_guard lock(teskTestMutex);
  // Copying out and clearing under one lock puts each recorded call in exactly one take.
  return std::exchange(teskTestCalls, {});
}

// The caller owns the result and ends it with freeTeskContainer. If two live containers share a
// name, references resolve to the one made first.
TeskSt* makeTeskContainer(const char* name, int buffers, const std::vector<const char*>& tracks,
                          int width, int frames, double rate) {
  auto* c = new TeskTestContainer;
  c->name = gensym(name);
  for (const char* t : tracks) c->trackNames.push_back(gensym(t));
  c->buffers.resize(size_t(buffers));
  for (int b = 0; b < buffers; ++b) {
    for (size_t t = 0; t < tracks.size(); ++t) {
      auto track = std::make_unique<TeskTestTrack>();
      track->samples.resize(size_t(width) * size_t(frames));
      for (int f = 0; f < frames; ++f) {
        for (int ch = 0; ch < width; ++ch) {
          // With width 2, frame 2 of channel 1 in buffer 1 is sample 5 and holds 2 + 1000 + 0.5 =
          // 1002.5.
          track->samples[size_t(f) * size_t(width) + size_t(ch)] = float(f + 1000 * ch + 0.5 * b);
        }
      }
      track->record.width = width;
      // Taken after the resize, which may move the storage; moving the unique_ptr below leaves it
      // in place.
      track->record.data = track->samples.data();
      track->record.sampleRate = rate;
      track->record.samplePeriod = 1000.0 / rate;
      track->record.size = frames;
      c->buffers[size_t(b)].push_back(std::move(track));
    }
  }
  teskTestContainers.push_back(c);
  return reinterpret_cast<TeskSt*>(c);
}

void freeTeskContainer(TeskSt* tesk) {
  TeskTestContainer* c = teskCast(tesk);
  // Leaves the list before deletion, so no later lookup returns it. Track records obtained from
  // the container end with it.
  std::erase(teskTestContainers, c);
  delete c;
}

// Unlike xGetTrack, this neither retains nor logs, so a test can inspect a track without changing
// what it measures.
TeskTrkSt* teskTrackOf(TeskSt* tesk, int buffer, int track) {
  TeskTestContainer* c = teskCast(tesk);
  if (buffer < 0 || size_t(buffer) >= c->buffers.size()) return nullptr;
  auto& tracks = c->buffers[size_t(buffer)];
  if (track < 0 || size_t(track) >= tracks.size()) return nullptr;
  return &tracks[size_t(track)]->record;
}

int teskRetainCount(const TeskTrkSt* trk) { return trk->containerField0; }

} // namespace pvmaxtest
