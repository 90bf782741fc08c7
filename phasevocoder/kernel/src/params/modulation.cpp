#include "params/modulation.h"

#include "tmx/messages.h"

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
    if (interval > 0)
        while (countdown <= 0) countdown += interval;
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
