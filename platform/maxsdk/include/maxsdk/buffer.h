/* buffer~ access: named sample buffers that signal objects read. A buffer~ holds `channels`
 * interleaved 32-bit float channels of `frames` frames at a sample rate; objects reach it by name
 * through a reference, so a buffer~ created, replaced or removed under the name is followed.
 * Hosts create buffer~ objects with maxsdk::host::newBuffer (maxsdk_host.h). */
#ifndef MAXSDK_BUFFER_H
#define MAXSDK_BUFFER_H

#include "maxsdk/core.h"

MAXSDK_BEGIN_C

typedef t_object t_buffer_obj;
typedef t_object t_buffer_ref;

/* A reference of `self` to the buffer~ named `name` (which need not exist yet); freed with
 * object_free. Main thread. */
MAXSDK_API t_buffer_ref* buffer_ref_new(t_object* self, t_symbol* name);
/* Points the reference at another name. Main thread. */
MAXSDK_API void buffer_ref_set(t_buffer_ref* ref, t_symbol* name);
/* Non-zero when a buffer~ of the reference's name exists now. */
MAXSDK_API t_atom_long buffer_ref_exists(t_buffer_ref* ref);
/* The buffer~ of the reference's name now, or null. Any thread. */
MAXSDK_API t_buffer_obj* buffer_ref_getobject(t_buffer_ref* ref);
/* For the owner's "notify" method (owner, s, msg, sender, data): takes the notifications of the
 * referenced buffer~ ("globalsymbol_binding" when one appears under the name,
 * "globalsymbol_unbinding" when it goes, "buffer_modified"). Returns MAX_ERR_NONE. */
MAXSDK_API t_max_err buffer_ref_notify(t_buffer_ref* ref, t_symbol* s, t_symbol* msg, void* sender,
                                       void* data);

/* Locks the samples for reading (frame-major, channels values per frame) and returns them; null
 * for a buffer~ without samples. Every non-null lock is paired with buffer_unlocksamples. A
 * buffer~ freed while locked keeps its samples until the process ends. Any thread. */
MAXSDK_API float* buffer_locksamples(t_buffer_obj* buffer);
MAXSDK_API void buffer_unlocksamples(t_buffer_obj* buffer);
MAXSDK_API t_atom_long buffer_getchannelcount(t_buffer_obj* buffer);
MAXSDK_API t_atom_long buffer_getframecount(t_buffer_obj* buffer);
/* Hz; 0 for a bad buffer~. */
MAXSDK_API t_atom_float buffer_getsamplerate(t_buffer_obj* buffer);
MAXSDK_API t_symbol* buffer_getname(t_buffer_obj* buffer);

MAXSDK_END_C

#endif
