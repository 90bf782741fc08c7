// Taps that change delay by cross-fading instead of gliding: each tap keeps two readers at
// fixed delays on a shared line; a new delay goes to the idle reader and the output fades from
// the old reader to the new one. CrossFadingTapOut is one such tap (a plain object);
// MultiCrossFadingTapOut runs N of them on one line it owns and writes.
#pragma once

#include "common/ZspImmediateness.h"
#include "containers/ZspOwnedVector.h"
#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "delays/ZspTapOut.h"
#include "dsp/ZspAudioProcessorWithOscInAudioInterrupt.h"

#include <cstdint>

namespace zsp
{

class CrossFadingTapOut
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    // The values of the library's cross-fade curves: outgoing and incoming gains (1 − t, t),
    // (cos πt/2, sin πt/2) and (cos² πt/2, sin² πt/2) at fade position t.
    enum class FadeLaw : std::int32_t
    {
        Linear = 0,
        Cosine = 1,
        SquareCosine = 2,
    };

    enum class State : std::int32_t
    {
        AActive = 0,
        BActive = 1,
        FadingAToB = 2,
        FadingBToA = 3,
    };

    static constexpr Milliseconds DefaultCrossFadeTime{50.0};

    // The two readers' weights over one stretch of a fade and the phases (or linear weights)
    // after it, kept with what they were computed from. Taps that fade in step (the same law,
    // start and steps: the taps of one source moved at once) share one: the first computes the
    // weights, the others take them. A pure function of that key, so it never goes stale.
    class FadeWeights
    {
    public:
        // Room for `samples` weights per reader (at least 1); forgets the weights held.
        void SetCapacity(unsigned long samples);
        unsigned long GetCapacity() const noexcept { return m_held[0].a.Size(); }
        // The weights of n samples (at most the capacity) from fadeA, fadeB on, stepping as the
        // tap does, computed unless they are among those held (the last two: taps fading either
        // way in step, as the sources of a renderer moved together do).
        void Prepare(FadeLaw law, float fadeA, float fadeB, float incrementA, float incrementB, unsigned long n) noexcept;
        float const* A() const noexcept { return m_held[m_last].a.Data(); }
        float const* B() const noexcept { return m_held[m_last].b.Data(); }
        float EndA() const noexcept { return m_held[m_last].endA; }
        float EndB() const noexcept { return m_held[m_last].endB; }

    private:
        struct Held
        {
            Vector<float> a;
            Vector<float> b;
            float endA = 0.0f;
            float endB = 0.0f;
            // The key: the law and the bits of the phases and steps, and the length.
            std::uint32_t key[5] = {0, 0, 0, 0, 0};
            unsigned long length = 0; // 0: nothing held
        };
        Held m_held[2];
        unsigned int m_last = 0; // the one prepared last
    };

    // What a fade's block needs besides the tap: its weights and the two readers' samples. The
    // taps of one owner, which reads them one at a time, share one (so that a tap takes a few
    // hundred bytes, and the taps of a line lie together in memory).
    struct Workspace
    {
        // Room for `samples` samples (at least 1); forgets the weights held.
        void SetCapacity(unsigned long samples);
        FadeWeights weights;
        Vector<float> a;
        Vector<float> b;
    };

    // Reader A active at delay 0; both readers linear, 30 ms. The line must outlive the tap;
    // its owner writes it and moves its write index after every tap has read. A shared
    // workspace (null: the tap's own, of its maximum block) must outlive the tap and hold at
    // least the maximum block; its owner sizes it.
    explicit CrossFadingTapOut(Delay& line, Workspace* shared = nullptr);
    virtual ~CrossFadingTapOut() = default;
    CrossFadingTapOut(CrossFadingTapOut const&) = delete;
    CrossFadingTapOut& operator=(CrossFadingTapOut const&) = delete;

