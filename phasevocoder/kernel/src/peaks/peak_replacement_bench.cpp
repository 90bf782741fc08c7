// Cost of the voiced-peak replacement per frame (a harmonic tone with two harmonics to rewrite,
// N = 1024), against FFTW's forward and inverse real transform of the frame's size
// (BM_FloorFftwForwardInverse, same program): the frame is refilled before each call, which
// BM_PeakReplacementRefillOnly measures alone.

#include <benchmark/benchmark.h>

#include <memory>

#include "frames/data_frame_ana.h"
#include "globals/globals.h"
#include "peaks/peak_processor.h"
#include "peaks/peak_replacement_fixture_test.h"

namespace {

namespace rbx = pvreplace_fixture;

// Times replacePeaks on two fixture frames used in turn, with a second benchmark for the refill
// alone, so that its cost can be subtracted. The replacement edits the frame in place, so each
// iteration must restore the input first; otherwise later iterations would measure an already
// rewritten frame. The fill writes into vectors that the setup has sized and does no resizing of
// its own.
void replaceBenchFill(DataFrameAna& f, const rbx::Frame& in) {
    f.mvOriCplx[0] = zorevi::cplx<float>(in.re[0], in.re[rbx::kN / 2]);
    for (int k = 1; k < rbx::kN / 2; ++k) f.mvOriCplx[k] = zorevi::cplx<float>(in.re[k], in.im[k]);
    for (int k = 0; k < rbx::kBins; ++k) {
        f.mAmp[k] = in.amp[k];
        f.mPha[k] = in.pha[k];
        f.mFre[k] = in.fre[k];
        f.mPhaseLock[k] = in.lock[k];
        f.mBinClass[k] = in.cls[k];
    }
}

// Builds everything outside the timed loop. Globals is declared first because the processor is
// constructed with a pointer to it; members are destroyed in reverse order, so it also outlives
// the processor.
struct ReplaceBenchSetup {
    Globals g{0, nullptr};
    std::unique_ptr<PeakProcessor> proc;
    std::unique_ptr<DataFrameAna> frame;
    PeakProcessor::Vec<float> env, envPha;
    ReplaceBenchSetup() {
        proc = std::make_unique<PeakProcessor>(&g, g.analysis1, 0, 0);
        proc->setSize(rbx::kN, rbx::kSampleRate);
        frame = std::make_unique<DataFrameAna>(rbx::kN + 2, AMPFREQPS, FloatAllocator());
        // Holds N/2 complex bins: the real Nyquist value is stored in the imaginary part of bin 0.
        frame->mvOriCplx.resize(rbx::kN / 2);
        frame->mPhaseLock.resize(rbx::kBins);
        frame->mBinClass.resize(rbx::kBins);
        frame->fhead.mSampleRate = rbx::kSampleRate;
        frame->fhead.mHop = rbx::kHop;
        frame->fhead.mF0 = rbx::kF0;
        frame->fhead.mVUF = rbx::kVuf;
        frame->fhead.mVufAux = rbx::kCentroid;
        env.assign(rbx::kCase[0].env, rbx::kCase[0].env + rbx::kBins);
        envPha.assign(rbx::kBins, 0.0f);
    }
};

void BM_PeakReplacement(benchmark::State& state) {
    ReplaceBenchSetup s;
    int i = 0;
    for (auto _ : state) {
        replaceBenchFill(*s.frame, rbx::kFrame[i]);
        s.proc->replacePeaks(*s.frame, false, s.env, s.envPha);
        benchmark::ClobberMemory();
        // Alternating the frames makes the phases carried over from the previous call differ from
        // the current ones.
        i = 1 - i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeakReplacement)->Unit(benchmark::kMicrosecond);

// Keeps the loop identical to BM_PeakReplacement except for the replacePeaks call, so the
// difference between the two is the replacement itself.
void BM_PeakReplacementRefillOnly(benchmark::State& state) {
    ReplaceBenchSetup s;
    int i = 0;
    for (auto _ : state) {
        replaceBenchFill(*s.frame, rbx::kFrame[i]);
        benchmark::ClobberMemory();
        i = 1 - i;
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_PeakReplacementRefillOnly)->Unit(benchmark::kMicrosecond);

}  // namespace
