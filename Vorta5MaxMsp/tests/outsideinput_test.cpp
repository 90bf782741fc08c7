// Input a user may give the reverberator and its editor by mistake, as they meet it through
// maxhost: presets that load presets, and messages far longer than any of the vocabulary.
//
// A load that would go round a cycle or nest too deep is refused with one error line that names
// the chain, everything else the presets hold is applied in the order of their lines, and the
// object takes the message sent after it. A message beyond a bound (arguments, bytes) is refused
// naming the bound, and the file and line for a preset line, before any of it is converted; one
// within the bounds reaches the engine, which gives its own reason.
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using maxhosttest::Result;

// The messages one preset load applies (its nested presets included).
constexpr unsigned long kPresetMessages = 4ul << 20;

// `count` times the text.
std::string Repeated(std::string const& text, unsigned long count)
{
    std::string all;
    all.reserve(text.size() * count);
    for (unsigned long i = 0; i < count; ++i)
        all += text;
    return all;
}

class OutsideInputTest : public maxhosttest::HostFolderTest
{
protected:
    OutsideInputTest() : HostFolderTest("zorvoverb_outside_input_", true) {}

    struct Case
    {
        char const* label;
        std::vector<std::pair<std::string, std::string>> files; // name, content
        std::string first;                                      // the file loaded
        std::string reason;                                     // of the one refusal
        double tr0;                                             // "/reverb/tr0" and "/reverb/gain" after the load
        double gain;                                            // (0: not set by the presets)
    };

    std::string load(std::string const& name) const { return "/preset/load " + path(name); }
    std::string quoted(std::string const& name) const { return "\"" + path(name) + "\""; }

    std::vector<Case> cases() const
    {
        // Seventeen presets, each setting the reverberation time and loading the next one.
        std::vector<std::pair<std::string, std::string>> chain;
        for (int i = 1; i <= 17; ++i)
            chain.emplace_back("chain" + std::to_string(i) + ".txt",
                               "/reverb/tr0 " + std::to_string(1 + i / 10) + "." + std::to_string(i % 10) + "\n" +
                                   load("chain" + std::to_string(i + 1) + ".txt") + "\n");
        return {
            {"a preset that loads itself",
             {{"self.txt", "/reverb/tr0 2.5\n" + load("self.txt") + "\n/reverb/gain -3\n"}},
             "self.txt",
             "preset cycle: " + quoted("self.txt") + " loads " + quoted("self.txt"),
             2.5,
             -3},
            {"two presets that load each other",
             {{"a.txt", "/reverb/tr0 2.4\n" + load("b.coll") + "\n"},
              {"b.coll", "1, /reverb/gain -4;\n2, " + load("a.txt") + ";\n"}},
             "a.txt",
             "preset cycle: " + quoted("a.txt") + " loads " + quoted("b.coll") + " which loads " + quoted("a.txt"),
             2.4,
             -4},
            // The last preset's time comes after the first one's: the lines run in order.
            {"a ring of three",
             {{"r1.txt", "/reverb/tr0 2.3\n" + load("r2.txt") + "\n"},
              {"r2.txt", load("r3.coll") + "\n"},
              {"r3.coll", "1, /reverb/gain -5;\n2, /reverb/tr0 2.2;\n3, " + load("r1.txt") + ";\n"}},
             "r1.txt",
             "preset cycle: " + quoted("r1.txt") + " loads " + quoted("r2.txt") + " which loads " +
                 quoted("r3.coll") + " which loads " + quoted("r1.txt"),
             2.2,
             -5},
            // The bound of one load counts the messages of every preset it reads.
            {"a nested preset beyond the messages of one load",
             {{"outer.txt", "/reverb/tr0 2.1\n" + load("more.txt") + "\n"},
              {"more.txt", Repeated("/reverb/gain -2\n", kPresetMessages)}},
             "outer.txt",
             "one preset load applies at most 4194304 messages: " + quoted("more.txt") + " goes beyond",
             2.1,
             0},
            {"a nested binary preset cut short",
             {{"cut.txt", "/reverb/tr0 2.0\n" + load("cut.osc") + "\n/reverb/gain -6\n"},
              {"cut.osc", std::string("#bundle\0\0\0\0\0\0\0\0\1\0\0\0\x40/a\0\0", 24)}},
             "cut.txt",
             quoted("cut.osc") + ": OSC input stream exhausted while reading bundle element content",
             2.0,
             -6},
            {"a chain one deeper than allowed",
             chain,
             "chain1.txt",
             "presets nested more than 16 deep: " + quoted("chain1.txt") + " loads " + quoted("chain2.txt") +
                 " which loads ... (12 more) which loads " + quoted("chain15.txt") + " which loads " +
                 quoted("chain16.txt") + " which loads " + quoted("chain17.txt"),
             2.6,
             0},
        };
    }

    void write(Case const& c) const
    {
        for (auto const& [name, content] : c.files)
            std::ofstream(path(name), std::ios::binary) << content;
    }

