/*
 * Computes what each ear hears from the geometry of a spherical head, or of a head above a
 * spherical torso, instead of from measured responses. Position and size changes lead to
 * UpdateSource, which turns angles at the ears into delays and first-order shadow filters; the
 * audio calls then only run those delays and filters. The torso model treats each ear on its own:
 * either the torso hides the source and sound bends round it, or the direct sound is joined by a
 * reflection from the torso. The ears lie on the x axis at plus and minus the head radius, with
 * the head centre at the origin. The path functions rely on that, because they divide by the head
 * radius to get cosines.
 */
#include "pan/VortaBinauralHeadModels.h"

#include <algorithm>
#include <cmath>

#include "filters/ZorvoDspFadedFilters.h"
#include "geometry/ZorvoDspGeometry.h"
#include "math/ZorvoDspVectorImplementation.h"
#include "pan/VortaVectorBasedPanning.h"

namespace legacy {
namespace Vorta {

using zorvodsp::Point3;

namespace {

constexpr double kHeadPi = 3.141592653589793;
constexpr double kHeadHalfPi = kHeadPi / 2.0;
constexpr double kHeadSpeedOfSound = 343.2;  // m/s

// The geometry is worked out in double precision and narrowed to float only when a result is
// handed back.
struct HeadVec {
    double x, y, z;
};
HeadVec HeadV(const Point3& p) { return {p.x, p.y, p.z}; }
HeadVec operator+(HeadVec a, HeadVec b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
HeadVec operator-(HeadVec a, HeadVec b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
HeadVec operator*(HeadVec a, double s) { return {a.x * s, a.y * s, a.z * s}; }
double HeadDot(HeadVec a, HeadVec b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
double HeadNorm(HeadVec a) { return std::sqrt(HeadDot(a, a)); }
// The direction of a point; the origin stays the origin.
HeadVec HeadUnit(HeadVec a) {
    const double n = HeadNorm(a);
    return n > 0.0 ? a * (1.0 / n) : a;
}
// acos of a cosine that rounding may push just outside [-1, 1].
double HeadAcos(double c) { return std::acos(std::clamp(c, -1.0, 1.0)); }
// Angles and delays of a position that is not finite (or of a degenerate geometry) count as 0.
float HeadFinite(double value) { return std::isfinite(value) ? static_cast<float>(value) : 0.0f; }

// Keeps divisions by a radius finite: 0, negative values and NaN, which fails the comparison,
// become 0.01.
float HeadRadiusAtLeastOneCentimetre(float radius) { return radius > 0.01f ? radius : 0.01f; }

// Goes from an angle in radians to filter coefficients in one step. If keep is given, it must have
// room for four floats and receives a copy.
void HeadSetShadow(FadedIIRFilter& filter, double theta, double w, bool immediate, float* keep = nullptr) {
    float c[4];
    HeadShadowCoefficients(HeadShadowAlpha(theta), w, c);
    filter.SetCoefficients(c, immediate);
    if (keep != nullptr) std::copy(c, c + 4, keep);
}

}  // namespace

// Gives the filter's gain at the top of the spectrum for the angle between ear and source. It is 2
// at 0 degrees, 1.05 at 75 and lowest, 0.1, at 150; at 180 degrees it rises again to about 0.28,
// the bright spot behind a sphere.
double HeadShadowAlpha(double theta) {
    const double theta0 = 150.0 * kHeadPi / 180.0;
    return static_cast<double>(1.05f) + static_cast<double>(0.95f) * std::cos(theta / theta0 * kHeadPi);
}

// Order: two feed-forward coefficients, then 1 and the feedback coefficient. The gain is 1 at zero
// frequency, 2w / 2w, and alpha at half the sample rate, so alpha 2 boosts the highs by 6 dB and
// 0.1 cuts them by 20 dB. w is the corner rate divided by the sample rate and must be positive:
// that puts the pole, (1 - w) / (1 + w), inside the unit circle.
void HeadShadowCoefficients(double alpha, double w, float* c) {
    c[0] = static_cast<float>((w + alpha) / (w + 1.0));
    c[1] = static_cast<float>((w - alpha) / (w + 1.0));
    c[2] = 1.0f;
    c[3] = static_cast<float>((w - 1.0) / (w + 1.0));
}

float HeadDiffractionDelay(float angle, float radius) {
    const double a = std::fabs(static_cast<double>(angle));
    // Up to 90 degrees the path is straight; beyond that it follows the surface, so it grows with
    // the arc. Both formulas give one radius of path at 90 degrees and meet without a step; at 120
    // degrees the path is about 1.52 radii.
    if (a < kHeadHalfPi) return static_cast<float>(radius * kBinauralMsPerMetre * (1.0 - std::cos(angle)));
    if (a < kHeadPi) return static_cast<float>(radius * kBinauralMsPerMetre * (a - kHeadHalfPi + 1.0));
    return 0.0f;
}

// Tells whether the torso sphere blocks the line from ear e towards source s. Only the direction
// of s counts, not its distance.
bool ShadowOfSphere(const Point3& s, const Point3& e, float rt, const Point3& tc) {
    const HeadVec S = HeadV(s);
    // A source at the origin has no direction and counts as shadowed.
    if (HeadNorm(S) == 0.0) return true;
    const HeadVec u = HeadUnit(S);
    const HeadVec v = HeadV(e) - HeadV(tc);
    // The root is the length of the tangent from the ear to the sphere. With radius 3 and the
    // centre 5 away it is 4, so directions more than about 143 degrees from v are hidden. An ear
    // inside the sphere makes the root NaN, the comparison fails and the ear counts as not
    // shadowed.
    return HeadDot(v, u) < -std::sqrt(HeadDot(v, v) - double(rt) * rt);
}

// For an ear that sees the source: thetaD is the angle between ear and source, thetaR the angle
// between ear and the reflection point on the torso, and extraDelay the time in milliseconds by
// which the reflection trails the direct sound.
void SnowmanTorsoPath(const Point3& s, const Point3& e, float rt, const Point3& tc, float rh, float& thetaD,
                      float& thetaR, float& extraDelay) {
    const HeadVec u = HeadUnit(HeadV(s));
    const HeadVec E = HeadV(e);
    const HeadVec v = E - HeadV(tc);
    const double m = HeadNorm(v);
    // The ear vector is rh long, so dividing the dot product by rh yields a cosine.
    thetaD = HeadFinite(HeadAcos(HeadDot(E, u) / rh));
    const double wv = HeadDot(v, u);
    // The source's elevation seen along the line from torso centre to ear: 90 degrees when the
    // source lies on the extension of that line, 0 when it is at right angles to it.
    const double beta = kHeadHalfPi - HeadAcos(wv / m);
    const double B = m / rt;
    // At an elevation of -betaT the source is about to vanish behind the torso, the same limit
    // that ShadowOfSphere tests.
    const double betaT = HeadAcos(1.0 / B);
    // The angle at the torso centre between ear and reflection point, for elevation 0. It is an
    // approximation that avoids solving for the point.
    const double d0 = (B - 1.0) * kHeadHalfPi / (2.0 * B - 1.0);
    double d = d0;
    // Interpolates d over the elevation. With B = 2, d0 is 30 and betaT 60 degrees: elevation -60
    // gives d = 60, the grazing point, 0 gives 30, 45 gives 15 and 90 gives 0, the point right
    // below the ear.
    if (-betaT <= beta && beta <= 0.0)
        d = d0 - beta * (1.0 - d0 / betaT);
    else if (0.0 < beta && beta <= kHeadHalfPi)
        d = d0 * (1.0 - beta / kHeadHalfPi);
    // Distance from ear to reflection point by the law of cosines; rounding could push the square
    // just below zero.
    const double path = std::sqrt(std::max(double(rt) * rt + m * m - 2.0 * m * rt * std::cos(d), 0.0));
    // d plus the arctangent is the angle of incidence. When grazing it is 90 degrees, the bracket
    // is 0 and the reflection arrives with the direct sound; for a source above the ear it is 0
    // and the extra way is twice the path.
    extraDelay = HeadFinite(path * kBinauralMsPerMetre *
                            (1.0 + std::cos(2.0 * (d + std::atan(std::sin(d) / (B - std::cos(d)))))));
    // The part of u at right angles to v, scaled by m squared. A source exactly on the line
    // through torso centre and ear makes it zero; the division by its length then gives NaN, which
    // HeadFinite turns into a thetaR of 0.
    const HeadVec p = u * (m * m) - v * wv;
    const HeadVec point = HeadV(tc) + v * (rt * std::cos(d) / m) + p * (rt * std::sin(d) / HeadNorm(p));
    const HeadVec q = HeadUnit(point - E);
    thetaR = HeadFinite(HeadAcos(HeadDot(q, E) / rh));
}

// For an ear that the torso hides from the source: thetaT is the angle between ear and the point
// where the sound leaves the torso, thetaD the angle between ear and source, and phi the angle
// that stands for the way round the torso.
void SnowmanShadowPath(const Point3& s, const Point3& e, float rt, const Point3& tc, float rh, float& thetaT,
                       float& thetaD, float& phi) {
    const HeadVec E = HeadV(e);
    const HeadVec v = E - HeadV(tc);
    const double t = HeadNorm(v);
    const double k = double(rt) * rt / (t * t);
    const HeadVec u = HeadUnit(HeadV(s));
    const double b = HeadDot(v, u);
    const HeadVec p = u * (t * t) - v * b;
    // A point where a line from the ear just touches the torso. With rt = 3 and t = 5, k is 0.36:
    // the point lies 1.8 along v and 2.4 to the side, which is 3 from the centre and thus on the
    // surface.
    const HeadVec grazing = HeadV(tc) + v * k - p * (t * std::sqrt(std::max(k * (1.0 - k), 0.0)) / HeadNorm(p));
    const HeadVec q = HeadUnit(grazing - E);
    thetaT = HeadFinite(HeadAcos(HeadDot(q, E) / rh));
    thetaD = HeadFinite(HeadAcos(HeadDot(u, E) / rh));
    // theta1 is the angle between v and the source direction at the edge of the shadow, theta2 the
    // actual one.
    const double theta1 = HeadAcos(rt / t) + kHeadHalfPi;
    const double theta2 = HeadAcos(b / t);
    const double m0 = 77.5 * kHeadPi / 180.0;
    // Runs linearly from 77.5 degrees at the shadow's edge, where theta2 equals theta1, to 180
    // degrees when the source is straight behind the torso.
    phi = HeadFinite(((theta2 - theta1) * kHeadPi - (theta2 - kHeadPi) * m0) / (kHeadPi - theta1));
}

// ---------------------------------------------------------------------------------------------
// Spherical head

BinauralPanningSphericalHeadModel::BinauralPanningSphericalHeadModel(int numSources, int numSpeakers)
    : BinauralPanning(numSources, numSpeakers) {
    leftEar_ = Point3::Cartesian(-headRadius_, 0.0f, 0.0f);
    rightEar_ = Point3::Cartesian(headRadius_, 0.0f, 0.0f);
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        auto voice = std::make_unique<Voice>();
        for (DelayAndFilter* ear : {&voice->left, &voice->right}) {
            ear->delay.SetRampTime(30.0f);
            ear->delay.Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
            ear->filter.Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
            zorvodsp::ResizeOrThrow(ear->work, static_cast<size_t>(blockSize_));
        }
        voices_.push_back(std::move(voice));
    }
    if (itd_.model != 3) {
        itd_.model = 3;
        UpdateAllSources(false);
    }
    // Also sets corner_, which UpdateSource needs. It comes after the loop because UpdateSource
    // ignores a source that has no voice yet.
    SetListenerHeadRadius(0.0875f);
    UpdateAllSources(true);
}

BinauralPanningSphericalHeadModel::~BinauralPanningSphericalHeadModel() = default;

void BinauralPanningSphericalHeadModel::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    // Reads the member and not the argument, so the base class call has to come first.
    samplePeriod_ = 1.0f / samplerate_;
    for (auto& v : voices_) {
        for (DelayAndFilter* ear : {&v->left, &v->right}) {
            ear->delay.SetSamplerate(samplerate);
            ear->filter.SetSamplerate(samplerate);
        }
    }
}

void BinauralPanningSphericalHeadModel::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    for (auto& v : voices_) {
        for (DelayAndFilter* ear : {&v->left, &v->right}) {
            ear->delay.SetBlockSize(blockSize);
            ear->filter.SetBlockSize(blockSize);
            // render puts n delayed samples here, so n must not exceed the block size.
            ear->work.assign(static_cast<size_t>(std::max(blockSize, 1)), 0.0f);
        }
    }
}

void BinauralPanningSphericalHeadModel::Reset() {
    for (auto& v : voices_) {
        for (DelayAndFilter* ear : {&v->left, &v->right}) {
            ear->delay.Reset();
            ear->filter.Reset();
        }
    }
}

// Concerns the delays only; how a filter change fades is set by SetCrossfadeTime and
// SetCrossfadeShape.
void BinauralPanningSphericalHeadModel::SetRampTime(float milliseconds) {
    for (auto& v : voices_) {
        v->left.delay.SetRampTime(milliseconds);
        v->right.delay.SetRampTime(milliseconds);
    }
}

// Corner rate and ear positions depend on the radius and must be in place before the sources are
// refreshed. A radius of 0.0875 m gives a corner rate of about 3922 per second.
void BinauralPanningSphericalHeadModel::SetListenerHeadRadius(float radius) {
    const float r = HeadRadiusAtLeastOneCentimetre(radius);
    headRadius_ = r;
    corner_ = static_cast<float>(kHeadSpeedOfSound / r);
    leftEar_ = Point3::Cartesian(-r, 0.0f, 0.0f);
    rightEar_ = Point3::Cartesian(r, 0.0f, 0.0f);
    RefreshAllSources();
}

void BinauralPanningSphericalHeadModel::SetCrossfadeTime(float milliseconds) {
    for (auto& v : voices_) {
        v->left.filter.fadeTimeMs = milliseconds;
        v->right.filter.fadeTimeMs = milliseconds;
    }
}

void BinauralPanningSphericalHeadModel::SetCrossfadeShape(const std::string& name) {
    const int shape = zorvodsp::FadeShapeFromString(zorvodsp::String(name));
    for (auto& v : voices_) {
        v->left.filter.fadeShape = shape;
        v->right.filter.fadeShape = shape;
    }
}

// With a source far out on the left ear's axis, the left angle is 0 and its highs are doubled,
// while the right angle is 180 degrees and its highs drop to about 0.28.
void BinauralPanningSphericalHeadModel::UpdateSource(int index, const Point3& r, bool immediate, bool) {
    if (static_cast<size_t>(index) >= voices_.size()) return;  // during construction
    Voice& v = *voices_[static_cast<size_t>(index)];
    float left = 0.0f, right = 0.0f;
    itd_.ComputeDelaysFromSet(r, nullptr, left, right);
    SetBinauralDelay(v.left.delay, left, immediate);
    SetBinauralDelay(v.right.delay, right, immediate);
    // At 44100 Hz and a radius of 0.0875 m this is about 0.089.
    const double w = static_cast<double>(corner_) * samplePeriod_;
    HeadSetShadow(v.left.filter, HeadFinite(AngleBetween(leftEar_, r)), w, immediate, v.left.coefficients.data());
    HeadSetShadow(v.right.filter, HeadFinite(AngleBetween(rightEar_, r)), w, immediate, v.right.coefficients.data());
}

void BinauralPanningSphericalHeadModel::render(DelayAndFilter& ear, float* out, const float* in, uint32_t n,
                                                bool adding) {
    // The delay writes into the ear's own buffer; the filter alone touches the output, replacing
    // or adding as asked.
    ear.delay.ProcessBlock(ear.work.data(), in, n);
    ear.filter.ProcessChannel(out, ear.work.data(), n, adding);
}

void BinauralPanningSphericalHeadModel::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_; ++i) {
        if (!IsInputActive(i)) continue;
        render(voices_[i]->left, outputs[0], inputs[i], n, true);
        render(voices_[i]->right, outputs[1], inputs[i], n, true);
    }
}

