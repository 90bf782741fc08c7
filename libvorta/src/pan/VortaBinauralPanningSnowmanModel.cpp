/*
 * Renders sources to two ears by a geometric model of two spheres, head and torso, with delays and
 * first-order filters in place of measured responses. A position update decides for each ear
 * whether the torso shadows the source, then sets either a path bent round the torso or a direct
 * path plus a torso reflection. Audio runs later through those delays and filters, and the voices
 * are summed into the two outputs. Lengths are set in centimetres, while the geometry works in
 * metres around the head centre. The ears must be placed anew after a change of head radius,
 * before the sources are updated.
 */
#include "pan/VortaBinauralPanningSnowmanModel.h"

#include "pan/VortaHeadShadow.h"
#include "pan/VortaNullPanning.h"
#include "utils/VortaSentDefaults.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace Vorta
{

namespace
{

constexpr double kSnowmanPi = std::numbers::pi;
constexpr double kDelayAngleAtConeBorder = 1.3526301702956054; // 77.5°
// The torso radius stays this fraction of the ear-to-torso-centre distance at most.
constexpr double kTorsoRadiusLimit = 0.999;

// acos of a quotient that rounding may push just past ±1.
double snowmanAcos(double x) noexcept { return std::acos(std::clamp(x, -1.0, 1.0)); }

zsp::Point3 snowmanUnitOrZero(zsp::Point3 const& p) noexcept
{
    double const l = p.Length();
    // A vector with practically no length gives zero instead of a division by nearly nothing. Dot
    // products with it are then 0, and their acos is 90°.
    return l > 1e-300 ? p / l : zsp::Point3{0.0, 0.0, 0.0};
}

zsp::Point3 snowmanSourceDirection(zsp::Point3 const& p) noexcept
{
    double const l = p.Length();
    // A source in the head centre has no direction and comes back as the zero vector, which keeps
    // the division by zero out.
    return l > 0.0 ? p / l : p;
}

void setSnowmanFilter(zsp::FadedFirstOrder& filter, HeadShadow::FirstOrderCoefficients const& c,
               zsp::Immediateness const& immediateness)
{
    filter.SetCoefficients(c.b0, c.b1, c.a1, immediateness);
}

} // namespace

BinauralPanningSnowmanModel::SnowmanProcessing::SnowmanProcessing()
{
    for (zsp::Delay* d : {&reflectionDelay, &directDelay})
    {
        d->SetInterpolationMode(zsp::Delay::InterpolationMode::Allpass);
        // Starting value for the glide between two delays; the panner's SetInterpolationTime
        // replaces it in both delays.
        d->SetInterpolationTime(Milliseconds(30.0));
    }
}

void BinauralPanningSnowmanModel::SnowmanProcessing::SetMaxBlockSize(unsigned int n)
{
    reflectionDelay.SetMaxBlockSize(n);
    directDelay.SetMaxBlockSize(n);
    reflectionFilter.SetMaxBlockSize(n);
    torsoShadowFilter.SetMaxBlockSize(n);
    headShadowFilter.SetMaxBlockSize(n);
    // Process works in these two buffers, so their size bounds the samples it may be given at
    // once; runEar reads its chunk length from here.
    directBuffer.Resize(n);
    reflectionBuffer.Resize(n);
    std::fill(directBuffer.begin(), directBuffer.end(), 0.0f);
    std::fill(reflectionBuffer.begin(), reflectionBuffer.end(), 0.0f);
}

void BinauralPanningSnowmanModel::SnowmanProcessing::ApplyModel(zsp::Point3 const& source, zsp::Point3 const& ear,
                                                                bool shadowed, double b, zsp::Point3 const& torso,
                                                                double a, double fs,
                                                                zsp::Immediateness const& immediateness)
{
    // Kept for Process, which leaves the reflection out of the sum while the ear is in the torso's
    // shadow.
    isShadowed = shadowed;
    if (shadowed)
    {
        double headAngle = 0.0;
        double torsoAngle = 0.0;
        double delayAngle = 0.0;
        computeTorsoShadowSubModel(source, ear, b, torso, a, headAngle, torsoAngle, delayAngle);
        setSnowmanFilter(torsoShadowFilter, HeadShadow::ShadowFilter(b, torsoAngle, fs), immediateness);
        setSnowmanFilter(headShadowFilter, HeadShadow::ShadowFilter(a, headAngle, fs), immediateness);
        // In the shadow the sound travels round the torso, so the delay is taken on the torso's
        // radius b and not on the head's radius a.
        directDelay.SetDelay(Milliseconds(HeadShadow::WoodworthDelay(b, delayAngle)), immediateness);
        // The reflection's filter and delay keep their last settings. Process still feeds them but
        // does not add their output while the ear is shadowed.
        return;
    }
    double headAngle = 0.0;
    double reflectionAngle = 0.0;
    double pathDelay = 0.0;
    computeTorsoReflectionSubModel(source, ear, b, torso, a, headAngle, reflectionAngle, pathDelay);
    setSnowmanFilter(headShadowFilter, HeadShadow::ShadowFilter(a, headAngle, fs), immediateness);
    // The direct path does not pass the torso here, so this filter goes back to default
    // coefficients. Without the line it would keep the shadow of an earlier position.
    setSnowmanFilter(torsoShadowFilter, HeadShadow::FirstOrderCoefficients{}, immediateness);
    directDelay.SetDelay(Milliseconds(HeadShadow::WoodworthDelay(a, headAngle)), immediateness);
    setSnowmanFilter(reflectionFilter, HeadShadow::ShadowFilter(b, reflectionAngle, fs), immediateness);
    double const reflection = HeadShadow::WoodworthDelay(b, reflectionAngle) + pathDelay;
    // A delay that is not finite must not reach the delay line, so it is replaced by 0.
    reflectionDelay.SetDelay(Milliseconds(std::isfinite(reflection) ? reflection : 0.0), immediateness);
}

// Delay, torso filter and head filter run in series into dst. src is read again for the reflection
// after dst has been written, so the two must not overlap, and n must not exceed the size of the
// inner buffers.
void BinauralPanningSnowmanModel::SnowmanProcessing::Process(float* dst, float const* src, unsigned long n)
{
    directDelay.Process(directBuffer.Data(), src, n);
    torsoShadowFilter.Process(directBuffer.Data(), directBuffer.Data(), n);
    headShadowFilter.Process(dst, directBuffer.Data(), n);

    auto const g = static_cast<float>(reflectionCoefficient);
    for (unsigned long i = 0; i < n; ++i)
        reflectionBuffer[i] = src[i] * g;
    // The reflection path runs even while the ear is shadowed, so its delay line holds recent
    // input when the source comes out of the shadow.
    reflectionDelay.Process(reflectionBuffer.Data(), reflectionBuffer.Data(), n);
    reflectionFilter.Process(reflectionBuffer.Data(), reflectionBuffer.Data(), n);
    if (isShadowed)
        return;
    // The weights 1 and g of direct sound and reflection are scaled to add up to 1: with g = 0.25
    // the factor is 0.8, with g = 1 it is 0.5.
    auto const scale = static_cast<float>(1.0 / (1.0 + reflectionCoefficient));
    for (unsigned long i = 0; i < n; ++i)
        dst[i] = (dst[i] + reflectionBuffer[i]) * scale;
}

BinauralPanningSnowmanModel::BinauralPanningSnowmanModel(unsigned int numInputs)
    : BinauralPanning(numInputs, Type::SnowmanModel)
{
    voices.reserve(numInputs);
    for (unsigned int i = 0; i < numInputs; ++i)
        voices.push_back(std::make_unique<DelayAndFilterVoice>());
    // While the base constructor runs, calls cannot reach this class's overrides, and the voices
    // did not exist yet. They get rate and block size here.
    setSamplerate(GetSamplerate());
    setMaxBlockSize(GetMaxBlockSize());
    for (auto& v : voices)
    {
        v->left.reflectionCoefficient = torsoReflectionCoefficient;
        v->right.reflectionCoefficient = torsoReflectionCoefficient;
    }
    // Named explicitly, because the override would already force an update; here the ears are
    // placed first and the updates follow.
    BinauralPanning::SetListenerHeadRadius(GetListenerHeadRadius());
    placeEars();
    forceUpdate(zsp::Immediateness::Ramped);
    // The last update is immediate, so the voices start at their target values and not in the
    // middle of a ramp.
    forceUpdate(zsp::Immediateness::Immediate);
}

BinauralPanningSnowmanModel::~BinauralPanningSnowmanModel() = default;

Pan* BinauralPanningSnowmanModel::Create(unsigned int numInputs, unsigned int numOutputs)
{
    // The model renders two ears. Any other number of outputs yields a NullPanning with the same
    // channel counts, so the caller gets an object to own in either case.
    if (numOutputs != 2)
        return new NullPanning(numInputs, numOutputs);
    return new BinauralPanningSnowmanModel(numInputs);
}

void BinauralPanningSnowmanModel::placeEars()
{
    // Centimetres to metres: a radius of 8.75 puts the ears at -0.0875 and 0.0875 on the x axis.
    // The sub-models divide u.Dot(ear) by the head radius, which is a cosine only while the ear
    // lies exactly that far from the centre.
    double const r = GetListenerHeadRadius() * 0.01;
    leftEarPosition = {-r, 0.0, 0.0};
    rightEarPosition = {r, 0.0, 0.0};
}

double BinauralPanningSnowmanModel::EffectiveTorsoRadius(double b, zsp::Point3 const& ear, zsp::Point3 const& torso)
{
    // Keeps the ear outside the torso sphere: at 0.2 m from its centre a radius of 0.25 m becomes
    // 0.1998. With b equal to that distance, theta0 / gamma in the reflection model would be 0 /
    // 0.
    return std::min(b, kTorsoRadiusLimit * (ear - torso).Length());
}

bool BinauralPanningSnowmanModel::IsShadowed(zsp::Point3 const& source, zsp::Point3 const& ear, double b,
                                             zsp::Point3 const& torso)
{
    double const length = source.Length();
    // The head centre has no direction to divide by; it is treated as shadowed.
    if (length == 0.0)
        return true;
    zsp::Point3 const u = source / length;
    zsp::Point3 const d = ear - torso;
    // The ear is shadowed when the source direction falls inside the cone that touches the torso;
    // the distance does not count. With the ear 0.2 m above the torso centre and b = 0.12 the
    // limit is -0.16: a source straight below gives -0.2 and is shadowed.
    return -std::sqrt(std::max(d.SquaredLength() - b * b, 0.0)) > u.Dot(d);
}

void BinauralPanningSnowmanModel::computeTorsoShadowSubModel(zsp::Point3 const& source, zsp::Point3 const& ear,
                                                             double b, zsp::Point3 const& torso, double a,
                                                             double& headAngle, double& torsoAngle, double& delayAngle)
{
    zsp::Point3 const u = snowmanSourceDirection(source);
    zsp::Point3 const d = ear - torso;
    double const l = d.Length();
    double const m = u.Dot(d);
    // The part of u across D; its direction alone matters (none when u lies along D).
    zsp::Point3 const across = snowmanUnitOrZero(u * (l * l) - d * m);
    double const k = b * b / (l * l);
    // q runs from the ear to a point where a line from the ear touches the torso. With l = 0.2 and
    // b = 0.12, k is 0.36 and the point lies 0.072 m along d and 0.096 m across it, which is 0.12
    // m from the torso centre.
    zsp::Point3 const q = d * k - across * (std::sqrt(k * (1.0 - k)) * l) - d;
    // The head filter takes the direction from the ear to that point of contact, not the direction
    // of the source.
    headAngle = snowmanAcos(snowmanUnitOrZero(q).Dot(ear) / a);
    torsoAngle = snowmanAcos(u.Dot(ear) / a);
    // phi1 is the angle from d at which the shadow begins, the same border as in IsShadowed; phi2
    // is the angle of the source.
    double const phi1 = snowmanAcos(b / l) + kSnowmanPi / 2.0;
    double const phi2 = snowmanAcos(m / l);
    // A straight line between two ends: 77.5° at the border (phi2 = phi1) and 180° right behind
    // the torso, so 128.75° halfway. The divisor equals asin(b / l), which is above 0 as long as
    // the torso has a radius.
    delayAngle = (kSnowmanPi * (phi2 - phi1) - kDelayAngleAtConeBorder * (phi2 - kSnowmanPi)) / (kSnowmanPi - phi1);
}

void BinauralPanningSnowmanModel::computeTorsoReflectionSubModel(zsp::Point3 const& source, zsp::Point3 const& ear,
                                                                 double b, zsp::Point3 const& torso, double a,
                                                                 double& headAngle, double& reflectionAngle,
                                                                 double& reflectionDelay)
{
    zsp::Point3 const u = snowmanSourceDirection(source);
    zsp::Point3 const d = ear - torso;
    double const l = d.Length();
    headAngle = snowmanAcos(u.Dot(ear) / a);
    double const m = u.Dot(d);
    double const beta = snowmanAcos(m / l);
    double const rho = l / b;
    double const gamma = snowmanAcos(1.0 / rho);
    // Height of the source over the plane across d: 90° along d, 0 in the plane, and -gamma where
    // the torso's shadow begins.
    double const delta = kSnowmanPi / 2.0 - beta;
    double const theta0 = (rho - 1.0) * (kSnowmanPi / 2.0) / (2.0 * rho - 1.0);
    double theta = theta0;
    // theta is the angle at the torso centre between d and the reflection point, in two straight
    // pieces that meet at theta0. With l = 0.2 and b = 0.1, gamma is 60° and theta0 is 30°: delta
    // = -60° gives 60°, 0 gives 30°, 45° gives 15° and 90° gives 0.
    if (delta >= -gamma && delta <= 0.0)
        theta = theta0 - delta * (1.0 - theta0 / gamma);
    else if (delta > 0.0 && delta <= kSnowmanPi / 2.0)
        theta = theta0 * (1.0 - 2.0 * delta / kSnowmanPi);
    // Distance from the ear to the reflection point by the law of cosines; the floor of 0 catches
    // rounding before the root.
    double const v = std::sqrt(std::max(b * b + l * l - 2.0 * b * l * std::cos(theta), 0.0));
    // Extra travel time of the reflection in milliseconds. For a source along d, theta is 0 and
    // the cosine 1, so the detour is twice v, down to the torso and back. At the shadow border the
    // cosine is -1 and the detour vanishes.
    reflectionDelay =
        (std::cos(2.0 * (std::atan(std::sin(theta) / (rho - std::cos(theta))) + theta)) + 1.0) * 1000.0 /
        HeadShadow::kSpeedOfSound * v;
    zsp::Point3 const across = snowmanUnitOrZero(u * (l * l) - d * m);
    // r runs from the ear to the reflection point: the point on the torso at angle theta from d,
    // seen from the torso centre, less d.
    zsp::Point3 const r = d * (b * std::cos(theta) / l) + across * (b * std::sin(theta)) - d;
    reflectionAngle = snowmanAcos(snowmanUnitOrZero(r).Dot(ear) / a);
}

void BinauralPanningSnowmanModel::updateSourcePosition(unsigned int index, zsp::Point3 const& p,
                                                       zsp::Immediateness const& immediateness)
{
    if (index >= voices.size() || !std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z))
        return; // a position that is not finite keeps the last rendering
    double const a = GetListenerHeadRadius() * 0.01;
    double const fs = GetSamplerate();
    DelayAndFilterVoice& voice = *voices[index];
    for (auto [ear, position] : {std::pair{&voice.left, leftEarPosition}, std::pair{&voice.right, rightEarPosition}})
    {
        // Torso radius and shadow are worked out per ear, so one ear can be shadowed while the
        // other hears a reflection.
        double const b = EffectiveTorsoRadius(torsoRadius * 0.01, position, torsoCenter);
        ear->ApplyModel(p, position, IsShadowed(p, position, b, torsoCenter), b, torsoCenter, a, fs, immediateness);
    }
}

