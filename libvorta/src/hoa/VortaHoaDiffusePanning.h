// The diffuse form of the HOA encoder: each of N inputs (the reverberator's internal channels)
// is encoded as a plane wave from a fixed direction, the directions spread as evenly as
// possible over the circle (2-D) or the sphere (3-D), whatever the sources' positions. The
// encoding is an ordinary HOA panner owned by this one, its sources placed once on those
// directions.
#pragma once

#include "pan/VortaPan.h"

#include <memory>

namespace Vorta
{

class HoaDiffusePanning : public Pan
{
public:
    HoaDiffusePanning(unsigned int numInputs, unsigned int numOutputs, unsigned int dimension);
    ~HoaDiffusePanning() override;

    // (Re)creates the inner HOA panner with its plane waves and default normalisation.
    void initHoaEncoder();
    // numInputs unit directions: 2-D a regular ring from the front towards +x; 3-D fixed sets for
    // 8 (a cube) and 16, the default 3-D layouts below 6, the equal-area partition otherwise.
    zsp::Point3Array GetPlaneWavesDirections() const;

    // The inner panner's.
    void Process(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    void ProcessAdding(zsp::AudioBufferBase<float>& outputs, zsp::AudioBufferBase<float> const& inputs) override;
    bool SupportsInplaceProcessing() const override { return false; }

    Milliseconds GetInterpolationTime() const override { return Milliseconds(0.0); }
    // Validated by the inner panner ("invalid normalization for 3D HOA : ...").
    void SetEncodingNormalization(zsp::SphericalHarmonic::Norm const& norm) override;
    zsp::SphericalHarmonic::Norm GetEncodingNormalization() const override;
    unsigned int GetHoaOrder() const override;
    bool Is2DPanner() const override { return dimension == 2; }

    Pan const* GetInnerPanner() const noexcept { return inner.get(); }

protected:
    // Sources do not move the plane waves.
    void updateSourcePosition(unsigned int index, zsp::Point3 const& localPosition,
                              zsp::Immediateness const& immediateness) override;

private:
    unsigned int const dimension;
    std::unique_ptr<Pan> inner;
};

class HoaDiffusePanning2D : public HoaDiffusePanning
{
public:
    HoaDiffusePanning2D(unsigned int numInputs, unsigned int numOutputs) : HoaDiffusePanning(numInputs, numOutputs, 2)
    {
    }
    ~HoaDiffusePanning2D() override;
    // The plain diffuse panner when the count is not 2N+1.
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
};

class HoaDiffusePanning3D : public HoaDiffusePanning
{
public:
    HoaDiffusePanning3D(unsigned int numInputs, unsigned int numOutputs) : HoaDiffusePanning(numInputs, numOutputs, 3)
    {
    }
    ~HoaDiffusePanning3D() override;
    // The plain diffuse panner when the count is not (N+1)².
    static Pan* Create(unsigned int numInputs, unsigned int numOutputs);
};

} // namespace Vorta
