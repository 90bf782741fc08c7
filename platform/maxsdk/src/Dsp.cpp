// Signal objects and the DSP chain: inlets set up by z_dsp_setup, the "dsp64" call with its
// connection counts, perform routines added through the dsp64 object.
#include "Runtime.h"

#include <algorithm>
#include <cstdarg>
#include <exception>

namespace maxsdk {

namespace {

// One flag for the whole process, atomic so that sys_getdspstate can read it without a lock.
// Starting a chain sets it before the object's own methods are called, so they already read 1.
std::atomic<long> dspState{0};

// One routine with the arguments it was added with. Once it throws, failed stays set and later
// blocks skip it, so a broken routine posts one line instead of one per block.
struct PerformEntry {
  t_object* object;
  t_perfroutine64 fn;
  long flags;
  void* userParam;
  bool failed = false;
};

// The object handed to a "dsp64" method, which collects the perform routines. Keep ob first: the
// code casts between t_object* and Dsp64*. startDsp allocates it and Chain's destructor releases
// it through object_free.
struct Dsp64 {
  t_object ob;
  t_object* target = nullptr;
  std::vector<long> cords;
  std::vector<PerformEntry> entries;
};

// Pairs with the plain new in startDsp; delete through the real type also destroys the two
// vectors.
void dsp64Free(t_object* x) { delete reinterpret_cast<Dsp64*>(x); }

// The 32-bit chain of an object whose class has "dsp" and no "dsp64".
struct Perform32Entry {
  t_object* object;
  t_perfroutine fn;
  std::vector<t_int> words;  // words[0] unused: a routine reads w[1] .. w[n]
  bool failed = false;
};

// The members point into each other: each signal holds the address of a buffer's data, and
// signalPointers holds addresses of elements of signals. Resizing buffers or signals after
// startDsp32 has filled them would leave those pointers dangling.
struct Chain32 {
  std::vector<std::vector<float>> buffers;  // inlets, then outlets
  std::vector<t_signal> signals;
  std::vector<t_signal*> signalPointers;
  std::vector<Perform32Entry> entries;
};

// The chain whose "dsp" method is running (dsp_add appends to it); main thread only.
Chain32* building32 = nullptr;
// dsp_add gets no object argument, so the entry's owner is taken from here.
t_object* building32Object = nullptr;

void* dsp64Add(t_object* dsp64, t_object* x, void* fn, void* flags, void* userparam);
void* dsp64Channels(t_object* dsp64, t_object* x, void* index);

// Built on first use and kept for the life of the process. The pointer doubles as a type tag:
// asDsp64 compares an instance's class with it.
ClassImpl* dsp64Class() {
  static ClassImpl* cls = [] {
    ClassImpl* c = internalClass("dsp64", dsp64Free);
    addInternalMethod(c, "dsp_add64", reinterpret_cast<method>(dsp64Add));
    addInternalMethod(c, "getnuminputchannels", reinterpret_cast<method>(dsp64Channels));
    return c;
  }();
  return cls;
}

// Object code passes this pointer in, so liveness is tested before rawInstance looks at it; the
// order of the two conditions matters. Null means the error has already been posted.
Dsp64* asDsp64(const void* x, const char* caller) {
  if (!isLive(x) || rawInstance(x)->cls != dsp64Class()) {
    runtimeError(nullptr, caller, "not a dsp64 object");
    return nullptr;
  }
  return static_cast<Dsp64*>(const_cast<void*>(x));
}

// Reached from dsp_add64 and from the "dsp_add64" message. The message form carries pointer-sized
// arguments, so the flags travel as a pointer and are turned back into a long here.
void* dsp64Add(t_object* dsp64, t_object* x, void* fn, void* flags, void* userparam) {
  Dsp64* d = asDsp64(dsp64, "dsp_add64");
  if (d == nullptr) return nullptr;
  if (fn == nullptr || !isLive(x)) {
    runtimeError(isLive(x) ? x : nullptr, "dsp_add64", "needs a live object and a perform routine");
    return nullptr;
  }
  d->entries.push_back({x, reinterpret_cast<t_perfroutine64>(fn), long(reinterpret_cast<intptr_t>(flags)),
                        userparam});
  return nullptr;
}

// Returns the cord's channel count as requested, so an unconnected inlet gives 0 even though the
// chain still feeds it one channel. An index outside the inlets also gives 0.
void* dsp64Channels(t_object* dsp64, t_object*, void* index) {
  Dsp64* d = asDsp64(dsp64, "getnuminputchannels");
  if (d == nullptr) return nullptr;
  long i = long(reinterpret_cast<intptr_t>(index));
  long channels = i >= 0 && i < long(d->cords.size()) ? d->cords[size_t(i)] : 0;
  return reinterpret_cast<void*>(intptr_t(channels));
}

// Runs the perform routines of one object for each block. With chain32_ set it works through float
// buffers; otherwise it passes the caller's double vectors straight to the routines. The chain may
// outlive its object, and alive_ then turns perform into a no-op.
class Chain final : public host::DspChain {
public:
  Chain(t_object* x, Dsp64* dsp64, long ins, long outs, long frames)
      : object_(x), dsp64_(dsp64), ins_(ins), outs_(outs), frames_(frames) {}
  Chain(t_object* x, Dsp64* dsp64, long ins, long outs, long frames, std::unique_ptr<Chain32> chain32)
      : object_(x), dsp64_(dsp64), ins_(ins), outs_(outs), frames_(frames), chain32_(std::move(chain32)) {}
  // The dsp64 object may already have been freed, hence the liveness test. Leaving the list under
  // the lock keeps dspForget from reaching a destroyed chain.
  ~Chain() override {
    if (isLive(&dsp64_->ob)) object_free(&dsp64_->ob);
    std::lock_guard lock(chainsMutex());
    auto& all = chains();
    all.erase(std::remove(all.begin(), all.end(), this), all.end());
  }
  long numInputs() const override { return ins_; }
  long numOutputs() const override { return outs_; }
  void perform(double** ins, double** outs) override {
    if (chain32_) {
      if (alive_.load(std::memory_order_relaxed)) perform32(ins, outs);
      return;
    }
    perform(ins, outs, frames_);
  }
  bool perform(double** ins, double** outs, long frames) override {
    if (chain32_) {
      // The float buffers and the s_n given to the "dsp" method were fixed at start, so a
      // different length is refused: a chain started with 4 frames returns false for 2. The 64-bit
      // form passes frames on to the routines.
      if (frames != frames_) return false;
      perform(ins, outs);
      return true;
    }
    // True here means the length was acceptable, not that audio was produced: for a forgotten
    // object the output vectors are left as they were.
    if (!alive_.load(std::memory_order_relaxed)) return true;
    for (PerformEntry& e : dsp64_->entries) {
      if (e.failed) continue;
      try {
        // Routines run in the order they were added and share the same output vectors, so a later
        // one sees and may overwrite what an earlier one wrote.
        e.fn(e.object, &dsp64_->ob, ins, ins_, outs, outs_, frames, e.flags, e.userParam);
      } catch (const std::exception& ex) {
        e.failed = true;
        postLine(PostKind::Bug, e.object, format("exception in perform: %s", ex.what()));
      } catch (...) {
        e.failed = true;
        postLine(PostKind::Bug, e.object, "exception in perform");
      }
    }
    return true;
  }
  t_object* object() const { return object_; }
  void forget() { alive_.store(false); }

