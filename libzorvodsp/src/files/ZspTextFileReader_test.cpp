#include "files/ZspFileTestSupport.h"
#include "files/ZspTextFileReader.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using zsp::File;
using zsp::TextFileReader;

namespace
{

class TextFileReaderTest : public zsp::testing::TemporaryHomeTest
{
protected:
    std::vector<std::string> Lines(bool stopAtCarriageReturn)
    {
        TextFileReader reader;
        EXPECT_TRUE(reader.Open(File("lines.txt")));
        std::vector<std::string> lines;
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
    EXPECT_EQ(Lines(true), (std::vector<std::string>{""}));
}

TEST_F(TextFileReaderTest, OpenAndClose)
{
    TextFileReader reader;
    EXPECT_EQ(reader.GetNextLine(true), ""); // nothing open
    EXPECT_FALSE(reader.Open(File("missing.txt")));
    EXPECT_TRUE(reader.IsExhausted()); // a reading loop ends at once
    EXPECT_EQ(reader.GetNextLine(true), "");

    WriteText(m_work / "a.txt", "first\n");
    WriteText(m_work / "b.txt", "second\n");
    EXPECT_TRUE(reader.Open(File("a.txt")));
    EXPECT_EQ(reader.GetNextLine(true), "first");
    EXPECT_TRUE(reader.Open(File("b.txt"))); // closes a.txt, even after a failed state
    EXPECT_EQ(reader.GetFile().GetFileName(), "b.txt");
    EXPECT_EQ(reader.GetNextLine(true), "second");
    reader.Close();
    reader.Close(); // closing twice is harmless
    EXPECT_EQ(reader.GetNextLine(true), "");
}
