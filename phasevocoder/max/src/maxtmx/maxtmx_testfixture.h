#pragma once
// The fixture the layer's tests share: a host at 48 kHz with 64-frame blocks whose console and
// outlet lines are collected (from any thread), objects of the test classes freed at tear-down,
// and messages sent as text.

#include "maxtmx/maxtmx_testclass.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <limits>
#include <mutex>
#include <string>
#include <vector>

class MaxtmxFixture : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        maxsdk::host::Settings settings;
        settings.sampleRate = 48000;
        settings.blockSize = 64;
        maxsdk::host::configure(settings);
        maxtmxTestClass(0);  // the classes' welcome lines go before the cases
    }
    void SetUp() override
    {
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard lock(mutex_);
            lines_.emplace_back(line);
        });
    }
    void TearDown() override
    {
        for (MaxtmxTestObject* x : objects_)
            maxtmxTestFree(x);
        maxsdk::host::setLineSink(nullptr);
    }
    // The lines collected since the last call.
    std::vector<std::string> take()
    {
        std::lock_guard lock(mutex_);
        return std::move(lines_);
    }
    // An object of the mode's class from box text, freed at tear-down; null (a failure recorded)
    // when creation fails.
    MaxtmxTestObject* make(int mode, const char* box)
    {
        std::string error;
        MaxtmxTestObject* x = maxtmxTestNew(mode, box, error);
        EXPECT_NE(x, nullptr) << error;
        if (x != nullptr)
            objects_.push_back(x);
        return x;
    }
    // Sends one message given as text; "#nan", "#inf", "#-inf", "#huge" (1e300) and "#-huge"
    // stand for those floats.
    static void send(MaxtmxTestObject* x, const std::string& text)
    {
        std::vector<t_atom> atoms;
        std::string error;
        ASSERT_TRUE(maxsdk::host::parseText(text, atoms, error)) << error;
        for (t_atom& a : atoms) {
            if (atom_gettype(&a) != A_SYM)
                continue;
            const std::string s = atom_getsym(&a)->s_name;
            if (s == "#nan")
                atom_setfloat(&a, std::numeric_limits<double>::quiet_NaN());
            else if (s == "#inf")
                atom_setfloat(&a, std::numeric_limits<double>::infinity());
            else if (s == "#-inf")
                atom_setfloat(&a, -std::numeric_limits<double>::infinity());
            else if (s == "#huge")
                atom_setfloat(&a, 1e300);
            else if (s == "#-huge")
                atom_setfloat(&a, -1e300);
        }
        ASSERT_FALSE(atoms.empty());
        maxsdk::host::sendMessage(&x->tmx.ob.z_ob, 0, atom_getsym(&atoms[0]), long(atoms.size() - 1),
                                  atoms.data() + 1);
    }

    std::mutex mutex_;  // guards lines_: blocks may print from an audio thread
    std::vector<std::string> lines_;

private:
    std::vector<MaxtmxTestObject*> objects_;
};
