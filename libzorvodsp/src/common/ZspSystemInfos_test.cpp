#include "common/ZspCriticalSection.h"
#include "common/ZspScopedAutoReleasePool.h"
#include "common/ZspSystemClipboard.h"
#include "common/ZspSystemCommand.h"
#include "common/ZspSystemInfos.h"
#include "common/ZspThread.h"

#include "OsServices.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <string>
#include <thread>

using zsp::String;

TEST(SystemCommand, CollectsTheOutput)
{
    EXPECT_EQ(zsp::SystemCommand::Execute("printf 'one\\ntwo\\n'"), "one\ntwo\n");
    // A command that prints nothing gives the empty text, not "ERROR".
    EXPECT_EQ(zsp::SystemCommand::Execute("true"), "");
    EXPECT_EQ(zsp::SystemCommand::Execute("exit 3"), "");
    // A line longer than the read buffer arrives whole.
    String const longLine = zsp::SystemCommand::Execute("head -c 10000 /dev/zero | tr '\\0' x");
    EXPECT_EQ(longLine.Length(), 10000u);
    EXPECT_EQ(longLine, String(std::string(10000, 'x')));
}

TEST(SystemCommand, RunsOneCommandAtATimeAndTheLockIsRecursive)
{
    // The lock is recursive: a command run while the same thread holds it does not deadlock.
    zsp::ScopedLock const held(zsp::SystemCommand::rwLock);
    EXPECT_EQ(zsp::SystemCommand::Execute("echo inner"), "inner\n");

    // Another thread cannot start a command meanwhile.
    std::atomic<bool> otherCouldLock{true};
    std::thread other([&] {
        otherCouldLock = zsp::SystemCommand::rwLock.TryEnter();
        if (otherCouldLock)
            zsp::SystemCommand::rwLock.Exit();
    });
    other.join();
    EXPECT_FALSE(otherCouldLock);
}

TEST(SystemInfos, ProcessPathAndHostTest)
{
    zsp::SystemInfos::InitializeSystemInfos();
    char self[4096];
    ssize_t const length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = 0;
    EXPECT_EQ(zsp::SystemInfos::GetFullpathOfTheCurrentProcess(), String(self) + "\n");
    EXPECT_FALSE(zsp::SystemInfos::IsRunningInsideAbletonLive());

    struct Case
    {
        char const* path;
        bool live;
    };
    for (Case const& c : {Case{"/Applications/Ableton Live 11 Suite.app/Contents/MacOS/Live\n", true},
                          Case{"/opt/host/Live", true}, // "Live" at the end is enough
                          Case{"/opt/Ableton/host", true},
                          Case{"/opt/host/Live\n", true},
                          Case{"/opt/host/ableton live", false}, // case-sensitive
                          Case{"/opt/Live/host", false},
                          Case{"/Applications/Max.app/Contents/MacOS/Max\n", false},
                          Case{"", false}})
        EXPECT_EQ(zsp::SystemInfos::IsAbletonLiveProcessPath(c.path), c.live) << c.path;
}

TEST(Thread, SleepKeepsWholeMilliseconds)
{
    struct Case
    {
        double milliseconds;
        long seconds;
        long nanoseconds;
    };
    for (Case const& c : {Case{2.9, 0, 2000000}, Case{1500.0, 1, 500000000}, Case{0.99, 0, 0}, Case{-4.0, 0, 0},
                          Case{999.999, 0, 999000000}, Case{60000.5, 60, 0}})
    {
        timespec const interval = zsp::Thread::ToSleepInterval(std::chrono::duration<double, std::milli>(c.milliseconds));
        EXPECT_EQ(interval.tv_sec, c.seconds) << c.milliseconds;
        EXPECT_EQ(interval.tv_nsec, c.nanoseconds) << c.milliseconds;
    }
    auto const start = std::chrono::steady_clock::now();
    zsp::Thread::Sleep(std::chrono::duration<double, std::milli>(2.9));
    EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(2));
}

TEST(CriticalSection, IsRecursive)
{
    zsp::CriticalSection lock;
    lock.Enter();
    EXPECT_TRUE(lock.TryEnter()); // the owner may take it again
    lock.Exit();
    bool freeForOthers = true;
    std::thread([&] { freeForOthers = lock.TryEnter(); }).join();
    EXPECT_FALSE(freeForOthers); // still held once
    lock.Exit();
    std::thread([&] {
        freeForOthers = lock.TryEnter();
        if (freeForOthers)
            lock.Exit();
    }).join();
    EXPECT_TRUE(freeForOthers);
}

TEST(SystemClipboard, CopiesText)
{
    zsp::ScopedAutoReleasePool const pool;
    zsp::SystemClipboard::CopyTextToClipboard("/reverb/tr0 2.5");
    EXPECT_EQ(osservices::GetClipboardText(), "/reverb/tr0 2.5");
    zsp::SystemClipboard::CopyTextToClipboard("");
    EXPECT_EQ(osservices::GetClipboardText(), "");
}
