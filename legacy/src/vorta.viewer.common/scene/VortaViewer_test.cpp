// The viewers' scene record and its shared code, driven as the externals drive it: a record in a
// Max object with a two-plane view, updated by setters, messages and snapshot messages, with the
// console and the snapshot outlet captured and the plane's reports recorded.
#include "VortaViewer.h"

#include "plane/ZorvoGuiPlaneMultiView.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <maxsdk_host.h>

#include <cmath>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace legacy {
namespace {

using zorvogui::PlaneBase;

// Turns plane callbacks into short strings that tests compare as a list, in the order they arrive.
// Source indexes are the plane's own, counted from 0, so a message for source 2 shows up as source
// 1.
class SceneRecorder : public zorvogui::PlaneListener {
public:
    std::vector<std::string> events;
    void sourcePositionChanged(int source, const zorvodsp::Point3&, PlaneBase*) override {
        events.push_back("position " + std::to_string(source));
    }
    void speakersPositionsChanged(const std::vector<zorvodsp::Point3>& p, PlaneBase*) override {
        events.push_back("speakers " + std::to_string(p.size()));
    }
    // Degrees are rounded to a whole number, so a float error from wrapping, such as -169.99998,
    // still reads as -170 in the string.
    void sourceYawChanged(int source, float degrees, PlaneBase*) override {
        events.push_back("yaw " + std::to_string(source) + " " + std::to_string(int(std::lround(degrees))));
    }
    // Zoom is left out of the record, so a check that no event came says nothing about zooming.
    void zoomChanged(PlaneBase*) override {}
};

class SceneTest : public ::testing::Test {
protected:
    // The JUCE runtime must exist before a view is built, and the Max class before a record is
    // allocated. Both are made once and shared by the tests of the suite.
    static void SetUpTestSuite() {
        runtime = new juce::ScopedJuceInitialiser_GUI();
        sceneClass = class_new("vorta.scene", nullptr, nullptr, sizeof(vorta_viewer_t), nullptr, 0);
    }
    static void TearDownTestSuite() {
        delete runtime;
        runtime = nullptr;
    }
    // The sink goes in before the record is built, so whatever construction prints is caught too
    // and then thrown away at the end of make().
    void SetUp() override {
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        });
        make(3, 2);
    }
    // The record goes first, while the sink can still take its lines. The sink holds a pointer to
    // this fixture, so it must be removed before the fixture dies.
    void TearDown() override { destroy(); maxsdk::host::setLineSink(nullptr); }

    // Builds the record by hand in the order the shared code needs: buffers, counts, default
    // values, then the plane and the repaint qelem, and last vorta_viewer_init, which works on all
    // of these.
    void make(long sources, long speakers) {
        x = static_cast<vorta_viewer_t*>(object_alloc(sceneClass));
        vorta_viewer_alloc_buffers(x);
        x->snapshotsoutlet = outlet_new(x, nullptr);
        x->numsources = sources;
        x->numspeakers = speakers;
        vorta_viewer_update_counts(x);
        x->display = 1;
        x->format = gensym("aed");
        x->formatcode = 6;
        x->formatsize = 3;
        // Filled up to the maximum and not just to the current count, so slots past the count hold
        // known values. A test that shrinks the count relies on this when it reads a dropped slot.
        for (long i = 0; i < kVortaViewerMaxSources; ++i) {
            atom_setfloat(&x->yaw[i], 0.0f);
            atom_setfloat(&x->aperture[i], 80.0f);
            atom_setfloat(&x->radius[i], 1.0f);
        }
        view = std::make_unique<zorvogui::PlaneMultiView>(int(sources), int(speakers));
        view->setSize(400, 400);
        view->addListener(&recorder);
        x->plane = view.get();
        x->repaintqelem = qelem_new(x, reinterpret_cast<method>(&SceneTest::repaintTask));
        vorta_viewer_init(x);
        // Runs what init left on the main thread's queue before the counters and captures are
        // emptied, so each test starts with no repaint, event or line of its setup.
        maxsdk::host::serviceMainThread();
        repaints = 0;
        recorder.events.clear();
        take();
    }
    // The null check lets a test destroy and remake the record before TearDown calls this again.
    // The record points at the view without owning it, so the view is released after the record,
    // and the listener is removed while the view still exists. The last service call empties the
    // shared queue for the next test.
    void destroy() {
        if (x == nullptr) return;
        qelem_free(x->repaintqelem);
        view->removeListener(&recorder);
        vorta_viewer_free_buffers(x);
        object_free(x);
        view.reset();
        x = nullptr;
        maxsdk::host::serviceMainThread();
    }
    static void repaintTask(vorta_viewer_t*) { ++repaints; }

    // Returns the captured lines and forgets them, so each call shows just what was printed since
    // the previous one. An empty result is how tests assert silence.
    std::string take() {
        std::lock_guard<std::mutex> lock(mutex);
        std::string text;
        for (const std::string& line : lines) text += line + "\n";
        lines.clear();
        return text;
    }
    // The spelling decides the atom's type, and tests depend on it: 0 is a long and "0." a float,
    // which some setters treat differently.
    std::vector<t_atom> atoms(const char* text) {
        std::vector<t_atom> result;
        std::string error;
        maxsdk::host::parseText(text, result, error);
        return result;
    }
    // Calls the handler directly and hands back its verdict. The selector matters: "source"
    // reports the change to listeners, "false" makes it silently.
    bool source(const char* text, const char* selector = "source") {
        std::vector<t_atom> a = atoms(text);
        return vorta_viewer_source(x, gensym(selector), long(a.size()), a.data());
    }
    // Finds the setter by attribute name. The assertion leaves this helper before a null setter
    // could be called, but the calling test carries on after the failure.
    void set(const char* attribute, const char* text) {
        std::vector<t_atom> a = atoms(text);
        vorta_viewer_setter setter = vorta_viewer_common_setter(attribute);
        ASSERT_NE(setter, nullptr) << attribute;
        setter(x, nullptr, long(a.size()), a.data());
    }
    template <typename Handler>
    void send(Handler handler, const char* selector, const char* text) {
        std::vector<t_atom> a = atoms(text);
        handler(x, gensym(selector), long(a.size()), a.data());
    }
    // The attribute made here serves to carry a name, by which the shared code picks the buffer.
    // The getter allocates argv and the caller frees it; it stays null when there is nothing to
    // return, which reads as an empty string.
    std::string getter(const char* attribute) {
        t_object* attr = static_cast<t_object*>(attr_offset_new(attribute, gensym("float32"), 0, nullptr, nullptr, 0));
        long argc = 0;
        t_atom* argv = nullptr;
        vorta_viewer_get_buffered_attribute(x, attr, &argc, &argv);
        std::string text = maxsdk::host::formatAtoms(argc, argv);
        if (argv != nullptr) sysmem_freeptr(argv);
        object_free(attr);
        return text;
    }
    // Reads the angle from the first plane, not from the record, so a test can tell a stored value
    // from one that has reached the view.
    float planeYaw(int i) { return view->GetPlaneA().GetSourceYawDegrees(i); }

    static juce::ScopedJuceInitialiser_GUI* runtime;
    static t_class* sceneClass;
    // Static because the qelem calls a plain function that has no fixture to count in; make()
    // resets it for each test.
    static int repaints;
    // Guards lines, which the console sink fills and take() empties.
    std::mutex mutex;
    std::vector<std::string> lines;
    vorta_viewer_t* x = nullptr;
    std::unique_ptr<zorvogui::PlaneMultiView> view;
    SceneRecorder recorder;
};