void BinauralPanningSphericalHeadModel::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (numInputs_ == 1) {
        if (!IsInputActive(0)) {
            Mute(outputs, n);
            return;
        }
        // The left ear's output is complete before the right ear reads the input, so inputs[0]
        // must not share memory with outputs[0].
        render(voices_[0]->left, outputs[0], inputs[0], n, false);
        render(voices_[0]->right, outputs[1], inputs[0], n, false);
        return;
    }
    std::fill(outputs[0], outputs[0] + n, 0.0f);
    std::fill(outputs[1], outputs[1] + n, 0.0f);
    ProcessAdding(outputs, inputs, n);
}

// ---------------------------------------------------------------------------------------------
// Snowman

BinauralPanningSnowmanModel::BinauralPanningSnowmanModel(int numSources, int numSpeakers)
    : BinauralPanning(numSources, numSpeakers) {
    leftEar_ = Point3::Cartesian(-headRadius_, 0.0f, 0.0f);
    rightEar_ = Point3::Cartesian(headRadius_, 0.0f, 0.0f);
    // The head's lowest point is at minus the head radius; the neck gap and one torso radius
    // further down lies the torso's centre.
    torsoCentre_ = Point3::Cartesian(0.0f, 0.0f, -(headRadius_ + neckHeight_ + torsoRadius_));
    zorvodsp::ResizeOrThrow(leftMix_, static_cast<size_t>(blockSize_));
    zorvodsp::ResizeOrThrow(rightMix_, static_cast<size_t>(blockSize_));
    voices_.reserve(numInputs_);
    for (uint32_t i = 0; i < numInputs_; ++i) {
        auto voice = std::make_unique<Voice>();
        for (Ear* ear : {&voice->left, &voice->right}) {
            for (zorvodsp::Delay* d : {&ear->reflectionDelay, &ear->directDelay}) {
                d->SetRampTime(30.0f);
                d->Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
            }
            for (FadedIIRFilter* f : {&ear->reflectionFilter, &ear->torsoFilter, &ear->headFilter})
                f->Prepare(samplerate_, static_cast<uint32_t>(blockSize_), true);
            ear->reflectionGain = reflectionGain_;
            zorvodsp::ResizeOrThrow(ear->direct, static_cast<size_t>(blockSize_));
            zorvodsp::ResizeOrThrow(ear->reflection, static_cast<size_t>(blockSize_));
        }
        voices_.push_back(std::move(voice));
    }
    SetListenerHeadRadius(0.0875f);
    UpdateAllSources(true);
}

