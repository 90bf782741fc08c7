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

}  // namespace tmx_2_99_122
