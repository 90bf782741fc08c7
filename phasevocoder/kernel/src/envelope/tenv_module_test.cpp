// The true-envelope analysis module behind the FFT preprocessing: each frame leaves as the true
// envelope of its amplitude spectrum, and its cepstrum matches a numpy computation of the same
// frame (scripts/generate/pvenvelope_fixture.py).
#include "envelope/tenv_module.h"

#include "analyser/raw_fft.h"
#include "envelope/envelope_fixture_test.h"
#include "globals/globals.h"
#include "modules/later_modules.h"
#include "spectral/env_scaling.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace
{

struct TEnvModuleRig
{
    Globals g{0, nullptr};
    DataFrame src;
    std::unique_ptr<Fft_Module> raw;
    std::unique_ptr<Module_Analyseur> m;
    double sr = 44100.0;
    int N;

    // configure: changes to the analysis record before the module is made.
    TEnvModuleRig(int n, const std::string& method, bool paramOut,
                  const std::function<void(ParametresAnalyseur&)>& configure = {}, double rate = 44100.0)
        : src(n, SIGNAL, true, FloatAllocator()), sr(rate), N(n)
    {
        BPF& w = g.breakPoints[BP_WINDOW1];
        w.clear();
        w.push_back(0.0, n / sr);
        g.analysis1.fftSize = n;
        g.analysis1.method = method;
        g.analysis1.dataType = AMPPHASE;
        g.analysis1.outputData = paramOut;
        g.analysis1.windowName = "hamming";
        if (configure)
            configure(g.analysis1);
        src.fhead.mSampleRate = sr;
        src.fhead.mWindowLength = n;
        raw = std::make_unique<Fft_Module>(&g, 0, 0, n, false);
        raw->connect(&src);
        m.reset(static_cast<Module_Analyseur*>(new_tenv(&g, &g.analysis1, 0, 0)));
        m->connect(raw->mOut);
    }
    void feed(double f0)
    {
        for (int i = 0; i < N; ++i)
        {
            double v = 0;
            for (int h = 1; f0 > 0 && h * f0 < sr / 2; ++h)
                v += std::cos(2 * M_PI * h * f0 * i / sr) * std::exp(-h * f0 / 2000.0);
            src.mBD[i] = static_cast<float>(v);
        }
        src.mIsZero = f0 <= 0;
        if (src.mIsZero)
            src.mBD.fill(0.0f);
        run();
    }
    void feed(const std::vector<double>& x)
    {
        for (int i = 0; i < N; ++i)
            src.mBD[i] = static_cast<float>(x[static_cast<std::size_t>(i)]);
        src.mIsZero = false;
        run();
    }
    void run()
    {
        src.fhead.mHop = src.fhead.mDisplacement = N / 4;
        raw->run(true);
        m->run(true);
    }
    const DataFrame& out() const { return *m->mOut; }
};

} // namespace

TEST(TEnvModule, FramesLeaveAsTheirTrueEnvelope)
{
    const int N = 1024;
    TEnvModuleRig rig(N, "tenv", true);
    EXPECT_EQ(std::string(rig.m->mName), "True Envelope analysis module");
    rig.feed(220.0);
    // The reference: the estimator with the analysis' configuration on the same amplitudes.
    using TEnvData = zorevi::sig_proc::TrueEnvData<float>;
    TEnvData t;
    t.mFlags = 513 | TEnvData::kLogInput;
    t.mCepWinType = 3;
    t.mOrderScale = 1.2;
    t.mWinLen = N;
    t.mMelBreak = static_cast<float>(1000.0 / rig.sr);
    zorevi::Container::ZorEVIVectorDC<float> logAmp(N / 2 + 1), env;
    const auto& amp = rig.raw->output()->mAmp;
    for (int k = 0; k <= N / 2; ++k)
        logAmp[k] = std::log(std::max(amp[k], tmx_internal::cEnvMin));
    const int order = t.getTrueEnvL(logAmp, env, 2.0, 30, nullptr);
    const DataFrame& o = rig.out();
    for (int k = 0; k <= N / 2; k += 3)
    {
        ASSERT_NEAR(std::log(o.mAmp[k]), env[k], 1e-4) << k;
        ASSERT_EQ(o.mPha[k], 0.0f) << k; // no envelope phases asked for
    }
    EXPECT_EQ(o.fhead.mEnvCoefKind, 3);
    ASSERT_EQ(o.fhead.mvEnvCoefs.size(), order + 1);
    for (int i = 0; i <= order; ++i)
        EXPECT_NEAR(o.fhead.mvEnvCoefs[i], t.mCep[i], 1e-5) << i;

    // A silent frame: the smallest envelope, delivered as a frame that is not silent.
    rig.feed(0.0);
    EXPECT_FALSE(rig.out().mIsZero);
    EXPECT_NEAR(rig.out().mAmp[10], tmx_internal::cEnvMin, 1e-40);
}

