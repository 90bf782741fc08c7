/*
 * Turns millisecond delays into glides of a ramp that counts in samples, raising the shared line's
 * maximum when a request exceeds it.
 */
#include "delays/ZspTapOut.h"

namespace zsp
{

void TapOut::SetDelay(Milliseconds delay, Immediateness const& immediateness)
{
    if (!(delay.count() >= 0.0))
        return;
    if (delay > m_line.GetMaxDelay())
        m_line.SetMaxDelay(delay);
    Delay::StartGlide(m_ramp, delay.count() * 0.001 * m_samplerate,
                      immediateness == Immediateness::Immediate ? 0.0 : m_interpolationTime);
}

void TapOut::SetSamplerate(double samplerate)
{
    // Read before m_samplerate changes, since GetDelay divides by it: 441 samples are 10 ms at
    // 44100 Hz but 9.1875 ms at 48000 Hz.
    Milliseconds const kept = GetDelay();
    m_samplerate = samplerate;
    m_ramp.SetSamplerate(samplerate);
    SetDelay(kept, Immediateness::Ramped);
}

void TapOut::SetInterpolationTime(Milliseconds time) noexcept
{
    if (time.count() >= 0.0)
        m_interpolationTime = time.count();
}

} // namespace zsp
