// Classes, the registry of live objects, allocation and freeing, obex storage, raw method calls.
#include "Runtime.h"

#include <cstdlib>
#include <cstring>
#include <exception>
#include <map>

namespace {

// Keeps the runtime's books: which classes and objects exist, under which names classes are found,
// and which function answers a message. class_new makes a class, class_addmethod fills its method
// table and class_register makes it findable; object_alloc then enters each object in the live set
// with a record of its own, and object_free undoes that. Object calls check the live set before
// they read the object. One non-recursive mutex guards all the tables, so errors are posted and
// other lookups made only after it is released.
struct Registry {
  std::mutex mutex;
  std::unordered_set<const void*> objects;
  std::unordered_set<const t_class*> classes;
  std::map<std::pair<t_symbol*, t_symbol*>, t_class*> registered; // (name space, name)
  std::vector<t_class*> boxOrder;
};

Registry& registry() {
  static Registry* instance = new Registry;
  return *instance;
}

bool validType(short type) {
  switch (type) {
    case A_LONG: case A_FLOAT: case A_SYM: case A_DEFLONG: case A_DEFFLOAT: case A_DEFSYM:
    case A_GIMME: case A_CANT: case A_GIMMEBACK: case A_OBJ:
      return true;
    default: return false;
  }
}

// Reads an argument form ending with 0; false (posted) when it is malformed.
bool readForm(short first, va_list args, std::vector<short>& types, const char* caller,
              const char* name) {
  short type = first;
  while (type != A_NOTHING) {
    // The zero that ends a form never gets here, so it is not among the valid types. A form beyond
    // the limit is refused as a whole, not cut short.
    if (!validType(type) || long(types.size()) >= maxsdk::kMaxTypedArguments) {
      maxsdk::runtimeError(nullptr, caller,
                           maxsdk::format("bad argument form for \"%s\" (type %d)", name, type));
      return false;
    }
    types.push_back(type);
    // These types describe the entire argument list, so reading stops without needing a 0 after
    // them. A_LONG, A_SYM, 0 gives two types; A_GIMME alone gives one.
    if (type == A_GIMME || type == A_CANT || type == A_GIMMEBACK) break;
    // A short is promoted to int when passed through "...", so it must be read as int.
    type = short(va_arg(args, int));
  }
  return true;
}

} // namespace

namespace maxsdk {

// Keeps the address of a dead inlet or outlet instead of deleting it. The memory stays allocated
// with its magic at 0, so a stale handle still meets a cleared mark and not some newer object.
void bury(const void* handle) {
  static std::mutex* mutex = new std::mutex;
  static auto* graveyard = new std::vector<const void*>;
  std::lock_guard lock(*mutex);
  graveyard->push_back(handle);
}

// The header and record are filled in before the object enters the live set, so a thread that
// finds it live can already read its record.
void registerObject(t_object* x, ClassImpl* cls) {
  x->o_magic = kObjectMagic;
  auto* inst = new Instance;
  inst->cls = cls;
  x->o_runtime = inst;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.objects.insert(x);
}

// Goes the other way round from registration: out of the live set first, so that new lookups fail,
// then the record is deleted. The memory of x itself remains for the caller to release.
void unregisterObject(t_object* x) {
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    r.objects.erase(x);
  }
  delete rawInstance(x);
  x->o_runtime = nullptr;
  x->o_magic = 0;
}

// Compares addresses and never reads x, so it accepts any pointer value. The answer holds for the
// moment of the call; the lock is released before it is used.
bool isLive(const void* x) {
  if (x == nullptr) return false;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.objects.count(x) != 0;
}

// Gives the record of a live object, or posts an error under the caller's name and returns null.
// Code that must stay silent asks isLive and then rawInstance.
Instance* instanceOf(const void* x, const char* caller) {
  if (x == nullptr) {
    runtimeError(nullptr, caller, "null object");
    return nullptr;
  }
  if (!isLive(x)) {
    runtimeError(nullptr, caller, "not a live object");
    return nullptr;
  }
  return rawInstance(x);
}

