// A component embedded in a box: the host's modifier bits, mouse events delivered to the child
// under the point (exit and move between children, nothing for a leave without a move), the fit
// one pixel inside the box with and without the square flag, and the picture painted in a view.
#include "ZorvoMaxJbox.h"

#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>
#include <maxsdk_host.h>

#include <memory>
#include <string>
#include <vector>

namespace legacy {
namespace {

struct JboxRecorder : juce::Component {
    explicit JboxRecorder(std::vector<std::string>& log, const char* name) : events(log), tag(name) {}
    void paint(juce::Graphics& g) override { g.fillAll(juce::Colour(0xff2050c0)); }
    void mouseDown(const juce::MouseEvent& e) override { note("down", e); }
    void mouseDrag(const juce::MouseEvent& e) override {
        note("drag", e);
        events.back() += " from " + std::to_string(int(e.mouseDownPosition.x));
    }
    void mouseUp(const juce::MouseEvent& e) override { note("up", e); }
    void mouseMove(const juce::MouseEvent& e) override { note("move", e); }
    void mouseExit(const juce::MouseEvent& e) override { note("exit", e); }
    void mouseEnter(const juce::MouseEvent& e) override { note("enter", e); }
    void note(const char* what, const juce::MouseEvent& e) {
        events.push_back(std::string(tag) + " " + what + " " + std::to_string(int(e.position.x)) + " " +
                         std::to_string(int(e.position.y)) + " mods " + std::to_string(e.mods.getRawFlags()));
    }
    std::vector<std::string>& events;
    const char* tag;
};

class JboxTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        runtime = new juce::ScopedJuceInitialiser_GUI();
        boxClass = class_new("jbox.test", nullptr, nullptr, sizeof(zorvomax_jbox_object), nullptr, A_GIMME, 0);
        jbox_initclass(boxClass, 0x80000);
        zorvomax_jbox_addmethods(boxClass);
    }
    static void TearDownTestSuite() {
        delete runtime;
        runtime = nullptr;
    }
    void SetUp() override {
        box = static_cast<t_object*>(object_alloc(boxClass));
        jbox_new(&reinterpret_cast<zorvomax_jbox_object*>(box)->box, 0x14D, 0, nullptr);
        reinterpret_cast<zorvomax_jbox_object*>(box)->box.b_patching_rect = t_rect{10, 20, 256, 128};
        parent.setSize(100, 100);
        left.setBounds(0, 0, 50, 100);
        right.setBounds(50, 0, 50, 100);
        parent.addAndMakeVisible(left);
        parent.addAndMakeVisible(right);
        ASSERT_TRUE(zorvomax_jbox_setup(box, &parent));
        view = maxsdk::host::newPatcherView(false, 400, 300);
    }
    void TearDown() override {
        zorvomax_jbox_free(box);
        object_free(box);
        maxsdk::host::freePatcherView(view);
        maxsdk::host::serviceMainThread();
    }

    static juce::ScopedJuceInitialiser_GUI* runtime;
    static t_class* boxClass;
    std::vector<std::string> events;
    juce::Component parent;
    JboxRecorder left{events, "left"}, right{events, "right"};
    t_object* box = nullptr;
    t_object* view = nullptr;
};

juce::ScopedJuceInitialiser_GUI* JboxTest::runtime = nullptr;
t_class* JboxTest::boxClass = nullptr;

TEST(ZorvoMaxJbox, HostModifierBits) {
    using juce::ModifierKeys;
    struct Case {
        long host;
        int juce;
    } const cases[] = {{1, ModifierKeys::ctrlModifier},          {2, ModifierKeys::shiftModifier},
                       {4, ModifierKeys::ctrlModifier},          {8, ModifierKeys::altModifier},
                       {16, ModifierKeys::leftButtonModifier},   {32, ModifierKeys::rightButtonModifier},
                       {64, ModifierKeys::middleButtonModifier}, {128, ModifierKeys::rightButtonModifier},
                       {256 | 512, 0},                           {1 | 4 | 2, ModifierKeys::ctrlModifier | ModifierKeys::shiftModifier}};
    for (const Case& c : cases) EXPECT_EQ(zorvomax_jbox_convert_modifiers(c.host), c.juce) << c.host;
}

TEST_F(JboxTest, MouseEventsReachTheChildUnderThePoint) {
    zorvomax_jbox_mouseleave(box, view, t_pt{10, 10}, 0);  // no move before: nothing
    EXPECT_TRUE(events.empty());
    zorvomax_jbox_mousemove(box, view, t_pt{10, 10}, 0);
    zorvomax_jbox_mousemove(box, view, t_pt{70, 10}, 2);  // into the other child: exit, then move
    zorvomax_jbox_mousedown(box, view, t_pt{60, 30}, 16);
    zorvomax_jbox_mousedrag(box, view, t_pt{75, 40}, 16);
    zorvomax_jbox_mouseup(box, view, t_pt{80, 40}, 0);
    zorvomax_jbox_mouseleave(box, view, t_pt{80, 40}, 0);
    zorvomax_jbox_mousemove(box, view, t_pt{500, 500}, 0);  // outside: no event
    const std::vector<std::string> expected{
        "left move 10 10 mods 0",       "left exit 20 10 mods 1",     "right move 20 10 mods 1",
        "right down 10 30 mods 16",     "right drag 25 40 mods 16 from 10", "right up 30 40 mods 0",
        "right exit 30 40 mods 0"};
    EXPECT_EQ(events, expected);
}

TEST_F(JboxTest, FitPaintAndTinyBoxes) {
    maxsdk::host::paintBox(box, view);  // first paint: square, one pixel inside the box
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(11, 21, 126, 126));
    zorvomax_jbox_set_square(box, false);
    t_atom rect[4];
    for (int i = 0; i < 4; ++i) atom_setfloat(&rect[i], std::vector<double>{10, 20, 256, 128}[size_t(i)]);
    object_attr_setvalueof(box, gensym("patching_rect"), 4, rect);  // an unlocked view: fitted at once
    EXPECT_EQ(parent.getBounds(), juce::Rectangle<int>(11, 21, 254, 126));
    maxsdk::host::paintBox(box, view);
    std::vector<std::uint32_t> pixels;
    int w = 0, h = 0;
    ASSERT_TRUE(maxsdk::host::patcherViewPixels(view, t_rect{10, 20, 256, 128}, pixels, w, h));
    ASSERT_EQ(w, 256);
    EXPECT_EQ(pixels[0], 0xffffffffu);                      // the frame pixel stays the view's
    EXPECT_EQ(pixels[size_t(1 * 256 + 1)], 0xff2050c0u);    // the left child's colour, one pixel in
    EXPECT_EQ(pixels[size_t(120 * 256 + 200)], 0xffffffffu);  // beyond the children: transparent

    // A box under 3 pixels gives the component no area: nothing more is rendered or drawn.
    maxsdk::host::freePatcherView(view);
    view = maxsdk::host::newPatcherView(true, 400, 300);
    reinterpret_cast<zorvomax_jbox_object*>(box)->box.b_patching_rect = t_rect{0, 0, 2, 2};
    zorvomax_jbox_free(box);  // a fresh embedding, with no picture yet
    ASSERT_TRUE(zorvomax_jbox_setup(box, &parent));
    maxsdk::host::paintBox(box, view);
    ASSERT_TRUE(maxsdk::host::patcherViewPixels(view, t_rect{0, 0, 2, 2}, pixels, w, h));
    EXPECT_EQ(pixels, std::vector<std::uint32_t>(4, 0xffffffffu));
}

}  // namespace
}  // namespace legacy
