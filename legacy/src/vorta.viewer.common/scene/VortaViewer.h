#pragma once
// The scene that the older viewer externals keep inside their Max object record, and the code
// they share around it: buffers and the initial state, the scene attributes' setters, the scene
// and snapshot messages, and the routing of every update to the plane (at once on the calling
// thread, or on the main thread when "display" and "defer" are both 1). Indexes are 0-based in
// the record and the plane, 1-based in messages. After a change of stored state the box is told
// with the host's "modified" notice.

#include <maxsdk.h>

#include <vector>

#include "ZorvoMaxJbox.h"
#include "geometry/ZorvoDspPoint3.h"
#include "text/ZorvoDspString.h"

namespace legacy {

class MaxMspJuceWindowManager;

namespace zorvogui {
class PlaneBase;
class PlaneMultiView;
class PlaneListener;
}  // namespace zorvogui

inline constexpr long kVortaViewerMaxSources = 250;
inline constexpr long kVortaViewerMaxSpeakers = 128;

struct vorta_viewer_t {
    union {
        t_object ob;
        t_jbox jboxheader;  // the embedded viewer is a box: its record starts with the box header
    };
    zorvomax_jbox embedding;  // the embedded viewer's picture of the plane in its box
    t_object* box;  // receiver of the change notices (bound to "#B" at creation)
    t_symbol* classdescription;
    t_symbol* classdigest;
    t_symbol* externalversion;
    t_symbol* classseealso;
    void* snapshotsoutlet;  // "clear" / "append NAME" list of snapshots; null when the owner has none
    long numsources;
    long numspeakers;
    float sourcespositions[3 * kVortaViewerMaxSources];  // x y z per source, metres
    float speakerspositions[3 * kVortaViewerMaxSpeakers];
    float listenerposition[3];
    float listeneryaw, listenerpitch, listenerroll;  // degrees
    float zoom;
    float sourceproportion, speakersproportion, listenerproportion, globalproportion;
    float xoffset, yoffset, zoffset;
    t_symbol* backgroundimage;
    float backgroundimagescale, backgroundimagexoffset, backgroundimageyoffset;
    float backgroundimageangle;  // degrees
    float backgroundimageopacity;
    t_symbol* backgroundimagequality;
    float aperturecolor[4];
    long showsources, showspeakers, showlistener, showsourceslabel, showspeakerslabel, showaperture,
        showbackgroundimage, showradius, showshoebox, showspeakershull, circularconstraint, radiusconstraint,
        sourceseditable, speakerseditable, listenereditable, showangulardivisions, showspeakersradius,
        showspeakersprojection, showanchorslabel, showanchors, showareas, showheadphones, areasmonitoring,
        showspeakerstriangulation, showviewer, showlegend, zoomlock, rightclicklock, autozoom, showspeakerslevels,
        showsourceslevels, display, defer;
    void* repaintqelem;
    float shoeboxcorners[6];
    t_atom* sourcecolor;  // 4 float atoms per source
    long sourcecolorcount;
    t_symbol* name[kVortaViewerMaxSources];
    long numareas, numanchors, numangulardivisions;
    float gridspacing;
    long gridlines;
    t_symbol* gridmode;
    t_symbol* viewpoint;
    t_atom* radius;  // one float atom per source
    t_atom* yaw;
    t_atom* aperture;
    t_symbol* orientationmode[kVortaViewerMaxSources];
    t_atom* speakerslevels;  // dB
    t_atom* sourceslevels;
    float backgroundcolor[4];
    t_symbol* format;
    zorvogui::PlaneBase* plane;  // not owned by the record
    long formatcode;
    long formatsize;
    long speakerspositionscount;
    long sourcespositionscount;

