// The threads every external of the build adds to the host: maxhost loads it, creates an object,
// runs one block (with DSP on where the object has DSP) and prints the process's threads. Max runs
// all its objects in one process, so a library that starts worker threads when it is loaded (as
// OpenBLAS does, its threads spinning in sched_yield for a while) takes cores from every other
// object. The host's own threads are those it runs with its test external: the main thread and
// the audio thread. What an external may add is stated below, one entry per external, and an
// external the build makes without an entry fails.
//
// The environment variables that would keep a BLAS library single-threaded are removed for these
// runs: the count must hold without them.

#include "BuiltExternals.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ThreadsExpectation {
    bool dsp;                                // the object has DSP: switched on before the block
    std::vector<std::string> extraThreads;   // names of the threads it adds (sorted)
    std::vector<std::string> box = {};       // box arguments the object needs
    std::vector<std::string> lines = {};     // script lines before the block (after DSP starts)
};

// Every external the build makes. The phase-vocoder kernel of tramel.trans~ runs its network in
// one part, on the audio thread: no thread of its own. zorvoverb~.control's JUCE editor starts
// JUCE's timer thread, which sleeps between its timers' callbacks. The newer generation's
// signal objects start the wrapper's state taker ("state moments") at the first reader of their
// state while DSP runs ("/dump" here, an export, "/post/state"): the audio thread stops its run of
// the queue at the reader's marker, since building the state allocates, and wakes that thread,
// which takes the state and lets the queue go on at the next block, however busy the main thread
// is. It sleeps on a semaphore between readers and ends with the external's last object; without
// a reader (maxmsp.test~ here) it never starts.
const std::map<std::string, ThreadsExpectation>& threadsExpected() {
    static const std::map<std::string, ThreadsExpectation> table = {
        {"maxhost.test~", {true, {}}},
        {"maxmsp.test~", {true, {}, {"@inputs", "1", "@outputs", "1"}}},
        {"legacy.test", {false, {}}},
        {"vorta5.zorvoverb~", {true, {"state moments"}, {}, {"/dump"}}},
        {"vorta5.zorvoverb", {false, {}}},
        {"tramel.trans~", {true, {}}},
        {"vorta.viewer", {false, {}}},
        {"vorta.viewer.embedded", {false, {}}},
        {"zorvoverb~", {true, {}}},
        {"zorvoverb~.control", {false, {"JUCE Timer"}}},
        {"tessu~", {true, {}}},
        {"morvi~", {true, {}}},
        {"velqua~", {true, {}}},
    };
    return table;
}

// The names of the "threads: N (A, B, ...)" line of maxhost's output, sorted as printed; empty
// when there is no such line.
std::vector<std::string> threadNames(const std::string& out) {
    const std::string key = "threads: ";
    const size_t at = out.find(key);
    if (at == std::string::npos) return {};
    const size_t open = out.find(" (", at), close = out.find(")\n", at);
    std::vector<std::string> names;
    if (open == std::string::npos || close == std::string::npos || close < open) return names;
    std::istringstream list(out.substr(open + 2, close - open - 2));
    for (std::string name; std::getline(list, name, ',');) {
        if (!name.empty() && name[0] == ' ') name.erase(0, 1);
        names.push_back(name);
    }
    return names;
}

class ExternalThreads : public maxhosttest::HostFolderTest, public ::testing::WithParamInterface<std::string> {
protected:
    ExternalThreads() : HostFolderTest("external_threads_", true) {}

    void SetUp() override {
        HostFolderTest::SetUp();
        for (const char* variable : {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS"})
            unsetenv(variable);
    }

    // The sorted names of the process's threads after loading `external`, creating an object from
    // the box arguments and running one block.
    std::vector<std::string> threadsWith(const std::string& external, const ThreadsExpectation& how,
                                         std::string& output) const {
        std::vector<std::string> args;
        if (how.dsp) args.insert(args.end(), {"-e", ":dsp 1"});
        for (const std::string& line : how.lines) args.insert(args.end(), {"-e", line});
        args.insert(args.end(), {"-e", ":tick 1", "-e", ":threads", external});
        args.insert(args.end(), how.box.begin(), how.box.end());
        const maxhosttest::Result r = run(args);
        output = r.out + r.err;
        EXPECT_EQ(r.status, 0) << output;
        return threadNames(r.out);
    }
};

TEST_P(ExternalThreads, AddsOnlyTheThreadsItStates) {
    const std::string external = GetParam();
    const auto expected = threadsExpected().find(external);
    ASSERT_NE(expected, threadsExpected().end()) << external << " has no entry: state the threads it adds";
    std::string baseOutput, output;
    const std::vector<std::string> host = threadsWith("maxhost.test~", {true, {}}, baseOutput);
    ASSERT_EQ(host.size(), 2u) << baseOutput;
    std::vector<std::string> wanted = host;
    wanted.insert(wanted.end(), expected->second.extraThreads.begin(), expected->second.extraThreads.end());
    std::sort(wanted.begin(), wanted.end());
    EXPECT_EQ(threadsWith(external, expected->second, output), wanted) << output;
}

INSTANTIATE_TEST_SUITE_P(EveryExternal, ExternalThreads, ::testing::ValuesIn(maxhosttest::builtExternals()),
                         maxhosttest::externalTestName);

}  // namespace
