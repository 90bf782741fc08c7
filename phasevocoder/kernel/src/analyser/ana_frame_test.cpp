// The analysis queue frame: copies, clearing, reassignment sizing and the two coding checks; and
// the analysis module's mapping of algorithm statuses with a scripted algorithm.
#include "analyser/ana_frame.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "analyser/analysis_module.h"
#include "globals/globals.h"
#include "tmx/exceptions.h"

namespace {

using CodeVec = zorevi::Container::ZorEVIVectorDC<std::int8_t>;
using MaskVec = zorevi::Container::ZorEVIVectorDC<zorevi::BoolEl>;

// Lets a test write the codes as plain ints in bin order; each must fit in 8 signed bits, since
// the cast does not check.
CodeVec codesOf(std::initializer_list<int> values) {
    CodeVec v;
    for (int c : values) v.push_back(static_cast<std::int8_t>(c));
    return v;
}

// An algorithm that returns the statuses it is given and records what it saw.
class ScriptedAnalysis : public AnalysisMethod {
public:
    // run copies dataType into the output's mCode, which the status test reads back.
    explicit ScriptedAnalysis(Module_Analyseur* m) : AnalysisMethod(m) { dataType = AMPPHASE; }
    void init(ParametresAnalyseur*) override {}
    int run_analysis(DataFrame* in, DataFrame* out) override {
        inputs.push_back(in);
        // Noted before the 5 is written below, so from the second run on the entry tells whether
        // the module zeroed the buffer in between: 0 if it did, 5 if it did not.
        firstSeen.push_back(out->mBD.size() > 0 ? out->mBD[0] : -1.0f);
        out->mBD[0] = 5.0f;
        // The input was pushed first, so the first run reads index 0. A run beyond the scripted
        // statuses makes at() throw instead of returning a made-up status.
        return results.at(inputs.size() - 1);
    }
    void fct_connect(Module_Analyseur*, DataFrame*) override {}
    void fct_print(Module_Analyseur*) override {}
    void reset() override { ++resets; }
    std::vector<int> results;
    std::vector<DataFrame*> inputs;
    std::vector<float> firstSeen;
    int resets = 0;
};

// A module wired by hand: mIn and mOut are set directly and connect is not called, so no windows
// are prepared. g, p and in are declared before m and so outlive it, which matters because m keeps
// pointers to them. The module deletes the algorithm, so a is a plain observer.
struct ModuleRig {
    Globals g{0, nullptr};
    ParametresAnalyseur p;
    DataFrame in{16, AMPPHASE, true, FloatAllocator()};
    std::unique_ptr<Module_Analyseur> m;
    ScriptedAnalysis* a;
    explicit ModuleRig(ModuleTypesE kind) {
        m.reset(new_analyseur(&p, &g, 0, 0, kind));
        a = new ScriptedAnalysis(m.get());
        m->algorithm = a;
        m->mOut = new DataFrame(16, AMPPHASE, true, FloatAllocator());
        m->mIn = &in;
    }
};

}  // namespace

