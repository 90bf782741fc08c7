// The scene attributes' setters: check the atoms, store the value in the record, pass it to the
// plane (directly or through the updates) and send the change notice.
#include "VortaViewer.h"

#include "VortaCoordinates.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxFiles.h"
#include "plane/ZorvoGuiPlaneBase.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace legacy {

namespace {

using zorvogui::PlaneBase;

// Most setters here are stamped out by macros from a field name, so the record's field, the
// function and the attribute's text share one spelling, and a table near the end finds a setter by
// that text. The plane may be null; a value stored here then stays in the record alone. Two
// functions stand outside the table: one serves the two render attributes and asks the attribute
// object for its name, the other runs the opposite way and copies the plane's settings back into
// the record. A setter returns MAX_ERR_NONE also when it refuses the atoms, so the result does not
// tell a caller about a refusal.
bool vortaAttrNumber(long argc, t_atom* argv) { return zorvomax_check_atoms("n", argv, argc, 0); }
bool vortaAttrLong(long argc, t_atom* argv) { return zorvomax_check_atoms("l", argv, argc, 0); }
bool vortaAttrSymbol(long argc, t_atom* argv) { return zorvomax_check_atoms("s", argv, argc, 0); }

// Single numbers: stored as a float and passed to the plane.
#define VORTA_NUMBER_SETTER(field, planeCall)                                                        \
    t_max_err vorta_viewer_set_##field(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {      \
        if (vortaAttrNumber(argc, argv)) {                                                           \
            const float value = vorta_viewer_atom_number(&argv[0]);                                  \
            x->field = value;                                                                        \
            if (PlaneBase* plane = x->plane) planeCall;                                              \
            x->field = value; /* the plane's report of its own (clamped) zoom does not replace it */ \
        }                                                                                            \
        vorta_viewer_notify(x);                                                                      \
        return MAX_ERR_NONE;                                                                         \
    }

// The second macro argument is pasted in as text and reads the field, so the field must be stored
// before the plane is called. A refused atom leaves both the field and the plane as they were. The
// image angle is the one entry that converts: the record keeps 90 as 90, while the plane gets
// about 1.5708.
VORTA_NUMBER_SETTER(zoom, plane->SetZoom(x->zoom, true))
VORTA_NUMBER_SETTER(sourceproportion, plane->SetSourceProportion(x->sourceproportion))
VORTA_NUMBER_SETTER(speakersproportion, plane->SetSpeakersProportion(x->speakersproportion))
VORTA_NUMBER_SETTER(listenerproportion, plane->SetListenerProportion(x->listenerproportion))
VORTA_NUMBER_SETTER(globalproportion, plane->SetGlobalProportion(x->globalproportion))
VORTA_NUMBER_SETTER(xoffset, plane->SetXOffset(x->xoffset))
VORTA_NUMBER_SETTER(yoffset, plane->SetYOffset(x->yoffset))
VORTA_NUMBER_SETTER(zoffset, plane->SetZOffset(x->zoffset))
VORTA_NUMBER_SETTER(backgroundimagescale, plane->SetBackgroundImageScale(x->backgroundimagescale))
VORTA_NUMBER_SETTER(backgroundimagexoffset, plane->SetBackgroundImageXOffset(x->backgroundimagexoffset))
VORTA_NUMBER_SETTER(backgroundimageyoffset, plane->SetBackgroundImageYOffset(x->backgroundimageyoffset))
VORTA_NUMBER_SETTER(backgroundimageopacity, plane->SetBackgroundImageOpacity(x->backgroundimageopacity))
VORTA_NUMBER_SETTER(backgroundimageangle, plane->SetBackgroundImageAngle(x->backgroundimageangle * 0.017453292f))
VORTA_NUMBER_SETTER(gridspacing, plane->SetGridSpacing(x->gridspacing))
#undef VORTA_NUMBER_SETTER

// Switches: 1 when the long is not 0. The quiet ones send no notice when the check fails.
#define VORTA_SWITCH_SETTER(field, planeCall, noticeOnFailure)                                       \
    t_max_err vorta_viewer_set_##field(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {      \
        if (!vortaAttrLong(argc, argv)) {                                                            \
            if (noticeOnFailure) vorta_viewer_notify(x);                                             \
            return MAX_ERR_NONE;                                                                     \
        }                                                                                            \
        x->field = atom_getlong(&argv[0]) != 0 ? 1 : 0;                                              \
        const bool on = x->field != 0;                                                               \
        if (PlaneBase* plane = x->plane) plane->planeCall(on);                                       \
        vorta_viewer_notify(x);                                                                      \
        return MAX_ERR_NONE;                                                                         \
    }

