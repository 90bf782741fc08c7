#include "delays/ZspGenericTapOut.h"

#include "common/ZspExceptions.h"

#include <algorithm>

namespace zsp
{

StringMap<GenericTapOut::Mode> const& GenericTapOut::getModeMap()
{
    static StringMap<Mode> const map = [] {
        StringMap<Mode> m;
        m.Add(Mode::VDelay, {"vdelay", "vdelay~"});
        m.Add(Mode::XDelay, {"xdelay", "xdelay~"});
        return m;
    }();
    return map;
}

GenericTapOut::Mode GenericTapOut::GetMode(String const& name)
{
    return getModeMap().GetValueOrThrow(name, "invalid mode : ", __FILE__, __LINE__);
}

GenericTapOut::GenericTapOut(unsigned int numTaps, Mode const& mode)
    : AudioProcessorWithOscInAudioInterrupt(1, numTaps), m_mode(mode),
      m_glidingTaps(numTaps, Delay::DefaultDelayLineLength), m_crossFadingTaps(numTaps), m_idleGlidingDelays(numTaps)
{
    addSubProcessor(m_glidingTaps);
    addSubProcessor(m_crossFadingTaps);
}

GenericTapOut::~GenericTapOut() = default;

void GenericTapOut::SetMode(Mode const& mode)
{
    if (mode == m_mode)
        return;
    takeIdleGlidingDelays();
    // The idle engine's line holds old samples: the new engine starts from silence.
    m_glidingTaps.Clear();
    m_crossFadingTaps.Clear();
    m_mode = mode;
}

String GenericTapOut::GetModeName() const { return getModeMap().GetPrimaryKey(m_mode); }

void GenericTapOut::SetDelays(Vector<double> const& milliseconds, Immediateness const& immediateness)
{
    unsigned int const n = GetNumTaps();
    if (milliseconds.Size() < n)
        ThrowIfListLengthDoesNotMatch(milliseconds.Size(), n, String("delays"));
    // Idle gliding taps do not run: the last delays reach them when they are looked at or become
    // active, where every change would have left them (each glide starting from the value they
    // stand at).
    bool const glidingIdle = m_mode != Mode::VDelay;
    if (glidingIdle)
    {
        std::copy_n(milliseconds.Data(), n, m_idleGlidingDelays.Data());
        m_idleGlidingImmediateness = immediateness;
        m_idleGlidingPending = true;
    }
    for (unsigned int i = 0; i < n; ++i)
    {
        if (!glidingIdle)
            m_glidingTaps.GetTap(i).SetDelay(Milliseconds(milliseconds[i]), immediateness);
        CrossFadingTapOut& tap = m_crossFadingTaps.GetTap(i);
        tap.SetDelayInSamples(0.001 * milliseconds[i] * tap.GetSamplerate(), immediateness);
    }
}

void GenericTapOut::takeIdleGlidingDelays()
{
    if (!m_idleGlidingPending)
        return;
    m_idleGlidingPending = false;
    for (unsigned int i = 0; i < GetNumTaps(); ++i)
        m_glidingTaps.GetTap(i).SetDelay(Milliseconds(m_idleGlidingDelays[i]), m_idleGlidingImmediateness);
}

void GenericTapOut::SetInterpolationMode(InterpolationMode const& mode) noexcept
{
    m_glidingTaps.SetInterpolationMode(mode);
    for (unsigned int i = 0; i < m_crossFadingTaps.GetNumTaps(); ++i)
        m_crossFadingTaps.GetTap(i).SetInterpolationMode(mode);
}

void GenericTapOut::SetInterpolationMode(String const& name) { SetInterpolationMode(Delay::GetInterpolationMode(name)); }

void GenericTapOut::SetCrossFadeTime(Milliseconds time) noexcept
{
    // The glides of the delays kept take the time they were given with.
    takeIdleGlidingDelays();
    m_glidingTaps.SetInterpolationTime(time);
    for (unsigned int i = 0; i < m_crossFadingTaps.GetNumTaps(); ++i)
        m_crossFadingTaps.GetTap(i).SetCrossFadeTime(time);
}

void GenericTapOut::SetMaxDelay(Milliseconds maxDelay)
{
    if (!(maxDelay.count() >= 0.0))
        return;
    takeIdleGlidingDelays();
    m_glidingTaps.GetLine().SetMaxDelay(maxDelay);
    m_crossFadingTaps.GetLine().SetMaxDelay(maxDelay);
}

bool GenericTapOut::RaiseMaxDelay(Milliseconds maxDelay, Vector<float>& glidingStorage,
                                  Vector<float>& crossFadingStorage) noexcept
{
    // (Delays kept for the idle gliding taps raise their line when they reach it, as they would
    // have before.)
    bool const gliding = m_glidingTaps.GetLine().RaiseMaxDelay(maxDelay, glidingStorage, m_mode == Mode::VDelay);
    bool const crossFading =
        m_crossFadingTaps.GetLine().RaiseMaxDelay(maxDelay, crossFadingStorage, m_mode == Mode::XDelay);
    return gliding && crossFading;
}

void GenericTapOut::Process(AudioBufferBase<float>& outputs, AudioBufferBase<float> const& inputs)
{
    switch (m_mode)
    {
    case Mode::XDelay: m_crossFadingTaps.Process(outputs, inputs); break;
    case Mode::VDelay: m_glidingTaps.Process(outputs, inputs.GetChannel(0), inputs.GetNumSamples()); break;
    default: Mute(outputs); break;
    }
}

} // namespace zsp
