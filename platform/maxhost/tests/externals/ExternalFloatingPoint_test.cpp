// The floating-point modes every external of the build leaves on the host's threads. In Max all
// objects run on one audio thread, one after another: an object that leaves flush-to-zero (or
// another rounding or precision) on it changes how every later object computes, other makers'
// included. maxhost loads the external, creates an object, runs its DSP over a tone that decays
// through the subnormal range (the objects' own denormal handling is at work) and prints the
// modes (":fpstate"): the audio thread's around each perform call must be those it had before,
// and the main thread's, after the external was loaded, an object made and DSP run, those of the
// host with its test external. One entry per external; an external the build makes without an
// entry fails.

#include "AudioFiles.h"
#include "BuiltExternals.h"
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <numbers>
#include <sstream>
#include <string>
#include <vector>

namespace {

struct ModesCase {
    bool dsp;                          // the object has DSP: its blocks run over the tone
    std::vector<std::string> box = {}; // box arguments the object needs
    bool signalOutlets = true;         // rendered to a file (outlets connected: the work is done)
};

// Every external the build makes.
const std::map<std::string, ModesCase>& casesExpected() {
    static const std::map<std::string, ModesCase> table = {
        {"maxhost.test~", {true}},
        {"maxmsp.test~", {true, {"@inputs", "1", "@outputs", "1"}}},
        {"legacy.test", {false}},
        {"vorta5.zorvoverb~", {true}},
        {"vorta5.zorvoverb", {false}},
        {"tramel.trans~", {true, {"@transpose", "700"}}},
        {"vorta.viewer", {false}},
        {"vorta.viewer.embedded", {false}},
        {"zorvoverb~", {true}},
        {"zorvoverb~.control", {false}},
        {"tessu~", {true, {"0", "20", "1"}, false}},
        {"morvi~", {true, {"50", "0", "700"}}},
        {"velqua~", {true, {"3"}}},
    };
    return table;
}

// The line of maxhost's output that starts with `key`, without the key; empty when none.
std::string lineAfter(const std::string& out, const std::string& key) {
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        if (line.rfind(key, 0) == 0) return line.substr(key.size());
    return {};
}

class ExternalFloatingPointModes : public maxhosttest::HostFolderTest,
                                   public ::testing::WithParamInterface<std::string> {
protected:
    ExternalFloatingPointModes() : HostFolderTest("external_fpstate_", true) {}

    // 0.2 s at 44.1 kHz: a harmonic tone for 0.1 s, then an exponential decay from it to below
    // 1e-40 (through the float subnormal range, which starts at 1.2e-38) in 0.1 s.
    std::string writeTone() const {
        constexpr double rate = 44100.0;
        std::vector<float> x(size_t(0.2 * rate));
        for (size_t i = 0; i < x.size(); ++i) {
            const double t = double(i) / rate;
            const double level = t < 0.1 ? 0.5 : 0.5 * std::exp(-(t - 0.1) * 950.0);
            x[i] = float(level * (std::sin(2 * std::numbers::pi * 220.0 * t) + 0.5 * std::sin(2 * std::numbers::pi * 440.0 * t)));
        }
        std::string error;
        auto writer = maxhost::AudioWriter::create(path("tone.wav"), 1, rate, error);
        EXPECT_TRUE(writer) << error;
        if (writer) writer->write(x.data(), long(x.size()), error);
        return path("tone.wav");
    }

    // maxhost's output after the object of `external` ran: its blocks over the tone (DSP) or a
    // tick, then ":fpstate".
    std::string modesAfter(const std::string& external, const ModesCase& how) const {
        std::vector<std::string> args;
        if (how.dsp) args.insert(args.end(), {"--in", writeTone(), "-e", ":tick 138"});
        else args.insert(args.end(), {"-e", ":tick 1", "-e", ":pump"});
        if (how.dsp && how.signalOutlets) args.insert(args.end(), {"--out", path("out.wav")});
        args.insert(args.end(), {"-e", ":fpstate", external});
        args.insert(args.end(), how.box.begin(), how.box.end());
        const maxhosttest::Result r = run(args);
        EXPECT_EQ(r.status, 0) << r.out << r.err;
        return r.out;
    }
};

TEST_P(ExternalFloatingPointModes, LeavesTheHostsThreadsInTheirModes) {
    const std::string external = GetParam();
    const auto expected = casesExpected().find(external);
    ASSERT_NE(expected, casesExpected().end()) << external << " has no entry: state how it runs";
    const std::string host = modesAfter("maxhost.test~", {true});
    const std::string hostMain = lineAfter(host, "fpstate main: ");
    ASSERT_FALSE(hostMain.empty()) << host;

    const std::string out = modesAfter(external, expected->second);
    EXPECT_EQ(lineAfter(out, "fpstate main: "), hostMain) << out;
    const std::string audio = lineAfter(out, "fpstate audio: ");
    if (!expected->second.dsp) {
        EXPECT_EQ(audio, "no block") << out;
        return;
    }
    // "mxcsr M -> M, x87 W -> W, changed by 0 of 138 blocks", M and W those of the host's thread.
    unsigned mxcsrBefore = 0, mxcsrAfter = 0, x87Before = 0, x87After = 0;
    long long changed = -1, blocks = 0;
    ASSERT_EQ(std::sscanf(audio.c_str(), "mxcsr %x -> %x, x87 %x -> %x, changed by %lld of %lld blocks", &mxcsrBefore,
                          &mxcsrAfter, &x87Before, &x87After, &changed, &blocks),
              6)
        << out;
    unsigned hostMxcsr = 0, hostX87 = 0;
    ASSERT_EQ(std::sscanf(hostMain.c_str(), "mxcsr %x, x87 %x", &hostMxcsr, &hostX87), 2) << host;
    EXPECT_EQ(mxcsrBefore, hostMxcsr) << out;
    EXPECT_EQ(mxcsrAfter, mxcsrBefore) << out;
    EXPECT_EQ(x87Before, hostX87) << out;
    EXPECT_EQ(x87After, x87Before) << out;
    EXPECT_EQ(changed, 0) << out;
    EXPECT_EQ(blocks, 138) << out;
}

INSTANTIATE_TEST_SUITE_P(EveryExternal, ExternalFloatingPointModes, ::testing::ValuesIn(maxhosttest::builtExternals()),
                         maxhosttest::externalTestName);

}  // namespace