VORTA_SWITCH_SETTER(autozoom, SetAutoZoom, true)
VORTA_SWITCH_SETTER(showsources, SetSourcesVisible, true)
VORTA_SWITCH_SETTER(showspeakers, SetSpeakersVisible, true)
VORTA_SWITCH_SETTER(showlistener, SetShowListener, true)
VORTA_SWITCH_SETTER(showsourceslabel, SetShowSourcesLabel, true)
VORTA_SWITCH_SETTER(showspeakerslabel, SetShowSpeakersLabel, true)
VORTA_SWITCH_SETTER(showaperture, SetShowAperture, true)
VORTA_SWITCH_SETTER(showbackgroundimage, SetShowBackgroundImage, true)
VORTA_SWITCH_SETTER(showradius, SetShowRadius, true)
VORTA_SWITCH_SETTER(showshoebox, SetShowShoebox, true)
VORTA_SWITCH_SETTER(showspeakershull, SetShowSpeakersHull, true)
VORTA_SWITCH_SETTER(showspeakersradius, SetShowSpeakersRadius, true)
VORTA_SWITCH_SETTER(showspeakersprojection, SetShowSpeakersProjection, true)
VORTA_SWITCH_SETTER(showspeakerstriangulation, SetShowSpeakersTriangulation, true)
VORTA_SWITCH_SETTER(showangulardivisions, SetShowAngularDivisions, true)
VORTA_SWITCH_SETTER(showanchors, SetShowAnchors, true)
VORTA_SWITCH_SETTER(showanchorslabel, SetShowAnchorsLabel, true)
VORTA_SWITCH_SETTER(showareas, SetShowAreas, true)
VORTA_SWITCH_SETTER(areasmonitoring, SetAreasMonitoring, true)
VORTA_SWITCH_SETTER(showheadphones, SetShowHeadphones, true)
VORTA_SWITCH_SETTER(circularconstraint, SetCircularConstraint, true)
VORTA_SWITCH_SETTER(radiusconstraint, SetRadiusConstraint, true)
VORTA_SWITCH_SETTER(sourceseditable, SetSourcesEditable, true)
VORTA_SWITCH_SETTER(speakerseditable, SetSpeakersEditable, true)
VORTA_SWITCH_SETTER(listenereditable, SetListenerEditable, true)
VORTA_SWITCH_SETTER(showviewer, SetShowViewer, false)
VORTA_SWITCH_SETTER(showlegend, SetShowLegend, false)
VORTA_SWITCH_SETTER(zoomlock, SetZoomLock, false)
VORTA_SWITCH_SETTER(rightclicklock, SetRightClickLock, false)
VORTA_SWITCH_SETTER(showspeakerslevels, SetShowSpeakersLevels, false)
VORTA_SWITCH_SETTER(showsourceslevels, SetShowSourcesLevels, false)
#undef VORTA_SWITCH_SETTER

// Counts: the long as it is (the class's clip filters bound it; negatives stop at 0 here).
#define VORTA_COUNT_SETTER(field, planeCall, type)                                                   \
    t_max_err vorta_viewer_set_##field(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {      \
        if (vortaAttrLong(argc, argv)) {                                                             \
            x->field = static_cast<long>(atom_getlong(&argv[0]));                                    \
            if (PlaneBase* plane = x->plane) plane->planeCall(static_cast<type>(std::max(0L, x->field))); \
        }                                                                                            \
        vorta_viewer_notify(x);                                                                      \
        return MAX_ERR_NONE;                                                                         \
    }

VORTA_COUNT_SETTER(gridlines, SetGridLines, unsigned)
VORTA_COUNT_SETTER(numangulardivisions, SetNumAngularDivisions, int)
VORTA_COUNT_SETTER(numareas, SetNumAreas, int)
VORTA_COUNT_SETTER(numanchors, SetNumAnchors, unsigned)
#undef VORTA_COUNT_SETTER