    // The viewer externals' own fields.
    zorvogui::PlaneMultiView* multiview;  // owned: the plane above
    MaxMspJuceWindowManager* windowmanager;
    void* speakersoutlet;
    void* sourceoutlet;
    void* sourcepropertiesoutlet;  // aperture, yaw, radius
    void* listeneroutlet;
    void* mouseoutlet;
    long width, height;
    long showfps, useopengl;
    t_symbol* windowtitle;
    t_symbol* layout;
    long windowresizeable, windowmoveable;
    float windowtopleft[2];  // top, left (pixels)
    zorvogui::PlaneListener* bridge;
    long embedded;  // set by the embedded viewer's constructor: its box rules apply
    // Scene work handed to the main thread and not yet run there (vorta_viewer_defer_in_order);
    // read and written through std::atomic_ref, from any thread.
    long workinline;
};

// Buffers and initial state.
void vorta_viewer_alloc_buffers(vorta_viewer_t* x);
void vorta_viewer_free_buffers(vorta_viewer_t* x);
t_max_err vorta_viewer_get_buffered_attribute(vorta_viewer_t* x, t_object* attr, long* argc, t_atom** argv);
// The initial state: every source's default colour, the sources equally spaced on the unit
// circle, the default loudspeaker layout, the names "1", "2", ... and every level at -60 dB,
// written into the record and the plane at once, silently. The owner calls it at the end of its
// constructor, on the main thread, after the creation arguments (which it overwrites) and before
// it announces the whole scene; every message arrives after it, so nothing sent before the main
// thread's first turn is overwritten.
void vorta_viewer_init(vorta_viewer_t* x);
void vorta_viewer_default_source_names(vorta_viewer_t* x);
void vorta_viewer_reset_levels(vorta_viewer_t* x);
zorvodsp::Point3 vorta_viewer_get_source_position(const vorta_viewer_t* x, long index);
// The change notice: to the box that held the object, or for the embedded viewer to itself.
void vorta_viewer_notify(vorta_viewer_t* x);
// The embedded viewer renders its box again (coalesced); nothing for the window viewer.
void vorta_viewer_request_box_redraw(vorta_viewer_t* x);
// Sets the count fields that follow numsources and numspeakers.
void vorta_viewer_update_counts(vorta_viewer_t* x);

// Conversions shared by the handlers.
float vorta_viewer_atom_number(const t_atom* a);
zorvodsp::String vorta_viewer_atom_text(const t_atom* a);

// The message order. Scene work handed to the main thread (the deferred updates, the snapshot,
// area, anchor, rotation and zoom handlers, and the readers of the state that must follow them)
// runs there in the order it was handed over; while any of it waits, an update that the
// display/defer rule would apply at once waits behind it instead, so that nothing sent later
// overtakes it (a "store" holds the positions that the messages before it gave, whatever comes
// after it). The handler gets the atoms as they were given.
using vorta_viewer_handler = void (*)(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_defer_in_order(vorta_viewer_t* x, vorta_viewer_handler handler, t_symbol* s, long argc,
                                 const t_atom* argv);
bool vorta_viewer_has_work_in_line(const vorta_viewer_t* x);
// The legacy layer's "readinorder" method: a reader of the state ("exportdict", "dump",
// "dumpdict") runs in line when updates are deferred (display and defer 1) or work waits; false
// when it may read now.
long vorta_viewer_read_in_order(vorta_viewer_t* x, method reader, t_symbol* s, long argc, t_atom* argv);

// Updates: the deferrers pack their arguments and route the applier by the display/defer rule.
void vorta_viewer_set_source_visible(vorta_viewer_t* x, long index, bool visible);
void vorta_viewer_set_speaker_visible(vorta_viewer_t* x, long index, bool visible);
void vorta_viewer_set_source_position(vorta_viewer_t* x, long index, const zorvodsp::Point3& p, bool notify);
void vorta_viewer_set_listener_position(vorta_viewer_t* x, const zorvodsp::Point3& p, bool notify);
void vorta_viewer_set_listener_orientation(vorta_viewer_t* x, float roll, float pitch, float yaw, bool notify);
void vorta_viewer_set_listener_yaw(vorta_viewer_t* x, float yaw, bool notify);
void vorta_viewer_set_listener_pitch(vorta_viewer_t* x, float pitch, bool notify);
void vorta_viewer_set_listener_roll(vorta_viewer_t* x, float roll, bool notify);
void vorta_viewer_set_source_lookat(vorta_viewer_t* x, long index, float px, float py, float pz, bool notify);
void vorta_viewer_set_source_name(vorta_viewer_t* x, long index, t_symbol* name);
void vorta_viewer_set_speaker_name(vorta_viewer_t* x, long index, t_symbol* name);
void vorta_viewer_set_source_orientation_mode(vorta_viewer_t* x, long index, t_symbol* mode);
void vorta_viewer_set_source_yaw(vorta_viewer_t* x, long index, float degrees, bool notify);
void vorta_viewer_set_source_aperture(vorta_viewer_t* x, long index, float degrees, bool notify);
void vorta_viewer_set_source_radius(vorta_viewer_t* x, long index, float radius, bool notify);
void vorta_viewer_defer_source_values(vorta_viewer_t* x, long index, float r, float g, float b, float a);
void vorta_viewer_set_speaker_color(vorta_viewer_t* x, long index, float r, float g, float b, float a);
void vorta_viewer_push_sources_positions(vorta_viewer_t* x, bool notify);
void vorta_viewer_push_sources_yaws(vorta_viewer_t* x, bool notify);
void vorta_viewer_push_sources_apertures(vorta_viewer_t* x, bool notify);
void vorta_viewer_push_sources_radii(vorta_viewer_t* x, bool notify);
void vorta_viewer_push_speakers_positions(vorta_viewer_t* x, bool notify);
void vorta_viewer_push_all(vorta_viewer_t* x);

// Appliers (host deferred-call signature; the selector is ignored). They drop an update whose
// index no longer fits the counts (a count may change between the defer and the apply).
void vorta_viewer_apply_source_visible(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_speaker_visible(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_position(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_listener_position(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_listener_orientation(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_listener_yaw(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_listener_pitch(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_listener_roll(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_lookat(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_name(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_speaker_name(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_orientation_mode(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_yaw(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_aperture(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_radius(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_source_color(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_speaker_color(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);
void vorta_viewer_apply_speakers_positions(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv);

// Attribute setters (host setter signature). The listener angles take notify 0.
using vorta_viewer_setter = t_max_err (*)(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
// The common setter of the attribute, or null when the owner sets it itself.
vorta_viewer_setter vorta_viewer_common_setter(const char* attribute);
t_max_err vorta_viewer_render_attr_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv);
void vorta_viewer_sync_display_flags(vorta_viewer_t* x);

// Scene messages. A refused message posts one error line that names its fault (VortaRefusal).
bool vorta_viewer_source(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
// vorta_viewer_source with its refusal posted on `poster` as "invalid message : source", the
// atoms and the reason.
bool vorta_viewer_source_or_refuse(vorta_viewer_t* x, void* poster, t_symbol* s, long argc, t_atom* argv);
bool vorta_viewer_speakers(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
bool vorta_viewer_speaker(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_listener(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_rotate(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_areas(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_anchor(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_adjustzoom(vorta_viewer_t* x);
void vorta_viewer_source_message(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
bool vorta_viewer_speakers_forward(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
bool vorta_viewer_speaker_forward(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
// Hands the message (snapshots, areas, anchors) whole to its handler on the main thread.
void vorta_viewer_defer_message(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);

// Snapshot messages (each defers its handler to the main thread).
void vorta_viewer_store(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_recall(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_xsnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_clearsnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_writesnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_readsnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv);
void vorta_viewer_output_snapshot_names(vorta_viewer_t* x);

}  // namespace legacy
