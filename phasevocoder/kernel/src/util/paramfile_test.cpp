/*
 * Checks parameter reading in three stages: lines from temporary files, numbers from strings in
 * memory through a moving cursor, and the opening of files by full path or through a search
 * folder. Failures that end a run arrive here as exceptions, which paramFatalText turns into text
 * that a test can compare. The TMXPARAMS environment variable belongs to the whole process, so the
 * opening test sets and clears it in a fixed order.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>

#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

using pvtest::TempFile;

namespace {
// The text of the MessageDie that ends f, or "(none)".
template <class F>
std::string paramFatalText(F f) {
    try {
        // The result "(none)" means that f returned normally, so a check against it with EXPECT_NE
        // asks only for some fatal error, whatever its words. Exceptions of other types pass
        // through and fail the test.
        f();
    } catch (const tmx_2_99_122::TMXError& e) {
        // Checked here once, so each fatal case in the tests also proves the code -42.
        EXPECT_EQ(e.getCode(), -42);
        return e.what();
    }
    return "(none)";
}

std::vector<std::string> allLines(const std::string& content) {
    TempFile file(content);
    FILE* f = std::fopen(file.c_str(), "r");
    // Lines are copied into strings at once, so the result does not depend on how long the pointer
    // from next_line stays valid.
    std::vector<std::string> lines;
    while (const char* line = next_line(f)) lines.emplace_back(line);
    std::fclose(f);
    return lines;
}
}  // namespace

TEST(ParameterFiles, NextLineSkipsBlankAndCommentLines) {
    using L = std::vector<std::string>;
    EXPECT_EQ(allLines("\n  \n\t\t\n# comment\n#\n"), L{});
    // The # starts a comment only in the first column; after two spaces the line is returned
    // whole, indentation included.
    EXPECT_EQ(allLines("  # word\n"), L{"  # word"});
    // A carriage return before the line feed is dropped, and a last line without a line end still
    // counts. The parentheses keep the preprocessor from splitting the braced list at its commas.
    EXPECT_EQ(allLines("a 1\r\nb 2\r\n\r\nc 3"), (L{"a 1", "b 2", "c 3"}));
    // A vertical tab does not count as blank, unlike spaces and tabs.
    EXPECT_EQ(allLines("\v\n"), L{"\v"});
    // Lines of any length are read whole.
    const std::string longLine(5000, 'x');
    EXPECT_EQ(allLines(longLine + "\nend\n"), (L{longLine, "end"}));

    TempFile file("\n# c\n \t\r\n line\n");
    FILE* f = std::fopen(file.c_str(), "r");
    std::string line;
    // The string form skips the same lines, here an empty one, a comment and one of blanks with a
    // carriage return, and keeps the leading space of the line it returns.
    ASSERT_NE(next_line2(f, line), nullptr);
    EXPECT_EQ(line, " line");
    EXPECT_EQ(next_line2(f, line), nullptr);
    std::fclose(f);
}

TEST(ParameterFiles, NextNumberReadsOneWordAtATime) {
    const char* text = " 1e3 2";
    const char* cursor = text;
    double d = 0;
    // The cursor skips the blank at 0, reads "1e3" from 1 to 3 and stops at 4, on the blank before
    // the next word.
    EXPECT_TRUE(next_number(&cursor, &d, NUM_DOUBLE, true));
    EXPECT_EQ(d, 1000.0);
    EXPECT_EQ(cursor, text + 4);
    EXPECT_TRUE(next_number(&cursor, &d, NUM_DOUBLE, false));
    EXPECT_EQ(d, 2.0);
    // With false as the last argument, running out of text is an ordinary result and not an error.
    EXPECT_FALSE(next_number(&cursor, &d, NUM_DOUBLE, false));

    int i = 0;
    cursor = "3.7 x";
    // An integer is cut towards zero, 3.7 to 3, and the whole word is consumed, so ".7" is not met
    // by the next call.
    EXPECT_TRUE(next_number(&cursor, &i, NUM_INT, true));
    EXPECT_EQ(i, 3);
    EXPECT_STREQ(cursor, " x");
    float f = 0;
    cursor = "\t12abc 5";
    // The digits at the start of a word are enough: "12abc" gives 12 and the cursor moves past
    // "abc" as well.
    EXPECT_TRUE(next_number(&cursor, &f, NUM_FLOAT, true));
    EXPECT_EQ(f, 12.f);
    EXPECT_STREQ(cursor, " 5");

    const char* blanks = "  \t ";
    cursor = blanks;
    EXPECT_FALSE(next_number(&cursor, &d, NUM_DOUBLE, false));
    // A failed read of blanks leaves the cursor where it was.
    EXPECT_EQ(cursor, blanks);
    cursor = "word";
    EXPECT_FALSE(next_number(&cursor, &d, NUM_DOUBLE, false));
    EXPECT_FALSE(next_number(nullptr, &d, NUM_DOUBLE, false));

    // Fatal cases (without a catalogue the key stands for its text).
    EXPECT_EQ(paramFatalText([&] {
                  // The same blank text that gave false above is fatal once the number is
                  // required.
                  cursor = blanks;
                  next_number(&cursor, &d, NUM_DOUBLE, true);
              }),
              "\n*** ERROR: general:nomoreparams\n");
    // Values that are not finite are fatal even when the number is optional. 1e999 belongs here
    // because it is beyond the range of a double, about 1.8e308.
    for (const char* bad : {"nan", "inf 3", "-INF", "1e999"}) {
        SCOPED_TRACE(bad);
        EXPECT_EQ(paramFatalText([&] {
                      cursor = bad;
                      next_number(&cursor, &d, NUM_DOUBLE, false);
                  }),
                  "general:nomatchparams");
    }
    EXPECT_NE(paramFatalText([&] {
                  cursor = "word";
                  next_number(&cursor, &d, NUM_DOUBLE, true);
              }),
              "(none)");
    // An integer beyond 32 bits is refused, not wrapped.
    EXPECT_NE(paramFatalText([&] {
                  cursor = "99999999999";
                  next_number(&cursor, &i, NUM_INT, false);
              }),
              "(none)");
}

TEST(ParameterFiles, OpeningWithAndWithoutTheSearchFolder) {
    // A path is full when it begins with "/", "./" or "../"; a slash further on, as in "a/b", or a
    // lone leading dot is not enough.
    EXPECT_TRUE(is_full_path("/a"));
    EXPECT_TRUE(is_full_path("./a"));
    EXPECT_TRUE(is_full_path("../a"));
    EXPECT_FALSE(is_full_path("a/b"));
    EXPECT_FALSE(is_full_path(""));
    EXPECT_FALSE(is_full_path(".a"));

    // The 64 is the largest size in bytes that is let through.
    constexpr outside::Format kParams{"parameter file", 64};
    // A null name quietly gives null, while an empty name is fatal.
    EXPECT_EQ(openParamFile(nullptr, kParams), nullptr);
    EXPECT_EQ(paramFatalText([&] { openParamFile("", kParams); }), "util:bpopenerror_empty");

    TempFile file("1 2\n");
    const std::string folder = file.path().parent_path().string();
    const std::string name = file.path().filename().string();
    // Cleared first, so that a value inherited from the environment cannot let the bare name below
    // be found.
    unsetenv("TMXPARAMS");
    FILE* f = openParamFile(file.c_str(), kParams);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(paramFatalText([&] { openParamFile(name.c_str(), kParams); }), "util:outsidefile");

    setenv("TMXPARAMS", folder.c_str(), 1);
    f = openParamFile(name.c_str(), kParams);
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    f = openParamFile(file.c_str(), kParams);  // a full path is opened directly
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    setenv("TMXPARAMS", "/nonexistent-params", 1);
    EXPECT_NE(paramFatalText([&] { openParamFile(name.c_str(), kParams); }), "(none)");
    unsetenv("TMXPARAMS");

    // What is not a regular file within the limit is refused by the gate, in its words.
    TempFile large(std::string(65, '1'));
    std::string refusal;
    // Called directly, the gate returns null and puts the reason in refusal; openParamFile turns
    // such a refusal into a fatal error, as the folder case shows.
    EXPECT_EQ(openOutsideFile(large.c_str(), kParams, refusal), nullptr);
    EXPECT_EQ(refusal, "\"" + large.path().string() + "\" is too large for a parameter file: 65 bytes (at most 64 bytes)");
    EXPECT_EQ(openOutsideFile(folder.c_str(), kParams, refusal), nullptr);
    EXPECT_EQ(refusal, "\"" + folder + "\" is a folder, not a file");
    EXPECT_EQ(paramFatalText([&] { openParamFile(folder.c_str(), kParams); }), "util:outsidefile");
    // The folder is set to the right one again, so the failure of the stream form below cannot be
    // blamed on the search.
    setenv("TMXPARAMS", folder.c_str(), 1);

    // The stream form never opens anything.
    tmx_io::fstream_in stream;
    // Empty and null names both return quietly here, whereas the FILE form treats the empty name
    // as fatal.
    openParamFile("", stream, false);
    openParamFile(nullptr, stream, false);
    EXPECT_FALSE(stream.opened);
    EXPECT_EQ(paramFatalText([&] { openParamFile(name.c_str(), stream, false); }), "util:bpopenerror");
    unsetenv("TMXPARAMS");
}

TEST(ParameterFiles, SmallUtilities) {
    // With the flag set, the results fit a division with a floor: 1000 / 2 = 500 is raised to 800,
    // and 3000 / 2 = 1500 stays. Without the flag the position comes back unchanged.
    EXPECT_EQ(getPrewarpedVufPosition(true, 2, 1000, 800), 800.f);
    EXPECT_EQ(getPrewarpedVufPosition(true, 2, 3000, 800), 1500.f);
    EXPECT_EQ(getPrewarpedVufPosition(false, 2, 3000, 800), 3000.f);
    // 0 / 0 stays NaN and is not replaced by the floor; isnan is needed because NaN compares
    // unequal even to itself.
    EXPECT_TRUE(std::isnan(getPrewarpedVufPosition(true, 0, 0, 800)));

    char* copy = strnew("text");
    EXPECT_STREQ(copy, "text");
    save_free(copy);
    EXPECT_EQ(strnew(nullptr), nullptr);

    TempFile file("");
    FILE* f = std::fopen(file.c_str(), "r");
    EXPECT_FALSE(file_is_pipe(f));
    const float values[2] = {1, 2};
    EXPECT_NE(paramFatalText([&] { savefloat(values, 2, f); }), "(none)");  // read-only stream
    std::fclose(f);
    int fds[2];
    ASSERT_EQ(pipe(fds), 0);
    // The stream takes over fds[0], so fclose closes that end and only fds[1] is closed by hand.
    FILE* p = fdopen(fds[0], "r");
    EXPECT_TRUE(file_is_pipe(p));
    std::fclose(p);
    close(fds[1]);
    f = std::fopen(file.c_str(), "wb");
    // The result counts values, 2, and not their 8 bytes.
    EXPECT_EQ(savefloat(values, 2, f), 2u);
    std::fclose(f);
    EXPECT_GE(dtime(), 0.0);
}

// Lines are numbered as the file holds them (blank and comment lines counted, a carriage return
// and a line feed one line end), a byte order mark at the start is read past, what a number's word
// holds beyond it is reported, and outside text is shown with every byte beyond printable ASCII
// escaped and cut.
TEST(ParameterFiles, LineNumbersByteOrderMarksSkippedTextAndShownText) {
    TempFile file("\xEF\xBB\xBF# c\r\n\r\n  \n1 2x\r\n3\n");
    FILE* f = openParamFile(file.c_str(), outside::formats::BreakPoints);
    ASSERT_NE(f, nullptr);
    // The counter belongs to the caller and is carried from call to call, so it has to start at 0
    // for a new file.
    long line = 0;
    const char* text = next_line(f, &line);
    ASSERT_NE(text, nullptr);
    EXPECT_STREQ(text, "1 2x");
    EXPECT_EQ(line, 4);
    const char* cursor = text;
    const char* end = nullptr;
    double d = 0;
    EXPECT_TRUE(next_number(&cursor, &d, NUM_DOUBLE, true, &end));
    // For a word that is all number, end is the place just after it; for "2x" it points at the "x"
    // left over.
    EXPECT_EQ(end, text + 1);
    EXPECT_TRUE(next_number(&cursor, &d, NUM_DOUBLE, true, &end));
    EXPECT_EQ(d, 2.0);
    EXPECT_EQ(std::string(end), "x");
    EXPECT_STREQ(next_line(f, &line), "3");
    EXPECT_EQ(line, 5);
    EXPECT_EQ(next_line(f, &line), nullptr);
    std::fclose(f);

    // Without a mark the stream stays at its start.
    TempFile unmarked("\xEF\xBB" "1 2\n");
    // Two of the three bytes of a mark are not a mark, so they remain part of the first line. The
    // literal is split because a hex escape would otherwise swallow the digit 1 after it.
    f = openParamFile(unmarked.c_str(), outside::formats::BreakPoints);
    EXPECT_STREQ(next_line(f), "\xEF\xBB" "1 2");
    std::fclose(f);

    EXPECT_EQ(tmx_internal::shownText("a \"b\" \\ \xEF\xBB\xBF\t\x7F"), "a \\\"b\\\" \\\\ \\xEF\\xBB\\xBF\\x09\\x7F");
    EXPECT_EQ(tmx_internal::shownText(std::string(100, 'z'), 10), "zzzzzzzzzz...");
    // The limit counts characters as shown: two escapes take 8 of the 9, and a third would need
    // 12, so it is left out whole and not cut in the middle.
    EXPECT_EQ(tmx_internal::shownText("\x01\x02\x03", 9), "\\x01\\x02...");
}
