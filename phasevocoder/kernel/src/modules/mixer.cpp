/*
 * Combines the frames of two inputs into one output frame by weighted addition, cross mixing or
 * multiplication. Module_Mixer::run checks the sizes, copies the first input's header, brings both
 * inputs to a representation the operation can use and prepares the output; its model then updates
 * the coefficients and computes the bins. The coefficients start from the parameters and can be
 * replaced frame by frame, from break points in a file or, for cross mixing, from real-time slots.
 * The factories near the end pair a Module_Mixer with its model. Inputs may be converted or
 * cleared in place, so a run can change them.
 */
#include "modules/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <string>

#include "fft_convert.h"
#include "globals/globals.h"
#include "spectral/cross_mix.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

ModuleID Module_Mixer::mMixerID;

namespace {

// Callers carry on as if this cannot return: nothing after a mixerDie handles the error.
[[noreturn]] void mixerDie(const char* key) {
    MessageDie("\n*** ERROR: %s\n", LookupMessage(key));
}

// Recognises a slot list by its form alone. "@3,4,5,6,7@" passes, and so does "@@", which
// new_cross then refuses for lack of numbers. With a minus sign in it the argument counts as a
// file name instead.
bool isSlotList(const char* arg) {
    const std::size_t n = std::strlen(arg);
    if (n < 2 || arg[0] != '@' || arg[n - 1] != '@') return false;
    for (const char* p = arg; *p; ++p)
        if (!(*p == '@' || *p == ' ' || *p == ',' || (*p >= '0' && *p <= '9'))) return false;
    return true;
}

}  // namespace

MixerModel::~MixerModel() {
    // The model owns the file and keeps it open for its whole life, since points are read one at a
    // time while frames pass.
    if (file) std::fclose(file);
}

// Reads one line as a time followed by count values; v has six places, so count may be 5 at most.
// Without a further line it returns -1 and leaves the next point as it was.
int MixerModel::readPoint(int count) {
    const char* line = next_line(file);
    if (!line) return -1;
    double v[6];
    for (int i = 0; i <= count; ++i) next_number(&line, &v[i], NUM_DOUBLE, true);
    nextTime = v[0];
    for (int i = 0; i < count; ++i) nextValues[i] = v[i + 1];
    return 1;
}

// The first point's values go straight into the coefficients, so a file with a single point acts
// as a constant.
void MixerModel::openFile(Module_Mixer* m, int count) {
    file = openParamFile(fileName, outside::formats::BreakPoints);
    if (!file) MessageDie(LookupMessage("util:bpopenerror"), fileName);
    // Numbers are read word by word: a non-finite or missing value is refused with its text.
    if (readPoint(count) < 0) mixerDie("mixer:fileempty");
    // A start far in the past with the same values on both sides makes the first point hold for
    // frames that come before it.
    prevTime = nextTime - 4.611686018427388e18;
    for (int i = 0; i < count; ++i) {
        prevValues[i] = nextValues[i];
        *m->coefficient(i) = static_cast<float>(nextValues[i]);
    }
}

// Linear between the two points: from value 0 at time 1 to value 1 at time 3, a frame at 1.5 gets
// w = 0.25 and so 0.25. The divisor is positive because get_mixer_coef calls this only with
// prevTime <= currentTime < nextTime.
void MixerModel::interpolate(Module_Mixer* m, int count) {
    const float w = static_cast<float>((m->currentTime - prevTime) / (nextTime - prevTime));
    for (int i = 0; i < count; ++i)
        *m->coefficient(i) = static_cast<float>(prevValues[i] + (nextValues[i] - prevValues[i]) * w);
}

