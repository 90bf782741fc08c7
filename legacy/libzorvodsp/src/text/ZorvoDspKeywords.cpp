/*
 * Translates between enumeration numbers and their keywords: FilterTypeNames goes from keyword to
 * number through a map, the Vorta lookups from number to keyword through arrays. A name's position
 * in its array is the enumeration value, so inserting or reordering names shifts the numbers. The
 * array lookups go through pick, which answers an index outside the array with the fallback its
 * caller chose, either an empty text or a default name.
 */
#include "text/ZorvoDspKeywords.h"

#include <iterator>

namespace legacy {
namespace zorvodsp {

const std::map<String, int>& FilterTypeNames() {
    static std::map<String, int> table;
    if (table.empty()) {
        const struct {
            const char* keyword;
            int type;
        } keywords[] = {
            {"VortaDoubleShelving", 0}, {"LowPass", 1},      {"lowpass", 1},      {"HighPass", 2},
            {"highpass", 2},            {"BandPass", 3},     {"bandpass", 3},     {"BandPassPeak", 4},
            {"bandpasspeak", 4},        {"Notch", 5},        {"notch", 5},        {"AllPass", 6},
            {"allpass", 6},             {"PeakingEQ", 7},    {"peakingeq", 7},    {"LowShelf", 8},
            {"lowshelf", 8},            {"HighShelf", 9},    {"highshelf", 9},    {"SimpleGain", 10},
            {"Gain", 10},               {"gain", 10},        {"Null", 11},        {"null", 11},
        };
        // Both spellings are stored as separate keys with the same number, because a lookup does
        // not fold case: "LOWPASS" is not found.
        for (const auto& k : keywords) table[String(k.keyword)] = k.type;
    }
    return table;
}

}  // namespace zorvodsp

namespace Vorta {

namespace {
template <std::size_t N>
zorvodsp::String pick(const char* const (&names)[N], int index, const char* fallback) {
    // The lower bound is tested first, so -1 gives the fallback without touching the array. N is
    // deduced from the array, so an added name extends the range by itself.
    return zorvodsp::String(index >= 0 && index < static_cast<int>(N) ? names[index] : fallback);
}
}  // namespace

zorvodsp::String HrtfFilterTypeName(const int& type) {
    static const char* const names[] = {"BiquadCells", "FIR", "FFT", "MultiChannel", "ARMA", "SH_COEFF"};
    return pick(names, type, "");
}

zorvodsp::String BinauralModeName(const int& mode) {
    static const char* const names[] = {"Binaural",
                                        "NearfieldCompensationFilter",
                                        "BinauralToTransauralShufflerSymmetric",
                                        "BinauralToTransauralShufflerAsymmetric",
                                        "BinauralToTransauralRecursiveSymmetric",
                                        "BinauralToTransauralRecursiveAsymmetric",
                                        "BinauralToTransauralFeedForwardSymmetric",
                                        "BinauralToTransauralFeedForwardAsymmetric",
                                        "BinauralToTransauralLeastSquares"};
    return pick(names, mode, "");
}

zorvodsp::String HoaDecoderTypeName(const int& type) {
    static const char* const names[] = {"basic", "inphase", "maxre", "basicmaxre", "maxreinphase", "inphasemaxre"};
    // An unknown type reads as "basic", the same text as type 0, so a caller cannot tell the two
    // apart.
    return pick(names, type, "basic");
}

zorvodsp::String HoaDecodingMethodName(const int& method) {
    static const char* const names[] = {"projection", "pseudoinverse", "energypreserving"};
    // The fallback here is the name of the last method, 2, rather than the first.
    return pick(names, method, "energypreserving");
}

zorvodsp::String DefaultCoordinateTypeName() { return zorvodsp::String("aed"); }

zorvodsp::String HoaNormalizationName(const int& normalization) {
    static const char* const names[] = {"Unnormalized", "SN3D", "SN2D", "N3D", "N2D", "FuMa", "RONB"};
    return pick(names, normalization, "");
}

zorvodsp::String HoaPrecisionName(const int& precision) {
    static const char* const names[] = {"precise", "fast"};
    return pick(names, precision, "precise");
}

}  // namespace Vorta
}  // namespace legacy