// Follows one filled frame through the three ways of assignTo: into a fresh frame, from a frame
// without reassignment data, and from a frame of another class.
TEST(AnaFrame, CopiesKeepTheTransientStateAndDropWhatIsNotCopied) {
    AnaFrame a(18, AMPFREQPS, true);
    a.transStartTime = 1.5;
    a.transEndTime = 2.5;
    a.transRefTime = 1.0;
    // transAttack stays false, so a copy that mixed up the flags would show below.
    a.transOnset = a.transHold = true;
    a.transCode = 3;
    a.vufFreq = 1200;
    a.vufAux = 2;
    a.transRefAmp = 0.5f;
    a.transMaxAmp = 0.7f;
    a.savedAmp.assign(9, 1.0f);
    a.transBins.assign(9, 1);
    a.initReassT(true);
    a.reassTime[2] = 4.0f;
    AnaFrame b(a);
    EXPECT_EQ(b.mFrameClass, eFrameAnaFrame);
    EXPECT_EQ(b.transStartTime, 1.5);
    EXPECT_EQ(b.transEndTime, 2.5);
    EXPECT_EQ(b.transRefTime, 1.0);
    EXPECT_TRUE(b.transOnset && b.transHold && !b.transAttack);
    EXPECT_EQ(b.transCode, 3);
    EXPECT_EQ(b.savedAmp.size(), 9);
    EXPECT_EQ(b.transBins.size(), 9);
    EXPECT_TRUE(b.reassTimeReady);
    EXPECT_EQ(b.reassTime[2], 4.0f);
    // 18 values in the main buffer give 18 / 2 = 9 entries.
    EXPECT_EQ(b.reassTimeSq.size(), 9);
    // Not copied: a copy-constructed frame has them at their defaults.
    EXPECT_EQ(b.vufFreq, 0.0f);
    EXPECT_EQ(b.vufAux, 0.0f);
    EXPECT_EQ(b.transRefAmp, 0.0f);
    EXPECT_EQ(b.transMaxAmp, 0.0f);

    // From a frame without reassignment: the target's reassignment vectors are released.
    AnaFrame c(18, AMPFREQPS, true);
    b.assignTo(c);
    EXPECT_FALSE(b.reassTimeReady);
    EXPECT_TRUE(b.reassTime.empty() && b.reassTimeSq.empty());

    // From a plain analysis frame: transient state at its reset values, saved copies empty.
    DataFrameAna plain(18, AMPFREQPS, FloatAllocator());
    a.assignTo(plain);
    EXPECT_EQ(a.mFrameClass, eFrameAnaFrame);
    EXPECT_EQ(a.transStartTime, 0.0);
    EXPECT_EQ(a.transEndTime, AnaFrame::kNoTime);
    EXPECT_EQ(a.transRefTime, -AnaFrame::kNoTime);
    EXPECT_FALSE(a.transOnset);
    EXPECT_TRUE(a.savedAmp.empty());
    // The nine entries remain and just their values drop to 0, as clearAnaFrame fills this vector
    // while it empties savedAmp.
    EXPECT_EQ(a.transBins.size(), 9);
    EXPECT_EQ(a.transBins[3], 0);
}

TEST(AnaFrame, ClearingAndReassignmentSizing) {
    AnaFrame a(18, AMPFREQPS, false);
    a.transBinsStrong.assign(9, 1);
    a.savedCplx.resize(9);
    a.savedClass.resize(9);
    a.transAttack = a.specNorm = true;
    a.clearData();
    EXPECT_TRUE(a.mIsZero);
    EXPECT_EQ(a.transBinsStrong.size(), 9);
    EXPECT_EQ(a.transBinsStrong[0], 0);
    EXPECT_TRUE(a.savedCplx.empty() && a.savedClass.empty());
    EXPECT_FALSE(a.transAttack || a.specNorm);

    // Both sizes halve to 0, so the vectors stay empty, but the ready flag must still be set.
    for (int n : {0, 1}) {
        AnaFrame small(n, AMPPHASE, false);
        small.initReassT(true);
        EXPECT_TRUE(small.reassTimeReady);
        EXPECT_TRUE(small.reassTime.empty());
        EXPECT_TRUE(small.reassTimeSq.empty());
    }
}

TEST(AnaFrame, TransientMaskMustCoverWholeRegions) {
    AnaFrame a(18, AMPFREQPS, true);
    // Passes because an empty mask returns before peaks or bounds are looked at.
    a.checkTransEncoding("empty mask");
    a.mTransMask.assign(9, false);
    // The check uses the number of peaks, not their bins, so two zeros are enough for two regions.
    a.mPeakBins.assign(2, 0);
    a.mRegionBounds2.push_back(0);
    a.mRegionBounds2.push_back(4);
    a.mRegionBounds2.push_back(9);
    // Fills the region of bins 0 to 3 completely (4 of 4) and leaves bins 4 to 8 clear (0 of 5);
    // both shares are allowed.
    for (int i = 0; i < 4; ++i) a.mTransMask[i] = true;
    a.checkTransEncoding("whole region");
    // Now 1 of 5 bins is set in the second region, a share of 0.2, which must throw.
    a.mTransMask[5] = true;
    EXPECT_THROW(a.checkTransEncoding("part of a region"), tmx_2_99_122::InternalError);
}

