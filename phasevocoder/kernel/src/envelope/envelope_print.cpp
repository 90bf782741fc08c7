// The envelope processor's report of its configuration (the module's settings print).
#include "envelope/envelope_processor.h"

#include "tmx/messages.h"

#include <cstdio>
#include <string>

namespace tmx_internal
{

namespace
{

// A handler's value: "off" when unset, a constant with three decimals, else its text (a
// break-point file or a real-time slot).
template <bool Z>
std::string printHandlerValue(const tmx_2_99_122::ParameterHandler<Z>& h)
{
    if (!h.isInitialised())
        return LookupMessage("general:off");
    if (h.text.empty() || h.text.find_first_not_of("0123456789.eE+-") == std::string::npos)
    {
        char buf[64];
        std::snprintf(buf, sizeof buf, "%.3f", static_cast<double>(h.getConstant()));
        return buf;
    }
    return h.text;
}

// GCC 12 warns (-Wrestrict) that std::string's inlined copy may overlap itself when a string
// is built from a literal and a temporary string; a known false positive of that compiler's optimiser (its bug 105329),
// fatal in a Release build with -Werror. Silenced here only.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wrestrict"
template <class T>
std::string printSetName(const EnvManipParamsBase<T>& set)
{
    if (set.hasRtPos())
        return "@" + std::to_string(set.mRtPos) + "@";
    if (set.hasFile())
        return set.mName;
    return LookupMessage("general:off");
}
#pragma GCC diagnostic pop

} // namespace

void EnvelopeProcessor::print()
{
    const bool dynamic = mEnvScaling.hasFile() || mEnvScaling.hasRtPos();
    ComplexParamMess(LookupMessage("analyse-fft:envscaling"),
                     (dynamic ? printSetName(mEnvScaling) : printHandlerValue(mStaticEnvScale)).c_str());
    if (dynamic)
        ComplexParamMess(LookupMessage("analyse-fft:dynenvscaling_order"), mEnvScaling.mCur.mCepOrder);
    static const char* const levelKeys[] = {"analyse-fft:env_level_scaling_percmean", "analyse-fft:env_level_scaling_ener",
                                            "analyse-fft:env_level_scaling_meanlog", "analyse-fft:env_level_scaling"};
    const int mode = mScalingMode >= 0 && mScalingMode <= 3 ? mScalingMode : 3;
    ComplexParamMess(LookupMessage(levelKeys[mode]), printHandlerValue(mEnvLevelScaling).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:envwarping"), printSetName(mEnvWarping).c_str());
    static const char* const gciMethods[] = {"analyse-fft:gci_auto", "analyse-fft:gci_phase", "analyse-fft:gci_residual"};
    ComplexParamMess(LookupMessage("analyse-fft:gci_method"),
                     mGciOn && mGciEstim.mMethod >= 0 && mGciEstim.mMethod <= 2 ? LookupMessage(gciMethods[mGciEstim.mMethod])
                                                                                 : LookupMessage("general:off"));
    ComplexParamMess(LookupMessage("analyse-fft:glottrd"), printHandlerValue(mRdCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glottrdtrans"), printHandlerValue(mRdTransCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glottopencoef"), printHandlerValue(mTeCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glottopencoeftrans"), printHandlerValue(mTeTransCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glottam"), printHandlerValue(mAmCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glottamtransf"), printHandlerValue(mAmTransCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glottta"), printHandlerValue(mTaCtrl).c_str());
    ComplexParamMess(LookupMessage("analyse-fft:glotttatransf"), printHandlerValue(mTaTransCtrl).c_str());
    // The LF shape a constant Rd stands for, of the analysed and of the target voice.
    auto shapeOf = [this](const Handler<true>& rd, const char* teKey, const char* amKey) {
        const bool constant = rd.text.find_first_not_of("0123456789.eE+-") == std::string::npos;
        if (!rd.isInitialised() || !constant || !(rd.getConstant() > 0))
            return;
        float am = 0.7452f, te = 0.65f, ta = 0.038f, epar = 1.0f;
        mGlottModel.getGlottParsFromRd(rd.getConstant(), am, te, ta, epar);
        ComplexParamMess(LookupMessage(teKey), static_cast<double>(te));
        ComplexParamMess(LookupMessage(amKey), static_cast<double>(am));
    };
    shapeOf(mRdCtrl, "analyse-fft:glotte", "analyse-fft:glottan");
    shapeOf(mRdTransCtrl, "analyse-fft:glotted", "analyse-fft:glottand");
    ComplexParamMess(LookupMessage("analyse-fft:glottscale"), LookupMessage(mGlottScale ? "general:on" : "general:off"));
    if (mDoClassSinusoids)
        mRdEstim.print();
}

} // namespace tmx_internal
