/*
 * Runs the plain break-point functions against small lists and temporary files, so that each
 * expected result can be worked out by hand. Lists are built by filling the arrays directly,
 * passed through load, save, insert, evaluate or remove, and read back as time and value pairs for
 * exact comparison. Failures are provoked by files that do not exist, by impossible sizes, and by
 * replacing the array allocator, which is state shared by the whole process and must be put back
 * afterwards. The last test compares captured console output, so it empties that capture before it
 * starts.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "brkpoint/bpf_plain.h"
#include "testsupport/capture.h"
#include "testsupport/tempfile.h"

using pvtest::TempFile;

namespace {
using Points = std::vector<std::pair<float, float>>;

// Copies the points in use, not the whole arrays, so two lists with different spare capacity
// compare equal when their points do.
Points pointsOf(const BreakPoint* l) {
    Points p;
    for (int i = 0; i < bpf_GetBreakPointNb(l); ++i) p.emplace_back(l->x[i], l->y[i]);
    return p;
}

// The capacity is exactly the number of points, so the list is full and the next insertion has to
// grow it. The arrays are written without bpf_AddBreakPoint, which leaves the order to the caller:
// times must be given non-decreasing.
BreakPoint* make(const Points& points) {
    BreakPoint* l = bpf_CreateBreakPoint(static_cast<int>(points.size()));
    for (const auto& [t, v] : points) {
        l->x[l->count] = t;
        l->y[l->count] = v;
        ++l->count;
    }
    return l;
}

// Lets unique_ptr release a list with the library's own function. unique_ptr does not call its
// deleter on null, so a failed load can be held the same way.
struct ListDeleter {
    void operator()(BreakPoint* l) const { bpf_FreeBreakPoint(l); }
};
using List = std::unique_ptr<BreakPoint, ListDeleter>;
}  // namespace

TEST(PlainBreakPoints, TextAndRawFilesAreDetectedAndLoaded) {
    TempFile text("0 1\ngarbage\n0.5\t2\n");
    // Starts at a value outside the enumeration, so the comparison below can succeed only if the
    // detection wrote its answer.
    BPFFormat format = -1;
    EXPECT_TRUE(bpf_CheckFileType(text.c_str(), &format));
    EXPECT_EQ(format, BPF_FORMAT_TEXT);
    List l(bpf_LoadBreakPoint(text.c_str(), 0));
    ASSERT_TRUE(l);
    EXPECT_EQ(pointsOf(l.get()), (Points{{0, 1}, {0.5f, 2}}));

    // Two floats make one point: the file holds 8 bytes, written in the byte order of the machine
    // that runs the test.
    const float raw[2] = {0.25f, 3.0f};
    TempFile rawFile(std::string(reinterpret_cast<const char*>(raw), sizeof raw), ".bin");
    EXPECT_TRUE(bpf_CheckFileType(rawFile.c_str(), &format));
    EXPECT_EQ(format, BPF_FORMAT_RAW);
    List r(bpf_LoadBreakPoint2(rawFile.c_str(), &format, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(pointsOf(r.get()), (Points{{0.25f, 3.0f}}));

    // A file without a single point is a failed load, giving null and not a list of zero points.
    TempFile empty("");
    EXPECT_EQ(bpf_LoadBreakPoint(empty.c_str(), 0), nullptr);
    EXPECT_EQ(bpf_LoadBreakPoint("/nonexistent/bpf.txt", 0), nullptr);
    EXPECT_FALSE(bpf_CheckFileType("/nonexistent/bpf.txt", &format));
    EXPECT_EQ(format, BPF_FORMAT_UNKNOWN);

    // Text that is a number as a whole becomes a list of one point at time 0. Evaluation holds the
    // end values, so such a list acts as a constant.
    List c(bpf_LoadBreakPointOrConst("3.5", 0));
    EXPECT_EQ(pointsOf(c.get()), (Points{{0, 3.5f}}));
    EXPECT_EQ(bpf_LoadBreakPointOrConst("3.5s", 0), nullptr);  // a file name that does not exist

    // Many points: the arrays grow while reading.
    std::string many;
    // Point i is (i, 2i), so the last of the hundred must hold 2 * 99 = 198.
    for (int i = 0; i < 100; ++i) many += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
    TempFile big(many);
    List b(bpf_LoadBreakPoint(big.c_str(), 0));
    ASSERT_EQ(bpf_GetBreakPointNb(b.get()), 100);
    EXPECT_EQ(b->y[99], 198.f);
    FILE* f = std::fopen(big.c_str(), "r");
    // The undetermined format is an error (-1), while an SDIF format is accepted and reads no
    // points (0).
    EXPECT_EQ(bpf_ReadBreakPoint(f, b.get(), 6, 0), -1);
    EXPECT_EQ(bpf_ReadBreakPoint(f, b.get(), 0, 0), 0);
    std::fclose(f);
}

TEST(PlainBreakPoints, RoundTripsThroughTextAndRawFiles) {
    List l(make({{0, 1.5f}, {0.25f, -2}, {1, 1e-3f}}));
    // Both numbers of the text format and both of the raw format are tried. The comparison has no
    // tolerance, so the text must carry enough digits to give 1e-3f back as the same float.
    for (BPFFormat format : {2, 3, 4, 5}) {
        SCOPED_TRACE(format);
        TempFile file("");
        ASSERT_TRUE(bpf_SaveBreakPoint(file.c_str(), l.get(), format));
        BPFFormat detected;
        List back(bpf_LoadBreakPoint2(file.c_str(), &detected, 0));
        ASSERT_TRUE(back);
        EXPECT_EQ(pointsOf(back.get()), pointsOf(l.get()));
    }
    TempFile sdif("");
    // Saving is refused both for an SDIF format, which has no writer here, and for a number
    // outside the known formats.
    EXPECT_FALSE(bpf_SaveBreakPoint(sdif.c_str(), l.get(), 0));
    EXPECT_FALSE(bpf_SaveBreakPoint(sdif.c_str(), l.get(), 7));
    EXPECT_EQ(bpf_OpenFile(sdif.c_str(), 0, 1, nullptr), nullptr);

    TempFile longLine("");
    FILE* f = bpf_OpenFile(longLine.c_str(), 1, 3, nullptr);
    const float values[3] = {1, 2, 3};
    bpf_WriteOneBreakPoint_long(f, 0.5f, 3, values, 3, 0);
    // The file has to be closed before it is read back, because the stream may still hold the line
    // in its buffer.
    bpf_CloseFile(f, 3);
    std::ifstream in(longLine.path());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "0.500000\t1.000000\t2.000000\t3.000000");
}

TEST(PlainBreakPoints, InsertionEvaluationMeanAndRemoval) {
    List l(make({{1, 1}, {2, 2}, {3, 3}}));
    // Where a time is already present, the place decides: inside the list the value is replaced (2
    // becomes 5), at the first time the new point goes in front, and at the last time it goes
    // behind. The last two make a jump at the end concerned.
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 2, 5));
    EXPECT_EQ(pointsOf(l.get()), (Points{{1, 1}, {2, 5}, {3, 3}}));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 1, 7));
    EXPECT_EQ(pointsOf(l.get()), (Points{{1, 7}, {1, 1}, {2, 5}, {3, 3}}));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 3, 9));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 2.5f, 4));
    EXPECT_EQ(pointsOf(l.get()), (Points{{1, 7}, {1, 1}, {2, 5}, {2.5f, 4}, {3, 3}, {3, 9}}));
    // A list of capacity 0 is valid and gets room for 256 points with its first insertion.
    List e(bpf_CreateBreakPoint(0));
    EXPECT_TRUE(bpf_AddBreakPoint(e.get(), 4, 4));
    EXPECT_EQ(e->capacity, 256);

    List ramp(make({{0, 0}, {1, 10}}));
    // A quarter of the way from 0 to 10 is 2.5. The ForceZeros variant does not interpolate: it
    // gives 0 between points and the value at a point's own time.
    EXPECT_EQ(bpf_EvalBreakPoint(ramp.get(), 0.25f), 2.5f);
    EXPECT_EQ(bpf_EvalBreakPointForceZeros(ramp.get(), 0.25f), 0.f);
    EXPECT_EQ(bpf_EvalBreakPointForceZeros(ramp.get(), 1.f), 10.f);
    EXPECT_EQ(bpf_EvalBreakPoint(ramp.get(), -1.f), 0.f);
    EXPECT_EQ(bpf_EvalBreakPoint(ramp.get(), 2.f), 10.f);

    List tri(make({{0, 0}, {1, 10}, {2, 0}}));
    // The mean is the area under the lines divided by the width. From 0 to 2 the triangle's area
    // is 10, so 10 / 2 = 5; from 0.5 to 1.5 there are two halves of 3.75, so 7.5 / 1. Swapped
    // bounds give the same mean, a width of zero gives the value at that time, and a range outside
    // the points gives the end value.
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 0, 2), 5.f);
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 2, 0), 5.f);
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 0.5f, 0.5f), 5.f);
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 0.5f, 1.5f), 7.5f);
    EXPECT_EQ(bpf_EvalMeanBreakPoint(tri.get(), -3, -1), 0.f);
    EXPECT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 3, 4), 0.f);

    List two(make({{1, 1}, {2, 2}}));
    // The point nearest in time is removed. 1.5 lies midway between 1 and 2, and the tie takes the
    // later point; 1.4 takes the point at 1, and 9 takes the last one.
    bpf_ExtractBreakPoint(two.get(), 1.5f);
    EXPECT_EQ(pointsOf(two.get()), (Points{{1, 1}}));
    List two2(make({{1, 1}, {2, 2}, {3, 3}}));
    bpf_ExtractBreakPoint(two2.get(), 1.4f);
    EXPECT_EQ(pointsOf(two2.get()), (Points{{2, 2}, {3, 3}}));
    bpf_ExtractBreakPoint(two2.get(), 9);
    EXPECT_EQ(pointsOf(two2.get()), (Points{{2, 2}}));

    float t, v;
    EXPECT_TRUE(bpf_GetBreakPoint(two2.get(), 0, &t, &v));
    EXPECT_EQ(t, 2.f);
    EXPECT_FALSE(bpf_GetBreakPoint(two2.get(), 1, &t, &v));
    EXPECT_FALSE(bpf_GetBreakPoint(two2.get(), -1, &t, &v));
    char out[8] = "x";
    // The output is cleared to an empty string, which is why it starts out holding a letter.
    EXPECT_EQ(bpfCutSdifSelection("sel", out), 0);
    EXPECT_STREQ(out, "");
}

TEST(PlainBreakPoints, ReallocationKeepsPointsAndFailsWhole) {
    List l(make({{0, 1}, {1, 2}}));
    ASSERT_EQ(bpf_ReallocBreakPoint(l.get(), 1000), l.get());
    EXPECT_EQ(l->capacity, 1000);
    EXPECT_EQ(pointsOf(l.get()), (Points{{0, 1}, {1, 2}}));
    BreakPoint* fresh = bpf_ReallocBreakPoint(nullptr, 4);
    ASSERT_NE(fresh, nullptr);
    EXPECT_EQ(fresh->count, 0);
    bpf_FreeBreakPoint(fresh);
    // The second array cannot be had: neither grows, the list stays whole and usable.
    static int calls;
    // The counter is static because the hook is a plain function pointer, which a lambda with
    // captures cannot become. With the count at 0, the first array is granted and the second
    // refused.
    calls = 0;
    tmx_internal::bpfArrayAlloc = [](std::size_t n, std::size_t size) -> void* {
        return ++calls == 2 ? nullptr : std::calloc(n, size);
    };
    {
        float* x0 = l->x;
        EXPECT_EQ(bpf_ReallocBreakPoint(l.get(), 2000), nullptr);
        EXPECT_EQ(l->x, x0);
        EXPECT_EQ(l->capacity, 1000);
        EXPECT_EQ(pointsOf(l.get()), (Points{{0, 1}, {1, 2}}));
        // A count far below 2 lets the list itself be made. Setting it to 0 afterwards makes the
        // second allocation of the growth fail.
        calls = -100;
        List full(make({{0, 0}}));  // capacity 1: the next point needs room
        calls = 0;
        EXPECT_FALSE(bpf_AddBreakPoint(full.get(), 1, 1));
        EXPECT_EQ(full->capacity, 1);
        EXPECT_EQ(pointsOf(full.get()), (Points{{0, 0}}));
        calls = 0;
        EXPECT_EQ(bpf_CreateBreakPoint(4), nullptr);  // nothing is left allocated (leak check)
    }
    // The hook belongs to the whole process, so lists made later, in this test or another, would
    // otherwise still go through the counting allocator.
    tmx_internal::bpfArrayAlloc = std::calloc;
    // An impossible size fails and leaves both arrays as they were.
    float* x = l->x;
    float* y = l->y;
    EXPECT_EQ(bpf_ReallocBreakPoint(l.get(), -5), nullptr);
    EXPECT_EQ(l->x, x);
    EXPECT_EQ(l->y, y);
    EXPECT_EQ(l->capacity, 1000);
}

// Text lines are read as the two numbers they begin with; what that leaves (the rest of a word, a
// third number, a line of no numbers) is told once per file, naming the first such line (comments
// are no such text). A UTF-8 byte order mark begins a text file, not raw floats, and is read past.
TEST(PlainBreakPoints, TextBeyondTheNumbersIsToldOnceAndAByteOrderMarkBeginsText) {
    // Drops whatever was printed earlier, so the text examined below comes from this test alone.
    pvtest::takeCaptured();
    // The literal is split after the mark because a hexadecimal escape takes in as many digits as
    // follow: joined, the 0 of the first time would become part of the last escape.
    TempFile marked("\xEF\xBB\xBF" "0 1\r\n# a comment\r\n1 7oo\r\ngarbage\r\n2 3 4\r\n");
    BPFFormat format = -1;
    EXPECT_TRUE(bpf_CheckFileType(marked.c_str(), &format));
    EXPECT_EQ(format, BPF_FORMAT_TEXT);
    List l(bpf_LoadBreakPoint(marked.c_str(), 0));
    ASSERT_TRUE(l);
    EXPECT_EQ(pointsOf(l.get()), (Points{{0, 1}, {1, 7}, {2, 3}}));
    // Once, naming the first line and the lines more (without a catalogue the key stands for
    // its text; tmx's own test reads the words).
    const std::string told = pvtest::takeCaptured();
    // The first matching warning must also be the last warning, which means there is exactly one.
    // Both searches would also agree if neither found anything, so the next check is needed too.
    EXPECT_EQ(told.find("*** WARNING: brkpf:textskippedmore\n"), told.rfind("*** WARNING")) << told;
    EXPECT_NE(told.find("*** WARNING"), std::string::npos) << told;

    TempFile plain("0 1\n1 2\n");
    List p(bpf_LoadBreakPoint(plain.c_str(), 0));
    EXPECT_EQ(pointsOf(p.get()), (Points{{0, 1}, {1, 2}}));
    // A file whose lines hold just their two numbers must print nothing at all.
    EXPECT_EQ(pvtest::takeCaptured(), "");
}
