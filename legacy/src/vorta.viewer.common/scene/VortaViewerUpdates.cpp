// Every update of the plane with an index, a point or a per-item value: a deferrer packs its
// arguments into atoms and routes the applier; the applier writes the record, calls the plane and
// sends the change notice where the update says so.
#include "VortaViewer.h"

#include "ZorvoMaxAtoms.h"
#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "plane/ZorvoGuiPlaneBase.h"

#include <algorithm>
#include <atomic>
#include <vector>

namespace legacy {

namespace {

using VortaApplier = void (*)(vorta_viewer_t*, t_symbol*, short, t_atom*);

// When an update reaches the plane: by the display/defer rule, or at once (an update the main
// thread makes itself, such as the initial state).
enum class VortaWhen { ByRule, Now };

// Counts the deferred calls that are queued or still running. The field is a plain long in the
// record, and sender threads and the main thread both change it, so access goes through
// atomic_ref.
std::atomic_ref<long> vortaWorkInLine(vorta_viewer_t* x) { return std::atomic_ref<long>(x->workinline); }

// The host's deferred call of vorta_viewer_defer_in_order: the handler travels as the first atom.
void vortaRunInLine(vorta_viewer_t* x, t_symbol* s, short argc, t_atom* argv) {
    // The destructor lowers the count on every way out, the early return included. It runs after
    // the handler has finished, so an update sent from inside the handler still sees work in line
    // and queues behind the calls already waiting. A missed decrement would keep the count above 0
    // and defer later updates for good.
    struct Done {
        vorta_viewer_t* x;
        ~Done() { vortaWorkInLine(x).fetch_sub(1); }
    } const done{x};
    if (argc < 1 || atom_gettype(&argv[0]) != A_OBJ) return;
    // Undoes the packing of vorta_viewer_defer_in_order: a colour update of 5 atoms arrives as 6,
    // and the handler gets the last 5 with its index back at argv[0].
    const auto handler = reinterpret_cast<vorta_viewer_handler>(reinterpret_cast<void*>(atom_getobj(&argv[0])));
    handler(x, s, static_cast<short>(argc - 1), argv + 1);
}

// The display/defer rule: with "display" and "defer" both 1 the applier runs later on the main
// thread (the host copies the atoms); otherwise at once, and the plane is repainted on the main
// thread through the repaint queue element. While scene work waits for the main thread, the
// update waits behind it (the message order).
void vortaRoute(vorta_viewer_t* x, VortaApplier applier, short argc, t_atom* argv, VortaWhen when = VortaWhen::ByRule) {
    // With display 1 and defer 0 an update runs at once while the count is 0, but is queued as
    // soon as one call waits; otherwise it would overtake that call and then be overwritten by
    // older values. Now skips both tests.
    if (when == VortaWhen::ByRule && ((x->display != 0 && x->defer != 0) || vorta_viewer_has_work_in_line(x))) {
        vorta_viewer_defer_in_order(x, applier, nullptr, argc, argv);
        return;
    }
    // The applier runs on the caller's thread here and gets a null symbol, so an applier must not
    // read its symbol argument.
    applier(x, nullptr, argc, argv);
    if (x->repaintqelem != nullptr) qelem_set(x->repaintqelem);
}

// Any nonzero number is true, a fraction such as 0.3 included; a symbol is false.
bool vortaAtomFlag(const t_atom* a) {
    if (atom_gettype(a) == A_LONG) return atom_getlong(a) != 0;
    if (atom_gettype(a) == A_FLOAT) return atom_getfloat(a) != 0.0;
    return false;
}

// The flag of atom i when there is one, else false.
bool vortaNotifyAt(short argc, const t_atom* argv, short i) { return argc > i && vortaAtomFlag(&argv[i]); }

// The check belongs to the appliers, not the deferrers, because the count can change while a call
// waits: index 5 sent with 8 sources is dropped if 4 are left when it runs. A float index loses
// its fraction, so 2.7 means source 2. The fixed limit also keeps the index inside the buffers,
// which hold kVortaViewerMaxSources entries.
bool vortaSourceIndex(const vorta_viewer_t* x, short argc, const t_atom* argv, long& index) {
    if (argc < 1) return false;
    index = static_cast<long>(vorta_viewer_atom_number(&argv[0]));
    return index >= 0 && index < x->numsources && index < kVortaViewerMaxSources;
}

// Works as vortaSourceIndex does, against the loudspeaker count and its own limit.
bool vortaSpeakerIndex(const vorta_viewer_t* x, short argc, const t_atom* argv, long& index) {
    if (argc < 1) return false;
    index = static_cast<long>(vorta_viewer_atom_number(&argv[0]));
    return index >= 0 && index < x->numspeakers && index < kVortaViewerMaxSpeakers;
}

// A NaN would pass through both comparisons unchanged, so callers hand in values from
// vorta_viewer_atom_number, which has already turned it into 0.
float vortaClamp(float value, float low, float high) { return std::min(std::max(value, low), high); }

void vortaSetIndexFlag(t_atom* atoms, long index, bool flag) {
    atom_setlong(&atoms[0], index);
    atom_setlong(&atoms[1], flag ? 1 : 0);
}

// The flag sits at atom 2, where the yaw, aperture and radius appliers look for it; the order here
// and there must change together.
void vortaSetIndexValueNotify(t_atom* atoms, long index, float value, bool notify) {
    atom_setlong(&atoms[0], index);
    atom_setfloat(&atoms[1], value);
    atom_setlong(&atoms[2], notify ? 1 : 0);
}

// A null symbol is replaced by a real one, since the name and mode appliers read s_name without a
// null check.
void vortaSetIndexSymbol(t_atom* atoms, long index, t_symbol* symbol) {
    atom_setlong(&atoms[0], index);
    atom_setsym(&atoms[1], symbol != nullptr ? symbol : gensym(""));
}

void vortaSetIndexColour(t_atom* atoms, long index, float r, float g, float b, float a) {
    atom_setlong(&atoms[0], index);
    atom_setfloat(&atoms[1], r);
    atom_setfloat(&atoms[2], g);
    atom_setfloat(&atoms[3], b);
    atom_setfloat(&atoms[4], a);
}

}  // namespace

void vorta_viewer_defer_in_order(vorta_viewer_t* x, vorta_viewer_handler handler, t_symbol* s, long argc,
                                 const t_atom* argv) {
    // The handler's pointer rides in an object atom (POSIX: function and data pointers convert).
    const long count = std::clamp(argc, 0L, 32766L);
    // One slot more than the arguments: 32766 atoms and the handler make 32767, the largest count
    // that fits the short passed on below. A negative argc counts as 0.
    std::vector<t_atom> atoms(static_cast<size_t>(count + 1));
    atom_setobj(&atoms[0], reinterpret_cast<t_object*>(reinterpret_cast<void*>(handler)));
    if (count > 0) std::copy(argv, argv + count, atoms.begin() + 1);
    // Raised before the call is handed over, because the main thread may run it, and lower the
    // count again, before defer_medium returns. Raised afterwards, the count could fall below 0
    // for a moment and hide other waiting work.
    vortaWorkInLine(x).fetch_add(1);
    // The vector dies at the end of this function, so this relies on the host taking its own copy
    // of the atoms.
    defer_medium(x, reinterpret_cast<method>(&vortaRunInLine), s, static_cast<short>(atoms.size()), atoms.data());
}

// The const_cast is there because atomic_ref is given a non-const long; the value is just loaded,
// not changed.
bool vorta_viewer_has_work_in_line(const vorta_viewer_t* x) {
    return std::atomic_ref<long>(const_cast<vorta_viewer_t*>(x)->workinline).load() > 0;
}

// Tells a caller whether to read now or leave it to the queue. 0 means nothing stands in the way
// and the caller does the read itself; 1 means the reader has been queued behind the pending
// updates and will see their results. The test is the reverse of the one in vortaRoute, so keep
// the two in step. The reader is called with the vorta_viewer_handler signature.
long vorta_viewer_read_in_order(vorta_viewer_t* x, method reader, t_symbol* s, long argc, t_atom* argv) {
    if ((x->display == 0 || x->defer == 0) && !vorta_viewer_has_work_in_line(x)) return 0;
    vorta_viewer_defer_in_order(x, reinterpret_cast<vorta_viewer_handler>(reader), s, argc, argv);
    return 1;
}

// Deferrers.

void vorta_viewer_set_source_visible(vorta_viewer_t* x, long index, bool visible) {
    // A stack array is enough: vortaRoute either runs the applier before it returns or has the
    // atoms copied for later.
    t_atom atoms[2];
    vortaSetIndexFlag(atoms, index, visible);
    vortaRoute(x, &vorta_viewer_apply_source_visible, 2, atoms);
}

void vorta_viewer_set_speaker_visible(vorta_viewer_t* x, long index, bool visible) {
    t_atom atoms[2];
    vortaSetIndexFlag(atoms, index, visible);
    vortaRoute(x, &vorta_viewer_apply_speaker_visible, 2, atoms);
}

// The record is not written here but in the applier, so after a deferred call sourcespositions
// keeps the old point until the main thread gets to it.
static void vortaSourcePosition(vorta_viewer_t* x, long index, const zorvodsp::Point3& p, bool notify, VortaWhen when) {
    t_atom atoms[5];
    atom_setlong(&atoms[0], index);
    atom_setfloat(&atoms[1], p.x);
    atom_setfloat(&atoms[2], p.y);
    atom_setfloat(&atoms[3], p.z);
    atom_setlong(&atoms[4], notify ? 1 : 0);
    vortaRoute(x, &vorta_viewer_apply_source_position, 5, atoms, when);
}

void vorta_viewer_set_source_position(vorta_viewer_t* x, long index, const zorvodsp::Point3& p, bool notify) {
    vortaSourcePosition(x, index, p, notify, VortaWhen::ByRule);
}

// There is no index atom, so the coordinates start at atom 0 and the flag is atom 3, one place
// earlier than for a source.
void vorta_viewer_set_listener_position(vorta_viewer_t* x, const zorvodsp::Point3& p, bool notify) {
    t_atom atoms[4];
    atom_setfloat(&atoms[0], p.x);
    atom_setfloat(&atoms[1], p.y);
    atom_setfloat(&atoms[2], p.z);
    atom_setlong(&atoms[3], notify ? 1 : 0);
    vortaRoute(x, &vorta_viewer_apply_listener_position, 4, atoms);
}

void vorta_viewer_set_listener_orientation(vorta_viewer_t* x, float roll, float pitch, float yaw, bool notify) {
    t_atom atoms[4];
    atom_setfloat(&atoms[0], roll);
    atom_setfloat(&atoms[1], pitch);
    atom_setfloat(&atoms[2], yaw);
    atom_setlong(&atoms[3], notify ? 1 : 0);
    vortaRoute(x, &vorta_viewer_apply_listener_orientation, 4, atoms);
}

// Shared by yaw, pitch and roll, whose appliers all read the angle from atom 0 and the flag from
// atom 1.
static void vortaListenerAngle(vorta_viewer_t* x, VortaApplier applier, float value, bool notify) {
    t_atom atoms[2];
    atom_setfloat(&atoms[0], value);
    atom_setlong(&atoms[1], notify ? 1 : 0);
    vortaRoute(x, applier, 2, atoms);
}

void vorta_viewer_set_listener_yaw(vorta_viewer_t* x, float yaw, bool notify) {
    vortaListenerAngle(x, &vorta_viewer_apply_listener_yaw, yaw, notify);
}
void vorta_viewer_set_listener_pitch(vorta_viewer_t* x, float pitch, bool notify) {
    vortaListenerAngle(x, &vorta_viewer_apply_listener_pitch, pitch, notify);
}
void vorta_viewer_set_listener_roll(vorta_viewer_t* x, float roll, bool notify) {
    vortaListenerAngle(x, &vorta_viewer_apply_listener_roll, roll, notify);
}

void vorta_viewer_set_source_lookat(vorta_viewer_t* x, long index, float px, float py, float pz, bool notify) {
    t_atom atoms[5];
    atom_setlong(&atoms[0], index);
    atom_setfloat(&atoms[1], px);
    atom_setfloat(&atoms[2], py);
    atom_setfloat(&atoms[3], pz);
    atom_setlong(&atoms[4], notify ? 1 : 0);
    vortaRoute(x, &vorta_viewer_apply_source_lookat, 5, atoms);
}

void vorta_viewer_set_source_name(vorta_viewer_t* x, long index, t_symbol* name) {
    t_atom atoms[2];
    vortaSetIndexSymbol(atoms, index, name);
    vortaRoute(x, &vorta_viewer_apply_source_name, 2, atoms);
}

void vorta_viewer_set_speaker_name(vorta_viewer_t* x, long index, t_symbol* name) {
    t_atom atoms[2];
    vortaSetIndexSymbol(atoms, index, name);
    vortaRoute(x, &vorta_viewer_apply_speaker_name, 2, atoms);
}

void vorta_viewer_set_source_orientation_mode(vorta_viewer_t* x, long index, t_symbol* mode) {
    t_atom atoms[2];
    vortaSetIndexSymbol(atoms, index, mode);
    vortaRoute(x, &vorta_viewer_apply_source_orientation_mode, 2, atoms);
}

void vorta_viewer_set_source_yaw(vorta_viewer_t* x, long index, float degrees, bool notify) {
    t_atom atoms[3];
    vortaSetIndexValueNotify(atoms, index, degrees, notify);
    vortaRoute(x, &vorta_viewer_apply_source_yaw, 3, atoms);
}

void vorta_viewer_set_source_aperture(vorta_viewer_t* x, long index, float degrees, bool notify) {
    t_atom atoms[3];
    vortaSetIndexValueNotify(atoms, index, degrees, notify);
    vortaRoute(x, &vorta_viewer_apply_source_aperture, 3, atoms);
}

void vorta_viewer_set_source_radius(vorta_viewer_t* x, long index, float radius, bool notify) {
    t_atom atoms[3];
    vortaSetIndexValueNotify(atoms, index, radius, notify);
    vortaRoute(x, &vorta_viewer_apply_source_radius, 3, atoms);
}

static void vortaSourceColour(vorta_viewer_t* x, long index, float r, float g, float b, float a, VortaWhen when) {
    t_atom atoms[5];
    vortaSetIndexColour(atoms, index, r, g, b, a);
    vortaRoute(x, &vorta_viewer_apply_source_color, 5, atoms, when);
}

// The values are a colour, sent as index, r, g, b, a; the applier limits the four components to 0
// to 1.
void vorta_viewer_defer_source_values(vorta_viewer_t* x, long index, float r, float g, float b, float a) {
    vortaSourceColour(x, index, r, g, b, a, VortaWhen::ByRule);
}

void vorta_viewer_set_speaker_color(vorta_viewer_t* x, long index, float r, float g, float b, float a) {
    t_atom atoms[5];
    vortaSetIndexColour(atoms, index, r, g, b, a);
    vortaRoute(x, &vorta_viewer_apply_speaker_color, 5, atoms);
}

// Pushes of the stored state.

static void vortaPushSourcesPositions(vorta_viewer_t* x, bool notify, VortaWhen when) {
    // Each point is read from the record at the time of the push and written back to the same
    // place by the applier.
    for (long i = 0; i < x->numsources; ++i) vortaSourcePosition(x, i, vorta_viewer_get_source_position(x, i), notify, when);
}

void vorta_viewer_push_sources_positions(vorta_viewer_t* x, bool notify) {
    vortaPushSourcesPositions(x, notify, VortaWhen::ByRule);
}

void vorta_viewer_push_sources_yaws(vorta_viewer_t* x, bool notify) {
    // Stored yaws pass through the applier's wrapping again, so a record value of 270 ends up as
    // -90 in both the record and the plane.
    for (long i = 0; i < x->numsources; ++i) vorta_viewer_set_source_yaw(x, i, vorta_viewer_atom_number(&x->yaw[i]), notify);
}

void vorta_viewer_push_sources_apertures(vorta_viewer_t* x, bool notify) {
    for (long i = 0; i < x->numsources; ++i)
        vorta_viewer_set_source_aperture(x, i, vorta_viewer_atom_number(&x->aperture[i]), notify);
}

void vorta_viewer_push_sources_radii(vorta_viewer_t* x, bool notify) {
    for (long i = 0; i < x->numsources; ++i)
        vorta_viewer_set_source_radius(x, i, vorta_viewer_atom_number(&x->radius[i]), notify);
}

// The layout travels as one message, not one per loudspeaker, because the plane takes all points
// in a single call. With 8 loudspeakers that is 25 atoms: 24 coordinates and the flag at the end.
// The applier compares this length with the count it finds when it runs.
static void vortaPushSpeakersPositions(vorta_viewer_t* x, bool notify, VortaWhen when) {
    const long n = std::min(x->numspeakers, kVortaViewerMaxSpeakers);
    if (n <= 0) return;
    std::vector<t_atom> atoms(static_cast<size_t>(3 * n + 1));
    for (long i = 0; i < 3 * n; ++i) atom_setfloat(&atoms[static_cast<size_t>(i)], x->speakerspositions[i]);
    atom_setlong(&atoms.back(), notify ? 1 : 0);
    vortaRoute(x, &vorta_viewer_apply_speakers_positions, static_cast<short>(atoms.size()), atoms.data(), when);
}

void vorta_viewer_push_speakers_positions(vorta_viewer_t* x, bool notify) {
    vortaPushSpeakersPositions(x, notify, VortaWhen::ByRule);
}

// Sends the stored state with the notify flag set. When the rule defers, the updates are queued in
// the order written here, ahead of whatever the caller sends next.
void vorta_viewer_push_all(vorta_viewer_t* x) {
    vorta_viewer_set_listener_position(
        x, zorvodsp::Point3::Cartesian(x->listenerposition[0], x->listenerposition[1], x->listenerposition[2]), true);
    vorta_viewer_set_listener_yaw(x, x->listeneryaw, true);
    vorta_viewer_push_sources_radii(x, true);
    vorta_viewer_push_sources_yaws(x, true);
    vorta_viewer_push_sources_apertures(x, true);
    vorta_viewer_push_speakers_positions(x, true);
    vorta_viewer_push_sources_positions(x, true);
}

// The buffers must be allocated and both counts set before this runs, since the colour, name and
// level steps write straight into them. Now makes the colours and positions take effect before the
// function returns, even with display and defer both 1.
void vorta_viewer_init(vorta_viewer_t* x) {
    for (long i = 0; i < x->numsources; ++i) vortaSourceColour(x, i, 125.0f / 255.0f, 1.0f, 0.0f, 1.0f, VortaWhen::Now);
    // Both layouts are computed into the record first, because the push that follows each of them
    // reads its points from there.
    Vorta::MakeCircleLayout(x->sourcespositions, static_cast<int>(x->numsources));
    // The false flag is passed on to the plane; vorta_viewer_notify in the source applier is
    // called regardless of it.
    vortaPushSourcesPositions(x, false, VortaWhen::Now);
    Vorta::GetDefaultSpeakerLayout(x->speakerspositions, static_cast<int>(x->numspeakers));
    vortaPushSpeakersPositions(x, false, VortaWhen::Now);
    vorta_viewer_default_source_names(x);
    vorta_viewer_reset_levels(x);
}

// Appliers.

void vorta_viewer_apply_source_visible(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 2 || !vortaSourceIndex(x, argc, argv, i)) return;
    if (x->plane != nullptr) x->plane->SetSourceVisible(static_cast<int>(i), vortaAtomFlag(&argv[1]));
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_speaker_visible(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 2 || !vortaSpeakerIndex(x, argc, argv, i)) return;
    if (x->plane != nullptr) x->plane->SetSpeakerVisible(static_cast<int>(i), vortaAtomFlag(&argv[1]));
    vorta_viewer_notify(x);
}

