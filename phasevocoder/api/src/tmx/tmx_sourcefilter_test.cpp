// Argument vectors of cross synthesis, source-filter processing and plain resampling, their
// real-time slots, and the kernel starting from them.

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "tmx/tmx_cross.h"
#include "tmx/tmx_resample.h"
#include "tmx/tmx_sourcefilter.h"
#include "tmx/tmx_processor_test.h"
#include "tmx/tmxmain.h"

using namespace tmx_2_99_122;
using pvapitest::kernelAccepts;

namespace {

using SfWords = std::vector<std::string>;

// Callers vary just phaseSync and flags, so any difference between two results comes from those.
// The slot table is dropped because these callers compare text alone.
SfWords sfCross(double phaseSync, int flags, int window1 = 1024, int window2 = 1024, int fftOversampling = 0) {
    ArgVector v("init_crossX::");
    RtSlotTable s;
    writeCrossXArgs(2, window1, window2, fftOversampling, 44100, 4, CrossXValues{1, 0.5, 0.25, 0, 1, 2}, phaseSync,
                    flags, v, s);
    return v.words();
}

struct SfWritten {
    SfWords words;
    RtSlotTable slots;
};

// A null source gives the vector with the filter envelope alone. The words are copied out as
// strings because the entries may point into v's own storage, which ends with this call; the slot
// table travels with them so that a test can match its numbers against the "@N@" references.
SfWritten sfSourceFilter(const SourceRescalingParams* source, const EnvelopeParams& filter,
                         FilterFeatureSelectorE selector) {
    ArgVector v("init_source_filter::");
    SfWritten w;
    writeSourceFilterArgs(1, 1024, 512, 1, 44100, 4, selector, source, filter, v, w.slots);
    w.words = v.words();
    return w;
}

// The words from "-Afft" on.
SfWords sfTail(const SfWords& words) {
    SfWords tail;
    bool on = false;
    for (const std::string& w : words) {
        // The flag latches, so "-Afft" itself is kept with what follows it. A vector without that
        // word gives an empty tail, which then fails the comparison.
        on = on || w == "-Afft";
        if (on) tail.push_back(w);
    }
    return tail;
}

}  // namespace

// Compares the vector word by word, because the cases further down address entries by index.
// "-N4096" is the 2048 window doubled once for the one oversampling step, and the phase
// synchronisation of 0.8 comes out at its upper limit, 0.500000.
TEST(CrossXArgs, VectorWithFixedSlotsAndPhaseSynchronisation) {
    ArgVector v("init_crossX::");
    RtSlotTable s;
    writeCrossXArgs(2, 1024, 2048, 1, 44100, 4, CrossXValues{1, 0.5, 0.25, 0, 1, 2}, 0.8, CX_PHASE_SYNC, v, s);
    const SfWords expected{"tmx",       "-quiet", "-A",       "-a",        "-Z",        "-nmt",        "-Imem",
                           "-imem",     "-Gcross", "@0,1,2,3,4@", "-numC", "2",         "-oversamp",   "4.000000",
                           "-M1024",    "-m2048", "-N4096",   "-P0",       "-cross_ps", "0.500000",    "-R44100",
                           "-X1.000000", "-x0.500000", "-Y0.250000", "-y0.000000", "-q1.000000", "-cross_exp", "@5@",
                           "--"};
    EXPECT_EQ(v.words(), expected);
    // The first five slots share the single reference "@0,1,2,3,4@" and the sixth stands alone as
    // "@5@", so the table must hold each index as its own value.
    for (int i = 0; i < 6; ++i) EXPECT_EQ(s.crossSlots[static_cast<std::size_t>(i)], i);

    struct Case {
        double phaseSync;
        int flags;
        const char* p;
        const char* ps;
    };
    // Values below the range rise to 0, values inside it pass unchanged, and a NaN becomes 0.5
    // instead of reaching the text. "-P1" appears whenever CX_TRANSIENTS is set, also together
    // with CX_PHASE_SYNC.
    for (const Case c : {Case{-1, CX_PHASE_SYNC, "-P0", "0.000000"}, Case{0.25, CX_TRANSIENTS, "-P1", "0.250000"},
                         Case{std::nan(""), CX_PHASE_SYNC | CX_TRANSIENTS, "-P1", "0.500000"}}) {
        const SfWords w = sfCross(c.phaseSync, c.flags);
        EXPECT_EQ(w[17], c.p);
        EXPECT_EQ(w[18], "-cross_ps");
        EXPECT_EQ(w[19], c.ps);
    }
    // With neither flag the "-P" word, "-cross_ps" and its value all drop out: 29 entries become
    // 26 and the rate moves from index 20 to 17. The 0.3 is then written nowhere.
    const SfWords plain = sfCross(0.3, CX_PREROLL);
    EXPECT_EQ(plain.size(), 26u);
    EXPECT_EQ(plain[17], "-R44100");
}

// The setting 50 is written as an integer, unlike the six-decimal reals of the other vectors. The
// first rate goes to "-R" and the second to "-H", so swapped rates would show here.
TEST(ResampleArgs, TwelveEntries) {
    ArgVector v("initResample::");
    writeResampleArgs(2, 512, 44100, 48000, 50, v);
    EXPECT_EQ(v.words(), (SfWords{"tmx", "-M512", "-nmt", "-H48000", "-resS", "50", "-Imem", "-numC", "2", "-quiet",
                                  "-R44100", "--"}));
}