  // Copies the inputs to float, runs the routines, then widens the outputs to double. Buffers hold
  // inlets first, so outlet j is at ins_ + j: with one inlet and one outlet, outlet 0 is buffer 1.
  void perform32(double** ins, double** outs) {
    Chain32& c = *chain32_;
    for (long i = 0; i < ins_; ++i) {
      float* v = c.buffers[size_t(i)].data();
      for (long k = 0; k < frames_; ++k) v[k] = float(ins[i][k]);
    }
    for (Perform32Entry& e : c.entries) {
      if (e.failed) continue;
      try {
        e.fn(e.words.data());
      } catch (const std::exception& ex) {
        e.failed = true;
        postLine(PostKind::Bug, e.object, format("exception in perform: %s", ex.what()));
      } catch (...) {
        e.failed = true;
        postLine(PostKind::Bug, e.object, "exception in perform");
      }
    }
    for (long j = 0; j < outs_; ++j) {
      const float* v = c.buffers[size_t(ins_ + j)].data();
      for (long k = 0; k < frames_; ++k) outs[j][k] = double(v[k]);
    }
  }

  // Allocated once and not deleted, like the list below, so a chain destroyed during program exit
  // still finds a valid mutex.
  static std::mutex& chainsMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
  }
  // Holds non-owning pointers; take chainsMutex before touching it.
  static std::vector<Chain*>& chains() {
    static auto* v = new std::vector<Chain*>;
    return *v;
  }

private:
  t_object* object_;
  Dsp64* dsp64_;
  long ins_, outs_, frames_;
  std::unique_ptr<Chain32> chain32_;
  std::atomic<bool> alive_{true};
};

// A plain signal outlet has one channel. For a multichannel one the object's "multichanneloutputs"
// method is asked with the outlet's index, and an answer of 0 or less, or no such method, counts
// as one.
long outletChannels(t_object* x, long outletIndex, const maxsdk_outlet* o) {
  if (!o->multichannel) return 1;
  const MethodEntry* m = rawInstance(x)->cls->findMethod(gensym("multichanneloutputs"));
  if (m == nullptr) return 1;
  void* args[1] = {reinterpret_cast<void*>(intptr_t(outletIndex))};
  long n = long(reinterpret_cast<intptr_t>(callRaw(m->fn, x, args, 1)));
  return n > 0 ? n : 1;
}

// The method is optional; a class without "dspstate" is simply not told.
void callDspState(t_object* x, long state) {
  const MethodEntry* m = rawInstance(x)->cls->findMethod(gensym("dspstate"));
  if (m == nullptr) return;
  void* args[1] = {reinterpret_cast<void*>(intptr_t(state))};
  callRaw(m->fn, x, args, 1);
}

} // namespace