// Four atoms are enough; a missing fifth means no plane notification. The record is written before
// the plane is called, so code that the plane triggers already finds the new point there.
void vorta_viewer_apply_source_position(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 4 || !vortaSourceIndex(x, argc, argv, i)) return;
    float* const p = &x->sourcespositions[3 * i];
    p[0] = vorta_viewer_atom_number(&argv[1]);
    p[1] = vorta_viewer_atom_number(&argv[2]);
    p[2] = vorta_viewer_atom_number(&argv[3]);
    if (x->plane != nullptr)
        x->plane->SetSourcePosition(static_cast<int>(i), zorvodsp::Point3::Cartesian(p[0], p[1], p[2]),
                                    vortaNotifyAt(argc, argv, 4));
    vorta_viewer_notify(x);
}

// The point goes to the plane alone: x->listenerposition is not written here and no change notice
// is sent.
void vorta_viewer_apply_listener_position(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    if (argc < 3 || x->plane == nullptr) return;
    x->plane->SetListenerPosition(zorvodsp::Point3::Cartesian(vorta_viewer_atom_number(&argv[0]),
                                                               vorta_viewer_atom_number(&argv[1]),
                                                               vorta_viewer_atom_number(&argv[2])),
                                  vortaNotifyAt(argc, argv, 3));
}