void MixerModel::get_mixer_coef(Module_Mixer* m) {
    if (file) {
        // The file is not rewound when time lies before the previous point; that point is moved
        // back instead, which keeps w between 0 and 1. With points at 2 and 4 and a frame at 1.5,
        // prevTime becomes 0.5 and w about 0.29, where it would have been -0.25.
        if (prevTime > m->currentTime) prevTime = m->currentTime - 1;
        // Skips as many points as the frame has passed. The copy must come before the read, which
        // overwrites the next point. Once the file is exhausted the coefficients are no longer
        // written.
        while (m->currentTime >= nextTime) {
            if (atEnd) break;
            fct_copy();
            if (fct_read(m) == -1) {
                atEnd = true;
                break;
            }
        }
        if (!atEnd) fct_interpol(m);
        return;
    }
    // Without a file, coefficient i follows slot rtSlots[i] of the first input's header. A slot
    // beyond the header's parameters leaves its coefficient at the last value.
    const auto& rt = m->mIn->fhead.mvRtParams;
    for (int i = 0; i < 5 && i < static_cast<int>(m->rtSlots.size()); ++i) {
        const int slot = m->rtSlots[static_cast<std::size_t>(i)];
        if (slot >= 0 && slot < rt.size()) *m->coefficient(i) = static_cast<float>(rt[slot]);
    }
}

int SPAdd::fct_read(Module_Mixer*) {
    // fct_copy has just moved the former point here, so this is the time the new one must not
    // precede. Equal times are accepted and give a jump.
    const double last = prevTime;
    const int r = readPoint(2);
    if (r > 0 && last > nextTime) MessageDie(LookupMessage("general:badtimeorder"), fileName);
    return r;
}
int SPAdd::fct_copy() {
    prevTime = nextTime;
    std::copy(nextValues, nextValues + 2, prevValues);
    return 1;
}
int SPAdd::fct_interpol(Module_Mixer* m) {
    interpolate(m, 2);
    return 1;
}
// Adds float by float, which is valid because run has brought both inputs to TMX_COMPLEX and
// checked that their sizes agree. The result becomes run's return value, as with the other models.
int SPAdd::fct_ad(Module_Mixer* m, DataFrame* in1, DataFrame* in2, DataFrame* out) {
    const int n = in2->mBD.size();
    if (out->mBD.size() != n) out->resize(n, true);
    for (int i = 0; i < n; ++i) out->mBD[i] = m->ampConst1 * in1->mBD[i] + m->ampConst2 * in2->mBD[i];
    return 0;
}
void SPAdd::fct_print(Module_Mixer* m) {
    ComplexMessage("\n%s\n", LookupMessage("mixer-add:moduletype"));
    if (file)
        ComplexParamMess(LookupMessage("mixer:fromfile"), fileName);
    else
        print_amp_coeffs(m);
}

int SPCross::fct_read(Module_Mixer* m) {
    const int r = readPoint(5);
    if (r > 0 && m->mGlobals->analysis2.method == "lpc") nextValues[1] = nextValues[3] = 0;
    return r;
}
int SPCross::fct_copy() {
    prevTime = nextTime;
    std::copy(nextValues, nextValues + 5, prevValues);
    return 1;
}
int SPCross::fct_interpol(Module_Mixer* m) {
    interpolate(m, 5);
    return 1;
}
int SPCross::fct_ad(Module_Mixer* m, DataFrame* in1, DataFrame* in2, DataFrame* out) {
    float e = amp2Exp(m->currentTime, in1->fhead.mvRtParams);
    // Keeps the exponent above zero: 0 or a negative value is raised to the float epsilon.
    e = std::max(e, 1.1920928955078125e-07f);
    tmx_internal::crossMix(in1, in2, out, m->ampConst1, m->ampConst2, m->phaseConst1, m->phaseConst2, m->coFactor, e,
                           spsScale);
    return 0;
}
void SPCross::fct_print(Module_Mixer* m) {
    ComplexMessage("\n%s\n", LookupMessage("mixer-cross:moduletype"));
    if (file) {
        ComplexParamMess(LookupMessage("mixer:fromfile"), fileName);
    } else {
        print_amp_coeffs(m);
        print_phase_coeffs(m);
        print_cross_coeff(m);
    }
    ComplexParamMess(LookupMessage("mixer-cross:spsscale"), spsScale);
    amp2Exp.print(LookupMessage("mixer-cross:amp2exp"));
}

