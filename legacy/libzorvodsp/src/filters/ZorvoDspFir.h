#pragma once
// FIR filters: direct convolution over a circular history (no latency, no partitioning), and a
// wrapper that forwards to a chosen implementation (type 0, the direct convolution, is the only one).

#include <memory>
#include <vector>

#include "filters/ZorvoDspFilter.h"

namespace legacy {
namespace zorvodsp {

class FirTimeDomain : public Filter {
public:
    explicit FirTimeDomain(int order = 1);
    ~FirTimeDomain() override;

    void Reset() override;
    void ProcessMono(float* out, const float* in, uint32_t n) override;
    void SetCoefficients(const float* coefficients) override;  // order + 1 values
    // Takes the history of another direct convolution of the same length (others are ignored).
    void CopyState(const Filter& other) override;
    // Keeps the coefficients and history that fit; a history shrunk to or below the write
    // position is cleared.
    void SetOrder(int order) override;
    void ClearCoefficients() override;
    bool CheckStability() const override { return true; }
    bool CheckMinimumPhase() const override;
    void GetCoefficients(std::vector<float>& coefficients) const override;
    int GetNumCoefficients() const override { return order_ + 1; }

private:
    int writeIndex_ = 0;
};

class Fir : public Filter {
public:
    Fir();
    ~Fir() override;

    // Only type 0 exists; another type keeps the current implementation and type 0.
    void SetImplementation(int type);
    int GetImplementationType() const { return implementationType_; }

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override { implementation_->Reset(); }
    void ProcessMono(float* out, const float* in, uint32_t n) override { implementation_->ProcessMono(out, in, n); }
    void SetCoefficients(const float* coefficients) override { implementation_->SetCoefficients(coefficients); }
    void CopyState(const Filter& other) override;
    void SetOrder(int order) override { implementation_->SetOrder(order); }
    void ClearCoefficients() override { implementation_->ClearCoefficients(); }
    bool CheckStability() const override { return implementation_->CheckStability(); }
    bool CheckMinimumPhase() const override { return implementation_->CheckMinimumPhase(); }
    void GetCoefficients(std::vector<float>& coefficients) const override {
        implementation_->GetCoefficients(coefficients);
    }
    int GetOrder() const override { return implementation_->GetOrder(); }
    int GetNumCoefficients() const override { return implementation_->GetNumCoefficients(); }

private:
    std::unique_ptr<Filter> implementation_;
    int implementationType_ = 0;
};

}  // namespace zorvodsp
}  // namespace legacy
