/*
 * Turns head radius, angle and sample rate into one ear's shadow filter coefficients, and radius
 * and angle into a path delay, without keeping any state.
 */
#include "pan/VortaHeadShadow.h"

#include <cmath>
#include <numbers>

namespace Vorta::HeadShadow
{

double ShadowK(double radius, double samplerate) noexcept { return kSpeedOfSound / (radius * samplerate); }

double ShadowAlpha(double angle) noexcept
{
    return 1.05 + 0.95 * std::cos(angle / kShadowAngle * std::numbers::pi);
}

FirstOrderCoefficients ShadowFilter(double radius, double angle, double samplerate) noexcept
{
    double const k = ShadowK(radius, samplerate);
    double const alpha = ShadowAlpha(std::isnan(angle) ? 0.0 : angle);
    // The gain is 1 at 0 Hz whatever the angle, and alpha at half the sample rate.
    return {(k + alpha) / (k + 1.0), (k - alpha) / (k + 1.0), (k - 1.0) / (k + 1.0)};
}

double WoodworthDelay(double radius, double angle) noexcept
{
    double const a = std::fabs(angle);
    double const scale = radius * 1000.0 / kSpeedOfSound;
    if (std::isnan(a) || a >= std::numbers::pi)
        return 0.0;
    // Both formulas give scale at π/2, so the delay is continuous there.
    if (a < std::numbers::pi / 2.0)
        return scale * (1.0 - std::cos(angle));
    return scale * (a - std::numbers::pi / 2.0 + 1.0);
}

} // namespace Vorta::HeadShadow
