// The scene messages of the viewers: "source", "speaker", "speakers", "listener" (applied on the
// thread that delivers them, through the update routing), and "rotate", "areas", "anchor" and
// "adjustzoom" (handed whole to the main thread).
#include "VortaViewer.h"

#include "VortaCoordinates.h"
#include "ZorvoMaxAtoms.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "plane/ZorvoGuiPlaneBase.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <string>
#include <utility>
#include <vector>

namespace legacy {

namespace {

// Turns scene messages into changes of the record and the plane. Messages count sources, speakers,
// areas and anchors from 1, while the arrays and the plane count from 0. Parsers work on local
// points, and the record is written only after they succeed, so a refused position leaves the
// scene as it was. Reasons are noted with vorta_refuse and posted as one error through a
// VortaRefusal created before the parsing starts. For positions and most source properties the
// selector doubles as the notify switch: the symbol "false" turns it off, and any other selector,
// null included, leaves it on.
bool vortaMessageNotifies(const t_symbol* s) { return s != gensym("false"); }

// The type is tested first, so the symbol is read only from an atom that holds one. Capitals
// matter in the comparison.
bool vortaMessageWord(const t_atom* a, const char* word) {
    return atom_gettype(a) == A_SYM && std::strcmp(atom_getsym(a)->s_name, word) == 0;
}

// A long, or a float that stays finite as the single-precision value the scene holds.
bool vortaMessageIsNumber(const t_atom* a) {
    // 1e39 is a finite double but becomes infinite as a float, so it is no number here. A long
    // passes without a further test.
    return atom_gettype(a) == A_LONG || (atom_gettype(a) == A_FLOAT && std::isfinite(static_cast<float>(atom_getfloat(a))));
}

// An empty run counts as all numbers, so the callers settle the count before they ask.
bool vortaMessageAllNumbers(const t_atom* atoms, long n) {
    for (long i = 0; i < n; ++i)
        if (!vortaMessageIsNumber(atoms + i)) return false;
    return true;
}

// The reason a source property's values are refused: what the property takes, and the value that
// is no number when there is one. Null for a word that names no property (then a position).
const char* vortaPropertyNeeds(const t_atom* property) {
    // These words must match the ones vorta_viewer_source tests. A property missing here would
    // have its bad values handed to the position parser and be refused with a reason about
    // positions.
    static const std::pair<const char*, const char*> needs[] = {
        {"aperture", "one number"}, {"yaw", "one number"}, {"radius", "one number"}, {"showaperture", "one number"},
        {"visible", "one number"}, {"name", "one symbol or number"}, {"orientationmode", "one symbol"},
        {"color", "four numbers"}, {"lookat", "three numbers"}};
    for (const auto& [word, what] : needs)
        if (vortaMessageWord(property, word)) return what;
    return nullptr;
}


// 1 when the number, truncated toward zero, is not 0.
bool vortaMessageTruncatedFlag(const t_atom* a) { return static_cast<long>(vorta_viewer_atom_number(a)) != 0; }

// Speakers and areas use this for "visible", so 0.5 shows them. The truncating test above, used
// for sources, takes 0.5 as 0 and hides the source. An atom that is no number counts as off.
bool vortaMessageNonZero(const t_atom* a) { return vortaMessageIsNumber(a) && vorta_viewer_atom_number(a) != 0.0f; }

// Lets a number serve as a name: the long 7 becomes the symbol "7".
t_symbol* vortaMessageLongName(const t_atom* a) {
    return gensym(zorvodsp::String(static_cast<long>(atom_getlong(a))).c_str());
}

// The index of atom 0 as an int; values beyond the int range count as invalid (0).
long vortaMessageIndex(long argc, const t_atom* argv) {
    if (argc < 1 || argv == nullptr) return 0;
    const t_atom_long value = atom_getlong(&argv[0]);
    // Where a long has 32 bits, 4294967297 would shrink to 1 and reach the first source. The range
    // is therefore tested before the cast.
    if (value > std::numeric_limits<int>::max() || value < std::numeric_limits<int>::min()) return 0;
    return static_cast<long>(value);
}

// Runs on the main thread after vorta_viewer_rotate has checked the atoms. The number of sources
// is compared here, at the time the rotation is carried out, not when the message came in.
void vortaRotateHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    // The three angles are read without further tests, so the count has to cover them.
    if (argc < 4) return;
    const long index = vortaMessageIndex(argc, argv);
    const float a = vorta_viewer_atom_number(&argv[1]);
    const float b = vorta_viewer_atom_number(&argv[2]);
    const float c = vorta_viewer_atom_number(&argv[3]);
    // Index 0 stands for every source at once; 1 to numsources pick a single one, so 3 turns the
    // plane's source 2.
    if (index == 0) {
        if (x->plane != nullptr) x->plane->RotateSources(a, b, c, true);
    } else if (index >= 1 && index <= x->numsources) {
        if (x->plane != nullptr) x->plane->RotateSource(static_cast<int>(index - 1), a, b, c, true);
    } else {
        object_error(&x->ob, "invalid source index %ld", index);
    }
    // Reached after an invalid index too.
    vorta_viewer_notify(x);
}

// A property is tried first, by atom pattern and word together, and whatever fits none of them is
// read as a list of points for the area's outline.
void vortaAreasHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    const long index = vortaMessageIndex(argc, argv);
    const long i = index - 1;
    // Index 0 gives i = -1 and is refused like one above numareas. This exit sends no notice.
    if (i < 0 || i >= x->numareas) {
        object_error(&x->ob, "invalid areas index %ld", index);
        return;
    }
    zorvogui::PlaneBase* const plane = x->plane;
    const int area = static_cast<int>(i);
    // Both tests have to hold, so a known word with unfitting values moves on through the chain to
    // the points at the end.
    if (zorvomax_check_atoms("ls", argv, argc, 0) && vortaMessageWord(&argv[1], "clear")) {
        if (plane != nullptr) plane->ClearArea(area);
    } else if (zorvomax_check_atoms("lsnnnn", argv, argc, 0) && vortaMessageWord(&argv[1], "color")) {
        if (plane != nullptr)
            plane->SetAreaColour(area, vorta_viewer_atom_number(&argv[2]), vorta_viewer_atom_number(&argv[3]),
                                 vorta_viewer_atom_number(&argv[4]), vorta_viewer_atom_number(&argv[5]));
    } else if (zorvomax_check_atoms("lss", argv, argc, 0) && vortaMessageWord(&argv[1], "name")) {
        if (plane != nullptr) plane->SetAreaName(area, zorvodsp::String(atom_getsym(&argv[2])->s_name));
    } else if (zorvomax_check_atoms("lsl", argv, argc, 0) && vortaMessageWord(&argv[1], "name")) {
        // A whole number is accepted as a name too and is written out as text.
        if (plane != nullptr) plane->SetAreaName(area, zorvodsp::String(static_cast<long>(atom_getlong(&argv[2]))));
    } else if (zorvomax_check_atoms("lsn", argv, argc, 0) && vortaMessageWord(&argv[1], "visible")) {
        if (plane != nullptr) plane->SetAreaVisible(area, vortaMessageNonZero(&argv[2]));
    } else {
        // Room for 128 points, the same number that is given to the parser as its limit. The two
        // have to change together, since the parser gets only a bare pointer to the buffer.
        std::vector<zorvodsp::Point3> points(128);
        long count = 0;
        VortaRefusal refusal;
        // Skips the index atom, so the parser sees only the points. The count it fills in says how
        // many entries of the buffer are passed on to the plane.
        if (vorta_parse_points_positions(&x->ob, 128, argc - 1, argv + 1, points.data(), count)) {
            if (plane != nullptr) plane->SetAreaVertices(area, points.data(), static_cast<int>(count));
        } else {
            refusal.Post(x, argc - 1, argv + 1, "invalid message : areas");
        }
    }
    vorta_viewer_notify(x);
}

