/*
 * Builds a kernel that shapes one input with the envelope of another, and exposes it through two
 * plain functions. The arguments are written first, with numbered slots where run-time values
 * belong, and a slot table records which value sits where. Once the kernel has started, that table
 * serves to put the initial values into its parameter vector. Writing the arguments and filling
 * the table must therefore agree on the order in which slots are taken.
 */
#include "tmx/tmx_sourcefilter.h"

#include "tmx/tmx_plain_call.h"

#include <exception>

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

// The source may be null, which leaves out its envelope and its rescaling pair; the filter is
// always required.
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
    // This word belongs to -Afft and must follow it directly. With an LPC source, or none, -Afft
    // stands alone.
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
    // The second slot of a pair is reached as the first plus one, so its number is dropped here,
    // but it must be taken right after the first. With n as the first slot, a source gives source
    // n, filter n+1, filter pair n+2 and n+3, source pair n+4 and n+5; without one, the filter has
    // n and its pair n+1 and n+2.
    v.nextSlot();
    const int sourcePair = source ? v.nextSlot() : -1;
    if (source) v.nextSlot();

    const bool sourceTrue = source && source->trueEnvelope;
    const bool sourceLpc = source && !source->trueEnvelope;
    // Each option names only the sides that use its kind of envelope. A true-envelope source with
    // an LPC filter gives -envf0max "@s@" and -lpcorder "::@f@".
    if (sourceTrue || filter.trueEnvelope) {
        v.add("-envf0max");
        v.add(sfBothSides(sourceTrue ? sourceSlot : -1, filter.trueEnvelope ? filterSlot : -1));
    }
    if (sourceLpc || !filter.trueEnvelope) {
        v.add("-lpcorder");
        v.add(sfBothSides(sourceLpc ? sourceSlot : -1, filter.trueEnvelope ? -1 : filterSlot));
    }
    // Any selector other than the two named falls back to -Gmul, including an integer cast by the
    // second plain function.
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


TMX_handleS* init_source_filter(int channels, int window1, int window2, int fftOversampling, int rate,
                                double oversampling, FilterFeatureSelectorE selector,
                                const SourceRescalingParams* source, const EnvelopeParams& filter,
                                const RescalingFactors* factors, int blockSize, bool preroll) {
    ArgVector v("init_source_filter::");
    RtSlotTable slots;
    try {
        writeSourceFilterArgs(channels, window1, window2, fftOversampling, rate, oversampling, selector, source, filter, v, slots);
    } catch (const ArgVectorRefused& e) {
        setErrorMessage(e.what());
        return nullptr;
    }
    P_handle* h = nullptr;
    if (tmxinit(v.argc(), v.argv(), &h, blockSize, preroll ? 10 : 0, nullptr)) return nullptr;
    TMXConfigInfo* c = new TMXConfigInfo(h, 1);
    c->setSlots(slots);
    // Negative or too large slots are skipped, so a value without a slot is dropped.
    auto store = [h](int slot, double value) {
        if (slot >= 0 && slot < h->rtParams.size()) h->rtParams[slot] = value;
    };
    if (source) {
        // Both envelope values are offered whichever form was chosen; the slot of the unused form
        // has to be out of range to be skipped.
        store(slots.f0maxSlot, source->f0max);
        store(slots.lpcOrderSlot, source->lpcOrder);
        store(slots.envRescaleSlot, source->rescale1);
        store(slots.envRescaleSlot2, source->rescale2);
    }
    store(slots.env2F0maxSlot, filter.f0max);
    store(slots.env2LpcOrderSlot, filter.lpcOrder);
    // Null factors mean 1.0 for both.
    store(slots.env2RescaleSlot, factors ? factors->factor1 : 1.0);
    store(slots.env2RescaleSlot2, factors ? factors->factor2 : 1.0);
    return c;
}

}  // namespace tmx_2_99_122

TMX_handleS* tmx_init_source_filter(int channels, int window1, int window2, int fftOversampling, int rate,
                                    double oversampling, tmx_2_99_122::FilterFeatureSelectorE selector,
                                    const tmx_2_99_122::SourceRescalingParams* source,
                                    const tmx_2_99_122::EnvelopeParams& filter,
                                    const tmx_2_99_122::RescalingFactors* factors, int blockSize, bool preroll) {
    // The result type is spelled out because nullptr alone would deduce std::nullptr_t, to which
    // the handle cannot convert.
    return tmx_2_99_122::plainCall<TMX_handleS*>(nullptr, [&] {
        return tmx_2_99_122::init_source_filter(channels, window1, window2, fftOversampling, rate, oversampling,
                                                selector, source, filter, factors, blockSize, preroll);
    });
}

TMX_handleS* tmx_init_source_filter(int channels, int window1, int window2, int fftOversampling, int rate,
                                    int selector, double oversampling,
                                    const tmx_2_99_122::SourceRescalingParams* source,
                                    const tmx_2_99_122::EnvelopeParams& filter,
                                    const tmx_2_99_122::RescalingFactors* factors, int blockSize, int preroll) {
    // The cast selects the enum overload, which takes oversampling before the selector. With a
    // bare int this call would resolve to this same function and recurse.
    return tmx_init_source_filter(channels, window1, window2, fftOversampling, rate, oversampling,
                                  static_cast<tmx_2_99_122::FilterFeatureSelectorE>(selector), source, filter, factors,
                                  blockSize, preroll != 0);
}
