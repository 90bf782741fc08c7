// Frame indices of container tracks: regularly sampled and time-tagged.
#include "tesk/tesk_binding.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A rate of 0 gives a period of 0 instead of a division by zero; the time-tagged cases use it,
// while 1000 Hz gives 1 ms. The record borrows `tags`, so the array must outlive it.
TeskTrkSt teskIndexTrack(int size, double rate, double offset, double* tags) {
  TeskTrkSt trk{};
  trk.size = size;
  trk.sampleRate = rate;
  trk.samplePeriod = rate > 0 ? 1000.0 / rate : 0.0;
  trk.sampleOffset = offset;
  trk.timeTags = tags;
  return trk;
}

// At time t (ms), `current` is the last frame at or before t (-1 before the first) and `next` the
// first at or after it (the size past the end). `inter` is `current` held within the track, with a
// fraction of 0 at either end.
struct TeskIndexCase {
  double t;
  int hint;
  int current, next, nearest, inter;
  double fraction;
};

void teskIndexCheck(const TeskTrkSt& trk, const std::vector<TeskIndexCase>& cases) {
  for (const TeskIndexCase& c : cases) {
    SCOPED_TRACE(testing::Message() << "t " << c.t << " hint " << c.hint);
    EXPECT_EQ(teskTrk_getCurrentIndex(&trk, c.hint, c.t), c.current);
    EXPECT_EQ(teskTrk_getNextIndex(&trk, c.hint, c.t), c.next);
    EXPECT_EQ(teskTrk_getNearestIndex(&trk, c.hint, c.t), c.nearest);
    // No case expects -1, so a call that leaves the fraction unwritten fails the check below.
    double fraction = -1;
    EXPECT_EQ(teskTrk_getInterIndex(&trk, c.hint, &fraction, c.t), c.inter);
    EXPECT_DOUBLE_EQ(fraction, c.fraction);
  }
}

TEST(TeskIndex, RegularlySampledTrack) {
  TeskTrkSt trk = teskIndexTrack(10, 1000.0, 0.0, nullptr);
  EXPECT_EQ(teskTrk_getBegin(&trk), 0.0);
  // A regular track ends one period after its last frame: 10 frames of 1 ms end at 10, though
  // frame 9 sits at 9. A tagged track ends at its last tag.
  EXPECT_EQ(teskTrk_getEnd(&trk), 10.0);
  teskIndexCheck(trk, {
                          {4.5, -1, 4, 5, 5, 4, 0.5},
                          {20.0, 3, 9, 10, 9, 9, 0.0},
                          {-1.0, 3, -1, 0, 0, 0, 0.0},
                          {0.0, 3, 0, 0, 0, 0, 0.0},
                          {4.25, 0, 4, 5, 4, 4, 0.25},
                          {9.0, 0, 9, 9, 9, 9, 0.0},
                      });
  // The period is 0.5 ms, so the end is 100 + 4 * 0.5 = 102, and 100.75 lies 1.5 periods in: frame
  // 1, fraction 0.5.
  TeskTrkSt shifted = teskIndexTrack(4, 2000.0, 100.0, nullptr);
  EXPECT_EQ(teskTrk_getBegin(&shifted), 100.0);
  EXPECT_EQ(teskTrk_getEnd(&shifted), 102.0);
  teskIndexCheck(shifted, {{100.75, 0, 1, 2, 2, 1, 0.5}, {99.0, 0, -1, 0, 0, 0, 0.0}});
}

TEST(TeskIndex, TimeTaggedTrackSearchesFromAnyHint) {
  double tags[] = {0.0, 10.0, 20.0, 30.0};
  TeskTrkSt trk = teskIndexTrack(4, 0.0, 0.0, tags);
  EXPECT_EQ(teskTrk_getBegin(&trk), 0.0);
  EXPECT_EQ(teskTrk_getEnd(&trk), 30.0);
  // -5 and 99 lie outside the frames; the hint may change where the search starts but not its
  // answer.
  for (int hint : {-5, 0, 1, 2, 3, 99}) {
    teskIndexCheck(trk, {
                            {15.0, hint, 1, 2, 2, 1, 0.5},  // a tie goes to the later frame
                            {-1.0, hint, -1, 0, 0, 0, 0.0},
                            {12.0, hint, 1, 2, 1, 1, 0.2},
                            {20.0, hint, 2, 2, 2, 2, 0.0},
                            {30.0, hint, 3, 3, 3, 3, 0.0},
                            {31.0, hint, 3, 4, 3, 3, 0.0},
                            {0.5, hint, 0, 1, 0, 0, 0.05},
                        });
  }
  // Uneven tags: the interpolated start is wrong and the walk finds the frame.
  double uneven[] = {0.0, 1.0, 2.0, 3.0, 100.0};
  TeskTrkSt skewed = teskIndexTrack(5, 0.0, 0.0, uneven);
  // 60 lies 57 ms after tag 3 and 40 ms before tag 100, so frame 4 is nearest and the fraction is
  // 57 / 97.
  teskIndexCheck(skewed, {{2.5, 99, 2, 3, 3, 2, 0.5}, {60.0, -1, 3, 4, 4, 3, 57.0 / 97.0}});
}

TEST(TeskIndex, EmptyTracks) {
  double tags[] = {5.0};
  // With size 0 the tag 5.0 must not be read as the begin.
  TeskTrkSt tagged = teskIndexTrack(0, 0.0, 0.0, tags);
  EXPECT_EQ(teskTrk_getBegin(&tagged), 0.0);
  EXPECT_EQ(teskTrk_getEnd(&tagged), 0.0);
  EXPECT_EQ(teskTrk_getCurrentIndex(&tagged, 7, 3.0), -1);
  EXPECT_EQ(teskTrk_getNextIndex(&tagged, 7, 3.0), 0);
  // With no frame to choose, the hint comes back unchanged, and the fraction below keeps its 0.75.
  EXPECT_EQ(teskTrk_getNearestIndex(&tagged, 7, 3.0), 7);
  double fraction = 0.75;
  EXPECT_EQ(teskTrk_getInterIndex(&tagged, 7, &fraction, 3.0), 7);
  EXPECT_EQ(fraction, 0.75);
  TeskTrkSt plain = teskIndexTrack(0, 1000.0, 0.0, nullptr);
  EXPECT_EQ(teskTrk_getCurrentIndex(&plain, 7, 3.0), -1);
  EXPECT_EQ(teskTrk_getNextIndex(&plain, 7, 3.0), 0);
  EXPECT_EQ(teskTrk_getNearestIndex(&plain, 7, 3.0), 7);
}

} // namespace
