/*
 * Keeps the storage behind the viewer record and the small services that the rest of the viewer
 * code leans on. Atom buffers are reserved at full capacity, so a change in the number of sources
 * or loudspeakers alters how much of them is valid, not their size. The attribute getter copies
 * that valid part out to the host, and for colours it relies on vorta_viewer_update_counts having
 * run after the last change. Atom readers turn incoming values into finite floats or text, and the
 * notify and redraw helpers act according to the embedded flag.
 */
#include "VortaViewer.h"

#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspExceptions.h"

#include <cmath>
#include <cstddef>
#include <cstring>

namespace legacy {

namespace {

// Allocates n atoms, stored in the field before the next allocation is tried; a failure is the
// library exception with the line of the failing allocation.
void vortaRecordAllocate(t_atom*& field, long n, int line) {
    field = static_cast<t_atom*>(sysmem_newptr(static_cast<long>(sizeof(t_atom)) * n));
    if (field == nullptr)
        throw zorvodsp::Exception("error allocating memory for attribute", "vorta.viewer.common", line, true, false);
}

void vortaRecordFree(t_atom*& field) {
    if (field != nullptr) sysmem_freeptr(field);
    // Nulling the field makes a second release do nothing.
    field = nullptr;
}

void vortaRecordFillFloats(t_atom* atoms, long n, float value) {
    for (long i = 0; i < n; ++i) atom_setfloat(&atoms[i], value);
}

}  // namespace

// The fields must be null on entry: if one allocation throws, the earlier fields are set and
// vorta_viewer_free_buffers can release them, but it would also try to free a leftover value in
// the later ones.
void vorta_viewer_alloc_buffers(vorta_viewer_t* x) {
    vortaRecordAllocate(x->radius, kVortaViewerMaxSources, __LINE__);
    vortaRecordAllocate(x->yaw, kVortaViewerMaxSources, __LINE__);
    vortaRecordAllocate(x->aperture, kVortaViewerMaxSources, __LINE__);
    vortaRecordAllocate(x->sourcecolor, 4 * kVortaViewerMaxSources, __LINE__);
    vortaRecordAllocate(x->speakerslevels, kVortaViewerMaxSpeakers, __LINE__);
    vortaRecordAllocate(x->sourceslevels, kVortaViewerMaxSources, __LINE__);
}

void vorta_viewer_free_buffers(vorta_viewer_t* x) {
    vortaRecordFree(x->radius);
    vortaRecordFree(x->yaw);
    vortaRecordFree(x->aperture);
    vortaRecordFree(x->sourcecolor);
    vortaRecordFree(x->speakerslevels);
    vortaRecordFree(x->sourceslevels);
}

// The result is MAX_ERR_NONE on every path; an unknown name or a failed allocation shows up as a
// posted message instead.
t_max_err vorta_viewer_get_buffered_attribute(vorta_viewer_t* x, t_object* attr, long* argc, t_atom** argv) {
    auto* const name = static_cast<t_symbol*>(object_method(attr, gensym("getname")));
    const char* const text = name != nullptr ? name->s_name : "";
    const t_atom* buffer = nullptr;
    long count = 0;
    if (std::strcmp(text, "radius") == 0) {
        buffer = x->radius, count = x->numsources;
    } else if (std::strcmp(text, "yaw") == 0) {
        buffer = x->yaw, count = x->numsources;
    } else if (std::strcmp(text, "aperture") == 0) {
        buffer = x->aperture, count = x->numsources;
    } else if (std::strcmp(text, "sourcecolor") == 0) {
        // Four atoms belong to each source, so 3 sources give 12.
        buffer = x->sourcecolor, count = x->sourcecolorcount;
    } else if (std::strcmp(text, "speakerslevels") == 0) {
        buffer = x->speakerslevels, count = x->numspeakers;
    } else if (std::strcmp(text, "sourceslevels") == 0) {
        buffer = x->sourceslevels, count = x->numsources;
    } else {
        object_error(&x->ob, "unknown attribute %s", text);
        return MAX_ERR_NONE;
    }
    if (count <= 0 || buffer == nullptr) return MAX_ERR_NONE;
    char allocated = 0;
    if (atom_alloc_array(count, argc, argv, &allocated) != MAX_ERR_NONE || *argv == nullptr) {
        object_bug(&x->ob, "couldnt allocate memory for attribute %s getter", text);
        return MAX_ERR_NONE;
    }
    sysmem_copyptr(buffer, *argv, static_cast<long>(sizeof(t_atom)) * count);
    *argc = count;  // a larger caller array holds exactly the values
    return MAX_ERR_NONE;
}

// Names count from 1 while the index counts from 0, so source 0 is called "1".
void vorta_viewer_default_source_names(vorta_viewer_t* x) {
    for (long i = 0; i < x->numsources; ++i) x->name[i] = gensym(zorvodsp::String(static_cast<int>(i + 1)).c_str());
}

void vorta_viewer_reset_levels(vorta_viewer_t* x) {
    vortaRecordFillFloats(x->sourceslevels, x->numsources, -60.0f);
    vortaRecordFillFloats(x->speakerslevels, x->numspeakers, -60.0f);
}

// The index is not checked here; source 2 reads floats 6 to 8.
zorvodsp::Point3 vorta_viewer_get_source_position(const vorta_viewer_t* x, long index) {
    const float* const p = &x->sourcespositions[3 * index];
    return zorvodsp::Point3::Cartesian(p[0], p[1], p[2]);
}

// A field inserted ahead of the embedding fields would shift them and stop the build here.
static_assert(offsetof(vorta_viewer_t, embedding) == offsetof(zorvomax_jbox_object, jbox),
              "the embedding fields follow the box header");

// An embedded viewer notifies as itself, any other through x->box; without a box nothing is sent.
void vorta_viewer_notify(vorta_viewer_t* x) {
    static t_symbol* const modified = gensym("modified");
    t_object* const receiver = x->embedded != 0 ? &x->ob : x->box;
    if (receiver != nullptr) object_notify(receiver, modified, nullptr);
}

void vorta_viewer_request_box_redraw(vorta_viewer_t* x) {
    if (x->embedded != 0) zorvomax_jbox_request_redraw(&x->ob);
}

// Call this after either count changes: 2 sources give 6 position floats and 8 colour atoms.
void vorta_viewer_update_counts(vorta_viewer_t* x) {
    x->sourcespositionscount = 3 * x->numsources;
    x->sourcecolorcount = 4 * x->numsources;
    x->speakerspositionscount = 3 * x->numspeakers;
}

// Symbols and other atom types read as 0, so callers get a finite number without checking the type
// first.
float vorta_viewer_atom_number(const t_atom* a) {
    if (a == nullptr) return 0.0f;
    if (atom_gettype(a) == A_LONG) return static_cast<float>(atom_getlong(a));
    if (atom_gettype(a) != A_FLOAT) return 0.0f;
    // Infinities and NaN (also doubles beyond the float range) never reach the scene.
    const float value = static_cast<float>(atom_getfloat(a));
    return std::isfinite(value) ? value : 0.0f;
}

zorvodsp::String vorta_viewer_atom_text(const t_atom* a) {
    if (a == nullptr) return zorvodsp::String();
    if (atom_gettype(a) == A_SYM) return zorvodsp::String(atom_getsym(a)->s_name);
    if (atom_gettype(a) == A_LONG || atom_gettype(a) == A_FLOAT) return zorvodsp::String(vorta_viewer_atom_number(a));
    return zorvodsp::String();
}

}  // namespace legacy