    // The output's lines, a console post cut into pieces ("KIND CLASS:  ... rest") joined again.
    static std::vector<std::string> posts(std::string const& out)
    {
        std::vector<std::string> joined;
        for (std::string const& line : lines(out))
        {
            std::size_t const colon = line.find(": ");
            if (!joined.empty() && colon != std::string::npos && line.compare(colon, 7, ":  ... ") == 0)
            {
                std::string& last = joined.back();
                if (last.size() >= 5 && last.compare(last.size() - 5, 5, " ... ") == 0)
                    last.resize(last.size() - 5);
                last += line.substr(colon + 7);
            }
            else
                joined.push_back(line);
        }
        return joined;
    }

    // The number after `prefix` on the last line that starts with it; NaN when none does.
    static double lastValue(std::vector<std::string> const& all, std::string const& prefix)
    {
        double value = std::nan("");
        for (std::string const& line : all)
            if (line.rfind(prefix, 0) == 0)
                value = std::stod(line.substr(prefix.size()));
        return value;
    }
};

// One run per case; the ring is loaded while DSP runs (what it loads then reaches the engine
// through the audio thread's queue).
TEST_F(OutsideInputTest, NestedPresetsTheReverberatorRefusesTheLoadThatGoesRoundOrTooDeep)
{
    std::string const refused = "error vorta5.zorvoverb~: error occurred when processing \"/preset/load \"";
    for (Case const& c : cases())
    {
        SCOPED_TRACE(c.label);
        write(c);
        bool const dsp = std::string(c.label) == "a ring of three";
        std::vector<std::string> script;
        if (dsp)
            script.push_back(":dsp 1");
        for (std::string const& line : {load(c.first), std::string(":pump"), std::string(":tick 1"),
                                        std::string("/reverb/fl 300"), std::string(":tick 1"),
                                        std::string("/post/state")})
            script.push_back(line);
        Result const r = HostFolderTest::script("vorta5.zorvoverb~", script, {}, {});
        ASSERT_EQ(r.status, 0) << r.err;
        std::vector<std::string> const all = posts(r.out);
        std::vector<std::string> errors;
        for (std::string const& line : all)
            if (line.rfind("error", 0) == 0 || line.rfind("bug", 0) == 0)
                errors.push_back(line);
        ASSERT_EQ(errors.size(), 1u) << r.out;
        EXPECT_EQ(errors[0].rfind(refused, 0), 0u) << errors[0];
        EXPECT_TRUE(contains(errors[0], "\". Reason: " + c.reason)) << errors[0];
        EXPECT_NEAR(lastValue(all, "post vorta5.zorvoverb~: /reverb/tr0 "), c.tr0, 1e-6);
        EXPECT_NEAR(lastValue(all, "post vorta5.zorvoverb~: /reverb/gain "), c.gain, 1e-6);
        EXPECT_NEAR(lastValue(all, "post vorta5.zorvoverb~: /reverb/fl "), 300, 1e-6);
    }
}

