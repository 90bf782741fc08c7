// One input read at N delays by either of two engines, chosen by a mode keyword: gliding taps
// ("vdelay": each tap interpolates while its delay moves) or cross-fading taps ("xdelay": each
// tap fades from its old fixed delay to the new one). Both engines receive every change, so
// switching mode needs no set-up; the switch starts from silence. The gliding taps, while idle,
// take the delays last given when they are looked at or become active (they do not run
// meanwhile, so they are then where every change would have left them). No OSC vocabulary of
// its own: the owner configures it and reports for it.
#pragma once

#include "containers/ZspStringMap.h"
#include "delays/ZspCrossFadingTapOut.h"
#include "delays/ZspMultiTapOut.h"

#include <cstdint>

namespace zsp
{

class GenericTapOut : public AudioProcessorWithOscInAudioInterrupt
{
public:
    using Milliseconds = Delay::Milliseconds;
    using InterpolationMode = Delay::InterpolationMode;

    enum class Mode : std::int32_t
    {
        VDelay = 0, // gliding taps
        XDelay = 1, // cross-fading taps
    };

    static constexpr Mode DefaultMode = Mode::VDelay;

    // "vdelay", "vdelay~", "xdelay", "xdelay~" (case ignored, quoted keys accepted).
    static StringMap<Mode> const& getModeMap();
    // Throws "invalid mode : " and the quoted name for a name not in the table.
    static Mode GetMode(String const& name);

    GenericTapOut(unsigned int numTaps, Mode const& mode = DefaultMode);
    ~GenericTapOut() override;

    unsigned int GetNumTaps() const noexcept { return m_glidingTaps.GetNumTaps(); }

    // A different mode clears both engines; the same mode changes nothing.
    void SetMode(Mode const& mode);
    void SetMode(String const& name) { SetMode(GetMode(name)); }
    Mode GetMode() const noexcept { return m_mode; }
    // The first key as written ("vdelay", "xdelay"); empty for a value outside the table.
    String GetModeName() const;

    // Both engines, whichever is active. At least GetNumTaps() values (ms); a shorter list throws
    // the list-length error and changes nothing. Immediateness 0 applies at once; the gliding
    // taps glide and the cross-fading taps fade otherwise.
    void SetDelays(Vector<double> const& milliseconds, Immediateness const& immediateness);
    // Both engines; a name outside the table throws before anything changes.
    void SetInterpolationMode(InterpolationMode const& mode) noexcept;
    void SetInterpolationMode(String const& name);
    InterpolationMode GetInterpolationMode() const noexcept { return m_glidingTaps.GetInterpolationMode(); }
    String GetInterpolationModeAsString() const { return m_glidingTaps.GetInterpolationModeAsString(); }
    // One time for both engines: the gliding line takes it when positive, the gliding taps from
    // 0 up, every cross-fading tap as given.
    void SetCrossFadeTime(Milliseconds time) noexcept;
    Milliseconds GetInterpolationTime() const noexcept { return m_glidingTaps.GetInterpolationTime(); }
    // From 0 up, both lines.
    void SetMaxDelay(Milliseconds maxDelay);
    // Both lines' maximum raised without allocating (Delay::RaiseMaxDelay, each line with its
    // storage): the active engine's line keeps its signal, the idle one restarts silent (a mode
    // change clears it anyway). False when a line needed more storage than given.
    bool RaiseMaxDelay(Milliseconds maxDelay, Vector<float>& glidingStorage, Vector<float>& crossFadingStorage) noexcept;

    MultiTapOut& GetGlidingTaps() noexcept
    {
        takeIdleGlidingDelays();
        return m_glidingTaps;
    }
    MultiCrossFadingTapOut& GetCrossFadingTaps() noexcept { return m_crossFadingTaps; }

    // The engine of the mode; silence for a mode outside the table.
    void Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs) override;

private:
    // The delays kept for the idle gliding taps, given to them now.
    void takeIdleGlidingDelays();

    Mode m_mode;
    MultiTapOut m_glidingTaps;
    MultiCrossFadingTapOut m_crossFadingTaps;
    Vector<double> m_idleGlidingDelays; // ms, one per tap
    Immediateness m_idleGlidingImmediateness = Immediateness::Ramped;
    bool m_idleGlidingPending = false;
};

} // namespace zsp
