#pragma once
// Distance-based amplitude panning: every loudspeaker fed with a gain inversely proportional to
// its distance from the source (6 dB per doubling), power-normalised; a spread blurs the source
// towards the layout's barycentre (omni) or removes axes from the distance (directional). The 2-D
// form attenuates sources outside the layout's horizontal hull; VDBAP cross-fades DBAP near the
// centre of the layout with three-dimensional VBAP far from it.

#include <memory>
#include <string>
#include <vector>

#include "geometry/ZorvoDspPointSet.h"
#include "pan/VortaPan.h"

namespace legacy {
namespace Vorta {

class VbapPanning;

// "omni" 0, "xyz" and "directional" 1, any other name 0.
int SpreadModeFromName(const std::string& name);

class DbapPanning : public AmplitudePanning {
public:
    DbapPanning(int numSources, int numSpeakers);
    ~DbapPanning() override;
    void SetSpreadMode(const int& mode) override;
    void SetSpreadMode(const std::string& name) override;
    void SetOmniSpreadFactor(int index, float percent) override;
    void SetOmniSpreadFactor(float percent) override;
    void SetDirectionalSpreadFactor(const zorvodsp::Point3& percents) override;
    void SetDirectionalSpreadFactor(int index, const zorvodsp::Point3& percents) override;

    int GetSpreadMode() const { return mode_; }
    float GetDbapOmniFactor(int index) const { return omni_[static_cast<size_t>(index)]; }
    const zorvodsp::Point3& GetBarycentre() const { return barycentre_; }

protected:
    // The power-normalised 1 / distance gains; threeD adds the z axis in omni mode.
    void DistanceGains(const zorvodsp::Point3& p, float* gains, int index, bool threeD) const;
    void RecomputeAll();
    std::vector<zorvodsp::Point3> circleLayout() const;

    std::vector<zorvodsp::Point3> speakers_;
    zorvodsp::Point3 barycentre_;
    int mode_ = 0;
    std::vector<float> omni_;
    std::vector<zorvodsp::Point3> directional_;
};

class DbapPanning2D : public DbapPanning {
public:
    DbapPanning2D(int numSources, int numSpeakers);
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    bool Is2DPanner() const override { return true; }

private:
    zorvodsp::PointSet hull_;
    std::vector<zorvodsp::Point3> hullVertices_;
};

class DbapPanning3D : public DbapPanning {
public:
    DbapPanning3D(int numSources, int numSpeakers);
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    bool Is2DPanner() const override { return false; }
};

class VDbapPanning : public AmplitudePanning {
public:
    VDbapPanning(int numSources, int numSpeakers);
    ~VDbapPanning() override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    bool Is2DPanner() const override { return false; }
    float GetRadius() const { return radius_; }

private:
    float radius_ = 0.0f;
    std::vector<zorvodsp::Point3> speakers_;
    zorvodsp::Point3 barycentre_;
    std::unique_ptr<DbapPanning3D> dbap_;
    std::unique_ptr<VbapPanning> vbap_;
    std::vector<float> vbapGains_;
    std::vector<float> dbapGains_;
};

}  // namespace Vorta
}  // namespace legacy
