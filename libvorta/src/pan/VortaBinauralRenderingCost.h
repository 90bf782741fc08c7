// What the binaural panners' FIR filters cost, and when an HRTF (or near-field compensation) set
// is too long to render in real time. The filters are direct-form convolutions (zsp::Fir): their
// cost grows with the taps, the sources and the sampling rate alike, and a set of a million taps
// for one source at 48 kHz takes half a minute of processor time per second of sound. Biquad
// sets cost a few cells per ear and are never too long.
// Plain functions of their arguments: any thread.
#pragma once

namespace Vorta::BinauralRenderingCost
{

// Processor time per tap, per source and per frame (both ears), seconds: the "ns_per_tap_source"
// of vorta_bench's BM_DirectBinauralFirTaps, 0.52 to 0.66 ns from 512 to 262144 taps (release
// build; the machine is on docs/vorta5.zorvoverb~.md), rounded down: the loads below are at
// most what that machine takes.
inline constexpr double kSecondsPerTapSourceFrame = 0.5e-9;

// A set is too long when it takes more than this many times the processor time it plays for, by
// the cost above: a processor four times as fast as the one measured could not render it either.
// A measured set of 512 taps stays below it for 64 sources at 192 kHz (a load of 3.1), while a
// set of 200000 taps for one source at 44.1 kHz is beyond it (4.4).
inline constexpr double kMargin = 4.0;

// Seconds of processor time per second of sound for filters of `taps` taps (per ear) rendering
// `sources` sources at `samplerate` Hz.
constexpr double Load(double taps, double sources, double samplerate) noexcept
{
    return taps * sources * samplerate * kSecondsPerTapSourceFrame;
}

// The most taps that render in real time (a load of 1) for those sources at that rate.
constexpr double RealTimeTaps(double sources, double samplerate) noexcept
{
    return 1.0 / (sources * samplerate * kSecondsPerTapSourceFrame);
}

constexpr bool IsTooLong(double taps, double sources, double samplerate) noexcept
{
    return Load(taps, sources, samplerate) > kMargin;
}

} // namespace Vorta::BinauralRenderingCost