void BinauralPanningSnowmanModel::SetListenerHeadRadius(double centimetres)
{
    BinauralPanning::SetListenerHeadRadius(centimetres);
    // The ears are placed from the radius the base class has stored, so this comes after its
    // setter and before the update that uses the positions.
    placeEars();
    forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningSnowmanModel::SetListenerTorsoRadius(double centimetres)
{
    // Not-a-number ends at the smallest radius of 1 cm, unlike in the reflection setter, which
    // then keeps its value.
    torsoRadius = std::isnan(centimetres) ? 1.0 : std::max(DefaultWhereSentAsFloat(centimetres, kDefaultTorsoRadius), 1.0);
    forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningSnowmanModel::SetListenerNeckHeight(double centimetres)
{
    neckHeight = std::isnan(centimetres) ? 1.0 : std::max(DefaultWhereSentAsFloat(centimetres, kDefaultNeckHeight), 1.0);
    forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningSnowmanModel::SetTorsoReflectionCoefficient(double coefficient)
{
    if (std::isnan(coefficient))
        return;
    // The range 0 to 1 keeps the mixing factor 1 / (1 + g) between 0.5 and 1. Both ears of every
    // voice hold a copy, since their Process reads its own.
    torsoReflectionCoefficient = std::clamp(DefaultWhereSentAsFloat(coefficient, kDefaultTorsoReflection), 0.0, 1.0);
    for (auto& v : voices)
    {
        v->left.reflectionCoefficient = torsoReflectionCoefficient;
        v->right.reflectionCoefficient = torsoReflectionCoefficient;
    }
    forceUpdate(zsp::Immediateness::Ramped);
}

void BinauralPanningSnowmanModel::SetFilterCrossFadeTime(Milliseconds const& time)
{
    if (std::isnan(time.count()))
        return;
    // A negative time becomes 0. Not-a-number has been turned away above, so the time handed on is
    // a real number.
    Milliseconds const t(std::max(time.count(), 0.0));
    for (auto& v : voices)
        for (SnowmanProcessing* ear : {&v->left, &v->right})
            for (zsp::FadedFirstOrder* f : {&ear->reflectionFilter, &ear->torsoShadowFilter, &ear->headShadowFilter})
                f->SetCrossFadeTime(t);
}

BinauralPanning::Milliseconds BinauralPanningSnowmanModel::GetFilterCrossFadeTime() const
{
    // One filter can answer for the rest, as the setter gives them the same time. With no inputs
    // there is no voice to ask, and the base class answers.
    return voices.empty() ? Pan::GetFilterCrossFadeTime() : voices.front()->left.reflectionFilter.GetCrossFadeTime();
}

// Accepted without effect: the filters here are given a fade time but no fade type.
void BinauralPanningSnowmanModel::SetCrossFadeType(zsp::Crossfade::Type const& /*type*/) {}

void BinauralPanningSnowmanModel::SetInterpolationTime(Milliseconds const& time)
{
    if (std::isnan(time.count()))
        return;
    Milliseconds const t(std::max(time.count(), 0.0));
    for (auto& v : voices)
        for (SnowmanProcessing* ear : {&v->left, &v->right})
        {
            ear->reflectionDelay.SetInterpolationTime(t);
            ear->directDelay.SetInterpolationTime(t);
        }
}

BinauralPanning::Milliseconds BinauralPanningSnowmanModel::GetInterpolationTime() const
{
    return voices.empty() ? Pan::GetInterpolationTime() : voices.front()->left.reflectionDelay.GetInterpolationTime();
}

void BinauralPanningSnowmanModel::setSamplerate(double rate)
{
    // The coefficients depend on the rate; they follow at the next position update.
    for (auto& v : voices)
        for (SnowmanProcessing* ear : {&v->left, &v->right})
        {
            ear->reflectionDelay.SetSamplerate(rate);
            ear->directDelay.SetSamplerate(rate);
            for (zsp::FadedFirstOrder* f : {&ear->reflectionFilter, &ear->torsoShadowFilter, &ear->headShadowFilter})
                f->SetSamplerate(rate);
        }
}

void BinauralPanningSnowmanModel::setMaxBlockSize(unsigned int maxBlockSize)
{
    // At least one sample, even for a block size of 0: runEar advances by this size, and a chunk
    // of 0 would keep its loop from ending.
    unsigned int const n = std::max(maxBlockSize, 1u);
    leftBuffer.Resize(n);
    rightBuffer.Resize(n);
    for (auto& v : voices)
    {
        v->left.SetMaxBlockSize(n);
        v->right.SetMaxBlockSize(n);
    }
}

void BinauralPanningSnowmanModel::clearState()
{
    for (auto& v : voices)
        for (SnowmanProcessing* ear : {&v->left, &v->right})
        {
            // Old sound lives in the delays and filters. The two work buffers need no clearing,
            // because Process overwrites them before it reads them.
            ear->reflectionDelay.Clear();
            ear->directDelay.Clear();
            for (zsp::FadedFirstOrder* f : {&ear->reflectionFilter, &ear->torsoShadowFilter, &ear->headShadowFilter})
                f->Clear();
        }
}

bool BinauralPanningSnowmanModel::isHeard(unsigned int source) const
{
    return isInletActive(source) && !IsSourceMuted(source);
}

void BinauralPanningSnowmanModel::runEar(SnowmanProcessing& ear, zsp::Vector<float>& scratch, float* out,
                                         float const* in, unsigned long n, bool adding)
{
    // Longer blocks are cut to what the buffers hold: 150 samples with buffers of 64 run as 64, 64
    // and 22.
    unsigned long const chunk = std::min(ear.directBuffer.Size(), scratch.Size());
    for (unsigned long done = 0; done < n; done += chunk)
    {
        unsigned long const count = std::min(chunk, n - done);
        if (!adding)
        {
            ear.Process(out + done, in + done, count);
            continue;
        }
        // The ear's Process overwrites its target, so when adding it renders into the scratch
        // buffer first and the result is summed from there.
        ear.Process(scratch.Data(), in + done, count);
        for (unsigned long i = 0; i < count; ++i)
            out[done + i] += scratch[i];
    }
}

void BinauralPanningSnowmanModel::Process(zsp::AudioBufferBase<float>& outputs,
                                          zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    float* const left = outputs.GetChannel(0);
    float* const right = outputs.GetChannel(1);
    // A single voice writes straight into the outputs and needs neither clearing nor scratch. If
    // it is not heard, the outputs still have to be filled with silence.
    if (voices.size() == 1)
    {
        if (!isHeard(0))
        {
            std::fill_n(left, n, 0.0f);
            std::fill_n(right, n, 0.0f);
            return;
        }
        runEar(voices[0]->left, leftBuffer, left, inputs.GetChannel(0), n, false);
        runEar(voices[0]->right, rightBuffer, right, inputs.GetChannel(0), n, false);
        return;
    }
    // ProcessAdding adds to what it finds, so the outputs are cleared first. This happens before
    // the inputs are read, so they must not share memory.
    std::fill_n(left, n, 0.0f);
    std::fill_n(right, n, 0.0f);
    ProcessAdding(outputs, inputs);
}

void BinauralPanningSnowmanModel::ProcessAdding(zsp::AudioBufferBase<float>& outputs,
                                                zsp::AudioBufferBase<float> const& inputs)
{
    unsigned long const n = outputs.GetNumSamples();
    for (unsigned int s = 0; s < voices.size(); ++s)
    {
        if (!isHeard(s))
            continue;
        // The voices run one after another and can therefore share the same two scratch buffers. A
        // voice that is skipped does not advance its delays and filters.
        runEar(voices[s]->left, leftBuffer, outputs.GetChannel(0), inputs.GetChannel(s), n, true);
        runEar(voices[s]->right, rightBuffer, outputs.GetChannel(1), inputs.GetChannel(s), n, true);
    }
}

} // namespace Vorta
