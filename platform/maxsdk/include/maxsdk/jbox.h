/* User-interface boxes: the box header, its rectangle in a patcher view, painting through image
 * surfaces, notifications between objects (attach, notify) and linked lists. The host paints a box
 * in a patcher view of its own (maxsdk_host.h: newPatcherView, paintBox). Main thread. */
#ifndef MAXSDK_JBOX_H
#define MAXSDK_JBOX_H

#include "types.h"

#ifdef __cplusplus
extern "C" {
#endif

typedef struct maxsdk_rect {
  double x, y, width, height;
} t_rect;

typedef struct maxsdk_pt {
  double x, y;
} t_pt;

/* The header of every user-interface object record (before the object's own fields). */
typedef struct maxsdk_jbox {
  t_object b_ob;
  void* b_firstin;
  t_rect b_patching_rect; /* the "patching_rect" attribute */
  long b_flags;
  long b_ready;
} t_jbox;

#define JBOX_DRAWFIRSTIN (1 << 0)
#define JBOX_NODRAWBOX (1 << 1)
#define JBOX_DRAWINLAST (1 << 2)
#define JBOX_TRANSPARENT (1 << 3)
#define JBOX_GROWY (1 << 4)
#define JBOX_GROWBOTH (1 << 5)
#define JBOX_HILITE (1 << 8)
#define JBOX_TEXTFIELD (1 << 11)
#define JBOX_MOUSEDRAGDELTA (1 << 19)

typedef struct maxsdk_jgraphics t_jgraphics;
typedef struct maxsdk_jsurface t_jsurface;
typedef enum { JGRAPHICS_FORMAT_ARGB32 = 0, JGRAPHICS_FORMAT_RGB24, JGRAPHICS_FORMAT_A8 } t_jgraphics_format;

/* Makes c a box class (flags, e.g. 0x80000) with its "patching_rect" attribute. */
MAXSDK_API t_max_err jbox_initclass(t_class* c, long flags);
/* Fills the header from the flags and the creation dictionary in the arguments. */
MAXSDK_API t_max_err jbox_new(t_jbox* b, long flags, long argc, t_atom* argv);
MAXSDK_API void jbox_ready(t_jbox* b);
/* Asks the host to paint the box again (counted; the host paints on demand). */
MAXSDK_API void jbox_redraw(t_jbox* b);
MAXSDK_API void jbox_free(t_jbox* b);
MAXSDK_API t_max_err jbox_notify(t_jbox* b, t_symbol* s, t_symbol* msg, void* sender, void* data);
MAXSDK_API t_max_err jbox_get_rect_for_view(t_object* box, t_object* patcherview, t_rect* rect);

MAXSDK_API t_jgraphics* patcherview_get_jgraphics(t_object* patcherview);
MAXSDK_API char patcherview_get_locked(t_object* patcherview);

/* A surface over the caller's pixels (premultiplied 0xAARRGGBB words, rows of stride bytes); no
 * copy is made, the pixels must outlive the surface. Only ARGB32 is provided. */
MAXSDK_API t_jsurface* jgraphics_image_surface_create_for_data(unsigned char* data, t_jgraphics_format format,
                                                               int width, int height, int stride, method freefun,
                                                               void* freearg);
/* Composites the source rectangle of the surface over the destination rectangle (box
 * coordinates, unscaled) of the box being painted. */
MAXSDK_API void jgraphics_image_surface_draw(t_jgraphics* g, t_jsurface* s, t_rect srcRect, t_rect destRect);
MAXSDK_API void jgraphics_surface_destroy(t_jsurface* s);

/* Notifications: a client attached to a server receives the server's object_notify calls through
 * its "notify" method (client, server's name space, message, server, data). Setting an attribute
 * of a server with clients sends "attr_modified" with the attribute object; notify_free sends
 * "free". Freed objects leave every attachment. */
MAXSDK_API void* object_attach_byptr(void* client, void* server);
MAXSDK_API void* object_attach_byptr_register(void* client, void* server, t_symbol* name_space);
MAXSDK_API t_max_err object_detach_byptr(void* client, void* server);
MAXSDK_API t_max_err notify_free(t_object* x);

typedef struct maxsdk_linklist t_linklist;
MAXSDK_API t_linklist* linklist_new(void);
MAXSDK_API t_atom_long linklist_append(t_linklist* x, void* o);
MAXSDK_API t_atom_long linklist_getsize(t_linklist* x);
MAXSDK_API void* linklist_getindex(t_linklist* x, long index);
MAXSDK_API t_atom_long linklist_objptr2index(t_linklist* x, void* p);
MAXSDK_API long linklist_chuckobject(t_linklist* x, void* o);
/* Frees the list, not its items. */
MAXSDK_API void linklist_chuck(t_linklist* x);

#ifdef __cplusplus
}
#endif

#endif
