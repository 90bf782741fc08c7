/*
 * Runs small system programs through SandboxedProcess::Run and checks how each run ended and what
 * was captured. Most cases use shell(), which makes the child a /bin/sh with a short script; the
 * others name the program directly, where a shell would blur the result. Some cases first change
 * the test process itself (an open descriptor, an ignored signal, an environment variable),
 * because what they check is how much of that reaches the child.
 */
#include "hrtf/VortaSandboxedProcess.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include <fcntl.h>
#include <unistd.h>

namespace Vorta
{
namespace
{

using Ending = SandboxedProcess::Ending;

SandboxedProcess::Result shell(std::string const& script, SandboxedProcess::Limits const& limits = {},
                               std::vector<std::string> const& environment = {})
{
    return SandboxedProcess::Run("/bin/sh", {"-c", script}, environment, limits);
}

TEST(SandboxedProcess, CapturesBothStreamsAndTheStatus)
{
    auto const r = shell("printf out; printf err >&2; exit 3");
    EXPECT_EQ(r.ending, Ending::Exited);
    EXPECT_EQ(r.exitStatus, 3);
    EXPECT_EQ(r.output, "out");
    EXPECT_EQ(r.errors, "err");

    // Standard input is /dev/null: a reader of it ends at once.
    auto const input = shell("cat; echo done");
    EXPECT_EQ(input.ending, Ending::Exited);
    EXPECT_EQ(input.output, "done\n");
}

TEST(SandboxedProcess, ArgumentsReachTheProgramAsTheyAre)
{
    // No shell between: quotes, blanks, substitutions and separators are plain text.
    std::vector<std::string> const arguments{"%s|", "a b", "$(touch x)", "; rm -rf x", "\"q\"", "-n"};
    // printf reuses its format "%s|" until the arguments run out, so five arguments must give five
    // fields. A split at the blank in "a b" or an expanded $(touch x) would change the text or the
    // number of bars.
    auto const r = SandboxedProcess::Run("/usr/bin/printf", arguments, {}, {});
    EXPECT_EQ(r.ending, Ending::Exited);
    EXPECT_EQ(r.output, "a b|$(touch x)|; rm -rf x|\"q\"|-n|");
}

TEST(SandboxedProcess, TheProgramIsNeverLookedUpInPath)
{
    auto const bare = SandboxedProcess::Run("sh", {"-c", "exit 0"}, {}, {});
    EXPECT_EQ(bare.ending, Ending::NotStarted);
    EXPECT_NE(bare.startError, 0);
    auto const missing = SandboxedProcess::Run("/no/such/program", {}, {}, {});
    EXPECT_EQ(missing.ending, Ending::NotStarted);
    EXPECT_EQ(missing.startError, ENOENT);
}

TEST(SandboxedProcess, CrashesTimeOutsAndFloodsEndTheChildOnly)
{
    // $$ is the shell's own process id, so the direct child dies by the signal. Had a grandchild
    // crashed, the shell would have turned that into an ordinary exit status.
    auto const crash = shell("kill -SEGV $$");
    EXPECT_EQ(crash.ending, Ending::Signalled);
    EXPECT_EQ(crash.signal, SIGSEGV);

    SandboxedProcess::Limits quick;
    quick.wallSeconds = 0.3;
    EXPECT_EQ(SandboxedProcess::Run("/bin/sleep", {"60"}, {}, quick).ending, Ending::TimedOut);
    // Silent but alive after closing its output: still the wall clock.
    EXPECT_EQ(shell("exec >&- 2>&-; sleep 60", quick).ending, Ending::TimedOut);

    SandboxedProcess::Limits small;
    small.maxOutputBytes = 1000;
    small.maxErrorBytes = 10;
    // yes never stops writing, so the run ends through the output limit, and exactly the permitted
    // 1000 bytes are kept.
    auto const flood = SandboxedProcess::Run("/usr/bin/yes", {}, {}, small);
    EXPECT_EQ(flood.ending, Ending::OutputTooLarge);
    EXPECT_EQ(flood.output.size(), 1000u);
    // Too much error text is not fatal, but it must still be drained: with a full pipe head would
    // block and "ok" would never be printed.
    auto const noisy = shell("head -c 100000 /dev/zero >&2; printf ok", small);
    EXPECT_EQ(noisy.ending, Ending::Exited);
    EXPECT_EQ(noisy.output, "ok");
    EXPECT_EQ(noisy.errors.size(), 10u);
}

TEST(SandboxedProcess, TheChildInheritsNoDescriptorsAndDefaultSignals)
{
    // A descriptor this process left open across exec (no close-on-exec flag).
    int const leaked = ::open("/dev/null", O_RDONLY);
    // A number below 3 would be a standard stream, which the child has anyway, and the test would
    // prove nothing.
    ASSERT_GE(leaked, 3);
    std::string const fd = std::to_string(leaked);
    // The test of descriptor 2 is the control: "2" shows that /proc can be read, so a missing
    // "leaked" means the descriptor is really closed.
    auto const r = shell("if test -e /proc/$$/fd/" + fd + "; then echo leaked; fi; test -e /proc/$$/fd/2 && echo 2");
    ::close(leaked);
    EXPECT_EQ(r.output, "2\n");

    // A signal this process ignores still ends the child.
    auto const previous = std::signal(SIGPIPE, SIG_IGN);
    // An ignored signal stays ignored across exec. Without a reset to the default the kill would
    // do nothing and the script would reach exit 0.
    auto const piped = shell("kill -PIPE $$; exit 0");
    std::signal(SIGPIPE, previous);
    EXPECT_EQ(piped.ending, Ending::Signalled);
    EXPECT_EQ(piped.signal, SIGPIPE);
}

TEST(SandboxedProcess, EnvironmentEntriesReplaceOrExtendOurs)
{
    setenv("VORTA_SANDBOX_TEST", "ours", 1);
    auto const r = shell("printf '%s %s' \"$VORTA_SANDBOX_TEST\" \"$VORTA_SANDBOX_EXTRA\"", {},
                         {"VORTA_SANDBOX_TEST=theirs", "VORTA_SANDBOX_EXTRA=more"});
    unsetenv("VORTA_SANDBOX_TEST");
    EXPECT_EQ(r.output, "theirs more");
}

} // namespace
} // namespace Vorta
