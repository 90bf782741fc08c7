/*
 * Checks how a handle merges and overwrites its real-time parameter values, that a thread part
 * keeps its fields when the vector holding it grows, and how the executable's folder is found.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "tmx/handle.h"

TEST(KernelHandle, RealTimeParametersMergeAndSet) {
    P_handle h(0, nullptr);
    zorevi::Container::ZorEVIVectorDC<double> a{1.0, NAN, 3.0};
    h.mergeRtParams(a);
    ASSERT_EQ(h.rtParams.size(), 3);
    EXPECT_EQ(h.rtParams[0], 1.0);
    EXPECT_TRUE(std::isnan(h.rtParams[1]));
    // The 1.0 meets an equal value and so is no conflict, 2.0 fills the NaN slot, and the NaN at
    // index 2 leaves 3.0 alone.
    zorevi::Container::ZorEVIVectorDC<double> b{1.0, 2.0, NAN, NAN, 5.0};
    h.mergeRtParams(b);
    ASSERT_EQ(h.rtParams.size(), 5);
    EXPECT_EQ(h.rtParams[1], 2.0);
    EXPECT_EQ(h.rtParams[2], 3.0);
    EXPECT_TRUE(std::isnan(h.rtParams[3]));
    zorevi::Container::ZorEVIVectorDC<double> conflict{NAN, NAN, 4.0};
    try {
        h.mergeRtParams(conflict);
        ADD_FAILURE();
    } catch (const tmx_2_99_122::TMXError& e) {
        EXPECT_STREQ(e.what(), "Tramel::InternalError::Conflict between real-time parameters settings\n");
        EXPECT_EQ(e.getCode(), -1);
    }
    // Unlike a merge, setting overwrites without a conflict check; of these seven values the last
    // two are dropped because the length stays 5.
    zorevi::Container::ZorEVIVectorDC<double> values{9, 8, 7, 6, 5, 4, 3};
    tmx_2_99_122::setRtParams(&h, values);
    EXPECT_EQ(tmx_2_99_122::getRtParamsSize(&h), 5);
    EXPECT_EQ(h.rtParams[4], 5.0);
    zorevi::Container::ZorEVIVectorDC<double> shorter{1};
    tmx_2_99_122::setRtParams(&h, shorter);
    EXPECT_EQ(h.rtParams[0], 1.0);
    EXPECT_EQ(h.rtParams[1], 8.0);
}

TEST(KernelHandle, PartsMoveWithTheirErrorAndExecutableFolder) {
    P_handle h(0, nullptr);
    h.parts.resize(1);
    h.parts[0].error.reset(new tmx_2_99_122::TMXError("a", "b", tmx_2_99_122::eTMXError, -1));
    h.parts[0].head = true;
    h.parts[0].index = 3;
    // Growth moves part 0 to new storage; head is an atomic, which cannot be moved itself, so
    // PartPatch's move constructor must carry its value over.
    h.parts.resize(4);
    EXPECT_TRUE(h.parts[0].head);
    EXPECT_EQ(h.parts[0].index, 3);
    ASSERT_TRUE(h.parts[0].error);
    EXPECT_STREQ(h.parts[0].error->what(), "a: b");
    EXPECT_FALSE(h.parts[3].head);
    EXPECT_EQ(h.parts[3].status, 0);
    tmx_2_99_122::PatchState state;
    EXPECT_GE(state.resumeStack.capacity(), 20u);

    std::string folder = "unchanged";
    // The directory given here is ignored; only the last component is joined to the running
    // executable's folder.
    ASSERT_TRUE(tmx_internal::getExePath("/somewhere/else/pvkernel_tests", folder));
    EXPECT_EQ(folder, std::string(ZORVO_BINARY_DIR) + "/bin/");
    folder = "unchanged";
    EXPECT_FALSE(tmx_internal::getExePath("no-such-program", folder));
    EXPECT_EQ(folder, "unchanged");
}