const char* classNameOf(const void* x) {
  if (!isLive(x)) return "";
  Instance* inst = rawInstance(x);
  return inst->cls->cls->c_sym->s_name;
}

// Returns a copy in order of registration, so loadExternal can compare sizes and walk the list
// without the lock.
std::vector<t_class*> boxClasses() {
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  return r.boxOrder;
}

// Looks the pointer up before reading c_runtime, so null or an unknown class gives null here and
// the message is left to the caller.
ClassImpl* classImpl(const t_class* c) {
  if (c == nullptr) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  if (!r.classes.count(c)) return nullptr;
  return static_cast<ClassImpl*>(c->c_runtime);
}

// The class and its implementation record point to each other. Nothing in these functions removes
// a class from the set, so a class pointer stays good once it has been handed out.
static t_class* makeClass(const char* name, long size) {
  auto* c = new t_class{};
  auto* impl = new ClassImpl;
  impl->cls = c;
  c->c_sym = gensym(name);
  c->c_size = size;
  c->c_runtime = impl;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.classes.insert(c);
  return c;
}

// Makes a class for the runtime's own objects. The internal mark matters in object_free, which
// then skips the ordinary free method and leaves releasing the memory to freeFn.
ClassImpl* internalClass(const char* name, void (*freeFn)(t_object*)) {
  ClassImpl* impl = static_cast<ClassImpl*>(makeClass(name, sizeof(t_object))->c_runtime);
  impl->internal = true;
  impl->internalFree = freeFn;
  impl->nameSpace = gensym("nobox");
  return impl;
}

void addInternalMethod(ClassImpl* cls, const char* name, method fn) {
  MethodEntry entry;
  entry.name = gensym(name);
  entry.fn = fn;
  // A_CANT lets object_method_imp pass raw pointers to the function.
  entry.types = {A_CANT};
  cls->methodIndex[entry.name] = cls->methods.size();
  cls->methods.push_back(entry);
}

// Passes eight pointers whatever count says, the unused ones null. A function with fewer
// parameters leaves the rest unread, which rests on the platform's calling convention and not on
// the language.
void* callRaw(method fn, void* self, void* const* a, int count) {
  using Fn = void* (*)(void*, void*, void*, void*, void*, void*, void*, void*, void*);
  void* p[8] = {};
  for (int i = 0; i < count && i < 8; ++i) p[i] = a[i];
  return reinterpret_cast<Fn>(fn)(self, p[0], p[1], p[2], p[3], p[4], p[5], p[6], p[7]);
}

} // namespace maxsdk

using namespace maxsdk;

