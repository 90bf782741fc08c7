// A pure tone through the transposer with the LPC envelope kept ("envmode lpc", "envpres 1"): the
// all-pole model of a few sinusoids without noise must neither overflow nor lift the output into
// bursts.

#include "maxtmx/maxtmx_testfixture.h"

#include <maxsdk_host.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

class MaxtmxLpcEnvelopeTest : public MaxtmxFixture {
protected:
    MaxtmxTestObject* make(const std::vector<std::string>& messages)
    {
        MaxtmxTestObject* x = MaxtmxFixture::make(4, "1 1024");
        if (x == nullptr)
            return nullptr;
        for (const std::string& m : messages)
            send(x, m);
        EXPECT_EQ(maxtmx_dsp_init(&x->tmx, 64, 48000), 1);
        return x;
    }
};

}  // namespace

// One sine, and two sines (the case that gave bursts of +46 dB), transposed up and down with the
// LPC envelope of the layer's order (12) and of order 30. Before, the predictor fitted the
// rounding of the singular autocorrelation: output peaks 15 to 48 dB above the input's, varying
// from frame to frame. The output stays finite and never reaches twice the input's peak
// (measured: at most 1.7 times).
TEST_F(MaxtmxLpcEnvelopeTest, PureTonesStayFiniteAndFreeOfBursts)
{
    struct Tone {
        const char* name;
        double f1, a1, f2, a2;
    } tones[] = {{"sine", 440, 0.5, 0, 0}, {"two sines", 220, 0.5, 1330, 0.2}};
    for (const Tone& tone : tones) {
        for (const char* order : {"12", "30"}) {
            for (const char* cents : {"700", "-500", "-1200"}) {
                SCOPED_TRACE(std::string(tone.name) + " lpcorder " + order + " transpose " + cents);
                MaxtmxTestObject* x =
                    make({"envmode lpc", "envpres 1", std::string("lpcorder ") + order, std::string("transpose ") + cents});
                ASSERT_NE(x, nullptr);
                std::vector<float> in(64), out(64);
                float inPeak = 0, outPeak = 0;
                long nonFinite = 0;
                long frame = 0;
                for (int b = 0; b < 48000 * 6 / 10 / 64; ++b) {
                    for (int j = 0; j < 64; ++j, ++frame) {
                        const double t = double(frame) / 48000;
                        in[size_t(j)] = float(tone.a1 * std::sin(2 * M_PI * tone.f1 * t) +
                                              tone.a2 * std::sin(2 * M_PI * tone.f2 * t));
                        inPeak = std::max(inPeak, std::fabs(in[size_t(j)]));
                    }
                    maxtmxTestBlock(x, in.data(), out.data(), 64);
                    if (b == 0 && x->tmx.state.load() == MAXTMX_PENDING)
                        maxsdk::host::serviceMainThread();  // the creation derived the LPC flag
                    for (float v : out) {
                        if (!std::isfinite(v))
                            ++nonFinite;
                        else
                            outPeak = std::max(outPeak, std::fabs(v));
                    }
                }
                EXPECT_EQ(x->tmx.state.load(), MAXTMX_READY) << ::testing::PrintToString(lines_);
                EXPECT_EQ(x->tmx.flags & CF_LPC_ENVELOPE, CF_LPC_ENVELOPE);
                EXPECT_EQ(nonFinite, 0);
                EXPECT_GT(outPeak, 0.1f * inPeak);  // it does transpose the tone
                EXPECT_LT(outPeak, 2.0f * inPeak);
            }
        }
    }
}
