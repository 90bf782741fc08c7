// Atom arrays, dictionary entries holding objects, ordered keys, float reading of atom lists.
#include "Runtime.h"

#include <algorithm>

namespace maxsdk {

namespace {

// Keeps lists of atoms as runtime objects and lets dictionary entries refer to them. The t_object
// header comes first in the record, so one pointer serves as both the generic object and the
// array. Functions that read or change an array's contents first check that the pointer is live
// and of the right class. Dictionary entries hold arrays and nested dictionaries as object atoms
// carrying a pointer, and dictionary_copyatoms flattens an array entry or a plain one into memory
// the caller owns.
struct AtomArray {
  t_object ob;
  std::vector<t_atom> atoms;
};

void atomArrayFree(t_object* x) { delete reinterpret_cast<AtomArray*>(x); }

// The static makes the class once; the type checks compare this pointer, so a second instance
// would make existing arrays unrecognisable.
ClassImpl* atomArrayClass() {
  static ClassImpl* cls = internalClass("atomarray", atomArrayFree);
  return cls;
}

AtomArray* asAtomArray(const void* x, const char* caller) {
  // isLive must come first: the class is read only from a pointer the runtime knows.
  if (!isLive(x) || rawInstance(x)->cls != atomArrayClass()) {
    runtimeError(nullptr, caller, x ? "not an atom array" : "null atom array");
    return nullptr;
  }
  return static_cast<AtomArray*>(const_cast<void*>(x));
}

} // namespace

} // namespace maxsdk

using namespace maxsdk;

