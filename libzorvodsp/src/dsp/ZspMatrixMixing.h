// Pieces shared by the signal matrices: the steady-state mix by matrix product, the test that
// decides whether that product pays, the buffer layout it was chosen for, and the readers of
// their OSC arguments.
#pragma once

#include "containers/ZspVector.h"
#include "dsp/ZspAudioBuffer.h"
#include "dsp/ZspAudioProcessorWithAutoMute.h"

#include <cstdint>

namespace zsp
{

class OscMessage;

namespace MatrixMixing
{

// Gains whose magnitude is at most this are skipped by the cell-by-cell mix.
inline constexpr double kNegligibleGain = 1e-4;

// Owns its memory, has fewer than two channels or no frames, or each channel starts one frame
// count after the previous one. The product path is taken only for such buffers.
bool IsContiguous(AudioBufferBase<float> const& buffer) noexcept;

// More than 75 % of the gains have a magnitude above kNegligibleGain (false when empty).
bool IsDense(Vector<double> const& gains) noexcept;

// out[m][outOffset + t] = Σ_k gains[k × numOutputs + m] · in[k][inOffset + t] for m below
// numOutputs and t below numFrames, negligible gains included; every product term, then the
// sum over k in increasing order. Works on the channel pointers, so neither buffer needs to be
// contiguous; `out` must not share samples with `in`. With no input every output is silent.
void MultiplyTransposed(AudioBufferBase<float>& out, unsigned long outOffset, AudioBufferBase<float> const& in,
                        unsigned long inOffset, float const* gains, unsigned int numOutputs,
                        unsigned int numInputs, unsigned long numFrames) noexcept;

// The sparse steady mix, in two steps. ListCells, when the gains change: the cells (i, j) of
// `gains` (stored row by row, one row per input) whose gain has a magnitude above
// kNegligibleGain, row by row: input, output and gain rounded to float, into the caller's lists
// (room for every cell); returns their number. AddListedCells, every block: out[j] += g × in[i]
// for each listed cell, in that order, over numFrames samples, so that no block tests every cell;
// cells beyond numInputs or numOutputs are left out, and with `activity` the rows of the inlets
// it holds inactive (only zeros, auto-mute).
void AddListedCells(AudioBufferBase<float>& out, AudioBufferBase<float> const& in, std::uint32_t const* inputs,
                    std::uint32_t const* outputs, float const* floatGains, unsigned long count, unsigned int numInputs,
                    unsigned int numOutputs, unsigned long numFrames,
                    AudioProcessorWithAutoMute const* activity = nullptr) noexcept;

// 10^(dB / 20).
double DecibelsToGain(double decibels) noexcept;

// The single argument of the message when it is a whole number from 0 up (an 'i' or 'h' ≥ 0, an
// 'f' or 'd' with such a value); false for anything else.
bool ReadCount(OscMessage const& message, unsigned long long& count) noexcept;

// The single argument of the message when it is a number ('i', 'h', 'f' or 'd').
bool ReadNumber(OscMessage const& message, double& value) noexcept;

} // namespace MatrixMixing
} // namespace zsp
