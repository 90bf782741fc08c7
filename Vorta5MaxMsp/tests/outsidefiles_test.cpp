// Outside files as a user hands them to vorta5.zorvoverb~ and its editor vorta5.zorvoverb, one row
// a reader: the neighbours of a real file name (a fifo without a writer, a socket, a link to a
// device, a folder, a sparse file one byte over the format's limit, a loop of links, /dev/zero
// itself) are each refused with one error line that names the file and its fault, within an
// address-space limit and without waiting (a hang fails by the test's time-out), and a valid
// message afterwards still takes effect. One maxhost run per reader holds all its cases.
#include "MaxhostRunner.h"
#include "OutsideFileCases.h"

#include "outsidefiles.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace outsidefilestest
{
namespace
{

namespace fs = std::filesystem;
using maxhosttest::OutsideFileCase;
using maxhosttest::Result;

// The memory maxhost may take while it refuses the files: a reader that read a device or a sparse
// file would need far more.
constexpr unsigned kMemoryMegabytes = 1024;

struct Reader
{
    std::vector<std::string> box;   // the class and its box arguments
    std::vector<std::string> setup; // script lines before the cases
    std::string message;            // the cases' message, the path after it
    std::string name;               // a real file name of the reader (its extension matters)
    bool anyName;                   // takes a name without that extension (so /dev/zero too)
    outside::Format format;
    std::vector<std::string> after; // valid lines afterwards
    std::string effect;             // an output line they make
};

class OutsideFilesTest : public maxhosttest::HostFolderTest
{
protected:
    OutsideFilesTest() : HostFolderTest("outsidefiles_", true) {}

    // The reader's cases in one run: each refusal is one error line holding the quoted path and
    // its fault, in the order sent, and the valid lines take effect afterwards.
    void expectRefusals(Reader const& reader)
    {
        SCOPED_TRACE(reader.box[0] + " " + reader.message + " (" + reader.name + ")");
        fs::path const folder = dir_ / fs::path(reader.name).stem();
        fs::create_directories(folder);
        std::vector<OutsideFileCase> cases =
            maxhosttest::makeOutsideFileCases(folder, reader.name, reader.format.maxBytes);
        if (reader.anyName)
            cases.push_back({"the device itself", "/dev/zero", "is a character device, not a file"});
        std::vector<std::string> args;
        for (std::string const& line : reader.setup)
            args.insert(args.end(), {"-e", line});
        for (OutsideFileCase const& c : cases)
            args.insert(args.end(), {"-e", reader.message + " " + c.path});
        for (std::string const& line : reader.after)
            args.insert(args.end(), {"-e", line});
        args.insert(args.end(), reader.box.begin(), reader.box.end());
        Result const r = maxhosttest::runMaxhostWithin(dir_, args, kMemoryMegabytes);
        ASSERT_EQ(r.status, 0) << r.err << r.out;
        std::vector<std::string> const out = lines(r.out);
        std::size_t from = 0;
        for (OutsideFileCase const& c : cases)
        {
            SCOPED_TRACE(c.label);
            std::string const refusal = "\"" + c.path + "\" " + c.fault;
            std::size_t naming = 0, at = out.size();
            for (std::size_t i = 0; i < out.size(); ++i)
                if (contains(out[i], "\"" + c.path + "\""))
                {
                    ++naming;
                    if (at == out.size() && i >= from && out[i].rfind("error ", 0) == 0 && contains(out[i], refusal))
                        at = i;
                }
            EXPECT_EQ(naming, 1u) << r.out;
            ASSERT_LT(at, out.size()) << refusal << "\n" << r.out;
            from = at + 1;
        }
        EXPECT_TRUE(contains(r.out, reader.effect + "\n")) << reader.effect << "\n" << r.out;
    }

    std::string writeFile(std::string const& name, std::string const& bytes) const
    {
        std::ofstream(path(name), std::ios::binary) << bytes;
        return path(name);
    }
};

TEST_F(OutsideFilesTest, EveryReaderOfTheReverberatorRefusesWhatIsNotAFile)
{
    namespace formats = outside::formats;
    std::string const preset = writeFile("good.txt", "/reverb/tr0 3.5\n");
    std::vector<std::string> const two{"vorta5.zorvoverb~", "@speakers", "2"};
    std::vector<std::string> const after{"/reverb/tr0 3.5", "/dump"};
    std::string const effect = " /reverb/tr0 3.5";
    std::vector<std::string> const binaural{"/panning/type binaural"}, near{"/panning/type nearfieldbinaural"};
    Reader const readers[] = {
        {two, {}, "/preset/load", "room.txt", true, formats::Preset, {"/preset/load " + preset, ":pump", "/dump"},
         effect},
        {two, {}, "/preset/load", "room.osc", true, formats::Preset, after, effect},
        {two, {}, "/preset/load", "room.coll", true, formats::Preset, after, effect},
        {{"vorta5.zorvoverb~", "@speakers", "16"}, {"/panning/type wfs"}, "/load", "line.sdif", true, formats::WfsSet,
         after, effect},
        {two, binaural, "/hrtf", "head.hrtf", false, formats::SdifHrtfSet, after, effect},
        {two, binaural, "/load", "ears.hrtf", false, formats::SdifHrtfSet, after, effect},
        {two, binaural, "/hrtf", "head.sofa", false, formats::SofaSet, after, effect},
        {two, near, "/nearfield/file", "near.near", false, formats::SdifHrtfSet, after, effect},
        {two, near, "/nearfield/file", "near.sofa", false, formats::SofaSet, after, effect},
    };
    for (Reader const& reader : readers)
        expectRefusals(reader);
}

// The editor needs a display (the tests run under Xvfb).
TEST_F(OutsideFilesTest, EveryReaderOfTheEditorRefusesWhatIsNotAFile)
{
    namespace formats = outside::formats;
    std::vector<std::string> const editor{"vorta5.zorvoverb"};
    std::vector<std::string> const after{"/reverb/tr0 3.5", "/dump"};
    std::string const effect = " /reverb/tr0 3.5";
    Reader const readers[] = {
        {editor, {}, "/preset/load", "room.txt", true, formats::Preset, after, effect},
        {editor, {}, "/preset/load", "room.coll", true, formats::Preset, after, effect},
        {editor, {}, "/keymapping/load", "keys.xml", false, formats::KeyMapping, after, effect},
        {editor, {}, "/viewer/backgroundimage/file", "plan.png", true, formats::Picture, after, effect},
        {editor, {}, "/direct/filter/curve/1/load", "response.wav", true, formats::AudioFile, after, effect},
    };
    for (Reader const& reader : readers)
        expectRefusals(reader);
}

} // namespace
} // namespace outsidefilestest
