/*
 * Writes the options of a resampling kernel into an argument vector, starts the kernel from it and
 * hands the caller the handle wrapped in a new TMXConfigInfo.
 */
#include "tmx/tmx_resample.h"

namespace tmx_2_99_122 {

void writeResampleArgs(int channels, int window, int inputRate, int outputRate, int resamplerSetting, ArgVector& v) {
    v.add(ArgWord().text("-M").integer(window));
    v.add("-nmt");
    v.add(ArgWord().text("-H").integer(outputRate));
    v.add("-resS");
    v.addInt(resamplerSetting);
    v.add("-Imem");
    v.add("-numC");
    v.addInt(channels);
    v.add("-quiet");
    v.add(ArgWord().text("-R").integer(inputRate));
    v.add("--");
}


TMX_handleS* initResample(int channels, int window, int inputRate, int outputRate, int resamplerSetting) {
    ArgVector v("initResample::");
    try {
        writeResampleArgs(channels, window, inputRate, outputRate, resamplerSetting, v);
    } catch (const ArgVectorRefused& e) {
        // A refused vector returns before tmxinit runs, so no kernel exists yet that would have to
        // be released.
        setErrorMessage(e.what());
        return nullptr;
    }
    P_handle* h = nullptr;
    // A nonzero result means failure.
    if (tmxinit(v.argc(), v.argv(), &h, window, 0, nullptr)) return nullptr;
    return new TMXConfigInfo(h, 1);
}

}  // namespace tmx_2_99_122
