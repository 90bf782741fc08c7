// The single-channel variable delay line: a circular float buffer of a power-of-two size,
// written once per block and read at a fractional delay through one of nine interpolation
// kernels. Delay changes jump or glide; during a glide the line is read with one delay per
// sample. The buffer and the read routines are public so that any number of extra readers
// (zsp::TapOut and the multi-tap blocks) share one line, each with its own delay, glide and
// allpass state.
//
// Buffer layout: four guard floats, the N samples, four guard floats. Before each read the
// guards around the data are refreshed from the other end of the ring, so the four-point
// kernels read their neighbours without a wrap test inside a contiguous stretch.
//
// Clearing is lazy: the ring is zeroed only where a read or a write reaches, just before it does,
// until every place has been reached; a read gives exactly what it gives from a ring zeroed at
// once. So a clear costs nothing in the block that asks for it, however long the line, and the
// zeroing is spread over the blocks that read what was cleared.
#pragma once

#include "common/ZspImmediateness.h"
#include "common/ZspString.h"
#include "containers/ZspStringArray.h"
#include "containers/ZspStringMap.h"
#include "containers/ZspVector.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"
#include "dsp/ZspRamp.h"
#include "math/ZspArray.h"

#include <chrono>
#include <cstdint>

namespace zsp
{

class Delay : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = std::chrono::duration<double, std::milli>;

    // Values are those of the keyword table; any other value reads as nearest.
    enum class InterpolationMode : std::int32_t
    {
        Nearest = 0,
        Linear = 1,
        Lagrange3 = 2,
        Allpass = 3,
        // Read as Nearest by the line; the economy readers switch it to Nearest even in glides.
        NearestXfade = 4,
        Hermite3 = 5,
        Watte3 = 6,
        BSpline3 = 7,
        Parabolic = 8,
    };

    static constexpr Milliseconds DefaultDelayLineLength{200.0};
    static constexpr Milliseconds DefaultInterpolationTime{30.0};
    static constexpr InterpolationMode DefaultInterpolationMode = InterpolationMode::Linear;

    // ---- keyword table (case ignored, quoted keys accepted) ----
    static StringMap<InterpolationMode> const& getInterpolationModeMap();
    // Throws "invalid interpolation mode : " and the quoted name for a name not in the table.
    static InterpolationMode GetInterpolationMode(String const& name);
    // The same without throwing: false, that text written into `why`. Allocates nothing.
    static bool FindInterpolationMode(String const& name, InterpolationMode& value, BoundedText& why);
    // Lower-cased canonical name; empty for a value outside the table.
    static String GetInterpolationModeName(InterpolationMode const& mode);
    // The nine canonical names, lower-cased, in table order, joined by the separator.
    static String GetListOfInterpolationMode(String const& separator);

    // The maximum gets a margin of 8192 samples at 44100 Hz (185.76 ms): 200 ms gives a
    // buffer of 32768 samples.
    Delay(Milliseconds maxDelay = DefaultDelayLineLength, InterpolationMode mode = DefaultInterpolationMode);
    ~Delay() override;

    // ---- settings (the audio thread between blocks, or while not processing) ----
    // Negative (and not-a-number) values are ignored throughout. The logical size follows the
    // maximum up and down; storage only grows, and growing it clears the line. A maximum too
    // large to allocate throws "out of memory" and changes nothing.
    void SetMaxDelay(Milliseconds maxDelay);
    Milliseconds GetMaxDelay() const noexcept { return Milliseconds(m_maxDelay); }
    // ---- a longer maximum without allocating (storage made off the audio thread) ----
    // The ring a maximum needs at a rate, in samples; throws "out of memory" as SetMaxDelay does.
    static std::uint64_t RingSizeFor(Milliseconds maxDelay, double samplerate);
    // Zeroed storage for a ring of that many samples (any thread), for RaiseMaxDelay.
    static Vector<float> MakeRingStorage(std::uint64_t ringSize);
    // Raises the maximum to `maxDelay` (nothing when it is not above the present one), the
    // samples written staying at their delays (with `keepSignal`; otherwise the line restarts
    // silent). A ring that fits the storage in use is laid out anew in place; a larger one moves
    // into `storage` (zeroed, from MakeRingStorage), and the storage in use goes to `storage`, to be
    // freed off the audio thread. Allocates nothing; false, nothing changed, when `storage` is
    // too small for the ring needed (or the maximum is impossible).
    bool RaiseMaxDelay(Milliseconds maxDelay, Vector<float>& storage, bool keepSignal = true) noexcept;
    // Exchanges what the two lines hold and where they read (samples, maximum, write index,
    // delay and its glide), so that a line built off the audio thread goes on with the signal of
    // the one it replaces; the reading settings (interpolation mode and time) stay. Both at the
    // same rate. Allocates nothing.
    void ExchangeSignalWith(Delay& other) noexcept;
    void SetDelay(Milliseconds delay, Immediateness const& immediateness);
    // A delay beyond the maximum raises the maximum. Immediateness 0 jumps; any other value
    // glides over the interpolation time.
    void SetDelayInSamples(double samples, Immediateness const& immediateness);
    // The target of the glide, not the value reached.
    Milliseconds GetDelay() const noexcept;
    double GetDelayInSamples() const noexcept { return m_ramp.GetTargetValue(); }
    double GetCurrentDelayInSamples() const noexcept { return m_ramp.GetCurrentValue(); }
    bool IsGliding() const noexcept { return m_ramp.IsRamping(); }
    // Not gliding, and reading at exactly the delay it was given (a glide that ended with a block
    // reads a rounding step beside it, and a delay given again glides that step).
    bool RestsAtItsDelay() const noexcept { return m_ramp.RestsAtTarget(); }
    // The memory of the allpass reading (its last output): 0 once it has read only zeros long
    // enough.
    float GetAllpassState() const noexcept { return m_allpassState; }