BinauralPanningSnowmanModel::~BinauralPanningSnowmanModel() = default;

void BinauralPanningSnowmanModel::SetSamplerate(float samplerate) {
    BinauralPanning::SetSamplerate(samplerate);
    for (auto& v : voices_) {
        for (Ear* ear : {&v->left, &v->right}) {
            ear->reflectionDelay.SetSamplerate(samplerate);
            ear->directDelay.SetSamplerate(samplerate);
            for (FadedIIRFilter* f : {&ear->reflectionFilter, &ear->torsoFilter, &ear->headFilter})
                f->SetSamplerate(samplerate);
        }
    }
}

void BinauralPanningSnowmanModel::SetBlockSize(int blockSize) {
    BinauralPanning::SetBlockSize(blockSize);
    // The audio calls write n samples into each of these buffers, so n must not exceed this size.
    const size_t size = static_cast<size_t>(std::max(blockSize, 1));
    zorvodsp::ResizeOrThrow(leftMix_, size);
    zorvodsp::ResizeOrThrow(rightMix_, size);
    for (auto& v : voices_) {
        for (Ear* ear : {&v->left, &v->right}) {
            ear->reflectionDelay.SetBlockSize(blockSize);
            ear->directDelay.SetBlockSize(blockSize);
            for (FadedIIRFilter* f : {&ear->reflectionFilter, &ear->torsoFilter, &ear->headFilter})
                f->SetBlockSize(blockSize);
            ear->direct.assign(size, 0.0f);
            ear->reflection.assign(size, 0.0f);
        }
    }
}

