/*
 * Two oscillators, pitch and envelope, turn elapsed output time into cents and then into frequency
 * factors that multiply the caller's values. Both keep their phase, last factor and countdown
 * between calls, so a step starts exactly where the previous one ended. adjustTransp only runs the
 * redraw timers down; drawDue has to be called between steps for new random rates and depths to
 * take effect.
 */
#include "params/modulation.h"

#include "tmx/messages.h"

// Without a positive range the interval becomes 0, which switches redraws off: countdown then
// stays at 1 and drawDue passes the state by. The members used here (ranges, then interval) must
// be declared before those derived from them.
ModulationState::State::State(const ModulationParams& p)
    : freqMin(p.freqMin),
      freqRange(p.freqMax - p.freqMin),
      ampMin(p.ampMin),
      ampRange(p.ampMax - p.ampMin),
      interval(freqRange > 0 || ampRange > 0 ? p.interval : 0.0),
      omega(p.freqMin > 0 ? 2.0 * M_PI * p.freqMin : 0.0),
      amp(p.ampMin),
      countdown(interval > 0 ? 0.0 : 1.0) {}

void ModulationState::State::generate(Uniform& u) {
    if (freqRange > 0) omega = (freqMin + u() * freqRange) * 2.0 * M_PI;
    if (ampRange > 0) amp = ampMin + u() * ampRange;
    // Overdue time is kept, so draws stay on the interval grid: -0.05 with an interval of 0.2
    // becomes 0.15.
    if (interval > 0)
        while (countdown <= 0) countdown += interval;
}

double ModulationState::State::advance(double s) {
    if (interval > 0) countdown -= s;
    if (omega == 0) return 0;
    const double turn = 2.0 * M_PI;
    phase += omega * s;
    // Takes off the nearest whole number of turns: 4 rad becomes about -2.283.
    phase -= turn * std::nearbyint(phase / turn);
    return amp * std::sin(phase);
}

void ModulationState::State::restart() {
    phase = 0;
    factor = 1;
    countdown = interval > 0 ? 0.0 : 1.0;
}

void ModulationState::drawDue() {
    if (pitch.countdown <= 0) pitch.generate(uniform);
    if (envelope.countdown <= 0) envelope.generate(uniform);
}

void ModulationState::adjustTransp(double t0, double t1, double dil, double& a0, double& a1, double& e0, double& e1) {
    a0 *= pitch.factor;
    e0 *= envelope.factor;
    const double s = std::fabs(t1 - t0) * dil;
    if (s > 0) {
        const double p = pitch.advance(s);
        pitch.factor = std::exp2(p / 1200.0);
        const double q = envelope.advance(s);
        // The envelope factor contains the pitch swing p minus its own swing q, so with an
        // envelope depth of 0 it equals the pitch factor.
        envelope.factor = std::exp2((p - q) / 1200.0);
    }
    a1 *= pitch.factor;
    e1 *= envelope.factor;
}

ModulationState::ModulationState(const ModulationParams& pitchParams, const ModulationParams& envParams)
    : uniform(zorevi::random::rand48(0x1330E)), pitch(pitchParams), envelope(envParams) {}

void ModulationState::print() const {
    struct Keys {
        const State& state;
        const char* randomFreq;
        const char* fixedFreq;
        const char* randomAmp;
        const char* fixedAmp;
    } reports[] = {
        {pitch, "ica-modulate:random-pitch-freq", "ica-modulate:fixed-pitch-freq", "ica-modulate:random-pitch-amp",
         "ica-modulate:fixed-pitch-amp"},
        {envelope, "ica-modulate:random-env-freq", "ica-modulate:fixed-env-freq", "ica-modulate:random-env-amp",
         "ica-modulate:fixed-env-amp"},
    };
    for (const Keys& k : reports) {
        const State& s = k.state;
        if (s.omega == 0) continue;
        if (s.freqRange > 0)
            ComplexParamMess(LookupMessage(k.randomFreq), s.freqMin, s.freqMin + s.freqRange, s.interval);
        else
            ComplexParamMess(LookupMessage(k.fixedFreq), s.freqMin);
        if (s.ampRange > 0)
            ComplexParamMess(LookupMessage(k.randomAmp), s.ampMin, s.ampMin + s.ampRange, s.interval);
        else
            ComplexParamMess(LookupMessage(k.fixedAmp), s.ampMin);
    }
}
