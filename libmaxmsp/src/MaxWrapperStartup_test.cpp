#include "MaxWrapperStartup.h"

#include "common/ZguiGuiRuntime.h"
#include "common/ZspExceptions.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>
#include <string>
#include <vector>

namespace
{

class StartUp : public ::testing::Test
{
protected:
    void SetUp() override
    {
        maxsdk::host::configure({});
        maxsdk::host::setLineSink([this](std::string_view line) { lines.emplace_back(line); });
    }
    void TearDown() override { maxsdk::host::setLineSink(nullptr); }

    std::vector<std::string> lines;
};

TEST_F(StartUp, MajorVersionOfTheHostWord)
{
    struct Case
    {
        short word;
        int major;
    };
    Case const cases[] = {
        {0x812, 8}, {0x735, 7}, {0x4812, 8}, // the 0x4000 bit is no part of the version
        {0x900, 9}, {0x81, 0},  {0x1812, 0}, // not three hexadecimal digits
        {0xA12, 0},                          // three digits, the first not decimal
    };
    for (Case const& c : cases)
        EXPECT_EQ(maxmsp::GetMajorVersion(c.word), c.major) << std::hex << c.word;
}

TEST_F(StartUp, AFailedStepIsPostedOnceAndEndsTheStartUp)
{
    static int stepsRun = 0;
    stepsRun = 0;
    maxmsp::RunStartUpSteps([] {
        ++stepsRun;
        throw zsp::Exception("no symbols", ZSP_HERE);
    });
    maxmsp::RunStartUpSteps([] { throw std::bad_alloc(); });
    maxmsp::RunStartUpSteps([] { throw 3; });
    maxmsp::RunStartUpSteps([] { ++stepsRun; });
    EXPECT_EQ(stepsRun, 2);
    EXPECT_EQ(lines, (std::vector<std::string>{"error : initialization failed: no symbols ",
                                               "error : initialization failed: out of memory : std::bad_alloc ",
                                               "error : initialization failed: unknown exception "}));
}

TEST_F(StartUp, TheFirstLiveObjectStartsTheGuiRuntime)
{
    int count = 0;
    maxmsp::InitializeMessageManager(count);
    EXPECT_TRUE(zgui::IsGuiRuntimeStarted());
    // JUCE's message thread is the one that started it: Max's main thread.
    EXPECT_TRUE(juce::MessageManager::getInstance()->isThisTheMessageThread());
    maxmsp::InitializeMessageManager(count);
    EXPECT_EQ(count, 2);
    maxmsp::StopMessageManager(count);
    maxmsp::StopMessageManager(count);
    EXPECT_EQ(count, 0);
    // Starting again is harmless: the runtime stays up for the life of the process.
    maxmsp::InitializeMessageManager(count);
    EXPECT_TRUE(zgui::IsGuiRuntimeStarted());
    maxmsp::StopMessageManager(count);
}

} // namespace
