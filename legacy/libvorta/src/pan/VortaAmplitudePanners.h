#pragma once
// Horizontal amplitude panners: recursive quad panning ("panr", 4 to 8 or 12 speakers), the
// surround triple and quad, angular sine/cosine panning between the two speakers that surround
// the source, and SPC raised-cosine panning corrected by the layout's density.

#include <utility>
#include <vector>

#include "pan/VortaPan.h"

namespace legacy {
namespace Vorta {

// Navigational azimuth in degrees, [-180, 180), of a horizontal vector.
float NavigationalAzimuth(float x, float y);

class RecursivePanning : public AmplitudePanning {
public:
    RecursivePanning(int numSources, int numSpeakers);
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    bool Is2DPanner() const override { return false; }

    // Steps of the square mapping (public for the tests).
    static void FoldDistance(const zorvodsp::Point3& p, float& azimuth, float& radius);
    static float WarpAzimuth(float azimuth, const float* corners);
    static void SquareCoordinates(float h, float radius, float& x, float& y);
    static void QuadGains(float x, float y, float* gains);
    static void SplitPair(float a, float b, float& first, float& middle, float& last);
    // The gains of a layout of count speakers (4, 5, 6, 7, 8 or 12) from the quad's four.
    static void LayoutGains(int count, const float* quad, float* gains);
    const float* GetCorners() const { return corners_; }

protected:
    RecursivePanning(int numSources, int numSpeakers, const float* corners);
    void SquareGains(const zorvodsp::Point3& position, float* quad) const;
    void PlaceSourcesInFront();

    float corners_[4];
};

class SurroundPanning : public RecursivePanning {
public:
    SurroundPanning(int numSources, int numSpeakers);
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    zorvodsp::String GetOutputDescription(int index) const override;
};

class AngularPanning : public AmplitudePanning {
public:
    AngularPanning(int numSources, int numSpeakers);
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    bool Is2DPanner() const override { return true; }

private:
    // (mathematical angle, speaker) sorted by angle, one entry per distinct angle; capacity
    // reserved for every speaker, so a new layout allocates nothing.
    std::vector<std::pair<float, int>> angles_;
};

class SPCAmplitudePanning : public AmplitudePanning {
public:
    SPCAmplitudePanning(int numSources, int numSpeakers);
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    bool Is2DPanner() const override { return true; }
    float GetNormaliser(int speaker) const { return normalisers_[static_cast<size_t>(speaker)]; }

private:
    std::vector<float> angles_;
    std::vector<float> normalisers_;
    std::vector<float> corrected_;
};

}  // namespace Vorta
}  // namespace legacy