    void SetInterpolationMode(InterpolationMode const& mode) noexcept { m_mode = mode; }
    InterpolationMode GetInterpolationMode() const noexcept { return m_mode; }
    String GetInterpolationModeAsString() const { return GetInterpolationModeName(m_mode); }
    // Stored when positive; later changes glide over it, a running glide keeps its length.
    void SetInterpolationTime(Milliseconds time) noexcept;
    Milliseconds GetInterpolationTime() const noexcept { return Milliseconds(m_interpolationTime); }

    // ---- processing ----
    // Writes the block, reads it back delayed, advances the write index. out may be in.
    void Process(float* out, float const* in, unsigned long n);
    // Channel 0 when inlet 0 and outlet 0 are connected; silence otherwise.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;

    // ---- shared access for readers and owners ----
    // Writes n samples from (write index + offset) on, wrapping; the write index stays.
    void TapIn(float const* in, unsigned long n, int offset);
    // Owners that write with TapIn move the write index themselves, by the block length.
    void AdvanceWriteIndex(unsigned long n) noexcept
    {
        m_writeIndex = (m_writeIndex + n) & m_mask;
        m_sinceClear += static_cast<std::int64_t>(n);
    }
    std::uint64_t GetWriteIndex() const noexcept { return m_writeIndex; }
    std::uint64_t GetBufferSize() const noexcept { return m_size; }
    std::uint64_t GetAllocatedSize() const noexcept { return m_allocatedSize; }

    // n samples at one delay (in samples, relative to the write index), the kernel weights
    // computed once. allpassState is the caller's, carried from call to call.
    void TapOut(float* out, unsigned long n, double delaySamples, InterpolationMode const& mode,
                float& allpassState);
    // A reader's kernel weights kept from one block to the next (its fraction rarely changes):
    // computed again only for another fraction or mode, so the same weights to the bit.
    struct WeightCache
    {
        float x = -1.0f; // none kept
        InterpolationMode mode = InterpolationMode::Nearest;
        float weights[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    };
    // TapOut's block times `gain`, added to out (or written, adding false), in one pass: the same
    // read and the same product and sum to the bit, and the same samples as TapOutScaledPieces
    // with pieces held at that gain. A gain of 0 adds nothing (writes zeros), as Array::MulAdd
    // and Array::Mul do. Only for the modes read as a weighted sum of the four neighbours or as
    // the nearest sample (false otherwise, nothing written).
    bool TapOutScaled(float* out, unsigned long n, double delaySamples, InterpolationMode const& mode, float gain,
                      bool adding, WeightCache* cache = nullptr) noexcept;
    // TapOutScaled for a block whose gain changes piece by piece, and for the blocks of a
    // cross-fade: out[j] (+)= (wa[j]·A[j] + wb[j]·B[j])·g[j], A and B TapOut's reads of the block
    // at delayA and delayB (both in one mode), wa and wb the fade's weights per sample (null: A
    // alone, unweighted), g[j] the gain of the pieces, which follow one another from the block's
    // start. Each sample takes the steps of the reads, of CrossFadingTapOut's blend and of
    // Array::Mul, MulAdd, MulRamp and MulRampAdd on the pieces, so the samples are theirs; a
    // piece held at 0 adds nothing (writes zeros). A ramp's gains are read from the piece when it
    // carries them (Array::FillRamps). The modes TapOutScaled takes; false otherwise, nothing
    // written.
    bool TapOutScaledPieces(float* out, double delayA, double delayB, InterpolationMode const& mode, float const* wa,
                            float const* wb, GainPiece const* pieces, unsigned int numPieces, bool adding,
                            WeightCache* cacheA = nullptr, WeightCache* cacheB = nullptr) noexcept;
    // n samples, sample i at its own delay delays[i] (sample i sits at write index + i).
    template <typename T>
    void tapOut(float* out, T const* delays, unsigned long n, InterpolationMode const& mode, float& allpassState);
    // A reader's block with its own glide: while the glide runs, its delays fill the line's
    // scratch (one maximum block at a time) and are read per sample; otherwise one read at the
    // glide's value. `offset` places the first output that many samples after the write index,
    // so that a block may be read in pieces.
    void ReadWithRamp(float* out, unsigned long n, Ramp& ramp, InterpolationMode const& mode, float& allpassState,
                      unsigned long offset = 0);

