// Internal state shared by the runtime's source files.
#pragma once

#include "maxsdk.h"
#include "maxsdk_host.h"

#include <atomic>
#include <cstdarg>
#include <mutex>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

namespace maxsdk {

constexpr t_ptr_uint kObjectMagic = 0x5A4F52564F4F424AULL; // live object header
constexpr t_ptr_uint kOutletMagic = 0x5A4F52564F4F5554ULL;
constexpr t_ptr_uint kQelemMagic = 0x5A4F52564F51454CULL;
constexpr long kMaxTypedArguments = 8;

struct MethodEntry {
  t_symbol* name = nullptr;
  method fn = nullptr;
  std::vector<short> types; // argument form: A_GIMME, A_CANT, typed list or empty
};

struct AttrImpl;

struct ClassImpl {
  t_class* cls = nullptr;
  method newFn = nullptr;
  method freeFn = nullptr;
  std::vector<short> newTypes;
  std::vector<MethodEntry> methods;
  std::unordered_map<t_symbol*, size_t> methodIndex;
  std::vector<AttrImpl*> attrs;
  std::unordered_map<t_symbol*, AttrImpl*> attrIndex;
  t_symbol* nameSpace = nullptr;
  bool isDsp = false;
  bool internal = false;                  // runtime-made objects, released by freeFn
  void (*internalFree)(t_object*) = nullptr;

  const MethodEntry* findMethod(t_symbol* s) const {
    auto it = methodIndex.find(s);
    return it == methodIndex.end() ? nullptr : &methods[it->second];
  }
  AttrImpl* findAttr(t_symbol* s) const {
    auto it = attrIndex.find(s);
    return it == attrIndex.end() ? nullptr : it->second;
  }
};

enum class InletKind { Main, Signal, Proxy, IntIn, FloatIn };

struct InletImpl {
  t_ptr_uint magic = kOutletMagic;
  t_object* owner = nullptr;
  InletKind kind = InletKind::Main;
  long number = 0;
  long* stuffloc = nullptr;
};

} // namespace maxsdk

struct maxsdk_outlet {
  t_ptr_uint magic = maxsdk::kOutletMagic;
  t_object* owner = nullptr;
  t_symbol* type = nullptr; // null: any message
  bool signal = false;
  bool multichannel = false;
};

namespace maxsdk {

struct Instance {
  ClassImpl* cls = nullptr;
  std::vector<maxsdk_outlet*> outlets;  // left to right
  std::vector<InletImpl*> inlets;       // any order; looked up by number
  std::vector<std::pair<t_symbol*, t_object*>> obex;
  std::unordered_set<t_symbol*> disabledAttrs;
  // Attribute-attributes this instance set for itself (attribute, attribute-attribute, values):
  // they take precedence over the class's.
  struct AttrAttrOverride {
    t_symbol* attr;
    t_symbol* name;
    std::vector<t_atom> values;
  };
  std::vector<AttrAttrOverride> attrAttrs;
  std::atomic<long> currentInlet{0};
  long signalInlets = -1;               // set by z_dsp_setup
  bool freeing = false;
  bool dspRunning = false;
  // object_parameter_init's type code (-1: never called) and object_parameter_setinfo's
  // (item, value) pairs in call order, for hosts to read.
  long parameterType = -1;
  std::vector<std::pair<long, long>> parameterInfo;
  // The "parameter_enable" attribute class_parameter_init gives a class: 0 or 1.
  long parameterEnable = 0;
};

// Freed outlets, inlets, clocks and queue elements stay allocated, marked dead, so that a stale
// pointer an external still holds is reported instead of followed. They are small and few.
void bury(const void* handle);

// The host's object_notify hook (maxsdk_host.h); nothing when none is set.
void callNotifyHook(t_object* sender, t_symbol* message);

// ---- Object registry: every live object of the runtime.
void registerObject(t_object* x, ClassImpl* cls);
void unregisterObject(t_object* x);
bool isLive(const void* x);
// The instance of a live object, or null after posting an error naming `caller`.
Instance* instanceOf(const void* x, const char* caller);
inline Instance* rawInstance(const void* x) {
  return static_cast<Instance*>(static_cast<const t_object*>(x)->o_runtime);
}
const char* classNameOf(const void* x); // "" for null or unknown objects

// ---- Classes.
// Box classes in the order class_register saw them.
std::vector<t_class*> boxClasses();
ClassImpl* classImpl(const t_class* c);
ClassImpl* internalClass(const char* name, void (*freeFn)(t_object*));
void addInternalMethod(ClassImpl* cls, const char* name, method fn);

// ---- Console.
enum class PostKind { Post, Warn, Error, Bug };
void postLine(PostKind kind, const void* object, const std::string& text);
std::string vformat(const char* fmt, va_list args);
std::string format(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
// Runtime diagnostics about bad calls: an error line naming the function.
void runtimeError(const void* object, const char* caller, const std::string& text);
// Lines printed between holdLines and the matching releaseLines (an object's creation) are kept
// and printed by the outermost releaseLines, outlet lines renumbered to their outlet's position
// then. Outlet lines are marked by an OutletLineScope around their printing.
void holdLines();
void releaseLines();
class OutletLineScope {
public:
  OutletLineScope(const void* owner, long index, long count);
  ~OutletLineScope();
  OutletLineScope(const OutletLineScope&) = delete;
  OutletLineScope& operator=(const OutletLineScope&) = delete;
};

// ---- Dispatch.
// Delivers a message to x's methods, attributes or "anything" method. Posts when nothing
// takes it and returns MAX_ERR_GENERIC.
t_max_err dispatch(t_object* x, t_symbol* s, long ac, t_atom* av, t_atom* rv);
// Calls fn(self, typed args...) converting atoms by the argument form; null result on failure
// with `failed` set (an error is posted naming `what`).
void* callTyped(method fn, void* self, const std::vector<short>& types, long ac, const t_atom* av,
                const void* postAs, const char* what, bool withSelf, bool& failed);
void* callRaw(method fn, void* self, void* const* args, int count);

// ---- Attributes.
struct AttrImpl {
  t_object ob;
  t_symbol* name = nullptr;
  t_symbol* type = nullptr;
  long flags = 0;
  method getter = nullptr;
  method setter = nullptr;
  long offset = 0;
  long size = 1;         // values held (arrays: capacity)
  long offsetCount = 0;  // varsize arrays: where the count lives
  bool array = false;
  bool clipMin = false, clipMax = false, scaled = false;
  double minValue = 0, maxValue = 0, scale = 1;
  std::vector<std::pair<t_symbol*, std::vector<t_atom>>> attrAttrs;
  ClassImpl* owner = nullptr;
};
// True when the message was an attribute access ("name values" or "getname").
bool dispatchAttribute(t_object* x, Instance* inst, t_symbol* s, long ac, t_atom* av, bool& handled);
const std::vector<t_atom>* findAttrAttr(const AttrImpl* attr, t_symbol* name);

// ---- Scheduler.
bool isMainThread();
bool isAudioThread();
void markMainThread();
void freeSchedulerItemsOf(t_object* owner);
// Attachments (Boxes.cpp): a freed object leaves them; clients hear of attribute changes.
void forgetAttachments(t_object* x);
void notifyAttributeModified(void* x, t_object* attr);
t_max_err notifyClients(void* x, t_symbol* msg, void* data);

// ---- Symbols.
t_symbol* emptySymbol();

// ---- Dictionaries.
bool isDictionary(const void* x);

// ---- DSP.
void dspForget(t_object* x);

} // namespace maxsdk