// Switches off the chains that belong to x without destroying them, since their owners still hold
// them. The lock keeps a chain from being removed while the loop runs.
void dspForget(t_object* x) {
  std::lock_guard lock(Chain::chainsMutex());
  for (Chain* c : Chain::chains()) {
    if (c->object() == x) c->forget();
  }
}

} // namespace maxsdk

namespace maxsdk::host {

DspLayout dspLayout(t_object* x) {
  DspLayout layout;
  Instance* inst = instanceOf(x, "dsp");
  if (inst == nullptr) return layout;
  // A negative count is treated as no signal inlets.
  layout.signalInlets = inst->signalInlets < 0 ? 0 : inst->signalInlets;
  // z_misc exists only in a t_pxobject, so isDsp has to be tested before the cast.
  layout.multichannelInlets =
      inst->cls->isDsp && (reinterpret_cast<t_pxobject*>(x)->z_misc & Z_MC_INLETS) != 0;
  for (size_t i = 0; i < inst->outlets.size(); ++i) {
    const maxsdk_outlet* o = inst->outlets[i];
    // The index passed on counts all outlets, message outlets included, while outletChannels has
    // entries for signal outlets alone.
    if (o->signal) layout.outletChannels.push_back(outletChannels(x, long(i), o));
  }
  return layout;
}

namespace {
// One mono signal per inlet (a multichannel cord is not part of the 32-bit chain) and per outlet
// channel, each its own float vector.
std::unique_ptr<DspChain> startDsp32(t_object* x, Instance* inst, Dsp64* d, const MethodEntry* dsp,
                                     const std::vector<long>& cords, const DspLayout& layout,
                                     std::vector<short>& counts, const DspRequest&) {
  const long frames = settings().blockSize;
  // One input per inlet whatever its cord carries: a cord of 5 channels still makes one float
  // vector here.
  const long ins = long(cords.size());
  long outs = 0;
  for (long c : layout.outletChannels) outs += c;
  auto c32 = std::make_unique<Chain32>();
  c32->buffers.assign(size_t(ins + outs), std::vector<float>(size_t(std::max(frames, 1L)), 0.0f));
  c32->signals.resize(size_t(ins + outs));
  for (size_t i = 0; i < c32->signals.size(); ++i) {
    // buffers and signals have their final size by now, which is what makes storing these
    // addresses valid.
    c32->signals[i] = t_signal{frames, c32->buffers[i].data(), float(settings().sampleRate)};
    c32->signalPointers.push_back(&c32->signals[i]);
  }
  // c32 is moved into the chain on the next line; the heap object stays where it is, so this
  // pointer remains good while the chain lives.
  Chain32* chain32 = c32.get();
  auto chain = std::make_unique<Chain>(x, d, ins, outs, frames, std::move(c32));
  {
    std::lock_guard lock(Chain::chainsMutex());
    Chain::chains().push_back(chain.get());
  }
  dspState.store(1);
  inst->dspRunning = true;
  callDspState(x, 1);
  using DspFn = void (*)(t_object*, t_signal**, short*);
  // Open for dsp_add only while the method below runs. Exceptions are caught, so both pointers are
  // reset on the way out and a later dsp_add cannot append to an old chain.
  building32 = chain32;
  building32Object = x;
  try {
    reinterpret_cast<DspFn>(dsp->fn)(x, chain32->signalPointers.data(), counts.data());
  } catch (const std::exception& e) {
    postLine(PostKind::Bug, x, format("exception in dsp: %s", e.what()));
  } catch (...) {
    postLine(PostKind::Bug, x, "exception in dsp");
  }
  building32 = nullptr;
  building32Object = nullptr;
  return chain;
}
} // namespace

// Builds the chain for one object: works out its layout, registers a dsp64 object, sets the
// running state, then lets the object's own method add its routines. Null with a text in error
// means nothing was started.
std::unique_ptr<DspChain> startDsp(t_object* x, const DspRequest& request, std::string& error) {
  Instance* inst = instanceOf(x, "dsp");
  if (inst == nullptr) {
    error = "not a live object";
    return nullptr;
  }
  const MethodEntry* dsp64 = inst->cls->findMethod(gensym("dsp64"));
  // "dsp" is looked up only if "dsp64" is missing, so a class with both runs on the 64-bit chain.
  const MethodEntry* dsp32 = dsp64 == nullptr ? inst->cls->findMethod(gensym("dsp")) : nullptr;
  if (!inst->cls->isDsp || (dsp64 == nullptr && dsp32 == nullptr)) {
    error = "the object has no dsp64 method";
    return nullptr;
  }
  DspLayout layout = dspLayout(x);
  std::vector<long> cords = request.inletCordChannels;
  // Fits the request to the object: missing inlets become unconnected (0) and surplus entries are
  // dropped.
  cords.resize(size_t(layout.signalInlets), 0);
  long ins = 0;
  // An inlet takes at least one input vector even when unconnected. A cord of 5 adds 5 on an
  // object with multichannel inlets and 1 on others.
  for (long c : cords) ins += layout.multichannelInlets ? std::max(1L, c) : 1;
  long outs = 0;
  for (long c : layout.outletChannels) outs += c;

  std::vector<short> counts;
  // These are connected flags, not channel counts: a 5-channel cord gives 1. Inlets come first,
  // then one flag per signal outlet, all outlets sharing the request's single answer.
  for (long c : cords) counts.push_back(c > 0 ? 1 : 0);
  for (size_t i = 0; i < layout.outletChannels.size(); ++i) {
    counts.push_back(request.outletsConnected ? 1 : 0);
  }
  counts.push_back(0); // never read: keeps the array non-empty

  auto* d = new Dsp64;
  d->target = x;
  d->cords = cords;
  registerObject(&d->ob, dsp64Class());
  if (dsp32 != nullptr) return startDsp32(x, inst, d, dsp32, cords, layout, counts, request);
  auto chain = std::make_unique<Chain>(x, d, ins, outs, settings().blockSize);
  {
    std::lock_guard lock(Chain::chainsMutex());
    Chain::chains().push_back(chain.get());
  }
  // The state is set before both calls below, so "dspstate" and "dsp64" code that asks for it
  // reads 1.
  dspState.store(1);
  inst->dspRunning = true;
  callDspState(x, 1);
  using Dsp64Fn = void (*)(t_object*, t_object*, short*, double, long, long);
  try {
    reinterpret_cast<Dsp64Fn>(dsp64->fn)(x, &d->ob, counts.data(), settings().sampleRate,
                                         settings().blockSize, 0);
  } catch (const std::exception& e) {
    // A throwing method does not cancel the start: the chain is returned with the routines added
    // up to that point.
    postLine(PostKind::Bug, x, format("exception in dsp64: %s", e.what()));
  } catch (...) {
    postLine(PostKind::Bug, x, "exception in dsp64");
  }
  return chain;
}

// Clears the global state even if x is already gone. dspRunning makes a repeated stop harmless, as
// "dspstate" 0 is sent once per start. The chain itself stays with its owner.
void stopDsp(t_object* x) {
  dspState.store(0);
  if (!isLive(x)) return;
  Instance* inst = rawInstance(x);
  if (inst->dspRunning) {
    inst->dspRunning = false;
    callDspState(x, 0);
  }
}

bool setDspEnabled(t_object* x, bool enabled) {
  Instance* inst = instanceOf(x, "setDspEnabled");
  if (inst == nullptr || !inst->cls->isDsp) return false;
  // The flag is inverted: enabled stores 0. The atomic store allows for a perform routine on
  // another thread. Chain does not look at the flag, so going silent is up to the object's
  // routine.
  std::atomic_ref<long>(reinterpret_cast<t_pxobject*>(x)->z_disabled)
      .store(enabled ? 0 : 1, std::memory_order_release);
  return true;
}

} // namespace maxsdk::host

