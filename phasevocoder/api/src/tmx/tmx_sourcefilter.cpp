#include "tmx/tmx_sourcefilter.h"

namespace tmx_2_99_122 {

namespace {

// "@s@::@f@", "::@f@" or "@s@" for the slots that are set (s for the source, f for the filter).
ArgWord sfBothSides(int sourceSlot, int filterSlot) {
    ArgWord w;
    if (sourceSlot >= 0) w.slot(sourceSlot);
    if (filterSlot >= 0) w.text("::").slot(filterSlot);
    return w;
}

}  // namespace

void writeSourceFilterArgs(int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
                           FilterFeatureSelectorE selector, const SourceRescalingParams* source,
                           const EnvelopeParams& filter, ArgVector& v, RtSlotTable& slots) {
    for (const char* word : {"-quiet", "-Z", "-nmt", "-Imem", "-imem", "-Pn", "-pn", "-numC"}) v.add(word);
    v.addInt(channels);
    v.add(ArgWord().text("-M").integer(window1));
    v.add(ArgWord().text("-m").integer(window2));
    v.add(ArgWord().text("-Np").integer(fftOversampling));
    v.add(ArgWord().text("-R").integer(rate));
    v.add("-oversamp");
    v.addReal(oversampling);
    v.add("-Afft");
    if (source && source->trueEnvelope) v.add(ArgWord().text("1t,").real(source->trueEnvParam));
    if (filter.trueEnvelope) {
        v.add("-atenv");
        v.add(ArgWord().text("1,").real(filter.trueEnvParam));
    } else {
        v.add("-alpc");
    }

    // Slots: the source's envelope value, the filter's, the filter's pair, the source's pair.
    const int sourceSlot = source ? v.nextSlot() : -1;
    const int filterSlot = v.nextSlot();
    const int filterPair = v.nextSlot();
    v.nextSlot();
    const int sourcePair = source ? v.nextSlot() : -1;
    if (source) v.nextSlot();

    const bool sourceTrue = source && source->trueEnvelope;
    const bool sourceLpc = source && !source->trueEnvelope;
    if (sourceTrue || filter.trueEnvelope) {
        v.add("-envf0max");
        v.add(sfBothSides(sourceTrue ? sourceSlot : -1, filter.trueEnvelope ? filterSlot : -1));
    }
    if (sourceLpc || !filter.trueEnvelope) {
        v.add("-lpcorder");
        v.add(sfBothSides(sourceLpc ? sourceSlot : -1, filter.trueEnvelope ? -1 : filterSlot));
    }
    v.add(selector == FFS_AMUL ? "-Gamul" : selector == FFS_PMUL ? "-Gpmul" : "-Gmul");
    v.add("-envscal");
    ArgWord pairs;
    if (source) pairs.slot(sourcePair).text(",").slot(sourcePair + 1);
    pairs.text("::").slot(filterPair).text(",").slot(filterPair + 1);
    v.add(pairs);
    v.add("--");

    if (sourceTrue) slots.f0maxSlot = sourceSlot;
    if (sourceLpc) slots.lpcOrderSlot = sourceSlot;
    if (source) {
        slots.envRescaleSlot = sourcePair;
        slots.envRescaleSlot2 = sourcePair + 1;
    }
    if (filter.trueEnvelope)
        slots.env2F0maxSlot = filterSlot;
    else
        slots.env2LpcOrderSlot = filterSlot;
    slots.env2RescaleSlot = filterPair;
    slots.env2RescaleSlot2 = filterPair + 1;
}

}  // namespace tmx_2_99_122
