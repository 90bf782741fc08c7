// The ramped mix of a signal matrix with eight outputs side by side: for a group of eight outputs
// and a piece of frames, every listed row adds its input sample times its eight gains to the
// eight outputs, frame after frame, and a ramping row steps its eight gains after every frame.
// Each output lane computes exactly the scalar sequence out = out + in × gain (row after row, in
// the rows' order) and gain = gain + step, so the result is the same to the bit as one output
// mixed term by term; lanes whose cell adds nothing are masked, not multiplied by 0, so they
// keep their bits (and a non-finite input does not reach them).
#pragma once

#include <cstdint>

namespace zsp::RampedLanes
{

inline constexpr unsigned int kLanes = 8;

// What a row adds to a group of eight outputs in a piece.
enum Kind : std::uint8_t
{
    kSilent = 0,     // nothing
    kHeld = 1,       // every lane, its constant gain
    kRamp = 2,       // every lane, its running gain
    kHeldMasked = 3, // the lanes of the mask, their constant gains
    kRampMasked = 4, // the lanes of the mask, their running gains (every lane steps)
};

// The gains, steps and masks of eight lanes for a piece of m frames from `position` to `after`
// in the ramp period, where lane r's line is starts[r] + slopes[r] × (position in the period):
// gain = float(line at position) and step = (float(line after) − gain) / (m − 1) (0 when both
// are equal or m < 2, when the gain is the line after), a lane whose line is 0 at both ends
// masked. Returns the lanes' Kind.
Kind StartPiece(double const* starts, double const* slopes, double position, double after, unsigned long m,
                float* gains, float* steps, std::uint32_t* masks) noexcept;

// For t below `frames` and each listed row (rows[0 .. numRows), in that order, kinds[row] not
// kSilent): out[r][t] += in[row][inputOffset + t] × gains[row × stride + r] for the lanes r of
// the row's kind, then gains[row × stride + r] += steps[row × stride + r] for a ramp. The gains
// are left after the last frame. `outputs` holds eight channel pointers (distinct or not, none
// sharing samples with an input); masks hold all-ones for a lane that adds, 0 for one that does
// not. Picks the widest instructions the processor has.
void Accumulate(float* const* outputs, float const* const* inputs, unsigned long inputOffset, std::uint32_t const* rows,
                unsigned int numRows, std::uint8_t const* kinds, float* gains, float const* steps,
                std::uint32_t const* masks, unsigned long stride, unsigned long frames) noexcept;

// The same in plain code (the reference the wide paths match, and the path elsewhere).
void AccumulatePlain(float* const* outputs, float const* const* inputs, unsigned long inputOffset, std::uint32_t const* rows,
                     unsigned int numRows, std::uint8_t const* kinds, float* gains, float const* steps,
                     std::uint32_t const* masks, unsigned long stride, unsigned long frames) noexcept;

} // namespace zsp::RampedLanes
