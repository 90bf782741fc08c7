/*
 * Turns a distance and a roll-off frequency into the settings of one shelving filter and runs a
 * mono signal through it. In the second-order class, SetFrequency and SetDistance both end in
 * Update, which recomputes the shelf parameters; the outer class forwards to an inner second-order
 * filter.
 */
#include "reverb/VortaAirAbsorption.h"

#include <algorithm>
#include <cmath>

#include "geometry/ZorvoDspGeometry.h"

namespace legacy {
namespace Vorta {

namespace {
constexpr float kAirDistanceLimit = 100.0f;
const float kSqrtTen = std::sqrt(10.0f);
const float kSqrtThousand = std::sqrt(1000.0f);
}  // namespace

AirAbsorptionSecondOrder::AirAbsorptionSecondOrder()
    : zorvodsp::SignalProcessing(1, 1), parameters_{0.0f, 0.0f, 0.0f, 0.0f, 10000.0f / kSqrtThousand, 10000.0f} {
    Prepare(44100.0f, 512, true);
}

AirAbsorptionSecondOrder::~AirAbsorptionSecondOrder() = default;

void AirAbsorptionSecondOrder::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (connectionStatus_.inputsConnected[0] > 0 && connectionStatus_.outputsConnected[0] > 0) {
        shelf_.ProcessMono(outputs[0], inputs[0], n);
    } else {
        std::fill(outputs[0], outputs[0] + n, 0.0f);
    }
}

void AirAbsorptionSecondOrder::SetSamplerate(float samplerate) {
    zorvodsp::SignalProcessing::SetSamplerate(samplerate);
    shelf_.SetSamplerate(samplerate);
    // Comes after the base call because the clamp in SetFrequency reads samplerate_. The clamped
    // value replaces the stored one: 12000 Hz becomes about 6973 Hz at a rate of 22050 and stays
    // there when the rate goes back up.
    SetFrequency(parameters_[5]);
}

void AirAbsorptionSecondOrder::Reset() { shelf_.Reset(); }

void AirAbsorptionSecondOrder::SetFrequency(float hertz) {
    const float f = zorvodsp::Clip(hertz, 0.0f, samplerate_ / kSqrtTen);
    parameters_[5] = f;
    parameters_[4] = f / kSqrtThousand;
    Update();
}

void AirAbsorptionSecondOrder::SetDistance(float metres) {
    distance_ = metres;
    Update();
}

void AirAbsorptionSecondOrder::Update() {
    // distance_ keeps the raw value, so GetDistance can return more than the distance used here.
    const float d = zorvodsp::Clip(distance_, 0.0f, kAirDistanceLimit);
    const float fk = parameters_[5] * 0.001f;
    // For 50 m and a 10 kHz roll-off, fk is 10 and g is 5000 * -0.00002 * 100 = -10 dB; the mid
    // band gets -0.01 dB.
    const float g = (100.0f * d) * -0.00002f * fk * fk;
    parameters_[0] = 0.0f;
    parameters_[1] = 0.0f;
    parameters_[2] = g * 0.001f;
    parameters_[3] = g;
    shelf_.SetParameters(parameters_[0], parameters_[1], parameters_[2], parameters_[3], parameters_[4], parameters_[5]);
}

AirAbsorption::AirAbsorption(int order) : zorvodsp::SignalProcessing(1, 1), order_(order) {
    Prepare(44100.0f, 512, true);
}

AirAbsorption::~AirAbsorption() = default;

void AirAbsorption::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (connectionStatus_.inputsConnected[0] > 0 && connectionStatus_.outputsConnected[0] > 0) {
        filter_.ProcessMono(outputs[0], inputs[0], n);
    } else {
        std::fill(outputs[0], outputs[0] + n, 0.0f);
    }
}

void AirAbsorption::SetSamplerate(float samplerate) {
    zorvodsp::SignalProcessing::SetSamplerate(samplerate);
    filter_.SetSamplerate(samplerate);
}

void AirAbsorption::Reset() { filter_.Reset(); }

// The sign is dropped first, since Update would clamp a negative distance to 0 and apply no loss.
void AirAbsorption::SetDistance(float metres) { filter_.SetDistance(std::fabs(metres)); }

}  // namespace Vorta
}  // namespace legacy