// Built like the areas handler, with a name or else a position; an anchor has exactly one point.
void vortaAnchorHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    const long index = vortaMessageIndex(argc, argv);
    const long i = index - 1;
    // Tested before a property is looked at, so even a name for an anchor that does not exist is
    // refused.
    if (i < 0 || i >= x->numanchors) {
        object_error(&x->ob, "invalid anchor index %ld", index);
        return;
    }
    const int anchor = static_cast<int>(i);
    if (zorvomax_check_atoms("lss", argv, argc, 0) && vortaMessageWord(&argv[1], "name")) {
        if (x->plane != nullptr) x->plane->SetAnchorName(anchor, zorvodsp::String(atom_getsym(&argv[2])->s_name));
    } else if (zorvomax_check_atoms("lsl", argv, argc, 0) && vortaMessageWord(&argv[1], "name")) {
        if (x->plane != nullptr)
            x->plane->SetAnchorName(anchor, zorvodsp::String(static_cast<long>(atom_getlong(&argv[2]))));
    } else {
        zorvodsp::Point3 point;
        long count = 0;
        VortaRefusal refusal;
        // The limit of 1 matches the single local point. A parse that succeeds without yielding a
        // point is refused as well, hence the test of the count.
        if (vorta_parse_points_positions(&x->ob, 1, argc - 1, argv + 1, &point, count) && count == 1) {
            if (x->plane != nullptr) x->plane->SetAnchorPosition(anchor, point);
        } else {
            // When no point was read, this supplies a reason for the error posted next.
            if (count == 0) vorta_refuse(&x->ob, "one point is expected");
            refusal.Post(x, argc - 1, argv + 1, "invalid message : anchor");
        }
    }
    vorta_viewer_notify(x);
}

