// Messages far longer than any of the vocabulary, as a user meets them through maxhost: a preset
// line of 500 000 numbers and the neighbours of each bound (arguments and bytes), in a text and in
// a coll preset, and a Max message of as many atoms. Beyond a bound the error names the bound (and
// the file and line for a preset) and nothing of the message is converted; within it the message
// reaches the engine, which gives its own reason. The engine then takes the next message.
#include "MaxhostRunner.h"

#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

namespace zorvoverbtest
{
namespace
{

using maxhosttest::Result;

class LongMessagesTest : public maxhosttest::HostFolderTest
{
protected:
    LongMessagesTest() : HostFolderTest("zorvoverb_long_messages_", true) {}
};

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

TEST_F(LongMessagesTest, BeyondABoundNothingIsConvertedWithinItTheEngineAnswers)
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
