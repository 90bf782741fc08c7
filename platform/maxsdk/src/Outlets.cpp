// Outlets (printed by the host as "outlet K: ...") and inlets beyond the left one.
#include "Runtime.h"

#include <algorithm>
#include <cstring>

namespace {

// Turns messages sent to outlets into hook calls or console lines, and adds and removes an
// object's outlets and extra inlets. The typed send functions wrap their value in an atom and go
// through one common path that checks the handle, the outlet kind and the message, then offers it
// to the hook and prints it if the hook declines. An outlet stores no number: its index is its
// current position in the owner's list. Removed handles are taken off that list, lose their magic
// value and are buried, so a later call with one can still be recognised as stale. The hook is
// shared by all objects and guarded by a mutex.
struct OutletHooks {
  std::mutex mutex;
  maxsdk::host::OutletHook hook;
};

OutletHooks& hooks() {
  // Never deleted, so the mutex and the hook stay usable even while static objects are being
  // destroyed at exit.
  static OutletHooks* instance = new OutletHooks;
  return *instance;
}

maxsdk_outlet* asOutlet(void* o, const char* caller) {
  auto* outlet = static_cast<maxsdk_outlet*>(o);
  // The order matters: null is ruled out before the magic is read, and the owner is looked at only
  // once the magic matches. The error is posted without an object because a failed check leaves no
  // owner to rely on.
  if (outlet == nullptr || outlet->magic != maxsdk::kOutletMagic || !maxsdk::isLive(outlet->owner)) {
    maxsdk::runtimeError(nullptr, caller, o ? "not an outlet" : "null outlet");
    return nullptr;
  }
  return outlet;
}

long outletIndex(const maxsdk_outlet* o) {
  // The index shifts as outlets are added on the left: the first outlet created is 0 at first and
  // 2 once two more exist.
  const auto& outlets = maxsdk::rawInstance(o->owner)->outlets;
  auto it = std::find(outlets.begin(), outlets.end(), o);
  return long(it - outlets.begin());
}

void* send(void* o, t_symbol* s, long ac, const t_atom* av, const char* caller) {
  maxsdk_outlet* outlet = asOutlet(o, caller);
  if (outlet == nullptr) return nullptr;
  long index = outletIndex(outlet);
  if (outlet->signal) {
    maxsdk::runtimeError(outlet->owner, caller,
                         maxsdk::format("outlet %ld carries signals, not messages", index));
    return nullptr;
  }
  if (s == nullptr || ac < 0 || (ac > 0 && av == nullptr)) {
    maxsdk::runtimeError(outlet->owner, caller, "bad message");
    return nullptr;
  }
  // Marks what is printed until this function returns as outlet output. While an object is still
  // being created its lines are held, and index and count together let them be renumbered: index 0
  // of 1 becomes 2 if two more outlets follow.
  maxsdk::OutletLineScope scope(outlet->owner, index, long(maxsdk::rawInstance(outlet->owner)->outlets.size()));
  maxsdk::host::OutletHook hook;
  {
    OutletHooks& h = hooks();
    std::lock_guard lock(h.mutex);
    // The hook is copied so that it runs without the lock. A hook that sends again or replaces
    // itself would otherwise block on the mutex its own thread holds.
    hook = h.hook;
  }
  if (hook && hook(index, outlet->owner, s, ac, av)) return o;
  t_atom selector;
  // The selector is formatted as an atom to get the same quoting as the arguments, so a selector
  // with a space prints as "a sel" in quotes.
  atom_setsym(&selector, s);
  std::string line = maxsdk::host::outletPrefix(index) + maxsdk::host::formatAtom(selector);
  if (ac > 0) {
    line += ' ';
    line += maxsdk::host::formatAtoms(ac, av);
  }
  maxsdk::host::emitLine(line);
  return o;
}

void* addOutlet(void* x, const char* type, const char* caller) {
  maxsdk::Instance* inst = maxsdk::instanceOf(x, caller);
  if (inst == nullptr) return nullptr;
  auto* o = new maxsdk_outlet;
  o->owner = static_cast<t_object*>(x);
  o->type = type ? gensym(type) : nullptr;
  // A multichannel outlet sets both flags, so the single signal test in the send path covers it
  // too. A null type leaves both false and accepts any message.
  o->signal = type && (std::strcmp(type, "signal") == 0 || std::strcmp(type, "multichannelsignal") == 0);
  o->multichannel = type && std::strcmp(type, "multichannelsignal") == 0;
  inst->outlets.insert(inst->outlets.begin(), o); // new outlets go to the left
  return o;
}

maxsdk::InletImpl* addInlet(void* x, maxsdk::InletKind kind, long number, long* stuffloc,
                            const char* caller) {
  maxsdk::Instance* inst = maxsdk::instanceOf(x, caller);
  if (inst == nullptr) return nullptr;
  if (number < 1) {
    maxsdk::runtimeError(x, caller, maxsdk::format("inlet number %ld: inlet 0 always exists", number));
    return nullptr;
  }
  // Signal inlets are counted from 0, so a count of 3 takes numbers 1 and 2 here. The initial
  // count of -1 takes none.
  bool taken = number < inst->signalInlets;
  for (maxsdk::InletImpl* in : inst->inlets) taken = taken || in->number == number;
  if (taken) {
    maxsdk::runtimeError(x, caller, maxsdk::format("inlet %ld already exists", number));
    return nullptr;
  }
  auto* in = new maxsdk::InletImpl;
  in->owner = static_cast<t_object*>(x);
  in->kind = kind;
  in->number = number;
  in->stuffloc = stuffloc;
  inst->inlets.push_back(in);
  return in;
}

} // namespace