// The atoms are ignored; without a plane only the notice remains.
void vortaAdjustZoomHandler(vorta_viewer_t* x, t_symbol*, short, t_atom*) {
    if (x->plane != nullptr) x->plane->AdjustZoom(true);
    vorta_viewer_notify(x);
}

}  // namespace

// Tries the properties first and takes anything else as a position. On failure it only notes the
// reason and returns false; posting the error is left to the caller, as
// vorta_viewer_source_or_refuse does.
bool vorta_viewer_source(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    // Makes certain of an index and a word, so the property can be read below and the count of the
    // remaining atoms is not negative.
    if (!zorvomax_check_atoms("ls", argv, argc, 0)) {
        vorta_refuse(&x->ob, "a source index and a property or coordinate type are expected");
        return false;
    }
    const long index = vortaMessageIndex(argc, argv);
    const long i = index - 1;
    if (i < 0 || i >= x->numsources) {
        // A position that is no number is named too: both faults of the message at once.
        const std::string bad = vorta_bad_position_text(argc - 1, argv + 1);
        if (bad.empty())
            vorta_refuse(&x->ob, "invalid source index %ld", index);
        else
            vorta_refuse(&x->ob, "invalid source index %ld, and %s", index, bad.c_str());
        return false;
    }
    const bool notify = vortaMessageNotifies(s);
    const t_atom* const property = &argv[1];
    const long restCount = argc - 2;
    t_atom* const rest = argv + 2;
    // Stays false when no property took the message. The end of the function then either refuses a
    // known property or tries a position.
    bool done = false;
    if (restCount == 1 && vortaMessageIsNumber(&rest[0])) {
        const float value = vorta_viewer_atom_number(&rest[0]);
        // Set ahead of the chain and taken back in its last branch, so a single number after an
        // unknown word can still be read as a position.
        done = true;
        if (vortaMessageWord(property, "aperture")) {
            vorta_viewer_set_source_aperture(x, i, value, notify);
        } else if (vortaMessageWord(property, "yaw")) {
            vorta_viewer_set_source_yaw(x, i, value, notify);
        } else if (vortaMessageWord(property, "radius")) {
            vorta_viewer_set_source_radius(x, i, value, notify);
        } else if (vortaMessageWord(property, "showaperture")) {
            // This flag goes straight to the plane and is not stored here, so without a plane it
            // has no effect.
            if (x->plane != nullptr) x->plane->SetSourceShowAperture(static_cast<int>(i), vortaMessageTruncatedFlag(&rest[0]));
        } else if (vortaMessageWord(property, "visible")) {
            vorta_viewer_set_source_visible(x, i, vortaMessageTruncatedFlag(&rest[0]));
        } else if (vortaMessageWord(property, "name")) {
            // The number is taken as a long first, so 12.7 gives the name "12".
            t_symbol* const name = gensym(zorvodsp::String(static_cast<long>(atom_getlong(&rest[0]))).c_str());
            x->name[i] = name;
            vorta_viewer_set_source_name(x, i, name);
        } else {
            done = false;
        }
    } else if (restCount == 1 && atom_gettype(&rest[0]) == A_SYM && vortaMessageWord(property, "orientationmode")) {
        // Written to the record first; the update then gets the stored symbol.
        x->orientationmode[i] = atom_getsym(&rest[0]);
        vorta_viewer_set_source_orientation_mode(x, i, x->orientationmode[i]);
        done = true;
    } else if (restCount == 1 && atom_gettype(&rest[0]) == A_SYM && vortaMessageWord(property, "name")) {
        x->name[i] = atom_getsym(&rest[0]);
        vorta_viewer_set_source_name(x, i, x->name[i]);
        done = true;
    } else if (restCount == 4 && vortaMessageWord(property, "color") && vortaMessageAllNumbers(rest, 4)) {
        // Colours take the deferring route, the same one the sourcecolor attribute uses, and the
        // notify choice is not passed along.
        vorta_viewer_defer_source_values(x, i, vorta_viewer_atom_number(&rest[0]), vorta_viewer_atom_number(&rest[1]),
                                         vorta_viewer_atom_number(&rest[2]), vorta_viewer_atom_number(&rest[3]));
        done = true;
    } else if (restCount == 3 && vortaMessageWord(property, "lookat") && vortaMessageAllNumbers(rest, 3)) {
        vorta_viewer_set_source_lookat(x, i, vorta_viewer_atom_number(&rest[0]), vorta_viewer_atom_number(&rest[1]),
                                       vorta_viewer_atom_number(&rest[2]), notify);
        done = true;
    }
    bool result = true;
    // A known property with unfitting values ends here and never reaches the position parser.
    // "yaw" followed by two numbers is refused with "yaw takes one number", and a value that is no
    // number is named after a colon.
    if (!done && vortaPropertyNeeds(property) != nullptr) {
        const std::string bad = vorta_bad_number_text(restCount, rest);
        vorta_refuse(&x->ob, "%s takes %s%s%s", atom_getsym(property)->s_name, vortaPropertyNeeds(property),
                     bad.empty() ? "" : ": ", bad.c_str());
        result = false;
    } else if (!done) {
        // Starts from the source's present position, so coordinates the parser does not set keep
        // their values.
        zorvodsp::Point3 point = vorta_viewer_get_source_position(x, i);
        long parsedIndex = i;
        result = vorta_parse_source_position(&x->ob, x->numsources, argc, argv, parsedIndex, point);
        // Uses the index the parser hands back, which starts out as i.
        if (result) vorta_viewer_set_source_position(x, parsedIndex, point, notify);
    }
    // From the index check onward the notice goes out for refused messages as well; the early
    // returns above send none.
    vorta_viewer_notify(x);
    return result;
}