void BinauralPanningSnowmanModel::Reset() {
    for (auto& v : voices_) {
        for (Ear* ear : {&v->left, &v->right}) {
            ear->reflectionDelay.Reset();
            ear->directDelay.Reset();
            for (FadedIIRFilter* f : {&ear->reflectionFilter, &ear->torsoFilter, &ear->headFilter}) f->Reset();
        }
    }
}

void BinauralPanningSnowmanModel::SetRampTime(float milliseconds) {
    for (auto& v : voices_) {
        for (Ear* ear : {&v->left, &v->right}) {
            ear->reflectionDelay.SetRampTime(milliseconds);
            ear->directDelay.SetRampTime(milliseconds);
        }
    }
}

void BinauralPanningSnowmanModel::recomputeAll() {
    for (int i = 0; i < GetNumSources(); ++i) {
        // Held by value, because the call below sets the position of this very source.
        const Point3 stored = sourcePositions_[static_cast<size_t>(i)];
        SetSourcePosition(i, stored, false, true);
    }
}

void BinauralPanningSnowmanModel::SetListenerHeadRadius(float radius) {
    headRadius_ = HeadRadiusAtLeastOneCentimetre(radius);
    leftEar_ = Point3::Cartesian(-headRadius_, 0.0f, 0.0f);
    rightEar_ = Point3::Cartesian(headRadius_, 0.0f, 0.0f);
    recomputeAll();
}

