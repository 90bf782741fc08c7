// The true-envelope analysis' output of a frame: linear amplitudes, wrapped phases, cepstral
// coefficients or LSF with the model gain, against closed forms and numpy
// (scripts/generate/pvenvelope_fixture.py).
#include "envelope/tenv_output.h"

#include "envelope/envelope_fixture_test.h"
#include "globals/globals.h"
#include "globals/records.h"
#include "tmx/exceptions.h"

#include <gtest/gtest.h>

#include <zorevi/error.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

using tmx_internal::AnalysisEnvelope;
using tmx_internal::TEnvOutput;

namespace
{

struct TEnvOutRig
{
    ParametresAnalyseur p;
    AnalysisEnvelope env;
    TEnvOutput out;
    std::unique_ptr<DataFrame> frame;
    int N;

    TEnvOutRig(int n, const std::function<void(ParametresAnalyseur&)>& tune) : N(n)
    {
        p.method = "tenv";
        p.outputData = true;
        tune(p);
        env.init(p, nullptr, nullptr, 0, n, AMPPHASE, true);
        env.connect(16000.0);
        out.init(p);
        frame = std::make_unique<DataFrame>(n + 2, AMPPHASE, true, FloatAllocator());
        frame->fhead.mWindowLength = n;
        out.connect(frame.get(), n);
    }
    void logEnvelope(const std::function<float(int)>& a, const std::function<float(int)>& phi)
    {
        for (int k = 0; k <= N / 2; ++k)
        {
            frame->mAmp[k] = a(k);
            frame->mPha[k] = phi(k);
        }
    }
    const auto& coefs() const { return frame->fhead.mvEnvCoefs; }
};

void tenvLsfOrder(ParametresAnalyseur& p, int order, int method)
{
    p.lsfOutput = true;
    p.lsfOrder = order;
    p.lsfMethod = method;
}

} // namespace