// The refusal is created before the call, so the reasons noted inside are there when it posts. The
// poster is a separate argument, so the error can be posted for an object other than the viewer.
bool vorta_viewer_source_or_refuse(vorta_viewer_t* x, void* poster, t_symbol* s, long argc, t_atom* argv) {
    VortaRefusal refusal;
    if (vorta_viewer_source(x, s, argc, argv)) return true;
    refusal.Post(poster, argc, argv, "invalid message : source");
    return false;
}

// Sets the positions of all speakers in one message. The list is parsed into a local copy, so a
// fault in the middle does not leave half of the speakers moved.
bool vorta_viewer_speakers(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    const long n = x->numspeakers;
    // With no speakers the message returns false without an error.
    if (n <= 0) return false;
    VortaRefusal refusal;
    std::vector<zorvodsp::Point3> points;
    zorvodsp::ResizeOrThrow(points, static_cast<size_t>(n));
    // Filled with the present positions, so a speaker the parser does not touch is written back
    // unchanged.
    for (long k = 0; k < n; ++k)
        points[static_cast<size_t>(k)] = zorvodsp::Point3::Cartesian(
            x->speakerspositions[3 * k], x->speakerspositions[3 * k + 1], x->speakerspositions[3 * k + 2]);
    if (!vorta_parse_speakers_positions(&x->ob, n, argc, argv, points)) {
        refusal.Post(x, argc, argv, "invalid message : speakers");
        return false;
    }
    // The parser receives the vector itself, so its length is tested again next to the number of
    // speakers before the elements are read.
    for (long k = 0; k < n && k < static_cast<long>(points.size()); ++k) {
        x->speakerspositions[3 * k] = points[static_cast<size_t>(k)].x;
        x->speakerspositions[3 * k + 1] = points[static_cast<size_t>(k)].y;
        x->speakerspositions[3 * k + 2] = points[static_cast<size_t>(k)].z;
    }
    // The push works from the record, so the positions have to be copied back before it.
    vorta_viewer_push_speakers_positions(x, vortaMessageNotifies(s));
    return true;
}