    // A new delay, in samples at the tap's rate. Immediateness 1 asks for a cross-fade (it
    // waits for a running fade to end; the latest such change wins), any other value for a
    // switch at once. A negative delay leaves the reader's delay alone; the switch or fade
    // still takes place. The delay the tap reads at already (no fade running) changes nothing:
    // no fade mixes two copies of one signal.
    void SetDelayInSamples(double samples, Immediateness const& immediateness);
    // Applies a pending change (see SetDelayInSamples); called at the start of every block.
    void update();

    // n samples into out (added to it with `adding`).
    void ProcessBlock(float* out, unsigned long n, bool adding);
    // What a block of n samples reads when it reads fixed delays only: the active reader alone
    // at one delay (weights null), or a fade over the whole block between the two readers, each
    // at its delay (samples), in one mode, with the fade's weights of reader A and reader B for
    // the block's samples.
    struct FixedBlock
    {
        double delayA = 0.0;
        double delayB = 0.0;
        InterpolationMode mode{};
        float const* weightsA = nullptr;
        float const* weightsB = nullptr;
        // The readers' kernel weights kept (A: the one read alone).
        Delay::WeightCache* cacheA = nullptr;
        Delay::WeightCache* cacheB = nullptr;
    };
    // For owners that read the taps themselves (Delay::TapOutScaledPieces): applies the block's
    // pending change, as ProcessBlock does first, then tells whether the block reads fixed
    // delays only (no glide, and a fade, if any, running through the whole block). If so, the
    // block is given, ProcessBlock over it would be that read (or blend) and nothing else, and
    // the owner, once it has read the block, calls FinishFixedBlock(n) before this tap or
    // another one sharing its weights prepares again.
    bool PrepareFixedBlock(unsigned long n, FixedBlock& block)
    {
        // Inline for the tap of most blocks: no change pending, no fade, its reader at rest.
        if (!m_changePending && m_fadeSamplesLeft <= 0)
        {
            TapOut& reader = isBActive() ? m_readerB : m_readerA;
            if (reader.GetRamp().IsRamping())
                return false;
            block.delayA = reader.GetRamp().GetCurrentValue();
            block.delayB = 0.0;
            block.mode = reader.GetInterpolationMode();
            block.weightsA = block.weightsB = nullptr;
            block.cacheA = &reader.GetWeightCache();
            block.cacheB = nullptr;
            return true;
        }
        return prepareFixedBlock(n, block);
    }
    // The fade moved on by the n samples read, as ProcessBlock moves it.
    void FinishFixedBlock(unsigned long n) noexcept
    {
        if (m_fadeSamplesLeft > 0)
            finishFadeBlock(n);
    }
    // n samples of the running fade, the first one `offset` samples after the write index.
    void ProcessFading(float* out, unsigned long n, bool adding, unsigned long offset = 0);

    // Stored as given; a time that is not positive makes every change a switch at once.
    void SetCrossFadeTime(Milliseconds time) noexcept { m_crossFadeTime = time.count(); }
    Milliseconds GetCrossFadeTime() const noexcept { return Milliseconds(m_crossFadeTime); }
    // Samples a fade lasts: the time in samples (at least 1) rounded up to whole maximum blocks.
    std::int64_t GetFadeLength() const noexcept;

    // Both readers.
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    // The readers keep their delays in ms and glide to their new lengths in samples; a pending
    // target, already in samples, is kept as it is.
    void SetSamplerate(double samplerate);
    double GetSamplerate() const noexcept { return m_samplerate; }
    // The work buffers follow.
    void SetMaxBlockSize(unsigned int maxBlockSize);
    // Both allpass states; the fade goes on.
    void Clear() noexcept;

    State GetState() const noexcept { return m_state; }
    bool IsChangePending() const noexcept { return m_changePending; }
    std::int64_t GetFadeSamplesLeft() const noexcept { return m_fadeSamplesLeft; }
    // Another workspace (not null), under the constructor's terms.
    void UseWorkspace(Workspace* workspace) noexcept { m_workspace = workspace; }