extern "C" {

t_class* class_new(const char* name, const method mnew, const method mfree, long size,
                   const method, short type, ...) {
  if (name == nullptr || *name == '\0') {
    runtimeError(nullptr, "class_new", "a class needs a name");
    return nullptr;
  }
  // object_alloc reserves exactly this many bytes and registerObject writes the header into them,
  // so a smaller size is posted and raised.
  if (size < long(sizeof(t_object))) {
    runtimeError(nullptr, "class_new",
                 format("size %ld of class \"%s\" is smaller than the object header", size, name));
    size = long(sizeof(t_object));
  }
  std::vector<short> types;
  va_list args;
  va_start(args, type);
  bool ok = readForm(type, args, types, "class_new", name);
  va_end(args);
  // A malformed form has been posted already, and no class has been made yet, so there is nothing
  // to undo.
  if (!ok) return nullptr;
  t_class* c = makeClass(name, size);
  ClassImpl* impl = static_cast<ClassImpl*>(c->c_runtime);
  impl->newFn = mnew;
  impl->freeFn = mfree;
  impl->newTypes = std::move(types);
  return c;
}

t_max_err class_addmethod(t_class* c, const method m, const char* name, ...) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr) {
    runtimeError(nullptr, "class_addmethod", "not a class");
    return MAX_ERR_INVALID_PTR;
  }
  if (name == nullptr || *name == '\0' || m == nullptr) {
    runtimeError(nullptr, "class_addmethod",
                 format("class \"%s\": a method needs a name and a function", c->c_sym->s_name));
    return MAX_ERR_GENERIC;
  }
  MethodEntry entry;
  entry.name = gensym(name);
  entry.fn = m;
  va_list args;
  va_start(args, name);
  // Here even the first type is a variadic argument, unlike in class_new, so it too is read as
  // int.
  short first = short(va_arg(args, int));
  bool ok = readForm(first, args, entry.types, "class_addmethod", name);
  va_end(args);
  if (!ok) return MAX_ERR_GENERIC;
  // "anything" is called with messages of every shape, which a fixed list of typed arguments could
  // not receive.
  if (entry.name == gensym("anything") &&
      (entry.types.empty() || (entry.types[0] != A_GIMME && entry.types[0] != A_GIMMEBACK))) {
    runtimeError(nullptr, "class_addmethod", "the \"anything\" method takes A_GIMME");
    return MAX_ERR_GENERIC;
  }
  auto it = impl->methodIndex.find(entry.name);
  if (it != impl->methodIndex.end()) {
    // The entry is replaced in place, so the positions stored in methodIndex stay right.
    impl->methods[it->second] = std::move(entry); // the last definition wins
  } else {
    impl->methodIndex[entry.name] = impl->methods.size();
    impl->methods.push_back(std::move(entry));
  }
  return MAX_ERR_NONE;
}

t_max_err class_register(t_symbol* name_space, t_class* c) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr) {
    runtimeError(nullptr, "class_register", "not a class");
    return MAX_ERR_INVALID_PTR;
  }
  if (name_space == nullptr) {
    runtimeError(nullptr, "class_register", "null name space");
    return MAX_ERR_GENERIC;
  }
  Registry& r = registry();
  {
    std::lock_guard lock(r.mutex);
    auto key = std::make_pair(name_space, c->c_sym);
    auto it = r.registered.find(key);
    // Only a different class under the same name is a conflict. The flags and the name space
    // change only when registration succeeds.
    if (it != r.registered.end() && it->second != c) {
      // posted below, outside the lock
    } else {
      r.registered[key] = c;
      impl->nameSpace = name_space;
      c->c_flags |= CLASS_FLAG_REGISTERED;
      if (name_space == gensym("box")) {
        c->c_flags |= CLASS_FLAG_BOX;
        r.boxOrder.push_back(c);
      }
      return MAX_ERR_NONE;
    }
  }
  runtimeError(nullptr, "class_register",
               format("class \"%s\" is already registered in \"%s\"", c->c_sym->s_name,
                      name_space->s_name));
  return MAX_ERR_DUPLICATE;
}

// Works only after class_register, which sets the name space used here. The alias is a second key
// for the same class and does not enter boxOrder; a class already found under that name is
// replaced.
t_max_err class_alias(t_class* c, t_symbol* aliasname) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr || aliasname == nullptr || impl->nameSpace == nullptr) {
    runtimeError(nullptr, "class_alias", "needs a registered class and a name");
    return MAX_ERR_GENERIC;
  }
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  r.registered[std::make_pair(impl->nameSpace, aliasname)] = c;
  return MAX_ERR_NONE;
}

t_class* class_findbyname(t_symbol* name_space, t_symbol* classname) {
  if (name_space == nullptr || classname == nullptr) return nullptr;
  Registry& r = registry();
  std::lock_guard lock(r.mutex);
  auto it = r.registered.find(std::make_pair(name_space, classname));
  return it == r.registered.end() ? nullptr : it->second;
}

