// A binaural panner without HRTF set: a spherical head above a spherical torso ("snowman").
// Per source and ear it decides whether the torso hides the source. A hidden source reaches the
// ear around the torso (torso-shadow filter, head-shadow filter, delay); a visible one arrives
// directly (head-shadow filter, delay) plus one reflection off the torso (its own filter, delay
// and gain), the two mixed at 1 / (1 + reflection gain). Every filter is the first-order
// head-shadow filter of the sphere that casts the shadow.
// Units: head, torso and neck in centimetres at the interface, metres inside; delays in ms.
// The torso centre is fixed 8.972 m below the head centre, whatever the radii.
// Threads: one at a time (the panner's); processing never allocates, and a source move only
// evaluates the geometry of two ears.
#pragma once

#include "pan/VortaBinauralPanning.h"

#include "containers/ZspVector.h"
#include "delays/ZspDelayLine.h"
#include "dsp/ZspFadedFilters.h"
#include "geometry/ZspPoint3.h"

#include <memory>
#include <vector>

namespace Vorta
{

class BinauralPanningSnowmanModel : public BinauralPanning
{
public:
    // The body of a new panner; a message giving one as its 32-bit float sets it exactly.
    static constexpr double kDefaultTorsoRadius = 16.9;    // cm
    static constexpr double kDefaultNeckHeight = 5.3;      // cm
    static constexpr double kDefaultTorsoReflection = 0.3; // linear

    // The processing of one ear.
    struct SnowmanProcessing
    {
        SnowmanProcessing();
        void SetMaxBlockSize(unsigned int n);
        // The shadow decision, filters and delays of a source at `source` for the ear at `ear`
        // (metres, listener frame; radii in metres).
        void ApplyModel(zsp::Point3 const& source, zsp::Point3 const& ear, bool shadowed, double torsoRadius,
                        zsp::Point3 const& torsoCenter, double headRadius, double samplerate,
                        zsp::Immediateness const& immediateness);
        // Replaces dst with n samples; n at most the buffers' size.
        void Process(float* dst, float const* src, unsigned long n);

        zsp::Delay reflectionDelay;
        zsp::Delay directDelay;
        zsp::FadedFirstOrder reflectionFilter;
        zsp::FadedFirstOrder torsoShadowFilter;
        zsp::FadedFirstOrder headShadowFilter;
        bool isShadowed = false;
        double reflectionCoefficient = kDefaultTorsoReflection;
        zsp::Vector<float> directBuffer;
        zsp::Vector<float> reflectionBuffer;
    };
    struct DelayAndFilterVoice
    {
        SnowmanProcessing left;
        SnowmanProcessing right;
    };

    explicit BinauralPanningSnowmanModel(unsigned int numInputs);
    ~BinauralPanningSnowmanModel() override;

    // The panner for two outputs, the null panner otherwise; the caller owns it.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);

    // Is a source in direction `source` hidden by the torso from the ear? (Inside the cone of
    // the ear's tangents to the torso sphere; a source at the ear's own place counts as hidden.)
    static bool IsShadowed(zsp::Point3 const& source, zsp::Point3 const& ear, double torsoRadius,
                           zsp::Point3 const& torsoCenter);
    // The torso radius the geometry uses: the stored one, kept below the ear-to-torso-centre
    // distance so that an ear never lies inside the torso.
    static double EffectiveTorsoRadius(double torsoRadius, zsp::Point3 const& ear, zsp::Point3 const& torsoCenter);

    // Radii in metres, angles in radians, the delay in ms.
    static void computeTorsoShadowSubModel(zsp::Point3 const& source, zsp::Point3 const& ear, double torsoRadius,
                                           zsp::Point3 const& torsoCenter, double headRadius, double& headAngle,
                                           double& torsoAngle, double& delayAngle);
    static void computeTorsoReflectionSubModel(zsp::Point3 const& source, zsp::Point3 const& ear, double torsoRadius,
                                               zsp::Point3 const& torsoCenter, double headRadius, double& headAngle,
                                               double& reflectionAngle, double& reflectionDelay);

    // At least 1 cm (NaN gives 1); every source re-evaluated, ramped.
    void SetListenerHeadRadius(double centimetres) override;
    void SetListenerTorsoRadius(double centimetres) override;
    // Stored and reported; no effect on the sound.
    void SetListenerNeckHeight(double centimetres) override;
    // Clamped to [0, 1] (NaN keeps the present value).
    void SetTorsoReflectionCoefficient(double coefficient) override;
    double GetListenerNeckHeight() const override { return neckHeight; }
    double GetListenerTorsoRadius() const override { return torsoRadius; }
    double GetTorsoReflectionCoefficient() const override { return torsoReflectionCoefficient; }

    void SetFilterCrossFadeTime(Milliseconds const& time) override;
    Milliseconds GetFilterCrossFadeTime() const override;
    void SetCrossFadeType(zsp::Crossfade::Type const& type) override; // nothing
    void SetInterpolationTime(Milliseconds const& time) override;
    Milliseconds GetInterpolationTime() const override;

    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;

    DelayAndFilterVoice const& GetVoice(unsigned int index) const { return *voices[index]; }
    zsp::Point3 const& GetTorsoCenter() const noexcept { return torsoCenter; }

protected:
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;
    void setSamplerate(double samplerate) override;
    void setMaxBlockSize(unsigned int maxBlockSize) override;
    void clearState() override;

private:
    bool isHeard(unsigned int source) const;
    void placeEars();
    // One ear of one source into `out`, replacing or adding, in pieces of the work buffers.
    void runEar(SnowmanProcessing& ear, zsp::Vector<float>& scratch, float* out, float const* in, unsigned long n,
                bool adding);

    zsp::Point3 leftEarPosition{-0.0875, 0.0, 0.0};
    zsp::Point3 rightEarPosition{0.0875, 0.0, 0.0};
    zsp::Point3 torsoCenter{0.0, 0.0, -8.972};
    double torsoRadius = kDefaultTorsoRadius;                    // cm
    double neckHeight = kDefaultNeckHeight;                      // cm
    double torsoReflectionCoefficient = kDefaultTorsoReflection; // linear
    std::vector<std::unique_ptr<DelayAndFilterVoice>> voices;
    zsp::Vector<float> leftBuffer;
    zsp::Vector<float> rightBuffer;
};

} // namespace Vorta
