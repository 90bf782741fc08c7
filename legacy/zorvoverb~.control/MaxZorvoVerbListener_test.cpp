// The editor bridge on a live zorvoverb~.control object: what each announcement stores in the
// record and sends out of the parameter outlet. A recorded editor stands in for the real one, so
// each row of the outgoing vocabulary is checked on its own.
#include "MaxZorvoVerbListener.h"
#include "ZorvoVerbControlObjectTest.h"

#include <memory>
#include <string>
#include <vector>

namespace legacy {
namespace {

// The getters the bridge reads, holding what a test puts there.
struct ListenerTestEditor {
    // Indexed by parameter number as the bridge counts it. Slots 17 and 18 are read by no getter,
    // because those two numbers are the toggles held in air and infinite; slot 19 is the air
    // frequency.
    float values[20] = {};
    bool air = true, infinite = false;
    // In the order of the filter numbers: 0 direct, 1 room, 2 early, 3 cluster.
    zorvodsp::HLShelfParameters filters[4];
    std::vector<zorvodsp::Point3> sources{zorvodsp::Point3(), zorvodsp::Point3()};
    std::vector<zorvodsp::Point3> speakers;

    float GetGain() const { return values[0]; }
    float GetTr0() const { return values[1]; }
    float GetTrl() const { return values[2]; }
    float GetTrm() const { return values[3]; }
    float GetTrh() const { return values[4]; }
    float GetFl() const { return values[5]; }
    float GetFh() const { return values[6]; }
    float GetEarlyMin() const { return values[7]; }
    float GetEarlyMax() const { return values[8]; }
    float GetEarlyDistr() const { return values[9]; }
    float GetEarlyShape() const { return values[10]; }
    float GetEarlyWidth() const { return values[11]; }
    float GetClusterMin() const { return values[12]; }
    float GetClusterMax() const { return values[13]; }
    float GetClusterDistr() const { return values[14]; }
    float GetReverbStart() const { return values[15]; }
    float GetModalDensity() const { return values[16]; }
    bool GetAirAbsorption() const { return air; }
    bool GetInfinite() const { return infinite; }
    float GetAirFrequency() const { return values[19]; }
    void GetDirectFilter(zorvodsp::HLShelfParameters& p) const { p = filters[0]; }
    void GetRoomFilter(zorvodsp::HLShelfParameters& p) const { p = filters[1]; }
    void GetEarlyFilter(zorvodsp::HLShelfParameters& p) const { p = filters[2]; }
    void GetClusterFilter(zorvodsp::HLShelfParameters& p) const { p = filters[3]; }
    // The index goes to the vector unchecked, so only 0 and 1 may reach this getter unless a test
    // adds sources.
    void GetSourcePosition(int i, zorvodsp::Point3& p) const { p = sources[static_cast<size_t>(i)]; }
    void GetSpeakerPositions(std::vector<zorvodsp::Point3>& out) const { out = speakers; }
};

class ControlListener : public ControlObjectTest {
protected:
    // The listener was built on the object, so it goes first, before the base class takes its own
    // state down.
    void TearDown() override {
        listener.reset();
        ControlObjectTest::TearDown();
    }
    // Hides the base create and adds the bridge. When no object came out of it, listener stays
    // null rather than being built on a null object.
    void create(const char* box) {
        ControlObjectTest::create(box);
        if (object == nullptr) return;
        listener = std::make_unique<MaxZorvoVerbListener<ListenerTestEditor>>(object, editor);
    }

