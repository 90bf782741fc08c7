// The spherical-harmonic binaural panner on hand-made order-0 data whose ear spectra are a
// delta and a one-sample delay: silence before data, the taps scaled by Y00 (1 for the data's
// normalisation code 1, Schmidt semi-normalised),
// the 1/sqrt(2) rendering scale, and the refusals that keep the data in use.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "math/ZorvoDspExceptions.h"
#include "pan/VortaBinauralSphericalHarmonicsPanning.h"

namespace {

using legacy::Vorta::BinauralPanningSphericalHarmonics;
using legacy::Vorta::SphericalHarmonicData;
using legacy::zorvodsp::Complex;

struct HarmonicTestData : SphericalHarmonicData {
    void LoadFromFile(const std::string&) override {}
};

// Order 0, N = 4: the left spectrum all ones (a delta), the right exp(-2 pi i k / 4) (a delay of
// one sample).
std::unique_ptr<SphericalHarmonicData> HarmonicDeltaData(int normalised = 1, int ears = 2) {
    auto data = std::make_unique<HarmonicTestData>();
    data->numEars = ears;
    data->filterLength = 4;
    data->order = 0;
    data->normalised = normalised;
    data->left.numComponents = data->right.numComponents = 1;
    data->left.numBins = data->right.numBins = 4;
    data->left.values.assign(4, Complex<float>(1.0f, 0.0f));
    data->right.values = {Complex<float>(1, 0), Complex<float>(0, -1), Complex<float>(-1, 0), Complex<float>(0, 1)};
    return data;
}

std::vector<std::vector<float>> HarmonicRender(BinauralPanningSphericalHarmonics& panner, int sources, int blocks) {
    std::vector<std::vector<float>> in(static_cast<size_t>(sources), std::vector<float>(64, 0.0f));
    std::vector<float> l(64), r(64);
    std::vector<const float*> inputs;
    for (auto& c : in) inputs.push_back(c.data());
    float* outputs[2] = {l.data(), r.data()};
    std::vector<std::vector<float>> out(2);
    for (int b = 0; b < blocks; ++b) {
        for (auto& c : in) c[0] = b == blocks - 1 ? 1.0f : 0.0f;
        panner.Process(outputs, inputs.data(), 64);
        if (b == blocks - 1) out = {l, r};
    }
    return out;
}

TEST(LegacyBinauralHarmonics, SilentUntilDataThenDeltaTaps) {
    BinauralPanningSphericalHarmonics single(1, 2), pair(2, 2);
    single.Prepare(44100.0f, 64, true);
    pair.Prepare(44100.0f, 64, true);
    EXPECT_FALSE(single.LoadHrtfFromFile("set.shb"));
    for (BinauralPanningSphericalHarmonics* p : {&single, &pair})
        for (const auto& ear : HarmonicRender(*p, static_cast<int>(p->GetNumSources()), 1))
            for (float v : ear) EXPECT_EQ(v, 0.0f);

    ASSERT_TRUE(single.LoadHarmonicData(HarmonicDeltaData()));
    EXPECT_TRUE(single.IsReady(0));
    EXPECT_EQ(single.GetFilterLength(), 4);
    const double y00 = 1.0;
    const auto out = HarmonicRender(single, 1, 8);
    EXPECT_NEAR(out[0][0], y00 * M_SQRT1_2, 1e-6);
    EXPECT_NEAR(out[0][1], 0.0, 1e-6);
    EXPECT_NEAR(out[1][0], 0.0, 1e-6);
    EXPECT_NEAR(out[1][1], y00 * M_SQRT1_2, 1e-6);

    // Two sources: each at 1/sqrt(2), the scale not accumulated.
    ASSERT_TRUE(pair.LoadHarmonicData(HarmonicDeltaData()));
    const auto both = HarmonicRender(pair, 2, 8);
    EXPECT_NEAR(both[0][0], 2.0 * y00 * M_SQRT1_2, 1e-6);
}

TEST(LegacyBinauralHarmonics, RefusedDataKeepsTheDataInUse) {
    BinauralPanningSphericalHarmonics panner(1, 2);
    ASSERT_TRUE(panner.LoadHarmonicData(HarmonicDeltaData()));
    try {
        panner.LoadHarmonicData(HarmonicDeltaData(0));
        ADD_FAILURE() << "no exception";
    } catch (const legacy::zorvodsp::Exception& e) {
        EXPECT_STREQ(e.what(), "Cannot process Unnormalized spherical harmonics (instable)");
    }
    EXPECT_FALSE(panner.LoadHarmonicData(HarmonicDeltaData(1, 1)));
    auto other = HarmonicDeltaData();
    other->filterType = legacy::Vorta::kHrtfFir;
    EXPECT_FALSE(panner.LoadHarmonicData(std::move(other)));
    EXPECT_EQ(panner.GetFilterLength(), 4);
    EXPECT_TRUE(panner.IsReady(0));
    panner.SetFirLength(64);
    EXPECT_EQ(panner.GetFilterLength(), 4);
}

}  // namespace