t_symbol* class_nameget(const t_class* c) {
  if (classImpl(c) == nullptr) {
    runtimeError(nullptr, "class_nameget", "not a class");
    return emptySymbol();
  }
  return c->c_sym;
}

method class_method(const t_class* c, t_symbol* methodname) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr) return nullptr;
  const MethodEntry* m = impl->findMethod(methodname);
  return m ? m->fn : nullptr;
}

// "parameter_enable" is kept in the runtime's record of the instance, not in the object's own
// record, so that every class that takes part in parameters gets it without reserving room.
static t_max_err parameterEnableGet(t_object* x, t_object*, long* ac, t_atom** av) {
  maxsdk::Instance* inst = maxsdk::instanceOf(x, "parameter_enable");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  char alloc = 0;
  if (atom_alloc(ac, av, &alloc) != MAX_ERR_NONE) return MAX_ERR_OUT_OF_MEM;
  atom_setlong(*av, inst->parameterEnable);
  *ac = 1;
  return MAX_ERR_NONE;
}

static t_max_err parameterEnableSet(t_object* x, t_object*, long ac, t_atom* av) {
  maxsdk::Instance* inst = maxsdk::instanceOf(x, "parameter_enable");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  if (ac < 1 || (av->a_type != A_LONG && av->a_type != A_FLOAT)) {
    maxsdk::postLine(maxsdk::PostKind::Error, x, "attribute \"parameter_enable\" takes a number");
    return MAX_ERR_GENERIC;
  }
  // Stored as 0 or 1 whatever number comes in, so 5 reads back as 1.
  inst->parameterEnable = atom_getlong(av) != 0 ? 1 : 0;
  return MAX_ERR_NONE;
}

// The existing attribute is looked for first, so calling this again succeeds and adds nothing.
// Both accessors are given because the value lies outside the object, where the offset 0 could not
// reach it.
t_max_err class_parameter_init(t_class* c) {
  if (classImpl(c) == nullptr) return MAX_ERR_INVALID_PTR;
  t_symbol* name = gensym("parameter_enable");
  if (class_attr_get(c, name) != nullptr) return MAX_ERR_NONE;
  t_object* attr = attr_offset_new(name->s_name, gensym("long"), 0, reinterpret_cast<method>(parameterEnableGet),
                                   reinterpret_cast<method>(parameterEnableSet), 0);
  if (attr == nullptr) return MAX_ERR_GENERIC;
  return class_addattr(c, attr);
}

t_max_err object_parameter_init(t_object* x, long type) {
  maxsdk::Instance* inst = maxsdk::instanceOf(x, "object_parameter_init");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  inst->parameterType = type;
  return MAX_ERR_NONE;
}

t_max_err object_parameter_setinfo(t_object* x, long item, long value) {
  maxsdk::Instance* inst = maxsdk::instanceOf(x, "object_parameter_setinfo");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  // Pairs are appended, so setting an item twice keeps both in order, and parameterRecord hands
  // the list on as it is.
  inst->parameterInfo.emplace_back(item, value);
  return MAX_ERR_NONE;
}

t_max_err class_obexoffset_set(t_class* c, long) {
  // Obex storage lives in the runtime's own record of every instance.
  return classImpl(c) ? MAX_ERR_NONE : MAX_ERR_INVALID_PTR;
}

// The memory is zeroed, so the object's own fields start at 0 or null. Registering at once lets
// the constructor use the object in other calls and lets newObject recognise it afterwards.
void* object_alloc(t_class* c) {
  ClassImpl* impl = classImpl(c);
  if (impl == nullptr) {
    runtimeError(nullptr, "object_alloc", "not a class");
    return nullptr;
  }
  auto* x = static_cast<t_object*>(std::calloc(1, size_t(c->c_size)));
  if (x == nullptr) {
    runtimeError(nullptr, "object_alloc", format("out of memory for \"%s\"", c->c_sym->s_name));
    return nullptr;
  }
  registerObject(x, impl);
  return x;
}

