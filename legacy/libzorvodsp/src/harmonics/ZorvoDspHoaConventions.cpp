/*
 * Translates user names into normalisation and precision codes, and relates channel counts and
 * indices to harmonic orders and degrees. Both name lookups share one helper that falls back to a
 * given code. HoaOrderFromNumChannels leans on IsValidHoaChannelCount, which computes the order in
 * float and lets IsNonNegativeInteger reject fractions. HoaChannelName formats what
 * HoaChannelToOrderDegree finds.
 */
#include "harmonics/ZorvoDspHoaConventions.h"

#include <cmath>
#include <map>
#include <string>

namespace legacy {
namespace zorvodsp {

namespace {

const std::map<std::string, int32_t>& normalizationNames() {
    static const std::map<std::string, int32_t> names = {
        {"unnormalized", Unnormalized}, {"Unnormalized", Unnormalized},
        {"SchmidtSeminormalized3D", SN3D}, {"SN3D", SN3D}, {"sn3d", SN3D},
        {"SchmidtSeminormalized2D", SN2D}, {"SN2D", SN2D}, {"sn2d", SN2D},
        {"FullyNormalized3D", N3D}, {"N3D", N3D}, {"n3d", N3D},
        {"FullyNormalized2D", N2D}, {"N2D", N2D}, {"n2d", N2D},
        {"FuMa", FuMa}, {"FUMA", FuMa}, {"fuma", FuMa},
        {"RealOrthonormal", RONB}, {"realorthonormal", RONB}, {"RONB", RONB}, {"ronb", RONB},
    };
    return names;
}

const std::map<std::string, int32_t>& precisionNames() {
    static const std::map<std::string, int32_t> names = {
        {"fast", FastPrecision}, {"Fast", FastPrecision}, {"precise", PrecisePrecision}, {"Precise", PrecisePrecision}};
    return names;
}

int32_t lookUp(const std::map<std::string, int32_t>& table, const String& name, int32_t otherwise) {
    const auto found = table.find(name.ToStdString());
    return found == table.end() ? otherwise : found->second;
}

}  // namespace

int32_t NormalizationFromString(const String& name) { return lookUp(normalizationNames(), name, SN3D); }
int32_t PrecisionFromString(const String& name) { return lookUp(precisionNames(), name, PrecisePrecision); }

bool IsNormalizationValidFor2D(int32_t n) { return n == Unnormalized || n == SN2D || n == N2D || n == FuMa || n == RONB; }
bool IsNormalizationValidFor3D(int32_t n) { return n == Unnormalized || n == SN3D || n == N3D || n == FuMa || n == RONB; }

bool IsNonNegativeInteger(float value) {
    // The negated test also rejects NaN, such as the square root of a negative count, and the
    // upper bound keeps the cast within 32 bits.
    if (!(value >= 0.0f) || value >= 4294967296.0f) return false;
    return value == static_cast<float>(static_cast<uint32_t>(value));
}

int HoaNumChannels(int order, int dimension) {
    if (dimension == 2) return 2 * order + 1;
    if (dimension == 3) return (order + 1) * (order + 1);
    return 0;
}

bool IsValidHoaChannelCount(int count, int dimension) {
    // One channel is order 0 and is accepted for any dimension, even one without channels.
    if (count == 1) return true;
    if (dimension == 2) {
        // 7 channels give order 3; an even count such as 8 gives 3.5 and fails.
        const float order = static_cast<float>(count - 1) / 2.0f;
        return IsNonNegativeInteger(order) && order >= 1.0f;
    }
    if (dimension == 3) {
        const float order = std::sqrt(static_cast<float>(count)) - 1.0f;
        return IsNonNegativeInteger(order) && order >= 1.0f;
    }
    return false;
}

int HoaOrderFromNumChannels(int count, int dimension) {
    if (!IsValidHoaChannelCount(count, dimension)) return -1;
    // Truncation loses nothing, because the same float formula has just been found to give a whole
    // number.
    if (dimension == 2) return static_cast<int>(static_cast<float>(count - 1) / 2.0f);
    if (dimension == 3) return static_cast<int>(std::sqrt(static_cast<float>(count)) - 1.0f);
    return -1;
}

void HoaChannelToOrderDegree(int k, int dimension, int ordering, int& order, int& degree) {
    if (k == 0) {
        order = 0;
        degree = 0;
        return;
    }
    if (dimension == 3) {
        // Order l holds the channels l * l to l * l + 2l, so k = 4 to 8 give 2.
        const int l = static_cast<int>(std::floor(std::sqrt(static_cast<float>(k))));
        order = l;
        if (ordering == IncreasingDegrees) {
            degree = k - l * (l + 1);
        } else if (ordering == AlternateDegrees) {
            // Half the distance to the order's last channel. For l = 2, k = 4 gives 2 and degree
            // 2, k = 5 gives 1.5 and degree -2, and k = 8 gives 0.
            const float f = static_cast<float>((l + 1) * (l + 1) - 1 - k) / 2.0f;
            if (f == std::trunc(f))
                degree = static_cast<int>(f);
            else
                degree = -static_cast<int>(std::ceil(static_cast<double>(f)));
        }
    } else if (dimension == 2) {
        // Each order above 0 has two channels: k = 3 and 4 give l = 2, the odd one being -2 for
        // increasing degrees and +2 for alternate ones.
        const int l = (k + 1) / 2;  // ceil(k / 2)
        order = l;
        if (ordering == IncreasingDegrees)
            degree = 2 * l == k + 1 ? -l : l;
        else if (ordering == AlternateDegrees)
            degree = k - 2 * l + 2 == 1 ? l : -l;
    }
}

String HoaOrderDegreeName(int order, int degree) {
    return String("Y(") + String(order) + "," + String(degree) + ")";
}

String HoaChannelName(int channel, int dimension, int ordering) {
    // Starting at 0 makes a dimension other than 2 or 3 read Y(0,0).
    int order = 0, degree = 0;
    HoaChannelToOrderDegree(channel, dimension, ordering, order, degree);
    return HoaOrderDegreeName(order, degree);
}

}  // namespace zorvodsp
}  // namespace legacy