    // Cosine unless the owner asks otherwise; takes effect at the next fade.
    void SetFadeLaw(FadeLaw law) noexcept { m_fadeLaw = law; }
    FadeLaw GetFadeLaw() const noexcept { return m_fadeLaw; }
    TapOut& GetReaderA() noexcept { return m_readerA; }
    TapOut& GetReaderB() noexcept { return m_readerB; }
    TapOut const& GetReaderA() const noexcept { return m_readerA; }
    TapOut const& GetReaderB() const noexcept { return m_readerB; }
    // The reader that holds the newest delay (B once a change has gone to it).
    TapOut const& GetActiveReader() const noexcept { return isBActive() ? m_readerB : m_readerA; }


private:
    bool isBActive() const noexcept { return m_state == State::BActive || m_state == State::FadingAToB; }
    // PrepareFixedBlock and FinishFixedBlock beyond their inline cases.
    bool prepareFixedBlock(unsigned long n, FixedBlock& block);
    void finishFadeBlock(unsigned long n) noexcept;
    // Whether the pending change gives the delay the active reader reads at, no fade running.
    bool changesNothing() const noexcept;
    // `to` takes the mode, interpolation time and allpass state of `from`, and the pending delay.
    void handOver(TapOut& from, TapOut& to);
    void startFade(bool towardsB) noexcept;
    void endFadeIfOver() noexcept;
    // The active reader over n samples from `offset` on.
    void readActive(float* out, unsigned long n, bool adding, unsigned long offset);

    float m_fadeA = 1.0f; // weight (linear law) or phase (cosine laws) of reader A
    float m_fadeB = 0.0f;
    float m_incrementA = 0.0f;
    float m_incrementB = 0.0f;
    std::int64_t m_fadeSamplesLeft = 0;
    State m_state = State::AActive;
    bool m_changePending = false;
    Immediateness m_changeImmediateness = Immediateness::Ramped;
    double m_crossFadeTime = DefaultCrossFadeTime.count(); // ms
    TapOut m_readerA;
    TapOut m_readerB;
    FadeLaw m_fadeLaw = FadeLaw::Cosine;
    FadeLaw m_runningLaw = FadeLaw::Cosine; // the law the fade variables were started for
    double m_pendingTarget = 0.0; // samples
    double m_samplerate = 44100.0;
    unsigned int m_maxBlockSize = 512;
    Workspace m_ownWorkspace;
    Workspace* m_workspace; // the shared one, or the tap's own
};

class MultiCrossFadingTapOut : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    explicit MultiCrossFadingTapOut(unsigned int numTaps);
    ~MultiCrossFadingTapOut() override;

    unsigned int GetNumTaps() const noexcept { return static_cast<unsigned int>(m_taps.Size()); }
    // Tap index below GetNumTaps().
    CrossFadingTapOut& GetTap(unsigned int index) noexcept { return *m_taps[index]; }
    CrossFadingTapOut const& GetTap(unsigned int index) const noexcept { return *m_taps[index]; }
    Delay& GetLine() noexcept { return m_line; }
    Delay const& GetLine() const noexcept { return m_line; }
    // The taps' workspace, for an owner that reads several lines one at a time (the sources of
    // a renderer), so that taps fading in step on every line compute their weights once: it
    // must outlive the taps and hold at least the maximum block. Null: the line's own.
    void ShareWorkspace(CrossFadingTapOut::Workspace* shared) noexcept;

    // Inlet 0 inactive (auto-mute): silence, the line neither written nor advanced. Otherwise
    // every tap reads, connected or not, so that fades keep their timing.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;

protected:
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    Delay m_line; // a sub-processor
    OwnedVector<CrossFadingTapOut> m_taps;
    // The taps' workspace: taps fading in step compute their weights once.
    CrossFadingTapOut::Workspace m_workspace;
};

} // namespace zsp