// Posts its own errors, unlike the "source" message. A name, a colour or a visibility returns as
// soon as it is passed on; only a position goes on to the parser and the push.
bool vorta_viewer_speaker(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    VortaRefusal refusal;
    if (!zorvomax_check_atoms("ls", argv, argc, 0)) {
        vorta_refuse(&x->ob, "a speaker index and a property or coordinate type are expected");
        refusal.Post(x, argc, argv, "invalid message : speaker");
        return false;
    }
    const long index = vortaMessageIndex(argc, argv);
    const long i = index - 1;
    if (i < 0 || i >= x->numspeakers) {
        vorta_refuse(&x->ob, "invalid speaker index %ld", index);
        refusal.Post(x, argc, argv, "invalid message : speaker");
        return false;
    }
    const t_atom* const property = &argv[1];
    // Word and pattern are tested together, so "name" without a usable value falls through to the
    // position parser.
    if (vortaMessageWord(property, "name") && zorvomax_check_atoms("lss", argv, argc, 0)) {
        vorta_viewer_set_speaker_name(x, i, atom_getsym(&argv[2]));
        return true;
    }
    if (vortaMessageWord(property, "name") && zorvomax_check_atoms("lsl", argv, argc, 0)) {
        vorta_viewer_set_speaker_name(x, i, vortaMessageLongName(&argv[2]));
        return true;
    }
    // Six atoms are the index, the word and four colour values.
    if (vortaMessageWord(property, "color") && argc >= 6) {
        vorta_viewer_set_speaker_color(x, i, vorta_viewer_atom_number(&argv[2]), vorta_viewer_atom_number(&argv[3]),
                                       vorta_viewer_atom_number(&argv[4]), vorta_viewer_atom_number(&argv[5]));
        return true;
    }
    if (vortaMessageWord(property, "visible") && argc >= 3) {
        vorta_viewer_set_speaker_visible(x, i, vortaMessageNonZero(&argv[2]));
        return true;
    }
    // Points into the record, but the numbers are copied into the local point, so the parser
    // cannot alter the stored position.
    const float* const stored = &x->speakerspositions[3 * i];
    zorvodsp::Point3 point = zorvodsp::Point3::Cartesian(stored[0], stored[1], stored[2]);
    long parsedIndex = i;
    // The parser may change the index, and it is about to select where the array is written, so
    // its range is tested again.
    if (!vorta_parse_speaker_position(&x->ob, x->numspeakers, argc, argv, point, parsedIndex) || parsedIndex < 0 ||
        parsedIndex >= x->numspeakers) {
        refusal.Post(x, argc, argv, "invalid message : speaker");
        return false;
    }
    x->speakerspositions[3 * parsedIndex] = point.x;
    x->speakerspositions[3 * parsedIndex + 1] = point.y;
    x->speakerspositions[3 * parsedIndex + 2] = point.z;
    // Sends the whole array, not only the speaker that moved, after the three floats are in place.
    vorta_viewer_push_speakers_positions(x, vortaMessageNotifies(s));
    return true;
}

