#pragma once
// One-channel recursive filter of any order in direct form I, and its cross-faded pair (new
// coefficients go to the idle copy, the output fades over 5 ms). Coefficient array: b[0..N],
// then a[0..N] (a[0] = 1, not used in the recursion).

#include <vector>

#include "filters/ZorvoDspFadedFilters.h"
#include "filters/ZorvoDspFilter.h"

namespace legacy {
namespace Vorta {

class IIRFilter : public zorvodsp::Filter {
public:
    explicit IIRFilter(int order = 1);
    ~IIRFilter() override;

    void Reset() override;
    void ProcessMono(float* out, const float* in, uint32_t n) override;
    void SetCoefficients(const float* coefficients) override;
    void CopyState(const zorvodsp::Filter& other) override;
    // Keeps the existing coefficients and histories, zero-fills new ones, a[0] = 1.
    void SetOrder(int order) override;
    void ClearCoefficients() override;
    void ClearState() { Reset(); }
    bool CheckStability() const override { return IsStable(); }
    bool CheckMinimumPhase() const override { return IsMinimumPhase(); }
    bool IsStable() const;
    bool IsMinimumPhase() const;
    void GetCoefficients(std::vector<float>& coefficients) const override;
    int GetNumCoefficients() const override { return static_cast<int>(a_.size() + b_.size()); }

private:
    std::vector<float> inputs_;   // x[n-1] first
    std::vector<float> a_;
    std::vector<float> b_;
    std::vector<float> outputs_;  // y[n-1] first
};

class FadedIIRFilter : public zorvodsp::FadedFilters<IIRFilter> {
public:
    explicit FadedIIRFilter(int order);
    void SetOrder(int order);
    int GetOrder() const { return order_; }
    size_t GetNumPending() const { return pending_.size(); }

private:
    int order_ = 0;
};

}  // namespace Vorta
}  // namespace legacy
