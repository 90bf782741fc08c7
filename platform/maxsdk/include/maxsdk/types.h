/* Core types and constants of the Max runtime stand-in. C and C++. */
#ifndef MAXSDK_TYPES_H
#define MAXSDK_TYPES_H

#include <stddef.h>
#include <stdint.h>

#ifdef __cplusplus
#define MAXSDK_BEGIN_C extern "C" {
#define MAXSDK_END_C }
#else
#define MAXSDK_BEGIN_C
#define MAXSDK_END_C
#endif

/* Marks the runtime's own functions and an external's entry point as visible from outside its
 * shared object (externals are built with hidden visibility). */
#define MAXSDK_EXPORT __attribute__((visibility("default")))
#define MAXSDK_API MAXSDK_EXPORT

MAXSDK_BEGIN_C

typedef long t_atom_long;          /* 64 bits on every supported platform */
typedef unsigned long t_atom_ulong;
typedef double t_atom_float;
typedef long t_max_err;
typedef long t_int;
typedef unsigned long t_uint;
typedef intptr_t t_ptr_int;
typedef uintptr_t t_ptr_uint;
typedef ptrdiff_t t_ptr_size;
typedef unsigned int t_fourcc;
typedef double t_double;
typedef float t_float;
typedef double t_sample;
typedef long t_getbytes_size;
typedef char* t_ptr;
typedef void* t_handle;

/* A method is stored as an untyped function pointer and called with the signature its
 * argument form implies; cast with (method)fn. */
typedef void (*method)(void);

enum {
  MAX_ERR_NONE = 0,
  MAX_ERR_GENERIC = -1,
  MAX_ERR_INVALID_PTR = -2,
  MAX_ERR_DUPLICATE = -3,
  MAX_ERR_OUT_OF_MEM = -4
};

/* Atom types and method argument forms. */
typedef enum {
  A_NOTHING = 0,
  A_LONG = 1,
  A_FLOAT = 2,
  A_SYM = 3,
  A_OBJ = 4,
  A_DEFLONG = 5,
  A_DEFFLOAT = 6,
  A_DEFSYM = 7,
  A_GIMME = 8,
  A_CANT = 9,
  A_SEMI = 10,
  A_COMMA = 11,
  A_DOLLAR = 12,
  A_DOLLSYM = 13,
  A_GIMMEBACK = 14
} e_max_atomtypes;

struct maxsdk_object;

typedef struct maxsdk_symbol {
  const char* s_name;
  struct maxsdk_object* s_thing;
} t_symbol;

union maxsdk_word {
  t_atom_long w_long;
  t_atom_float w_float;
  t_symbol* w_sym;
  struct maxsdk_object* w_obj;
};

typedef struct maxsdk_atom {
  short a_type;
  union maxsdk_word a_w;
} t_atom;

/* The header every object record starts with. Its fields belong to the runtime. */
typedef struct maxsdk_object {
  t_ptr_uint o_magic;
  void* o_runtime;
} t_object;

/* A class. Externals may read c_sym and set bits of c_flags; the rest is the runtime's. */
typedef struct maxsdk_class {
  t_symbol* c_sym;
  long c_flags;
  long c_size;
  void* c_runtime;
} t_class;

typedef struct maxsdk_outlet t_outlet;
typedef struct maxsdk_inlet t_inlet;
typedef struct maxsdk_clock t_clock;
typedef struct maxsdk_qelem t_qelem;
typedef t_object t_dictionary;
typedef t_object t_attr;
typedef void t_systhread_mutex_opaque;
typedef t_systhread_mutex_opaque* t_systhread_mutex;
typedef t_object t_critical_opaque;
typedef t_critical_opaque* t_critical;

/* Class flags (t_class.c_flags). */
#define CLASS_FLAG_BOX 0x00000001L
#define CLASS_FLAG_POLYGLOT 0x00000002L
#define CLASS_FLAG_NEWDICTIONARY 0x00000004L /* the creation dictionary ends the arguments */
#define CLASS_FLAG_REGISTERED 0x00000008L
#define CLASS_FLAG_UIOBJECT 0x00000010L

/* Attribute flags. */
#define ATTR_FLAGS_NONE 0x00000000L
#define ATTR_GET_OPAQUE 0x00000001L      /* no getter at all */
#define ATTR_SET_OPAQUE 0x00000002L      /* no setter at all */
#define ATTR_GET_OPAQUE_USER 0x00000100L /* not readable by messages */
#define ATTR_SET_OPAQUE_USER 0x00000200L /* not settable by messages */
#define ATTR_SET_DEFER_LOW 0x04000000L   /* set on the main thread, at low priority */

#define MAX_PATH_CHARS 2048
#define MAX_FILENAME_CHARS 512
#define FOUR_CHAR_CODE(x) ((t_fourcc)(x))
/* Builds a four-character file type without multi-character literals: MAXSDK_FOURCC('T','E','X','T'). */
#define MAXSDK_FOURCC(a, b, c, d) \
  ((t_fourcc)(((unsigned)(a) << 24) | ((unsigned)(b) << 16) | ((unsigned)(c) << 8) | (unsigned)(d)))

#define calcoffset(structname, member) ((long)offsetof(structname, member))
#define structmembersize(structname, member) ((long)sizeof(((structname*)0)->member))

MAXSDK_END_C

#endif