// Angles are tried first, then a position. An angle always asks for the notify, while a position
// follows the selector.
void vorta_viewer_listener(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    VortaRefusal refusal;
    if (zorvomax_check_atoms("sn", argv, argc, 0) && vortaMessageIsNumber(&argv[1])) {
        const float value = vorta_viewer_atom_number(&argv[1]);
        if (vortaMessageWord(&argv[0], "yaw")) {
            x->listeneryaw = value;
            vorta_viewer_set_listener_yaw(x, value, true);
            return;
        }
        if (vortaMessageWord(&argv[0], "pitch")) {
            x->listenerpitch = value;
            vorta_viewer_set_listener_pitch(x, value, true);
            return;
        }
        if (vortaMessageWord(&argv[0], "roll")) {
            x->listenerroll = value;
            vorta_viewer_set_listener_roll(x, value, true);
            return;
        }
    }
    // The order is roll, pitch, yaw: "rpy 10 20 30" gives roll 10, pitch 20 and yaw 30.
    if (zorvomax_check_atoms("snnn", argv, argc, 0) && vortaMessageWord(&argv[0], "rpy") &&
        vortaMessageAllNumbers(argv + 1, 3)) {
        x->listenerroll = vorta_viewer_atom_number(&argv[1]);
        x->listenerpitch = vorta_viewer_atom_number(&argv[2]);
        x->listeneryaw = vorta_viewer_atom_number(&argv[3]);
        vorta_viewer_set_listener_orientation(x, x->listenerroll, x->listenerpitch, x->listeneryaw, true);
        return;
    }
    // A message that starts with one of these words and gets this far had unfitting values.
    // Refusing it here gives a reason about the angle instead of one about a position.
    for (const char* angle : {"yaw", "pitch", "roll", "rpy"}) {
        if (argc >= 1 && vortaMessageWord(&argv[0], angle)) {
            const std::string bad = vorta_bad_number_text(argc - 1, argv + 1);
            vorta_refuse(&x->ob, "%s takes %s%s%s", angle, std::strcmp(angle, "rpy") == 0 ? "three numbers" : "one number",
                         bad.empty() ? "" : ": ", bad.c_str());
            refusal.Post(x, argc, argv, "invalid message : listener");
            return;
        }
    }
    // The stored position is the starting point, so coordinates the parser leaves alone keep their
    // values.
    zorvodsp::Point3 point =
        zorvodsp::Point3::Cartesian(x->listenerposition[0], x->listenerposition[1], x->listenerposition[2]);
    if (!vorta_parse_listener_position(&x->ob, argc, argv, point)) {
        refusal.Post(x, argc, argv, "invalid message : listener");
        return;
    }
    // Written only after a successful parse, and before the update and the notice, so whoever
    // reads the field on the notice finds the new position.
    x->listenerposition[0] = point.x;
    x->listenerposition[1] = point.y;
    x->listenerposition[2] = point.z;
    vorta_viewer_set_listener_position(x, point, vortaMessageNotifies(s));
    vorta_viewer_notify(x);
    vorta_viewer_request_box_redraw(x);
}

