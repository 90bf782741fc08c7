#pragma once
// Sinusoidal modulation, in cents, of the transposition and of the envelope transposition, with
// optional random redraws of rate and depth at a fixed interval (options "-trmdlp" and "-trmdle").

#include <cmath>

#include "zorevi.h"

// One modulation description as the option parser stores it.
struct ModulationParams {
    double freqMin = 0;   // Hz
    double freqMax = 0;
    double ampMin = 0;    // cents
    double ampMax = 0;
    double interval = 0.2;  // seconds between random redraws
};

class ModulationState {
public:
    using Uniform = zorevi::random::uniform_01<zorevi::random::rand48, double>;

    struct State {
        double freqMin = 0;
        double freqRange = 0;
        double ampMin = 0;
        double ampRange = 0;
        double interval = 0;
        double omega = 0;    // rad/s; 0: no modulation
        double amp = 0;      // cents
        double phase = 0;    // radians, within (-2 pi, 2 pi)
        double factor = 1;   // the last factor applied
        double countdown = 1;  // seconds until the next redraw

        State() = default;
        explicit State(const ModulationParams& p);
        // Draws a new rate and depth (each only when its range is positive) and moves the next
        // draw on by whole intervals until it lies ahead.
        void generate(Uniform& uniform);
        // Moves the state on by s seconds of output; returns its modulation in cents (0 when
        // it has no rate). The phase stays within [-pi, pi].
        double advance(double s);
        // Back to the start: phase 0, factor 1, the first draw due at once when it redraws.
        void restart();
    };

    ModulationState(const ModulationParams& pitchParams, const ModulationParams& envParams);

    // Multiplies the factor vectors at the given sample positions (rate = meanDilation /
    // sampleRate seconds per sample). A repeated position copies the previous entry's factors.
    template <class Times, class Factors>
    void adjustTransp(const Times& times, double sampleRate, double meanDilation, Factors& pitchFactors,
                      Factors& envFactors);
    // Two-point form over one step from t0 to t1 (s of input) at dilation dil: a0, e0 (the
    // step's first transposition and envelope factors) take the current factors, a1, e1 the
    // factors after the step's output duration |t1 - t0| * dil.
    void adjustTransp(double t0, double t1, double dil, double& a0, double& a1, double& e0, double& e1);
    // Draws new rates and depths for the states whose redraw is due.
    void drawDue();
    // The largest pitch factor the modulation can reach now.
    double pitchBound() const { return std::fmax(std::exp2(pitch.amp / 1200.0), pitch.factor); }
    void print() const;

    Uniform uniform;
    State pitch;
    State envelope;
};

template <class Times, class Factors>
void ModulationState::adjustTransp(const Times& t, double sampleRate, double meanDilation, Factors& P, Factors& E) {
    const int n = static_cast<int>(t.size());
    if (n == 0) return;
    const double rate = meanDilation / sampleRate;
    P[0] *= pitch.factor;
    E[0] *= envelope.factor;
    double m = 0;
    double phiP = pitch.phase;
    double phiE = envelope.phase;
    double d = 0;
    for (int i = 0; i + 1 < n; ++i) {
        if (t[i + 1] == t[i]) {
            P[i + 1] = P[i];
            E[i + 1] = E[i];
            continue;
        }
        d = std::fabs(static_cast<double>(t[i + 1]) - static_cast<double>(t[0])) * rate;
        if (pitch.omega != 0) {
            phiP = pitch.omega * d + pitch.phase;
            m = pitch.amp * std::sin(phiP);
            pitch.factor = std::pow(2.0, m / 1200.0);
            P[i + 1] *= pitch.factor;
        }
        if (envelope.omega != 0) phiE = envelope.omega * d + envelope.phase;
        envelope.factor = std::pow(2.0, (m - envelope.amp * std::sin(phiE)) / 1200.0);
        E[i + 1] *= envelope.factor;
    }
    const double turn = 2.0 * M_PI;
    for (auto [state, phi] : {std::pair<State*, double>{&pitch, phiP}, std::pair<State*, double>{&envelope, phiE}}) {
        if (state->omega == 0) continue;
        state->phase = phi - turn * std::trunc(phi / turn);
        if (state->interval > 0) state->countdown -= d;
    }
}