juce::ScopedJuceInitialiser_GUI* SceneTest::runtime = nullptr;
t_class* SceneTest::sceneClass = nullptr;
int SceneTest::repaints = 0;

TEST_F(SceneTest, InitialStateAndBufferedAttributes) {
    // Replaces the default three sources by four, which puts them a quarter turn apart, exactly on
    // the axes.
    destroy();
    make(4, 2);
    const float expected[4][2] = {{0, 1}, {1, 0}, {0, -1}, {-1, 0}};  // azimuths 0 90 180 270 on the unit circle
    for (int i = 0; i < 4; ++i) {
        // Three floats per source in one flat array. Azimuth 0 lies on +y and grows towards +x, so
        // x is the sine and y the cosine: 90 degrees gives (1, 0).
        EXPECT_NEAR(x->sourcespositions[3 * i], expected[i][0], 1e-6) << i;
        EXPECT_NEAR(x->sourcespositions[3 * i + 1], expected[i][1], 1e-6) << i;
        EXPECT_EQ(std::string(x->name[i]->s_name), std::to_string(i + 1));
        EXPECT_NEAR(view->GetPlaneA().GetSource(i).x, expected[i][0], 1e-6);
    }
    // Four numbers per source, joined in one list. Floats are widened to double before printing,
    // hence the long decimals.
    EXPECT_EQ(getter("sourcecolor"), "0.4901960790157318 1. 0. 1. 0.4901960790157318 1. 0. 1. 0.4901960790157318 1. 0. 1. 0.4901960790157318 1. 0. 1.");
    EXPECT_EQ(getter("sourceslevels"), "-60. -60. -60. -60.");
    EXPECT_EQ(getter("speakerslevels"), "-60. -60.");
    EXPECT_EQ(getter("aperture"), "80. 80. 80. 80.");
    EXPECT_EQ(getter("bogus"), "");
    EXPECT_EQ(take(), "error vorta.scene: unknown attribute bogus\n");
    // With no source a known attribute gives an empty list and no message, unlike the unknown name
    // above, which is an error.
    x->numsources = 0;
    vorta_viewer_update_counts(x);
    EXPECT_EQ(getter("radius"), "");
    EXPECT_EQ(getter("sourcecolor"), "");
    EXPECT_EQ(take(), "");
}

