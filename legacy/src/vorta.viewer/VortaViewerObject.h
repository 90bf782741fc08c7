#pragma once
// The window viewer object: a scene record with a two-plane view shown in a window of its own, the
// bridge that turns edits into outlet messages, and the handlers and setters that only the viewer
// externals have. The embedded viewer builds on the same object.

#include <maxsdk.h>

#include "scene/VortaViewer.h"

namespace legacy {

// Registers the class (its messages, attributes and documentation); embedded leaves out the
// window attributes and messages. Returns the class, registered in the box name space.
t_class* vorta_viewer_register_class(const char* name, bool embedded, method newMethod, method freeMethod,
                                     long recordSize);

// Creation steps shared by both viewers; null after an error message. The embedded viewer's
// constructor has already set embedded in the record.
// The scene fields' first values (format, names, orientation modes, per-source arrays); the
// buffers must exist.
void vorta_viewer_init_scene_fields(vorta_viewer_t* x);
vorta_viewer_t* vorta_viewer_setup(vorta_viewer_t* x, long argc, t_atom* argv);
void vorta_viewer_teardown(vorta_viewer_t* x);

vorta_viewer_t* vorta_viewer_new(t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_free(vorta_viewer_t* x);

void vorta_viewer_sources(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_set(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_bang(vorta_viewer_t* x);
void vorta_viewer_open(vorta_viewer_t* x);
void vorta_viewer_wclose(vorta_viewer_t* x);
void vorta_viewer_assist(vorta_viewer_t* x, void* box, long kind, long index, char* text);
t_max_err vorta_viewer_window_attr_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
t_max_err vorta_viewer_display_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
t_max_err vorta_viewer_defer_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
void vorta_viewer_repaint_task(vorta_viewer_t* x);
// The embedded viewer (a patcher box showing the view).
vorta_viewer_t* vorta_viewer_embedded_new(t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_embedded_free(vorta_viewer_t* x);
void vorta_viewer_embedded_jsave(vorta_viewer_t* x, t_dictionary* d);
t_max_err vorta_viewer_embedded_attr_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
// The common setter of the attribute, then a box redraw.
t_max_err vorta_viewer_embedded_redraw_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
bool vorta_viewer_embedded_redraws_after(const char* attribute);

// Host-private (A_CANT): the view painted offscreen into a PNG file.
void vorta_viewer_snapshot(vorta_viewer_t* x, t_symbol* file, t_symbol* name);

}  // namespace legacy
