/* Symbols, atoms, memory, console, classes, objects, methods, inlets, outlets and obex storage. */
#ifndef MAXSDK_CORE_H
#define MAXSDK_CORE_H

#include "maxsdk/types.h"

MAXSDK_BEGIN_C

/* ---- Symbols: one stable pointer per text for the life of the process. */
MAXSDK_API t_symbol* gensym(const char* s);
MAXSDK_API t_symbol* gensym_tr(const char* s);
#define USESYM(x) gensym(#x)

/* ---- Atoms. */
MAXSDK_API t_max_err atom_setlong(t_atom* a, t_atom_long b);
MAXSDK_API t_max_err atom_setfloat(t_atom* a, double b);
MAXSDK_API t_max_err atom_setsym(t_atom* a, t_symbol* b);
MAXSDK_API t_max_err atom_setobj(t_atom* a, void* b);
MAXSDK_API t_atom_long atom_getlong(const t_atom* a);
MAXSDK_API t_atom_float atom_getfloat(const t_atom* a);
MAXSDK_API t_symbol* atom_getsym(const t_atom* a); /* the empty symbol for non-symbols */
MAXSDK_API void* atom_getobj(const t_atom* a);
MAXSDK_API long atom_gettype(const t_atom* a);
MAXSDK_API long atom_getcharfix(const t_atom* a);
MAXSDK_API t_max_err atom_arg_getlong(t_atom_long* c, long idx, long ac, const t_atom* av);
MAXSDK_API t_max_err atom_arg_getfloat(float* c, long idx, long ac, const t_atom* av);
MAXSDK_API t_max_err atom_arg_getdouble(double* c, long idx, long ac, const t_atom* av);
MAXSDK_API t_max_err atom_arg_getsym(t_symbol** c, long idx, long ac, const t_atom* av);
/* Makes room for atoms a getter returns: allocates *av when it is null (*alloc = 1). */
MAXSDK_API t_max_err atom_alloc(long* ac, t_atom** av, char* alloc);
MAXSDK_API t_max_err atom_alloc_array(long minsize, long* ac, t_atom** av, char* alloc);
/* Parses message-box text into atoms; *av is allocated with sysmem_newptr when null. */
MAXSDK_API t_max_err atom_setparse(long* ac, t_atom** av, const char* parsestr);
/* Writes atoms as message-box text; *text is allocated with sysmem_newptr when null. */
MAXSDK_API t_max_err atom_gettext(long ac, const t_atom* av, long* textsize, char** text, long flags);

/* ---- Memory. */
MAXSDK_API void* sysmem_newptr(long size);
MAXSDK_API void* sysmem_newptrclear(long size);
MAXSDK_API void* sysmem_resizeptr(void* ptr, long newsize);
MAXSDK_API void* sysmem_resizeptrclear(void* ptr, long newsize);
MAXSDK_API void sysmem_freeptr(void* ptr);
MAXSDK_API void sysmem_copyptr(const void* src, void* dst, long bytes);
MAXSDK_API char* getbytes(t_getbytes_size size);
MAXSDK_API void freebytes(void* b, t_getbytes_size size);
MAXSDK_API char* getbytes16(t_getbytes_size size);
MAXSDK_API void freebytes16(char* mem, t_getbytes_size size);

