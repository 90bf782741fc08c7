// Dictionaries: ordered entries of atoms under symbol keys.
#include "Runtime.h"

#include <cstring>
#include <unordered_map>

namespace maxsdk {

namespace {

// The entries in their order, and where each key stands: a lookup is one step, as in Max, so
// that filling or reading a dictionary of N entries (an editor's state of a million messages in
// a patcher) takes N steps, not N times N.
struct Dictionary {
  // Has to stay first: dictionary_new hands out its address, and the casts in dictionaryFree and
  // asDictionary turn that back into the whole Dictionary.
  t_object ob;
  std::vector<std::pair<t_symbol*, std::vector<t_atom>>> entries;
  // Maps a key to its index in entries. Both hold the same keys at all times, so a change to one
  // needs the matching change to the other. Keys compare by symbol address, which works because
  // gensym returns one symbol per name.
  std::unordered_map<t_symbol*, size_t> positions;
};

// Deletes through the type that dictionary_new allocated, so the entries and the index are
// destroyed with the object.
void dictionaryFree(t_object* x) { delete reinterpret_cast<Dictionary*>(x); }

ClassImpl* dictionaryClass() {
  // Made on first use. Its address is what tells a dictionary from other objects.
  static ClassImpl* cls = internalClass("dictionary", dictionaryFree);
  return cls;
}

// Reports a bad pointer under the caller's name and returns null. Liveness is tested first, so the
// instance of a dead object is not read. The const is dropped because readers and writers share
// this check.
Dictionary* asDictionary(const void* d, const char* caller) {
  if (!isLive(d) || rawInstance(d)->cls != dictionaryClass()) {
    runtimeError(nullptr, caller, d ? "not a dictionary" : "null dictionary");
    return nullptr;
  }
  return static_cast<Dictionary*>(const_cast<void*>(d));
}

// The result points into entries, so it must not be kept across an append of a new key, a deletion
// or a clear.
std::vector<t_atom>* entryOf(Dictionary* d, t_symbol* key) {
  auto const found = d->positions.find(key);
  return found == d->positions.end() ? nullptr : &d->entries[found->second].second;
}

// The one way entries are written: a known key gets new atoms in its old place, a new key goes to
// the end. The old atoms are replaced, not added to.
t_max_err append(t_dictionary* dict, t_symbol* key, std::vector<t_atom> atoms, const char* caller) {
  Dictionary* d = asDictionary(dict, caller);
  if (d == nullptr) return MAX_ERR_INVALID_PTR;
  if (key == nullptr) {
    runtimeError(nullptr, caller, "null key");
    return MAX_ERR_GENERIC;
  }
  if (auto* entry = entryOf(d, key)) {
    *entry = std::move(atoms);
  } else {
    // The size is read before the entry is added, so it is the new entry's index: 3 when three
    // entries exist.
    d->positions.emplace(key, d->entries.size());
    d->entries.emplace_back(key, std::move(atoms));
  }
  return MAX_ERR_NONE;
}

// A bad dictionary is reported, but a null or missing key just gives null, so callers can probe
// for keys without printing.
const std::vector<t_atom>* lookup(const t_dictionary* dict, t_symbol* key, const char* caller) {
  Dictionary* d = asDictionary(dict, caller);
  if (d == nullptr || key == nullptr) return nullptr;
  return entryOf(d, key);
}

} // namespace

// The silent form of asDictionary, for values that may well be something else.
bool isDictionary(const void* x) { return isLive(x) && rawInstance(x)->cls == dictionaryClass(); }

} // namespace maxsdk

using namespace maxsdk;

