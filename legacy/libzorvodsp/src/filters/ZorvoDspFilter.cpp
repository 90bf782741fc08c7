/*
 * Runs a chain of second-order recursive sections over one channel and tests polynomials for roots
 * inside the unit circle. Process checks the connections and hands the first channel to the
 * subclass's ProcessMono. The cascade keeps four coefficients and four history values per cell,
 * and its gain is applied once, ahead of the first cell. Feedback coefficients are stored negated,
 * so setting, reading back and the stability test flip their sign while the sample loop only adds.
 */
#include "filters/ZorvoDspFilter.h"

#include <algorithm>
#include <cmath>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {
constexpr float kFilterAntiDenormal = 1e-20f;
}

Filter::~Filter() = default;

void Filter::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    // ProcessMono is skipped when either end is unconnected, so the filter history does not
    // advance during that block.
    if (connectionStatus_.inputsConnected[0] <= 0 || connectionStatus_.outputsConnected[0] <= 0) {
        Mute(outputs, n);
        return;
    }
    ProcessMono(outputs[0], inputs[0], n);
}

void Filter::GetState(std::vector<float>& state) const {
    ResizeOrThrow(state, state_.size());
    std::copy(state_.begin(), state_.end(), state.begin());
}

// Each pass takes the last coefficient as k, requires |k| < 1 and lowers the degree by one. For
// {1, 2, 0.95}, k = 0.95 passes, the middle term becomes (2 - 0.95 * 2) / 0.0975 = 1.026, and the
// next pass returns false.
bool Filter::IsStable(const float* polynomial, int degree) {
    if (degree <= 0) return true;
    std::vector<float> q(polynomial, polynomial + degree + 1);
    // A second buffer is needed because entry j also reads entry i - j, which an in-place update
    // could already have overwritten.
    std::vector<float> next(q.size());
    for (int i = degree; i >= 1; --i) {
        const float k = q[static_cast<size_t>(i)];
        if (!(std::fabs(k) < 1.0f)) return false;  // NaN is no stable coefficient either
        const float scale = 1.0f - k * k;
        for (int j = 0; j < i; ++j)
            next[static_cast<size_t>(j)] = (q[static_cast<size_t>(j)] - k * q[static_cast<size_t>(i - j)]) / scale;
        std::copy(next.begin(), next.begin() + i, q.begin());
    }
    return true;
}

// numCells_ starts at 0, so this call does allocate and zero both arrays instead of returning
// early.
BiquadCascade::BiquadCascade() { SetNumCells(6); }

BiquadCascade::~BiquadCascade() = default;

// A negative count becomes 0. An unchanged count keeps coefficients and history, while any other
// count zeroes both; gain_ survives either way.
void BiquadCascade::SetNumCells(int numCells) {
    numCells = std::max(numCells, 0);
    if (numCells == numCells_) return;
    ResizeOrThrow(coefficients_, static_cast<size_t>(4 * numCells));
    ResizeOrThrow(state_, static_cast<size_t>(4 * numCells));
    numCells_ = numCells;
    order_ = 2 * numCells;
    std::fill(coefficients_.begin(), coefficients_.end(), 0.0f);
    std::fill(state_.begin(), state_.end(), 0.0f);
}

void BiquadCascade::Reset() { std::fill(state_.begin(), state_.end(), 0.0f); }

namespace {

// One sample through cells [0, numCells): coefficients and state of cell k at 4k.
inline float cascadeSample(float v, const float* c, float* s, int numCells) {
    for (int cell = 0; cell < numCells; ++cell) {
        const float* cc = c + 4 * cell;
        // ss[0] and ss[1] are the cell's last two inputs, ss[2] and ss[3] its last two outputs,
        // newest first.
        float* ss = s + 4 * cell;
        float y = v + cc[0] * ss[0];
        y = y + cc[1] * ss[1];
        y = y + cc[2] * ss[2];
        y = y + cc[3] * ss[3];
        // The older value of each pair has to move first, or the newer one would be lost.
        ss[3] = ss[2];
        ss[2] = y;
        ss[1] = ss[0];
        ss[0] = v;
        v = y;
    }
    return v;
}

// The common sizes with the cell count known to the compiler: the loop unrolls and the
// state stays in registers (a local copy that the output cannot alias).
template <int kCells>
void cascadeBlock(float* out, const float* in, uint32_t n, float gain, const float* coefficients, float* state) {
    float c[4 * kCells], s[4 * kCells];
    for (int k = 0; k < 4 * kCells; ++k) {
        c[k] = coefficients[k];
        s[k] = state[k];
    }
    // in[i] is read before out[i] is written, which is what allows out to be in.
    for (uint32_t i = 0; i < n; ++i) {
        // At ordinary levels the offset rounds away (0.5f + 1e-20f is 0.5f), so it matters only
        // near silence.
        const float v = (gain == 1.0f ? in[i] : gain * in[i]) + kFilterAntiDenormal;
        out[i] = cascadeSample(v, c, s, kCells) - kFilterAntiDenormal;
    }
    // Without this write-back the next block would start from stale history.
    for (int k = 0; k < 4 * kCells; ++k) state[k] = s[k];
}

}  // namespace