// Every case in one run of the editor: each refusal, each preset's parameters leaving the
// parameter outlet, then the message sent after them all.
TEST_F(OutsideInputTest, NestedPresetsTheEditorRefusesTheLoadThatGoesRoundOrTooDeep)
{
    std::vector<std::string> script;
    for (Case const& c : cases())
    {
        write(c);
        script.push_back(load(c.first));
        script.push_back(":pump");
    }
    script.push_back("/reverb/fl 300");
    Result const r = HostFolderTest::script("vorta5.zorvoverb", script, {}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    std::vector<std::string> const out = posts(r.out);
    std::size_t from = 0;
    for (Case const& c : cases())
    {
        SCOPED_TRACE(c.label);
        std::string const refusal = "error vorta5.zorvoverb: error occurred when processing \"/preset/load \"";
        while (from < out.size() && out[from].rfind("error", 0) != 0)
            ++from;
        ASSERT_LT(from, out.size()) << r.out;
        EXPECT_EQ(out[from].rfind(refusal, 0), 0u) << out[from];
        EXPECT_TRUE(contains(out[from], "\". Reason: " + c.reason)) << out[from];
        // The presets' values leave the parameter outlet after the refusal, the last one set last.
        std::size_t const next = from + 1;
        for (++from; from < out.size() && out[from].rfind("error", 0) != 0; ++from)
        {
        }
        std::vector<std::string> const sent(out.begin() + long(next), out.begin() + long(from));
        EXPECT_NEAR(lastValue(sent, "outlet 0: /reverb/tr0 "), c.tr0, 1e-6);
        if (c.gain != 0) // the chain leaves the gain as it was
        {
            EXPECT_NEAR(lastValue(sent, "outlet 0: /reverb/gain "), c.gain, 1e-6);
        }
    }
    EXPECT_NEAR(lastValue(out, "outlet 0: /reverb/fl "), 300, 1e-6);
}


// "/speakers/aed" and `count` times the number.
std::string Numbers(unsigned long count, std::string const& number = "1")
{
    std::string line = "/speakers/aed";
    line.reserve(line.size() + count * (number.size() + 1));
    for (unsigned long i = 0; i < count; ++i)
        line += " " + number;
    return line;
}

// A line `bytes` long in all.
std::string LineOfBytes(unsigned long bytes)
{
    // 61680 numbers of 16 characters: about 1 MiB, under the argument bound; the last one pads.
    std::string line = Numbers(61679, "1.00000000000000");
    line += " 1." + std::string(bytes - line.size() - 3, '0');
    return line;
}

TEST_F(OutsideInputTest, LongMessagesBeyondABoundNothingIsConvertedWithinItTheEngineAnswers)
{
    constexpr unsigned long kArguments = 65536;
    constexpr unsigned long kBytes = 1ul << 20;
    struct Case
    {
        char const* label;
        std::string file; // a preset file holding `line`, or "" to send it as a Max message
        std::string line;
        std::string error; // what the error line holds
    };
    std::string const tooLong = "OSC message too long: ";
    std::string const tooMany = "OSC message with too many arguments: more than 65536 in \"/speakers/aed 1 1 1 ";
    std::string const engine = "Reason: invalid number of coordinates in list";
    std::vector<Case> const cases = {
        {"500 000 numbers in a text preset", "half-million.txt", Numbers(500000, "1.5"),
         "half-million.txt\", line 2: " + tooLong + "2000013 bytes (at most 1048576) in \"/speakers/aed 1.5 1.5 "},
        {"500 000 numbers in a coll preset", "half-million.coll", Numbers(500000, "1.5"),
         // (what follows the comma, its blank included)
         "half-million.coll\", line 2: " + tooLong + "2000014 bytes (at most 1048576) in \" /speakers/aed 1.5 1.5 "},
        {"one argument too many", "many.txt", Numbers(kArguments + 1), "many.txt\", line 2: " + tooMany},
        {"as many arguments as allowed", "enough.txt", Numbers(kArguments), engine},
        {"one byte too many", "long.txt", LineOfBytes(kBytes + 1),
         "long.txt\", line 2: " + tooLong + "1048577 bytes (at most 1048576)"},
        {"as many bytes as allowed", "full.txt", LineOfBytes(kBytes), engine},
        // (after the first line's gain)
        {"one message too many", "messages.txt", Repeated("/reverb/fl 300\n", kPresetMessages - 1) + "/reverb/fl 301",
         "messages.txt\", line 4194305: more than 4194304 messages in one preset"},
        {"500 000 atoms", "", Numbers(500000, "1.5"),
         "too many atoms for an OSC message: 500000 (at most 65536) in \"/speakers/aed\""},
        {"one atom too many", "", Numbers(kArguments + 1),
         "too many atoms for an OSC message: 65537 (at most 65536) in \"/speakers/aed\""},
        {"as many atoms as allowed", "", Numbers(kArguments), engine},
    };
    // One run: each case, then a message the object must take and its state.
    std::vector<std::string> script;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        Case const& c = cases[i];
        if (c.file.empty())
            script.push_back(c.line);
        else
        {
            std::ofstream out(path(c.file), std::ios::binary);
            out << (c.file.find(".coll") != std::string::npos ? "1, /reverb/gain -3;\n2, " + c.line + ";\n"
                                                               : "/reverb/gain -3\n" + c.line + "\n");
            script.push_back("/preset/load " + path(c.file));
            script.push_back(":pump");
        }
        script.push_back("/reverb/tr0 " + std::to_string(i + 1));
        script.push_back("/post/state");
    }
    // A file of script lines: a command line holds no argument this long.
    {
        std::ofstream out(path("script.txt"), std::ios::binary);
        for (std::string const& line : script)
            out << line << "\n";
    }
    Result const r = run({"-f", path("script.txt"), "vorta5.zorvoverb~"});
    ASSERT_EQ(r.status, 0) << r.err.substr(0, 2000);
    std::vector<std::string> const out = lines(r.out);
    std::size_t from = 0;
    for (std::size_t i = 0; i < cases.size(); ++i)
    {
        Case const& c = cases[i];
        SCOPED_TRACE(c.label);
        while (from < out.size() && out[from].rfind("error vorta5.zorvoverb~: ", 0) != 0)
            ++from;
        ASSERT_LT(from, out.size());
        // The error, in console chunks when it quotes a long message.
        std::string report = out[from];
        std::string const more = "error vorta5.zorvoverb~:  ... ";
        for (++from; from < out.size() && out[from].rfind(more, 0) == 0; ++from)
            report += out[from].substr(more.size());
        EXPECT_NE(report.find(c.error), std::string::npos) << report.substr(0, 600);
        if (c.error != engine)
        {
            EXPECT_LT(report.size(), 300u) << "a refusal quotes only the start of the message";
        }
        // The message after it was taken.
        std::string const taken = "post vorta5.zorvoverb~: /reverb/tr0 " + std::to_string(i + 1) + " ";
        while (from < out.size() && out[from] != taken)
            ++from;
        ASSERT_LT(from, out.size()) << taken;
    }
    EXPECT_TRUE(r.err.find("AddressSanitizer") == std::string::npos);
}

} // namespace
} // namespace zorvoverbtest
