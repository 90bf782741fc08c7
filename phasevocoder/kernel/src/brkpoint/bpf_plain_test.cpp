#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "brkpoint/bpf_plain.h"
#include "testsupport/tempfile.h"

using pvtest::TempFile;

namespace {
using Points = std::vector<std::pair<float, float>>;

Points pointsOf(const BreakPoint* l) {
    Points p;
    for (int i = 0; i < bpf_GetBreakPointNb(l); ++i) p.emplace_back(l->x[i], l->y[i]);
    return p;
}

BreakPoint* make(const Points& points) {
    BreakPoint* l = bpf_CreateBreakPoint(static_cast<int>(points.size()));
    for (const auto& [t, v] : points) {
        l->x[l->count] = t;
        l->y[l->count] = v;
        ++l->count;
    }
    return l;
}

struct ListDeleter {
    void operator()(BreakPoint* l) const { bpf_FreeBreakPoint(l); }
};
using List = std::unique_ptr<BreakPoint, ListDeleter>;
}  // namespace

TEST(PlainBreakPoints, TextAndRawFilesAreDetectedAndLoaded) {
    TempFile text("0 1\ngarbage\n0.5\t2\n");
    BPFFormat format = -1;
    EXPECT_TRUE(bpf_CheckFileType(text.c_str(), &format));
    EXPECT_EQ(format, BPF_FORMAT_TEXT);
    List l(bpf_LoadBreakPoint(text.c_str(), 0));
    ASSERT_TRUE(l);
    EXPECT_EQ(pointsOf(l.get()), (Points{{0, 1}, {0.5f, 2}}));

    const float raw[2] = {0.25f, 3.0f};
    TempFile rawFile(std::string(reinterpret_cast<const char*>(raw), sizeof raw), ".bin");
    EXPECT_TRUE(bpf_CheckFileType(rawFile.c_str(), &format));
    EXPECT_EQ(format, BPF_FORMAT_RAW);
    List r(bpf_LoadBreakPoint2(rawFile.c_str(), &format, 0));
    ASSERT_TRUE(r);
    EXPECT_EQ(pointsOf(r.get()), (Points{{0.25f, 3.0f}}));

    TempFile empty("");
    EXPECT_EQ(bpf_LoadBreakPoint(empty.c_str(), 0), nullptr);
    EXPECT_EQ(bpf_LoadBreakPoint("/nonexistent/bpf.txt", 0), nullptr);
    EXPECT_FALSE(bpf_CheckFileType("/nonexistent/bpf.txt", &format));
    EXPECT_EQ(format, BPF_FORMAT_UNKNOWN);

    List c(bpf_LoadBreakPointOrConst("3.5", 0));
    EXPECT_EQ(pointsOf(c.get()), (Points{{0, 3.5f}}));
    EXPECT_EQ(bpf_LoadBreakPointOrConst("3.5s", 0), nullptr);  // a file name that does not exist

    // Many points: the arrays grow while reading.
    std::string many;
    for (int i = 0; i < 100; ++i) many += std::to_string(i) + " " + std::to_string(2 * i) + "\n";
    TempFile big(many);
    List b(bpf_LoadBreakPoint(big.c_str(), 0));
    ASSERT_EQ(bpf_GetBreakPointNb(b.get()), 100);
    EXPECT_EQ(b->y[99], 198.f);
    FILE* f = std::fopen(big.c_str(), "r");
    EXPECT_EQ(bpf_ReadBreakPoint(f, b.get(), 6, 0), -1);
    EXPECT_EQ(bpf_ReadBreakPoint(f, b.get(), 0, 0), 0);
    std::fclose(f);
}

TEST(PlainBreakPoints, RoundTripsThroughTextAndRawFiles) {
    List l(make({{0, 1.5f}, {0.25f, -2}, {1, 1e-3f}}));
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
    EXPECT_FALSE(bpf_SaveBreakPoint(sdif.c_str(), l.get(), 0));
    EXPECT_FALSE(bpf_SaveBreakPoint(sdif.c_str(), l.get(), 7));
    EXPECT_EQ(bpf_OpenFile(sdif.c_str(), 0, 1, nullptr), nullptr);

    TempFile longLine("");
    FILE* f = bpf_OpenFile(longLine.c_str(), 1, 3, nullptr);
    const float values[3] = {1, 2, 3};
    bpf_WriteOneBreakPoint_long(f, 0.5f, 3, values, 3, 0);
    bpf_CloseFile(f, 3);
    std::ifstream in(longLine.path());
    std::string line;
    std::getline(in, line);
    EXPECT_EQ(line, "0.500000\t1.000000\t2.000000\t3.000000");
}

TEST(PlainBreakPoints, InsertionEvaluationMeanAndRemoval) {
    List l(make({{1, 1}, {2, 2}, {3, 3}}));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 2, 5));
    EXPECT_EQ(pointsOf(l.get()), (Points{{1, 1}, {2, 5}, {3, 3}}));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 1, 7));
    EXPECT_EQ(pointsOf(l.get()), (Points{{1, 7}, {1, 1}, {2, 5}, {3, 3}}));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 3, 9));
    EXPECT_TRUE(bpf_AddBreakPoint(l.get(), 2.5f, 4));
    EXPECT_EQ(pointsOf(l.get()), (Points{{1, 7}, {1, 1}, {2, 5}, {2.5f, 4}, {3, 3}, {3, 9}}));
    List e(bpf_CreateBreakPoint(0));
    EXPECT_TRUE(bpf_AddBreakPoint(e.get(), 4, 4));
    EXPECT_EQ(e->capacity, 256);

    List ramp(make({{0, 0}, {1, 10}}));
    EXPECT_EQ(bpf_EvalBreakPoint(ramp.get(), 0.25f), 2.5f);
    EXPECT_EQ(bpf_EvalBreakPointForceZeros(ramp.get(), 0.25f), 0.f);
    EXPECT_EQ(bpf_EvalBreakPointForceZeros(ramp.get(), 1.f), 10.f);
    EXPECT_EQ(bpf_EvalBreakPoint(ramp.get(), -1.f), 0.f);
    EXPECT_EQ(bpf_EvalBreakPoint(ramp.get(), 2.f), 10.f);

    List tri(make({{0, 0}, {1, 10}, {2, 0}}));
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 0, 2), 5.f);
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 2, 0), 5.f);
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 0.5f, 0.5f), 5.f);
    EXPECT_FLOAT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 0.5f, 1.5f), 7.5f);
    EXPECT_EQ(bpf_EvalMeanBreakPoint(tri.get(), -3, -1), 0.f);
    EXPECT_EQ(bpf_EvalMeanBreakPoint(tri.get(), 3, 4), 0.f);

    List two(make({{1, 1}, {2, 2}}));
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
    // An impossible size fails and leaves both arrays as they were.
    float* x = l->x;
    float* y = l->y;
    EXPECT_EQ(bpf_ReallocBreakPoint(l.get(), -5), nullptr);
    EXPECT_EQ(l->x, x);
    EXPECT_EQ(l->y, y);
    EXPECT_EQ(l->capacity, 1000);
}
