// The built-in set's 710 rows. Row 0 (straight ahead, 40 degrees down) is the set's own; rows 1
// to 709 are derived from the newer generation's built-in KEMAR set at 44.1 kHz, on the same
// grid and in the same order: the delay is 1 ms plus half the interaural delay (so that a row
// minus its mirrored row gives that delay back), and the six biquad sections become the cascade
// vector: the overall gain, then b1/b0, b2/b0, a1, a2 of each cell.
#include "VortaKemarHrtfTables.h"
#include "hrtf/VortaHrtf.h"

namespace legacy {
namespace Vorta {

namespace {

constexpr int kBuiltInRows = 710;
constexpr int kBuiltInRowLength = 26;

const float kBuiltInRowZero[kBuiltInRowLength] = {
    1.0f,       0.695123f, -0.212201f, 0.929357f, -0.434221f, 0.289656f, -1.15666f, 0.912914f, -0.817671f,
    0.701164f,  0.842688f, 0.77625f,   0.69321f,  0.797608f,  -1.79371f, 0.932659f, -1.77495f, 0.916417f,
    -1.96378f,  0.966632f, -1.93895f,  0.941902f, -1.72487f,  0.969188f, -1.71645f, 0.96177f};

struct BuiltInTable {
    float rows[kBuiltInRows][kBuiltInRowLength];
    BuiltInTable() {
        static_assert(::Vorta::KemarHrtf::kNumDirections == kBuiltInRows);
        for (int c = 0; c < kBuiltInRowLength; ++c) rows[0][c] = kBuiltInRowZero[c];
        for (int r = 1; r < kBuiltInRows; ++r) {
            const double* const sections = ::Vorta::KemarHrtf::hrtf_kemar_2b_biquads_44100[r];
            rows[r][0] = static_cast<float>(1.0 + 0.5 * ::Vorta::KemarHrtf::itd_kemar_2b_biquads_44100[r]);
            double gain = 1.0;
            for (int s = 0; s < 6; ++s) {
                // a0 a1 a2 b1 b2: numerator a, denominator 1 b1 b2.
                const double* const section = sections + 5 * s;
                gain *= section[0];
                float* const cell = rows[r] + 2 + 4 * s;
                cell[0] = static_cast<float>(section[1] / section[0]);
                cell[1] = static_cast<float>(section[2] / section[0]);
                cell[2] = static_cast<float>(section[3]);
                cell[3] = static_cast<float>(section[4]);
            }
            rows[r][1] = static_cast<float>(gain);
        }
    }
};

}  // namespace

const float* BuiltInHrtfRow(int r) {
    static const BuiltInTable table;
    return table.rows[r];
}

}  // namespace Vorta
}  // namespace legacy