t_max_err vorta_viewer_set_viewpoint(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    // The word is not compared with a list of views here. The record takes it as it is and the
    // plane gets it as text.
    if (vortaAttrSymbol(argc, argv)) {
        x->viewpoint = atom_getsym(&argv[0]);
        if (x->plane != nullptr) x->plane->SetViewPoint(zorvodsp::String(x->viewpoint->s_name));
    }
    // Sent after a refused atom too, when the field still holds its old value.
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Takes the same path as the viewpoint: one symbol, kept in the record and passed to the plane as
// text.
t_max_err vorta_viewer_set_backgroundimagequality(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (vortaAttrSymbol(argc, argv)) {
        // Only the pointer is kept, not a copy of the text. Max holds one symbol for each text in
        // its own table, so the pointer does not dangle when the atom list is gone.
        x->backgroundimagequality = atom_getsym(&argv[0]);
        if (x->plane != nullptr)
            x->plane->SetBackgroundImageQuality(zorvodsp::String(x->backgroundimagequality->s_name));
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// The mode is a word as well, not a number, so a list that starts with a number does not pass the
// check and changes nothing.
t_max_err vorta_viewer_set_gridmode(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (vortaAttrSymbol(argc, argv)) {
        x->gridmode = atom_getsym(&argv[0]);
        // The field is already set when the plane is called, and without a plane the word simply
        // waits in the record.
        if (x->plane != nullptr) x->plane->SetGridMode(zorvodsp::String(x->gridmode->s_name));
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// The plane has no part in this one. The symbol goes to the shared format selector together with
// the object and the record's three format fields, and no field is assigned in this function
// itself.
t_max_err vorta_viewer_set_format(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (vortaAttrSymbol(argc, argv))
        vorta_select_output_format(atom_getsym(&argv[0]), &x->ob, x->formatcode, x->formatsize, x->format);
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Three outcomes are possible: "none" clears the picture, a name that cannot be located ends with
// an error, and a located file is loaded by the plane. The name is stored before the outcome is
// known.
t_max_err vorta_viewer_set_backgroundimage(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (vortaAttrSymbol(argc, argv)) {
        t_symbol* name = atom_getsym(&argv[0]);
        // A null or empty symbol turns into "none", so it ends in the branch that clears the
        // picture. The null test also has to come before the text is read, here and in the
        // comparison below.
        if (name == nullptr || name->s_name[0] == '\0') name = gensym("none");
        // The record keeps the name as it was given, not the full path found further down.
        x->backgroundimage = name;
        if (std::strcmp(name->s_name, "none") == 0) {
            // The word "none" is compared exactly and never reaches the file search, so a picture
            // file of that bare name cannot be chosen with it.
            if (x->plane != nullptr) x->plane->ClearBackgroundImage();
        } else {
            // An empty path is how a failed search shows itself.
            const zorvodsp::String path = zorvomax_locate_file(name->s_name);
            if (path.GetLength() == 0) {
                object_error(&x->ob, "Couldnt locate file :  %s", name->s_name);
                // Leaves before the notice at the end. A file that is found but refused by the
                // plane does reach that notice.
                return MAX_ERR_NONE;
            }
            // One line naming the file and its fault when the plane's reader refuses it (a fifo,
            // a device, a folder, a file beyond the picture limit, a damaged picture).
            std::string refusal;
            // The null test comes first, so without a plane the file is located but not opened,
            // and no loading error is posted. The path's bytes are read as UTF-8, which keeps
            // accented file names intact on their way into the JUCE string.
            if (x->plane != nullptr && !x->plane->SetBackgroundImage(juce::String::fromUTF8(path.c_str()), refusal))
                object_error(&x->ob, "error loading file %s: %s", path.c_str(), refusal.c_str());
        }
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// The three numbers are x, y and z, stored first and then sent on as one Cartesian point through
// the same update function that the "listener" message uses.
t_max_err vorta_viewer_set_listenerposition(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    // The pattern asks for three numbers, so a list of two changes no coordinate at all rather
    // than the first two.
    if (zorvomax_check_atoms("nnn", argv, argc, 0)) {
        for (int k = 0; k < 3; ++k) x->listenerposition[k] = vorta_viewer_atom_number(&argv[k]);
        // The last argument is the place where the "listener" message puts its notify choice. An
        // attribute change always asks for it.
        vorta_viewer_set_listener_position(
            x, zorvodsp::Point3::Cartesian(x->listenerposition[0], x->listenerposition[1], x->listenerposition[2]),
            true);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Six numbers describe two corners, the first three one corner and the last three the other. The
// list -1 -2 0 1 2 3 gives the corners (-1, -2, 0) and (1, 2, 3).
t_max_err vorta_viewer_set_shoeboxcorners(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (zorvomax_check_atoms("nnnnnn", argv, argc, 0)) {
        for (int k = 0; k < 6; ++k) x->shoeboxcorners[k] = vorta_viewer_atom_number(&argv[k]);
        // Both pointers lead into the same array of the record, the second one three floats
        // further on. The corners are not sorted here into lower and upper.
        if (x->plane != nullptr) x->plane->SetShoeboxCorners(&x->shoeboxcorners[0], &x->shoeboxcorners[3]);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Four numbers are stored in the order given and handed to the plane in that order. No range is
// applied to them in this function.
t_max_err vorta_viewer_set_aperturecolor(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (zorvomax_check_atoms("nnnn", argv, argc, 0)) {
        for (int k = 0; k < 4; ++k) x->aperturecolor[k] = vorta_viewer_atom_number(&argv[k]);
        if (x->plane != nullptr)
            x->plane->SetApertureColour(x->aperturecolor[0], x->aperturecolor[1], x->aperturecolor[2], x->aperturecolor[3]);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Works like the aperture colour, with a field of its own. All four numbers are needed, so a list
// of three leaves the colour as it was.
t_max_err vorta_viewer_set_backgroundcolor(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (zorvomax_check_atoms("nnnn", argv, argc, 0)) {
        for (int k = 0; k < 4; ++k) x->backgroundcolor[k] = vorta_viewer_atom_number(&argv[k]);
        if (x->plane != nullptr)
            x->plane->SetBackgroundColour(x->backgroundcolor[0], x->backgroundcolor[1], x->backgroundcolor[2],
                                          x->backgroundcolor[3]);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Per-source arrays: nothing but the notice unless every source has its atom.
t_max_err vorta_viewer_set_name(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    // The list is measured against the number of sources at the time of the call.
    const long n = x->numsources;
    // Atoms beyond the last source are ignored: with 3 sources a list of 5 names uses the first 3,
    // and a list of 2 changes none. Inside a list that is long enough, an atom that is no symbol
    // is skipped and that source keeps its name.
    if (n > 0 && argc >= n && argv != nullptr)
        for (long i = 0; i < n; ++i)
            if (atom_gettype(&argv[i]) == A_SYM) vorta_viewer_set_source_name(x, i, atom_getsym(&argv[i]));
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Source i takes atom i, and the update function gets the index counted from 0 with the symbol.
// This function does not write the record's array itself, whereas the "source" message stores the
// symbol before it calls the same update.
t_max_err vorta_viewer_set_orientationmode(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    const long n = x->numsources;
    if (n > 0 && argc >= n && argv != nullptr)
        for (long i = 0; i < n; ++i) vorta_viewer_set_source_orientation_mode(x, i, atom_getsym(&argv[i]));
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Yaw, aperture and radius differ only in the update function that is called. The index passed is
// counted from 0, and the final true stands where the "source" message passes its notify choice.
#define VORTA_SOURCE_VALUES_SETTER(field, update)                                                    \
    t_max_err vorta_viewer_set_##field(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {      \
        const long n = x->numsources;                                                                \
        if (n > 0 && argc >= n && argv != nullptr)                                                   \
            for (long i = 0; i < n; ++i) update(x, i, vorta_viewer_atom_number(&argv[i]), true);     \
        vorta_viewer_notify(x);                                                                      \
        return MAX_ERR_NONE;                                                                         \
    }

// With 3 sources the list 0 90 180 makes three update calls, one for each source, and then a
// single notice for the attribute.
VORTA_SOURCE_VALUES_SETTER(yaw, vorta_viewer_set_source_yaw)
VORTA_SOURCE_VALUES_SETTER(aperture, vorta_viewer_set_source_aperture)
VORTA_SOURCE_VALUES_SETTER(radius, vorta_viewer_set_source_radius)
#undef VORTA_SOURCE_VALUES_SETTER

t_max_err vorta_viewer_set_sourcecolor(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    // The colours lie one after the other in a flat list, four numbers to a source.
    const long n = x->numsources;
    // With 3 sources 12 atoms are needed, and source index 1 reads atoms 4 to 7. A list of 11
    // changes no colour, not even those of the first two sources.
    if (n > 0 && argc >= 4 * n && argv != nullptr)
        for (long i = 0; i < n; ++i)
            vorta_viewer_defer_source_values(x, i, vorta_viewer_atom_number(&argv[4 * i]),
                                             vorta_viewer_atom_number(&argv[4 * i + 1]),
                                             vorta_viewer_atom_number(&argv[4 * i + 2]),
                                             vorta_viewer_atom_number(&argv[4 * i + 3]));
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Unlike the other source lists, this one may be short: the coordinates that are not given keep
// their values.
t_max_err vorta_viewer_set_sourcespositions(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (argc >= 1 && argv != nullptr) {
        // The count is in single floats, not in sources, and it bounds the writes to the array.
        // With a count of 9, a list of 4 replaces the first 4 floats and a list of 12 stops after
        // the ninth.
        const long n = std::min(argc, x->sourcespositionscount);
        for (long k = 0; k < n; ++k) x->sourcespositions[k] = vorta_viewer_atom_number(&argv[k]);
        // The push is given no list of its own, so the new floats must be in the record before it
        // is called.
        vorta_viewer_push_sources_positions(x, true);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Each speaker owns three floats in a row, the layout the "speaker" messages index as 3 * i. A
// list of three numbers therefore moves the first speaker and leaves the others in place.
t_max_err vorta_viewer_set_speakerspositions(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    if (argc >= 1 && argv != nullptr) {
        // Bounds the copy by the array's length in floats, so surplus atoms are dropped.
        const long n = std::min(argc, x->speakerspositionscount);
        for (long k = 0; k < n; ++k) x->speakerspositions[k] = vorta_viewer_atom_number(&argv[k]);
        vorta_viewer_push_speakers_positions(x, true);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Levels go to the meters at once; the repaint is queued while the meters are shown.
t_max_err vorta_viewer_set_sourceslevels(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    // With no sources nothing is stored, but the repaint test and the notice further down still
    // run.
    const long n = x->numsources;
    if (n > 0 && argc >= n && argv != nullptr)
        for (long i = 0; i < n; ++i) {
            const float db = vorta_viewer_atom_number(&argv[i]);
            // Levels are kept as atoms, not as plain floats like the positions, hence the call
            // instead of an assignment.
            atom_setfloat(&x->sourceslevels[i], db);
            if (x->plane != nullptr) x->plane->SetSourceLevel(static_cast<int>(i), db);
        }
    // Only the drawing hangs on this switch. The levels are stored and passed to the plane while
    // the meters are hidden as well, so the latest values are there once they are shown.
    if (x->showsourceslevels == 1) {
        // An embedded viewer asks its box for the redraw, any other one uses its queue element.
        // Max runs a queue element once however often it is set before its turn, so a fast stream
        // of levels does not pile up repaints.
        if (x->embedded != 0) vorta_viewer_request_box_redraw(x);
        else if (x->repaintqelem != nullptr) qelem_set(x->repaintqelem);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Mirrors the source levels with the number of speakers, the speakers' own array and their own
// meter switch.
t_max_err vorta_viewer_set_speakerslevels(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {
    const long n = x->numspeakers;
    // A list shorter than the number of speakers stores no level; the atoms beyond that number are
    // not read.
    if (n > 0 && argc >= n && argv != nullptr)
        for (long i = 0; i < n; ++i) {
            const float db = vorta_viewer_atom_number(&argv[i]);
            atom_setfloat(&x->speakerslevels[i], db);
            if (x->plane != nullptr) x->plane->SetSpeakerLevel(static_cast<int>(i), db);
        }
    // Tests the speakers' switch alone, so showing only the source meters causes no repaint from
    // here.
    if (x->showspeakerslevels == 1) {
        if (x->embedded != 0) vorta_viewer_request_box_redraw(x);
        else if (x->repaintqelem != nullptr) qelem_set(x->repaintqelem);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// The listener angles: one number, notify 0.
#define VORTA_LISTENER_ANGLE_SETTER(field, applier)                                                  \
    t_max_err vorta_viewer_set_##field(vorta_viewer_t* x, t_object*, long argc, t_atom* argv) {      \
        applier(x, nullptr, static_cast<short>(std::min(argc, 1L)), argv);                           \
        return MAX_ERR_NONE;                                                                         \
    }

// The list is cut to one atom before the count is narrowed to a short, so a count of 70000 arrives
// as 1 and does not wrap. An empty list passes 0 and is left to the applier, as are storing the
// angle and any notice.
VORTA_LISTENER_ANGLE_SETTER(listeneryaw, vorta_viewer_apply_listener_yaw)
VORTA_LISTENER_ANGLE_SETTER(listenerpitch, vorta_viewer_apply_listener_pitch)
VORTA_LISTENER_ANGLE_SETTER(listenerroll, vorta_viewer_apply_listener_roll)
#undef VORTA_LISTENER_ANGLE_SETTER

struct VortaSetterEntry {
    // The attribute's text, the key of the search below.
    const char* name;
    vorta_viewer_setter setter;
};

// Builds the text and the function from one word: zoom becomes {"zoom", &vorta_viewer_set_zoom},
// so the two cannot drift apart.
#define VORTA_ENTRY(field) {#field, &vorta_viewer_set_##field}
// The setters live in the unnamed namespace, so this table is the way to them from other source
// files. A new attribute needs both its setter above and an entry here. No name occurs twice, so
// the order has no effect on what is found.
const VortaSetterEntry kVortaSetters[] = {
    VORTA_ENTRY(zoom), VORTA_ENTRY(sourceproportion), VORTA_ENTRY(speakersproportion),
    VORTA_ENTRY(listenerproportion), VORTA_ENTRY(globalproportion), VORTA_ENTRY(xoffset), VORTA_ENTRY(yoffset),
    VORTA_ENTRY(zoffset), VORTA_ENTRY(backgroundimagescale), VORTA_ENTRY(backgroundimagexoffset),
    VORTA_ENTRY(backgroundimageyoffset), VORTA_ENTRY(backgroundimageopacity), VORTA_ENTRY(backgroundimageangle),
    VORTA_ENTRY(gridspacing), VORTA_ENTRY(autozoom), VORTA_ENTRY(showsources), VORTA_ENTRY(showspeakers),
    VORTA_ENTRY(showlistener), VORTA_ENTRY(showsourceslabel), VORTA_ENTRY(showspeakerslabel),
    VORTA_ENTRY(showaperture), VORTA_ENTRY(showbackgroundimage), VORTA_ENTRY(showradius), VORTA_ENTRY(showshoebox),
    VORTA_ENTRY(showspeakershull), VORTA_ENTRY(showspeakersradius), VORTA_ENTRY(showspeakersprojection),
    VORTA_ENTRY(showspeakerstriangulation), VORTA_ENTRY(showangulardivisions), VORTA_ENTRY(showanchors),
    VORTA_ENTRY(showanchorslabel), VORTA_ENTRY(showareas), VORTA_ENTRY(areasmonitoring), VORTA_ENTRY(showheadphones),
    VORTA_ENTRY(circularconstraint), VORTA_ENTRY(radiusconstraint), VORTA_ENTRY(sourceseditable),
    VORTA_ENTRY(speakerseditable), VORTA_ENTRY(listenereditable), VORTA_ENTRY(showviewer), VORTA_ENTRY(showlegend),
    VORTA_ENTRY(zoomlock), VORTA_ENTRY(rightclicklock), VORTA_ENTRY(showspeakerslevels),
    VORTA_ENTRY(showsourceslevels), VORTA_ENTRY(gridlines), VORTA_ENTRY(numangulardivisions), VORTA_ENTRY(numareas),
    VORTA_ENTRY(numanchors), VORTA_ENTRY(viewpoint), VORTA_ENTRY(backgroundimagequality), VORTA_ENTRY(gridmode),
    VORTA_ENTRY(format), VORTA_ENTRY(backgroundimage), VORTA_ENTRY(listenerposition), VORTA_ENTRY(shoeboxcorners),
    VORTA_ENTRY(aperturecolor), VORTA_ENTRY(backgroundcolor), VORTA_ENTRY(name), VORTA_ENTRY(orientationmode),
    VORTA_ENTRY(yaw), VORTA_ENTRY(aperture), VORTA_ENTRY(radius), VORTA_ENTRY(sourcecolor),
    VORTA_ENTRY(sourcespositions), VORTA_ENTRY(speakerspositions), VORTA_ENTRY(sourceslevels),
    VORTA_ENTRY(speakerslevels), VORTA_ENTRY(listeneryaw), VORTA_ENTRY(listenerpitch), VORTA_ENTRY(listenerroll),
};
#undef VORTA_ENTRY

}  // namespace

// Compares exactly, capitals included, and walks the table from the start. Null comes back for a
// null or unlisted name, so the result has to be tested before it is called. "showfps" and
// "useopengl" are not in the table; the function below serves them.
vorta_viewer_setter vorta_viewer_common_setter(const char* attribute) {
    if (attribute == nullptr) return nullptr;
    for (const VortaSetterEntry& entry : kVortaSetters)
        if (std::strcmp(entry.name, attribute) == 0) return entry.setter;
    return nullptr;
}

// One function serves two attributes, so it has to ask the attribute object which of them is being
// set.
t_max_err vorta_viewer_render_attr_set(vorta_viewer_t* x, t_object* attr, long argc, t_atom* argv) {
    // The first atom is read below, so an empty list leaves here, without a notice.
    if (argc < 1 || argv == nullptr) return MAX_ERR_NONE;
    auto* const name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    // A missing name becomes an empty text, which matches neither word and ends in the error
    // branch without a null pointer being read.
    const char* const text = name != nullptr ? name->s_name : "";
    // Any number that is not 0 as a long becomes 1, so -3 switches on just as 1 does.
    const long on = atom_getlong(&argv[0]) != 0 ? 1 : 0;
    if (std::strcmp(text, "showfps") == 0) {
        x->showfps = on;
        if (x->plane != nullptr) {
            x->plane->SetShowRenderTime(on != 0);
            // The repaint is asked for explicitly so that the display of the render time changes
            // at once.
            x->plane->repaint();
        }
    } else if (std::strcmp(text, "useopengl") == 0) {
        x->useopengl = on;
        if (x->plane != nullptr) x->plane->SetUseOpenGL(on != 0);
    } else {
        // No field is changed in this case, though the notice below still goes out.
        object_error(&x->ob, "unknown attribute %s", text);
    }
    vorta_viewer_notify(x);
    return MAX_ERR_NONE;
}

// Runs from the plane to the record, against the direction of the setters. It writes the fields
// directly, so the plane is not called back and no notice is sent from here.
void vorta_viewer_sync_display_flags(vorta_viewer_t* x) {
    if (x->plane == nullptr) return;
    // Taken once as a local copy, so the fields below are all filled from the same set of values.
    // The switches autozoom, showviewer, zoomlock and rightclicklock are not among them and keep
    // what their setters stored.
    const zorvogui::PlaneDisplaySettings s = x->plane->GetDisplaySettings();
    x->showsources = s.showSources;
    x->showspeakers = s.showSpeakers;
    x->speakerseditable = s.speakersEditable;
    x->sourceseditable = s.sourcesEditable;
    x->listenereditable = s.listenerEditable;
    x->circularconstraint = s.circularConstraint;
    x->radiusconstraint = s.radiusConstraint;
    x->showspeakerslabel = s.showSpeakersLabel;
    x->showsourceslabel = s.showSourcesLabel;
    x->showbackgroundimage = s.showBackgroundImage;
    x->showradius = s.showRadius;
    x->showlistener = s.showListener;
    x->showshoebox = s.showShoebox;
    x->showangulardivisions = s.showAngularDivisions;
    x->showaperture = s.showAperture;
    x->showspeakershull = s.showSpeakersHull;
    x->showspeakersradius = s.showSpeakersRadius;
    x->showspeakersprojection = s.showSpeakersProjection;
    x->showanchors = s.showAnchors;
    x->showanchorslabel = s.showAnchorsLabel;
    x->showareas = s.showAreas;
    x->areasmonitoring = s.areasMonitoring;
    x->showheadphones = s.showHeadphones;
    x->showspeakerstriangulation = s.showSpeakersTriangulation;
    x->showlegend = s.showLegend;
    x->showspeakerslevels = s.showSpeakersLevels;
    x->showsourceslevels = s.showSourcesLevels;
    // Takes the plane's own zoom, which may be a clamped one, whereas the zoom setter keeps the
    // number that was asked for.
    x->zoom = s.zoom;
    // The settings tell only whether the view is from the top, so the record ends up with one of
    // two words, whatever word was set before.
    x->viewpoint = gensym(s.topView ? "top" : "front");
}

}  // namespace legacy