using namespace maxsdk;

extern "C" {

void class_dspinit(t_class* c) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr) {
    runtimeError(nullptr, "class_dspinit", "not a class");
    return;
  }
  // Reported but repaired: the size is raised so that objects allocated afterwards have room for
  // the z_ fields, and the class is still marked as a signal class.
  if (c->c_size < long(sizeof(t_pxobject))) {
    runtimeError(nullptr, "class_dspinit",
                 format("class \"%s\" must start with a t_pxobject", c->c_sym->s_name));
    c->c_size = long(sizeof(t_pxobject));
  }
  impl->isDsp = true;
}

void z_dsp_setup(t_pxobject* x, long nsignals) {
  Instance* inst = instanceOf(x, "z_dsp_setup");
  if (inst == nullptr) return;
  if (!inst->cls->isDsp) {
    runtimeError(x, "z_dsp_setup", "the class has no class_dspinit");
    return;
  }
  if (nsignals < 0) nsignals = 0;
  for (InletImpl* in : inst->inlets) {
    // Signal inlets take the numbers 0 to nsignals - 1, so an inlet already made there is a clash.
    // With nsignals 2, an existing inlet 1 is refused and inlet 2 is fine. The check comes before
    // any field is changed.
    if (in->number < nsignals) {
      runtimeError(x, "z_dsp_setup", format("inlet %ld already exists", in->number));
      return;
    }
  }
  inst->signalInlets = nsignals;
  x->z_in = 0;
  x->z_disabled = 0;
}