TEST(TEnvOutput, ZeroFrameLsfAndFlatEnvelope)
{
    TEnvOutRig zero(64, [](ParametresAnalyseur& p) { tenvLsfOrder(p, 4, 1); });
    EXPECT_EQ(zero.frame->fhead.mEnvCoefKind, 4);
    zero.frame->mIsZero = true;
    zero.logEnvelope([](int) { return 0.0f; }, [](int) { return 0.0f; });
    zero.out.convert(zero.frame.get(), zero.env, false, false, true);
    ASSERT_EQ(zero.coefs().size(), 5);
    for (int i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(zero.coefs()[i], static_cast<float>((i + 1) * M_PI / 5));
    EXPECT_EQ(zero.coefs()[4], 0.0f);
    EXPECT_FALSE(zero.frame->mIsZero);

    // A flat envelope: an impulse autocorrelation, LSF π/3 and 2π/3 and the gain sqrt(m·E) with
    // m = √2 (the packed pair (1, 1)) and E = r0 = 1/√2.
    for (int method : {1, 2})
    {
        TEnvOutRig flat(64, [method](ParametresAnalyseur& p) { tenvLsfOrder(p, 2, method); });
        flat.logEnvelope([](int) { return 0.0f; }, [](int) { return 0.0f; });
        flat.out.convert(flat.frame.get(), flat.env, false, false, true);
        ASSERT_EQ(flat.coefs().size(), 3);
        EXPECT_NEAR(flat.coefs()[0], M_PI / 3, 1e-6);
        EXPECT_NEAR(flat.coefs()[1], 2 * M_PI / 3, 1e-6);
        EXPECT_NEAR(flat.coefs()[2], 1.0, 1e-6);
        EXPECT_FLOAT_EQ(flat.frame->mAmp[5], 1.0f);
    }
    // The order must stay below the window length.
    TEnvOutRig tooLong(64, [](ParametresAnalyseur& p) { tenvLsfOrder(p, 64, 1); });
    EXPECT_THROW(tooLong.out.convert(tooLong.frame.get(), tooLong.env, false, false, true), zorevi::error);
}

// The LSF of the order-20 model of a formant envelope, forward and inverse, against numpy's
// roots; both methods (the Newton search falls back to the companion matrix when it fails).
TEST(TEnvOutput, LsfMatchTheNumpyModel)
{
    const auto records = envfixture::load("envelope_transform.txt");
    std::vector<double> env, lsf, lsfInv;
    for (const auto& r : records)
    {
        if (r.tag == "env")
            env = r.values;
        else if (r.tag == "lsf")
            lsf = r.values;
        else if (r.tag == "lsfinv")
            lsfInv = r.values;
    }
    ASSERT_EQ(env.size(), 513u);
    ASSERT_EQ(lsf.size(), 21u);
    for (int method : {1, 2})
        for (bool inverse : {false, true})
        {
            TEnvOutRig rig(1024, [method, inverse](ParametresAnalyseur& p) {
                tenvLsfOrder(p, 20, method);
                if (inverse)
                    p.method = "tenv_inv";
            });
            rig.logEnvelope([&](int k) { return static_cast<float>(env[static_cast<std::size_t>(k)]); },
                            [](int) { return 0.0f; });
            rig.out.convert(rig.frame.get(), rig.env, false, false, true);
            const auto& ref = inverse ? lsfInv : lsf;
            ASSERT_EQ(rig.coefs().size(), 21);
            EXPECT_NEAR(rig.coefs()[20], ref[0], 1e-4 * ref[0]) << method << inverse;
            for (int i = 0; i < 20; ++i)
                EXPECT_NEAR(rig.coefs()[i], ref[static_cast<std::size_t>(i + 1)], 2e-5) << method << inverse << i;
            const float a = static_cast<float>(env[7]);
            EXPECT_NEAR(rig.frame->mAmp[7], std::exp(inverse ? -a : a), 1e-5f * std::exp(std::fabs(a)));
        }
}

TEST(TEnvOutput, PhasesAndCepstrum)
{
    // Phases wrapped in single precision; the last one 0; zeros when phases are not wanted.
    TEnvOutRig rig(8, [](ParametresAnalyseur&) {});
    const float values[] = {static_cast<float>(M_PI), -static_cast<float>(M_PI), 1.5f * static_cast<float>(M_PI),
                            3.0f, 1.0f};
    rig.logEnvelope([](int) { return 0.0f; }, [&](int k) { return values[k]; });
    rig.env.mTrueEnv = std::make_unique<zorevi::sig_proc::TrueEnvData<float>>();
    rig.env.mTrueEnv->mCep.assign(4, 0.5f);
    rig.out.convert(rig.frame.get(), rig.env, true, false, true);
    EXPECT_EQ(rig.frame->fhead.mEnvCoefKind, 3);
    ASSERT_EQ(rig.coefs().size(), 4);
    EXPECT_EQ(rig.coefs()[2], 0.5f);
    EXPECT_FLOAT_EQ(rig.frame->mPha[0], -static_cast<float>(M_PI));
    EXPECT_FLOAT_EQ(rig.frame->mPha[1], static_cast<float>(M_PI));
    EXPECT_FLOAT_EQ(rig.frame->mPha[2], -0.5f * static_cast<float>(M_PI));
    EXPECT_EQ(rig.frame->mPha[3], 3.0f);
    EXPECT_EQ(rig.frame->mPha[4], 0.0f);

    TEnvOutRig inv(8, [](ParametresAnalyseur& p) { p.method = "tenv_inv"; });
    inv.logEnvelope([](int) { return 0.5f; }, [](int) { return 0.25f; });
    inv.env.mTrueEnv = std::make_unique<zorevi::sig_proc::TrueEnvData<float>>();
    inv.env.mTrueEnv->mCep.assign(3, 0.5f);
    inv.out.convert(inv.frame.get(), inv.env, true, false, true);
    EXPECT_EQ(inv.coefs()[1], -0.5f);
    EXPECT_FLOAT_EQ(inv.frame->mAmp[2], std::exp(-0.5f));
    EXPECT_FLOAT_EQ(inv.frame->mPha[2], -0.25f);
    inv.out.convert(inv.frame.get(), inv.env, false, false, true);
    EXPECT_EQ(inv.frame->mPha[2], 0.0f);

    // A scaled envelope: the cepstrum is that of the frame's own log envelope (here a constant c:
    // c at quefrency 0, zeros elsewhere); a zero frame of fixed order gets that many zeros first.
    TEnvOutRig scaled(16, [](ParametresAnalyseur& p) { p.envOrder = 5; });
    scaled.frame->mIsZero = true;
    scaled.logEnvelope([](int) { return 2.0f; }, [](int) { return 0.0f; });
    scaled.out.convert(scaled.frame.get(), scaled.env, false, true, false);
    ASSERT_EQ(scaled.coefs().size(), 5);
    EXPECT_NEAR(scaled.coefs()[0], 2.0f, 1e-6f);
    EXPECT_NEAR(scaled.coefs()[3], 0.0f, 1e-6f);
}
