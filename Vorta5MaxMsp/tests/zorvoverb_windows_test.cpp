// The help, status and snapshot windows of vorta5.zorvoverb~ as a user meets them through
// maxhost: with an X display (scripts/test.sh runs the tests under Xvfb) they open, toggle and
// refuse malformed messages; without one they refuse to open with a clear reason. Either way the
// object goes on rendering exactly what it renders without them.
#include "ZorvoVerbHost.h"

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

// Each test renders the same input twice, once with no extra messages and once with window
// messages, then compares the host's error lines with an exact list and the two outputs sample for
// sample.
class WindowsTest : public HostTest
{
protected:
    std::vector<std::string> const box{"@sources", "2", "@speakers", "4"};

    std::vector<float> input() const
    {
        // Two interleaved channels of 9600 frames. The fixed seed gives both renders of a test
        // identical noise, without which their outputs could not be compared for equality.
        std::vector<float> samples(2 * 9600);
        unsigned int seed = 11;
        for (float& s : samples)
        {
            seed = seed * 1664525u + 1013904223u;
            // The top 24 bits of the seed, centred on zero, map to -0.25 up to just under 0.25: a
            // shifted value of 0 gives -0.25, and 8388608 gives 0. Integers of this size convert
            // to float exactly.
            s = float(int(seed >> 8) - (1 << 23)) / float(1 << 23) * 0.25f;
        }
        return samples;
    }

    // Renders the input with the script; the output channels, interleaved.
    std::vector<float> render(std::vector<std::string> const& script, char const* name, Result& result) const
    {
        // The caller's messages go between the same opening and closing lines in every render, so
        // the messages are all that differs between two runs.
        std::vector<std::string> lines{"/source/1/aed 30 0 2", ":tick 10"};
        lines.insert(lines.end(), script.begin(), script.end());
        lines.push_back(":tick 20");
        // The parameter hides the inherited method of the same name, hence the qualified call. The
        // name keeps the WAV files of a test's two renders apart.
        result = HostTest::script(lines, box,
                                  {"--in", writeWav(std::string(name) + "-in.wav", 2, input()), "--out",
                                   path(std::string(name) + ".wav")});
        int channels = 0;
        // A failed run gives an empty vector. Callers must check the status first, since two
        // failed renders would compare equal.
        return result.status == 0 ? readWav(std::string(name) + ".wav", channels) : std::vector<float>();
    }

    static std::vector<std::string> errors(std::string const& out)
    {
        std::vector<std::string> found;
        // Matches only at the start of a line and keeps the output order, so comparing with an
        // expected list also catches extra, missing or reordered errors.
        for (std::string const& line : lines(out))
            if (line.rfind("error ", 0) == 0 || line.rfind("bug ", 0) == 0)
                found.push_back(line);
        return found;
    }
};

// Restores DISPLAY when the test ends.
class DisplayUnset
{
public:
    DisplayUnset()
    {
        // Copied before the variable is removed, because the pointer from getenv may not stay
        // valid after that.
        if (char const* display = std::getenv("DISPLAY"))
            saved = display;
        unsetenv("DISPLAY");
    }
    ~DisplayUnset()
    {
        if (saved)
            setenv("DISPLAY", saved->c_str(), 1);
    }

private:
    // Empty when DISPLAY was not set, in which case the destructor leaves it unset; a DISPLAY set
    // to an empty string is restored as such.
    std::optional<std::string> saved;
};

std::string const prefix = "error vorta5.zorvoverb~: error occurred when processing ";

TEST_F(WindowsTest, OpenToggleAndRefuseOnADisplay)
{
    char const* display = std::getenv("DISPLAY");
    // An unset and an empty DISPLAY both skip the test.
    if (display == nullptr || *display == '\0')
        GTEST_SKIP() << "no X display";
    Result plain, withWindows;
    std::vector<float> const reference = render({}, "plain", plain);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<float> const out = render({"/help", "/status/openorclose", "/status/openorclose", ":dblclick",
                                           "/help/font/size 14", "/status/font/size 1e30", "/status/font/size -3",
                                           "/help/floating 2", "/status/hidesondeactivate 1", "/help/close",
                                           // refused: the Part's argument forms, non-finite numbers
                                           "/help 1", "/help/font/size 1e999", "/help/font/size -1e999",
                                           "/help/font/size nan", "/help/floating 1.", "/status/bogus", "/helpful",
                                           // the object keeps working
                                           "/dump"},
                                          "windows", withWindows);
    ASSERT_EQ(withWindows.status, 0) << withWindows.err;
    // One entry per refused message, in script order. The host echoes parsed values: 1e999 comes
    // back as inf, and "1." as 1. The font sizes 1e30 and -3 and "/help/floating 2" have no entry,
    // so they must pass without an error.
    std::vector<std::string> const expected{
        prefix + "\"/help 1\". Reason: error occurred when processing \"/help 1\" ",
        prefix + "\"/help/font/size inf\". Reason: error occurred when processing \"/help/font/size inf\" ",
        prefix + "\"/help/font/size -inf\". Reason: error occurred when processing \"/help/font/size -inf\" ",
        prefix + "\"/help/font/size \"nan\"\". Reason: error occurred when processing \"/help/font/size \"nan\"\" ",
        prefix + "\"/help/floating 1\". Reason: error occurred when processing \"/help/floating 1\" ",
        prefix + "\"/status/bogus\". Reason: error occurred when processing \"/status/bogus\" ",
        prefix + "\"/helpful\". Reason: unknown address ",
    };
    EXPECT_EQ(errors(withWindows.out), expected) << withWindows.out;
    EXPECT_TRUE(contains(withWindows.out, "outlet 4: /panning/type ")) << withWindows.out; // "/dump" answers
    ASSERT_EQ(out.size(), reference.size());
    EXPECT_EQ(out, reference); // windows never touch the audio
}

TEST_F(WindowsTest, WithoutADisplayTheWindowsRefuseAndTheObjectWorks)
{
    Result plain, refused;
    std::vector<float> const reference = render({}, "plain", plain);
    ASSERT_EQ(plain.status, 0) << plain.err;
    std::vector<float> out;
    {
        // The scope ends right after the render, so DISPLAY is back before any assertion can leave
        // the test.
        DisplayUnset const noDisplay;
        out = render({"/help", ":dblclick", "/status/open", "/dump"}, "refused", refused);
    }
    ASSERT_EQ(refused.status, 0) << refused.err;
    std::string const reason = "no display: windows cannot be opened";
    // The double click is not a typed message, so its error carries the bare reason without the
    // shared prefix.
    std::vector<std::string> const expected{
        prefix + "\"/help\". Reason: " + reason + " ",
        "error vorta5.zorvoverb~: " + reason + " ",
        prefix + "\"/status/open\". Reason: " + reason + " ",
    };
    EXPECT_EQ(errors(refused.out), expected) << refused.out;
    EXPECT_TRUE(contains(refused.out, "outlet 4: /panning/type ")) << refused.out; // "/dump" still answers
    EXPECT_EQ(out, reference);
}

} // namespace
} // namespace zorvoverbtest
