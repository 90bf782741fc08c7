#pragma once
// The 48-bit linear congruential generator of the POSIX drand48 family
// (x <- a*x + c mod 2^48, a = 0x5DEECE66D, c = 0xB), so that a sequence can be reproduced from a
// stored state on any platform, and a uniform [0, 1) distribution over it.

#include <cstdint>

namespace zorevi::random {

class rand48 {
public:
    static constexpr std::uint64_t multiplier = 0x5DEECE66DULL;
    static constexpr std::uint64_t increment = 0xBULL;
    static constexpr std::uint64_t mask = (1ULL << 48) - 1;
    // Largest value of operator(): results lie in [0, 2^31).
    static constexpr std::uint32_t max_value = 0x7FFFFFFFu;

    explicit rand48(std::uint64_t state = 0x1330EULL) : mState(state & mask) {}
    // The state from the three 16-bit words of nrand48's xsubi array (lowest word first).
    static rand48 fromWords(const unsigned short words[3]) {
        return rand48(static_cast<std::uint64_t>(words[0]) | (static_cast<std::uint64_t>(words[1]) << 16) |
                      (static_cast<std::uint64_t>(words[2]) << 32));
    }

    void seed(std::uint64_t state) { mState = state & mask; }
    std::uint64_t state() const { return mState; }

    // Advances the state and returns its top 31 bits, as nrand48 does.
    std::uint32_t operator()() {
        mState = (multiplier * mState + increment) & mask;
        return static_cast<std::uint32_t>(mState >> 17);
    }

private:
    std::uint64_t mState;
};

// Uniform values in [0, 1): the generator's 31-bit result scaled by 2^-31.
template <class Generator, class Real>
class uniform_01 {
public:
    explicit uniform_01(Generator generator = Generator()) : mGenerator(generator) {}
    Real operator()() { return static_cast<Real>(mGenerator()) * static_cast<Real>(1.0 / 2147483648.0); }
    Generator& base() { return mGenerator; }

private:
    Generator mGenerator;
};

}  // namespace zorevi::random