void dsp_setup(t_pxobject* x, long nsignals) { z_dsp_setup(x, nsignals); }

// Mutes the object's chains; they are not destroyed here, because whoever called startDsp owns
// them.
void z_dsp_free(t_pxobject* x) {
  if (instanceOf(x, "z_dsp_free") == nullptr) return;
  dspForget(&x->z_ob);
}

void dsp_free(t_pxobject* x) { z_dsp_free(x); }

void dsp_add64(t_object* dsp64, t_object* x, t_perfroutine64 perform, long flags, void* userparam) {
  dsp64Add(dsp64, x, reinterpret_cast<void*>(perform), reinterpret_cast<void*>(intptr_t(flags)),
           userparam);
}

void dsp_addv(t_perfroutine f, int n, void** vector) {
  if (building32 == nullptr) {
    runtimeError(nullptr, "dsp_add", "only inside a dsp method");
    return;
  }
  if (f == nullptr || n < 0) {
    runtimeError(building32Object, "dsp_add", "needs a perform routine and a word count");
    return;
  }
  // The vector is one word longer than n because routines read from w[1]: with n 2 and the values
  // x and 4, words becomes 0, x, 4.
  Perform32Entry e{building32Object, f, std::vector<t_int>(size_t(n) + 1, 0)};
  for (int i = 0; i < n; ++i) e.words[size_t(i) + 1] = t_int(reinterpret_cast<intptr_t>(vector[i]));
  building32->entries.push_back(std::move(e));
}

void dsp_add(t_perfroutine f, int n, ...) {
  // A negative n yields an empty vector here and is left for dsp_addv to report.
  std::vector<void*> words(size_t(std::max(n, 0)));
  va_list ap;
  va_start(ap, n);
  // Each variadic argument is read as one t_int, so pointers and integers alike have to be passed
  // at that width.
  for (int i = 0; i < n; ++i) words[size_t(i)] = reinterpret_cast<void*>(va_arg(ap, t_int));
  va_end(ap);
  dsp_addv(f, n, words.data());
}

long dsp64_getnuminputchannels(t_object* dsp64, t_object* x, long index) {
  return long(reinterpret_cast<intptr_t>(dsp64Channels(dsp64, x, reinterpret_cast<void*>(intptr_t(index)))));
}

float sys_getsr(void) { return float(host::settings().sampleRate); }
long sys_getblksize(void) { return host::settings().blockSize; }
long sys_getmaxblksize(void) { return host::settings().blockSize; }
long sys_getdspstate(void) { return dspState.load(); }

// Unlike sys_getdspstate this answers for one object: 1 between its startDsp and stopDsp, and 0
// for an object that is not live.
long sys_getdspobjdspstate(t_object* o) {
  Instance* inst = instanceOf(o, "sys_getdspobjdspstate");
  return inst && inst->dspRunning ? 1 : 0;
}

} // extern "C"
