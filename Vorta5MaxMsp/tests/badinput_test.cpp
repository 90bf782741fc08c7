// Bad input as a user meets it through maxhost, one row a case: the console says what was refused
// or clipped and why, the output stays finite and within the row's level, and the impulse that
// follows still comes through.
#include "ZorvoVerbHost.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using BadInputTest = HostTest;

// The input: 1 s with impulses of 0.5 at 0.25 s and 0.75 s, spoiled between them as the row says.
enum class Spoil
{
    none,
    nan,
    inf,
    huge
};

std::vector<float> Impulses(Spoil spoil)
{
    std::vector<float> x(48000, 0.0f);
    x[12000] = 0.5f;
    x[36000] = 0.5f;
    if (spoil == Spoil::nan)
        std::fill(x.begin() + 20000, x.begin() + 20064, std::numeric_limits<float>::quiet_NaN());
    if (spoil == Spoil::inf)
        x[20000] = -std::numeric_limits<float>::infinity();
    if (spoil == Spoil::huge)
        std::fill(x.begin() + 20000, x.begin() + 20016, 3e38f);
    return x;
}

TEST_F(BadInputTest, IsRefusedOrClippedWithItsReasonAndTheReverbGoesOn)
{
    struct Case
    {
        std::vector<std::string> box;
        std::vector<std::string> script;
        Spoil spoil;
        std::vector<std::string> console; // these lines, in this order
        double level = 1.0;               // the output's peak at most
        bool created = true;
    };
    std::string const error = "error vorta5.zorvoverb~: ";
    std::string const refused = error + "error occurred when processing ";
    std::string const warned = "warn vorta5.zorvoverb~: warning occurred when processing ";
    Case const cases[] = {
        // Counts clipped by the attribute filters, without a word.
        {{"@sources", "0", "@speakers", "-3", "@internals", "1"},
         {"/dump"},
         Spoil::none,
         {"outlet 1: /source/number 1", "outlet 1: /speaker/number 1", "outlet 1: /internals 2"}},
        // Counts beyond the engine's range: no box, one line naming each count with its range.
        {{"@sources", "65"}, {}, Spoil::none, {error + "unsupported configuration: @sources 65 (1 to 64) "}, 0, false},
        {{"@speakers", "100", "@internals", "17"},
         {},
         Spoil::none,
         {error + "unsupported configuration: @speakers 100 (1 to 64), @internals 17 (2 to 16) "},
         0,
         false},
        {{"@sources", "1000"}, {}, Spoil::none, {error + "unsupported configuration: @sources 250 (1 to 64) "}, 0, false},
        // Messages: each refusal names its fault. A source setting, the listener's orientation or
        // position whose arguments do not fit is refused for them; a set that the panning type does
        // not render from is taken with a warning; decay times and crossovers are stored (and
        // dumped) as the late tail bounds them.
        {{},
         {"/source/1/aed", "/nothing 1", "/source/1/aed 1 foo 2", "/reverb/tr0 1e999", "/reverb/air maybe",
          "/speakers/aed 0 0", "/source/1/aed 0 0 1", "/source/1/orientation nan 0 0 1", "/source/1/orientation 0 0 1",
          "/reference/orientation nan 0 0 1", "/reference/yaw foo", "/reference/pitch 1 2", "/reference/xyz 1 foo 0",
          "/source/1/mute 0.5", "/hrtf set.sofa", "/load set.sdif", "/reverb/tr0 -1", "/reverb/trl 0", "/reverb/fl 1",
          "/reverb/fh 1e6", ":tick 1", "/dump", ":tick 749"},
         Spoil::none,
         {refused + "\"/source/1/aed\". Reason: wrong number of arguments (0 given), expects [number][number][number] ",
          refused + "\"/nothing 1\". Reason: unknown address ",
          refused + "\"/source/1/aed 1 \"foo\" 2\". Reason: not a number: \"foo\" (expects [number][number][number]) ",
          refused + "\"/reverb/tr0 inf\". Reason: not a finite number: inf ",
          refused + "\"/reverb/air \"maybe\"\". Reason: not a boolean (true, false, 1 or 0): \"maybe\" (expects "
                    "[boolean]) ",
          refused + "\"/speakers/aed 0 0\". Reason: invalid number of coordinates in list ",
          refused + "\"/source/1/orientation \"nan\" 0 0 1\". Reason: not a number: \"nan\" (expects [quaternion]) ",
          refused + "\"/source/1/orientation 0 0 1\". Reason: wrong number of arguments (3 given), expects [quaternion] ",
          refused + "\"/reference/orientation \"nan\" 0 0 1\". Reason: not a number: \"nan\" (expects [quaternion]) ",
          refused + "\"/reference/yaw \"foo\"\". Reason: not a number: \"foo\" (expects [number]) ",
          refused + "\"/reference/pitch 1 2\". Reason: wrong number of arguments (2 given), expects [number] ",
          refused + "\"/reference/xyz 1 \"foo\" 0\". Reason: not a number: \"foo\" (expects [number][number][number]) ",
          refused + "\"/source/1/mute 0.5\". Reason: not a boolean (true, false, 1 or 0): 0.5 (expects [boolean]) ",
          warned + "\"/hrtf \"set.sofa\"\". Reason: panner does not support hrtf ",
          warned + "\"/load \"set.sdif\"\". Reason: panner does not support load ", "outlet 1: /reverb/tr0 0.1",
          "outlet 1: /reverb/trl 0.1", "outlet 1: /reverb/fl 10", "outlet 1: /reverb/fh 20000"}},
        // Booleans as "/dump" writes them; auto-mute attack times outside 1 to 500 s.
        {{},
         {"/reverb/air FALSE", "/dsp/mute true", "/dsp/mute false", "/dsp/automute/attack -1",
          "/dsp/automute/attack 1000", ":tick 1", "/dump", ":tick 749"},
         Spoil::none,
         {"warn vorta5.zorvoverb~: /dsp/automute/attack -1: not above 0 s, auto-mute is off ",
          "warn vorta5.zorvoverb~: /dsp/automute/attack 1000: too large (set to 500) ", "outlet 1: /reverb/air false",
          "outlet 1: /dsp/mute false", "outlet 1: /dsp/automute/attack 500"}},
        // A coll preset into a folder that does not exist: an error, no folder made (text and binary
        // presets make their folders).
        {{},
         {"/preset/export " + path("no/such/room.coll")},
         Spoil::none,
         {error + "\"" + path("no/such/room.coll") + "\" cannot be written: No such file or directory (the folder \"" +
          path("no/such") + "\" does not exist) "}},
        // Non-finite input reads as silence; huge input is held at 1e6, and the output follows that.
        {{}, {}, Spoil::nan, {}},
        {{}, {}, Spoil::inf, {}},
        {{}, {}, Spoil::huge, {}, 2e6},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(::testing::PrintToString(c.box) + " " + ::testing::PrintToString(c.script));
        Result const r =
            script(c.script, c.box, {"--in", writeWav("in.wav", 1, Impulses(c.spoil)), "--out", path("out.wav")});
        size_t from = 0;
        for (std::string const& line : c.console)
        {
            size_t const at = r.out.find(line + "\n", from);
            ASSERT_NE(at, std::string::npos) << line << "\n" << r.out << r.err;
            from = at + line.size();
        }
        EXPECT_FALSE(contains(r.out, "bug vorta5.zorvoverb~")) << r.out;
        // A refusal the console shows leaves no library trace on standard error.
        EXPECT_FALSE(contains(r.err, "Exception occurred")) << r.err;
        if (!c.created)
        {
            EXPECT_NE(r.status, 0);
            continue;
        }
        ASSERT_EQ(r.status, 0) << r.err;
        EXPECT_FALSE(fs::exists(path("no")));
        int channels = 0;
        std::vector<float> const out = readWav("out.wav", channels);
        ASSERT_EQ(out.size(), size_t(48000 * channels));
        double peak = 0, after = 0;
        for (size_t i = 0; i < out.size(); ++i)
        {
            ASSERT_TRUE(std::isfinite(out[i])) << "sample " << i;
            peak = std::max(peak, double(std::fabs(out[i])));
            if (i >= size_t(36000 * channels))
                after = std::max(after, double(std::fabs(out[i])));
        }
        EXPECT_LE(peak, c.level);
        EXPECT_GT(after, 0.1); // the impulse at 0.75 s comes through
    }
}

} // namespace
} // namespace zorvoverbtest