// Covers the three routes of an update: queued when defer is on, applied within the call when it
// is off, and applied within the call whatever defer says when display is off.
TEST_F(SceneTest, DisplayAndDeferDecideWhereUpdatesRun) {
    x->defer = 1;
    vorta_viewer_set_source_yaw(x, 1, 30.0f, true);
    EXPECT_EQ(planeYaw(1), 0.0f);  // nothing reaches the plane before the main thread's queue runs
    EXPECT_EQ(repaints, 0);
    maxsdk::host::serviceMainThread();
    EXPECT_NEAR(planeYaw(1), 30.0f, 1e-4);
    EXPECT_EQ(repaints, 0);
    // Without defer the plane changes inside the call and just the repaint waits. A qelem set
    // twice before it runs fires once, so two updates cost one repaint.
    x->defer = 0;
    vorta_viewer_set_source_yaw(x, 1, 40.0f, true);
    vorta_viewer_set_source_yaw(x, 2, 50.0f, true);
    EXPECT_NEAR(planeYaw(1), 40.0f, 1e-4);  // at once
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(repaints, 1);  // one repaint for both
    x->defer = 1;
    // Defer is still on, yet the value arrives with no service call: display off takes precedence.
    x->display = 0;
    vorta_viewer_set_source_yaw(x, 1, 60.0f, true);
    EXPECT_NEAR(planeYaw(1), 60.0f, 1e-4);
}