// Kind 802 takes the amplitudes from the first input and combines the phases; 786 multiplies the
// amplitudes and keeps the first input's phases; otherwise both are combined.
int SPMul::fct_ad(Module_Mixer* m, DataFrame* in1, DataFrame* in2, DataFrame* out) {
    const int n = std::min({out->mAmp.size(), in1->mAmp.size(), in2->mAmp.size()});
    const std::int32_t kind = m->mType;
    for (int i = 0; i < n; ++i) out->mAmp[i] = kind == 802 ? in1->mAmp[i] : in1->mAmp[i] * in2->mAmp[i];
    const int np = std::min({out->mPha.size(), in1->mPha.size(), in2->mPha.size()});
    // For these source types of the second input the phases are averaged instead of summed: 1.0
    // and 0.5 give 0.75, not 1.5.
    const bool halve = in2->mSourceType == 256 || in2->mSourceType == 262 || in2->mSourceType == 264;
    for (int i = 0; i < np; ++i) {
        if (kind == 786)
            out->mPha[i] = in1->mPha[i];
        else
            out->mPha[i] = halve ? (in1->mPha[i] + in2->mPha[i]) * 0.5f : in1->mPha[i] + in2->mPha[i];
    }
    // Reached with frequencies only for kind 786, as run refuses them for the other two; they are
    // taken over unscaled.
    if (out->mFreSized)
        for (int i = 0; i < out->mFre.size() && i < in1->mFre.size(); ++i) out->mFre[i] = in1->mFre[i];
    return 0;
}
void SPMul::fct_print(Module_Mixer* m) {
    ComplexMessage("\n%s\n", LookupMessage("mixer-mul:moduletype"));
    ComplexParamMess("%s", LookupMessage(m->mType == 802   ? "mixer-mul:phasemode"
                                         : m->mType == 786 ? "mixer-mul:amplitudemode"
                                                           : "mixer-mul:complete"));
}

