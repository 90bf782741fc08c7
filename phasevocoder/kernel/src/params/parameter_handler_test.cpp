/*
 * Binds handlers to slot, number and break-point texts and checks the values read back, the
 * refusals and the printed form. The real-time vector is a local object, so a test plays the host
 * by writing to it between lookups. Break-point lists come from temporary files, with a ramp and a
 * plateau that separate plain interpolation from the zero-forcing kind.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "params/parameter_handler.h"
#include "testsupport/capture.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"

using pvtest::TempFile;
using RtVector = zorevi::Container::ZorEVIVectorDC<double>;

TEST(RealTimeParameters, SlotsBindAndFollowTheVector) {
    RtVector rt;
    ParameterHandler<false> h("@3@");
    EXPECT_TRUE(h.init_nosc_from_local(rt, 1, 0.5f));
    ASSERT_EQ(rt.size(), 4);
    // Growing the vector marks the entries below the slot as NaN; only slot 3 receives the
    // default.
    EXPECT_TRUE(std::isnan(rt[0]) && std::isnan(rt[1]) && std::isnan(rt[2]));
    EXPECT_EQ(rt[3], 0.5);
    EXPECT_EQ(h(0.0, rt), 0.5f);
    rt[3] = -2.0;
    EXPECT_EQ(h(1.0, rt), -2.0f);
    // A smaller slot writes its default without shrinking the vector.
    ParameterHandler<true> h1("@ 1@");
    h1.init_from_local(rt, 2, 7.f);
    EXPECT_EQ(rt.size(), 4);
    EXPECT_EQ(h1(0.0, rt), 7.f);
    // A vector that does not reach the slot reads as the constant.
    RtVector shorter;
    // The default of 0.5 went into the vector, not into the handler, so the constant read here is
    // still its initial 0.
    EXPECT_EQ(h(0.0, shorter), 0.f);
}

TEST(RealTimeParameters, HugeSlotsAreRefused) {
    // 65536 is one above the limit. The 26-digit text would overflow a long long if its digits
    // were gathered before the limit is tested.
    for (const char* text : {"@99999999999@", "@65536@", "@99999999999999999999999999@"}) {
        SCOPED_TRACE(text);
        RtVector rt;
        ParameterHandler<false> h(text);
        try {
            h.init_nosc_from_local(rt, 1, 0.f);
            ADD_FAILURE();
        } catch (const tmx_2_99_122::TMXError& e) {
            EXPECT_EQ(e.getType(), tmx_2_99_122::eParameterError);
            // With start position 0, rfind can match only at the front, so this tests the prefix
            // of the message.
            EXPECT_EQ(std::string(e.what()).rfind("Tramel::Parameter Error::<<ParameterHandler>>\n", 0), 0u);
        }
        // The slot is refused before the resize, so the vector keeps its size.
        EXPECT_EQ(rt.size(), 0);
    }
    RtVector rt;
    ParameterHandler<false> h("@65535@");
    EXPECT_TRUE(h.init_nosc_from_local(rt, 1, 1.f));
    // Slot 65535 is the highest one accepted and needs 65535 + 1 entries.
    EXPECT_EQ(rt.size(), 65536);
}

TEST(RealTimeParameters, ConstantsAndDefaults) {
    RtVector rt;
    struct Case {
        const char* text;
        float expected;
    } cases[] = {{"0.25", 0.25f}, {"-1e-3", -0.001f}, {"+4", 4.f}};
    for (const Case& c : cases) {
        ParameterHandler<false> h(c.text);
        EXPECT_TRUE(h.init_nosc_from_local(rt, 1, 9.f));
        EXPECT_EQ(h(3.0, rt), c.expected) << c.text;
        EXPECT_EQ(h.getSlot(), -1);
    }
    ParameterHandler<false> empty;
    // An empty text on an unbound handler stores nothing here; only init_from_local on the next
    // line makes 2 the constant.
    EXPECT_FALSE(empty.init_nosc_from_local(rt, 1, 2.f));
    EXPECT_TRUE(empty.init_from_local(rt, 1, 2.f));
    EXPECT_EQ(empty(0.0, rt), 2.f);
    EXPECT_TRUE(empty.init_nosc_from_local(rt, 1, 5.f));  // empty text: returns whether bound
    EXPECT_EQ(empty(0.0, rt), 2.f);
    EXPECT_EQ(rt.size(), 0);
}

TEST(RealTimeParameters, BreakPointFiles) {
    RtVector rt;
    TempFile ramp("0 0\n1 10\n");
    // Only the first segment touches a zero. From 1 to 2 both ends are 10, so zero-forcing must
    // leave that part alone.
    TempFile plateau("0 0\n1 10\n2 10\n");
    ParameterHandler<false> plain(ramp.c_str());
    ParameterHandler<true> zeros(ramp.c_str());
    plain.init_from_local(rt, 1, 0.f);
    zeros.init_from_local(rt, 1, 0.f);
    EXPECT_EQ(plain(0.5, rt), 5.f);
    // The segment starts at value 0, so the whole of it reads as 0 where the plain handler gives
    // 5.
    EXPECT_EQ(zeros(0.5, rt), 0.f);
    EXPECT_EQ(plain(-1, rt), 0.f);
    EXPECT_EQ(zeros(-1, rt), 0.f);
    EXPECT_EQ(plain(2, rt), 10.f);
    // From the last point on there is no segment to force to zero, and the last value is held.
    EXPECT_EQ(zeros(2, rt), 10.f);

    ParameterHandler<false> p2(plateau.c_str());
    ParameterHandler<true> z2(plateau.c_str());
    p2.init_from_local(rt, 1, 0.f);
    z2.init_from_local(rt, 1, 0.f);
    EXPECT_EQ(z2(0.5, rt), 0.f);
    EXPECT_EQ(p2(0.5, rt), 5.f);
    EXPECT_EQ(p2(1.5, rt), 10.f);
    EXPECT_EQ(z2(1.5, rt), 10.f);
    // Going back in time restarts the search.
    EXPECT_EQ(p2(0.25, rt), 2.5f);
    // The lookup at 0.25 left the cursor on point 1; this forward move has to pass that point and
    // land between 1 and 2.
    EXPECT_EQ(p2(1.75, rt), 10.f);
    EXPECT_EQ(p2.getCount(), 3);
    // Binding again keeps the list.
    EXPECT_TRUE(p2.init_from_local(rt, 1, 0.f));
    EXPECT_EQ(p2(0.5, rt), 5.f);

    // The times run 0, 2, 1, so the second pair is out of order and binding must throw.
    TempFile backwards("0 1\n2 2\n1 3\n");
    ParameterHandler<false> bad(backwards.c_str());
    try {
        bad.init_from_local(rt, 1, 0.f);
        ADD_FAILURE();
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_EQ(e.getType(), tmx_2_99_122::eParameterFileError);
        EXPECT_STREQ(e.what(), "Tramel::ParameterFileError: <<ParameterHandler>>: general:badtimeorder");
    }
    ParameterHandler<false> missing("/nonexistent/params.txt");
    try {
        missing.init_from_local(rt, 4, 0.f);
        ADD_FAILURE();
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_EQ(e.getCode(), -42);
        EXPECT_STREQ(e.what(), "general:bpffilerefused");  // with the outside-file gate's reason
    }
}

TEST(RealTimeParameters, PrintsValueSlotOrRange) {
    ASSERT_TRUE(pvtest::installCapture());
    pvtest::takeCaptured();
    RtVector rt;
    // The largest value is in the middle: looking only at the first and last points would print -2
    // ... 4 instead of -2 ... 10.
    TempFile ramp("0 -2\n1 10\n2 4\n");
    ParameterHandler<false> file(ramp.c_str()), slot("@2@"), constant("0.5");
    file.init_from_local(rt, 1, 0.f);
    slot.init_from_local(rt, 2, 0.f);
    constant.init_from_local(rt, 3, 0.f);
    file.print("gain");
    slot.print("gain");
    constant.print("gain");
    // One space, the four letters of the name and 27 spaces put the colon at column 32, counted
    // from 0.
    const std::string pad(27, ' ');
    EXPECT_EQ(pvtest::takeCaptured(), " gain" + pad + ": -2 ... 10\n gain" + pad + ": @2@\n gain" + pad + ": 0.5\n");
}