TEST(AnaFrame, PhaseCodingCheck) {
    MaskVec none;
    AnaFrame::check_phase_coding("centre", codesOf({2, 1, 0, -1, -2}), none);
    MaskVec mask;
    mask.assign(4, false);
    // The masked bin is the one holding the 0, so its code is skipped. The -1 is accepted because
    // a masked bin precedes it, and the -2 because it continues the negative run.
    mask[1] = true;
    AnaFrame::check_phase_coding("after a mask", codesOf({1, 0, -1, -2}), mask);
    // The code before the -1 is 1, neither a centre nor masked, so the check reaches MessageDie,
    // seen here as a KernelExit.
    EXPECT_THROW(AnaFrame::check_phase_coding("no centre", codesOf({2, 1, -1}), none), tmx_2_99_122::KernelExit);
}

TEST(AnalysisModule, StatusesMapOntoModuleResults) {
    ModuleRig r(eFFT);
    // 7 is not a status of the enumeration and takes the default branch, which counts as
    // delivered.
    r.a->results = {ISEOF, ISZERO, ISACTIV, ISSKIP, ISLOOP, ISSYNC, 7};
    EXPECT_TRUE(r.m->firstFrame);
    EXPECT_EQ(r.m->run(true), kRunEnd);
    EXPECT_TRUE(r.m->mOut->fhead.mEndOfStream);
    EXPECT_FALSE(r.m->firstFrame);
    // Results for the six statuses after ISEOF, in order. The end mark left by the first run does
    // not stop them, since each new frame copies the header from the input again.
    const std::int32_t expected[] = {kRunDelivered, kRunDelivered, kRunNothing, kRunMore, kRunResume, kRunDelivered};
    for (std::int32_t e : expected) EXPECT_EQ(r.m->run(true), e);
    EXPECT_EQ(r.m->mOut->mCode, AMPPHASE);
    EXPECT_EQ(r.m->mOut->mSourceType, eFFT);
    // Runs without input pass no frame.
    r.a->results.push_back(ISACTIV);
    r.m->run(false);
    EXPECT_EQ(r.a->inputs.back(), nullptr);
    EXPECT_EQ(r.a->inputs.front(), &r.in);
    r.m->reset();
    EXPECT_TRUE(r.m->firstFrame);
    EXPECT_EQ(r.a->resets, 1);
}

TEST(AnalysisModule, EndMarkAndBufferByKind) {
    // An LPC module whose output already carries the end mark stops without its algorithm; an
    // STFT module runs it.
    for (ModuleTypesE kind : {eLPC, eFFT}) {
        ModuleRig r(kind);
        r.a->results = {ISACTIV};
        // run copies this mark into the output header before it decides whether to stop. For eFFT
        // it then clears the mark and calls the algorithm, whose ISACTIV becomes kRunDelivered.
        r.in.fhead.mEndOfStream = true;
        const std::int32_t result = r.m->run(true);
        EXPECT_EQ(r.a->inputs.size(), kind == eFFT ? 1u : 0u);
        EXPECT_EQ(result, kind == eFFT ? kRunDelivered : kRunEnd);
    }
    // The f0 module's algorithm sees a zeroed buffer on every new frame; the STFT's keeps it.
    for (ModuleTypesE kind : {eF0, eFFT}) {
        ModuleRig r(kind);
        // Two statuses for two runs: the first leaves 5 in the buffer, the second shows what the
        // module did with it.
        r.a->results = {ISACTIV, ISACTIV};
        r.m->run(true);
        r.m->run(true);
        EXPECT_EQ(r.a->firstSeen[1], kind == eF0 ? 0.0f : 5.0f);
    }
}