    // ---- OSC ----
    bool ProcessMessage(OscMessage const& message, MessageFlag const& flag) override;
    // "current delay : <samples> samples = <ms> msec"
    StringArray GetTextInfos() const override;

    // Starts a glide of `ramp` to `target` over `time` (0: at once). A time too short to last
    // one sample also jumps, so the reached value never lags behind the target.
    static void StartGlide(Ramp& ramp, double target, double timeMs) noexcept;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;
    OscBundle getCurrentStateAsOscBundle() const override;

private:
    static constexpr unsigned long kGuard = 4;

    // Sizes the buffer for a maximum in ms at the present rate; commits the maximum only when
    // the storage could be had.
    void sizeBufferFor(double maxDelayMs);
    // The ring's samples moved to where a ring of `size` (larger) keeps them at their delays:
    // from the ring at `from` into `to` (both with their guards before them; `to` may be `from`).
    void layOutRing(float const* from, float* to, std::uint64_t size) const noexcept;
    float* data() noexcept { return m_samples.Data() + kGuard; }
    // The guards mirror the ring's ends (y₋₁ of the first sample, y₁ and y₂ of the last two):
    // refreshed before every read. Inline: every tap of a line pays it every block.
    void refreshGuards() noexcept
    {
        float* const ring = data();
        ring[-1] = ring[m_size - 1];
        ring[m_size] = ring[0];
        ring[m_size + 1] = ring[m_size > 1 ? 1 : 0];
    }
    // ---- the lazy clear; positions counted from the write index at the clear ----
    // Zeroes what of [from, to) is neither zeroed nor written since the clear (nothing once the
    // whole ring is), keeping the zeroed stretch one piece.
    void zeroSinceClear(std::int64_t from, std::int64_t to) noexcept;
    // Before n samples are read at delays from `shortest` to `longest`, the first `ahead` samples
    // after the write index (a read in pieces). Every routine that reads the ring calls it first
    // while a clear is under way.
    void zeroBeforeRead(unsigned long n, double shortest, double longest, unsigned long ahead = 0) noexcept;
    // The whole ring zeroed where it is not yet (before the ring is laid out anew).
    void finishClear() noexcept;
    template <typename T>
    void readPerSample(float* out, T const* delays, unsigned long n, std::uint64_t start,
                       InterpolationMode const& mode, float& allpassState);

    std::uint64_t m_size = 1;          // N, a power of two
    std::uint64_t m_allocatedSize = 0; // the largest N with storage
    double m_maxDelay;                 // ms
    std::uint64_t m_writeIndex = 0;
    float m_allpassState = 0.0f;
    InterpolationMode m_mode;
    double m_interpolationTime = DefaultInterpolationTime.count(); // ms
    Vector<float> m_samples;           // N + 8 (guards included)
    Ramp m_ramp;                       // the delay in samples
    std::uint64_t m_mask = 0;
    Vector<double> m_rampValues;       // one maximum block of per-sample delays
    bool m_clearing = false;           // a lazy clear is under way
    std::uint64_t m_clearIndex = 0;    // the write index at the clear
    std::int64_t m_sinceClear = 0;     // the write index, counted from the clear
    std::int64_t m_clearedFrom = 0;    // [from, to): zeroed or written since the clear
    std::int64_t m_clearedTo = 0;
};

extern template void Delay::tapOut<double>(float*, double const*, unsigned long, InterpolationMode const&, float&);
extern template void Delay::tapOut<float>(float*, float const*, unsigned long, InterpolationMode const&, float&);

} // namespace zsp
