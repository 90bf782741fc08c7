// The analytic head models' building blocks: the first-order head-shadow filter of a rigid
// sphere, digitised by the bilinear transform, and the Woodworth-like path delay around a
// sphere. Radii in metres, angles in radians, delays in milliseconds; the speed of sound is
// 343.2 m/s. Pure functions, callable from any thread.
#pragma once

namespace Vorta::HeadShadow
{

inline constexpr double kSpeedOfSound = 343.2;                // m/s
inline constexpr double kShadowAngle = 2.6179938779914944;   // 5π/6: α is 0.1 at 150° from the ear

// H(z) = (b0 + b1 z⁻¹) / (1 + a1 z⁻¹).
struct FirstOrderCoefficients
{
    double b0 = 1.0;
    double b1 = 0.0;
    double a1 = 0.0;
};

// K = c / (radius · fs).
double ShadowK(double radius, double samplerate) noexcept;

// α = 1.05 + 0.95 cos(θ / θ₀ · π): 2 on the ear's axis (a 6 dB treble boost), ≈ 0.281 opposite.
double ShadowAlpha(double angle) noexcept;

// The bilinear transform of H(s) = (α s + 2ω₀) / (s + 2ω₀), ω₀ = c / radius. An angle that is
// not a number is taken as the ear's axis, so the coefficients stay finite.
FirstOrderCoefficients ShadowFilter(double radius, double angle, double samplerate) noexcept;

// ρ(1 − cos θ) below π/2, ρ(|θ| − π/2 + 1) up to π, 0 from π on or for NaN; as a delay in ms.
double WoodworthDelay(double radius, double angle) noexcept;

} // namespace Vorta::HeadShadow
