// Once NaN reached a binaural panner's filters (fed in, or grown by an unstable filter), the
// filters give nothing else: installing a set clears them, so that the new set is heard at once
// instead of being faded in from filters that only give NaN.
#include "pan/VortaBinauralPanningDirect.h"
#include "pan/VortaBinauralPanningNearfield.h"

#include "dsp/ZspAudioBuffer.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <memory>
#include <string>

namespace
{

using Vorta::BinauralPanningDirect;
using Vorta::BinauralPanningNearfield;
using Vorta::Hrtf;
using Vorta::NearfieldCompensationFilters;

constexpr unsigned long kStateBlock = 64;

// Three points of pass-through cascades (two sections), ITD 0.1 ms at the first.
template <typename Set>
std::unique_ptr<Set> passThroughOf()
{
    zsp::Matrix<double> rows(3, 12);
    for (unsigned int r = 0; r < 3; ++r)
        for (unsigned int s = 0; s < 2; ++s)
            rows(r, 6 * s) = rows(r, 6 * s + 3) = 1.0;
    zsp::Vector<double> itds(3);
    itds[0] = 0.1;
    zsp::Point3Array positions;
    for (zsp::Point3 const p : {zsp::Point3(0, 1, 0), zsp::Point3(1, 0, 0), zsp::Point3(-1, 0, 0)})
        positions.PushBack(p);
    auto set = std::make_unique<Set>();
    set->CreateFromSOS(rows, rows, itds, positions, 48000.0, zsp::StringPairArray());
    return set;
}

// Blocks of `value` on every input; true when every output sample of every block was finite.
bool renderAllFinite(Vorta::Pan& pan, float value, int blocks)
{
    zsp::AudioBuffer<float> in(pan.GetNumInputs(), kStateBlock), out(2, kStateBlock);
    bool finite = true;
    for (int b = 0; b < blocks; ++b)
    {
        for (unsigned int c = 0; c < in.GetNumChannels(); ++c)
            for (unsigned long i = 0; i < kStateBlock; ++i)
                in.GetChannel(c)[i] = value;
        pan.Process(out, in);
        for (unsigned int c = 0; c < 2; ++c)
            for (unsigned long i = 0; i < kStateBlock; ++i)
                finite = finite && std::isfinite(out.GetChannel(c)[i]);
    }
    return finite;
}

TEST(BinauralNonFiniteState, InstallingASetClearsFiltersThatHoldNaN)
{
    struct Case
    {
        std::string what;
        unsigned int sources; // two: the voices add into the shared output
        std::function<std::unique_ptr<Vorta::Pan>()> make;
        std::function<bool(Vorta::Pan&)> install;
    };
    auto direct = [](unsigned int n) { return std::make_unique<BinauralPanningDirect>(n); };
    auto nearfield = [](unsigned int n) {
        auto pan = std::make_unique<BinauralPanningNearfield>(n);
        std::unique_ptr<NearfieldCompensationFilters> compensation = passThroughOf<NearfieldCompensationFilters>();
        pan->InstallCompensationFilters(compensation, false);
        return pan;
    };
    auto installDirect = [](Vorta::Pan& pan) {
        return static_cast<BinauralPanningDirect&>(pan).LoadHrtfFrom(*passThroughOf<Hrtf>());
    };
    auto installNearfield = [](Vorta::Pan& pan) {
        std::unique_ptr<Hrtf> set = passThroughOf<Hrtf>();
        return static_cast<BinauralPanningNearfield&>(pan).InstallHrtf(set, false);
    };
    auto installCompensation = [](Vorta::Pan& pan) {
        std::unique_ptr<NearfieldCompensationFilters> set = passThroughOf<NearfieldCompensationFilters>();
        return static_cast<BinauralPanningNearfield&>(pan).InstallCompensationFilters(set, false);
    };
    Case const cases[] = {
        {"direct, one source", 1, [&] { return direct(1); }, installDirect},
        {"direct, two sources", 2, [&] { return direct(2); }, installDirect},
        {"near-field, HRTF set", 2, [&] { return nearfield(2); }, installNearfield},
        {"near-field, compensation set", 1, [&] { return nearfield(1); }, installCompensation},
    };
    for (Case const& c : cases)
    {
        SCOPED_TRACE(c.what);
        std::unique_ptr<Vorta::Pan> const pan = c.make();
        pan->SetSamplerate(48000.0);
        pan->SetMaxBlockSize(kStateBlock);
        for (unsigned int s = 0; s < c.sources; ++s)
            pan->SetSourcePosition(s, zsp::Point3(1.0, 0.2 * s, 0.0), zsp::Immediateness::Immediate);
        ASSERT_TRUE(renderAllFinite(*pan, 0.5f, 4));
        // NaN fed to the filters (the host's entry would have made it 0) stays in their state.
        EXPECT_FALSE(renderAllFinite(*pan, std::numeric_limits<float>::quiet_NaN(), 1));
        EXPECT_FALSE(renderAllFinite(*pan, 0.5f, 8));
        ASSERT_TRUE(c.install(*pan));
        // Without the clearing, the old filters' NaN lasts through the 5 ms fade (240 samples)
        // and the block before it.
        EXPECT_TRUE(renderAllFinite(*pan, 0.5f, 16));
        // A later install with finite filters fades as ever.
        ASSERT_TRUE(c.install(*pan));
        EXPECT_TRUE(renderAllFinite(*pan, 0.5f, 16));
    }
}

} // namespace
