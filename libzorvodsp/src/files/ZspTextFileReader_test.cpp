/*
 * Writes small files into the fixture's work folder and reads them back, first for the way lines
 * are split, then for the reader's state across failed opens, reopening and closing. The expected
 * refusals are compared word for word, so a change to the gate's messages breaks these tests.
 */
#include "files/ZspFileTestSupport.h"
#include "files/ZspTextFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::File;
using zsp::TextFileReader;

namespace
{

// The name and the limit both appear in the refusal text expected below.
constexpr outside::Format kLines{"line file", 64};

class TextFileReaderTest : public zsp::testing::TemporaryHomeTest
{
protected:
    // Reads lines.txt anew with a fresh reader on each call, so both modes can be run on the same
    // contents.
    std::vector<std::string> Lines(bool stopAtCarriageReturn)
    {
        TextFileReader reader;
        std::string error;
        // ASSERT_TRUE cannot stand in a function that returns a value. After a failed open the
        // loop does not run and the result is empty.
        EXPECT_TRUE(reader.Open(File("lines.txt"), kLines, error)) << error;
        std::vector<std::string> lines;
        // The end is tested before each read, so the line that meets it is still collected.
        while (!reader.IsExhausted())
            lines.push_back(reader.GetNextLine(stopAtCarriageReturn).GetStdString());
        return lines;
    }
};

} // namespace

TEST_F(TextFileReaderTest, LineEndings)
{
    WriteText(m_work / "lines.txt", "a\r\nb");
    EXPECT_EQ(Lines(true), (std::vector<std::string>{"a", "", "b"}));
    EXPECT_EQ(Lines(false), (std::vector<std::string>{"a\r", "b"}));

    WriteText(m_work / "lines.txt", "one\ntwo\n");
    EXPECT_EQ(Lines(true), (std::vector<std::string>{"one", "two", ""}));
    WriteText(m_work / "lines.txt", "");
    // An empty file opens unexhausted, so one read returns an empty line before the end is known.
    EXPECT_EQ(Lines(true), (std::vector<std::string>{""}));
}

TEST_F(TextFileReaderTest, OpenAndClose)
{
    TextFileReader reader;
    std::string error;
    EXPECT_EQ(reader.GetNextLine(true), ""); // nothing open
    EXPECT_FALSE(reader.Open(File("missing.txt"), kLines, error));
    EXPECT_EQ(error, "\"" + File("missing.txt").GetFullPathName().GetStdString() +
                         "\" cannot be opened: No such file or directory");
    EXPECT_TRUE(reader.IsExhausted()); // a reading loop ends at once
    EXPECT_EQ(reader.GetNextLine(true), "");

    WriteText(m_work / "a.txt", "first\n");
    WriteText(m_work / "b.txt", "second\n");
    EXPECT_TRUE(reader.Open(File("a.txt"), kLines, error));
    EXPECT_EQ(reader.GetNextLine(true), "first");
    // At this point a.txt still has its empty last line unread; getting "second" below shows that
    // the position was reset.
    EXPECT_TRUE(reader.Open(File("b.txt"), kLines, error)); // closes a.txt, even after a failed state
    EXPECT_EQ(reader.GetFile().GetFileName(), "b.txt");
    EXPECT_EQ(reader.GetNextLine(true), "second");
    reader.Close();
    reader.Close(); // closing twice is harmless
    EXPECT_EQ(reader.GetNextLine(true), "");

    // Beyond the format's limit: refused before a byte is read, and nothing is left open.
    WriteText(m_work / "long.txt", std::string(65, 'x'));
    // 65 bytes is the smallest size above the limit of 64.
    EXPECT_FALSE(reader.Open(File("long.txt"), kLines, error));
    EXPECT_EQ(error, "\"" + File("long.txt").GetFullPathName().GetStdString() +
                         "\" is too large for a line file: 65 bytes (at most 64 bytes)");
    EXPECT_TRUE(reader.IsExhausted());
}
