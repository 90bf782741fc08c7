// The snapshot messages: each method hands its atoms to its handler on the main thread, which
// stores, recalls, mixes, removes, writes or reads the plane's named sets of source positions.
#include "VortaViewer.h"

#include "VortaCoordinates.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxFiles.h"
#include "plane/ZorvoGuiPlaneBase.h"

#include <cstring>
#include <exception>
#include <new>
#include <vector>

#include "math/ZorvoDspExceptions.h"

namespace legacy {

namespace {

// A symbol gives its text, a long its decimal text; anything else gives no name.
bool vortaSnapshotName(long argc, const t_atom* argv, zorvodsp::String& name) {
    if (argc < 1 || argv == nullptr) return false;
    if (atom_gettype(&argv[0]) == A_SYM) {
        name = zorvodsp::String(atom_getsym(&argv[0])->s_name);
        return true;
    }
    if (atom_gettype(&argv[0]) == A_LONG) {
        name = zorvodsp::String(static_cast<long>(atom_getlong(&argv[0])));
        return true;
    }
    return false;
}

constexpr const char* kSnapshotNameExpected = "a snapshot name, a word or an int, expected";

// Runs the plane call; the library's exceptions and memory failures are reported, never passed on.
template <typename Call>
void vortaSnapshotGuarded(vorta_viewer_t* x, Call call) {
    try {
        call();
    } catch (const zorvodsp::Exception& e) {
        object_bug(&x->ob, "exception : %s", e.what());
        e.MarkReported();
    } catch (const std::bad_alloc& e) {
        object_bug(&x->ob, "out of memory : %s", e.what());
    } catch (...) {
        object_bug(&x->ob, "unknown exception");
    }
}

// The same for a snapshot file: what goes wrong with it is the user's to mend (a missing or
// damaged file, nothing to write), so it is an error naming the file and the fault, not a bug.
template <typename Call>
void vortaSnapshotFileGuarded(vorta_viewer_t* x, const char* failure, const zorvodsp::String& path, Call call) {
    try {
        call();
    } catch (const zorvodsp::Exception& e) {
        object_error(&x->ob, "%s %s: %s", failure, path.c_str(), e.what());
        e.MarkReported();
    } catch (const std::bad_alloc& e) {
        object_error(&x->ob, "%s %s: out of memory (%s)", failure, path.c_str(), e.what());
    } catch (...) {
        object_bug(&x->ob, "unknown exception");
    }
}

// The file of writesnapshot and readsnapshot: a dialog without atoms, "none" for nothing, a
// name resolved against the home folder. False (after the error) for other atoms.
bool vortaSnapshotPath(vorta_viewer_t* x, long argc, t_atom* argv, bool save, const char* error,
                       zorvodsp::String& path) {
    path = zorvodsp::String();
    if (argc == 0) {
        path = save ? zorvomax_saveas_dialog_xml() : zorvomax_open_dialog();
        return true;
    }
    if (argc != 1 || atom_gettype(&argv[0]) != A_SYM) {
        vorta_refuse_with_reason(x, argc, argv, error, "one file name, or none, expected");
        return false;
    }
    const char* const name = atom_getsym(&argv[0])->s_name;
    if (std::strcmp(name, "none") != 0) path = vorta_resolve_snapshot_path(zorvodsp::String(name));
    return true;
}

void vortaStoreHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    zorvodsp::String name;
    if (!vortaSnapshotName(argc, argv, name)) {
        vorta_refuse_with_reason(x, argc, argv, "invalid message : store", kSnapshotNameExpected);
        return;
    }
    if (x->plane != nullptr) vortaSnapshotGuarded(x, [&] { x->plane->StoreSnapshot(name); });
    vorta_viewer_output_snapshot_names(x);
}

void vortaRecallHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    zorvodsp::String name;
    if (!vortaSnapshotName(argc, argv, name)) {
        vorta_refuse_with_reason(x, argc, argv, "invalid message : recall", kSnapshotNameExpected);
        return;
    }
    if (x->plane != nullptr) x->plane->RecallSnapshot(name);
}

void vortaClearSnapshotHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    if (argc == 0) {
        if (x->plane != nullptr) x->plane->ClearSnapshots();
        vorta_viewer_output_snapshot_names(x);
        return;
    }
    zorvodsp::String name;
    if (!vortaSnapshotName(argc, argv, name)) {
        vorta_refuse_with_reason(x, argc, argv, "invalid message : clearsnapshot", kSnapshotNameExpected);
        return;
    }
    if (x->plane != nullptr) vortaSnapshotGuarded(x, [&] { x->plane->RemoveSnapshot(name); });
    vorta_viewer_output_snapshot_names(x);
}

void vortaXSnapshotHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    if (argc != 3 || (atom_gettype(&argv[2]) != A_LONG && atom_gettype(&argv[2]) != A_FLOAT)) {
        vorta_refuse_with_reason(x, argc, argv, "invalid message : xsnapshot",
                            "two snapshot names and a number from 0 (the first) to 1 (the second) expected");
        return;
    }
    const zorvodsp::String first = vorta_viewer_atom_text(&argv[0]);
    const zorvodsp::String second = vorta_viewer_atom_text(&argv[1]);
    if (x->plane != nullptr) x->plane->InterpolateSnapshots(first, second, vorta_viewer_atom_number(&argv[2]));
}

void vortaWriteSnapshotHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    zorvodsp::String path;
    if (!vortaSnapshotPath(x, argc, argv, true, "invalid message : writesnapshot", path) || path.GetLength() == 0)
        return;
    if (x->plane == nullptr) return;
    std::vector<zorvodsp::String> stored;
    x->plane->GetSnapshotNames(stored);
    if (stored.empty()) {
        object_error(&x->ob, "error writing file %s: no snapshot stored", path.c_str());
        return;
    }
    // The file is written beside its name and moved over it once complete: a missing folder is
    // never made, a device, a fifo or a folder of that name never replaced, and a failure (the
    // reason after the path) leaves the earlier file as it was.
    vortaSnapshotFileGuarded(x, "error writing file", path, [&] {
        if (x->plane->WriteSnapshots(path, vorta_library_version_text(), true))
            object_post(&x->ob, "file %s properly written", path.c_str());
        else
            object_error(&x->ob, "error writing file %s: it could not be written whole (no room or no permission)",
                         path.c_str());
    });
}

void vortaReadSnapshotHandler(vorta_viewer_t* x, t_symbol*, short argc, t_atom* argv) {
    zorvodsp::String path;
    if (!vortaSnapshotPath(x, argc, argv, false, "invalid message : readsnapshot", path) || path.GetLength() == 0)
        return;
    if (x->plane == nullptr) return;
    vortaSnapshotFileGuarded(x, "error loading file", path, [&] {
        if (x->plane->ReadSnapshots(path))
            object_post(&x->ob, "file %s properly loaded", path.c_str());
        else
            object_error(&x->ob, "error loading file %s", path.c_str());
    });
    vorta_viewer_output_snapshot_names(x);
}

void vortaSnapshotDefer(vorta_viewer_t* x, void (*handler)(vorta_viewer_t*, t_symbol*, short, t_atom*), t_symbol* s,
                        long argc, t_atom* argv) {
    if (argc > 32767) {
        zorvomax_error_with_atoms(x, 0, nullptr, "too many atoms");
        return;
    }
    // In line with the deferred scene work: a "store" holds the positions the messages before it
    // gave (the updates sent after it wait behind it).
    vorta_viewer_defer_in_order(x, handler, s, argc, argv);
}

}  // namespace

void vorta_viewer_store(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vortaSnapshotDefer(x, &vortaStoreHandler, s, argc, argv);
}
void vorta_viewer_recall(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vortaSnapshotDefer(x, &vortaRecallHandler, s, argc, argv);
}
void vorta_viewer_xsnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vortaSnapshotDefer(x, &vortaXSnapshotHandler, s, argc, argv);
}
void vorta_viewer_clearsnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vortaSnapshotDefer(x, &vortaClearSnapshotHandler, s, argc, argv);
}
void vorta_viewer_writesnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vortaSnapshotDefer(x, &vortaWriteSnapshotHandler, s, argc, argv);
}
void vorta_viewer_readsnapshot(vorta_viewer_t* x, t_symbol* s, long argc, t_atom* argv) {
    vortaSnapshotDefer(x, &vortaReadSnapshotHandler, s, argc, argv);
}

void vorta_viewer_output_snapshot_names(vorta_viewer_t* x) {
    if (x->snapshotsoutlet == nullptr) return;
    std::vector<zorvodsp::String> names;
    if (x->plane != nullptr) x->plane->GetSnapshotNames(names);
    static t_symbol* const clear = gensym("clear");
    static t_symbol* const append = gensym("append");
    outlet_anything(x->snapshotsoutlet, clear, 0, nullptr);
    for (const zorvodsp::String& name : names)
        if (name.GetLength() > 0) zorvomax_outlet_anything_va(x->snapshotsoutlet, append, "s", 1, gensym(name.c_str()));
}

}  // namespace legacy