TEST(TEnvModule, InverseEnvelope)
{
    const int N = 512;
    TEnvModuleRig direct(N, "tenv", false);
    TEnvModuleRig inverse(N, "tenv_inv", false);
    direct.feed(300.0);
    inverse.feed(300.0);
    for (int k = 0; k <= N / 2; k += 5)
        EXPECT_NEAR(direct.out().mAmp[k] * inverse.out().mAmp[k], 1.0f, 1e-4f) << k;
}

// A time frame in, the module's cepstrum out, against numpy: Hamming window, rfft, log amplitudes
// and the residual cepstral iteration at full resolution without lifter (the configuration word
// kNoCoarseGrid alone), order 30 and 2 dB. The analysis keeps the FFT's own amplitude scale, so
// the coefficients agree without a gain term.
TEST(TEnvModule, TimeFrameCepstrumMatchesNumpy)
{
    std::vector<double> signal, logAmp, env, cep;
    int nfft = 0;
    double rate = 0;
    for (const auto& r : envfixture::load("envelope_tenv_module.txt"))
    {
        if (r.tag == "case")
        {
            nfft = static_cast<int>(r.values[0]);
            rate = r.values[1];
        }
        else if (r.tag == "signal")
            signal = r.values;
        else if (r.tag == "logamp")
            logAmp = r.values;
        else if (r.tag == "env")
            env = r.values;
        else if (r.tag == "cep")
            cep = r.values;
    }
    ASSERT_EQ(nfft, 1024);
    ASSERT_EQ(signal.size(), 1024u);
    ASSERT_EQ(cep.size(), 31u);
    using TEnvData = zorevi::sig_proc::TrueEnvData<float>;
    const auto fullResolution = [](ParametresAnalyseur& a) {
        a.trueEnvMode = TEnvData::kNoCoarseGrid;
        a.envOrder = 30;
        a.tenvDiff = 2.0f;
    };
    TEnvModuleRig rig(nfft, "tenv", true, fullResolution, rate);
    rig.feed(signal);
    // The windowed spectrum the module starts from.
    const auto& amp = rig.raw->output()->mAmp;
    for (int k = 0; k <= nfft / 2; k += 4)
        ASSERT_NEAR(std::log(amp[k]), logAmp[static_cast<std::size_t>(k)], 1e-3) << k;
    const DataFrame& o = rig.out();
    EXPECT_EQ(o.fhead.mEnvCoefKind, 3);
    ASSERT_EQ(o.fhead.mvEnvCoefs.size(), 31);
    for (int i = 0; i <= 30; ++i)
        EXPECT_NEAR(o.fhead.mvEnvCoefs[i], cep[static_cast<std::size_t>(i)], 1e-4) << i;
    for (int k = 0; k <= nfft / 2; ++k)
        ASSERT_NEAR(std::log(o.mAmp[k]), env[static_cast<std::size_t>(k)], 2e-3) << k;
}
