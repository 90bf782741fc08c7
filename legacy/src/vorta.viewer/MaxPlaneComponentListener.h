/*
 * Receives edit callbacks from the viewer's planes and turns them into record writes, outlet
 * messages and redraw requests, all through one record pointer. Where an edit is kept in the
 * record, it is stored before it is sent, so a patch that reacts to the message reads the new
 * state. Single points pass through formatPoint, which fits them to the output format, while
 * source values, listener angles and area flags have helpers of their own. Plane indices count
 * from zero and leave the object counted from one.
 */
#pragma once
// The bridge from the viewer's planes to its outlets: every edit the user makes (drag, handle,
// selection, zoom, area membership) updates the record and leaves the object as a Max message on
// the matching outlet, then the box is told. Changes made through messages come back here too
// when they asked for notification, so a patch sees them like edits; the "set" forms do not.

#include <maxsdk.h>

#include <algorithm>
#include <vector>

#include "VortaCoordinates.h"
#include "ZorvoMaxAtoms.h"
#include "ZorvoMaxAttributes.h"
#include "plane/ZorvoGuiPlaneBase.h"
#include "plane/ZorvoGuiPlaneListener.h"
#include "scene/VortaViewer.h"

namespace legacy {

// The record type must offer the names used below. Positions have to be stored as three floats to
// a point, one after the other, for the index arithmetic to hold.
template <typename Record>
class MaxPlaneComponentListener : public zorvogui::PlaneListener {
public:
    // The pointer is borrowed, not owned, and must stay valid for as long as a plane can call this
    // listener.
    explicit MaxPlaneComponentListener(Record* record) : x(record) {}

    // Source 2 fills floats 6, 7 and 8 of the record and leaves as source 3. In xyz formatPoint
    // returns 4, so n is 5; in az it returns 2, so n is 3.
    void sourcePositionChanged(int source, const zorvodsp::Point3& p, zorvogui::PlaneBase*) override {
        // An index outside the current count would write past the sources in use, so the callback
        // is dropped without a message.
        if (source < 0 || source >= x->numsources) return;
        float* const stored = &x->sourcespositions[3 * source];
        stored[0] = p.x, stored[1] = p.y, stored[2] = p.z;
        t_atom atoms[5];
        atom_setlong(&atoms[0], source + 1);
        const short n = static_cast<short>(1 + formatPoint(p, &atoms[1]));
        outlet_anything(x->sourceoutlet, gensym("source"), n, atoms);
        vorta_viewer_notify(x);
        vorta_viewer_request_box_redraw(x);
    }

    void speakersPositionsChanged(const std::vector<zorvodsp::Point3>& positions, zorvogui::PlaneBase*) override {
        // The vector may be shorter or longer than numspeakers. Only the points both have are
        // copied, and loudspeakers beyond them keep their old position.
        const long n = std::min<long>(x->numspeakers, static_cast<long>(positions.size()));
        if (n < 1) return;
        for (long i = 0; i < n; ++i) {
            x->speakerspositions[3 * i] = positions[static_cast<size_t>(i)].x;
            x->speakerspositions[3 * i + 1] = positions[static_cast<size_t>(i)].y;
            x->speakerspositions[3 * i + 2] = positions[static_cast<size_t>(i)].z;
        }
        vorta_viewer_outlet_positions(x->speakerspositions, n, x->speakersoutlet, x->formatcode);
        vorta_viewer_notify(x);
        vorta_viewer_request_box_redraw(x);
    }

    // The three per-source callbacks differ only in the buffer they fill and the word they send;
    // sourceValue checks the index for them.
    void sourceApertureChanged(int source, float degrees, zorvogui::PlaneBase*) override {
        sourceValue(source, degrees, x->aperture, "aperture");
    }
    void sourceYawChanged(int source, float degrees, zorvogui::PlaneBase*) override {
        sourceValue(source, degrees, x->yaw, "yaw");
    }
    void sourceRadiusChanged(int source, float radius, zorvogui::PlaneBase*) override {
        sourceValue(source, radius, x->radius, "radius");
    }

    void listenerPositionChanged(const zorvodsp::Point3& p, zorvogui::PlaneBase*) override {
        x->listenerposition[0] = p.x, x->listenerposition[1] = p.y, x->listenerposition[2] = p.z;
        t_atom atoms[4];
        outlet_anything(x->listeneroutlet, gensym("listener"), static_cast<short>(formatPoint(p, atoms)), atoms);
        vorta_viewer_notify(x);
        vorta_viewer_request_box_redraw(x);
    }
    void listenerYawChanged(float degrees, zorvogui::PlaneBase*) override {
        x->listeneryaw = degrees;
        listenerAngle("yaw", degrees);
        vorta_viewer_request_box_redraw(x);
    }
    // Pitch and roll are stored and sent like yaw, but ask for no box redraw of their own.
    void listenerPitchChanged(float degrees) override {
        x->listenerpitch = degrees;
        listenerAngle("pitch", degrees);
    }
    void listenerRollChanged(float degrees) override {
        x->listenerroll = degrees;
        listenerAngle("roll", degrees);
    }
    // All three fields are set before the single message goes out, so a patch does not see a
    // half-updated orientation.
    void listenerOrientationChanged(float roll, float pitch, float yaw) override {
        x->listenerroll = roll, x->listenerpitch = pitch, x->listeneryaw = yaw;
        zorvomax_outlet_anything_va(x->listeneroutlet, gensym("listener"), "sfff", 4, gensym("rpy"),
                                    static_cast<double>(roll), static_cast<double>(pitch), static_cast<double>(yaw));
        vorta_viewer_notify(x);
        vorta_viewer_request_box_redraw(x);
    }

