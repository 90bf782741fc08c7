/*
 * Starts a cross-synthesis processor in three steps: writeCrossXArgs builds the kernel's argument
 * vector, tmxinit turns it into a kernel handle, and a TMXConfigInfo wraps that handle with its
 * slot table. The vector names slots 0 to 5 by number, and the slot table has to match those
 * numbers for later mixing changes to land correctly. The plain entry runs the same path inside
 * plainCall.
 */
#include "tmx/tmx_cross.h"

#include "tmx/tmx_plain_call.h"

#include <algorithm>
#include <cmath>
#include <exception>

namespace tmx_2_99_122 {

void writeCrossXArgs(int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
                     const CrossXValues& mix, double phaseSync, int flags, ArgVector& v, RtSlotTable& slots) {
    // "-numC" has to stay last, because the channel count added next is its value. "@0,1,2,3,4@"
    // covers the first five mixing values; the exponent's slot follows "-cross_exp" as "@5@".
    for (const char* word : {"-quiet", "-A", "-a", "-Z", "-nmt", "-Imem", "-imem", "-Gcross", "@0,1,2,3,4@", "-numC"})
        v.add(word);
    v.addInt(channels);
    v.add("-oversamp");
    v.addReal(oversampling);
    v.add(ArgWord().text("-M").integer(window1));
    v.add(ArgWord().text("-m").integer(window2));
    v.add(ArgWord().text("-N").integer(cfFftSize(std::max(window1, window2), fftOversampling, v.where())));
    // Either flag brings in the whole group, so CX_TRANSIENTS alone gives "-P1" and still passes
    // the phase amount, while CX_PHASE_SYNC alone gives "-P0".
    if (flags & (CX_PHASE_SYNC | CX_TRANSIENTS)) {
        v.add(ArgWord().text("-P").integer((flags & CX_TRANSIENTS) ? 1 : 0));
        v.add("-cross_ps");
        // NaN needs its own test: std::max(0.0, NaN) returns 0.0, which would turn it into 0
        // instead of 0.5.
        v.addReal(std::isnan(phaseSync) ? 0.5 : std::min(0.5, std::max(0.0, phaseSync)));
    }
    v.add(ArgWord().text("-R").integer(rate));
    v.add(ArgWord().text("-X").real(mix.X));
    v.add(ArgWord().text("-x").real(mix.x));
    v.add(ArgWord().text("-Y").real(mix.Y));
    v.add(ArgWord().text("-y").real(mix.y));
    v.add(ArgWord().text("-q").real(mix.q));
    v.add("-cross_exp");
    v.add("@5@");
    v.add("--");
    for (int i = 0; i < 6; ++i) slots.crossSlots[static_cast<std::size_t>(i)] = i;
}

TMX_handleS* init_crossX(int channels, int window1, int window2, int fftOversampling, int rate, double oversampling,
                         double X, double x, double Y, double y, double q, double crossExp, int blockSize,
                         double phaseSync, int flags) {
    ArgVector v("init_crossX::");
    RtSlotTable slots;
    try {
        writeCrossXArgs(channels, window1, window2, fftOversampling, rate, oversampling, CrossXValues{X, x, Y, y, q, crossExp},
                        phaseSync, flags, v, slots);
    } catch (const ArgVectorRefused& e) {
        // Only a refused vector is handled here; other exceptions travel on to the caller.
        setErrorMessage(e.what());
        return nullptr;
    }
    P_handle* h = nullptr;
    if (tmxinit(v.argc(), v.argv(), &h, blockSize, (flags & CX_PREROLL) ? 10 : 0, nullptr)) return nullptr;
    TMXConfigInfo* c = new TMXConfigInfo(h, 1);
    // The slots come before the values, since setXMixVal writes through them.
    c->setSlots(slots);
    c->setXMixVal(X, x, Y, y, q, crossExp);
    return c;
}
}  // namespace tmx_2_99_122

TMX_handleS* tmx_init_crossX(int channels, int window1, int window2, int fftOversampling, int rate, int blockSize,
                             double oversampling, double X, double x, double Y, double y, double q, double crossExp,
                             double phaseSync, int flags) {
    // blockSize and oversampling change places relative to init_crossX; int and double convert
    // silently, so a mix-up here would still compile.
    return tmx_2_99_122::plainCall<TMX_handleS*>(nullptr, [&] {
        return tmx_2_99_122::init_crossX(channels, window1, window2, fftOversampling, rate, oversampling, X, x, Y, y, q,
                                         crossExp, blockSize, phaseSync, flags);
    });
}
