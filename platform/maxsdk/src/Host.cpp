// The host side: settings, loading externals, creating objects from box text, delivering
// messages to inlets, assistance texts.
#include "Runtime.h"

#include <cstring>
#include <dlfcn.h>
#include <exception>
#include <filesystem>
#include <link.h>
#include <map>

namespace fs = std::filesystem;

namespace maxsdk::host {

namespace {

// Takes a box object through its life on the host's side: a library is loaded and its entry point
// run so that it registers classes, box atoms become constructor arguments, and messages then
// reach the object's inlets by number. loadExternal yields the class that newObject takes, and the
// object newObject returns is what the delivery and query functions work on, after looking up its
// runtime record. The settings, the table of loaded libraries and the notify hook each sit in a
// function-local static that is allocated once and never deleted, so they stay usable while other
// statics are destroyed at exit.
Settings& mutableSettings() {
  static Settings* s = new Settings;
  return *s;
}

// Maps a library's canonical path to the class it gave, so a second request for the same file
// returns that class without running the entry point again. The mutex guards the map alone and is
// not held while a library is being loaded.
struct Loaded {
  std::mutex mutex;
  std::map<std::string, t_class*> byPath;
};

Loaded& loaded() {
  static Loaded* l = new Loaded;
  return *l;
}

// The entry point must be the library's own symbol, not one found in a library it depends on.
void* ownSymbol(void* handle, const char* name) {
  // dlsym on a handle also searches the libraries it depends on, so a hit does not yet tell where
  // the symbol lives.
  void* symbol = dlsym(handle, name);
  if (symbol == nullptr) return nullptr;
  link_map* map = nullptr;
  Dl_info info{};
  if (dlinfo(handle, RTLD_DI_LINKMAP, &map) != 0 || map == nullptr || dladdr(symbol, &info) == 0) {
    return nullptr;
  }
  // Both names come from the dynamic linker, one for the object that contains the symbol and one
  // for the object behind the handle, so equal text means the library defines the symbol itself.
  return info.dli_fname && map->l_name && std::strcmp(info.dli_fname, map->l_name) == 0 ? symbol
                                                                                     : nullptr;
}

// ext_main wins when the library has both entry points; main is looked up only when ext_main is
// missing. Exceptions stop here and become text in error, so loadExternal sees a plain failure.
bool callEntry(void* handle, std::string& error) {
  void* extMain = ownSymbol(handle, "ext_main");
  void* plainMain = extMain ? nullptr : ownSymbol(handle, "main");
  if (extMain == nullptr && plainMain == nullptr) {
    error = "no entry point (main or ext_main)";
    return false;
  }
  try {
    if (extMain) {
      reinterpret_cast<void (*)(void*)>(extMain)(nullptr);
    } else {
      reinterpret_cast<int (*)()>(plainMain)();
    }
  } catch (const std::exception& e) {
    error = std::string("exception in main: ") + e.what();
    return false;
  } catch (...) {
    error = "exception in main";
    return false;
  }
  return true;
}

// Builds the atoms the constructor will receive. A dictionary is made only for a class whose sole
// argument type is A_GIMME and that has CLASS_FLAG_NEWDICTIONARY; otherwise the box atoms come
// back unchanged and dict keeps the null newObject gave it. A dictionary made here belongs to the
// caller.
std::vector<t_atom> creationArguments(t_class* cls, const std::vector<t_atom>& box, t_dictionary*& dict) {
  std::vector<t_atom> atoms = box;
  ClassImpl* impl = classImpl(cls);
  bool gimme = impl->newTypes.size() == 1 && impl->newTypes[0] == A_GIMME;
  if (!gimme || !(cls->c_flags & CLASS_FLAG_NEWDICTIONARY)) return atoms;
  dict = dictionary_new();
  static t_symbol* const defaultSym = gensym("default");
  // Attribute defaults go in first, so that values typed in the box come later under the same
  // name.
  for (AttrImpl* a : impl->attrs) {
    const std::vector<t_atom>* values = findAttrAttr(a, defaultSym);
    if (values && !values->empty()) {
      dictionary_appendatoms(dict, a->name, long(values->size()), values->data());
    }
  }
  // For the atoms 5 @level 2 3 @name a, i starts at 1, the first "@" symbol. The inner loop stops
  // at j = 4, so "level" gets 4 - 1 - 1 = 2 atoms, 2 and 3, and the next round starts at 4. An
  // attribute with nothing after it gets zero atoms.
  long i = attr_args_offset(short(atoms.size()), atoms.data());
  while (i < long(atoms.size())) {
    t_symbol* name = gensym(atoms[size_t(i)].a_w.w_sym->s_name + 1);
    long j = i + 1;
    while (j < long(atoms.size()) &&
           !(atoms[size_t(j)].a_type == A_SYM && atoms[size_t(j)].a_w.w_sym->s_name[0] == '@')) {
      ++j;
    }
    dictionary_appendatoms(dict, name, j - i - 1, atoms.data() + i + 1);
    i = j;
  }
  // The dictionary travels as an extra last atom that holds only a pointer, so dict must outlive
  // the constructor call.
  t_atom d;
  atom_setobj(&d, dict);
  atoms.push_back(d);
  return atoms;
}

} // namespace

void configure(const Settings& s) {
  Settings& target = mutableSettings();
  target = s;
  // The negated test also catches a NaN rate, for which every comparison is false; "<= 0" would
  // let it through.
  if (!(target.sampleRate > 0)) target.sampleRate = 44100.0;
  if (target.blockSize < 1) target.blockSize = 64;
  markMainThread();
}

const Settings& settings() { return mutableSettings(); }

// A name that contains "/" or is longer than ".so" and ends with it is used as a path; anything
// else is looked up in externalsDir. So "gain" means externalsDir/gain.so, while "gain.so" is a
// file in the current directory. The result carries either a class or an error text.
LoadedClass loadExternal(const std::string& external, const std::string& externalsDir) {
  LoadedClass result;
  bool byPath = external.find('/') != std::string::npos ||
                (external.size() > 3 && external.compare(external.size() - 3, 3, ".so") == 0);
  fs::path path = byPath ? fs::path(external) : fs::path(externalsDir) / (external + ".so");
  std::error_code ec;
  if (!fs::is_regular_file(path, ec)) {
    result.error = byPath ? "no such file: " + path.string()
                          : "no external \"" + external + "\" in " + externalsDir;
    return result;
  }
  // The canonical path makes symlinks and relative spellings of one file share a single entry in
  // the table.
  std::string key = fs::canonical(path, ec).string();
  {
    Loaded& l = loaded();
    std::lock_guard lock(l.mutex);
    auto it = l.byPath.find(key);
    if (it != l.byPath.end()) {
      result.cls = it->second;
      return result;
    }
  }
  // Taken before the library runs, so that box classes from this index on are the ones registered
  // since.
  size_t before = boxClasses().size();
  // RTLD_NOW makes an unresolved symbol fail here rather than at its first call, and RTLD_LOCAL
  // keeps one external's symbols from satisfying another's. The library is not closed again,
  // because class records point to functions inside it.
  void* handle = dlopen(key.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    result.error = std::string("cannot load ") + path.string() + ": " + (why ? why : "unknown error");
    return result;
  }
  if (!callEntry(handle, result.error)) {
    result.error = path.string() + ": " + result.error;
    return result;
  }
  std::vector<t_class*> all = boxClasses();
  std::vector<t_class*> added(all.begin() + long(std::min(before, all.size())), all.end());
  std::string wanted = byPath ? path.stem().string() : external;
  t_class* cls = class_findbyname(gensym("box"), gensym(wanted.c_str()));
  // A file given by path may be named differently from its class. If the file stem finds nothing
  // and exactly one box class was added, that one is taken; with a plain name the names must
  // match.
  if (cls == nullptr && byPath && added.size() == 1) cls = added.front();
  if (cls == nullptr) {
    result.error = path.string() + " registered no box class named \"" + wanted + "\"";
    return result;
  }
  Loaded& l = loaded();
  std::lock_guard lock(l.mutex);
  l.byPath[key] = cls;
  result.cls = cls;
  return result;
}

// Runs the class's constructor with the posted lines held and "#D" bound, then checks what it
// returned. The caller owns the object and must pass an empty error, since a text already there is
// kept when the constructor returns null.
t_object* newObject(t_class* cls, const std::vector<t_atom>& boxAtoms, std::string& error, t_dictionary* savedBox) {
  ClassImpl* impl = classImpl(cls);
  if (impl == nullptr) {
    error = "not a class";
    return nullptr;
  }
  if (impl->newFn == nullptr) {
    error = std::string("class \"") + cls->c_sym->s_name + "\" has no instance constructor";
    return nullptr;
  }
  t_dictionary* dict = nullptr;
  std::vector<t_atom> atoms = creationArguments(cls, boxAtoms, dict);
  void* x = nullptr;
  // An object that reports while it is created does so before its later outlets exist.
  holdLines();
  struct Release {
    ~Release() { releaseLines(); }
  } release;
  // While the constructor runs, "#D" names the box dictionary, as in Max: the saved one when
  // given, else the creation dictionary of the box text's attributes.
  t_symbol* const creationName = gensym("#D");
  // Putting back the previous value instead of null lets constructions nest: when a constructor
  // creates another object through object_new_typed, its own "#D" is back once the inner newObject
  // returns.
  struct Binding {
    t_symbol* name;
    t_object* previous;
    ~Binding() { name->s_thing = previous; }
  } const binding{creationName, creationName->s_thing};
  creationName->s_thing = reinterpret_cast<t_object*>(savedBox != nullptr ? savedBox : dict);
  try {
    if (impl->newTypes.size() == 1 && impl->newTypes[0] == A_GIMME) {
      using Fn = void* (*)(t_symbol*, long, t_atom*);
      x = reinterpret_cast<Fn>(impl->newFn)(cls->c_sym, long(atoms.size()),
                                            atoms.empty() ? nullptr : atoms.data());
    } else {
      bool failed = false;
      x = callTyped(impl->newFn, nullptr, impl->newTypes, long(atoms.size()), atoms.data(), nullptr,
                    cls->c_sym->s_name, false, failed);
    }
  } catch (const std::exception& e) {
    error = std::string("exception in the instance constructor: ") + e.what();
  } catch (...) {
    error = "exception in the instance constructor";
  }
  // Freed whether or not the constructor succeeded, so a constructor must copy what it wants to
  // keep. savedBox stays with the caller.
  if (dict) object_free(dict);
  if (x == nullptr) {
    if (error.empty()) error = std::string("could not create an object of class \"") + cls->c_sym->s_name + "\"";
    return nullptr;
  }
  // Only the address is compared with the live set, so a foreign pointer is refused without being
  // read.
  if (!isLive(x)) {
    error = "the instance constructor returned something that object_alloc did not make";
    return nullptr;
  }
  return static_cast<t_object*>(x);
}

void freeObject(t_object* x) { object_free(x); }

// Works depth first: for each key the held atom array or nested dictionary is freed, then the key
// list, then d itself. Plain values such as a long match neither lookup and need no step of their
// own.
void freeDictionaryTree(t_dictionary* d) {
  if (d == nullptr) return;
  long numKeys = 0;
  t_symbol** keys = nullptr;
  if (dictionary_getkeys(d, &numKeys, &keys) == MAX_ERR_NONE) {
    for (long k = 0; k < numKeys; ++k) {
      t_object* held = nullptr;
      if (dictionary_getatomarray(d, keys[k], &held) == MAX_ERR_NONE)
        object_free(held);
      else if (dictionary_getdictionary(d, keys[k], &held) == MAX_ERR_NONE)
        freeDictionaryTree(reinterpret_cast<t_dictionary*>(held));
    }
    dictionary_freekeys(d, numKeys, keys);
  }
  object_free(d);
}

namespace {
// Writes one line per value and puts the keys that lead to it in front, so "embed" = 1 inside
// "data" gives "data embed 1". A key without atoms gives just its path, and an empty nested
// dictionary gives no line.
void appendDictionaryLines(t_dictionary* d, const std::string& path, std::vector<std::string>& lines) {
  long numKeys = 0;
  t_symbol** keys = nullptr;
  if (dictionary_getkeys_ordered(d, &numKeys, &keys) != MAX_ERR_NONE) return;
  for (long k = 0; k < numKeys; ++k) {
    std::string const key = path + (path.empty() ? "" : " ") + keys[k]->s_name;
    t_object* held = nullptr;
    long n = 0;
    t_atom* atoms = nullptr;
    if (dictionary_getdictionary(d, keys[k], &held) == MAX_ERR_NONE) {
      appendDictionaryLines(reinterpret_cast<t_dictionary*>(held), key, lines);
    } else if (dictionary_copyatoms(d, keys[k], &n, &atoms) == MAX_ERR_NONE) {
      lines.push_back(n > 0 ? key + " " + formatAtoms(n, atoms) : key);
      if (atoms) sysmem_freeptr(atoms);
    }
  }
  dictionary_freekeys(d, numKeys, keys);
}
} // namespace

std::vector<std::string> dictionaryLines(t_dictionary* d) {
  std::vector<std::string> lines;
  if (d) appendDictionaryLines(d, "", lines);
  return lines;
}

ParameterRecord parameterRecord(t_object* x) {
  ParameterRecord record;
  if (Instance* inst = instanceOf(x, "parameterRecord")) {
    record.type = inst->parameterType;
    record.info = inst->parameterInfo;
  }
  return record;
}

// False means that x is not live or has no such inlet. A value of the wrong type still returns
// true, because the inlet exists and the error has been posted.
bool sendMessage(t_object* x, long inlet, t_symbol* s, long ac, t_atom* av) {
  Instance* inst = instanceOf(x, "message");
  if (inst == nullptr) return false;
  auto deliver = [&](t_symbol* sel, long n, t_atom* atoms) {
    inst->currentInlet.store(inlet);
    if (inst->cls->isDsp) reinterpret_cast<t_pxobject*>(x)->z_in = inlet;
    dispatch(x, sel, n, atoms, nullptr);
    // The method may free its own object, and its record with it, so the inlet number is reset
    // only if the object is still live.
    if (isLive(x)) {
      inst->currentInlet.store(0);
      if (inst->cls->isDsp) reinterpret_cast<t_pxobject*>(x)->z_in = 0;
    }
  };
  // Inlet 0 and the signal inlets take any message as it stands; other numbers need an entry in
  // the inlet list.
  if (inlet == 0 || inlet < inst->signalInlets) {
    deliver(s, ac, av);
    return true;
  }
  for (InletImpl* in : inst->inlets) {
    if (in->number != inlet) continue;
    if (in->kind == InletKind::Proxy) {
      // The object reads its inlet number from this place, so it must be written before the method
      // runs.
      if (in->stuffloc) *in->stuffloc = inlet;
      deliver(s, ac, av);
      return true;
    }
    bool number = (s == gensym("int") || s == gensym("float")) && ac >= 1 && av &&
                  (av[0].a_type == A_LONG || av[0].a_type == A_FLOAT);
    if (!number) {
      postLine(PostKind::Error, x, format("inlet %ld takes only numbers", inlet));
      return true;
    }
    t_atom value = av[0];
    // Number inlets have no selector of their own: int 5 into an IntIn inlet 2 arrives as "in2"
    // with 5, and into the other number kind as "ft2" with 5.0.
    if (in->kind == InletKind::IntIn) {
      atom_setlong(&value, atom_getlong(&av[0]));
      deliver(gensym(("in" + std::to_string(inlet)).c_str()), 1, &value);
    } else {
      atom_setfloat(&value, atom_getfloat(&av[0]));
      deliver(gensym(("ft" + std::to_string(inlet)).c_str()), 1, &value);
    }
    return true;
  }
  return false;
}

// Chooses the selector from the atoms: "set 3" sends "set" with one argument, a lone 3 sends
// "int", and "1 2" sends "list" with both. No atoms means nothing to send and counts as delivered.
// The copy keeps methods, which receive writable atoms, from changing the caller's vector.
bool sendAtoms(t_object* x, long inlet, const std::vector<t_atom>& atoms) {
  if (atoms.empty()) return true;
  std::vector<t_atom> copy = atoms;
  const t_atom& first = copy.front();
  if (first.a_type == A_SYM) {
    return sendMessage(x, inlet, first.a_w.w_sym, long(copy.size()) - 1,
                       copy.size() > 1 ? copy.data() + 1 : nullptr);
  }
  if (copy.size() == 1 && first.a_type == A_LONG) return sendMessage(x, inlet, gensym("int"), 1, copy.data());
  if (copy.size() == 1 && first.a_type == A_FLOAT) return sendMessage(x, inlet, gensym("float"), 1, copy.data());
  return sendMessage(x, inlet, gensym("list"), long(copy.size()), copy.data());
}

// Inlets count from 0, hence the number + 1: two signal inlets and a highest inlet number of 3
// give max(2, 4) = 4. The result for a live object is at least 1.
long inletCount(t_object* x) {
  Instance* inst = instanceOf(x, "inletCount");
  if (inst == nullptr) return 0;
  long count = std::max(1L, inst->signalInlets);
  for (InletImpl* in : inst->inlets) count = std::max(count, in->number + 1);
  return count;
}

long outletCount(t_object* x) {
  Instance* inst = instanceOf(x, "outletCount");
  return inst == nullptr ? 0 : long(inst->outlets.size());
}

std::optional<std::string> assist(t_object* x, bool inlet, long index) {
  Instance* inst = instanceOf(x, "assist");
  if (inst == nullptr) return std::nullopt;
  const MethodEntry* m = inst->cls->findMethod(gensym("assist"));
  if (m == nullptr) return std::nullopt;
  char text[ASSIST_STRING_MAXSIZE] = {};
  // The method gets an unused null, the side, the index and a buffer to write its text into, all
  // as pointer-sized arguments because callRaw passes nothing else.
  void* args[4] = {nullptr, reinterpret_cast<void*>(intptr_t(inlet ? ASSIST_INLET : ASSIST_OUTLET)),
                   reinterpret_cast<void*>(intptr_t(index)), text};
  try {
    callRaw(m->fn, x, args, 4);
  } catch (...) {
    postLine(PostKind::Bug, x, "exception in assist");
    return std::nullopt;
  }
  // Ends the text inside the buffer even if the method filled it to the last byte.
  text[sizeof text - 1] = '\0';
  return std::string(text);
}

// True means the class has a "dblclick" method, even when that method threw.
bool doubleClick(t_object* x) {
  Instance* inst = instanceOf(x, "doubleClick");
  if (inst == nullptr) return false;
  const MethodEntry* m = inst->cls->findMethod(gensym("dblclick"));
  if (m == nullptr) return false;
  try {
    callRaw(m->fn, x, nullptr, 0);
  } catch (...) {
    postLine(PostKind::Bug, x, "exception in dblclick");
  }
  return true;
}

} // namespace maxsdk::host

namespace {

struct NotifyHooks {
  std::mutex mutex;
  maxsdk::host::NotifyHook hook;
};

NotifyHooks& notifyHooks() {
  static NotifyHooks* instance = new NotifyHooks;
  return *instance;
}

} // namespace

void maxsdk::host::setNotifyHook(NotifyHook hook) {
  NotifyHooks& h = notifyHooks();
  std::lock_guard lock(h.mutex);
  h.hook = std::move(hook);
}

// The hook is copied under the lock and called outside it, so a hook may itself call setNotifyHook
// without deadlock. A hook replaced at that moment can still run once more.
void maxsdk::callNotifyHook(t_object* sender, t_symbol* message) {
  maxsdk::host::NotifyHook hook;
  {
    NotifyHooks& h = notifyHooks();
    std::lock_guard lock(h.mutex);
    hook = h.hook;
  }
  if (hook) hook(sender, message);
}
