#pragma once
// Vector-base panning: a source direction as a non-negative combination of the two (horizontal
// layouts, pairs sorted by azimuth) or three (periphonic layouts, triangulated lazily) loudspeaker
// vectors that enclose it; amplitude (VBAP) or intensity (VBIP) normalisation. Loudspeaker and
// source vectors are not normalised to unit length.

#include <cstdint>
#include <string>
#include <vector>

#include "pan/VortaPan.h"

namespace legacy {
namespace Vorta {

class VectorBased2DPanning : public AmplitudePanning {
public:
    struct Speaker {
        float x, y, azimuth;
        int index;
    };
    struct Pair {
        float x1, y1, x2, y2;
    };

    VectorBased2DPanning(int numSources, int numSpeakers);
    ~VectorBased2DPanning() override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    bool Is2DPanner() const override { return true; }
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    virtual void NormalizeGains(float* gains) = 0;
    int FindPair(float x, float y) const;
    // The speaker indices (as given) of pair k: the speaker at the pair's lower azimuth, then the
    // next one in azimuth order (the last pair wraps to the first speaker).
    void GetPairSpeakers(int k, int& first, int& second) const;

protected:
    // Gains of a source in a pair whose two vectors are collinear with the origin: none here.
    virtual void DegeneratePairGains(float*, int, int) {}

    const std::vector<Speaker>& GetSpeakers() const { return speakers_; }

private:
    void layout(const zorvodsp::Point3* positions, bool update);
    void addPairGains(const zorvodsp::Point3& position, float* gains);

    std::vector<Speaker> speakers_;
    std::vector<Pair> pairs_;
};

class VectorBasedPanning : public AmplitudePanning {
public:
    struct Triplet {
        float inverse[9];
        uint16_t a, b, c;
    };
    struct Speaker {
        int index;
        float x, y, z;
    };

    VectorBasedPanning(int numSources, int numSpeakers);
    ~VectorBasedPanning() override;
    void UpdateSpeakerPositions(const zorvodsp::Point3* positions) override;
    bool Is2DPanner() const override { return false; }
    void PrintInfos(std::vector<std::string>& lines) override;
    void Convert(const zorvodsp::Point3& position, float* gains, int sourceIndex) override;
    virtual void NormalizeGains(float* gains) = 0;

    bool IsFlatLayout() const;
    bool IsTriangulationPending() const { return pending_; }
    const std::vector<Triplet>& GetTriplets() const { return triplets_; }

private:
    void triangulateIfPending();
    void chooseTriplets();
    float volumePerSideLength(int i, int j, int k) const;
    bool arcsIntersect(int i, int j, int k, int l) const;
    bool anySpeakerInsideTriplet(int a, int b, int c) const;
    void findTriplet(const zorvodsp::Point3& p, float* gains, int* speakers) const;

    bool pending_ = true;
    std::vector<Triplet> triplets_;
    std::vector<Speaker> speakers_;
    bool flat_ = true;
};

class Vbap2DPanning : public VectorBased2DPanning {
public:
    using VectorBased2DPanning::VectorBased2DPanning;
    void NormalizeGains(float* gains) override;
};

class Vbip2DPanning : public VectorBased2DPanning {
public:
    using VectorBased2DPanning::VectorBased2DPanning;
    void NormalizeGains(float* gains) override;

protected:
    // Equal power on the pair's two speakers (the intensity weights would be infinite).
    void DegeneratePairGains(float* gains, int first, int second) override;
};

class VbapPanning : public VectorBasedPanning {
public:
    using VectorBasedPanning::VectorBasedPanning;
    void NormalizeGains(float* gains) override;
};

class VbipPanning : public VectorBasedPanning {
public:
    using VectorBasedPanning::VectorBasedPanning;
    void NormalizeGains(float* gains) override;
};

// Unsigned angle in radians between two vectors (see the .cpp for null vectors).
float AngleBetween(const zorvodsp::Point3& a, const zorvodsp::Point3& b);
// Inverse of the matrix whose columns are l1, l2, l3 (row-major); all zero when singular.
void InvertSpeakerMatrix(const zorvodsp::Point3& l1, const zorvodsp::Point3& l2, const zorvodsp::Point3& l3,
                         float* inverse);
bool CompareSpeakerAzimuth(const VectorBased2DPanning::Speaker& a, const VectorBased2DPanning::Speaker& b);

}  // namespace Vorta
}  // namespace legacy
