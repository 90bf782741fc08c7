// The editor object's "bang" reads the editor's widgets, which belong to the main thread: from
// another thread (Max's scheduler) it is deferred to the main thread with the same output; a
// failing pattr read is posted and hands no atom over.
#include "MaxWrapperGuiMethods.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

namespace
{

// Stands for the editor: counts its bangs and the threads they ran on.
struct GuiBangEditor
{
    zsp::OscBundle Bang()
    {
        onMainThread.push_back(systhread_ismainthread() == 1);
        zsp::OscBundle bundle;
        bundle.Add(zsp::OscMessage("/a", 1.5f));
        return bundle;
    }
    std::vector<bool> onMainThread;
};

struct GuiBangRecord
{
    struct
    {
        t_object header;
        GuiBangEditor* component;
        zgui::MaxMspWindowManager* windowManager;
        void GetStateAttribute(long*, t_atom**) { throw std::runtime_error("no state"); }
    } gui;
    void* parameters;
};

t_class* guiBangClass = nullptr;

void* guiBangNew(t_symbol*, long, t_atom*)
{
    auto* const x = static_cast<GuiBangRecord*>(object_alloc(guiBangClass));
    x->parameters = outlet_new(x, nullptr);
    return x;
}

class GuiMethods : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        maxsdk::host::configure({});
        guiBangClass = class_new("maxmsp.guibang.test", (method)guiBangNew, nullptr, sizeof(GuiBangRecord), nullptr,
                                 A_GIMME, 0);
    }
    void SetUp() override
    {
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
        std::string error;
        x = reinterpret_cast<GuiBangRecord*>(maxsdk::host::newObject(guiBangClass, {}, error));
        ASSERT_NE(x, nullptr) << error;
        x->gui.component = &editor;
    }
    void TearDown() override
    {
        maxsdk::host::freeObject(reinterpret_cast<t_object*>(x));
        maxsdk::host::setLineSink(nullptr);
    }
    GuiBangRecord* x = nullptr;
    GuiBangEditor editor;
    std::vector<std::string> lines;
};

TEST_F(GuiMethods, BangOffTheMainThreadRunsLaterOnTheMainThread)
{
    maxmsp::gui_generic_bang_handler(x);
    std::vector<std::string> const direct = lines;
    ASSERT_EQ(direct, std::vector<std::string>{"outlet 0: /a 1.5"});
    lines.clear();

    std::thread scheduler([this] { maxmsp::gui_generic_bang_handler(x); });
    scheduler.join();
    EXPECT_TRUE(lines.empty());
    EXPECT_EQ(editor.onMainThread, std::vector<bool>{true});
    maxsdk::host::serviceMainThread();
    EXPECT_EQ(lines, direct);
    EXPECT_EQ(editor.onMainThread, (std::vector<bool>{true, true}));
}

TEST_F(GuiMethods, AFailingPattrReadIsPostedAndHandsNoAtom)
{
    long argc = 0;
    t_atom* argv = nullptr;
    EXPECT_NE(maxmsp::gui_getvalueof(x, &argc, &argv), MAX_ERR_NONE);
    EXPECT_EQ(argc, 0);
    EXPECT_EQ(argv, nullptr);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].rfind("error maxmsp.guibang.test: ", 0), 0u) << lines[0];
}

} // namespace