// The order matters: the free method runs while the object is still live and has its inlets and
// outlets, then the rest of the runtime forgets it, its handles are marked dead, it leaves the
// live set, and its memory goes last.
t_max_err object_free(void* x) {
  if (x == nullptr) return MAX_ERR_INVALID_PTR;
  Instance* inst = instanceOf(x, "object_free");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  // A free method that frees its own object again lands here and returns, so the teardown runs
  // once.
  if (inst->freeing) return MAX_ERR_NONE;
  inst->freeing = true;
  auto* object = static_cast<t_object*>(x);
  // Copied out because unregisterObject deletes inst, while the class is still needed after that.
  ClassImpl* cls = inst->cls;
  if (!cls->internal && cls->freeFn != nullptr) {
    // An exception is posted and goes no further, so the steps below still run.
    try {
      reinterpret_cast<void (*)(void*)>(cls->freeFn)(x);
    } catch (const std::exception& e) {
      postLine(PostKind::Bug, x, format("exception in the free method: %s", e.what()));
    } catch (...) {
      postLine(PostKind::Bug, x, "exception in the free method");
    }
  }
  dspForget(object);
  freeSchedulerItemsOf(object);
  forgetAttachments(object);
  for (maxsdk_outlet* o : inst->outlets) {
    // The handles outlive the object: the mark is cleared and the memory kept by bury, because
    // others may still hold the pointer.
    o->magic = 0;
    bury(o);
  }
  for (InletImpl* in : inst->inlets) {
    in->magic = 0;
    bury(in);
  }
  inst->outlets.clear();
  inst->inlets.clear();
  unregisterObject(object);
  if (cls->internal) {
    if (cls->internalFree) cls->internalFree(object);
  } else {
    std::free(x);
  }
  return MAX_ERR_NONE;
}

void freeobject(void* x) { object_free(x); }

t_symbol* object_classname(const void* x) {
  Instance* inst = instanceOf(x, "object_classname");
  return inst ? inst->cls->cls->c_sym : emptySymbol();
}

t_class* object_class(const void* x) {
  Instance* inst = instanceOf(x, "object_class");
  return inst ? inst->cls->cls : nullptr;
}

// gensym gives one symbol per name, so comparing pointers compares names. An object that is not
// live gives 0 without a message.
long object_classname_compare(const void* x, const t_symbol* name) {
  return isLive(x) && rawInstance(x)->cls->cls->c_sym == name;
}

long object_isvalid(const void* x) { return isLive(x) ? 1 : 0; }

// The parentheses around the name keep a function-like macro of that name from being expanded
// here.
void* (object_method)(void* x, t_symbol* s, ...) {
  void* a[8];
  va_list args;
  va_start(args, s);
  for (void*& p : a) p = va_arg(args, void*);
  va_end(args);
  return object_method_imp(x, s, a[0], a[1], a[2], a[3], a[4], a[5], a[6], a[7]);
}

void* object_method_imp(void* x, void* sym, void* p1, void* p2, void* p3, void* p4, void* p5,
                        void* p6, void* p7, void* p8) {
  Instance* inst = instanceOf(x, "object_method");
  auto* s = static_cast<t_symbol*>(sym);
  if (inst == nullptr || s == nullptr) return nullptr;
  const MethodEntry* m = inst->cls->findMethod(s);
  // An unknown message is no error and gives null, which a method may also return, so null alone
  // does not tell whether a method ran.
  if (m == nullptr) return nullptr;
  // Raw pointers fit only a method declared A_CANT or without arguments; one that expects atoms or
  // typed values would misread them.
  if (!m->types.empty() && m->types[0] != A_CANT) {
    runtimeError(x, "object_method",
                 format("\"%s\" takes atoms: use object_method_typed", s->s_name));
    return nullptr;
  }
  void* args[8] = {p1, p2, p3, p4, p5, p6, p7, p8};
  try {
    return callRaw(m->fn, x, args, 8);
  } catch (const std::exception& e) {
    postLine(PostKind::Bug, x, format("exception in method \"%s\": %s", s->s_name, e.what()));
  } catch (...) {
    postLine(PostKind::Bug, x, format("exception in method \"%s\"", s->s_name));
  }
  return nullptr;
}