/* ---- Console. Every line names the object's class; a null object posts without a class. */
MAXSDK_API void post(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
MAXSDK_API void cpost(const char* fmt, ...) __attribute__((format(printf, 1, 2)));
MAXSDK_API void object_post(void* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
MAXSDK_API void object_warn(void* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
MAXSDK_API void object_error(void* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
MAXSDK_API void object_error_obtrusive(void* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
MAXSDK_API void object_bug(void* x, const char* fmt, ...) __attribute__((format(printf, 2, 3)));
MAXSDK_API void postatom(const t_atom* a);
MAXSDK_API void postargs(long ac, const t_atom* av);

/* ---- Classes. The argument list of class_new and class_addmethod ends with 0. */
#define CLASS_BOX gensym("box")
#define CLASS_NOBOX gensym("nobox")
MAXSDK_API t_class* class_new(const char* name, const method mnew, const method mfree, long size,
                              const method mmenu, short type, ...);
MAXSDK_API t_max_err class_addmethod(t_class* c, const method m, const char* name, ...);
MAXSDK_API t_max_err class_register(t_symbol* name_space, t_class* c);
MAXSDK_API t_max_err class_alias(t_class* c, t_symbol* aliasname);
MAXSDK_API t_class* class_findbyname(t_symbol* name_space, t_symbol* classname);
MAXSDK_API t_symbol* class_nameget(const t_class* c);
MAXSDK_API method class_method(const t_class* c, t_symbol* methodname);
MAXSDK_API t_max_err class_parameter_init(t_class* c);
/* The host's parameter system: recorded for the host (see maxsdk_host.h), nothing else. */
MAXSDK_API t_max_err object_parameter_init(t_object* x, long type);
MAXSDK_API t_max_err object_parameter_setinfo(t_object* x, long item, long value);
MAXSDK_API t_max_err class_obexoffset_set(t_class* c, long offset);
MAXSDK_API void common_symbols_init(void);

/* ---- Objects. */
MAXSDK_API void* object_alloc(t_class* c);
MAXSDK_API t_max_err object_free(void* x);
MAXSDK_API void freeobject(void* x);
MAXSDK_API void* object_new_typed(t_symbol* name_space, t_symbol* classname, long ac, t_atom* av);
MAXSDK_API t_symbol* object_classname(const void* x);
MAXSDK_API t_class* object_class(const void* x);
MAXSDK_API long object_classname_compare(const void* x, const t_symbol* name);
MAXSDK_API long object_isvalid(const void* x); /* 1 for a live object of this runtime */
/* Calls an A_CANT (or no-argument) method with up to 8 pointer-sized arguments and returns its
 * result; null when x has no such method. The macro pads the call so that the runtime never
 * reads arguments that were not passed. */
MAXSDK_API void* (object_method)(void* x, t_symbol* s, ...);
#define MAXSDK_NULL8 (void*)0, (void*)0, (void*)0, (void*)0, (void*)0, (void*)0, (void*)0, (void*)0
#define object_method(x, ...) (object_method)((x), __VA_ARGS__, MAXSDK_NULL8)
MAXSDK_API void* object_method_imp(void* x, void* sym, void* p1, void* p2, void* p3, void* p4,
                                   void* p5, void* p6, void* p7, void* p8);
/* Sends a message with atoms, exactly as a patch cord would deliver it to the left inlet. */
MAXSDK_API t_max_err object_method_typed(void* x, t_symbol* s, long ac, t_atom* av, t_atom* rv);
MAXSDK_API method object_getmethod(void* x, t_symbol* s);
MAXSDK_API method zgetfn(void* x, t_symbol* s);

/* "assist" methods have the form (x, void* box, long io, long index, char* text): io is
 * ASSIST_INLET or ASSIST_OUTLET; text holds ASSIST_STRING_MAXSIZE bytes. */
#define ASSIST_INLET 1
#define ASSIST_OUTLET 2
#define ASSIST_STRING_MAXSIZE 512

/* ---- Obex: named object storage per instance ("dumpout" names the dump outlet). */
MAXSDK_API t_max_err object_obex_store(void* x, t_symbol* key, t_object* val);
/* Tells the clients attached to x that something changed (msg, e.g. "modified"). This host
 * attaches no clients: the call checks its receiver and returns. */
MAXSDK_API t_max_err object_notify(void* x, t_symbol* msg, void* data);
MAXSDK_API t_max_err object_obex_lookup(void* x, t_symbol* key, t_object** val);
MAXSDK_API void object_obex_dumpout(void* x, t_symbol* s, long argc, t_atom* argv);

/* ---- Outlets: each new outlet is placed to the left of the outlets created before it. */
MAXSDK_API void* outlet_new(void* x, const char* type); /* null type: any message */
MAXSDK_API void* bangout(void* x);
MAXSDK_API void* intout(void* x);
MAXSDK_API void* floatout(void* x);
MAXSDK_API void* listout(void* x);
MAXSDK_API void* outlet_bang(void* o);
MAXSDK_API void* outlet_int(void* o, t_atom_long n);
MAXSDK_API void* outlet_float(void* o, double f);
MAXSDK_API void* outlet_list(void* o, t_symbol* s, short ac, t_atom* av);
MAXSDK_API void* outlet_anything(void* o, t_symbol* s, short ac, t_atom* av);
MAXSDK_API void outlet_delete(void* o);

/* ---- Inlets beyond the left one. Inlet numbers count from 0 at the left. */
MAXSDK_API void* proxy_new(void* x, long id, long* stuffloc); /* inlet number id */
MAXSDK_API void proxy_delete(void* proxy);
MAXSDK_API long proxy_getinlet(void* master); /* the inlet the current message arrived on */
MAXSDK_API void* intin(void* x, short n);   /* int messages arrive as "in1".."in9" */
MAXSDK_API void* floatin(void* x, short n); /* float messages arrive as "ft1".."ft9" */

MAXSDK_END_C

#endif
