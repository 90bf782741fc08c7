#pragma once
// The bridge from the reverb editor to the control object: every change the editor announces,
// whether the user made it or a setter did, is read back from the editor, stored in the object
// record (where the attributes read it), sent out of the parameter outlet as the message that
// zorvoverb~ understands, and the box is told. Max's main thread (JUCE's message thread) only.
// The editor type is a parameter so that the bridge does not depend on how the editor is built.

#include "ZorvoVerbControl.h"
#include "editor/ZorvoVerbComponent.h"
#include "geometry/ZorvoDspPoint3.h"
#include "math/ZorvoDspExceptions.h"

#include <vector>

namespace legacy {

template <typename Editor>
class MaxZorvoVerbListener final : public zorvogui::ZorvoVerbComponentListener {
public:
    MaxZorvoVerbListener(zorvoverb_control_t* object, Editor& editor) : x(object), e(editor) {}

    void ZorvoVerbSourcePositionChanged(int source) override {
        if (source < 0 || source >= x->viewer.numsources) return;
        zorvodsp::Point3 p;
        e.GetSourcePosition(source, p);
        zorvoverb_control_output_source(x, source, p);
    }

    void ZorvoVerbSpeakersPositionsChanged() override {
        if (x->viewer.numspeakers < 1) return;
        std::vector<zorvodsp::Point3> points;
        try {
            e.GetSpeakerPositions(points);
        } catch (const zorvodsp::Exception& error) {
            object_error(&x->viewer.ob, "exception : %s", error.what());
            error.MarkReported();
            return;
        }
        zorvoverb_control_output_speakers(x, points);
    }

    void ZorvoVerbReverbChanged(int parameter) override {
        zorvoverb_control_output_reverb(x, parameter, readReverb(parameter));
    }

    void ZorvoVerbFilterChanged(int filter) override {
        zorvodsp::HLShelfParameters p;
        switch (filter) {
        case 0: e.GetDirectFilter(p); break;
        case 1: e.GetRoomFilter(p); break;
        case 2: e.GetEarlyFilter(p); break;
        case 3: e.GetClusterFilter(p); break;
        default: break;
        }
        zorvoverb_control_output_filter(x, filter, p);
    }

    void ZorvoVerbDisplayChanged() override { zorvoverb_control_output_display(x); }

    // The close shortcut acts as the "wclose" message.
    void ZorvoVerbCloseRequested() override { object_method(&x->viewer.ob, gensym("wclose")); }

private:
    // The editor's value of a reverberation parameter (a toggle reads 1 or 0); 0 outside 0..19.
    float readReverb(int parameter) const {
        switch (parameter) {
        case 0: return e.GetGain();
        case 1: return e.GetTr0();
        case 2: return e.GetTrl();
        case 3: return e.GetTrm();
        case 4: return e.GetTrh();
        case 5: return e.GetFl();
        case 6: return e.GetFh();
        case 7: return e.GetEarlyMin();
        case 8: return e.GetEarlyMax();
        case 9: return e.GetEarlyDistr();
        case 10: return e.GetEarlyShape();
        case 11: return e.GetEarlyWidth();
        case 12: return e.GetClusterMin();
        case 13: return e.GetClusterMax();
        case 14: return e.GetClusterDistr();
        case 15: return e.GetReverbStart();
        case 16: return e.GetModalDensity();
        case 17: return e.GetAirAbsorption() ? 1.0f : 0.0f;
        case 18: return e.GetInfinite() ? 1.0f : 0.0f;
        case 19: return e.GetAirFrequency();
        default: return 0.0f;
        }
    }

    zorvoverb_control_t* x;  // not owned
    Editor& e;
};

}  // namespace legacy
