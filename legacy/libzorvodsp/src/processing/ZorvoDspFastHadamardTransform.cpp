/*
 * Adapts an older transform interface to a ::zsp transform that does the arithmetic, translating
 * ordering numbers and allocation failures on the way. SetSize sizes the transform and the channel
 * view together; Process then points the view at the caller's arrays and runs in place. The cached
 * size fields derive from the same n, so they have to change with it.
 */
#include "processing/ZorvoDspFastHadamardTransform.h"

#include <bit>
#include <new>

#include "math/ZorvoDspVectorImplementation.h"

namespace legacy {
namespace zorvodsp {

namespace {

::zsp::FastHadamardTransform::Ordering newerOrdering(int ordering) {
    if (ordering == FastHadamardTransform::DyadicOrdering) return ::zsp::FastHadamardTransform::DyadicPaleyOrdering;
    if (ordering == FastHadamardTransform::NaturalOrdering) return ::zsp::FastHadamardTransform::NaturalOrdering;
    return ::zsp::FastHadamardTransform::SequencyWalshOrdering;
}

template <typename Action>
void translatingFailures(Action action) {
    // std::bad_alloc derives from std::exception, so its handler has to come first, or the flag
    // true would not be passed.
    try {
        action();
    } catch (const std::bad_alloc& failure) {
        detail::ThrowResizeFailure(&failure, true);
    } catch (const std::exception& failure) {
        detail::ThrowResizeFailure(&failure, false);
    }
}

}  // namespace

FastHadamardTransform::FastHadamardTransform(int size, int ordering, std::uint8_t option)
    : ordering_(ordering), option_(option), transform_(1, newerOrdering(ordering)) {
    SetSize(size);
}

void FastHadamardTransform::SetSize(int size) {
    // A negative size becomes 0, which makes Process return at once.
    const unsigned n = size > 0 ? static_cast<unsigned>(size) : 0u;
    translatingFailures([&] {
        transform_.SetSize(n);
        view_.Resize(n, 0);
    });
    size_ = static_cast<int>(n);
    // Exact for powers of two (a float logarithm gives 12 for 8192).
    log2Size_ = n > 0 ? std::bit_width(n) - 1 : 0;
    halfSize_ = size_ / 2;
    // Size 8 gives log2 3, half 4 and inverse 0.125; size 0 takes 1.0 to avoid dividing by zero.
    inverseSize_ = n > 0 ? 1.0f / static_cast<float>(n) : 1.0f;
}

void FastHadamardTransform::SetOrdering(const int& ordering) {
    ordering_ = ordering;
    transform_.SetOrdering(newerOrdering(ordering));
}

void FastHadamardTransform::Process(float** channels, int /*numChannels*/, int frames) {
    if (channels == nullptr || frames <= 0 || size_ == 0) return;
    view_.SetChannels(channels);
    transform_.Process2D(view_, static_cast<unsigned long>(frames));
}

}  // namespace zorvodsp
}  // namespace legacy
