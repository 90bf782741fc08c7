// In-process tests of a live zorvoverb~.control object: the class registered once, the console and
// outlet lines captured, a box created from its text and freed after each test.
#pragma once

#include "ZorvoVerbControl.h"

#include <gtest/gtest.h>
#include <maxsdk_host.h>

#include <mutex>
#include <string>
#include <vector>

namespace legacy {

class ControlObjectTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (zorvoverb_control_class == nullptr) zorvoverb_control_register_class();
    }
    void SetUp() override {
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard<std::mutex> lock(mutex);
            lines.emplace_back(line);
        });
    }
    void TearDown() override {
        if (object != nullptr) maxsdk::host::freeObject(&object->viewer.ob);
        maxsdk::host::serviceMainThread();
        maxsdk::host::setLineSink(nullptr);
    }
    // The box from its arguments, once the main thread has run; what it printed is dropped.
    void create(const char* box) {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(box, atoms, error)) << error;
        object = reinterpret_cast<zorvoverb_control_t*>(maxsdk::host::newObject(zorvoverb_control_class, atoms, error));
        ASSERT_NE(object, nullptr) << error;
        maxsdk::host::serviceMainThread();
        take();
    }
    // One message into the left inlet, then the main thread's queued work.
    void send(const char* text) {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(text, atoms, error)) << error;
        maxsdk::host::sendAtoms(&object->viewer.ob, 0, atoms);
        maxsdk::host::serviceMainThread();
    }
    // The captured lines that start with the prefix; clears all of them.
    std::vector<std::string> take(const char* prefix = "") {
        std::lock_guard<std::mutex> lock(mutex);
        std::vector<std::string> found;
        for (const std::string& line : lines)
            if (line.rfind(prefix, 0) == 0) found.push_back(line);
        lines.clear();
        return found;
    }

    std::mutex mutex;
    std::vector<std::string> lines;
    zorvoverb_control_t* object = nullptr;
};

}  // namespace legacy
