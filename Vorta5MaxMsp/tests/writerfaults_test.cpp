// Saving as a user does it where saving goes wrong, for every writer of vorta5.zorvoverb~ and its
// editor vorta5.zorvoverb: a full file system, a read-only folder, a protected file, a private
// file, a symbolic link, a hard link, a fifo, a device, a path under a file, folders to be made, a
// killed save's temporary and a link planted in a shared folder (WriterFaultCases.h),
// all cases of an external in one maxhost run. A refusal names the file and the system's reason
// and leaves the earlier file as it was; a save that may go ahead writes a whole file and keeps
// its mode and its link; nothing partial is left.
#include "MaxhostRunner.h"
#include "WriterFaultCases.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace writerfaultstest
{
namespace
{

namespace fs = std::filesystem;
using maxhosttest::Result;

bool wholeTextPreset(std::string const& bytes) { return bytes.find("/reverb/tr0 2.5") != std::string::npos; }
bool wholeBinaryPreset(std::string const& bytes) { return bytes.rfind(std::string("#bundle\0", 8), 0) == 0; }
bool wholeCollPreset(std::string const& bytes)
{
    return bytes.rfind("1, ", 0) == 0 && bytes.find("/reverb/tr0 2.5;") != std::string::npos &&
           bytes.back() == '\n';
}
bool wholeKeyMappings(std::string const& bytes)
{
    return bytes.find("<KEYMAPPINGS") != std::string::npos && bytes.find("</KEYMAPPINGS>") != std::string::npos;
}

class WriterFaultsTest : public maxhosttest::HostFolderTest
{
protected:
    WriterFaultsTest() : HostFolderTest("writerfaults_", true) {}
};

TEST_F(WriterFaultsTest, ThePresetsOfTheReverberator)
{
    maxhosttest::expectWriterFaults(dir_, {"vorta5.zorvoverb~"}, {"/reverb/tr0 2.5"},
                 {{"/preset/export", "state.txt", wholeTextPreset, true},
                  {"/preset/export", "state.osc", wholeBinaryPreset, true},
                  {"/preset/export", "state.coll", wholeCollPreset}});
}

TEST_F(WriterFaultsTest, ThePresetsAndKeyMappingsOfTheEditor)
{
    maxhosttest::expectWriterFaults(dir_, {"vorta5.zorvoverb"}, {"/reverb/tr0 2.5"},
                 {{"/preset/export", "editor.txt", wholeTextPreset, true},
                  {"/keymapping/export", "keys.xml", wholeKeyMappings, true}});
}

// "/exportref" writes its three pages into the home folder, all or none, and says where.
TEST_F(WriterFaultsTest, ReferencePagesAreWrittenAllOrNone)
{
    std::string const name = "vorta5.zorvoverb~";
    std::vector<std::string> const pages{path("vorta5.zorvoverb_tilda.tex"), path(name + ".md"),
                                         path(name + ".maxref.xml")};
    Result r = script("vorta5.zorvoverb~", {"/exportref"}, {}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "post vorta5.zorvoverb~: reference pages written: \"" + pages[0] + "\", \"" +
                                    pages[1] + "\", \"" + pages[2] + "\" \n"))
        << r.out;
    for (std::string const& page : pages)
        EXPECT_TRUE(fs::is_regular_file(page)) << page;

    // One page that may not be replaced: none is, and the reason names it.
    std::string const earlierXml = slurp(pages[2]);
    std::ofstream(pages[2], std::ios::app) << "<!-- kept -->\n";
    ::chmod(pages[1].c_str(), 0444);
    std::ofstream(pages[0], std::ios::app) << "% kept\n";
    r = script("vorta5.zorvoverb~", {"/exportref"}, {}, {});
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "error vorta5.zorvoverb~: no reference page written: \"" + pages[1] +
                                    "\" cannot be written: Permission denied (it is write-protected: mode 444)"))
        << r.out;
    EXPECT_NE(slurp(pages[0]).find("% kept"), std::string::npos);
    EXPECT_EQ(slurp(pages[2]), earlierXml + "<!-- kept -->\n");
    ::chmod(pages[1].c_str(), 0644);

    // A home folder that does not exist is not made: refused, nothing written.
    std::string const missing = path("gone/home");
    r = maxhosttest::runMaxhost(dir_, {"-e", "/exportref", "-e", "/preset/export relative.txt", "vorta5.zorvoverb~"},
                                missing);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_TRUE(contains(r.out, "error vorta5.zorvoverb~: no reference page written: \"" + missing +
                                    "/vorta5.zorvoverb_tilda.tex\" cannot be written: No such file or directory "
                                    "(the folder \"" +
                                    missing + "\" does not exist)"))
        << r.out;
    EXPECT_TRUE(contains(r.out, "error vorta5.zorvoverb~: \"" + missing +
                                    "/relative.txt\" cannot be written: No such file or directory (the folder \"" +
                                    missing + "\" does not exist)"))
        << r.out;
    EXPECT_FALSE(fs::exists(path("gone")));
}

} // namespace
} // namespace writerfaultstest