extern "C" {

t_atomarray* atomarray_new(long ac, const t_atom* av) {
  auto* a = new AtomArray;
  // A null or empty list gives an empty array without an error. Atoms are copied shallowly, so
  // symbols and objects inside them stay shared.
  if (ac > 0 && av != nullptr) a->atoms.assign(av, av + ac);
  registerObject(&a->ob, atomArrayClass());
  return &a->ob;
}

// Unlike asAtomArray this posts nothing, so it can probe any entry's object.
long atomarray_isarray(const void* x) { return isLive(x) && rawInstance(x)->cls == atomArrayClass(); }

t_atom_long atomarray_getsize(const t_atomarray* x) {
  AtomArray* a = asAtomArray(x, "atomarray_getsize");
  // 0 means either an empty array or a rejected pointer; only the latter posts an error.
  return a ? t_atom_long(a->atoms.size()) : 0;
}

// Lends the array's own storage: the pointer holds only until the array is appended to, cleared or
// freed. On an error the results are left unwritten.
t_max_err atomarray_getatoms(const t_atomarray* x, long* ac, t_atom** av) {
  AtomArray* a = asAtomArray(x, "atomarray_getatoms");
  if (a == nullptr) return MAX_ERR_INVALID_PTR;
  if (ac == nullptr || av == nullptr) {
    runtimeError(nullptr, "atomarray_getatoms", "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  *ac = long(a->atoms.size());
  *av = a->atoms.data();
  return MAX_ERR_NONE;
}

t_max_err atomarray_appendatom(t_atomarray* x, const t_atom* atom) {
  return atomarray_appendatoms(x, 1, atom);
}

t_max_err atomarray_appendatoms(t_atomarray* x, long ac, const t_atom* av) {
  AtomArray* a = asAtomArray(x, "atomarray_appendatoms");
  if (a == nullptr) return MAX_ERR_INVALID_PTR;
  // A null list is accepted with a count of 0, which appends nothing.
  if (ac < 0 || (ac > 0 && av == nullptr)) {
    runtimeError(nullptr, "atomarray_appendatoms", "bad atom list");
    return MAX_ERR_GENERIC;
  }
  a->atoms.insert(a->atoms.end(), av, av + ac);
  return MAX_ERR_NONE;
}

t_max_err atomarray_clear(t_atomarray* x) {
  AtomArray* a = asAtomArray(x, "atomarray_clear");
  if (a == nullptr) return MAX_ERR_INVALID_PTR;
  a->atoms.clear();
  return MAX_ERR_NONE;
}

t_max_err dictionary_appendatomarray(t_dictionary* d, t_symbol* key, t_object* value) {
  // Checked before storing, so a wrong object never becomes an entry. The entry refers to the
  // array itself, not to a copy of its atoms.
  if (asAtomArray(value, "dictionary_appendatomarray") == nullptr) return MAX_ERR_INVALID_PTR;
  t_atom a;
  atom_setobj(&a, value);
  return dictionary_appendatom(d, key, &a);
}

t_max_err dictionary_appenddictionary(t_dictionary* d, t_symbol* key, t_object* value) {
  if (!isDictionary(value)) {
    runtimeError(nullptr, "dictionary_appenddictionary", "not a dictionary");
    return MAX_ERR_INVALID_PTR;
  }
  t_atom a;
  atom_setobj(&a, value);
  return dictionary_appendatom(d, key, &a);
}

t_max_err dictionary_getatomarray(const t_dictionary* d, t_symbol* key, t_object** value) {
  t_atom a;
  if (value == nullptr || dictionary_getatom(d, key, &a) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  // The atom type is tested before w_obj is read, since the union holds an object pointer only for
  // A_OBJ. On failure *value keeps its old content.
  if (a.a_type != A_OBJ || !atomarray_isarray(a.a_w.w_obj)) return MAX_ERR_GENERIC;
  *value = a.a_w.w_obj;
  return MAX_ERR_NONE;
}

t_max_err dictionary_getdictionary(const t_dictionary* d, t_symbol* key, t_object** value) {
  t_atom a;
  if (value == nullptr || dictionary_getatom(d, key, &a) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  if (a.a_type != A_OBJ || !isDictionary(a.a_w.w_obj)) return MAX_ERR_GENERIC;
  *value = a.a_w.w_obj;
  return MAX_ERR_NONE;
}

long dictionary_entryisatomarray(const t_dictionary* d, t_symbol* key) {
  t_object* array = nullptr;
  // The key is tested first, so a missing one answers 0 without a value lookup.
  return dictionary_hasentry(d, key) && dictionary_getatomarray(d, key, &array) == MAX_ERR_NONE ? 1 : 0;
}

t_max_err dictionary_copyatoms(const t_dictionary* d, t_symbol* key, long* argc, t_atom** argv) {
  if (argc == nullptr || argv == nullptr) {
    runtimeError(nullptr, "dictionary_copyatoms", "null result pointers");
    return MAX_ERR_INVALID_PTR;
  }
  *argc = 0;
  *argv = nullptr;
  long count = 0;
  t_atom* atoms = nullptr;
  t_object* array = nullptr;
  // An array entry yields its contents rather than the single object atom; other entries fall
  // through to their plain atoms.
  if (dictionary_getatomarray(d, key, &array) == MAX_ERR_NONE) {
    if (atomarray_getatoms(array, &count, &atoms) != MAX_ERR_NONE) return MAX_ERR_GENERIC;
  } else if (dictionary_getatoms(d, key, &count, &atoms) != MAX_ERR_NONE) {
    return MAX_ERR_GENERIC;
  }
  // An empty array succeeds with the count 0 and null pointer set above, so there is nothing to
  // free.
  if (count == 0) return MAX_ERR_NONE;
  // The caller releases this block with sysmem_freeptr. It stays valid when the entry or array
  // changes later.
  auto* copy = static_cast<t_atom*>(sysmem_newptr(long(sizeof(t_atom)) * count));
  if (copy == nullptr) return MAX_ERR_OUT_OF_MEM;
  std::copy(atoms, atoms + count, copy);
  *argc = count;
  *argv = copy;
  return MAX_ERR_NONE;
}

t_max_err dictionary_getkeys_ordered(const t_dictionary* d, long* numkeys, t_symbol*** keys) {
  // Entries keep their first insertion place, so the plain key list is already ordered.
  return dictionary_getkeys(d, numkeys, keys);
}

t_max_err atom_getfloat_array(long ac, const t_atom* av, long count, float* vals) {
  if (count < 0 || (count > 0 && vals == nullptr) || (ac > 0 && av == nullptr)) {
    runtimeError(nullptr, "atom_getfloat_array", "bad arguments");
    return MAX_ERR_GENERIC;
  }
  // Stops at the shorter of the two lengths: with 2 atoms and a count of 3, vals[2] keeps its
  // previous value.
  for (long i = 0; i < count && i < ac; ++i) vals[i] = float(atom_getfloat(&av[i]));
  return MAX_ERR_NONE;
}

} // extern "C"