// The atoms are checked on the thread that delivers the message, so a malformed one is reported at
// once and is not queued. The range of the index is left to the handler.
void vorta_viewer_rotate(vorta_viewer_t* x, t_symbol*, long argc, t_atom* argv) {
    if (!zorvomax_check_atoms("innn", argv, argc, 0) || !vortaMessageAllNumbers(argv + 1, 3)) {
        // The first value that is no finite number is the reason, else what the message takes.
        const std::string bad = argc >= 4 ? vorta_bad_number_text(3, argv + 1) : std::string();
        vorta_refuse_with_reason(x, argc, argv, "invalid rotate message",
                                 !bad.empty() ? bad.c_str()
                                              : "a source index (0 for every source) and three angles in degrees expected");
        return;
    }
    // The handler does not use its selector, so null is passed.
    vorta_viewer_defer_in_order(x, &vortaRotateHandler, nullptr, argc, argv);
    vorta_viewer_request_box_redraw(x);  // queued after the rotation
}

// Nothing is checked here; the handler does that on the main thread. The redraw is requested after
// the change has been queued.
void vorta_viewer_areas(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vorta_viewer_defer_in_order(x, &vortaAreasHandler, s, argc, argv);
    vorta_viewer_request_box_redraw(x);
}

// The selector travels along, but the anchor handler does not read it, so "false" has no effect on
// anchors.
void vorta_viewer_anchor(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vorta_viewer_defer_in_order(x, &vortaAnchorHandler, s, argc, argv);
    vorta_viewer_request_box_redraw(x);
}

// Goes through the same ordered queue as rotations, areas and anchors, so the zoom is adjusted
// after the changes that were queued before it.
void vorta_viewer_adjustzoom(vorta_viewer_t* x) {
    vorta_viewer_defer_in_order(x, &vortaAdjustZoomHandler, nullptr, 0, nullptr);
    vorta_viewer_request_box_redraw(x);
}

// The result can be dropped because a refusal has already been posted. The redraw is requested in
// both cases.
void vorta_viewer_source_message(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vorta_viewer_source_or_refuse(x, x, s, argc, argv);
    vorta_viewer_request_box_redraw(x);
}

bool vorta_viewer_speakers_forward(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    return vorta_viewer_speakers(x, s, argc, argv);
}

// Adds the box redraw, which vorta_viewer_speaker does not request itself, and hands the result
// back unchanged.
bool vorta_viewer_speaker_forward(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    const bool result = vorta_viewer_speaker(x, s, argc, argv);
    vorta_viewer_request_box_redraw(x);
    return result;
}

// Finds the function for a message by the text of its selector and passes the atoms on as they
// are; checking them is up to that function.
void vorta_viewer_defer_message(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    // A null selector becomes an empty text, which matches no route and ends in the error at the
    // bottom.
    const char* const selector = s != nullptr ? s->s_name : "";
    struct Route {
        const char* selector;
        // All routes share this signature, so a new message needs only a function of that form and
        // a line in the table.
        void (*handler)(vorta_viewer_t*, t_symbol*, long, t_atom*);
    };
    // "area" and "areas" lead to the same function, so either word works.
    static const Route routes[] = {
        {"writesnapshot", &vorta_viewer_writesnapshot}, {"readsnapshot", &vorta_viewer_readsnapshot},
        {"clearsnapshot", &vorta_viewer_clearsnapshot}, {"store", &vorta_viewer_store},
        {"recall", &vorta_viewer_recall},               {"xsnapshot", &vorta_viewer_xsnapshot},
        {"areas", &vorta_viewer_areas},                 {"area", &vorta_viewer_areas},
        {"anchor", &vorta_viewer_anchor},
    };
    for (const Route& route : routes)
        if (std::strcmp(route.selector, selector) == 0) {
            route.handler(x, s, argc, argv);
            return;
        }
    // Reached only when no route matched.
    zorvomax_error_with_atoms(x, argc, argv, "invalid message");
}

}  // namespace legacy
