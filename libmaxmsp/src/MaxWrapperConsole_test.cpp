/*
 * Checks console posting through the host as well as the splitting on its own. The fixture's sink
 * gathers the printed lines, and take() hands them over and empties the store, so a test can post
 * and compare several times in a row. Expected lines include the host's prefix, the chunk markers
 * and the space that the format adds at the end.
 */
#include "MaxWrapperConsole.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <thread>
#include <vector>

using maxmsp::Console;
using zsp::String;

namespace
{

t_class* consoleClass = nullptr;

void* consoleNew(t_symbol*, long, t_atom*)
{
    return object_alloc(consoleClass);
}

// Posts through the Max runtime and collects the console lines it prints.
class ConsoleTest : public ::testing::Test
{
protected:
    static void SetUpTestSuite()
    {
        maxsdk::host::configure({});
        consoleClass = class_new("maxmsp.console.test", (method)consoleNew, nullptr, sizeof(t_object), nullptr, A_GIMME, 0);
    }

    void SetUp() override
    {
        // The lock covers posts from another thread, as in PostsFromAnotherThread. The line is
        // copied, since a string_view does not own its characters.
        maxsdk::host::setLineSink([this](std::string_view line) {
            std::lock_guard lock(mutex);
            lines.emplace_back(line);
        });
    }
    // The sink captures this, so it has to be removed before the fixture is destroyed.
    void TearDown() override { maxsdk::host::setLineSink(nullptr); }

    std::vector<std::string> take()
    {
        // The lock is held until the result has been built, and the move leaves the member empty,
        // so the next call returns only newer lines.
        std::lock_guard lock(mutex);
        return std::move(lines);
    }

    std::mutex mutex;
    std::vector<std::string> lines;
};

// A text of n bytes whose content shows where each byte came from.
String textOfLength(unsigned long n)
{
    std::string text;
    // The letter changes every 100 bytes and the pattern repeats after 2600: byte 2000 is 'u',
    // since 2000 / 100 is 20.
    for (unsigned long i = 0; i < n; ++i)
        text += static_cast<char>('a' + (i / 100) % 26);
    return String(text);
}

} // namespace

TEST_F(ConsoleTest, EachKindPostsInTheObjectsName)
{
    std::string error;
    t_object* const x = maxsdk::host::newObject(consoleClass, {}, error);
    ASSERT_NE(x, nullptr) << error;

    Console::postMessage(x, "hello");
    Console::postWarning(x, "careful");
    Console::postError(x, "failed: 100% %s %d"); // the text is never a format
    // Even an empty text makes a line, which ends in two spaces: one after the colon and one from
    // the format.
    Console::postBug(x, "");
    Console::postMessage(nullptr, "no object");
    EXPECT_EQ(take(), (std::vector<std::string>{"post maxmsp.console.test: hello ", "warn maxmsp.console.test: careful ",
                                                "error maxmsp.console.test: failed: 100% %s %d ",
                                                "bug maxmsp.console.test:  ", "post : no object "}));
    maxsdk::host::freeObject(x);
}

TEST_F(ConsoleTest, LongTextsArePostedInMarkedChunks)
{
    String const longest = textOfLength(2047);
    Console::postError(nullptr, longest);
    EXPECT_EQ(take(), std::vector<std::string>{"error : " + longest.GetStdString() + " "});

    // One byte over the limit: the cut is at 2000, not 2047, so the second line carries 48 bytes.
    String const twoLines = textOfLength(2048);
    Console::postError(nullptr, twoLines);
    std::string const t = twoLines.GetStdString();
    EXPECT_EQ(take(), (std::vector<std::string>{"error : " + t.substr(0, 2000) + " ... ",
                                                "error :  ... " + t.substr(2000) + " "}));

    String const threeLines = textOfLength(4500);
    Console::postWarning(nullptr, threeLines);
    std::string const u = threeLines.GetStdString();
    EXPECT_EQ(take(), (std::vector<std::string>{"warn : " + u.substr(0, 2000) + " ... ",
                                                "warn :  ... " + u.substr(2000, 2000) + " ... ",
                                                "warn :  ... " + u.substr(4000) + " "}));
}

TEST_F(ConsoleTest, SplitInChunks)
{
    EXPECT_TRUE(Console::splitInChunks(textOfLength(0)).IsEmpty());
    EXPECT_TRUE(Console::splitInChunks(textOfLength(1999)).IsEmpty());

    // A single chunk is both first and last, so it gets no marker.
    String const exact = textOfLength(2000);
    zsp::StringArray const one = Console::splitInChunks(exact);
    ASSERT_EQ(one.Size(), 1u);
    EXPECT_EQ(one[0], exact);

    String const even = textOfLength(4000);
    zsp::StringArray const two = Console::splitInChunks(even);
    ASSERT_EQ(two.Size(), 2u);
    EXPECT_EQ(two[0], even.SubString(0, 2000) + " ...");
    EXPECT_EQ(two[1], " ... " + even.SubString(2000));

    zsp::StringArray const three = Console::splitInChunks(textOfLength(4500));
    ASSERT_EQ(three.Size(), 3u);
    // 2000 and 4 for the ending marker; then 5 for the opening marker, 2000 and 4; then 5 and the
    // remaining 500.
    EXPECT_EQ(three[0].Length(), 2004u);
    EXPECT_EQ(three[1].Length(), 2009u);
    EXPECT_EQ(three[2].Length(), 505u);
}

TEST_F(ConsoleTest, PostsFromAnotherThread)
{
    // Joined before take(), so both lines have been posted when they are counted.
    std::thread([] { Console::postMessage(nullptr, textOfLength(2100)); }).join();
    EXPECT_EQ(take().size(), 2u);
}