// Silent where instanceOf would post, so it can be used to ask whether an object understands a
// message. The argument types are not checked; the caller must know the signature.
method object_getmethod(void* x, t_symbol* s) {
  if (!isLive(x) || s == nullptr) return nullptr;
  const MethodEntry* m = rawInstance(x)->cls->findMethod(s);
  return m ? m->fn : nullptr;
}

method zgetfn(void* x, t_symbol* s) { return object_getmethod(x, s); }

void* object_new_typed(t_symbol* name_space, t_symbol* classname, long ac, t_atom* av) {
  t_class* c = class_findbyname(name_space, classname);
  if (c == nullptr) {
    runtimeError(nullptr, "object_new_typed",
                 format("no class \"%s\"", classname ? classname->s_name : ""));
    return nullptr;
  }
  std::string error;
  // A null av makes the range empty whatever ac says.
  std::vector<t_atom> atoms(av, av + (av ? ac : 0));
  t_object* x = host::newObject(c, atoms, error);
  if (x == nullptr) runtimeError(nullptr, "object_new_typed", error);
  return x;
}

t_max_err object_obex_store(void* x, t_symbol* key, t_object* val) {
  Instance* inst = instanceOf(x, "object_obex_store");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  if (key == nullptr) {
    runtimeError(x, "object_obex_store", "null key");
    return MAX_ERR_GENERIC;
  }
  // Each key has one entry, so storing again replaces the value; the object stored before is not
  // freed here.
  for (auto& entry : inst->obex) {
    if (entry.first == key) {
      entry.second = val;
      return MAX_ERR_NONE;
    }
  }
  inst->obex.emplace_back(key, val);
  return MAX_ERR_NONE;
}

// The host's hook hears the message first, then the attached clients, whose result is returned.
t_max_err object_notify(void* x, t_symbol* msg, void* data) {
  if (!object_isvalid(x) || msg == nullptr) return MAX_ERR_INVALID_PTR;
  maxsdk::callNotifyHook(static_cast<t_object*>(x), msg);
  return maxsdk::notifyClients(x, msg, data);
}

t_max_err object_obex_lookup(void* x, t_symbol* key, t_object** val) {
  // Cleared before any check, so on every failure a caller that passed a result pointer finds null
  // there.
  if (val != nullptr) *val = nullptr;
  Instance* inst = instanceOf(x, "object_obex_lookup");
  if (inst == nullptr) return MAX_ERR_INVALID_PTR;
  if (val == nullptr) {
    runtimeError(x, "object_obex_lookup", "null result pointer");
    return MAX_ERR_GENERIC;
  }
  for (auto& entry : inst->obex) {
    if (entry.first == key) {
      *val = entry.second;
      return MAX_ERR_NONE;
    }
  }
  // A missing key is reported only by the result, without a posted line, so callers may simply try
  // a key.
  return MAX_ERR_GENERIC;
}

void object_obex_dumpout(void* x, t_symbol* s, long argc, t_atom* argv) {
  t_object* out = nullptr;
  if (object_obex_lookup(x, gensym("dumpout"), &out) != MAX_ERR_NONE || out == nullptr) {
    // For an object that is not live the lookup has posted already; this message is for a live
    // object that stored nothing under "dumpout".
    if (isLive(x)) runtimeError(x, "object_obex_dumpout", "no dump outlet");
    return;
  }
  outlet_anything(out, s, short(argc), argv);
}

} // extern "C"
