// The audio path of every block of the library, as an owner drives it: after preparation, blocks
// of 1, 63, 64, 100 and 512 frames give the same output as 512-frame blocks, and Perform
// allocates and frees nothing. Ramps run one straight segment per block (from the value at the
// block's start to the value at its end), so while a ramp runs the output depends on the block
// size by design; from the ramp's end on it must not. Likewise a filter change starts its fade
// at the next block; after the fade, the recursive filters' histories (filled with the old
// coefficients until the fade began) decay with their poles; FIR filters match at once.
#define ZSP_ALLOCATION_COUNTER_DEFINE_HOOK
#include "memory/ZspAllocationCounter.h"

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "delays/ZorvoDspDelay.h"
#include "filters/ZorvoDspFadedFilters.h"
#include "filters/ZorvoDspFilter.h"
#include "filters/ZorvoDspFir.h"
#include "filters/ZorvoDspHLShelf.h"
#include "filters/ZorvoDspMultiEqualizer.h"
#include "processing/ZorvoDspFastHadamardTransform.h"
#include "processing/ZorvoDspRampSignal.h"
#include "processing/ZorvoDspSignalMatrix.h"

namespace legacy::zorvodsp {
namespace {

constexpr uint32_t kFrames = 4096;

struct RealtimeBlock {
    std::string name;
    std::function<std::unique_ptr<SignalProcessing>()> make;
    uint32_t settled = 0;  // first frame after every ramp
    // The all-pass read is recursive: what it read during the ramp decays in its state.
    float tolerance = 0.0f;
};

std::vector<std::vector<float>> noise(uint32_t channels) {
    std::vector<std::vector<float>> x(channels, std::vector<float>(kFrames));
    uint32_t state = 12345;
    for (auto& channel : x)
        for (float& v : channel) {
            state = state * 1664525u + 1013904223u;
            v = static_cast<float>(state >> 8) / 8388608.0f - 1.0f;
        }
    return x;
}

// Runs the whole input in blocks of `blockSize`; counts the allocations of Perform.
std::vector<std::vector<float>> run(const RealtimeBlock& block, uint32_t blockSize, std::size_t& allocations) {
    std::unique_ptr<SignalProcessing> p = block.make();
    const uint32_t ni = p->GetNumInputs(), no = p->GetNumOutputs();
    const auto input = noise(ni);
    std::vector<std::vector<float>> output(no, std::vector<float>(kFrames, 0.0f));
    std::vector<int16_t> flags(ni + no, 1);
    p->SetConnections(flags.data());
    std::vector<const float*> in(ni);
    std::vector<float*> out(no);
    const zsp::testing::AllocationCounter counter;
    for (uint32_t start = 0; start < kFrames; start += blockSize) {
        const uint32_t n = std::min(blockSize, kFrames - start);
        for (uint32_t c = 0; c < ni; ++c) in[c] = input[c].data() + start;
        for (uint32_t c = 0; c < no; ++c) out[c] = output[c].data() + start;
        p->Perform(out.data(), in.data(), n, 0, 0, 0);
    }
    const zsp::testing::HeapUse used = counter.GetHeapUse();
    allocations = used.allocations + used.frees + used.cAllocations + used.cFrees;
    return output;
}

template <typename T>
std::unique_ptr<SignalProcessing> prepared(std::unique_ptr<T> block, const std::function<void(T&)>& configure) {
    block->Prepare(44100.0f, 512, true);
    configure(*block);
    return block;
}

TEST(LegacyRealtime, BlockSizeIndependentAndAllocationFree) {
    const std::vector<RealtimeBlock> blocks = {
        {"delay ramping in linear mode",
         [] {
             return prepared<Delay>(std::make_unique<Delay>(100.0f, linear), [](Delay& d) {
                 d.SetRampTime(20.0f);
                 d.SetDelayTime(10.0f, true);
                 d.SetDelayTime(40.0f, false);
             });
         },
         882},
        {"delay in every read mode but all-pass",
         [] {
             return prepared<MultiDelay>(std::make_unique<MultiDelay>(9, 50.0f), [](MultiDelay& d) {
                 d.SetRampTime(15.0f);
                 for (uint32_t c = 0; c < 9; ++c) {
                     d.GetLine(c).SetReadMode(c == allpass ? linear : static_cast<int32_t>(c));
                     d.SetDelayTime(c, 10.0f * static_cast<float>(c + 1), false);  // beyond 50 ms: grows
                 }
             });
         },
         662},
        {"all-pass delay",
         [] {
             return prepared<Delay>(std::make_unique<Delay>(100.0f, allpass), [](Delay& d) {
                 d.SetRampTime(15.0f);
                 d.SetDelayTime(10.1f, false);
             });
         },
         700, 1e-6f},  // state factor about 0.4 a sample: gone after 40
        {"multi-tap reader",
         [] {
             return prepared<MultiTapOut>(std::make_unique<MultiTapOut>(3, 60.0f), [](MultiTapOut& t) {
                 t.SetReadMode(hermite3);
                 for (uint32_t k = 0; k < 3; ++k) t.SetTapDelay(k, 10.0f + 20.0f * static_cast<float>(k), false);
             });
         },
         1323},
        {"gain ramps",
         [] {
             return prepared<MultiRampSignal>(std::make_unique<MultiRampSignal>(2), [](MultiRampSignal& r) {
                 r.SetRampTime(30.0f);
                 r.SetValue(0.5f, false);
             });
         },
         1536},  // a gain stage ramps over whole blocks: the one that holds the end (1323) finishes it
        {"signal matrix",
         [] {
             return prepared<SignalMatrix>(std::make_unique<SignalMatrix>(2, 3), [](SignalMatrix& m) {
                 m.SetGain(0, 0, 1.0f, true);
                 m.SetGain(0, 2, 0.5f, false);
                 m.SetGain(1, 1, -0.75f, false);
             });
         },
         2646},  // two 30 ms segments
        {"static matrix",
         [] {
             return prepared<StaticSignalMatrix>(std::make_unique<StaticSignalMatrix>(2, 2), [](StaticSignalMatrix& m) {
                 Matrix<float> gains(2, 2);
                 gains(0, 1) = 0.5f;
                 gains(1, 0) = 2.0f;
                 m.SetMatrix(gains);
             });
         }},
        {"biquad cascade",
         [] {
             return prepared<BiquadCascade>(std::make_unique<BiquadCascade>(), [](BiquadCascade& f) {
                 f.SetNumCells(2);
                 const float c[] = {0.5f, 0.2f, 0.1f, -1.2f, 0.5f, -0.3f, 0.2f, 0.4f, 0.1f};
                 f.SetCoefficients(c);
             });
         }},
        {"shelf",
         [] {
             return prepared<HLShelf>(std::make_unique<HLShelf>(), [](HLShelf& f) {
                 f.SetParameters(0.0f, 6.0f, -3.0f, 4.0f, 250.0f, 4000.0f);
             });
         }},
        {"faded cascade",
         [] {
             return prepared<FadedBiquadCascade>(std::make_unique<FadedBiquadCascade>(1), [](FadedBiquadCascade& f) {
                 f.SetNumCells(1);
                 f.fadeTimeMs = 5.0f;
                 const float c[] = {0.8f, 0.5f, 0.0f, -0.5f, 0.2f};
                 f.SetCoefficients(c, false);
             });
         },
         1024, 1e-6f},
        {"faded shelves",
         [] {
             return prepared<MultiFadedHLShelf>(std::make_unique<MultiFadedHLShelf>(3), [](MultiFadedHLShelf& f) {
                 f.SetParameters(-2.0f, 6.0f, 0.0f, -6.0f, 300.0f, 5000.0f);
             });
         },
         2560, 1e-5f},
        {"faded FIR",
         [] {
             return prepared<FadedFirFilter>(std::make_unique<FadedFirFilter>(4), [](FadedFirFilter& f) {
                 f.SetOrder(4);
                 f.fadeTimeMs = 3.0f;
                 const float c[] = {0.5f, 0.25f, -0.125f, 0.0625f, 0.03125f};
                 f.SetCoefficients(c, false);
             });
         },
         645},
        {"equaliser",
         [] {
             return prepared<Equalizer>(std::make_unique<Equalizer>(2, 3), [](Equalizer& e) {
                 e.SetBandGain(0, 1, 6.0f, false);
                 e.SetBandFrequency(1, 0, 200.0f, false);
                 e.SetBandQ(1, 2, 3.0f, false);
             });
         },
         3072, 1e-5f},
    };
    for (const RealtimeBlock& block : blocks) {
        std::size_t allocations = 0;
        const auto reference = run(block, 512, allocations);
        EXPECT_EQ(allocations, 0u) << block.name;
        bool finite = true;
        for (const auto& channel : reference)
            for (float v : channel) finite = finite && std::isfinite(v);
        EXPECT_TRUE(finite) << block.name;
        for (uint32_t blockSize : {1u, 63u, 64u, 100u}) {
            SCOPED_TRACE(block.name + " in blocks of " + std::to_string(blockSize));
            const auto output = run(block, blockSize, allocations);
            EXPECT_EQ(allocations, 0u) << block.name << " in blocks of " << blockSize;
            for (std::size_t c = 0; c < output.size(); ++c)
                for (uint32_t t = block.settled; t < kFrames; ++t)
                    ASSERT_NEAR(output[c][t], reference[c][t], block.tolerance) << "channel " << c << ", frame " << t;
        }
    }
}

TEST(LegacyRealtime, HadamardAllocatesNothing) {
    FastHadamardTransform transform(16, FastHadamardTransform::DyadicOrdering, 0);
    auto data = noise(16);
    std::vector<float*> channels;
    for (auto& c : data) channels.push_back(c.data());
    const zsp::testing::AllocationCounter counter;
    for (int ordering : {0, 1, 2}) {
        transform.SetOrdering(ordering);
        transform.Process(channels.data(), 16, 512);
    }
    ZSP_EXPECT_NO_HEAP_USE(counter.GetHeapUse());
}

}  // namespace
}  // namespace legacy::zorvodsp