TEST_F(SceneTest, AppliersWrapClampAndDropStaleIndexes) {
    // Yaw is kept in [-180, 180): 190 - 360 = -170, -190 + 360 = 170, 720 falls to 0, and 180
    // itself becomes -180 because the upper end is excluded.
    struct Case {
        float yaw, storedYaw;
    } const yaws[] = {{190, -170}, {-180, -180}, {180, -180}, {-190, 170}, {720, 0}};
    for (const Case& c : yaws) {
        vorta_viewer_set_source_yaw(x, 0, c.yaw, false);
        EXPECT_FLOAT_EQ(float(atom_getfloat(&x->yaw[0])), c.storedYaw) << c.yaw;
        EXPECT_NEAR(planeYaw(0), c.storedYaw, 1e-3) << c.yaw;
    }
    // Aperture is held to 10..180 and radius to 0.2..30. The third source is left alone and keeps
    // 80 and 1, which shows that an update touches its own index.
    vorta_viewer_set_source_aperture(x, 0, 5, false);
    vorta_viewer_set_source_aperture(x, 1, 200, false);
    vorta_viewer_set_source_radius(x, 0, 0.1f, false);
    vorta_viewer_set_source_radius(x, 1, 40, false);
    EXPECT_EQ(getter("aperture"), "10. 180. 80.");
    EXPECT_EQ(getter("radius"), "0.20000000298023224 30. 1.");
    // Color parts are clamped to 0..1 one by one: 1.5 becomes 1, -0.2 becomes 0 and 0.5 passes.
    vorta_viewer_defer_source_values(x, 2, 1.5f, -0.2f, 0.5f, 1);
    EXPECT_EQ(getter("sourcecolor"), "0.4901960790157318 1. 0. 1. 0.4901960790157318 1. 0. 1. 1. 0. 0.5 1.");

    // A count that shrinks between the defer and the apply: the update is dropped.
    x->defer = 1;
    // Index 2 is valid while there are three sources and stale once there are two, so the index
    // has to be checked again when the update runs. The slot still exists in the buffer, and its
    // old value proves the drop.
    vorta_viewer_set_source_yaw(x, 2, 45.0f, false);
    vorta_viewer_set_source_position(x, 2, zorvodsp::Point3::Cartesian(5, 5, 5), false);
    x->numsources = 2;
    vorta_viewer_update_counts(x);
    maxsdk::host::serviceMainThread();
    EXPECT_FLOAT_EQ(float(atom_getfloat(&x->yaw[2])), 0.0f);
    EXPECT_NE(x->sourcespositions[6], 5.0f);
    // The count travels with the queued positions and is compared when they are applied. This push
    // asks for a report, while the earlier calls here were silent, so an empty event list means
    // the push was dropped.
    vorta_viewer_push_speakers_positions(x, true);  // 2 loudspeakers queued ...
    x->numspeakers = 1;  // ... applied to 1: stale
    maxsdk::host::serviceMainThread();
    EXPECT_TRUE(recorder.events.empty());
    // With no loudspeaker nothing is queued at all, which is why the queue itself is checked and
    // not its effect.
    x->numspeakers = 0;
    vorta_viewer_push_speakers_positions(x, true);
    EXPECT_FALSE(maxsdk::host::mainThreadWorkDue());
}

