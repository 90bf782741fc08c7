#pragma once
// Binaural panners from geometric models of the listener, without HRTF sets:
// - BinauralPanningSphericalHeadModel: per ear the lateral Woodworth delay and a first-order
//   head-shadow filter whose strength follows the angle between the ear and the source;
// - BinauralPanningSnowmanModel: a spherical torso below the head; each ear hears the direct
//   sound (around the head, shadowed by the head and, when the torso hides the source, by the
//   torso) plus the torso's reflection.
// Radii and positions in metres, delays in ms (343.2 m/s). Threads: the owner serialises setters
// and processing.
#include <memory>
#include <string>
#include <vector>

#include "delays/ZorvoDspDelay.h"
#include "pan/VortaBinauralPanning.h"
#include "reverb/VortaIIRFilter.h"

namespace legacy {
namespace Vorta {

// Shadow filter strength: 1.05 + 0.95 cos(theta / 150 degrees x pi), theta in radians.
double HeadShadowAlpha(double theta);
// (b0, b1, a0, a1) of the shadow filter for alpha and w = (343.2 / radius) / samplerate.
void HeadShadowCoefficients(double alpha, double w, float* coefficients);
// ms: the extra path around a sphere of the radius to an ear at the angle (radians).
float HeadDiffractionDelay(float angle, float radius);
// Whether the sphere (radius rt, centre tc) hides the source s from the ear e; true at the origin.
bool ShadowOfSphere(const zorvodsp::Point3& s, const zorvodsp::Point3& e, float rt, const zorvodsp::Point3& tc);
// The unshadowed ear: incidence angles of the direct sound and of the torso reflection, and the
// reflection's extra delay (ms).
void SnowmanTorsoPath(const zorvodsp::Point3& s, const zorvodsp::Point3& e, float rt, const zorvodsp::Point3& tc,
                      float rh, float& thetaD, float& thetaR, float& extraDelay);
// The shadowed ear: the incidence angle at the ear of the sound grazing the torso, that of the
// direct sound, and the angle phi of the path around the torso.
void SnowmanShadowPath(const zorvodsp::Point3& s, const zorvodsp::Point3& e, float rt, const zorvodsp::Point3& tc,
                       float rh, float& thetaT, float& thetaD, float& phi);

class BinauralPanningSphericalHeadModel : public BinauralPanning {
public:
    BinauralPanningSphericalHeadModel(int numSources, int numSpeakers);
    ~BinauralPanningSphericalHeadModel() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    // At least 0.01 m (NaN gives 0.01); moves the ears and the shadow filters' corner, not the
    // ITD model's head.
    void SetListenerHeadRadius(float radius) override;
    void SetCrossfadeTime(float milliseconds) override;
    void SetCrossfadeShape(const std::string& name) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    float GetCornerFrequency() const { return corner_; }
    const zorvodsp::Delay& GetDelay(int source, int ear) const { return ear == 0 ? voices_[static_cast<size_t>(source)]->left.delay : voices_[static_cast<size_t>(source)]->right.delay; }
    // The coefficients last given to an ear's filter.
    const std::vector<float>& GetShadowCoefficients(int source, int ear) const {
        return ear == 0 ? voices_[static_cast<size_t>(source)]->left.coefficients : voices_[static_cast<size_t>(source)]->right.coefficients;
    }

private:
    struct DelayAndFilter {
        zorvodsp::Delay delay{200.0f, zorvodsp::allpass};
        FadedIIRFilter filter{1};
        std::vector<float> work;
        std::vector<float> coefficients = std::vector<float>(4, 0.0f);
    };
    struct Voice {
        DelayAndFilter left;
        DelayAndFilter right;
    };
    void render(DelayAndFilter& ear, float* out, const float* in, uint32_t n, bool adding);

    float corner_ = 343.2f / 0.0875f;  // rad/s
    zorvodsp::Point3 leftEar_;
    zorvodsp::Point3 rightEar_;
    float samplePeriod_ = 1.0f / 44100.0f;
    std::vector<std::unique_ptr<Voice>> voices_;
};

class BinauralPanningSnowmanModel : public BinauralPanning {
public:
    BinauralPanningSnowmanModel(int numSources, int numSpeakers);
    ~BinauralPanningSnowmanModel() override;

    void Process(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void ProcessAdding(float* const* outputs, const float* const* inputs, uint32_t n) override;
    void SetSamplerate(float samplerate) override;
    void SetBlockSize(int blockSize) override;
    void Reset() override;
    void SetRampTime(float milliseconds) override;
    // At least 0.01 m (NaN gives 0.01).
    void SetListenerHeadRadius(float radius) override;
    // The torso's radius (at least 0.01 m); its centre stays where construction put it.
    void SetListenerTorsoRadius(float radius) override;
    // Stored; the geometry does not use it.
    void SetListenerNeckHeight(float height) override;
    void SetCrossfadeTime(float milliseconds) override;
    void UpdateSource(int index, const zorvodsp::Point3& relative, bool immediate, bool force) override;

    const zorvodsp::Point3& GetTorsoCentre() const { return torsoCentre_; }
    float GetTorsoRadius() const { return torsoRadius_; }
    bool IsShadowed(int source, int ear) const { return ear == 0 ? voices_[static_cast<size_t>(source)]->left.shadowed : voices_[static_cast<size_t>(source)]->right.shadowed; }

private:
    struct Ear {
        zorvodsp::Delay reflectionDelay{200.0f, zorvodsp::allpass};
        zorvodsp::Delay directDelay{200.0f, zorvodsp::allpass};
        FadedIIRFilter reflectionFilter{1};
        FadedIIRFilter torsoFilter{1};
        FadedIIRFilter headFilter{1};
        bool shadowed = false;
        float reflectionGain = 0.3f;
        std::vector<float> direct;
        std::vector<float> reflection;
        void Update(const zorvodsp::Point3& r, const zorvodsp::Point3& ear, bool isShadowed, float rt,
                    const zorvodsp::Point3& tc, float rh, float samplerate, bool immediate);
        void Process(float* out, const float* in, uint32_t n);
    };
    struct Voice {
        Ear left;
        Ear right;
    };
    void recomputeAll();

    zorvodsp::Point3 leftEar_;
    zorvodsp::Point3 rightEar_;
    zorvodsp::Point3 torsoCentre_;
    float torsoRadius_ = 0.169f;
    float neckHeight_ = 0.053f;
    float reflectionGain_ = 0.3f;
    std::vector<std::unique_ptr<Voice>> voices_;
    std::vector<float> leftMix_;
    std::vector<float> rightMix_;
};

}  // namespace Vorta
}  // namespace legacy
