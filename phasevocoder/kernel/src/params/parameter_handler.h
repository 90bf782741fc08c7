#pragma once
// ParameterHandler: one run-time-variable parameter of a module, bound once to its text and then
// read at every processing time. The text is a constant number, a slot of the real-time parameter
// vector ("@3@", updated by the host between blocks) or the name of a break-point file.
// ForceZeros selects zero-forcing interpolation of the file's list. One handler belongs to one
// thread: its lookup cursor makes lookups mutating.

#include <string>

#include "brkpoint/bpf_plain.h"
#include "zorevi.h"

namespace tmx_2_99_122 {

// The largest real-time slot a parameter text may name. The builders of the argument vector use a
// few dozen; a larger slot is refused instead of growing the vector without bound.
constexpr int kMaxRealTimeSlot = 65535;

template <bool ForceZeros>
class ParameterHandler {
public:
    using RtVector = zorevi::Container::ZorEVIVector<double>;

    ParameterHandler() = default;
    explicit ParameterHandler(std::string source) : text(std::move(source)) {}
    ParameterHandler(const ParameterHandler&) = delete;
    ParameterHandler& operator=(const ParameterHandler&) = delete;
    ~ParameterHandler() { bpf_FreeBreakPoint(list); }

    // Binds from text when it is not empty; true when bound by this call, else whether bound.
    bool init_nosc_from_local(RtVector& rtVector, int number, float defaultValue);
    // As above; an empty text on an unbound handler makes it the constant default. Always true.
    bool init_from_local(RtVector& rtVector, int number, float defaultValue);
    // Back to the unbound state: break-point tables freed, no slot, no constant (text kept).
    void reset();
    // The value at time t (seconds) with the given real-time values.
    float operator()(double t, const RtVector& rtVector);

    // Reports the parameter: its single value, or the smallest and largest break-point values.
    void print(const char* name) const;

    // The smallest and largest value the parameter can take: those of its list; (-inf, +inf)
    // for a real-time slot without a list; the constant twice otherwise.
    void valueRange(float& lo, float& hi) const;

    std::string text;

    int getSlot() const { return slot; }
    float getConstant() const { return constant; }
    int getCount() const { return count; }
    bool isInitialised() const { return initialised; }

private:
    BreakPoint* list = nullptr;
    const float* times = nullptr;
    const float* values = nullptr;
    int count = 0;
    int slot = -1;
    float constant = 0.f;
    bool initialised = false;
    std::string messageBuffer;
    int cursor = 0;
    double lastTime = -4611686018427387904.0;
};

extern template class ParameterHandler<false>;
extern template class ParameterHandler<true>;

}  // namespace tmx_2_99_122

using tmx_2_99_122::ParameterHandler;