// Message indexes count from 1 and the record's from 0, so "2 yaw 190" lands in yaw[1], already
// wrapped to -170.
TEST_F(SceneTest, SourceMessages) {
    EXPECT_TRUE(source("2 yaw 190"));
    EXPECT_FLOAT_EQ(float(atom_getfloat(&x->yaw[1])), -170.0f);
    ASSERT_EQ(recorder.events, std::vector<std::string>{"yaw 1 -170"});
    recorder.events.clear();
    EXPECT_TRUE(source("2 yaw 10", "false"));  // the silent form
    EXPECT_TRUE(recorder.events.empty());
    EXPECT_FALSE(source("4 yaw 0"));
    EXPECT_FALSE(source("yaw 1 0"));
    EXPECT_EQ(take(), "error vorta.scene: invalid source index 4\nerror vorta.scene: a source index and a property or "
                      "coordinate type are expected\n");
    // Numbers are accepted as names: an int becomes its digits and a float loses its fraction, so
    // 1.5 is stored as "1".
    EXPECT_TRUE(source("1 name 12"));
    EXPECT_STREQ(x->name[0]->s_name, "12");
    EXPECT_TRUE(source("1 name 1.5"));
    EXPECT_STREQ(x->name[0]->s_name, "1");
    EXPECT_TRUE(source("1 name front"));
    EXPECT_STREQ(view->GetPlaneA().GetSource(0).name.c_str(), "front");
    EXPECT_TRUE(source("1 visible 0"));
    EXPECT_FALSE(view->GetPlaneA().GetSource(0).visible);
    EXPECT_TRUE(source("1 xyz 1. 2. 0."));
    EXPECT_FLOAT_EQ(x->sourcespositions[0], 1.0f);
    EXPECT_FLOAT_EQ(view->GetPlaneB().GetSource(0).y, 2.0f);
    EXPECT_FALSE(source("1 color 1 0 0"));  // three numbers: refused, naming what color takes
    EXPECT_EQ(take(), "error vorta.scene: color takes four numbers\n");
    EXPECT_TRUE(source("1 color 1 0 0 1"));
    EXPECT_TRUE(source("3 orientationmode translation"));
    EXPECT_STREQ(x->orientationmode[2]->s_name, "translation");
    // 1e999 overflows to infinity when parsed. The message is refused before anything is stored,
    // so the third source's position, which starts at element 6, stays finite.
    EXPECT_FALSE(source("3 aed 1e999 0 1"));  // the coordinate reader refuses infinities
    EXPECT_TRUE(std::isfinite(x->sourcespositions[6]));
    EXPECT_EQ(take(), "error vorta.scene: error reading source coordinates: the azimuth inf is out of range\n");
}

TEST_F(SceneTest, SpeakerListenerAndDeferredMessages) {
    send(vorta_viewer_speaker, "speaker", "1 visible 0");
    EXPECT_FALSE(view->GetPlaneA().GetSpeaker(0).visible);
    send(vorta_viewer_speaker, "speaker", "1 name front");
    EXPECT_STREQ(view->GetPlaneA().GetSpeaker(0).name.c_str(), "front");
    // The arguments are x then y, the reverse of the usual order, because azimuth starts at +y.
    // Element 3 is the x of the second loudspeaker.
    const float before = std::atan2(x->speakerspositions[3], x->speakerspositions[4]);
    send(vorta_viewer_speaker, "speaker", "2 azim++ 10");
    const float after = std::atan2(x->speakerspositions[3], x->speakerspositions[4]);
    // The remainder removes a full turn when the step crosses the ±180 seam: from 175 to -175 the
    // raw difference is -350, which becomes 10.
    EXPECT_NEAR(std::remainder((after - before) * 180.0f / float(M_PI), 360.0f), 10.0f, 1e-3);
    send(vorta_viewer_speaker, "speaker", "3 visible 0");
    send(vorta_viewer_listener, "listener", "rpy 5 10 20");
    EXPECT_EQ(x->listenerroll, 5.0f);
    EXPECT_EQ(x->listenerpitch, 10.0f);
    EXPECT_EQ(x->listeneryaw, 20.0f);
    send(vorta_viewer_listener, "listener", "xyz 1 2 0");
    EXPECT_EQ(x->listenerposition[1], 2.0f);
    // One angle instead of three: refused as soon as it is sent, since its error is read below
    // before the queue has run.
    send(vorta_viewer_rotate, "rotate", "1 90");
    EXPECT_EQ(take(), "error vorta.scene: invalid message : speaker 3 visible 0 (invalid speaker index 3)\n"
                      "error vorta.scene: invalid rotate message 1 90 (a source index (0 for every source) and three angles "
                      "in degrees expected)\n");

    // Saved before the rotation is sent, as the record will hold the turned position afterwards.
    const float x0 = x->sourcespositions[0], y0 = x->sourcespositions[1];
    send(vorta_viewer_rotate, "rotate", "0 90 0 0");
    // No area or anchor has been created yet, so both indexes are invalid. That is found out when
    // the queue runs, not when the message is sent.
    send(vorta_viewer_areas, "areas", "1 clear");
    send(vorta_viewer_anchor, "anchor", "2 name hall");
    EXPECT_EQ(take(), "");  // all of them wait for the main thread
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(take(), "error vorta.scene: invalid areas index 1\nerror vorta.scene: invalid anchor index 2\n");
    // The first source starts at (0, 1), so one quarter turn gives (-1, 0). Turning it once per
    // plane would give (0, -1), which both planes' checks would catch.
    EXPECT_NEAR(view->GetPlaneA().GetSource(0).x, -y0, 1e-4);  // a quarter turn, once in both planes
    EXPECT_NEAR(view->GetPlaneA().GetSource(0).y, x0, 1e-4);
    EXPECT_NEAR(view->GetPlaneB().GetSource(0).x, -y0, 1e-4);
    set("numareas", "2");
    // Six numbers make three x y pairs, hence three vertices. Both "area" and "areas" go through
    // the same handler.
    send(vorta_viewer_areas, "area", "2 xy 0 0 1 0 1 1");
    // Index 2 exists by now, so here it is the word that is refused.
    send(vorta_viewer_areas, "areas", "2 bogus");
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(view->GetPlaneA().GetArea(1).vertices.size(), 3u);
    EXPECT_NE(take().find("invalid message : areas"), std::string::npos);
}

