// The network's largest delay, for the latency the library reports.

#include <cmath>
#include <cstdlib>
#include <string>

#include "globals/globals.h"
#include "modules/later_modules.h"
#include "modules/patch.h"

// Adds the delays of synthesis, analysis and resampling, in samples, using the longer window of
// both tracks. With W = 1024, oversampling 8, no subdivision, transients, shape or resampler,
// synthesis gives 512 + 1 + 128 = 641 and analysis 513, together 1154.
std::int32_t Globals::getMaxDelay(double cents) const {
    if (patches.empty()) return 0;
    double x = cents;
    if (analysis1.transpositionMode != 0) x = std::min(x, 1.0);
    const double ratio = std::exp2(x / 1200.0);
    const double W = std::max(maxWindowLength[0], maxWindowLength[1]);
    const double H = W / osControl.oversampling;
    const double H2 = params.synthSubdivision != 0 ? H / params.synthSubdivision : H;
    const double shapeOn = params.shape > 0 ? 1.0 : 0.0;

    bool synthSeen = false, resampSeen = false, anaSeen = false;
    double r = 0, l = 0, m = 0, lFlag = 0;
    for (Module_Patch* p : patches) {
        if (!p) continue;
        for (const refcnt_ptr<Module>& mod : p->modules) {
            const std::int32_t kind = mod->mType;
            if (kind == kModuleSynthesis) {
                synthSeen = true;
            } else if (kind == kModuleResampler) {
                resampSeen = true;
                r = resampler_delay(mod.get()) + 1;
            } else if ((kind & 0xF00) == 0x100) {
                anaSeen = true;
                const AnalyserDelaySettings a = analyser_delay_settings(mod.get());
                if (a.preserveTransients) {
                    l = a.actTime;
                    lFlag = 1;
                }
                if (!canal1.vufText.empty() && a.classifiesSinusoids) {
                    char* end = nullptr;
                    const double v = std::strtod(canal1.vufText.c_str(), &end);
                    // Only text that is a number from start to end sets the length, as |v| * W /
                    // 8; other text, such as a file name, counts as half a window.
                    m = end && *end == '\0' && end != canal1.vufText.c_str() ? std::fabs(v) * W / 8 : W / 2;
                }
            }
        }
        // The first patch holding one of these modules decides; later patches are not examined.
        if (synthSeen || resampSeen || anaSeen) break;
    }
    const bool flag = resampSeen && analysis1.transpositionMode != 2;
    // One octave up (1200 cents) gives a ratio of 2 and halves the synthesis and resampler terms.
    const double div = flag ? ratio : 1.0;
    const double Tsyn = synthSeen ? (W / 2 + 1 + H2) / div : 0.0;
    double Tana = 0;
    if (anaSeen) {
        const double D = l * sampleRate * W;
        const double X = D > H ? D + H : (flag ? std::max(H, 2 * D) : H);
        // lFlag drops the transient term and shapeOn the shape term when unused; half a window
        // plus one always remains.
        Tana = lFlag * (sampleRate * extraDelay + X) + (std::trunc((m + 1) / H) + 1) * shapeOn * H + W / 2 + 1;
    }
    const double Tres = resampSeen ? (std::trunc((r + 1) / H2) + 1) * H2 / div : 0.0;
    return static_cast<std::int32_t>(std::trunc(Tsyn + Tana + Tres));
}