void vorta_viewer_apply_listener_orientation(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    // The three angles are taken together or not at all; a message that fails the check leaves the
    // record alone but still leads to the notice below.
    const bool numbers = argc >= 3 && zorvomax_check_atoms("nnn", argv, argc, 0);
    if (numbers) {
        x->listenerroll = vorta_viewer_atom_number(&argv[0]);
        x->listenerpitch = vorta_viewer_atom_number(&argv[1]);
        x->listeneryaw = vorta_viewer_atom_number(&argv[2]);
        if (x->plane != nullptr)
            x->plane->SetListenerOrientation(x->listenerroll, x->listenerpitch, x->listeneryaw,
                                             vortaNotifyAt(argc, argv, 3));
    }
    vorta_viewer_notify(x);
}

// The angle is stored as given, without the wrapping that a source yaw gets. An empty message
// changes nothing and still sends the notice.
void vorta_viewer_apply_listener_yaw(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    if (argc >= 1) {
        x->listeneryaw = vorta_viewer_atom_number(&argv[0]);
        if (x->plane != nullptr) x->plane->SetListenerYaw(x->listeneryaw, vortaNotifyAt(argc, argv, 1));
    }
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_listener_pitch(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    if (argc >= 1) {
        x->listenerpitch = vorta_viewer_atom_number(&argv[0]);
        if (x->plane != nullptr) x->plane->SetListenerPitch(x->listenerpitch, vortaNotifyAt(argc, argv, 1));
    }
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_listener_roll(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    if (argc >= 1) {
        x->listenerroll = vorta_viewer_atom_number(&argv[0]);
        if (x->plane != nullptr) x->plane->SetListenerRoll(x->listenerroll, vortaNotifyAt(argc, argv, 1));
    }
    vorta_viewer_notify(x);
}

// The target point is not kept in the record, so without a plane there is nothing to do.
void vorta_viewer_apply_source_lookat(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 4 || !vortaSourceIndex(x, argc, argv, i) || x->plane == nullptr) return;
    x->plane->SetSourceLookAt(static_cast<int>(i),
                              zorvodsp::Point3::Cartesian(vorta_viewer_atom_number(&argv[1]),
                                                          vorta_viewer_atom_number(&argv[2]),
                                                          vorta_viewer_atom_number(&argv[3])),
                              vortaNotifyAt(argc, argv, 4));
}

void vorta_viewer_apply_source_name(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    // The type check comes first because atom_getsym below needs a symbol in atom 1.
    if (!zorvomax_check_atoms("ls", argv, argc, 0) || !vortaSourceIndex(x, argc, argv, i)) return;
    // The record keeps the symbol pointer itself; the symbol table owns the text, so there is
    // nothing to free when the name changes.
    x->name[i] = atom_getsym(&argv[1]);
    if (x->plane != nullptr) x->plane->SetSourceName(static_cast<int>(i), zorvodsp::String(x->name[i]->s_name));
    vorta_viewer_notify(x);
}

// Loudspeaker names live in the plane only; the record has no field written here.
void vorta_viewer_apply_speaker_name(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (!zorvomax_check_atoms("ls", argv, argc, 0) || !vortaSpeakerIndex(x, argc, argv, i)) return;
    if (x->plane != nullptr)
        x->plane->SetSpeakerName(static_cast<int>(i), zorvodsp::String(atom_getsym(&argv[1])->s_name));
    vorta_viewer_notify(x);
}

// The mode's text is stored and passed on as it comes, with no check here that it is a known mode.
void vorta_viewer_apply_source_orientation_mode(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (!zorvomax_check_atoms("ls", argv, argc, 0) || !vortaSourceIndex(x, argc, argv, i)) return;
    x->orientationmode[i] = atom_getsym(&argv[1]);
    if (x->plane != nullptr)
        x->plane->SetSourceOrientationMode(static_cast<int>(i), juce::String(x->orientationmode[i]->s_name));
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_source_yaw(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 2 || !vortaSourceIndex(x, argc, argv, i)) return;
    // Shifting by half a turn before wrapping and back afterwards centres the range on 0: 190
    // becomes 370, wraps to 10 and is stored as -170.
    const float yaw = zorvodsp::WrapAngle(vorta_viewer_atom_number(&argv[1]) + 180.0f, 360.0f) - 180.0f;
    atom_setfloat(&x->yaw[i], yaw);
    if (x->plane != nullptr)
        x->plane->SetSourceYaw(static_cast<int>(i), vorta_viewer_atom_number(&x->yaw[i]), vortaNotifyAt(argc, argv, 2));
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_source_aperture(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 2 || !vortaSourceIndex(x, argc, argv, i)) return;
    // Values outside the range are pulled to its ends, so 5 is stored as 10 and 200 as 180. A
    // symbol reads as 0 and therefore gives 10.
    const float aperture = vortaClamp(vorta_viewer_atom_number(&argv[1]), 10.0f, 180.0f);
    atom_setfloat(&x->aperture[i], aperture);
    if (x->plane != nullptr) x->plane->SetSourceAperture(static_cast<int>(i), aperture, vortaNotifyAt(argc, argv, 2));
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_source_radius(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (argc < 2 || !vortaSourceIndex(x, argc, argv, i)) return;
    // A radius of 0 becomes 0.2 and one of 50 becomes 30, and the plane gets the same limited
    // value as the record.
    const float radius = vortaClamp(vorta_viewer_atom_number(&argv[1]), 0.2f, 30.0f);
    atom_setfloat(&x->radius[i], radius);
    if (x->plane != nullptr) x->plane->SetSourceRadius(static_cast<int>(i), radius, vortaNotifyAt(argc, argv, 2));
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_source_color(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    if (zorvomax_check_atoms("lffff", argv, argc, 0) && vortaSourceIndex(x, argc, argv, i)) {
        float c[4];
        for (int k = 0; k < 4; ++k) {
            c[k] = vortaClamp(vorta_viewer_atom_number(&argv[k + 1]), 0.0f, 1.0f);
            // Source 3 fills atoms 12 to 15. The value is limited before it is stored, so the
            // attribute getter reports what the plane shows.
            atom_setfloat(&x->sourcecolor[4 * i + k], c[k]);
        }
        if (x->plane != nullptr) x->plane->SetSourceColour(static_cast<int>(i), c[0], c[1], c[2], c[3]);
    }
    // Sent even when the message was refused and the colour is unchanged.
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_speaker_color(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    long i = 0;
    // Unlike a source colour this is not stored in the record, so the plane is part of the
    // condition.
    if (zorvomax_check_atoms("lffff", argv, argc, 0) && vortaSpeakerIndex(x, argc, argv, i) && x->plane != nullptr) {
        float c[4];
        for (int k = 0; k < 4; ++k) c[k] = vortaClamp(vorta_viewer_atom_number(&argv[k + 1]), 0.0f, 1.0f);
        x->plane->SetSpeakerColour(static_cast<int>(i), c[0], c[1], c[2], c[3]);
    }
    vorta_viewer_notify(x);
}

void vorta_viewer_apply_speakers_positions(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    const long n = x->numspeakers;
    // A layout for another number of loudspeakers is stale: the count changed since the push.
    if (n <= 0 || argc != 3 * n + 1 || x->plane == nullptr) return;
    // The points are collected first and handed over together, so the plane never sees half of a
    // new layout.
    std::vector<zorvodsp::Point3> points;
    zorvodsp::ResizeOrThrow(points, static_cast<size_t>(n));
    for (long i = 0; i < n; ++i)
        points[static_cast<size_t>(i)] = zorvodsp::Point3::Cartesian(vorta_viewer_atom_number(&argv[3 * i]),
                                                                     vorta_viewer_atom_number(&argv[3 * i + 1]),
                                                                     vorta_viewer_atom_number(&argv[3 * i + 2]));
    // The flag follows the last coordinate: with 2 loudspeakers atoms 0 to 5 are coordinates and
    // atom 6 is the flag. The length check above guarantees that it exists.
    x->plane->SetSpeakersPositions(points, vortaAtomFlag(&argv[3 * n]));
}

}  // namespace legacy