// Source and filter use different envelope kinds, so each option carries one side only: "::"
// before a reference marks the filter's, a bare reference the source's.
TEST(SourceFilterArgs, LpcSourceAndTrueEnvelopeFilter) {
    SourceRescalingParams source;
    source.trueEnvelope = false;
    EnvelopeParams filter;
    filter.trueEnvelope = true;
    filter.trueEnvParam = 2;
    const SfWritten w = sfSourceFilter(&source, filter, FFS_MUL);
    const SfWords head{"tmx", "-quiet", "-Z", "-nmt", "-Imem", "-imem", "-Pn", "-pn", "-numC", "1", "-M1024",
                       "-m512", "-Np1", "-R44100", "-oversamp", "4.000000"};
    EXPECT_EQ(SfWords(w.words.begin(), w.words.begin() + 16), head);
    // Slots are numbered in a different order from the text. The source takes 0 and the filter 1,
    // then the filter's rescale pair takes 2 and 3 and the source's 4 and 5, yet "-envscal" names
    // the source's pair first.
    EXPECT_EQ(sfTail(w.words), (SfWords{"-Afft", "-atenv", "1,2.000000", "-envf0max", "::@1@", "-lpcorder", "@0@",
                                        "-Gmul", "-envscal", "@4@,@5@::@2@,@3@", "--"}));
    EXPECT_EQ(w.slots.lpcOrderSlot, 0);
    // An LPC source has no f0max slot and a true-envelope filter has no LPC order slot; both stay
    // at -1.
    EXPECT_EQ(w.slots.f0maxSlot, -1);
    EXPECT_EQ(w.slots.env2F0maxSlot, 1);
    EXPECT_EQ(w.slots.env2LpcOrderSlot, -1);
    EXPECT_EQ(w.slots.env2RescaleSlot, 2);
    EXPECT_EQ(w.slots.env2RescaleSlot2, 3);
    EXPECT_EQ(w.slots.envRescaleSlot, 4);
    EXPECT_EQ(w.slots.envRescaleSlot2, 5);
}

// Covers the filter alone, two true envelopes, and a true-envelope source with an LPC filter.
// Without a source the filter moves up to slot 0 and its rescale pair to 1 and 2, while the
// source's entries remain -1.
TEST(SourceFilterArgs, SlotFormsForEachSide) {
    EnvelopeParams lpcFilter;
    lpcFilter.trueEnvelope = false;
    const SfWritten noSource = sfSourceFilter(nullptr, lpcFilter, FFS_AMUL);
    EXPECT_EQ(sfTail(noSource.words),
              (SfWords{"-Afft", "-alpc", "-lpcorder", "::@0@", "-Gamul", "-envscal", "::@1@,@2@", "--"}));
    EXPECT_EQ(noSource.slots.env2LpcOrderSlot, 0);
    EXPECT_EQ(noSource.slots.env2RescaleSlot, 1);
    EXPECT_EQ(noSource.slots.envRescaleSlot, -1);

    SourceRescalingParams trueSource;
    trueSource.trueEnvParam = 3;
    EnvelopeParams trueFilter;
    // Both sides now need f0max, so a single "-envf0max" carries the two references, joined as
    // "@0@::@1@".
    const SfWritten both = sfSourceFilter(&trueSource, trueFilter, FFS_PMUL);
    EXPECT_EQ(sfTail(both.words), (SfWords{"-Afft", "1t,3.000000", "-atenv", "1,2.000000", "-envf0max", "@0@::@1@",
                                           "-Gpmul", "-envscal", "@4@,@5@::@2@,@3@", "--"}));
    EXPECT_EQ(both.slots.f0maxSlot, 0);
    EXPECT_EQ(both.slots.env2F0maxSlot, 1);

    // The enumeration has int as its fixed underlying type, so 9 is a valid value to pass; it must
    // fall through to "-Gmul".
    const SfWritten mixed = sfSourceFilter(&trueSource, lpcFilter, static_cast<FilterFeatureSelectorE>(9));
    EXPECT_EQ(sfTail(mixed.words), (SfWords{"-Afft", "1t,3.000000", "-alpc", "-envf0max", "@0@", "-lpcorder", "::@1@",
                                            "-Gmul", "-envscal", "@4@,@5@::@2@,@3@", "--"}));
}

// The other tests fix the text; this one hands such vectors to the kernel and expects "(none)"
// back for each. It takes cross synthesis with and without the phase options, and source-filter
// processing with and without a source.
TEST(SourceFilterArgs, KernelStartsFromTheWrittenVectors) {
    ArgVector resample("initResample::");
    writeResampleArgs(2, 512, 44100, 48000, 50, resample);
    EXPECT_EQ(kernelAccepts(resample.words()), "(none)");
    EXPECT_EQ(kernelAccepts(sfCross(0.3, 0)), "(none)");
    EXPECT_EQ(kernelAccepts(sfCross(0.3, CX_PHASE_SYNC | CX_TRANSIENTS)), "(none)");
    SourceRescalingParams source;
    source.trueEnvelope = false;
    EXPECT_EQ(kernelAccepts(sfSourceFilter(&source, EnvelopeParams{}, FFS_MUL).words), "(none)");
    EXPECT_EQ(kernelAccepts(sfSourceFilter(nullptr, EnvelopeParams{}, FFS_AMUL).words), "(none)");
}