void BinauralPanningSnowmanModel::SetListenerTorsoRadius(float radius) {
    // A torso of no size divides by zero in the filters' corner frequency.
    torsoRadius_ = HeadRadiusAtLeastOneCentimetre(radius);
    recomputeAll();
}

void BinauralPanningSnowmanModel::SetListenerNeckHeight(float height) {
    neckHeight_ = height;
    recomputeAll();
}

void BinauralPanningSnowmanModel::SetCrossfadeTime(float milliseconds) {
    for (auto& v : voices_) {
        for (Ear* ear : {&v->left, &v->right}) {
            for (FadedIIRFilter* f : {&ear->reflectionFilter, &ear->torsoFilter, &ear->headFilter})
                f->fadeTimeMs = milliseconds;
        }
    }
}

void BinauralPanningSnowmanModel::UpdateSource(int index, const Point3& r, bool immediate, bool) {
    if (static_cast<size_t>(index) >= voices_.size()) return;  // during construction
    Voice& v = *voices_[static_cast<size_t>(index)];
    // A position that is not finite is taken as the listener's own (no direction).
    const Point3 at = std::isfinite(r.x) && std::isfinite(r.y) && std::isfinite(r.z) ? r : Point3();
    // Shadowing is decided for each ear separately, so one ear may be hidden by the torso while
    // the other still gets the direct sound and the reflection.
    v.left.Update(at, leftEar_, ShadowOfSphere(at, leftEar_, torsoRadius_, torsoCentre_), torsoRadius_, torsoCentre_,
                  headRadius_, samplerate_, immediate);
    v.right.Update(at, rightEar_, ShadowOfSphere(at, rightEar_, torsoRadius_, torsoCentre_), torsoRadius_,
                   torsoCentre_, headRadius_, samplerate_, immediate);
}