extern "C" {

t_dictionary* dictionary_new(void) {
  auto* d = new Dictionary;
  // Until it is registered the object is not live, and asDictionary would refuse it. It is freed
  // with object_free.
  registerObject(&d->ob, dictionaryClass());
  return &d->ob;
}

t_atom_long dictionary_getentrycount(const t_dictionary* dict) {
  Dictionary* d = asDictionary(dict, "dictionary_getentrycount");
  return d ? long(d->entries.size()) : 0;
}

long dictionary_hasentry(const t_dictionary* dict, t_symbol* key) {
  return lookup(dict, key, "dictionary_hasentry") != nullptr ? 1 : 0;
}

// The caller gets a new array and returns it with dictionary_freekeys; the symbols in it are not
// the caller's. An empty dictionary still gets room for one key, so a null array means a failed
// allocation.
t_max_err dictionary_getkeys(const t_dictionary* dict, long* numkeys, t_symbol*** keys) {
  Dictionary* d = asDictionary(dict, "dictionary_getkeys");
  if (d == nullptr) return MAX_ERR_INVALID_PTR;
  if (numkeys == nullptr || keys == nullptr) {
    runtimeError(nullptr, "dictionary_getkeys", "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  *numkeys = long(d->entries.size());
  *keys = static_cast<t_symbol**>(sysmem_newptr(long(sizeof(t_symbol*)) * (*numkeys ? *numkeys : 1)));
  // The count has already been written here, so callers must go by the return value.
  if (*keys == nullptr) return MAX_ERR_OUT_OF_MEM;
  for (size_t i = 0; i < d->entries.size(); ++i) (*keys)[i] = d->entries[i].first;
  return MAX_ERR_NONE;
}

void dictionary_freekeys(t_dictionary*, long, t_symbol** keys) { sysmem_freeptr(keys); }

t_max_err dictionary_appendlong(t_dictionary* d, t_symbol* key, t_atom_long value) {
  t_atom a;
  atom_setlong(&a, value);
  return append(d, key, {a}, "dictionary_appendlong");
}

t_max_err dictionary_appendfloat(t_dictionary* d, t_symbol* key, double value) {
  t_atom a;
  atom_setfloat(&a, value);
  return append(d, key, {a}, "dictionary_appendfloat");
}

t_max_err dictionary_appendsym(t_dictionary* d, t_symbol* key, t_symbol* value) {
  t_atom a;
  atom_setsym(&a, value);
  return append(d, key, {a}, "dictionary_appendsym");
}

t_max_err dictionary_appendstring(t_dictionary* d, t_symbol* key, const char* value) {
  t_atom a;
  // A null string is stored as the empty symbol and reads back as "".
  atom_setsym(&a, gensym(value ? value : ""));
  return append(d, key, {a}, "dictionary_appendstring");
}

t_max_err dictionary_appendatom(t_dictionary* d, t_symbol* key, const t_atom* value) {
  if (value == nullptr) {
    runtimeError(nullptr, "dictionary_appendatom", "null atom");
    return MAX_ERR_INVALID_PTR;
  }
  return append(d, key, {*value}, "dictionary_appendatom");
}

t_max_err dictionary_appendatoms(t_dictionary* d, t_symbol* key, long argc, const t_atom* argv) {
  // Zero atoms are allowed, even with a null argv. The key then exists for dictionary_hasentry,
  // but dictionary_getatom fails on it.
  if (argc < 0 || (argc > 0 && argv == nullptr)) {
    runtimeError(nullptr, "dictionary_appendatoms", "bad atom list");
    return MAX_ERR_GENERIC;
  }
  return append(d, key, std::vector<t_atom>(argv, argv + argc), "dictionary_appendatoms");
}

// Gives the first atom of a longer entry. On failure value is left as it was, which the typed
// getters below pass on to their own results.
t_max_err dictionary_getatom(const t_dictionary* d, t_symbol* key, t_atom* value) {
  const auto* entry = lookup(d, key, "dictionary_getatom");
  if (entry == nullptr || entry->empty() || value == nullptr) return MAX_ERR_GENERIC;
  *value = entry->front();
  return MAX_ERR_NONE;
}

// Hands out the dictionary's own atoms, not a copy. The caller must not free them, and the pointer
// ends when this key is written again or removed, or the dictionary is cleared or freed.
t_max_err dictionary_getatoms(const t_dictionary* d, t_symbol* key, long* argc, t_atom** argv) {
  auto* entry = const_cast<std::vector<t_atom>*>(lookup(d, key, "dictionary_getatoms"));
  if (entry == nullptr || argc == nullptr || argv == nullptr) return MAX_ERR_GENERIC;
  *argc = long(entry->size());
  *argv = entry->data();
  return MAX_ERR_NONE;
}

t_max_err dictionary_getlong(const t_dictionary* d, t_symbol* key, t_atom_long* value) {
  t_atom a;
  if (value == nullptr || dictionary_getatom(d, key, &a) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  // Either number type will do and is converted; a symbol is an error rather than a 0.
  if (a.a_type != A_LONG && a.a_type != A_FLOAT) return MAX_ERR_GENERIC;
  *value = atom_getlong(&a);
  return MAX_ERR_NONE;
}

t_max_err dictionary_getfloat(const t_dictionary* d, t_symbol* key, double* value) {
  t_atom a;
  if (value == nullptr || dictionary_getatom(d, key, &a) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  if (a.a_type != A_LONG && a.a_type != A_FLOAT) return MAX_ERR_GENERIC;
  *value = atom_getfloat(&a);
  return MAX_ERR_NONE;
}

t_max_err dictionary_getsym(const t_dictionary* d, t_symbol* key, t_symbol** value) {
  t_atom a;
  if (value == nullptr || dictionary_getatom(d, key, &a) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  if (a.a_type != A_SYM) return MAX_ERR_GENERIC;
  *value = atom_getsym(&a);
  return MAX_ERR_NONE;
}

// The text belongs to the symbol and must not be freed. Numbers are not turned into text: the
// entry has to start with a symbol.
t_max_err dictionary_getstring(const t_dictionary* d, t_symbol* key, const char** value) {
  t_symbol* s = nullptr;
  if (value == nullptr || dictionary_getsym(d, key, &s) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  *value = s->s_name;
  return MAX_ERR_NONE;
}

t_max_err dictionary_deleteentry(t_dictionary* dict, t_symbol* key) {
  Dictionary* d = asDictionary(dict, "dictionary_deleteentry");
  if (d == nullptr) return MAX_ERR_INVALID_PTR;
  auto const found = d->positions.find(key);
  if (found == d->positions.end()) return MAX_ERR_GENERIC;
  // Read before the erase below, which invalidates the iterator.
  size_t const at = found->second;
  d->positions.erase(found);
  d->entries.erase(d->entries.begin() + long(at));
  // Entries behind the gap moved down by one, so their indexes are written again. With c, a, d, b,
  // deleting a moves d from 2 to 1 and b from 3 to 2. A deletion near the front of a large
  // dictionary therefore touches nearly all of it.
  for (size_t i = at; i < d->entries.size(); ++i) d->positions[d->entries[i].first] = i;
  return MAX_ERR_NONE;
}

t_max_err dictionary_clear(t_dictionary* dict) {
  Dictionary* d = asDictionary(dict, "dictionary_clear");
  if (d == nullptr) return MAX_ERR_INVALID_PTR;
  d->entries.clear();
  d->positions.clear();
  return MAX_ERR_NONE;
}

// Searches from the end, so the last dictionary among the arguments wins. Other objects are passed
// over in silence, and the result is not a new reference to free.
t_dictionary* object_dictionaryarg(long ac, t_atom* av) {
  if (av == nullptr) return nullptr;
  for (long i = ac - 1; i >= 0; --i) {
    if (av[i].a_type == A_OBJ && isDictionary(av[i].a_w.w_obj)) return av[i].a_w.w_obj;
  }
  return nullptr;
}

} // extern "C"
