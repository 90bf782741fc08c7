// Costs of the module graph per frame, against the physical floor: FFTW's forward and inverse
// real transform of the frame's size, measured in the same run.

#include <benchmark/benchmark.h>
#include <fftw3.h>
#include <pthread.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "globals/globals.h"
#include "modules/canal.h"
#include "modules/mixer.h"
#include "modules/ocanal_mem.h"
#include "modules/patch.h"
#include "modules/testing_modules.h"
#include "modules/thread_connect.h"
#include "tmx/iobuffer.h"

namespace {

void BM_FloorFftwForwardInverse(benchmark::State& state) {
    const int n = static_cast<int>(state.range(0));
    float* x = fftwf_alloc_real(static_cast<std::size_t>(n));
    fftwf_complex* X = fftwf_alloc_complex(static_cast<std::size_t>(n / 2 + 1));
    fftwf_plan f = fftwf_plan_dft_r2c_1d(n, x, X, FFTW_MEASURE);
    fftwf_plan b = fftwf_plan_dft_c2r_1d(n, X, x, FFTW_MEASURE);
    for (int i = 0; i < n; ++i) x[i] = static_cast<float>(i % 17) * 0.01f;
    for (auto _ : state) {
        fftwf_execute(f);
        fftwf_execute(b);
        benchmark::ClobberMemory();
    }
    fftwf_destroy_plan(f);
    fftwf_destroy_plan(b);
    fftwf_free(x);
    fftwf_free(X);
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_FloorFftwForwardInverse)->Arg(1024)->Arg(4096);

// Cuts the length of the frame it passes on: with the hop, the output channel stores what a
// synthesis delivers per frame; the frame stays its input's (not owned).
class StoredLength : public Module {
public:
    StoredLength(Globals* g, int channel, int length)
        : Module(g, "stored length", kModuleNoKind, channel, 0), mLength(length) {
        mSex = kRoleBi;
    }
    ~StoredLength() override { mOut = nullptr; }
    DataFrame* connect(DataFrame* frame) override {
        mOut = frame;
        mIn = frame;
        mConnected = 1;
        return frame;
    }
    std::int32_t run(bool) override {
        if (mIn->fhead.mLength > mLength) mIn->fhead.mLength = mLength;
        return mIn->fhead.mEndOfStream ? kRunEnd : kRunDelivered;
    }

private:
    int mLength;
};

// One frame per channel through input cut, part pass, output store and the caller's read.
// Third argument: 0 stores the whole window per frame, 1 only the hop (as after a synthesis).
void BM_GraphPassThroughPerFrame(benchmark::State& state) {
    const int window = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const bool hopStored = state.range(2) != 0;
    Globals g(0, nullptr);
    g.channelCount = channels;
    g.canal1.kind = "num-mem";
    g.canal1.sampleRate = 48000;
    g.canal1.windowSamples = window;
    g.canal1.autoIncrement = false;
    g.canal1.stepSamples = window / 8.0;
    for (int c = 0; c < channels; ++c) {
        g.patches.push_back(new_patch(new_canal_num_mem(&g, &g.canal1, c, 0)));
        if (hopStored) push_module(g.patches.back(), new StoredLength(&g, c, window / 8));
        push_module(g.patches.back(), new_ocanal_mem(&g, c));
    }
    g.prepareThreads(&g);
    std::vector<float> block(static_cast<std::size_t>(channels) * window);
    for (auto _ : state) {
        // The caller's feed, in runs up to the ring's end (not the graph's work).
        std::vector<float>& ring = g.inputRing[0];
        for (int k = g.framesRequested[0] * channels; k > 0;) {
            const int run = std::min(k, static_cast<int>(ring.size()) - g.ringWriteIndex[0]);
            std::fill_n(ring.begin() + g.ringWriteIndex[0], run, 0.25f);
            k -= run;
            g.ringWriteIndex[0] += run;
            if (g.ringWriteIndex[0] >= static_cast<int>(ring.size())) g.ringWriteIndex[0] = 0;
        }
        g.framesRequested[0] = 0;
        g.parts[0].run(1);
        while (g.outputBuffer.getData(block.data(), window) > 0) {
        }
    }
    for (Module_Patch* p : g.patches) delete p;
    g.patches.clear();
    state.SetItemsProcessed(state.iterations() * channels);  // frames
}
BENCHMARK(BM_GraphPassThroughPerFrame)->ArgsProduct({{1024, 4096}, {1, 2, 8}, {0, 1}});

// The output store of one frame per channel with the caller's read. Third argument: 1 the
// vectorised peak (the output channel's), 0 the same peak sample by sample.
struct ScalarPeak {
    float max = 0;
    float operator()(float x) {
        const float a = std::fabs(x);
        if (a > max) max = a;
        return x;
    }
};

void BM_OutputStoreAndRead(benchmark::State& state) {
    const int length = static_cast<int>(state.range(0));
    const int channels = static_cast<int>(state.range(1));
    const bool vectorised = state.range(2) != 0;
    tmx_2_99_122::TMXIOBuffer buffer;
    buffer.initBuffers(length, channels);
    std::vector<float> frame(static_cast<std::size_t>(length));
    for (int i = 0; i < length; ++i) frame[static_cast<std::size_t>(i)] = 0.001f * static_cast<float>(i % 997);
    std::vector<float> block(static_cast<std::size_t>(channels) * length);
    float peak = 0;
    for (auto _ : state) {
        for (int c = 0; c < channels; ++c) {
            if (vectorised)
                peak += buffer.storeData(frame.data(), length, c, tmx_2_99_122::TMXIOBuffer::identicGetMax{}).result();
            else
                peak += buffer.storeData(frame.data(), length, c, ScalarPeak{}).max;
        }
        while (buffer.getData(block.data(), length) > 0) {
        }
        benchmark::DoNotOptimize(peak);
    }
    state.SetItemsProcessed(state.iterations() * channels);  // channel-frames
}
BENCHMARK(BM_OutputStoreAndRead)->ArgsProduct({{128, 1024, 4096}, {1, 2, 8}, {0, 1}});

// Two-part network: frames handed between threads at a junction, 8 channels of 1024 samples.
void BM_TwoPartNetworkFrames(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int frames = 2000;
    for (auto _ : state) {
        Globals g(0, nullptr);
        for (int c = 0; c < channels; ++c) {
            g.patches.push_back(new_patch(new pvtest::CountingSource(&g, c, frames)));
            push_module(g.patches.back(), new_threadconnector(&g, c, 0));
            push_module(g.patches.back(), new pvtest::AddOne(&g, c));
        }
        g.channelCount = channels;
        g.prepareThreads(&g);
        pthread_create(&g.parts[1].threadHandle, nullptr, tmx_2_99_122::run_part_patch_v2, &g.parts[1]);
        g.parts[0].run(-1);
        for (Module_Patch* p : g.patches) delete p;
        g.patches.clear();
    }
    state.SetItemsProcessed(state.iterations() * frames * channels);  // frames of all channels
}
BENCHMARK(BM_TwoPartNetworkFrames)->Arg(1)->Arg(8)->UseRealTime();

// Two-part memory network as the library drives it: 1024-sample frames at hop 128 cut in part 0
// (the caller's thread, fed between passes), handed over at a junction, the hop stored by the
// output channel in part 1 and read by the caller concurrently. Items: frames of all channels.
void BM_TwoPartMemoryNetwork(benchmark::State& state) {
    const int channels = static_cast<int>(state.range(0));
    const int window = 1024;
    const int hop = 128;
    const std::int64_t inputFrames = 300 * hop;  // per channel
    std::int64_t cut = 0;
    std::vector<float> block(static_cast<std::size_t>(channels) * window);
    for (auto _ : state) {
        Globals g(0, nullptr);
        g.channelCount = channels;
        g.canal1.kind = "num-mem";
        g.canal1.sampleRate = 48000;
        g.canal1.windowSamples = window;
        g.canal1.autoIncrement = false;
        g.canal1.stepSamples = hop;
        for (int c = 0; c < channels; ++c) {
            g.patches.push_back(new_patch(new_canal_num_mem(&g, &g.canal1, c, 0)));
            push_module(g.patches.back(), new_threadconnector(&g, c, 0));
            push_module(g.patches.back(), new StoredLength(&g, c, hop));
            push_module(g.patches.back(), new_ocanal_mem(&g, c));
        }
        g.prepareThreads(&g);
        pthread_create(&g.parts[1].threadHandle, nullptr, tmx_2_99_122::run_part_patch_v2, &g.parts[1]);
        std::int64_t fed = 0;
        std::vector<float>& ring = g.inputRing[0];
        do {
            for (int k = g.framesRequested[0]; k > 0 && fed < inputFrames; --k, ++fed) {
                std::fill_n(ring.begin() + g.ringWriteIndex[0], channels, 0.25f);
                g.ringWriteIndex[0] += channels;
                if (g.ringWriteIndex[0] >= static_cast<int>(ring.size())) g.ringWriteIndex[0] = 0;
                --g.framesRequested[0];
            }
            if (fed >= inputFrames) g.inputEnded = true;
            g.parts[0].run(1);
            ++cut;
            while (g.outputBuffer.getData(block.data(), window) > 0) {
            }
        } while (g.parts[0].status != -1);
        for (Module_Patch* p : g.patches) delete p;
        g.patches.clear();
    }
    state.SetItemsProcessed(cut * channels);
}
BENCHMARK(BM_TwoPartMemoryNetwork)->Arg(1)->Arg(8)->UseRealTime();

void BM_Mixer(benchmark::State& state) {
    const int kind = static_cast<int>(state.range(0));
    const int n = static_cast<int>(state.range(1)) + 2;
    Globals g(0, nullptr);
    g.params.mixerKind = kind;
    std::unique_ptr<Module_Mixer> m(kind == 769 ? new_spadd(&g, nullptr, &g.params, 0) : new_spmul(&g, nullptr, &g.params, 0));
    DataFrame in1(n, kind == 769 ? TMX_COMPLEX : AMPPHASE, true, FloatAllocator());
    DataFrame in2(n, kind == 769 ? TMX_COMPLEX : AMPPHASE, true, FloatAllocator());
    for (int i = 0; i < n; ++i) in1.mBD[i] = in2.mBD[i] = 0.5f;
    m->mIn = &in1;
    m->mIn2 = &in2;
    m->mOut = new DataFrame(n, 0, true, FloatAllocator());
    for (auto _ : state) {
        benchmark::DoNotOptimize(m->run(true));
        benchmark::ClobberMemory();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_Mixer)->ArgsProduct({{769, 770}, {1024, 4096}});

}  // namespace