// Chooses between the two paths and sets delays and filters to match; Process reads shadowed to
// know which one applies.
void BinauralPanningSnowmanModel::Ear::Update(const Point3& r, const Point3& ear, bool isShadowed, float rt,
                                              const Point3& tc, float rh, float samplerate, bool immediate) {
    shadowed = isShadowed;
    // The corner rate of each sphere divided by the sample rate. The torso's is lower than the
    // head's when its radius is larger.
    const double wt = kHeadSpeedOfSound / rt / samplerate;
    const double wh = kHeadSpeedOfSound / rh / samplerate;
    if (shadowed) {
        float thetaT = 0.0f, thetaD = 0.0f, phi = 0.0f;
        SnowmanShadowPath(r, ear, rt, tc, rh, thetaT, thetaD, phi);
        // In the shadow the sound passes both spheres, so the torso and the head filter are in
        // series. The reflection's delay and filter keep their last settings, as Process does not
        // mix them in here.
        HeadSetShadow(torsoFilter, thetaD, wt, immediate);
        HeadSetShadow(headFilter, thetaT, wh, immediate);
        SetBinauralDelay(directDelay, HeadDiffractionDelay(phi, rt), immediate);
        return;
    }
    float thetaD = 0.0f, thetaR = 0.0f, extra = 0.0f;
    SnowmanTorsoPath(r, ear, rt, tc, rh, thetaD, thetaR, extra);
    HeadSetShadow(headFilter, thetaD, wh, immediate);
    // Passes the signal unchanged: a gain of 1 with no memory. The torso filter stays in the
    // chain, so moving into or out of the shadow is a change of coefficients and not of signal
    // path.
    const float flat[4] = {1.0f, 0.0f, 1.0f, 0.0f};
    torsoFilter.SetCoefficients(flat, immediate);
    SetBinauralDelay(directDelay, HeadDiffractionDelay(thetaD, rh), immediate);
    HeadSetShadow(reflectionFilter, thetaR, wt, immediate);
    SetBinauralDelay(reflectionDelay, HeadDiffractionDelay(thetaR, rt) + extra, immediate);
}