TEST_F(SceneTest, AttributeSetters) {
    set("showsources", "2");
    // Any nonzero long counts as on and is stored as 1.
    EXPECT_EQ(x->showsources, 1);
    set("showsources", "0.");  // longs only
    EXPECT_EQ(x->showsources, 1);
    set("backgroundimageangle", "90");
    EXPECT_EQ(x->backgroundimageangle, 90.0f);
    set("backgroundimage", "\"\"");
    EXPECT_STREQ(x->backgroundimage->s_name, "none");
    set("backgroundimage", "/no/such/picture.png");
    EXPECT_EQ(take(), "error vorta.scene: Couldnt locate file :  /no/such/picture.png\n");
    set("yaw", "10 20");  // fewer atoms than sources: nothing
    // A short list is ignored whole: the two values given are not applied to the first two
    // sources. No error is printed either, as the silence checked at the end of the test confirms.
    EXPECT_EQ(getter("yaw"), "0. 0. 0.");
    set("yaw", "190 -190 30");
    EXPECT_EQ(getter("yaw"), "-170. 170. 30.");
    set("sourcespositions", "1 2 3 4");
    // Positions, unlike yaw, accept a partial list, here one full source and the x of the second.
    // The numbers are taken as x y z although the record's format is aed.
    EXPECT_EQ(x->sourcespositions[3], 4.0f);
    EXPECT_FLOAT_EQ(view->GetPlaneA().GetSource(1).x, 4.0f);
    maxsdk::host::serviceMainThread();  // the repaint of the positions
    repaints = 0;
    set("speakerslevels", "-10 -20");
    // The levels are stored even while the meters are hidden; it is just the drawing that is
    // skipped.
    EXPECT_EQ(getter("speakerslevels"), "-10. -20.");
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(repaints, 0);  // meters hidden: no repaint
    set("showspeakerslevels", "1");
    set("speakerslevels", "-5 -5");
    maxsdk::host::serviceMainThread();
    // Showing the meters and setting the levels fall in the same pass of the queue, so the count
    // is one however many of them asked.
    EXPECT_EQ(repaints, 1);
    set("format", "xyz");
    EXPECT_STREQ(x->format->s_name, "xyz");
    set("viewpoint", "front");
    view->GetPlaneA().SetTopView(true);
    // The view was switched to the top behind the record's back. The sync copies from the plane to
    // the record, replacing "front".
    vorta_viewer_sync_display_flags(x);
    EXPECT_STREQ(x->viewpoint->s_name, "top");
    set("listeneryaw", "45");
    EXPECT_EQ(x->listeneryaw, 45.0f);
    EXPECT_EQ(take(), "");
}