    // Declared before listener, so it is constructed earlier and destroyed later than the bridge
    // that reads it.
    ListenerTestEditor editor;
    std::unique_ptr<MaxZorvoVerbListener<ListenerTestEditor>> listener;
};

TEST_F(ControlListener, EachReverbParameterLeavesWithItsKeywordAndIsStored) {
    create("@numsources 2 @numspeakers 2");
    // Multiples of 0.25 are exact in a float, so the stored values can be compared with plain
    // equality. All twenty differ, from 0.25 at index 0 to 5 at index 19, so a getter paired with
    // the wrong keyword shows up.
    for (int i = 0; i < 20; ++i) editor.values[i] = 0.25f * static_cast<float>(i + 1);
    editor.air = false, editor.infinite = true;
    for (int i = 0; i < 20; ++i) listener->ZorvoVerbReverbChanged(i);
    // The text also tells the types apart: a whole float prints with a dot ("1."), while the
    // toggles print as "0" and "1" and so must leave as longs. The 4.5 and 4.75 in slots 17 and 18
    // must not appear.
    EXPECT_EQ(take("outlet 0: "),
              (std::vector<std::string>{
                  "outlet 0: reverb gain 0.25", "outlet 0: reverb tr0 0.5", "outlet 0: reverb trl 0.75",
                  "outlet 0: reverb trm 1.", "outlet 0: reverb trh 1.25", "outlet 0: reverb fl 1.5",
                  "outlet 0: reverb fh 1.75", "outlet 0: early start 2.", "outlet 0: early end 2.25",
                  "outlet 0: early distr 2.5", "outlet 0: early shape 2.75", "outlet 0: early width 3.",
                  "outlet 0: cluster start 3.25", "outlet 0: cluster end 3.5", "outlet 0: cluster distr 3.75",
                  "outlet 0: reverb start 4.", "outlet 0: reverb modaldensity 4.25", "outlet 0: reverb air 0",
                  "outlet 0: reverb infinite 1", "outlet 0: reverb airfreq 5."}));
    // Position i is the field for parameter i. The list stops at 16, since 17 and 18 are stored in
    // long fields; these and parameter 19 are checked one by one.
    const float* const stored[] = {&object->gain, &object->tr0, &object->trl, &object->trm, &object->trh,
                                   &object->fl, &object->fh, &object->early_start, &object->early_end,
                                   &object->early_distr, &object->early_shape, &object->early_width,
                                   &object->cluster_start, &object->cluster_end, &object->cluster_distr,
                                   &object->reverb_start, &object->modaldensity};
    for (int i = 0; i < 17; ++i) EXPECT_EQ(*stored[i], editor.values[i]) << i;
    EXPECT_EQ(object->roomairrolloff, 5.0f);
    EXPECT_EQ(object->roomairabsorption, 0);
    EXPECT_EQ(object->infinite, 1);

    // An index outside the record is reported and sends nothing.
    listener->ZorvoVerbReverbChanged(20);
    const std::vector<std::string> out = take();
    EXPECT_TRUE(take("outlet 0: ").empty());
    // One line in all, the report, leaves no room for an outlet message. It is an ASSERT because
    // out[0] is read next.
    ASSERT_EQ(out.size(), 1u);
    EXPECT_NE(out[0].find("ZorvoVerbReverbChanged : unknown parameter"), std::string::npos) << out[0];
}

TEST_F(ControlListener, FiltersLeaveAsSixFloatsAndFillTheRecordAndTheWorkingCopy) {
    create("@numsources 1 @numspeakers 1");
    editor.filters[0].lowGain = -6.0f;
    // Gain, low, mid and high gains, then low and high frequencies. The six numbers all differ, so
    // two swapped fields would change the line sent.
    editor.filters[3] = {-3.0f, 1.0f, 2.0f, 3.0f, 100.0f, 5000.0f};
    listener->ZorvoVerbFilterChanged(0);
    listener->ZorvoVerbFilterChanged(3);
    listener->ZorvoVerbFilterChanged(4);  // no such filter: nothing leaves
    EXPECT_EQ(take("outlet 0: "), (std::vector<std::string>{"outlet 0: direct 0. -6. 0. 0. 250. 4000.",
                                                            "outlet 0: cluster -3. 1. 2. 3. 100. 5000."}));
    EXPECT_EQ(object->direct[1], -6.0f);
    EXPECT_EQ(object->cluster[5], 5000.0f);
    // The same 100 Hz is held twice: by name in the working copy and as cluster[4] in the record.
    EXPECT_EQ(object->workingfilters[3].lowFrequency, 100.0f);
    EXPECT_EQ(object->room[4], 250.0f);  // untouched

    // While the creation dictionary is applied the outlet does not exist yet: stored, not sent.
    void* const outlet = object->outlet;
    // The pointer is put back once both calls are done, so the object is torn down with the outlet
    // it was created with.
    object->outlet = nullptr;
    editor.filters[1].highGain = 4.0f;
    editor.infinite = true;
    listener->ZorvoVerbFilterChanged(1);
    listener->ZorvoVerbReverbChanged(18);
    object->outlet = outlet;
    // The high gain is the fourth of the six floats, hence index 3.
    EXPECT_EQ(object->room[3], 4.0f);
    EXPECT_EQ(object->infinite, 1);
    // Other lines may be printed here; the check fails only on one that begins with "outlet" or
    // contains "error". With position 0, rfind tests the beginning of the line alone.
    for (const std::string& line : take())
        EXPECT_TRUE(line.rfind("outlet", 0) != 0 && line.find("error") == std::string::npos) << line;
}

TEST_F(ControlListener, SourcesAndLoudspeakersLeaveInTheOutputFormat) {
    create("@numsources 2 @numspeakers 2");
    editor.sources[0] = zorvodsp::Point3::Cartesian(0.0f, 2.0f, 0.0f);  // on the y axis, 2 m away
    listener->ZorvoVerbSourcePositionChanged(0);
    // Index 0 leaves as source 1. The y axis is azimuth 0, so the point (0, 2, 0) becomes azimuth
    // 0, elevation 0, distance 2.
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: source 1 aed 0. 0. 2."});

    std::vector<t_atom> format;
    std::string error;
    ASSERT_TRUE(maxsdk::host::parseText("format xyz", format, error));
    maxsdk::host::sendAtoms(&object->viewer.ob, 0, format);
    // The main thread's queue is run before the next announcement so that the new format is in
    // force, and the take() after it drops whatever the change printed.
    maxsdk::host::serviceMainThread();
    take();
    editor.sources[1] = zorvodsp::Point3::Cartesian(1.0f, 2.0f, 0.0f);
    listener->ZorvoVerbSourcePositionChanged(1);
    listener->ZorvoVerbSourcePositionChanged(2);  // beyond the sources: ignored
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: source 2 xyz 1. 2. 0."});
    // Three floats for each source: index 1 starts at 1 * 3 = 3, so 3 is its x and 4 its y.
    EXPECT_EQ(object->viewer.sourcespositions[3], 1.0f);
    EXPECT_EQ(object->viewer.sourcespositions[4], 2.0f);

    editor.speakers = {zorvodsp::Point3::Cartesian(1.0f, 0.0f, 0.0f), zorvodsp::Point3::Cartesian(0.0f, -1.0f, 0.5f)};
    listener->ZorvoVerbSpeakersPositionsChanged();
    EXPECT_EQ(take("outlet 0: "), std::vector<std::string>{"outlet 0: speakers xyz 1. 0. 0. 0. -1. 0.5"});
    // The z of the second loudspeaker: 1 * 3 + 2 = 5.
    EXPECT_EQ(object->viewer.speakerspositions[5], 0.5f);
}

}  // namespace
}  // namespace legacy
