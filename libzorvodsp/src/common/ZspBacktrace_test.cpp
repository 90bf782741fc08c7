/*
 * Checks turning stack lines into function names, first on fixed text and then on the real stack
 * of the running test. The table test feeds one line to both parsing functions, so the bare name
 * and the rewritten line are checked together. The live tests go through small helper functions
 * whose own names are the expected results, so these helpers must stay separate frames with
 * unchanged signatures.
 */
#include "common/ZspBacktrace.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using zsp::Backtrace;
using zsp::String;

TEST(Demangling, ReadableNames)
{
    EXPECT_EQ(zsp::Demangling::Demangle("_ZN3zsp6String5ClearEv"), "zsp::String::Clear()");
    // A suffix after the mangled part is kept as a clone note rather than making the whole name
    // unreadable.
    EXPECT_EQ(zsp::Demangling::Demangle("_Z3fooi.cold"), "foo(int) [clone .cold]");
    EXPECT_EQ(zsp::Demangling::Demangle("plain_c_function"), "plain_c_function");
    EXPECT_EQ(zsp::Demangling::Demangle(""), "");
}

TEST(Backtrace, ReadsStackLines)
{
    struct Row
    {
        char const* line;
        char const* name;
        char const* demangled;
    };
    // The rows cover a path that has parentheses of its own, a negative offset, and frames with an
    // offset or empty parentheses but no symbol, which give empty results.
    Row const rows[] = {
        // glibc
        {"./zorvodsp_tests(_ZN3zsp6String5ClearEv+0x1a) [0x55d4c0a1b2c3]", "zsp::String::Clear()",
         "./zorvodsp_tests(zsp::String::Clear()+0x1a) [0x55d4c0a1b2c3]"},
        {"/opt/a (b)/lib.so(main+0x10) [0x1000]", "main()", "/opt/a (b)/lib.so(main()+0x10) [0x1000]"},
        {"./prog(start-0x4) [0x1000]", "start()", "./prog(start()-0x4) [0x1000]"},
        {"/lib/x86_64-linux-gnu/libc.so.6(+0x271ca) [0x7f0]", "", ""},
        {"./prog() [0x1000]", "", ""},
        // six fields: frame, image, address, symbol, "+", offset
        {"3   libzsp.dylib    0x000000010a1b2c3d _ZN3zsp6String5ClearEv + 26", "zsp::String::Clear()",
         "3 libzsp.dylib 0x000000010a1b2c3d zsp::String::Clear() + 26"},
        {"0   Max   0x0000000100001234 main + 12", "main()", "0 Max 0x0000000100001234 main() + 12"},
        {"3   libzsp.dylib    0x000000010a1b2c3d _ZN3zsp6String5ClearEv", "", ""}, // five fields
        {"", "", ""},
    };
    for (auto const& row : rows)
    {
        EXPECT_EQ(Backtrace::getFunctionNameFromBacktraceSymbol(row.line), row.name) << row.line;
        EXPECT_EQ(Backtrace::demangleBacktraceSymbol(row.line), row.demangled) << row.line;
    }
}

[[gnu::noinline]] zsp::StringArray StackOfNamedFunctionForTest(bool namesOnly)
{
    zsp::StringArray stack = Backtrace::GetStack(8, namesOnly);
    // Work after the call keeps it from becoming a tail call, which would take this function's
    // frame off the stack before GetStack reads it.
    asm volatile("");
    return stack;
}

[[gnu::noinline]] String AskingFunctionForTest()
{
    String caller = Backtrace::GetCallerFunctionName();
    asm volatile("");
    return caller;
}

[[gnu::noinline]] String CallingFunctionForTest(int marker)
{
    String caller = AskingFunctionForTest();
    // Keeps this frame in place during the call, as above, and gives the parameter a use.
    asm volatile("" ::"r"(marker));
    return caller;
}

TEST(Backtrace, StackOfTheCallingThread)
{
    EXPECT_EQ(Backtrace::GetStack(0, true).Size(), 0u);
    EXPECT_EQ(Backtrace::GetStack(1, true).Size(), 1u);

    zsp::StringArray const names = StackOfNamedFunctionForTest(true);
    // Stops the test here on a short stack, since the next lines index the array.
    ASSERT_GE(names.Size(), 3u);
    EXPECT_EQ(names[0], "zsp::Backtrace::GetStack(unsigned int, bool)");
    EXPECT_EQ(names[1], "StackOfNamedFunctionForTest(bool)");

    zsp::StringArray const lines = StackOfNamedFunctionForTest(false);
    ASSERT_GE(lines.Size(), 2u);
    // Index 0 is GetStack itself, so the helper is at 1. The opening parenthesis and "+0x" around
    // the name tie this check to the glibc line format.
    EXPECT_THAT(lines[1].GetStdString(), ::testing::HasSubstr("(StackOfNamedFunctionForTest(bool)+0x"));
}

TEST(Backtrace, CallerFunctionName)
{
    // AskingFunctionForTest makes the query, so the answer skips it and names the function one
    // level further out.
    EXPECT_EQ(CallingFunctionForTest(1), "CallingFunctionForTest(int)");
}