TEST_F(SceneTest, SnapshotMessages) {
    namespace fs = std::filesystem;
    // The process id keeps test processes running at the same time out of each other's folder.
    const fs::path folder = fs::temp_directory_path() / ("vorta_scene_" + std::to_string(getpid()));
    fs::create_directories(folder);
    // An int is a valid snapshot name but is kept as a symbol, which is why the outlet prints it
    // in quotes. A float is refused.
    send(vorta_viewer_store, "store", "3");
    send(vorta_viewer_store, "store", "2.5");
    send(vorta_viewer_xsnapshot, "xsnapshot", "a b");
    maxsdk::host::serviceMainThread();
    // Storing sends the whole list again, a clear followed by an append per name, and the messages
    // run in the order they were sent.
    EXPECT_EQ(take(),
              "outlet 0: clear\noutlet 0: append \"3\"\n"
              "error vorta.scene: invalid message : store 2.5 (a snapshot name, a word or an int, expected)\n"
              "error vorta.scene: invalid message : xsnapshot a b (two snapshot names and a number from 0 (the first) "
              "to 1 (the second) expected)\n");
    // The move has to come before the store, so that snapshot b holds the first source at (2, 0,
    // 0) while 3 keeps its starting place.
    send(vorta_viewer_source_message, "source", "1 xyz 2. 0. 0.");
    send(vorta_viewer_store, "store", "b");
    send(vorta_viewer_xsnapshot, "xsnapshot", "3 b 0.5");
    maxsdk::host::serviceMainThread();
    EXPECT_NEAR(view->GetPlaneA().GetSource(0).x, 1.0f, 1e-5);  // halfway between (0 1 0) and (2 0 0)
    EXPECT_NEAR(view->GetPlaneA().GetSource(0).y, 0.5f, 1e-5);
    const std::string file = (folder / "snapshots.xml").string();
    send(vorta_viewer_writesnapshot, "writesnapshot", file.c_str());
    // Emptying the store makes the second write fail. The file from the first write survives that,
    // as the read that follows brings back both snapshots.
    send(vorta_viewer_clearsnapshot, "clearsnapshot", "");
    send(vorta_viewer_writesnapshot, "writesnapshot", file.c_str());
    send(vorta_viewer_readsnapshot, "readsnapshot", file.c_str());
    send(vorta_viewer_readsnapshot, "readsnapshot", (folder / "missing.xml").string().c_str());
    send(vorta_viewer_writesnapshot, "writesnapshot", "none");
    send(vorta_viewer_readsnapshot, "readsnapshot", "1 2");
    maxsdk::host::serviceMainThread();
    const std::string out = take();
    EXPECT_NE(out.find("post vorta.scene: file " + file + " properly written\n"), std::string::npos) << out;
    // Nothing to write and a missing file are the user's faults: errors naming the file and why.
    EXPECT_NE(out.find("outlet 0: clear\nerror vorta.scene: error writing file " + file + ": no snapshot stored\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("error vorta.scene: error loading file " + (folder / "missing.xml").string() + ": cannot find file "),
              std::string::npos)
        << out;
    // The "bug" level must not appear for any of the bad file names and arguments sent above.
    EXPECT_EQ(out.find("bug vorta.scene"), std::string::npos) << out;
    // A successful load posts its line first, then publishes the restored names in the order they
    // were stored.
    EXPECT_NE(out.find("post vorta.scene: file " + file + " properly loaded\noutlet 0: clear\noutlet 0: append \"3\"\n"
                       "outlet 0: append b\n"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("invalid message : readsnapshot 1 2"), std::string::npos) << out;
    fs::remove_all(folder);
}

}  // namespace
}  // namespace legacy