std::int32_t Module_Mixer::run(bool) {
    DataFrame* in1 = mIn;
    DataFrame* in2 = mIn2;
    DataFrame* out = mOut;
    if (in1->mBD.size() != in2->mBD.size()) {
        CreateMessageString(mScratch, "Module_Mixer::run: inputs of different sizes %d and %d\n", in1->mBD.size(),
                            in2->mBD.size());
        throw tmx_2_99_122::InternalError(mScratch, -1);
    }
    static_cast<FrameHeaderBase&>(out->fhead) = in1->fhead;
    // The extension is copied only when both headers have one; the base part above is copied in
    // any case.
    if (out->fhead.mHasExt && in1->fhead.mHasExt)
        static_cast<FrameHeaderExt&>(out->fhead) = static_cast<const FrameHeaderExt&>(in1->fhead);
    out->mLimit = std::max(out->mLimit, in1->mLimit);
    out->mSourceType = in1->mSourceType;
    currentTime = in1->fhead.mInTime;
    const bool multiplying = mType == 770 || mType == 786 || mType == 802;
    // The end of the first input ends the output whatever the kind. The end of the second does so
    // only for the multiplying kinds; the others go on with the first input.
    if (in1->fhead.mEndOfStream || (multiplying && in2->fhead.mEndOfStream)) {
        out->fhead.mEndOfStream = true;
        return kRunEnd;
    }
    out->fhead.mLength = in1->fhead.mLength;
    if (in2->fhead.mEndOfStream) {
        // An ended second input counts as silence from here on. Its transient marks and phase
        // locks are cleared too, so that those of its last frame do not linger.
        std::fill(&in2->mBD[0], &in2->mBD[0] + in2->mBD.size(), 0.0f);
        for (int i = 0; i < in2->mTransBins.size(); ++i) in2->mTransBins[i] = false;
        for (int i = 0; i < in2->mPhaseLock.size(); ++i) in2->mPhaseLock[i] = 0;
    }
    const std::int32_t r1 = in1->mCode & eMULTI_REP;
    const std::int32_t r2 = in2->mCode & eMULTI_REP;
    const int n = in1->mBD.size();
    // Leaves before the output's bins are written, so a reader has to look at mIsZero first. The
    // model is not called either; a break-point file catches up at the next audible frame.
    auto silent = [&] {
        out->mIsZero = true;
        return kRunDelivered;
    };
    switch (mType) {
    case 768:
        if (!(r1 == AMPFREQ || r1 == AMPFREQPS) || !(r2 == AMPFREQ || r2 == AMPFREQPS)) mixerDie("mixer:crossneedsampfrequ");
        // One input in AMPFREQPS is enough to make the output AMPFREQPS.
        out->mCode = (in1->mCode & ~eMULTI_REP) | (r1 == AMPFREQPS || r2 == AMPFREQPS ? AMPFREQPS : AMPFREQ);
        if (in1->mIsZero && in2->mIsZero) return silent();
        break;
    case 769:
        if (in1->mIsZero && in2->mIsZero) return silent();
        // Converts in place and changes mCode along with the data, so the frame still describes
        // itself correctly. The views need no renewal here, since SPAdd reads mBD alone.
        for (DataFrame* f : {in1, in2}) {
            const std::int32_t r = f->mCode & eMULTI_REP;
            if (r == AMPPHASE) {
                libfft::poltocarpac(&f->mBD[0], &f->mBD[0] + n, &f->mBD[0]);
                f->mCode = (f->mCode & ~eMULTI_REP) | TMX_COMPLEX;
            } else if (r == AMPFREQ || r == AMPFREQPS) {
                mixerDie("mixer:nomuladdwithampfrequ");
            } else if (r != TMX_COMPLEX) {
                mixerDie("mixer:badffttype");
            }
        }
        out->mCode = (in1->mCode & ~eMULTI_REP) | TMX_COMPLEX;
        break;
    case 770:
    case 786:
    case 802: {
        out->mCode = in1->mCode;
        // A silent second input does not silence kind 802, whose amplitudes come from the first
        // input only.
        if (in1->mIsZero || (in2->mIsZero && mType != 802)) return silent();
        for (DataFrame* f : {in1, in2}) {
            const std::int32_t r = f->mCode & eMULTI_REP;
            if (r == TMX_COMPLEX) {
                libfft::carpactopol(&f->mBD[0], &f->mBD[0] + n - 2, &f->mBD[0]);
                f->mCode = (f->mCode & ~eMULTI_REP) | AMPPHASE;
                // SPMul reads mAmp and mPha, so the views have to be renewed after the change of
                // representation.
                f->resize(n, false);
                // The output's code was copied before the conversion and has to follow it.
                if (f == in1) out->mCode = (out->mCode & ~eMULTI_REP) | AMPPHASE;
            } else if (r == AMPFREQ || r == AMPFREQPS) {
                // Kind 786 can accept frequencies because it does not combine phases.
                if (mType != 786) mixerDie("mixer:nomuladdwithampfrequ");
            } else if (r != AMPPHASE) {
                mixerDie("mixer:badffttype");
            }
        }
        break;
    }
    default:
        mixerDie("mixer:unknownmixer");
    }
    out->resize(n, false);  // views of the output's representation
    out->mIsZero = false;
    if (in1->mCode & ~eMULTI_REP) out->swapMeta(*in1);
    const std::int32_t ro = out->mCode & eMULTI_REP;
    // mFre has to match the output's representation before the model runs, as SPMul tests
    // mFreSized to decide whether to copy frequencies.
    if (ro == AMPFREQ || ro == AMPFREQPS) {
        if (!out->mFreSized) {
            out->mFre.resize(out->mAmp.size());
            out->mFreSized = true;
        }
    } else if (out->mFreSized) {
        out->mFre.resize(0);
        out->mFreSized = false;
    }
    if (model) {
        // The coefficients must be current for this frame before fct_ad uses them.
        model->get_mixer_coef(this);
        return model->fct_ad(this, in1, in2, out);
    }
    return kRunDelivered;
}