// The direct sound goes through delay, torso filter and head filter into out; the reflection is
// built in its own buffer and mixed in last.
void BinauralPanningSnowmanModel::Ear::Process(float* out, const float* in, uint32_t n) {
    directDelay.ProcessBlock(direct.data(), in, n);
    torsoFilter.ProcessChannel(direct.data(), direct.data(), n, false);
    headFilter.ProcessChannel(out, direct.data(), n, false);
    // The input is read again after out has been written, so the two must be different buffers.
    // The reflection also runs while shadowed, which keeps its delay line and filter filled with
    // current sound for when the source comes into view.
    for (uint32_t k = 0; k < n; ++k) reflection[k] = in[k] * reflectionGain;
    reflectionDelay.ProcessBlock(reflection.data(), reflection.data(), n);
    reflectionFilter.ProcessChannel(reflection.data(), reflection.data(), n, false);
    if (!shadowed) {
        // Keeps the sum of both paths at the level of one: with a reflection gain of 0.5 the scale
        // is 0.667, and 1 + 0.5 comes back to 1.
        const float scale = 1.0f / (reflectionGain + 1.0f);
        for (uint32_t k = 0; k < n; ++k) out[k] = (out[k] + reflection[k]) * scale;
    }
}

void BinauralPanningSnowmanModel::ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) {
    for (uint32_t i = 0; i < numInputs_; ++i) {
        if (!IsInputActive(i)) continue;
        // Ear::Process overwrites its output, so each source is rendered into the mix buffers
        // first and then added.
        voices_[i]->left.Process(leftMix_.data(), inputs[i], n);
        voices_[i]->right.Process(rightMix_.data(), inputs[i], n);
        for (uint32_t k = 0; k < n; ++k) {
            outputs[0][k] += leftMix_[k];
            outputs[1][k] += rightMix_[k];
        }
    }
}

void BinauralPanningSnowmanModel::Process(float* const* outputs, const float* const* inputs, uint32_t n) {
    if (numInputs_ == 1) {
        if (!IsInputActive(0)) {
            std::fill(outputs[0], outputs[0] + n, 0.0f);
            std::fill(outputs[1], outputs[1] + n, 0.0f);
            return;
        }
        // With one source the ears write straight to the outputs and the mix buffers stay unused.
        // The left output is written before the right ear reads the input, so the input must be a
        // separate buffer.
        voices_[0]->left.Process(outputs[0], inputs[0], n);
        voices_[0]->right.Process(outputs[1], inputs[0], n);
        return;
    }
    std::fill(outputs[0], outputs[0] + n, 0.0f);
    std::fill(outputs[1], outputs[1] + n, 0.0f);
    ProcessAdding(outputs, inputs, n);
}

}  // namespace Vorta
}  // namespace legacy
