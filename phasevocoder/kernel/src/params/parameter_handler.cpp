/*
 * Binds a parameter text to one of three sources and then reads its value at a given time. Text
 * between @ signs picks a slot of the real-time vector, text made of number characters becomes a
 * constant, and other text is opened as a break-point file. Lookups try the list first, then the
 * slot, then the constant, so count and slot together tell which source is in use. The cursor and
 * the last time carry over between lookups to make forward reading cheap.
 */
#include "params/parameter_handler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <string>

#include "brkpoint/bpf_plain.h"
#include "tmx/exceptions.h"
#include "tmx/messages.h"
#include "util/paramfile.h"

namespace tmx_2_99_122 {

namespace {
bool onlyOf(const std::string& text, const char* allowed) {
    return text.find_first_not_of(allowed) == std::string::npos;
}

// The slot of a "@N@" text, read as atoi reads it but refused above kMaxRealTimeSlot (and so
// never overflowing).
int readSlot(const std::string& text) {
    // Steps over the opening @. Reading ends at the first character that is not a digit, so "@ 1@"
    // gives slot 1 and "@@" gives slot 0.
    const char* p = text.c_str() + 1;
    while (*p == ' ') ++p;
    long long value = 0;
    while (*p >= '0' && *p <= '9') {
        value = value * 10 + (*p - '0');
        // Tested after each digit, so value gets no higher than 655359 before the throw, however
        // long the text is.
        if (value > kMaxRealTimeSlot) {
            std::string message;
            CreateMessageString(message, LookupMessage("general:rtslotrange"), text.c_str(), kMaxRealTimeSlot);
            throw ParameterError("<<ParameterHandler>>\n", message, -1);
        }
        ++p;
    }
    return static_cast<int>(value);
}
}  // namespace

template <bool ForceZeros>
bool ParameterHandler<ForceZeros>::init_nosc_from_local(RtVector& rtVector, int number, float defaultValue) {
    if (text.empty()) return initialised;
    if (text.size() >= 2 && text.front() == '@' && text.back() == '@' && onlyOf(text, "@ 0123456789")) {
        slot = readSlot(text);
        if (slot >= 0) {
            // The vector only grows here, so slots bound earlier by other handlers survive.
            // Binding "@3@" to an empty vector leaves NaN in entries 0 to 2 and the default in
            // entry 3.
            if (rtVector.size() < slot + 1) {
                const int old = rtVector.size();
                rtVector.resize(slot + 1);
                for (int i = old; i < slot + 1; ++i) rtVector[i] = std::numeric_limits<double>::quiet_NaN();
            }
            rtVector[slot] = defaultValue;
        }
        initialised = true;
        return true;
    }
    // The characters alone decide: "-1e-3" is a constant, "ramp.txt" a file. A file name made only
    // of these characters, such as "2024", is read as a number.
    if (!onlyOf(text, "0123456789.eE+-")) {
        // A list that is already loaded is used again, so binding twice does not read the file
        // twice or lose the first table.
        if (!list) {
            BPFFormat format;
            std::string refusal;
            list = bpf_LoadBreakPoint2(text.c_str(), &format, 0, &refusal);
            if (!list && !refusal.empty())
                MessageDie(LookupMessage("general:bpffilerefused"), text.c_str(), number, refusal.c_str());
            if (!list) MessageDie(LookupMessage("general:bpffilereaderror"), text.c_str(), number);
        }
        // Both pointers refer to arrays of the list, so they must not be used after it is freed;
        // reset clears them for that reason.
        times = list->x;
        values = list->y;
        count = list->count;
        initialised = true;
        // The search in operator() relies on ascending times. Equal neighbours are accepted and
        // make a jump in the value.
        for (int i = 0; i + 1 < count; ++i)
            if (times[i] > times[i + 1]) {
                CreateMessageString(messageBuffer, LookupMessage("general:badtimeorder"), text.c_str());
                throw ParameterFileError("<<ParameterHandler>>", messageBuffer, -1);
            }
        return true;
    }
    char* end = nullptr;
    constant = static_cast<float>(tmx_internal::strtod_c(text.c_str(), &end));
    initialised = true;
    return true;
}

template <bool ForceZeros>
bool ParameterHandler<ForceZeros>::init_from_local(RtVector& rtVector, int number, float defaultValue) {
    if (!init_nosc_from_local(rtVector, number, defaultValue) && !initialised) {
        constant = defaultValue;
        initialised = true;
    }
    return true;
}

template <bool ForceZeros>
void ParameterHandler<ForceZeros>::reset() {
    bpf_FreeBreakPoint(list);
    list = nullptr;
    times = values = nullptr;
    count = 0;
    slot = -1;
    constant = 0.f;
    initialised = false;
    cursor = 0;
    // Far below ordinary times, so the first lookup counts as a forward move from cursor 0.
    lastTime = -4611686018427387904.0;
}

template <bool ForceZeros>
float ParameterHandler<ForceZeros>::operator()(double t, const RtVector& rtVector) {
    if (count == 0) {
        // A slot the vector does not reach (a vector not merged yet) reads as the constant.
        if (slot >= 0 && slot < rtVector.size()) return static_cast<float>(rtVector[slot]);
        return constant;
    }
    // k: the first point with time > t. Going back in time the whole list is searched again by
    // bisection; going forward a few points are passed one by one (times usually move little),
    // then the search gallops from there.
    auto after = [t](float x) { return static_cast<double>(x) <= t; };
    // Points before cursor have times up to lastTime, so they can be skipped when t is not
    // smaller. Otherwise the range stays the whole list.
    int lo = 0;
    int hi = count;
    if (t >= lastTime) {
        lo = cursor;
        for (int i = 0; i < 8 && lo < count && after(times[lo]); ++i) ++lo;
        hi = lo;
        // The steps double: starting at hi = 8, points 8, 9, 11 and 15 are tested. Points below lo
        // are known to be at or before t, and hi stops at a later point or past the end, so the
        // bisection searches only the last gap.
        for (int step = 1; hi < count && after(times[hi]); step *= 2) {
            lo = hi + 1;
            hi += step;
        }
        if (hi > count) hi = count;
    }
    while (lo < hi) {
        const int mid = lo + (hi - lo) / 2;
        if (after(times[mid]))
            lo = mid + 1;
        else
            hi = mid;
    }
    const int k = lo;
    cursor = k;
    lastTime = t;
    // Outside the list the nearest end value is held; nothing is extrapolated.
    if (k == 0) return values[0];
    if (k == count) return values[count - 1];
    const double t0 = times[k - 1];
    const double t1 = times[k];
    const double v0 = values[k - 1];
    const double v1 = values[k];
    if (ForceZeros && (v0 == 0.0 || v1 == 0.0)) return 0.f;
    // Points this close count as a step to the later value, which keeps a tiny span out of the
    // division below.
    if (t1 - t0 <= static_cast<double>(std::numeric_limits<float>::epsilon()) * t1) return static_cast<float>(v1);
    // Between (0, 0) and (1, 10), t = 0.25 gives (0.25 * 10 + 0.75 * 0) / 1 = 2.5.
    return static_cast<float>(((t - t0) * v1 + (t1 - t) * v0) / (t1 - t0));
}

template <bool ForceZeros>
void ParameterHandler<ForceZeros>::print(const char* name) const {
    // The name goes into the format (percent signs doubled) so that its colon is aligned.
    std::string format;
    for (const char* p = name ? name : ""; *p; ++p) format += *p == '%' ? "%%" : std::string(1, *p);
    if (count > 0) {
        float lo = values[0];
        float hi = values[0];
        for (int i = 1; i < count; ++i) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
        ComplexParamMess((format + ": %g ... %g").c_str(), static_cast<double>(lo), static_cast<double>(hi));
    } else if (slot >= 0) {
        ComplexParamMess((format + ": @%d@").c_str(), slot);
    } else {
        ComplexParamMess((format + ": %g").c_str(), static_cast<double>(constant));
    }
}

template <bool ForceZeros>
void ParameterHandler<ForceZeros>::valueRange(float& lo, float& hi) const {
    if (count > 0) {
        lo = hi = values[0];
        for (int i = 1; i < count; ++i) {
            lo = std::min(lo, values[i]);
            hi = std::max(hi, values[i]);
        }
    } else if (slot >= 0) {
        // The slot can be given a new value between blocks, so no finite bound would hold.
        lo = -std::numeric_limits<float>::infinity();
        hi = std::numeric_limits<float>::infinity();
    } else {
        lo = hi = constant;
    }
}

// The header declares both forms as extern templates, so users of the class link against the code
// instantiated here.
template class ParameterHandler<false>;
template class ParameterHandler<true>;

}  // namespace tmx_2_99_122
