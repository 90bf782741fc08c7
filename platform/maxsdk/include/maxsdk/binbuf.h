/* Message buffers (binbufs): what the preset object stores while the "_preset" symbol is bound
 * to its buffer (gensym("_preset")->s_thing). */
#ifndef MAXSDK_BINBUF_H
#define MAXSDK_BINBUF_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

typedef t_object t_binbuf;

/* A new empty buffer; free it with object_free. */
MAXSDK_API t_binbuf* binbuf_new(void);
/* Inserts one message line (the atoms, then a semicolon atom) at the start of the buffer; s, when
 * not null, is put in front as the message's selector. */
MAXSDK_API void binbuf_insert(void* x, t_symbol* s, short argc, t_atom* argv);
/* Points at the buffer's own atoms: valid until the buffer changes. */
MAXSDK_API t_max_err binbuf_getatoms(void* x, long* ac, t_atom** av);

MAXSDK_END_C

#endif
