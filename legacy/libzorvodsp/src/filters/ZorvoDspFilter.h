#pragma once
// Single-channel filters of the older library: one coefficient interface (set, get, clear, order,
// stability, state hand-over) for every kind, so that cross-faded pairs can drive any of them.
// Recursive kinds add 1e-20 at the input and remove it at the output against denormal numbers.

#include <cstdint>
#include <vector>

#include "processing/ZorvoDspSignalProcessing.h"

namespace legacy {
namespace zorvodsp {

class Filter : public SignalProcessing {
public:
    Filter() : SignalProcessing(1, 1) {}
    ~Filter() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    virtual void ProcessMono(float* out, const float* in, uint32_t n) = 0;  // out may be in
    virtual void SetCoefficients(const float* coefficients) = 0;
    virtual void CopyState(const Filter& other) = 0;
    virtual void SetOrder(int order) = 0;
    virtual void ClearCoefficients() = 0;
    virtual bool CheckStability() const = 0;
    virtual bool CheckMinimumPhase() const = 0;
    virtual void GetCoefficients(std::vector<float>& coefficients) const = 0;
    virtual int GetOrder() const { return order_; }
    virtual int GetNumCoefficients() const = 0;
    virtual void GetState(std::vector<float>& state) const;

    // Schur-Cohn step-down test of p[0..degree] (exact for p[0] = 1): all roots inside the unit circle.
    static bool IsStable(const float* polynomial, int degree);

protected:
    int order_ = 0;
    std::vector<float> coefficients_;
    std::vector<float> state_;
};

// Gain, then second-order sections (1 + b1 z^-1 + b2 z^-2) / (1 + a1 z^-1 + a2 z^-2) in direct
// form I. Coefficient vector: g, then b1, b2, a1, a2 per cell. A new cascade has 6 pass-through cells.
class BiquadCascade : public Filter {
public:
    BiquadCascade();
    ~BiquadCascade() override;

    void SetNumCells(int numCells);
    int GetNumCells() const { return numCells_; }
    float GetGain() const { return gain_; }

    void Reset() override;
    void ProcessMono(float* out, const float* in, uint32_t n) override;
    void SetCoefficients(const float* coefficients) override;
    void CopyState(const Filter& other) override;
    void SetOrder(int order) override;
    void ClearCoefficients() override;
    bool CheckStability() const override;
    bool CheckMinimumPhase() const override;
    void GetCoefficients(std::vector<float>& coefficients) const override;
    int GetOrder() const override { return 2 * numCells_; }
    int GetNumCoefficients() const override { return 4 * numCells_ + 1; }

private:
    int numCells_ = 0;
    float gain_ = 1.0f;
};

}  // namespace zorvodsp
}  // namespace legacy