namespace maxsdk::host {

// A send that has already copied the previous hook may still be running it after this returns.
void setOutletHook(OutletHook hook) {
  OutletHooks& h = hooks();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
}

std::string outletPrefix(long outletIndex) { return "outlet " + std::to_string(outletIndex) + ": "; }

} // namespace maxsdk::host

extern "C" {

void* outlet_new(void* x, const char* type) { return addOutlet(x, type, "outlet_new"); }
void* bangout(void* x) { return addOutlet(x, "bang", "bangout"); }
void* intout(void* x) { return addOutlet(x, "int", "intout"); }
void* floatout(void* x) { return addOutlet(x, "float", "floatout"); }
void* listout(void* x) { return addOutlet(x, "list", "listout"); }

void* outlet_bang(void* o) { return send(o, gensym("bang"), 0, nullptr, "outlet_bang"); }

void* outlet_int(void* o, t_atom_long n) {
  // The atom lives on this stack frame, so a hook must copy what it wants to keep beyond the call.
  t_atom a;
  atom_setlong(&a, n);
  return send(o, gensym("int"), 1, &a, "outlet_int");
}

void* outlet_float(void* o, double f) {
  t_atom a;
  atom_setfloat(&a, f);
  return send(o, gensym("float"), 1, &a, "outlet_float");
}

// The symbol argument is ignored; the selector is "list" whatever the caller passes.
void* outlet_list(void* o, t_symbol*, short ac, t_atom* av) {
  return send(o, gensym("list"), ac, av, "outlet_list");
}

void* outlet_anything(void* o, t_symbol* s, short ac, t_atom* av) {
  return send(o, s, ac, av, "outlet_anything");
}

void outlet_delete(void* o) {
  maxsdk_outlet* outlet = asOutlet(o, "outlet_delete");
  if (outlet == nullptr) return;
  auto& outlets = maxsdk::rawInstance(outlet->owner)->outlets;
  // The search relies on a live outlet being in its owner's list, since erasing the end iterator
  // is undefined. Outlets to the right of the removed one move down by one index.
  outlets.erase(std::find(outlets.begin(), outlets.end(), outlet));
  // Clearing the magic is what makes later calls with this pointer fail the handle check; burying
  // keeps the memory readable for that check.
  outlet->magic = 0;
  maxsdk::bury(outlet);
}

void* proxy_new(void* x, long id, long* stuffloc) {
  return addInlet(x, maxsdk::InletKind::Proxy, id, stuffloc, "proxy_new");
}

void proxy_delete(void* proxy) {
  auto* in = static_cast<maxsdk::InletImpl*>(proxy);
  if (in == nullptr || in->magic != maxsdk::kOutletMagic || !maxsdk::isLive(in->owner)) {
    maxsdk::runtimeError(nullptr, "proxy_delete", "not an inlet");
    return;
  }
  // The list is in creation order, not inlet order, so the inlet is found by pointer. Its number
  // becomes free for a new inlet.
  auto& inlets = maxsdk::rawInstance(in->owner)->inlets;
  inlets.erase(std::find(inlets.begin(), inlets.end(), in));
  in->magic = 0;
  maxsdk::bury(in);
}

long proxy_getinlet(void* master) {
  maxsdk::Instance* inst = maxsdk::instanceOf(master, "proxy_getinlet");
  // An unknown object also yields 0, the same value as the left inlet, so the posted error is what
  // tells the two apart.
  return inst ? inst->currentInlet.load() : 0;
}

void* intin(void* x, short n) { return addInlet(x, maxsdk::InletKind::IntIn, n, nullptr, "intin"); }
void* floatin(void* x, short n) {
  return addInlet(x, maxsdk::InletKind::FloatIn, n, nullptr, "floatin");
}

} // extern "C"
