/*
 * Pins down the break-point function used for time-varying controls, its multi-channel form, and
 * the descriptor that holds one function per control type. Points are pushed in time order, then
 * evaluated, merged, trimmed or read from files, and compared with results computed by hand. Two
 * points at one time form a jump, and the side from which it is approached chooses the value.
 * Fatal errors are caught and compared as text, and one test counts allocations to show that
 * refilling a cleared function takes no new memory.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "brkpoint/bpf.h"
#include "testsupport/alloc_counter.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"

using pvtest::TempFile;
using P = BPF::Point_t;

namespace {
// Empties the function first, so one object can serve several cases. The points must be listed in
// time order, since push_back throws when time goes back.
void fill(BPF& f, std::initializer_list<P> points) {
    f.clear();
    for (const P& p : points) f.push_back(p);
}

// Runs the callable and returns the message of the error it throws. When nothing is thrown the
// result is "(none)", so an expected error that does not come shows up as a difference in text;
// exceptions of other types pass through and fail the test.
template <class F>
std::string fatalText(F f) {
    try {
        f();
    } catch (const tmx_2_99_122::TMXError& e) {
        return e.what();
    }
    return "(none)";
}
}  // namespace

TEST(BreakPointFunctions, EvaluationAtJumpsFromBothSides) {
    BPF f;
    // The two points at time 2 are a jump: arriving from the left gives 20, from the right 30.
    // Before the first point and after the last, the end values hold.
    fill(f, {{1, 10}, {2, 20}, {2, 30}, {3, 40}});
    struct Case {
        double t;
        bool fromLeft;
        double expected;
    } cases[] = {{2, true, 20}, {2, false, 30}, {2.5, false, 35}, {0, false, 10}, {5, true, 40},
                 {1.5, true, 15}, {1, true, 10}, {1, false, 10}, {3, false, 40}, {2.5, true, 35}};
    // Forward, backward and random orders: the cached segment never changes a result.
    for (int pass = 0; pass < 3; ++pass)
        for (int k = 0; k < 10; ++k) {
            // The third pass visits the cases in the order 0, 7, 4, 1, 8, 5, 2, 9, 6, 3. Because 7
            // and 10 share no factor, each case still comes up once.
            const Case& c = cases[pass == 1 ? 9 - k : pass == 2 ? (k * 7) % 10 : k];
            EXPECT_EQ(f(c.t, c.fromLeft), c.expected) << c.t << " " << c.fromLeft;
            EXPECT_EQ(f.valueAt(c.t, c.fromLeft), c.expected);
        }
    BPF one;
    fill(one, {{0, 3}});
    EXPECT_EQ(one(-1), 3);
    EXPECT_EQ(one(1), 3);
    // The last point is at time 3, so a point at 2.5 would break the order and is refused.
    EXPECT_THROW(f.push_back(2.5, 0), tmx_2_99_122::InternalError);
    f.push_back(3, 50);  // an equal time is a jump
    EXPECT_EQ(f(3, true), 40);
    EXPECT_EQ(f(3, false), 50);
}

TEST(BreakPointFunctions, Merges) {
    // The result has a point at each time of either function, and the other function is evaluated
    // there with its end values held. In the interleaved case, at time 10, f is 10 and g is 100 +
    // 100 * 5 / 15, which gives about 143.3. If one side is empty the other is taken over
    // unchanged, even for minus.
    struct Case {
        const char* name;
        std::vector<P> f, g;
        char op;
        std::vector<P> expected;
    } cases[] = {
        {"g after f's only point", {{0, 0}}, {{1, 5}}, '+', {{0, 5}, {1, 5}}},
        {"same first time", {{0, 1}, {10, 1}}, {{0, 5}}, '+', {{0, 6}, {10, 6}}},
        {"into empty with minus", {}, {{1, 2}, {3, 4}}, '-', {{1, 2}, {3, 4}}},
        {"empty other", {{1, 2}}, {}, '*', {{1, 2}}},
        {"interleaved", {{0, 0}, {10, 10}}, {{5, 100}, {20, 200}}, '+', {{0, 100}, {5, 105}, {10, 10 + 100 + 500.0 / 15}, {20, 210}}},
        {"g before f", {{10, 2}}, {{0, 3}, {20, 5}}, '*', {{0, 6}, {10, 8}, {20, 10}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BPF f, g;
        for (const P& p : c.f) f.push_back(p);
        for (const P& p : c.g) g.push_back(p);
        if (c.op == '+') f += g;
        if (c.op == '-') f -= g;
        if (c.op == '*') f *= g;
        EXPECT_EQ(f.points(), c.expected);
    }
}

TEST(BreakPointFunctions, DescriptorExtremesAndMinimumSegmentLengths) {
    BreakPointDesc d;
    d.initBPdefaults();
    EXPECT_EQ(d.readBPmaxval(BP_DILATION), 1.0);
    EXPECT_EQ(d.readBPminval(BP_WINDOW1), -1.0);
    EXPECT_EQ(d.readBPmaxval(BP_TYPE6), 512.0);
    fill(d[BP_DILATION], {{0, 1}, {10, 4}});
    fill(d[BP_TRANSPOSITION], {{0, 0}, {5, 1200}});
    d.startTime = 0;
    d.endTime = 10;
    // The second function is in cents, and 1200 cents double the first. At time 10 the dilation is
    // 4 and the transposition still holds 1200, so the largest product is 8; when the range ends
    // at 5 the dilation reaches 2.5 and the product 5.
    EXPECT_DOUBLE_EQ(d.readBPmaxval(BP_DILATION, BP_TRANSPOSITION, multWithCent<double>()), 8.0);
    d.endTime = 5;
    EXPECT_DOUBLE_EQ(d.readBPmaxval(BP_DILATION, BP_TRANSPOSITION, multWithCent<double>()), 2.5 * 2.0);

    // Extremes over the range: values at its ends and the points inside.
    fill(d[BP_ENV_TRANSPOSITION], {{0, 5}, {2, -3}, {4, 7}, {6, 1}});
    // At the ends of this range the function is 1 and 4, so both extremes come from points inside
    // it.
    d.startTime = 1;
    d.endTime = 5;
    EXPECT_EQ(d.readBPmaxval(BP_ENV_TRANSPOSITION), 7.0);
    EXPECT_EQ(d.readBPminval(BP_ENV_TRANSPOSITION), -3.0);
    // No point lies in this range, so the extremes are the interpolated end values: 7 - 3 * 0.5 =
    // 5.5 and 7 - 3 * 1.5 = 2.5.
    d.startTime = 4.5;
    d.endTime = 5.5;
    EXPECT_EQ(d.readBPmaxval(BP_ENV_TRANSPOSITION), 5.5);
    EXPECT_EQ(d.readBPminval(BP_ENV_TRANSPOSITION), 2.5);

    d[BP_WINDOW2].clear();
    EXPECT_EQ(fatalText([&] { d.readBPmaxval(BP_WINDOW2); }),
              "Tramel::InternalError::readBPmaxval(BPTypeE type): called for empty BPF type");
    EXPECT_EQ(fatalText([&] { d.readBPmaxval(BP_WINDOW2, BP_DILATION, std::plus<double>()); }),
              "Tramel::InternalError::readBPmaxval(BPTypeE type1, BPTypeE type2, const OP& op)::called for "
              "empty BPF type1");

    // Window sizes (s): from t = 1 with value 0.1 and divisor 1, the span reaches 1.1 at first.
    fill(d[BP_WINDOW1], {{0, 0.1}, {1.05, 0.2}, {1.15, 0.02}, {3, 0.5}});
    EXPECT_DOUBLE_EQ(d.readBPMinSegLen(BP_WINDOW1, 1.0, 1.0, true), 0.02);
    // The larger divisor shortens the span so much that it does not reach the small window at
    // 1.15, and the value at the start time is the minimum.
    EXPECT_NEAR(d.readBPMinSegLen(BP_WINDOW1, 1.0, 10.0, true), d[BP_WINDOW1](1.0, true), 1e-12);
    EXPECT_DOUBLE_EQ(d.readBPMinSegLen(BP_WINDOW1, 1.3, 1.0, false), 0.02);
    EXPECT_DOUBLE_EQ(d.readBPMinSegLen(BP_WINDOW1, 2.0, 1.0, false), d[BP_WINDOW1](2.0, true));
    EXPECT_NEAR(d.readBPMinSegLen(BP_WINDOW1, 5.0, 1.0, false), 0.5, 1e-12);
}

TEST(BreakPointFunctions, FilesAndTheirErrors) {
    BPF f;
    // Comment lines and blank lines are skipped, a tab separates as well as a space, and the
    // repeated time 1 is kept as a jump.
    TempFile good("# times and values\n0 1\n1 2\n1 3\n\n2.5\t4\n");
    f.init(good.c_str());
    EXPECT_EQ(f.points(), (std::vector<P>{{0, 1}, {1, 2}, {1, 3}, {2.5, 4}}));

    TempFile backwards("0 1\n1 2\n0.5 3\n");
    const std::string text = fatalText([&] { f.init(backwards.c_str()); });
    EXPECT_EQ(text, "general:badtimeorder2");  // no catalogue: the key stands for its text
    // A file with nothing but comments counts as empty, which is an error and not a function
    // without points.
    TempFile empty("# nothing\n");
    EXPECT_EQ(fatalText([&] { f.init(empty.c_str()); }), "\n*** ERROR: brkpf:fileempty\n");
    // A missing second number and a second word that is no number are reported under different
    // keys.
    TempFile oneNumber("0\n");
    EXPECT_EQ(fatalText([&] { f.init(oneNumber.c_str()); }), "\n*** ERROR: general:nomoreparams\n");
    TempFile notNumbers("0 x\n");
    EXPECT_EQ(fatalText([&] { f.init(notNumbers.c_str()); }), "general:nomatchparams");
}

TEST(BreakPointFunctions, RemovingOldPointsAndRecyclingNodes) {
    BPF f;
    fill(f, {{0, 0}, {1, 10}, {2, 20}, {3, 30}});
    const int reader = f.addCursor();
    f.cursor(reader) = f.begin();
    // Evaluating here leaves the cached segment among points that the next call removes, so the
    // later evaluation also checks that the cache recovered.
    EXPECT_EQ(f(0.5), 5);
    // The point at 2 lies before 2.5 but must stay, as it is the left end of the segment that
    // still gives 25 at 2.5. By the same rule the last point survives a removal up to 10.
    f.removeUpTo(2.5);
    EXPECT_EQ(f.points(), (std::vector<P>{{2, 20}, {3, 30}}));
    // The reader stood on a point that was removed, so its cursor is moved to the end and does not
    // refer to a recycled node.
    EXPECT_TRUE(f.cursor(reader) == f.end());
    EXPECT_EQ(f(2.5), 25);
    f.removeUpTo(10);
    EXPECT_EQ(f.size(), 1);

    // Clearing and refilling reuses the nodes.
    f.clear();
    for (int i = 0; i < 4; ++i) f.push_back(i, i);
    // Counting starts after the first refill, when there are enough nodes for four points. Each
    // round needs the same four, so not one allocation is allowed.
    pvtest::AllocationScope scope;
    for (int round = 0; round < 100; ++round) {
        f.clear();
        for (int i = 0; i < 4; ++i) f.push_back(i, round);
        ASSERT_EQ(f(1.5), round);
    }
    EXPECT_EQ(scope.count(), 0u);
}

TEST(MultiChannelBreakPoints, ConstantsFilesAndNonZeroInterpolation) {
    MBPF constant;
    // A number becomes one point at time 0. With a trailing letter the text is taken as a file
    // name, and the error is that of opening it.
    constant.initFromFileOrConst("0.5");
    EXPECT_EQ(constant.times(0), std::vector<double>{0.0});
    EXPECT_EQ(constant.values(0), std::vector<double>{0.5});
    MBPF notConstant;
    EXPECT_EQ(fatalText([&] { notConstant.initFromFileOrConst("0.5x"); }), "util:outsidefile");

    TempFile file("0 2\n1 0\n2 0\n3 4\n");
    MBPF m;
    m.initFromFileOrConst(file.c_str());
    // The zeros at 1 and 2 are passed over and the line runs from (0, 2) to (3, 4). The larger end
    // of the range 1 to 2 is at time 2: 2 + 2 * 2 / 3 = 10 / 3.
    EXPECT_DOUBLE_EQ(m.interpolate_max_nz(0, 1, 2), 10.0 / 3.0);
    EXPECT_DOUBLE_EQ(m.interpolate_max_nz(0, 0.5, 0.7), 2.0 + 2.0 / 3.0 * 0.7);
    EXPECT_EQ(m.interpolate_max_nz(0, 4, 5), 4.0);   // f is the last value
    EXPECT_EQ(m.getVal(0, 0.5), 1.0);
    EXPECT_EQ(m.getVal(0, 9), 4.0);
    // With the flag set, a time between two points reads 0 where the line had given 1.
    m.setZeroFlag(true);
    EXPECT_EQ(m.getVal(0, 0.5), 0.0);

    m.push_back(3, 0, 7);
    m.addChannelToMap(3);
    m.addChannelToMap(1);
    // List positions follow the channel numbers and not the order of adding: channel 3 was added
    // first but comes after channel 1.
    EXPECT_EQ(m.listIndex(3), 1);
    EXPECT_EQ(m.listIndex(1), 0);
    EXPECT_EQ(m.getVal(m.listIndex(3), 1), 7.0);
    EXPECT_THROW(m.push_back(3, -1, 0), tmx_2_99_122::InternalError);
}
