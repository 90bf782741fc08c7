// maxhost --threaded stopped by Ctrl-C (SIGINT) or SIGTERM while its render of the --in file
// reaches a script's queued exports: the audio thread runs the blocks and stops at each export's
// moment, the state taker takes the states, the main thread writes the files and the output, and
// the signal lands in whichever thread the system picks. Under ThreadSanitizer a data race ends
// maxhost with a report (another status). In every timing the run ends with the signal's status,
// the exports written are the first ones, each whole and said "file saved" once, those not begun
// are not made, nothing temporary is left, and the output holds the frames standard error counts.
//
// maxhost's standard output is a pipe of one page, which the test stops reading at the first
// "file saved": so maxhost soon waits to write its next lines and cannot be through its exports
// when the signal comes.
#include "WavHeader.h"
#include "ZorvoVerbHost.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{

namespace fs = std::filesystem;

class SignalThreaded : public zorvoverbtest::HostTest
{
};

TEST_F(SignalThreaded, ARenderAndItsQueuedExportsStopTogether)
{
    constexpr int kExports = 300;
    // Ten seconds of silence: more blocks than exports.
    std::string const in = writeWav("in.wav", 1, std::vector<float>(480000, 0.0f));
    {
        std::ofstream script(path("lines.txt"));
        script << ":dsp 1\n";
        for (int k = 1; k <= kExports; ++k)
            script << "/preset/export e" << k << ".txt\n";
    }
    auto const countIn = [](std::string const& text, std::string const& what) {
        long count = 0;
        for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++count;
        return count;
    };
    for (int const signal : {SIGINT, SIGTERM})
    {
        SCOPED_TRACE(strsignal(signal));
        for (auto const& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().rfind("e", 0) == 0 || entry.path().filename() == "out.wav")
                fs::remove(entry.path());
        maxhosttest::PipedMaxhost const run = maxhosttest::spawnPipedMaxhost(
            {"--threaded", "--in", in, "--out", path("out.wav"), "-f", path("lines.txt"), "vorta5.zorvoverb~"},
            dir_.string(), path("stderr.txt"));
        ASSERT_GT(run.pid, 0);
        pid_t const pid = run.pid;
        std::string const errFile = path("stderr.txt");
        std::string out;
        maxhosttest::readPipeUntil(run.out, out, "file saved");
        ::kill(pid, signal);
        maxhosttest::readPipeUntil(run.out, out);
        ::close(run.out);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        std::string const err = slurp(errFile);
        ASSERT_TRUE(WIFEXITED(status)) << err;
        EXPECT_EQ(WEXITSTATUS(status), 128 + signal) << err.substr(0, 8000);
        ASSERT_NE(out.find("file saved"), std::string::npos) << out.substr(0, 2000) << err.substr(0, 2000);

        // The first exports are made, each once and whole; the others not at all.
        int made = 0;
        while (made < kExports && fs::exists(path("e" + std::to_string(made + 1) + ".txt")))
            ++made;
        EXPECT_LT(made, kExports);
        std::string const first = slurp(path("e1.txt"));
        EXPECT_FALSE(first.empty());
        for (int k = 1; k <= kExports; ++k)
        {
            std::string const name = "e" + std::to_string(k) + ".txt";
            if (k > made)
            {
                EXPECT_FALSE(fs::exists(path(name))) << name << " after e" << made << ".txt missing";
                continue;
            }
            EXPECT_EQ(slurp(path(name)), first) << name;
        }
        EXPECT_EQ(countIn(out, "file saved"), made) << out.substr(0, 2000);
        EXPECT_FALSE(contains(out, "error")) << out.substr(0, 2000);
        for (auto const& entry : fs::directory_iterator(dir_))
        {
            std::string const name = entry.path().filename().string();
            EXPECT_FALSE(name.front() == '.' && name.find('~') != std::string::npos) << name << " left";
        }

        // The render completed over the frames it made, which standard error counts.
        long long const frames = expectStoppedRenderWhole(err).frames;
        EXPECT_LE(frames, 480000);
        EXPECT_EQ(frames % 64, 0);
    }
}

} // namespace
