#pragma once
// n delay times (ms) from a range and a centroid (where the mean of the delays lies between min
// and max), drawn from a fixed irregular base set (n <= 16) or a seeded random walk (n > 16), so
// that no two delays share a period. The setters allocate nothing (the result is preallocated).

#include <vector>

namespace legacy {
namespace Vorta {

class DelayDistribution {
public:
    static constexpr float kSmallestSpan = 3.2879817f;  // 145 samples at 44.1 kHz

    DelayDistribution(unsigned n, float minMs, float maxMs);
    ~DelayDistribution();

    // min raised to 1 ms, max to min, centroid clamped to 0.1..0.9.
    const float* SetRange(float minMs, float maxMs, float centroid);
    // Delays from start whose mean is about total / n.
    const float* SetStartAndTotal(float startMs, float totalMs, float centroid);

    const float* GetDelays() const { return delays_.data(); }
    unsigned GetCount() const { return n_; }
    float GetMin() const { return min_; }
    float GetMax() const { return max_; }
    float GetCentroid() const { return centroid_; }
    float GetMean() const { return mean_; }
    const std::vector<float>& GetBaseValues() const { return base_; }

private:
    void compute();

    unsigned n_;
    float min_;
    float max_;
    float centroid_ = 0.5f;
    std::vector<float> delays_;
    std::vector<float> base_;
    std::vector<int> orders_;
    float mean_ = 0.5f;
};

}  // namespace Vorta
}  // namespace legacy
