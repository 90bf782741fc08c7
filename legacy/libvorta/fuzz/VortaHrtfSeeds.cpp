// Writes seeds of the HRTF loaders' fuzz targets from the tests' fixtures: SDIF sets into
// <folder>/sdif, coll texts into <folder>/coll.
#include <cstdio>
#include <fstream>
#include <string>

#include "hrtf/VortaHrtfFixtures_test.h"

// The coll subfolder must exist beforehand, since std::ofstream creates no folders.
int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <seed folder>\n", argv[0]);
        return 1;
    }
    using namespace legacy::Vorta::testing;
    const std::string sdif = std::string(argv[1]) + "/sdif/";
    const std::string coll = std::string(argv[1]) + "/coll/";
    HrtfSdifWriter biquads = HrtfSdifHeader(HrtfSdifKeys(2));
    HrtfBiquadFrame(biquads, 2, 90.0, -0.5, 20.0);
    HrtfBiquadFrame(biquads, 1, 0.0, 0.25, 10.0);
    biquads.WriteTo(sdif + "biquads.hrtf");
    HrtfSdifWriter fir = HrtfSdifHeader(HrtfSdifKeys(1, "FIR", "Binaural", 2, 3));
    // The values match the matrix sizes: 1 by 3 takes three, 2 by 3 takes six. The same 2 and 3
    // are passed to HrtfSdifKeys above.
    fir.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, -2, 0}), HrtfM("XFIR", 2, 3, {1, 2, 3, 4, 5, 6})});
    fir.WriteTo(sdif + "fir.hrtf");
    HrtfSdifWriter near = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "NearfieldCompensationFilter"));
    HrtfBiquadFrame(near, 1, 0, 0, 3);
    near.WriteTo(sdif + "compensation.near");
    HrtfSdifWriter empty = HrtfSdifHeader(HrtfSdifKeys(1, "BiquadCells", "Binaural", 2, 0));
    // The frame has the XCAR matrix and no coefficient matrix, in line with the final 0 passed to
    // HrtfSdifKeys.
    empty.Frame("HRTF", 1, 0.0, {HrtfM("XCAR", 1, 3, {0, 1, 0})});
    empty.WriteTo(sdif + "no-coefficient.hrtf");
    HrtfSdifHeader(HrtfSdifKeys(0, "FIR")).WriteTo(sdif + "no-point.hrtf");
    // The temporary stream closes at the end of its statement, so the file is complete before the
    // next one starts. 710 is the grid size the coll loader target reads, and 12 falls short of
    // it.
    std::ofstream(coll + "set-voice-48000.coll", std::ios::binary) << HrtfCollText(710);
    std::ofstream(coll + "short.coll", std::ios::binary) << HrtfCollText(12);
    return 0;
}