    void sourcesSelectionChanged(const std::vector<int16_t>& selected, zorvogui::PlaneBase*) override {
        // Every source is reported, selected or not, so a patch gets the whole state. Only the
        // value 1 counts as selected, and a source past the end of the vector reports 0.
        for (long i = 0; i < x->numsources; ++i) {
            const long flag = i < static_cast<long>(selected.size()) && selected[static_cast<size_t>(i)] == 1 ? 1 : 0;
            zorvomax_outlet_anything_va(x->mouseoutlet, gensym("source"), "lsl", 3, i + 1, gensym("selected"), flag);
        }
        vorta_viewer_notify(x);
    }
    void speakerSelectionChanged(int speaker, bool selected, zorvogui::PlaneBase*) override {
        zorvomax_outlet_anything_va(x->mouseoutlet, gensym("speaker"), "lsl", 3, static_cast<long>(speaker + 1),
                                    gensym("selected"), selected ? 1L : 0L);
        vorta_viewer_notify(x);
    }
    // Nothing in the record changes here, so there is neither a notification nor a redraw.
    void mousePositionChanged(const zorvodsp::Point3& p) override {
        t_atom atoms[4];
        outlet_anything(x->mouseoutlet, gensym("mouse"), static_cast<short>(formatPoint(p, atoms)), atoms);
    }
    void mouseDownChanged(bool down) override {
        zorvomax_outlet_anything_va(x->mouseoutlet, gensym("mouse"), "sl", 2, gensym("down"), down ? 1L : 0L);
    }

    // Command 0 closes the window, 1 grows it by 50 pixels each way and 2 shrinks it by as much;
    // other values do nothing.
    void layoutChanged(int& command, zorvogui::PlaneBase*) override {
        if (command == 0) {
            object_method(x, gensym("wclose"));
            return;
        }
        if (command != 1 && command != 2) return;
        const long step = command == 1 ? 50 : -50;
        // Width and height are clipped separately, so the proportions can change at a limit: a
        // width of 1580 grows to 1630 and is cut to 1600, while a height of 120 becomes 170.
        const long width = std::min(std::max(x->width + step, 100L), 1600L);
        const long height = std::min(std::max(x->height + step, 100L), 1600L);
        zorvomax_attr_setlong(&x->ob, gensym("width"), width);
        zorvomax_attr_setlong(&x->ob, gensym("height"), height);
    }

    void zoomChanged(zorvogui::PlaneBase*) override {
        // The message below reads x->zoom, so the record has to be brought up to date first.
        vorta_viewer_sync_display_flags(x);
        zorvomax_outlet_anything_va(x->mouseoutlet, gensym("zoom"), "f", 1, static_cast<double>(x->zoom));
        vorta_viewer_notify(x);
        vorta_viewer_request_box_redraw(x);
    }

    void sourceAreasChanged(int source, const std::vector<int16_t>& areas, zorvogui::PlaneBase*) override {
        areasMessage(x->sourceoutlet, "source", source + 1, areas);
    }
    void speakerAreasChanged(int speaker, const std::vector<int16_t>& areas, zorvogui::PlaneBase*) override {
        areasMessage(x->speakersoutlet, "speakers", speaker + 1, areas);
    }
    void listenerAreasChanged(const std::vector<int16_t>& areas, zorvogui::PlaneBase*) override {
        areasMessage(x->listeneroutlet, "listener", 0, areas);
    }

private:
    // The format's symbol and the point's values; the number of atoms written.
    long formatPoint(const zorvodsp::Point3& p, t_atom* atoms) const {
        long code = x->formatcode;
        // A format that cannot be written is replaced by aed for this message only; formatcode
        // itself is left alone.
        if (!vorta_coordinate_type_is_writable(code)) code = kVortaAed;
        atom_setsym(&atoms[0], vorta_coordinate_type_symbol(code));
        const long count = vorta_coordinate_value_count(code);
        vorta_point_to_atoms(p, code, count, &atoms[1]);
        // One atom for the symbol plus the values. Callers leave room for four, so a format may
        // have three values at most.
        return 1 + count;
    }

    void sourceValue(int source, float value, t_atom* buffer, const char* word) {
        if (source < 0 || source >= x->numsources) return;
        // The value is kept as an atom, not as a float, in the entry of its source.
        atom_setfloat(&buffer[source], value);
        zorvomax_outlet_anything_va(x->sourcepropertiesoutlet, gensym("source"), "lsf", 3, static_cast<long>(source + 1),
                                    gensym(word), static_cast<double>(value));
        vorta_viewer_notify(x);
        vorta_viewer_request_box_redraw(x);
    }

    void listenerAngle(const char* word, float degrees) {
        zorvomax_outlet_anything_va(x->listeneroutlet, gensym("listener"), "sf", 2, gensym(word),
                                    static_cast<double>(degrees));
        vorta_viewer_notify(x);
    }

    // index 0: no index (the listener).
    void areasMessage(void* outlet, const char* selector, long index, const std::vector<int16_t>& areas) {
        if (x->numareas <= 0) return;
        // Two more than the flags: one for the number and one for the word areas. The listener has
        // no number and uses only the second.
        zorvomax::AtomList list(x->numareas + 2);
        if (index > 0) list.AppendLong(index);
        list.AppendSymbol(gensym("areas"));
        // The message carries numareas flags whatever the vector's length: with numareas 3 and a
        // vector holding a single 1, it ends in 1 0 0.
        for (long a = 0; a < x->numareas; ++a)
            list.AppendLong(a < static_cast<long>(areas.size()) ? areas[static_cast<size_t>(a)] : 0);
        list.Outlet(outlet, gensym(selector), 1);
        vorta_viewer_notify(x);
    }

    Record* x;
};

}  // namespace legacy
