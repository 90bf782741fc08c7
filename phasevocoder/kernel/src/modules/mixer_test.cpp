// Spectral mixers: coefficient files and slot lists, representations, silence and the end.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "globals/globals.h"
#include "modules/mixer.h"
#include "testsupport/tempfile.h"
#include "tmx/exceptions.h"

namespace {

// Ten floats hold five bins of real and imaginary parts, bins 0 to 4 of an 8-point transform.
constexpr int kSize = 10;  // FFT size 8

// The mixer only points at the input frames; m is declared last, so it is destroyed before them.
struct Mix {
    Globals g{0, nullptr};
    DataFrame in1{kSize, TMX_COMPLEX, true, FloatAllocator()};
    DataFrame in2{kSize, TMX_COMPLEX, true, FloatAllocator()};
    std::unique_ptr<Module_Mixer> m;
    // Takes ownership of the mixer and wires it by hand, since Module_Mixer::connect sets nothing.
    // The inputs hold 1 and 2, so a result shows how much each one contributed.
    void attach(Module_Mixer* mixer) {
        m.reset(mixer);
        m->mIn = &in1;
        m->mIn2 = &in2;
        m->mOut = new DataFrame(kSize, 0, true, FloatAllocator());
        for (int i = 0; i < kSize; ++i) {
            in1.mBD[i] = 1.0f;
            in2.mBD[i] = 2.0f;
        }
    }
};

}  // namespace

TEST(Mixer, AdditionFollowsItsCoefficientFile) {
    pvtest::TempFile file("# time a1 a2\n1 1 0\n\n2 0 1\n");
    Mix x;
    x.g.params.mixerKind = 769;
    x.attach(new_spadd(&x.g, file.c_str(), &x.g.params, 0));
    // With inputs 1 and 2 the sum is a1 + 2*a2. At 0.5 the first point holds, giving 1; at 1.5
    // both coefficients are 0.5, giving 0.5 + 1 = 1.5. Past the last point the coefficients of the
    // previous run remain, so the value stays 1.5 and does not become 2. The steps therefore
    // depend on their order.
    struct Step {
        double time;
        float value;
    } steps[] = {{0.5, 1.0f}, {1.5, 1.5f}, {2.5, 1.5f}, {3.0, 1.5f}};  // after the last point: kept
    for (const Step& s : steps) {
        x.in1.fhead.mInTime = s.time;
        ASSERT_EQ(x.m->run(true), 0);
        EXPECT_FLOAT_EQ(x.m->mOut->mBD[3], s.value) << s.time;
        EXPECT_EQ(x.m->mOut->mCode & eMULTI_REP, TMX_COMPLEX);
    }
}

TEST(Mixer, MalformedCoefficientFilesAreRefused) {
    // In order: no text, no points, time running backwards, a missing coefficient, a value that is
    // not a number, and one too large for a double.
    for (const char* text : {"", "# nothing\n", "1 1 0\n0.5 1 0\n", "1 1\n", "1 nan 0\n", "1 1 0\n2 1e999 0\n"}) {
        pvtest::TempFile file(text);
        Mix x;
        x.g.params.mixerKind = 769;
        // Opening the file reads only its first point, so the runs belong inside the check too: a
        // bad second line may not be met until the time advances.
        EXPECT_THROW(
            {
                x.attach(new_spadd(&x.g, file.c_str(), &x.g.params, 0));
                for (double t : {0.0, 1.0, 2.0, 3.0}) {
                    x.in1.fhead.mInTime = t;
                    x.m->run(true);
                }
            },
            tmx_2_99_122::KernelExit)
            << text;
    }
}

TEST(Mixer, SlotListsFollowRealTimeValues) {
    Mix x;
    x.g.params.mixerKind = 768;
    x.attach(new_cross(&x.g, "@0,1,2,3,4@", &x.g.params, 0));
    EXPECT_EQ(x.g.rtParams.size(), 5);
    EXPECT_EQ(x.g.rtParams[0], 1.0);  // the current coefficients
    x.in1.fhead.mvRtParams.resize(5);
    for (int i = 0; i < 5; ++i) x.in1.fhead.mvRtParams[i] = 0.1 * (i + 1);
    // Slot i feeds coefficient(i): slot 0 gives ampConst1 = 0.1 and slot 4 gives coFactor = 0.5.
    x.m->model->get_mixer_coef(x.m.get());
    EXPECT_FLOAT_EQ(x.m->ampConst1, 0.1f);
    EXPECT_FLOAT_EQ(x.m->coFactor, 0.5f);
    Mix y;
    EXPECT_THROW(new_cross(&y.g, "@0,1,2,3@", &y.g.params, 0), tmx_2_99_122::KernelExit);
}

TEST(Mixer, RepresentationsSilenceAndTheEnd) {
    {
        // Phase multiplication with a silent second input still mixes; full multiplication is silent.
        for (int kind : {802, 770}) {
            Mix x;
            x.g.params.mixerKind = kind;
            x.attach(new_spmul(&x.g, nullptr, &x.g.params, 0));
            // The data still hold 2; only the flag marks the frame as silent.
            x.in2.mIsZero = true;
            ASSERT_EQ(x.m->run(true), 0);
            EXPECT_EQ(x.m->mOut->mIsZero, kind == 770) << kind;
        }
    }
    {
        Mix x;
        x.g.params.mixerKind = 786;
        x.attach(new_spmul(&x.g, nullptr, &x.g.params, 0));
        x.in1.mCode = AMPFREQ;
        x.in2.mCode = AMPFREQ;
        x.in1.resize(kSize, false);
        x.in2.resize(kSize, false);
        EXPECT_EQ(x.m->run(true), 0);
        // Changing the kind on the same module, with the same frames, is enough to have amplitude
        // and frequency data refused.
        x.m->mType = 770;
        EXPECT_THROW(x.m->run(true), tmx_2_99_122::KernelExit);
    }
    {
        // Cross synthesis needs amplitude and frequency data.
        Mix x;
        x.g.params.mixerKind = 768;
        x.attach(new_cross(&x.g, nullptr, &x.g.params, 0));
        x.in1.mCode = AMPFREQ;
        EXPECT_THROW(x.m->run(true), tmx_2_99_122::KernelExit);
    }
    {
        // The second input's end ends multiplication, not addition, which mixes it as zeros.
        for (int kind : {770, 769}) {
            Mix x;
            x.g.params.mixerKind = kind;
            x.attach(kind == 770 ? new_spmul(&x.g, nullptr, &x.g.params, 0) : new_spadd(&x.g, nullptr, &x.g.params, 0));
            x.in2.fhead.mEndOfStream = true;
            EXPECT_EQ(x.m->run(true), kind == 770 ? -1 : 0) << kind;
            if (kind == 769) {
                // The 2 written by attach is gone: the ended input frame itself was zeroed.
                EXPECT_EQ(x.in2.mBD[3], 0.0f);
            }
        }
    }
    {
        Mix x;
        x.g.params.mixerKind = 769;
        x.attach(new_spadd(&x.g, nullptr, &x.g.params, 0));
        x.in2.resize(kSize + 2, true);
        EXPECT_THROW(x.m->run(true), tmx_2_99_122::InternalError);
    }
}