Module_Mixer* new_mixer(Globals* g, Parametres* p, int channel) {
    auto* m = new Module_Mixer(g, "mixer module", p->mixerKind, channel);
    m->ampConst1 = static_cast<float>(p->upperXValue);
    m->ampConst2 = static_cast<float>(p->xValue);
    m->phaseConst1 = static_cast<float>(p->upperYValue);
    m->phaseConst2 = static_cast<float>(p->yValue);
    m->coFactor = static_cast<float>(p->qValue);
    return m;
}

// A null arg means no file, and the coefficients stay as new_mixer set them from the parameters.
Module_Mixer* new_spadd(Globals* g, const char* arg, Parametres* p, int channel) {
    std::unique_ptr<Module_Mixer> m(new_mixer(g, p, channel));
    m->mName = "spectral addition module";
    auto model = std::make_unique<SPAdd>();
    model->fileName = arg;
    if (arg) model->openFile(m.get(), 2);
    m->model = std::move(model);
    return m.release();
}

Module_Mixer* new_cross(Globals* g, const char* arg, Parametres* p, int channel) {
    std::unique_ptr<Module_Mixer> m(new_mixer(g, p, channel));
    m->mName = "spectral cross mixing module";
    auto model = std::make_unique<SPCross>();
    model->fileName = arg;
    model->spsScale = p->crossPs;
    model->amp2Exp.text = p->crossExp;
    tmx_2_99_122::ParameterHandler<false>::RtVector rt;
    rt.resize(g->rtParams.size());
    for (int i = 0; i < g->rtParams.size(); ++i) rt[i] = g->rtParams[i];
    model->amp2Exp.init_from_local(rt, channel, 0.5f);
    // An argument in slot-list form is not tried as a file name: fewer than five numbers is fatal.
    if (arg && isSlotList(arg)) {
        int s[5];
        if (std::sscanf(arg, "@%d,%d,%d,%d,%d@", &s[0], &s[1], &s[2], &s[3], &s[4]) < 5) mixerDie("mixer:fileempty");
        int largest = 0;
        for (int v : s) {
            if (v > tmx_2_99_122::kMaxRealTimeSlot) mixerDie("mixer:fileempty");
            largest = std::max(largest, v);
        }
        const int old = g->rtParams.size();
        if (largest + 1 > old) {
            g->rtParams.resize(largest + 1);
            // Slots added only to reach the largest index stay NaN. With 3 slots and "@2,4,5,6,9@"
            // the vector grows to 10, and 3, 7 and 8 remain NaN.
            for (int i = old; i <= largest; ++i) g->rtParams[i] = std::numeric_limits<double>::quiet_NaN();
        }
        m->rtSlots.assign(s, s + 5);
        // Seeds the slots with the parameters' coefficients as starting values. If a slot is named
        // twice, the later coefficient wins.
        for (int i = 0; i < 5; ++i) g->rtParams[s[i]] = *m->coefficient(i);
        model->fileName = nullptr;
    } else if (arg) {
        model->openFile(m.get(), 5);
        if (g->analysis2.method == "lpc") m->ampConst2 = m->phaseConst2 = 0;
    }
    m->model = std::move(model);
    return m.release();
}

// Ignores its file argument, as SPMul uses no coefficients.
Module_Mixer* new_spmul(Globals* g, const char*, Parametres* p, int channel) {
    std::unique_ptr<Module_Mixer> m(new_mixer(g, p, channel));
    m->mName = "spectral multiplication module";
    m->model = std::make_unique<SPMul>();
    return m.release();
}

void print_amp_coeffs(const Module_Mixer* m) {
    ComplexParamMess(LookupMessage("mixer:ampconst1"), m->ampConst1);
    ComplexParamMess(LookupMessage("mixer:ampconst2"), m->ampConst2);
}
void print_phase_coeffs(const Module_Mixer* m) {
    ComplexParamMess(LookupMessage("mixer:phaseconst1"), m->phaseConst1);
    ComplexParamMess(LookupMessage("mixer:phaseconst2"), m->phaseConst2);
}
void print_cross_coeff(const Module_Mixer* m) {
    ComplexParamMess(LookupMessage("mixer:cofactor"), m->coFactor);
}
const char* version_mixer() {
    return "$Id: mixer.cpp 1.0 2026/12/17 zorvo $";
}
