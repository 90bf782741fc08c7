#pragma once
// zorvoverb~.control: the reverberation settings of zorvoverb~ kept as attributes, and the scene
// of sources and loudspeakers, sent out of the parameter outlet as the messages that zorvoverb~
// understands. The record begins with the viewer record so that the scene code works on it.

#include <maxsdk.h>

#include "filters/ZorvoDspEqualizer.h"
#include "geometry/ZorvoDspPoint3.h"
#include "scene/VortaViewer.h"

#include <vector>

namespace legacy {

namespace zorvogui {
class ZorvoVerbComponent;
class ZorvoVerbComponentListener;
}  // namespace zorvogui

struct zorvoverb_control_t {
    vorta_viewer_t viewer;
    MaxMspJuceWindowManager* windowmanager;  // owned; shows the editor
    void* outlet;                            // the parameter outlet (outlet 0)
    long numinternals;                       // feedback-delay channels; fixed once created
    zorvogui::ZorvoVerbComponent* editor;          // owned; shown in the window
    zorvogui::ZorvoVerbComponentListener* listener;  // owned; registered with the editor
    zorvodsp::HLShelfParameters workingfilters[4];  // direct, room, early, cluster
    float gain, tr0, trl, trm, trh, fl, fh;
    float early_start, early_end, early_distr, early_shape, early_width;
    float cluster_start, cluster_end, cluster_distr, reverb_start, modaldensity;
    long roomairabsorption, infinite;
    float roomairrolloff;
    float direct[6], room[6], early[6], cluster[6];
    char created;  // 1 from the end of the window manager's creation on
    long showfps, useopengl;
    long windowmoveable;
    float windowtopleft[2];  // x, y (pixels)
    t_symbol* windowtitle;
};

extern t_class* zorvoverb_control_class;

// Registers the class "zorvoverb~.control" (messages, documentation and attributes).
t_class* zorvoverb_control_register_class();

zorvoverb_control_t* zorvoverb_control_new(t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_free(zorvoverb_control_t* x);
void zorvoverb_control_assist(zorvoverb_control_t* x, void* box, long kind, long index, char* text);
void zorvoverb_control_open(zorvoverb_control_t* x);
void zorvoverb_control_wclose(zorvoverb_control_t* x);
// Host-private: paints the editor, with the named tab selected, offscreen into a PNG file.
void zorvoverb_control_snapshot(zorvoverb_control_t* x, t_symbol* file, t_symbol* page);

// Attribute setters (any thread unless the attribute defers).
t_max_err zorvoverb_control_attr_set(zorvoverb_control_t* x, t_object* attr, long argc, t_atom* argv);
t_max_err zorvoverb_control_render_attr_set(zorvoverb_control_t* x, t_object* attr, long argc, t_atom* argv);
t_max_err zorvoverb_control_display_set(zorvoverb_control_t* x, t_object* attr, long argc, t_atom* argv);
t_max_err zorvoverb_control_defer_set(zorvoverb_control_t* x, t_object* attr, long argc, t_atom* argv);

// Messages (any thread).
void zorvoverb_control_source(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_speakers(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_speaker(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_filter(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);  // direct, room
void zorvoverb_control_early(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_cluster(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_reverb(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_roomsize(zorvoverb_control_t* x, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_bang(zorvoverb_control_t* x);
void zorvoverb_control_reset(zorvoverb_control_t* x);

// Refuses a message in one line: the refusal, the atoms and, in parentheses, why: the first atom
// from `first` on that is not a finite number, else `reason` (any thread).
void zorvoverb_control_refuse(zorvoverb_control_t* x, long argc, const t_atom* argv, const char* message, long first,
                              const char* reason);

// Hands a parameter change (its name and atoms) to the main thread, where the editor takes it.
// The "readinorder" method: every parameter and scene change of the control is applied on the
// main thread after a deferral, so a reader of the state ("exportdict", "dump") is handed there
// behind them.
long zorvoverb_control_read_in_order(zorvoverb_control_t* x, method reader, t_symbol* s, long argc, t_atom* argv);
void zorvoverb_control_defer_msg(zorvoverb_control_t* x, t_symbol* name, long argc, const t_atom* argv);

// JUCE's events on Linux run only when the host's idle time gives its event loop a turn (as a
// plug-in host does); the sliders report there. A change handed to the editor asks for that turn,
// queued behind the main thread's other work (any thread).
void zorvoverb_control_editor_turn(zorvoverb_control_t* x);

// What the editor announced, stored in the record and sent out of the parameter outlet, then the
// box is told (main thread). A reverberation parameter (0..19) leaves as "reverb", "early" or
// "cluster" with its keyword and value (a long for the two toggles); a filter (0 direct, 1 room,
// 2 early, 3 cluster) as its name and six floats; a source as "source", its index from 1, the
// output format and the point; the loudspeakers as "speakers", the format and every point.
void zorvoverb_control_output_reverb(zorvoverb_control_t* x, int parameter, float value);
void zorvoverb_control_output_filter(zorvoverb_control_t* x, int filter, const zorvodsp::HLShelfParameters& p);
// Stores a filter (0..3) in the working copy and as the record's six floats (gain, low, mid and
// high gains, low and high frequencies); nothing is sent.
void zorvoverb_control_store_filter(zorvoverb_control_t* x, int filter, const zorvodsp::HLShelfParameters& p);
void zorvoverb_control_output_source(zorvoverb_control_t* x, int source, const zorvodsp::Point3& p);
void zorvoverb_control_output_speakers(zorvoverb_control_t* x, const std::vector<zorvodsp::Point3>& points);
// The plane's display switches copied into the viewer's flags (nothing is sent).
void zorvoverb_control_output_display(zorvoverb_control_t* x);

// Reads one shelving setting from a filter message's atoms into the setting: "hlshelf"/"params"
// and six numbers, six numbers, "gains" and four, "freqs" and two, or one named value ("g0".."gh"
// take a power ratio). Every value written is clamped; false (nothing written) when no form fits.
bool vorta_parse_hlshelf_message(zorvodsp::HLShelfParameters& p, long argc, const t_atom* argv);

}  // namespace legacy
