/* Dictionaries and the creation dictionary. A dictionary is an object: free it with object_free. */
#ifndef MAXSDK_DICT_H
#define MAXSDK_DICT_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

MAXSDK_API t_dictionary* dictionary_new(void);
MAXSDK_API t_atom_long dictionary_getentrycount(const t_dictionary* d);
MAXSDK_API long dictionary_hasentry(const t_dictionary* d, t_symbol* key);
/* Keys in insertion order; free with dictionary_freekeys. */
MAXSDK_API t_max_err dictionary_getkeys(const t_dictionary* d, long* numkeys, t_symbol*** keys);
MAXSDK_API void dictionary_freekeys(t_dictionary* d, long numkeys, t_symbol** keys);
MAXSDK_API t_max_err dictionary_appendlong(t_dictionary* d, t_symbol* key, t_atom_long value);
MAXSDK_API t_max_err dictionary_appendfloat(t_dictionary* d, t_symbol* key, double value);
MAXSDK_API t_max_err dictionary_appendsym(t_dictionary* d, t_symbol* key, t_symbol* value);
MAXSDK_API t_max_err dictionary_appendstring(t_dictionary* d, t_symbol* key, const char* value);
MAXSDK_API t_max_err dictionary_appendatom(t_dictionary* d, t_symbol* key, const t_atom* value);
MAXSDK_API t_max_err dictionary_appendatoms(t_dictionary* d, t_symbol* key, long argc,
                                            const t_atom* argv);
/* The first atom of the entry. */
MAXSDK_API t_max_err dictionary_getatom(const t_dictionary* d, t_symbol* key, t_atom* value);
/* Points at the entry's own atoms: valid until the entry changes. */
MAXSDK_API t_max_err dictionary_getatoms(const t_dictionary* d, t_symbol* key, long* argc,
                                         t_atom** argv);
MAXSDK_API t_max_err dictionary_getlong(const t_dictionary* d, t_symbol* key, t_atom_long* value);
MAXSDK_API t_max_err dictionary_getfloat(const t_dictionary* d, t_symbol* key, double* value);
MAXSDK_API t_max_err dictionary_getsym(const t_dictionary* d, t_symbol* key, t_symbol** value);
MAXSDK_API t_max_err dictionary_getstring(const t_dictionary* d, t_symbol* key, const char** value);
MAXSDK_API t_max_err dictionary_deleteentry(t_dictionary* d, t_symbol* key);
MAXSDK_API t_max_err dictionary_clear(t_dictionary* d);

/* The creation dictionary among an instance constructor's arguments, or null. */
MAXSDK_API t_dictionary* object_dictionaryarg(long ac, t_atom* av);

MAXSDK_END_C

#endif
