/* Atom arrays, the dictionary entries that hold them, ordered keys and float reading of atoms. */
#ifndef MAXSDK_ATOMARRAY_H
#define MAXSDK_ATOMARRAY_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

typedef t_object t_atomarray;

/* A new array holding a copy of the atoms (none when ac is 0). Free it with object_free. */
MAXSDK_API t_atomarray* atomarray_new(long ac, const t_atom* av);
MAXSDK_API t_atom_long atomarray_getsize(const t_atomarray* x);
/* Points at the array's own atoms: valid until the array changes. */
MAXSDK_API t_max_err atomarray_getatoms(const t_atomarray* x, long* ac, t_atom** av);
MAXSDK_API t_max_err atomarray_appendatom(t_atomarray* x, const t_atom* a);
MAXSDK_API t_max_err atomarray_appendatoms(t_atomarray* x, long ac, const t_atom* av);
MAXSDK_API t_max_err atomarray_clear(t_atomarray* x);

/* An entry holding one object (an atom array, a dictionary): stored as an object atom. The
 * dictionary does not free it; its owner does. */
MAXSDK_API t_max_err dictionary_appendatomarray(t_dictionary* d, t_symbol* key, t_object* value);
MAXSDK_API t_max_err dictionary_appenddictionary(t_dictionary* d, t_symbol* key, t_object* value);
/* The array of the entry, or MAX_ERR_GENERIC when the entry holds no atom array. */
MAXSDK_API t_max_err dictionary_getatomarray(const t_dictionary* d, t_symbol* key, t_object** value);
/* The dictionary held by the entry, or MAX_ERR_GENERIC when the entry holds none. */
MAXSDK_API t_max_err dictionary_getdictionary(const t_dictionary* d, t_symbol* key, t_object** value);
/* 1 when the entry holds an atom array, else 0 (also for a missing entry). */
MAXSDK_API long dictionary_entryisatomarray(const t_dictionary* d, t_symbol* key);
/* A copy of the entry's atoms (an atom array's atoms, or the entry's own atoms) in memory the
 * caller frees with sysmem_freeptr; *argc 0 and *argv null for an empty entry. */
MAXSDK_API t_max_err dictionary_copyatoms(const t_dictionary* d, t_symbol* key, long* argc, t_atom** argv);
/* Keys in the order their entries were first made; free with dictionary_freekeys. */
MAXSDK_API t_max_err dictionary_getkeys_ordered(const t_dictionary* d, long* numkeys, t_symbol*** keys);
/* True when the object is a live atom array. */
MAXSDK_API long atomarray_isarray(const void* x);

/* Reads up to count numbers of an atom list into floats (symbols read as 0); returns
 * MAX_ERR_GENERIC for bad pointers. */
MAXSDK_API t_max_err atom_getfloat_array(long ac, const t_atom* av, long count, float* vals);

MAXSDK_END_C

#endif
