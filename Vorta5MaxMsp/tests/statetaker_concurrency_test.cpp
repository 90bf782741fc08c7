// The wrapper's state taker in maxhost --threaded: the audio thread stops at each reader's marker
// and wakes the taker, which takes the state while the main thread runs the script; the box is
// freed and made again (":reopen") right after its readers, while the taker may still be taking a
// state (the taker is joined with the external's last box and started again for the next).
// Under ThreadSanitizer a data race ends maxhost with a report (non-zero status); in every timing
// each export holds the value set just before it.
#include "ZorvoVerbHost.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace
{

using zorvoverbtest::Result;

class StateTakerThreaded : public zorvoverbtest::HostTest
{
};

TEST_F(StateTakerThreaded, BoxesFreedWhileTheirStatesAreTakenAndReadersInEveryTurn)
{
    constexpr int kRounds = 12;
    std::vector<std::string> lines;
    for (int k = 1; k <= kRounds; ++k)
    {
        lines.insert(lines.end(), {":dsp 1", ":tick 1"});
        for (int r = 0; r < 3; ++r)
        {
            std::string const value = std::to_string(k) + "." + std::to_string(r + 1);
            lines.push_back("/reverb/tr0 " + value);
            std::string const exportLine = "/preset/export " + path("s" + std::to_string(k) + ".txt");
            lines.push_back(r == 0 ? "/dump" : r == 1 ? "/post/state" : exportLine);
            lines.push_back("/source/1/aed " + std::to_string(5 * k + r) + " 0 2");
            lines.push_back(":tick 2");
        }
        // Freed at once, its last reader's state maybe still being taken.
        lines.push_back(k % 2 == 0 ? ":reopen" : ":pump");
        if (k % 2 == 0)
            lines.push_back("/reverb/tr0 " + std::to_string(k) + ".9");
    }
    lines.insert(lines.end(), {":sync", ":pump"});
    Result const r = script(lines, {}, {"--threaded"});
    ASSERT_EQ(r.status, 0) << r.err;
    for (int k = 1; k <= kRounds; ++k)
    {
        std::string const saved = slurp(path("s" + std::to_string(k) + ".txt"));
        EXPECT_TRUE(contains(saved, "/reverb/tr0 " + std::to_string(k) + ".3\n")) << k << "\n" << saved;
    }
    EXPECT_FALSE(contains(r.out, "error")) << r.out.substr(0, 4000);
}

} // namespace