void BiquadCascade::ProcessMono(float* out, const float* in, uint32_t n) {
    float* s = state_.data();
    const float* c = coefficients_.data();
    switch (numCells_) {
    case 1: cascadeBlock<1>(out, in, n, gain_, c, s); return;
    case 2: cascadeBlock<2>(out, in, n, gain_, c, s); return;
    case 3: cascadeBlock<3>(out, in, n, gain_, c, s); return;
    case 4: cascadeBlock<4>(out, in, n, gain_, c, s); return;
    case 6: cascadeBlock<6>(out, in, n, gain_, c, s); return;
    case 8: cascadeBlock<8>(out, in, n, gain_, c, s); return;
    default: break;
    }
    // Other counts, such as 5 or 7, work directly on the member state. With 0 cells only the gain
    // acts.
    for (uint32_t i = 0; i < n; ++i) {
        const float v = (gain_ == 1.0f ? in[i] : gain_ * in[i]) + kFilterAntiDenormal;
        out[i] = cascadeSample(v, c, s, numCells_) - kFilterAntiDenormal;
    }
}

// Reads 4 * numCells_ + 1 values, so the cell count must be set first. The history is kept.
void BiquadCascade::SetCoefficients(const float* coefficients) {
    gain_ = coefficients[0];
    for (int cell = 0; cell < numCells_; ++cell) {
        const float* src = coefficients + 1 + 4 * cell;
        float* dst = coefficients_.data() + 4 * cell;
        dst[0] = src[0];
        dst[1] = src[1];
        // An a1 of -0.5 is stored as 0.5, and the sample loop then adds half of the previous
        // output.
        dst[2] = -src[2];
        dst[3] = -src[3];
    }
}

// Takes nothing from the other filter; the cascade starts again from silence.
void BiquadCascade::CopyState(const Filter&) { Reset(); }

// An odd order is rounded down: 5 gives 2 cells.
void BiquadCascade::SetOrder(int order) { SetNumCells(static_cast<int>(static_cast<unsigned>(order) / 2)); }

void BiquadCascade::ClearCoefficients() {
    std::fill(coefficients_.begin(), coefficients_.end(), 0.0f);
    if (numCells_ > 0) coefficients_[0] = 1.0f;
}

bool BiquadCascade::CheckStability() const {
    // A gain of 0 is reported as stable whatever the cells hold.
    if (gain_ == 0.0f) return true;
    for (int cell = 0; cell < numCells_; ++cell) {
        const float p[3] = {1.0f, -coefficients_[4 * cell + 2], -coefficients_[4 * cell + 3]};
        if (!IsStable(p, 2)) return false;
    }
    return true;
}

// Tests the numerators, whose coefficients are stored with their original sign, so no negation is
// needed here. The gain plays no part.
bool BiquadCascade::CheckMinimumPhase() const {
    for (int cell = 0; cell < numCells_; ++cell) {
        const float p[3] = {1.0f, coefficients_[4 * cell], coefficients_[4 * cell + 1]};
        if (!IsStable(p, 2)) return false;
    }
    return true;
}

void BiquadCascade::GetCoefficients(std::vector<float>& coefficients) const {
    ResizeOrThrow(coefficients, static_cast<size_t>(4 * numCells_ + 1));
    coefficients[0] = gain_;
    for (int cell = 0; cell < numCells_; ++cell) {
        const float* src = coefficients_.data() + 4 * cell;
        float* dst = coefficients.data() + 1 + 4 * cell;
        dst[0] = src[0];
        dst[1] = src[1];
        dst[2] = -src[2];
        dst[3] = -src[3];
    }
}

}  // namespace zorvodsp
}  // namespace legacy
